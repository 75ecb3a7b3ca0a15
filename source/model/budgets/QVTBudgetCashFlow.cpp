/*
 * Connects a cash flow to its envelope and to the move it belongs to, through two stored
 * relationships. The getters return null when the relationship is empty or holds an object of
 * another type.
 */
#include "budgets/QVTBudgetCashFlow.h"

#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetItem.h"

QVTBudgetItem *QVTBudgetCashFlow::budgetAccount() const
{
    return dynamic_cast<QVTBudgetItem *>(toOne(QStringLiteral("budgetAccount")));
}

void QVTBudgetCashFlow::setBudgetAccount(QVTBudgetItem *budgetItem)
{
    setToOne(QStringLiteral("budgetAccount"), budgetItem);
}

QVTBudgetCashFlowTransaction *QVTBudgetCashFlow::budgetCashFlowTransaction() const
{
    return dynamic_cast<QVTBudgetCashFlowTransaction *>(toOne(QStringLiteral("budgetCashFlowTransaction")));
}

void QVTBudgetCashFlow::setBudgetCashFlowTransaction(QVTBudgetCashFlowTransaction *transaction)
{
    setToOne(QStringLiteral("budgetCashFlowTransaction"), transaction);
}
