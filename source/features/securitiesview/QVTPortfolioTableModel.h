#pragma once

#include "decimal/Decimal.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>

class QVTAccountsPackage;
class QVTPrimaryAccount;
class QVTSecurity;

// The holdings of one security, one row per account that holds shares of
// it: shares, the latest price, value, cost basis and the gain or loss on
// it, coloured as the amount transformers say. Its columns carry the
// identifiers the persistent portfolio table keeps them by.
class QVTPortfolioTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        AccountColumn,
        SharesColumn,
        PriceColumn,
        ValueColumn,
        CostBasisColumn,
        CostBasisPerShareColumn,
        GainOrLossColumn,
        GainOrLossPercentageColumn,
        DateColumn,
        NotesColumn,
        ColumnCount
    };

    struct Holding
    {
        QVTPrimaryAccount *account = nullptr;
        mirvo::Decimal shares;
        std::optional<mirvo::Decimal> price;
        QDateTime priceDate;
        mirvo::Decimal costBasis;
        std::optional<mirvo::Decimal> value() const;
        std::optional<mirvo::Decimal> costBasisPerShare() const;
        std::optional<mirvo::Decimal> gainOrLoss() const;
        // Of the cost basis, in percent; none without a cost basis.
        std::optional<mirvo::Decimal> gainOrLossPercentage() const;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Replays the investment accounts of the package for the security.
    void setSecurity(QVTAccountsPackage *package, QVTSecurity *security);
    const QList<Holding> &holdings() const { return m_holdings; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVTSecurity *m_security = nullptr;
    QList<Holding> m_holdings;
};
