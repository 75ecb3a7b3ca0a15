#pragma once

#include "QVTImportFileSteps.h"
#include "QVTResponder.h"

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

class ImportController;
struct QVTQIFRegisterReview;
class QVTAccount;
class QVTMenuDescription;
class QVTSecurity;
class QVTTransactionType;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVTAccountsPackage;
class QVTPrimaryAccount;
class QWidget;

namespace mirvo {
class UserDefaults;
}

// The document's one import window: a tab per review, labelled with the
// account's name ("Import" while it has none). Importing closes the tab of
// that review only; the window goes when its last tab does, and comes back
// with the next import. While the selected review holds an in-place edit
// that does not commit, the person can neither switch tabs nor close the
// window. Closing the window ends the reviews that never got an account:
// nothing was prepared in them, and their empty tabs would otherwise wait
// for the next import.
//
// The window is in the responder chain: its pending tables' context menu
// and the application's menus (which the window carries too) send the
// pending-item commands to the selected review; what it does not answer
// goes on to the document (setNextResponder).
class MultiViewImportController : public QObject, public QVTResponder
{
    Q_OBJECT

public:
    explicit MultiViewImportController(QVTAccountsPackage *package, mirvo::UserDefaults *defaults = nullptr,
                                       QObject *parent = nullptr);
    ~MultiViewImportController() override;

    QWidget *window();
    QTabWidget *tabView();

    // A review of import dictionaries (none: filled later through the last
    // review) for the account when it is a source account.
    ImportController *showImportPaneForLineItems(const std::optional<QList<QVariantMap>> &lineItems,
                                                 const std::optional<ImportLedgerBalance> &balanceInfo,
                                                 QVTPrimaryAccount *selectedAccount);
    // The same for a statement's review as its route says.
    ImportController *showImportPaneForStatement(const QVTImportFileSteps::StatementReview &route);
    // A review of a parsed QIF file's registers.
    ImportController *showImportPaneForAccounts(const QVariantList &registers, QVTPrimaryAccount *selectedAccount);
    // The reviews of a parsed QIF file, a tab each: one for the whole file,
    // or one per register of a file of several named accounts, each for the
    // account of its name; a register whose account the document lacks gets
    // a tab named by that account of the file, which waits for the person's
    // choice (or New Account…). `fileName` tells a second import of the
    // same file.
    QList<ImportController *> showImportPanesForFile(const QVariantList &registers, QVTPrimaryAccount *selectedAccount,
                                                     const QString &fileName);

    const QList<ImportController *> &importControllers() const { return m_importControllers; }
    ImportController *currentImportController() const;
    // The tab's label as it shows.
    QString tabLabelOf(const ImportController *controller) const;
    // A label of the opener's own (a statement's account type, say); the
    // account's name replaces it once the person picks an account.
    void setTabLabel(const ImportController *controller, const QString &label);

    // Switches tabs as a click does: only when the selected review commits
    // its editing. False when refused.
    bool selectTab(int index);
    // The window's close box.
    bool windowShouldClose();
    // The items the reviews hold that were not imported.
    qsizetype waitingItemCount() const;
    // Before the items waiting in the reviews go with their document (Quit,
    // its window closed): `done` learns whether they may, at once when none
    // waits, else once the person answered on `window`.
    void askBeforeDocumentCloses(QWidget *window, std::function<void(bool mayClose)> done);
    // Whether the pending-item menu items apply: the selected review has
    // highlighted pending rows.
    bool pendingLineItemsSelected() const;

    // The menu commands for pending items, on the selected review's
    // highlighted pending rows; a change that does not apply to some of them
    // leaves those alone and beeps once.
    void changeCategory(QVTAccount *account);
    void changeTransactionType(QVTTransactionType *type);
    void changeSecurity(QVTSecurity *security);
    void markAsCleared();
    void markAsUncleared();
    // "changeCategory:", "changeTransactionType:", "changeSecurity:",
    // "markAsCleared:" and "markAsUncleared:" (and the default actions of
    // the items that carry their submenus) apply only with highlighted
    // pending rows; every other command is enabled.
    bool validateMenuItem(const QString &action) const;
    // The submenu of a command, built now from the selected review's scratch
    // pad: its categories and accounts (its own account left out), its
    // account's types, or the securities of the highlighted rows.
    QVTMenuDescription submenuForAction(const QString &action) const;

    void importControllerDidFinishImport(ImportController *controller);

    // The responder of the window.
    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void updateItemForAction(const QString &action, QAction *item) override;
    void performAction(const QString &action, QObject *sender) override;
    QVTResponder *nextResponder() const override { return m_nextResponder; }
    void setNextResponder(QVTResponder *responder) { m_nextResponder = responder; }

    // The document's accounts may have changed: every review and the empty
    // page follow (the window does this itself whenever it is shown or
    // activated).
    void accountsDidChange();
    // With no review open the window says so instead of showing no tabs,
    // and offers a new account while the document has none.
    bool showsEmptyPage() const;
    QLabel *emptyMessage() const { return m_emptyMessage; }
    QPushButton *newAccountButton() const { return m_newAccountButton; }

signals:
    // The person asked for a new account (the empty page, or a review of a
    // document without accounts).
    void newAccountRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ImportController *openReview(const QVTQIFRegisterReview &review);
    void addTabViewItemForImportController(ImportController *controller);
    void tabViewDidChangeNumberOfTabViewItems();
    void dropReviewsWithoutAccount();
    void refreshEmptyPage();
    // Closing the window by its keys or its close box, with items waiting:
    // asked first; the window closes when the person says so.
    void askBeforeWindowCloses();

    QVTAccountsPackage *m_package;
    mirvo::UserDefaults *m_defaults;
    QPointer<QWidget> m_window;
    QStackedWidget *m_pages = nullptr;
    QTabWidget *m_tabView = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyMessage = nullptr;
    QPushButton *m_newAccountButton = nullptr;
    QList<ImportController *> m_importControllers;
    QVTResponder *m_nextResponder = nullptr;
    // The files whose reviews are open, with what they read.
    struct OpenFile
    {
        QString fileName;
        QString contents;
        // Guarded: a review can also go with its tab or the window.
        QList<QPointer<ImportController>> controllers;
    };
    QList<OpenFile> m_openFiles;
    static QString contentsOf(const QVariantList &registers);
    int m_currentIndex = -1;
    bool m_closeConfirmed = false;
    bool m_askingToClose = false;
    bool m_askingInCloseEvent = false;
    bool m_revertingTab = false;
};
