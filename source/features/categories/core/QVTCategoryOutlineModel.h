#pragma once

#include <QAbstractItemModel>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class QVTAccountsPackage;
class QVTCategory;

inline constexpr auto kCategoryIdPasteBoardMimeType = "CategoryIdPasteBoardType";

// The categories outline: the given roots, each with its child categories
// beneath it. During a search a category may show twice (as a root and
// under a root), so rows are nodes of their own rather than categories.
//
// Columns: name (with the colour as decoration), kind, tax.
class QVTCategoryOutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, KindColumn, TaxColumn, ColumnCount };
    static constexpr int CategoryRole = Qt::UserRole + 1;

    // What a drop of categories onto a parent (null: the top level) does;
    // answers whether any of them moved.
    using DropHandler = std::function<bool(const QList<QVTCategory *> &categories, QVTCategory *parent)>;

    explicit QVTCategoryOutlineModel(QObject *parent = nullptr);
    ~QVTCategoryOutlineModel() override;

    // The package whose ids travel in drags (the document's).
    void setAccountsPackage(QVTAccountsPackage *package) { m_package = package; }
    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }

    void setRootCategories(const QList<QVTCategory *> &roots);
    const QList<QVTCategory *> &rootCategories() const { return m_roots; }

    QVTCategory *categoryForIndex(const QModelIndex &index) const;
    // The first row that shows the category, in preorder; invalid when none.
    QModelIndex indexForCategory(const QVTCategory *category) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Drags carry the categories' ids under "CategoryIdPasteBoardType"; a
    // drop reads them back (unknown ids are skipped) and goes to the drop
    // handler with the category of `parent`. Rows are never removed here:
    // the outline follows the document's changes.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    struct Node;
    Node *nodeForIndex(const QModelIndex &index) const;
    const std::vector<std::unique_ptr<Node>> &childrenOf(Node *node) const;

    QVTAccountsPackage *m_package = nullptr;
    DropHandler m_dropHandler;
    QList<QVTCategory *> m_roots;
    std::vector<std::unique_ptr<Node>> m_rootNodes;
};
