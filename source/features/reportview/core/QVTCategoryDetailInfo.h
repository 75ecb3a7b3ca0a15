#pragma once

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QVTCurrency;
class QVTLineItem;

// One row of the category detail listing; amounts in the report currency,
// income positive and expenses negative.
struct QVTCategoryDetailInfo
{
    enum RowType : qint32 {
        HeadingRow = 0,        // a category, an uncategorized side, a parent over its children, an account
        SubheadingRow = 1,     // a subcategory, or a parent's "%@ - Other"
        TransactionRow = 2,
        CategoryTotalRow = 4,  // "Total %@"
        SubtotalRow = 5,       // "Total %@" of a sub-heading
        GrandTotalRow = 6,     // "Total Income", "Total Expenses", "TOTAL INCOME & EXPENSES"
        SectionHeadingRow = 7, // "Income", "Expenses"
    };

    QString title;
    QString accountID;
    qint32 rowType = HeadingRow;
    mirvo::Decimal amount;
    // Transaction rows only.
    mirvo::Decimal nativeCurrencyAmount;
    QVTCurrency *nativeCurrency = nullptr; // set when it is not the report currency
    QString categoryName;
    QString payee;
    QString accountName;
    QDateTime date;
    std::optional<qint64> number;
    QVTLineItem *lineItem = nullptr;
    QString memo;
};
