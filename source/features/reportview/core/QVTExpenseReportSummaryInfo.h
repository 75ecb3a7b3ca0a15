#pragma once

#include "decimal/Decimal.h"

#include <QString>

class QVTAccount;

// One slice of an income or expense pie.
struct QVTExpenseReportSummaryInfo
{
    enum Type : qint32 { Account = 0, Other = 1, Uncategorized = 2 };

    QString title;
    mirvo::Decimal convertedAmount; // in the report currency, above zero
    QVTAccount *account = nullptr;  // null for "Other" and "Uncategorized"
    bool expense = false;
    qint32 type = Account;
};
