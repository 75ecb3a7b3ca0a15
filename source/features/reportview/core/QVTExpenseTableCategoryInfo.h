#pragma once

#include "decimal/Decimal.h"

#include <QList>
#include <QString>

// One amount of a timeline row in one interval, in the report currency.
struct QVTExpenseTableCategoryCashFlowInfo
{
    mirvo::Decimal amount;
};

// One row of the expense timeline.
struct QVTExpenseTableCategoryInfo
{
    enum RowType : qint32 {
        TopLevelRow = 0, // a category without child rows, an account, a parent's summary, "Uncategorized"
        ChildRow = 1,    // a descendant's own row, or a parent's "%@ - Other"
        HeadingRow = 2,  // "Income", "Expenses"
        SectionTotalRow = 3,
        GrandTotalRow = 4,
    };

    QString title;
    // One per interval, or none when the account had no line items in the
    // whole range; none for headings.
    QList<QVTExpenseTableCategoryCashFlowInfo> cashFlowInfos;
    qint32 rowType = TopLevelRow;
    // Empty for the uncategorized, heading and total rows.
    QString accountID;

    // The row's total over the whole range.
    mirvo::Decimal convertedValuesSum() const
    {
        mirvo::Decimal sum;
        for (const QVTExpenseTableCategoryCashFlowInfo &info : cashFlowInfos)
            sum = sum.add(info.amount);
        return sum;
    }
};
