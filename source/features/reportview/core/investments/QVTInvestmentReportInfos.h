#pragma once

// The rows of the investment tables and the slices of their pies, each a
// plain value with its kind of row. Amounts are in the report currency;
// an absent amount is an empty cell.

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QVTLineItem;

// One amount of the investment summary: a per-account entry (1), an
// amount line (2) or a section heading (3) of its table.
struct QVTReportInvestmentSummaryInfo
{
    enum RowType : qint32 { AccountEntry = 1, AmountLine = 2, Heading = 3 };
    QString title;
    std::optional<mirvo::Decimal> amount;
    qint32 rowType = AccountEntry;
};

// A slice of the pies by security type or risk: the market value at the end.
struct QVTReportSecuritySummaryInfo
{
    mirvo::Decimal amount;
    QString title;
    qint32 securityType = 0;
    qint32 securityRiskType = 0;
};

// A row of the holdings table.
struct QVTReportSecurityInfo
{
    enum RowType : qint32 { Holding = 0, Heading = 1, Subtotal = 2, GrandTotal = 3 };
    QString securityName;
    QString securityID;
    QString accountID;
    std::optional<mirvo::Decimal> shares;
    std::optional<mirvo::Decimal> value;
    std::optional<mirvo::Decimal> previousValue;
    std::optional<mirvo::Decimal> shortGain;
    std::optional<mirvo::Decimal> longGain;
    std::optional<mirvo::Decimal> price;
    std::optional<mirvo::Decimal> previousPrice;
    std::optional<mirvo::Decimal> costBasis;
    double fractionalGain = 0.0;
    qint32 rowType = Holding;

    // Zero without a previous price.
    mirvo::Decimal priceChange() const;
    // A fraction of the previous price; zero without one or at zero.
    mirvo::Decimal percentPriceChange() const;
    // (short + long) / cost, a loss always negative; 0 at no cost.
    static double fractionalGainFor(const mirvo::Decimal &shortGain, const mirvo::Decimal &longGain,
                                    const mirvo::Decimal &costBasis);
};

// A row of the return on investment tables.
struct QVTReportROISummaryInfo
{
    enum RowType : qint32 {
        Account = 0,
        SecurityHeading = 1,
        SecurityTotal = 2,
        Activity = 3,
        Beginning = 4,
        Ending = 5,
        GrandTotal = 6
    };
    QString title;
    std::optional<mirvo::Decimal> amountInvested;
    std::optional<mirvo::Decimal> amountReturned;
    std::optional<mirvo::Decimal> totalGain;
    std::optional<mirvo::Decimal> startMarketValue;
    std::optional<mirvo::Decimal> endMarketValue;
    std::optional<mirvo::Decimal> realizedGain;
    std::optional<mirvo::Decimal> shares;
    double percentReturn = 0.0;
    QDateTime date;
    qint32 rowType = Account;
    QString securityID;
    QString accountID;
};

// A row of the capital gains table.
struct QVTReportCapGainsInfo
{
    enum RowType : qint32 { SecurityHeading = 0, Sale = 1, SecurityTotal = 2, AccountTotal = 3, GrandTotal = 4 };
    QString title;
    QString activity;
    std::optional<mirvo::Decimal> quantity;
    QDateTime openDate;
    std::optional<mirvo::Decimal> cost;
    QDateTime sellDate;
    std::optional<mirvo::Decimal> proceeds;
    std::optional<mirvo::Decimal> shortGain;
    std::optional<mirvo::Decimal> longGain;
    QVTLineItem *lineItem = nullptr;
    qint32 rowType = Sale;
};

// A row of the security income table.
struct QVTReportSecurityIncomeInfo
{
    enum RowType : qint32 { SecurityHeading = 0, Income = 1, AccountTotal = 3, SecurityTotal = 4, GrandTotal = 5 };
    QString title;
    QDateTime date;
    std::optional<mirvo::Decimal> amount;
    qint32 rowType = Income;
    QString securityID;
    QString accountID;
};

// The holding row of a security's detail page.
struct QVTSecurityDetailInfo
{
    QString riskName;
    QString typeName;
    std::optional<mirvo::Decimal> costPerShare;
    std::optional<mirvo::Decimal> heldShares;
    std::optional<mirvo::Decimal> gain;
    std::optional<mirvo::Decimal> price;
    std::optional<mirvo::Decimal> totalValue;
    double fractionalGain = 0.0;
};
