#pragma once

#include "QVTSourceListItem.h"

#include "core/Error.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

class QVTAccountsPackage;
class QVTPrimaryAccount;

inline constexpr auto PrimaryAccountIdPasteBoardType = "application/x-mirvo-primary-account-ids";

// The tree of the source list over one accounts package: the five sections,
// their rows read lazily from the package's ordered lists, and the drag and
// drop of accounts between groups.
class QVTMainSourceListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        ItemRole = Qt::UserRole + 1, // QVTSourceListItem *, as a pointer
        SubtitleRole,
        ShowsSubtitleRole,
        StyleRole,
        UniqueIdRole,
    };

    explicit QVTMainSourceListModel(QObject *parent = nullptr);
    ~QVTMainSourceListModel() override;

    void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package);
    QVTAccountsPackage *accountsPackage() const { return m_package.get(); }

    // Drops every row and reads the package again.
    void reload();
    // Reads every loaded row's balance again (after a calculation pass or a
    // change of display currency) and tells the view.
    void refreshBalances();

    QVTSourceListItem *itemForIndex(const QModelIndex &index) const;
    QModelIndex indexForItem(const QVTSourceListItem *item) const;
    QVTSourceListItem *section(QVTSourceListSectionType type) const;
    QModelIndex sectionIndex(QVTSourceListSectionType type) const;

    // The user default that chooses between two-line (1) and one-line rows;
    // its default is registered when the first model is made.
    static int listStyle();
    static int heightForStyle(int style) { return style == 1 ? 36 : 20; }

    // The balance text of an account row.
    static QString balanceText(QVTAccountsPackage *package, QVTPrimaryAccount *account);
    // Its colour: red below zero (paler outside the totals), gray for
    // accounts outside the totals and for groups and smart accounts.
    // What a row shows of its balance: the text, its colour, and why it is
    // marked (empty when every rate was known).
    struct ShownBalance
    {
        QString text;
        QColor colour;
        QString note;
    };
    static ShownBalance shownBalance(QVTAccountsPackage *package, QVTPrimaryAccount *account);
    static QColor balanceColour(QVTAccountsPackage *package, QVTPrimaryAccount *account);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Drag and drop: the accounts of the dragged rows go out by their ids;
    // they may land on a group or on the ACCOUNTS heading, never inside
    // themselves. Receipt PDFs dropped on a source account become its
    // transactions at once, saved.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

signals:
    // A rename the account refused; the name stays.
    void renameFailed(const QString &message);
    // Receipts became transactions but the document could not be saved;
    // they stay in it.
    void receiptsSaveFailed(const mirvo::Error &error);
    // Dropped transactions that could not become templates (the error of
    // the first that could not), or templates that could not be saved.
    void dropFailed(const mirvo::Error &error);

private:
    static bool takesDroppedTransactions(const QVTSourceListItem *item);
    bool dropTransactions(const QByteArray &data, QVTSourceListItemKind target);
    void buildSections();
    void loadChildren(QVTSourceListItem *item) const;
    void loadWebsites(QVTSourceListItem *section) const;
    void loadReports(QVTSourceListItem *section) const;
    void loadBudgets(QVTSourceListItem *section) const;
    std::unique_ptr<QVTSourceListItem> makeAccountItem(QVTPrimaryAccount *account, QVTSourceListItem *parent) const;
    void refreshBalances(QVTSourceListItem *item);
    QStringList droppedAccountIds(const QMimeData *data) const;
    QVTPrimaryAccount *receiptTarget(const QMimeData *data, const QModelIndex &parent) const;

    std::shared_ptr<QVTAccountsPackage> m_package;
    std::unique_ptr<QVTSourceListItem> m_root;
};
