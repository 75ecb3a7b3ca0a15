#pragma once

#include "decimal/Decimal.h"
#include "primary/QVTMissingExchangeRates.h"

#include <QString>

#include <optional>

class QVTPrimaryAccount;

// One row of the net worth balance sheet, or one slice of its pies by
// account type. Amounts are absent where a row has none (a heading, the
// grand total's own-currency amount). The converted figure of a row that
// counts an amount without an exchange rate is marked, and `missingRates`
// names the pairs it rests on.
struct QVTNetWorthSummaryInfo
{
    enum RowType : qint32 { GroupHeading = 0, AccountRow = 2, GroupTotal = 3, CurrencyTotal = 4 };

    QString title;
    QString formattedAmount;
    QString formattedConvertedAmount;
    std::optional<mirvo::Decimal> amount;
    std::optional<mirvo::Decimal> convertedAmount;
    QVTMissingExchangeRates missingRates;
    QVTPrimaryAccount *account = nullptr;
    qint32 accountType = 0;
    qint32 rowType = GroupHeading;
};
