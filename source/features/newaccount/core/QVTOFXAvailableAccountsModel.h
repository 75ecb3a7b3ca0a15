/*
 * Declares a table model that keeps the accounts as a list and reports them through Qt's model
 * interface. Rows follow the order of that list, so a row number of this model is also an index
 * into accounts().
 */
#pragma once

#include "QVTOFXAvailableAccount.h"

#include <QAbstractTableModel>
#include <QList>

// The picker's table: the institution's accounts in the server's order,
// with their status, number and type.
class QVTOFXAvailableAccountsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // ColumnCount comes last so that its value, 3, is the number of columns.
    enum Column { StatusColumn = 0, NumberColumn, TypeColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setAccounts(const QList<QVTOFXAvailableAccount> &accounts);
    const QList<QVTOFXAvailableAccount> &accounts() const { return m_accounts; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QVTOFXAvailableAccount> m_accounts;
};
