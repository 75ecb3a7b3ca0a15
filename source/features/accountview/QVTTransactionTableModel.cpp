/*
 * Serves a flat list of line items as a two-column table and leaves ticking, dragging and dropping
 * to hooks that its owner sets. Views read rows through data, a click on a tick box comes in
 * through setData, and drags and drops pass through the mime functions. Without the matching hook
 * these do nothing. The line items are held as plain pointers, and a refill resets the model.
 */
#include "QVTTransactionTableModel.h"

#include "QVTRegisterItemRoles.h"

#include "primary/QVTLineItem.h"

// -- register drag and drop
#include "QVTRegisterDragAndDrop.h"

#include <QMimeData>

#include <memory>
// -- end register drag and drop

QVTTransactionTableModel::QVTTransactionTableModel(QObject *parent) : QAbstractTableModel(parent) { }

// The row look-up is emptied inside the reset, since its rows belong to the old list; rowOf fills
// it again when next asked.
void QVTTransactionTableModel::setArrangedLineItems(const QList<QVTLineItem *> &lineItems)
{
    beginResetModel();
    m_lineItems = lineItems;
    m_rows.clear();
    m_rowsBuilt = false;
    endResetModel();
}

QVTLineItem *QVTTransactionTableModel::lineItemAt(int row) const
{
    return row >= 0 && row < m_lineItems.size() ? m_lineItems.at(row) : nullptr;
}

// If a line item is listed twice, the later insert replaces the earlier one: for A, B, A the row
// of A is 2.
int QVTTransactionTableModel::rowOf(const QVTLineItem *lineItem) const
{
    if (!lineItem)
        return -1;
    if (!m_rowsBuilt) {
        m_rows.reserve(m_lineItems.size());
        for (int row = 0; row < m_lineItems.size(); ++row)
            m_rows.insert(m_lineItems.at(row), row);
        // A flag of its own, because an empty look-up may also be the finished one for an empty
        // list.
        m_rowsBuilt = true;
    }
    return m_rows.value(lineItem, -1);
}

void QVTTransactionTableModel::reloadAll()
{
    // An empty list has no last row, and the lower corner would be an invalid index.
    if (!m_lineItems.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_lineItems.size()) - 1, LineItemColumn));
}

int QVTTransactionTableModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: a valid parent is a cell of this table, so it reports 0.
    return parent.isValid() ? 0 : int(m_lineItems.size());
}

int QVTTransactionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant QVTTransactionTableModel::data(const QModelIndex &index, int role) const
{
    QVTLineItem *lineItem = lineItemAt(index.row());
    if (!lineItem)
        return {};
    switch (role) {
    case QVTRegisterItemRoles::LineItemRole:
        return QVariant::fromValue(lineItem);
    case QVTRegisterItemRoles::TickedRole:
        return index.column() == SelectionColumn && isTicked ? QVariant(isTicked(lineItem)) : QVariant();
    case Qt::CheckStateRole:
        if (index.column() == SelectionColumn && isTicked)
            return isTicked(lineItem) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool QVTTransactionTableModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    // The value is not looked at: a click on the tick box toggles it.
    const bool tickRole = role == QVTRegisterItemRoles::TickedRole || role == Qt::CheckStateRole;
    // All conditions are checked before the hook runs, so a refused edit has no effect. True means
    // that the hook was called, not that the tick changed.
    if (index.column() != SelectionColumn || !tickRole || !lineItemAt(index.row()) || !toggleTick)
        return false;
    toggleTick(index.row());
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags QVTTransactionTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == SelectionColumn)
        flags |= Qt::ItemIsUserCheckable;
    // -- register drag and drop: rows drag, the table takes drops.
    flags |= index.isValid() ? Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
    return flags;
}

QVariant QVTTransactionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    Q_UNUSED(section);
    return QString();
}

// -- register drag and drop

namespace {

// A drop on an item counts as above it; on nothing, as on the whole table.
int dropRow(int row, const QModelIndex &parent)
{
    // A drop on row 3 comes as row -1 with parent row 3 and gives 3; one between rows 2 and 3
    // comes as row 3 without a parent and also gives 3. Below the rows both are unset and -1
    // remains.
    return parent.isValid() ? parent.row() : row;
}

} // namespace

QStringList QVTTransactionTableModel::mimeTypes() const
{
    return QVTRegisterDragAndDrop::mimeTypes();
}

QMimeData *QVTTransactionTableModel::mimeData(const QModelIndexList &indexes) const
{
    if (!writeRows)
        return nullptr;
    QList<int> rows;
    // A selected row can bring an index for each column, so cells (4,0), (4,1) and (6,0) give rows
    // 4 and 6.
    for (const QModelIndex &index : indexes)
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    auto data = std::make_unique<QMimeData>();
    // The caller takes ownership of the released data; when the hook refuses, the data is freed
    // here and null means no drag.
    return writeRows(rows, *data) ? data.release() : nullptr;
}

bool QVTTransactionTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                               const QModelIndex &parent) const
{
    if (!data || !dropOperation)
        return false;
    const Qt::DropAction operation = dropOperation(*data, dropRow(row, parent));
    // The hook names the one action it would perform, and the offered action must match it.
    // Qt::IgnoreAction as the offer asks only whether a drop is possible at all.
    return operation != Qt::IgnoreAction && (action == operation || action == Qt::IgnoreAction);
}

bool QVTTransactionTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                            const QModelIndex &parent)
{
    if (!acceptDrop || !canDropMimeData(data, action, row, column, parent))
        return false;
    return acceptDrop(*data, dropRow(row, parent));
}
// -- end register drag and drop
