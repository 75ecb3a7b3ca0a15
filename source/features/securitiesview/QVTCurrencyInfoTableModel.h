/*
 * Holds currency records by value and exposes them as a three-column Qt table model for a view to
 * show.
 */
#pragma once

#include "securities/QVTCurrencyInfo.h"

#include <QAbstractTableModel>
#include <QList>

// The new-currency sheet's list: offered currencies as name, code and symbol.
class QVTCurrencyInfoTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // ColumnCount must stay last, since its value, 3 here, is what columnCount() reports.
    enum Column { NameColumn, CodeColumn, SymbolColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setCurrencyInfos(QList<QVTCurrencyInfo> infos);
    // Entry n is table row n, so a selected row leads straight back to its currency.
    const QList<QVTCurrencyInfo> &currencyInfos() const { return m_infos; }

private:
    QList<QVTCurrencyInfo> m_infos;
};
