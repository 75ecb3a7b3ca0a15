/*
 * Serves a flat table of currency fields from a cached list of pointers taken from the package.
 * arrangeObjects() fills that list in the constructor and again whenever a caller asks, inside a
 * model reset, so attached views drop their old indexes. Between two such calls the rows and their
 * order stay fixed, while data() reads the texts and the rate afresh from the currency object.
 */
#include "QVTCurrenciesTableModel.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"

#include "store/ManagedObjectContext.h"

QVTCurrenciesTableModel::QVTCurrenciesTableModel(QVTAccountsPackage *package, QObject *parent)
    : QAbstractTableModel(parent), m_package(package)
{
    arrangeObjects();
}

int QVTCurrenciesTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children here, so the table stays flat.
    return parent.isValid() ? 0 : int(m_currencies.size());
}

int QVTCurrenciesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QVTCurrenciesTableModel::data(const QModelIndex &index, int role) const
{
    // A row outside the list yields null, since the lookup falls back to a default value, and the
    // cell comes out empty.
    const QVTCurrency *currency = currencyAtRow(index.row());
    if (!currency || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return index.column() == BaseExchangeRateColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    switch (index.column()) {
    case CodeColumn:
        return currency->code();
    case NameColumn:
        return currency->name();
    case SymbolColumn:
        return currency->symbol();
    case BaseExchangeRateColumn: {
        // The exact decimal, never through a double; no rate shows nothing.
        const std::optional<mirvo::Decimal> rate = currency->baseExchangeRate();
        return rate && !rate->isNaN() ? QVariant(rate->toString()) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant QVTCurrenciesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CodeColumn:
        return qvtLocalizedString(QStringLiteral("Code"));
    case NameColumn:
        return qvtLocalizedString(QStringLiteral("Name"));
    case SymbolColumn:
        return qvtLocalizedString(QStringLiteral("Symbol"));
    case BaseExchangeRateColumn:
        return qvtLocalizedString(QStringLiteral("Exchange Rate"));
    default:
        return QVariant();
    }
}

void QVTCurrenciesTableModel::arrangeObjects()
{
    // The reset brackets the clearing as well as the filling, so no view reads a half-built list.
    // With a null package the table ends up empty.
    beginResetModel();
    m_currencies.clear();
    if (m_package) {
        // The package drops its cached lists once the context announces its
        // changes; an insert or delete of this pass must show now.
        if (mirvo::ManagedObjectContext *context = m_package->managedObjectContext())
            context->processPendingChanges();
        for (mirvo::ManagedObject *object : m_package->orderedActiveCurrencies())
            if (auto *currency = dynamic_cast<QVTCurrency *>(object))
                m_currencies.append(currency);
    }
    endResetModel();
}

int QVTCurrenciesTableModel::rowOfCurrency(const QVTCurrency *currency) const
{
    // Compares pointers, so a currency missing from the list, or null, gives -1. The cast is
    // needed because the list holds non-const pointers.
    return int(m_currencies.indexOf(const_cast<QVTCurrency *>(currency)));
}
