#pragma once

#include "decimal/Decimal.h"

#include <optional>

class QVTAccount;
class QVTBudgetSetupInfo;

// One planning row of a new budget: a category or source account with the
// amount it gets per period of its own choosing. Period -1 means the row is
// not budgeted; a row with an amount always has a period.
class QVTBudgetSetupCategoryInfo
{
public:
    QVTBudgetSetupCategoryInfo(QVTBudgetSetupInfo *setupInfo, QVTAccount *account)
        : m_setupInfo(setupInfo), m_account(account)
    {
    }

    QVTBudgetSetupInfo *setupInfo() const { return m_setupInfo; }
    QVTAccount *account() const { return m_account; }

    qint32 period() const { return m_period; }
    // -1 also drops the amount.
    void setPeriod(qint32 period);
    const std::optional<mirvo::Decimal> &amount() const { return m_amount; }
    // A row given an amount without a period takes the budget's period.
    void setAmount(const std::optional<mirvo::Decimal> &amount);
    const std::optional<mirvo::Decimal> &startingAvailableCash() const { return m_startingAvailableCash; }
    void setStartingAvailableCash(const std::optional<mirvo::Decimal> &cash) { m_startingAvailableCash = cash; }

    // The amount per budget period, rounded to the currency; none without
    // an amount or for a period that counts 0 a year.
    std::optional<mirvo::Decimal> amountInBugetPeriod() const;

private:
    QVTBudgetSetupInfo *m_setupInfo = nullptr;
    QVTAccount *m_account = nullptr;
    qint32 m_period = -1;
    std::optional<mirvo::Decimal> m_amount;
    std::optional<mirvo::Decimal> m_startingAvailableCash;
};
