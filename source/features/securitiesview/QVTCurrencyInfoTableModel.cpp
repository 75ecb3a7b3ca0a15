/*
 * Serves a list of currency records to a Qt view as a flat, read-only table: a row is one list
 * entry, a column one of its text fields, and new contents replace the whole list in one reset.
 */
#include "QVTCurrencyInfoTableModel.h"

#include "primary/QVTAccountModelErrors.h"

// Entries of a flat table have no children, so a valid parent gets 0 rows.
int QVTCurrencyInfoTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_infos.size());
}

int QVTCurrencyInfoTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QVTCurrencyInfoTableModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1 and stops here; an unknown column is left to the default case
    // below.
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= m_infos.size())
        return QVariant();
    const QVTCurrencyInfo &info = m_infos.at(index.row());
    switch (index.column()) {
    case NameColumn:
        return info.name;
    case CodeColumn:
        return info.code;
    case SymbolColumn:
        return info.symbol;
    default:
        return QVariant();
    }
}

QVariant QVTCurrencyInfoTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return qvtLocalizedString(QStringLiteral("Name"));
    case CodeColumn:
        return qvtLocalizedString(QStringLiteral("Code"));
    case SymbolColumn:
        return qvtLocalizedString(QStringLiteral("Symbol"));
    default:
        return QVariant();
    }
}

void QVTCurrencyInfoTableModel::setCurrencyInfos(QList<QVTCurrencyInfo> infos)
{
    // The list may change only between these two calls, which make views drop their old indexes.
    beginResetModel();
    m_infos = std::move(infos);
    endResetModel();
}
