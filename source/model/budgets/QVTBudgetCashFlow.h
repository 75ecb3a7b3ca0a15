#pragma once

#include "primary/QVTModelObject.h"

#include "decimal/Decimal.h"

class QVTBudgetCashFlowTransaction;
class QVTBudgetItem;

// The cash one move puts into (negative) or takes out of (positive) one envelope.
class QVTBudgetCashFlow : public QVTModelObject
{
public:
    mirvo::Decimal amount() const { return decimalValue(QStringLiteral("amount")).value_or(mirvo::Decimal(0)); }
    void setAmount(const mirvo::Decimal &amount) { setDecimalValue(QStringLiteral("amount"), amount); }
    // The envelope (the stored relationship is named "budgetAccount").
    QVTBudgetItem *budgetAccount() const;
    void setBudgetAccount(QVTBudgetItem *budgetItem);
    QVTBudgetCashFlowTransaction *budgetCashFlowTransaction() const;
    void setBudgetCashFlowTransaction(QVTBudgetCashFlowTransaction *transaction);
};
