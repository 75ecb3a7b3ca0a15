#pragma once

#include <QAbstractTableModel>
#include <QList>

class QVTAccountsPackage;
class QVTCurrency;

// The currencies window's list: the document's active currencies in their
// order, with code, name, symbol and the rate to the display currency.
class QVTCurrenciesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CodeColumn, NameColumn, SymbolColumn, BaseExchangeRateColumn, ColumnCount };

    // The package must outlive the model.
    explicit QVTCurrenciesTableModel(QVTAccountsPackage *package, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Reads the currencies (and with them their rates) again.
    void arrangeObjects();
    const QList<QVTCurrency *> &arrangedObjects() const { return m_currencies; }
    QVTCurrency *currencyAtRow(int row) const { return m_currencies.value(row); }
    int rowOfCurrency(const QVTCurrency *currency) const;

private:
    QVTAccountsPackage *m_package = nullptr;
    QList<QVTCurrency *> m_currencies;
};
