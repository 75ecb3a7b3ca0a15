#pragma once

#include "base/QVTFCalendarInterval.h"
#include "decimal/Decimal.h"

#include <QString>

#include <optional>

class QVTBudgetItem;

// What one envelope asks of one budget period of a year: the cash it should
// hold by the period's end and the payment that leaves it in the period.
// A value: it keeps the figures of the moment it was made.
class QVTBudgetPeriodInfo
{
public:
    QVTBudgetPeriodInfo() = default;
    QVTBudgetPeriodInfo(const QVTBudgetItem *budgetItem, quint64 index, QVTFCalendarIntervalType period)
        : m_budgetItem(budgetItem), m_budgetPeriodIndex(index), m_budgetPeriod(period)
    {
    }

    // Not owned; the envelope the figures belong to.
    const QVTBudgetItem *budgetItem() const { return m_budgetItem; }
    quint64 budgetPeriodIndex() const { return m_budgetPeriodIndex; }
    QVTFCalendarIntervalType budgetPeriod() const { return m_budgetPeriod; }

    const std::optional<mirvo::Decimal> &required() const { return m_required; }
    void setRequired(const std::optional<mirvo::Decimal> &required) { m_required = required; }
    const std::optional<mirvo::Decimal> &payment() const { return m_payment; }
    void setPayment(const std::optional<mirvo::Decimal> &payment) { m_payment = payment; }

    // Required less payment, a missing one counting as zero.
    mirvo::Decimal balance() const;
    // "Month 3": the capitalised unit name and the index counted from 1.
    QString periodDescription(const mirvo::Calendar &calendar) const;

private:
    const QVTBudgetItem *m_budgetItem = nullptr;
    quint64 m_budgetPeriodIndex = 0;
    QVTFCalendarIntervalType m_budgetPeriod = QVTFCalendarIntervalMonth;
    std::optional<mirvo::Decimal> m_required;
    std::optional<mirvo::Decimal> m_payment;
};
