/*
 * Serves a list of accounts to Qt's item views as a flat read-only table with one row per account.
 * The whole list is replaced at once, and cells are worked out from it when a view asks.
 */
#include "QVTOFXAvailableAccountsModel.h"

void QVTOFXAvailableAccountsModel::setAccounts(const QList<QVTOFXAvailableAccount> &accounts)
{
    // The reset brackets the assignment so that attached views drop their old indexes and read the
    // new rows.
    beginResetModel();
    m_accounts = accounts;
    endResetModel();
}

int QVTOFXAvailableAccountsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : int(m_accounts.size());
}

int QVTOFXAvailableAccountsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QVTOFXAvailableAccountsModel::data(const QModelIndex &index, int role) const
{
    // Roles other than display get an invalid QVariant, which leaves them to the view's defaults.
    if (!index.isValid() || index.row() >= m_accounts.size() || role != Qt::DisplayRole)
        return {};
    const QVTOFXAvailableAccount &account = m_accounts.at(index.row());
    switch (index.column()) {
    case StatusColumn:
        return account.status;
    case NumberColumn:
        return account.number;
    case TypeColumn:
        return account.displayAccountTypeName();
    default:
        return {};
    }
}

QVariant QVTOFXAvailableAccountsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case StatusColumn:
        return tr("Status");
    case NumberColumn:
        return tr("Account Number");
    case TypeColumn:
        return tr("Type");
    default:
        return {};
    }
}
