#pragma once

#include "decimal/Decimal.h"

#include <QString>

#include <optional>

class QVTPrimaryAccount;

// One row of the net worth balance sheet, or one slice of its pies by
// account type. Amounts are absent where a row has none (a heading, the
// grand total's own-currency amount).
struct QVTNetWorthSummaryInfo
{
    enum RowType : qint32 { GroupHeading = 0, AccountRow = 2, GroupTotal = 3, CurrencyTotal = 4 };

    QString title;
    QString formattedAmount;
    QString formattedConvertedAmount;
    std::optional<mirvo::Decimal> amount;
    std::optional<mirvo::Decimal> convertedAmount;
    QVTPrimaryAccount *account = nullptr;
    qint32 accountType = 0;
    qint32 rowType = GroupHeading;
};
