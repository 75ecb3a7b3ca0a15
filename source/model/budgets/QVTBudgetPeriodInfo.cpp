/*
 * Computes what an envelope keeps after a period's payment and labels that period; 500 required
 * and 120 paid leave 380, and a payment above the requirement gives a negative balance.
 */
#include "budgets/QVTBudgetPeriodInfo.h"

#include "budgets/QVTBudgetText.h"

using namespace mirvo;

Decimal QVTBudgetPeriodInfo::balance() const
{
    return m_required.value_or(Decimal(0)) - m_payment.value_or(Decimal(0));
}

QString QVTBudgetPeriodInfo::periodDescription(const Calendar &calendar) const
{
    return QVTBudgetText::format(QVTBudgetText::localized("%@ %d"),
                                 {calendarUnitNameForIntervalType(calendar, m_budgetPeriod, true, 1),
                                  QString::number(m_budgetPeriodIndex + 1)});
}
