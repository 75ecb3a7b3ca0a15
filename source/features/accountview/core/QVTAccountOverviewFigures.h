#pragma once

#include "decimal/Decimal.h"

#include <QString>

class QVTPrimaryAccount;

// The figures of an account's printable overview page: the account's name
// and balance, read when it is made (the page makes a new one each time
// the register changes, so it never shows old figures for long). The
// investment overview report's data is QVTProtfolioReport of the reports.
class QVTAccountOverviewFigures
{
public:
    explicit QVTAccountOverviewFigures(const QVTPrimaryAccount &account);

    const QString &accountName() const { return m_accountName; }
    const mirvo::Decimal &balance() const { return m_balance; }
    // In the account's currency, else the document's display currency;
    // the bare number without either.
    const QString &formattedBalance() const { return m_formattedBalance; }

private:
    QString m_accountName;
    mirvo::Decimal m_balance{0};
    QString m_formattedBalance;
};
