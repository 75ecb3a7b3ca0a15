/*
 * Presents categories to a tree view through a tree of nodes that the model owns, with each index
 * carrying a pointer to its node. setRootCategories builds the top nodes, and deeper ones are
 * created from the child categories when first asked for. Drags turn rows into category ids, and
 * drops turn ids back into categories for the drop handler, which does the actual moving. The
 * package and the handler have to be set before drops can succeed.
 */
#include "QVTCategoryOutlineModel.h"

#include "QVTCategoryCategoryController.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"

#include <QMimeData>
#include <QPixmap>

// One row of the outline. The parent is null for a root, and row is the position among the
// siblings, kept so that parent() can build an index without searching.
struct QVTCategoryOutlineModel::Node
{
    QVTCategory *category = nullptr;
    Node *parent = nullptr;
    int row = 0;
    // Filled on first request: a search may show the same subtree often.
    bool childrenLoaded = false;
    // Held by pointer so that a node's address stays the same while the vector grows; model
    // indexes store that address.
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

QString mimeType()
{
    return QString::fromLatin1(kCategoryIdPasteBoardMimeType);
}

QPixmap swatch(const QColor &color)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(color);
    return pixmap;
}

} // namespace

QVTCategoryOutlineModel::QVTCategoryOutlineModel(QObject *parent) : QAbstractItemModel(parent)
{
}

// Defined here because destroying the node pointers needs the complete Node type, which the header
// only declares.
QVTCategoryOutlineModel::~QVTCategoryOutlineModel() = default;

void QVTCategoryOutlineModel::setRootCategories(const QList<QVTCategory *> &roots)
{
    // The old nodes are destroyed below, so indexes made earlier would point to freed memory; the
    // reset tells views to drop theirs.
    beginResetModel();
    m_roots = roots;
    m_rootNodes.clear();
    m_rootNodes.reserve(size_t(roots.size()));
    for (QVTCategory *category : roots) {
        auto node = std::make_unique<Node>();
        node->category = category;
        node->row = int(m_rootNodes.size());
        m_rootNodes.push_back(std::move(node));
    }
    endResetModel();
}

// Gives null for an invalid index, which childrenOf takes to mean the top level, and for an index
// of another model, whose pointer is not a Node.
QVTCategoryOutlineModel::Node *QVTCategoryOutlineModel::nodeForIndex(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

// Loads a node's children once and keeps them. A child category added or moved later therefore
// shows only after setRootCategories has rebuilt the nodes.
const std::vector<std::unique_ptr<QVTCategoryOutlineModel::Node>> &QVTCategoryOutlineModel::childrenOf(Node *node) const
{
    if (!node)
        return m_rootNodes;
    if (!node->childrenLoaded) {
        node->childrenLoaded = true;
        for (QVTCategory *child : node->category->childCategories()) {
            auto childNode = std::make_unique<Node>();
            childNode->category = child;
            childNode->parent = node;
            childNode->row = int(node->children.size());
            node->children.push_back(std::move(childNode));
        }
    }
    return node->children;
}

QVTCategory *QVTCategoryOutlineModel::categoryForIndex(const QModelIndex &index) const
{
    const Node *node = nodeForIndex(index);
    return node ? node->category : nullptr;
}

QModelIndex QVTCategoryOutlineModel::indexForCategory(const QVTCategory *category) const
{
    if (!category)
        return {};
    // Walk up to the top, then find the path among the shown rows; during a
    // search the category may be a root itself.
    for (const auto &root : m_rootNodes) {
        if (root->category == category)
            return createIndex(root->row, 0, root.get());
    }
    // The path runs from the topmost ancestor down to the category itself.
    QList<const QVTCategory *> path;
    for (const QVTCategory *c = category; c; c = c->parentCategory())
        path.prepend(c);
    // Tries each ancestor as the starting root, topmost first. For the path A, B, C with only B
    // shown as a root, start 0 finds nothing, start 1 finds B, and the inner loop goes down to C.
    // This loads children on the way, so it also finds rows that were never expanded.
    for (qsizetype start = 0; start < path.size(); ++start) {
        Node *node = nullptr;
        for (const auto &root : m_rootNodes) {
            if (root->category == path.at(start)) {
                node = root.get();
                break;
            }
        }
        if (!node)
            continue;
        for (qsizetype i = start + 1; node && i < path.size(); ++i) {
            Node *next = nullptr;
            for (const auto &child : childrenOf(node)) {
                if (child->category == path.at(i)) {
                    next = child.get();
                    break;
                }
            }
            // Null when the path breaks off here, which ends the inner loop and lets the next
            // start be tried.
            node = next;
        }
        if (node)
            return createIndex(node->row, 0, node);
    }
    return {};
}

QModelIndex QVTCategoryOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    const auto &children = childrenOf(nodeForIndex(parent));
    if (size_t(row) >= children.size())
        return {};
    return createIndex(row, column, children[size_t(row)].get());
}

QModelIndex QVTCategoryOutlineModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeForIndex(child);
    if (!node || !node->parent)
        return {};
    // Parents are given in column 0, the only column for which rowCount reports children.
    return createIndex(node->parent->row, 0, node->parent);
}

int QVTCategoryOutlineModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(childrenOf(nodeForIndex(parent)).size());
}

int QVTCategoryOutlineModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant QVTCategoryOutlineModel::data(const QModelIndex &index, int role) const
{
    const QVTCategory *category = categoryForIndex(index);
    // A deleted category yields nothing for any role, so a row still waiting for the next reset
    // shows blank and gives out no category pointer.
    if (!category || category->isDeleted())
        return {};
    // Answered before the column is looked at, so every cell of a row gives the same category, as
    // a void pointer to be cast back.
    if (role == CategoryRole)
        return QVariant::fromValue(static_cast<void *>(const_cast<QVTCategory *>(category)));
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return category->name();
        if (role == Qt::DecorationRole) {
            const QColor color = category->color();
            return color.isValid() ? QVariant(swatch(color)) : QVariant();
        }
        if (role == Qt::ToolTipRole && !category->note().isEmpty())
            return category->note();
        break;
    case KindColumn:
        if (role == Qt::DisplayRole)
            return QVTCategoryCategoryController::debitName(*category);
        break;
    case TaxColumn:
        if (role == Qt::DisplayRole) {
            const QString taxable = QVTCategoryCategoryController::taxableName(*category);
            // A taxable category with code X1 shows "Taxable (X1)". Both values go into one arg
            // call, so a percent sign with a digit in the code is not taken for a placeholder.
            return category->taxable() && !category->taxCode().isEmpty()
                       ? QStringLiteral("%1 (%2)").arg(taxable, category->taxCode())
                       : taxable;
        }
        break;
    default:
        break;
    }
    return {};
}

QVariant QVTCategoryOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return qvtLocalizedString(QStringLiteral("Category"));
    case KindColumn:
        return qvtLocalizedString(QStringLiteral("Type"));
    case TaxColumn:
        return qvtLocalizedString(QStringLiteral("Tax"));
    default:
        return {};
    }
}

Qt::ItemFlags QVTCategoryOutlineModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the empty space and the top level, which have to accept drops
    // for a category to become top-level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList QVTCategoryOutlineModel::mimeTypes() const
{
    return {mimeType()};
}

QMimeData *QVTCategoryOutlineModel::mimeData(const QModelIndexList &indexes) const
{
    if (!m_package)
        return nullptr;
    QList<mirvo::ManagedObject *> dragged;
    for (const QModelIndex &index : indexes) {
        // A selected row arrives as one index per column, so only the name column counts. The
        // contains test below covers a category selected in two places during a search: six
        // indexes still give one entry.
        QVTCategory *category = index.column() == NameColumn ? categoryForIndex(index) : nullptr;
        if (category && !dragged.contains(category))
            dragged.append(category);
    }
    const QByteArray data = m_package->pasteboardCategoryIdDataForCategories(dragged);
    if (data.isEmpty())
        return nullptr; // nothing to drag
    auto *mime = new QMimeData;
    mime->setData(mimeType(), data);
    return mime;
}

bool QVTCategoryOutlineModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                              const QModelIndex &) const
{
    // The position is not judged here; whether a category may go under the given parent is left to
    // the drop handler.
    return data && action == Qt::MoveAction && data->hasFormat(mimeType());
}

bool QVTCategoryOutlineModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                           const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent) || !m_package || !m_dropHandler)
        return false;
    // The data is outside input: only ids of this document's categories count.
    const QList<QVTCategory *> categories = m_package->categoriesFormPasteboardCategoryIdData(data->data(mimeType()));
    if (categories.isEmpty())
        return false;
    // Row and column are not passed on, so a drop between two rows counts as a drop on their
    // parent. An invalid parent gives null, the top level.
    return m_dropHandler(categories, categoryForIndex(parent));
}
