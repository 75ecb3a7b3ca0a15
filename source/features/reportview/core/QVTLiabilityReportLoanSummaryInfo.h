#pragma once

#include "decimal/Decimal.h"

#include <QString>

#include <optional>

class QVTPrimaryAccount;

// One row of the loans table of the debt report: the heading of a debt, or
// what paying it off at one payment takes.
struct QVTLiabilityReportLoanSummaryInfo
{
    enum RowType : qint32 { HeadingRow = 0, PayoffRow = 1 };

    // None on the row that asks for loan settings.
    QVTPrimaryAccount *account = nullptr;
    // The "Payment" column.
    QString title;
    // The "Payoff Time" column; null when there is nothing to say.
    QString paymentTitle;
    // Report currency; none where no schedule was worked out.
    std::optional<mirvo::Decimal> interestPaid;
    std::optional<mirvo::Decimal> paymentAmount;
    quint64 numberOfPayments = 0;
    qint32 rowType = HeadingRow;
    // 0 the minimum payment, 1 the minimum times 1.1, 2 times 1.25.
    quint64 paymentModifierIndex = 0;
};
