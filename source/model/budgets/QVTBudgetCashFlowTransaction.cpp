/*
 * Represents one movement of cash between envelopes as a set of cash flows. Adding, setting and
 * removing an amount go through one lookup that finds the flow of an envelope and can create it on
 * demand, so that an envelope is not given a second flow. The amounts are signed, and their sum
 * tells how far the move is from balancing.
 */
#include "budgets/QVTBudgetCashFlowTransaction.h"

#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetItem.h"

#include "store/ManagedObjectContext.h"

#include <algorithm>

using namespace mirvo;

QVTBudgetCashFlowTransaction *
QVTBudgetCashFlowTransaction::insertNewBudgetCashFlowTransactionInManagedObjectContext(ManagedObjectContext *context)
{
    auto *transaction =
        context ? context->insertNewObject<QVTBudgetCashFlowTransaction>(QStringLiteral("BudgetCashFlowTransaction")) : nullptr;
    // A new move is dated with the moment of its insertion.
    if (transaction)
        transaction->setDate(QDateTime::currentDateTime());
    return transaction;
}

QList<QVTBudgetCashFlow *> QVTBudgetCashFlowTransaction::budgetCashFlowItems() const
{
    QList<QVTBudgetCashFlow *> cashFlows;
    for (ManagedObject *object : toMany(QStringLiteral("budgetCashFlowItems")))
        if (auto *cashFlow = dynamic_cast<QVTBudgetCashFlow *>(object))
            cashFlows.append(cashFlow);
    return cashFlows;
}

QList<QVTBudgetCashFlow *> QVTBudgetCashFlowTransaction::orderedCashFlows() const
{
    QList<QVTBudgetCashFlow *> cashFlows = budgetCashFlowItems();
    // Flows are ordered by the account id of their envelope. One without an envelope gets an empty
    // key and sorts first.
    auto key = [](const QVTBudgetCashFlow *cashFlow) {
        const QVTBudgetItem *item = cashFlow->budgetAccount();
        return item ? item->accountID() : QString();
    };
    std::stable_sort(cashFlows.begin(), cashFlows.end(), [&](const QVTBudgetCashFlow *a, const QVTBudgetCashFlow *b) {
        return QString::compare(key(a), key(b)) < 0;
    });
    return cashFlows;
}

QVTBudgetCashFlow *QVTBudgetCashFlowTransaction::cashFlowForBudgetItem(QVTBudgetItem *budgetItem, bool create)
{
    // Envelopes are matched by object identity, and the first match in the sorted order wins. A
    // null envelope matches a flow that has none.
    for (QVTBudgetCashFlow *cashFlow : orderedCashFlows())
        if (cashFlow->budgetAccount() == budgetItem)
            return cashFlow;
    ManagedObjectContext *context = managedObjectContext();
    if (!create || !context)
        return nullptr;
    auto *cashFlow = context->insertNewObject<QVTBudgetCashFlow>(QStringLiteral("BudgetCashFlow"));
    if (!cashFlow)
        return nullptr;
    cashFlow->setBudgetAccount(budgetItem);
    // Starting from zero lets addCashFlowAmount treat a new flow like an existing one.
    cashFlow->setAmount(Decimal(0));
    cashFlow->setBudgetCashFlowTransaction(this);
    return cashFlow;
}

QVTBudgetCashFlow *QVTBudgetCashFlowTransaction::addCashFlowAmount(const std::optional<Decimal> &amount, QVTBudgetItem *budgetItem)
{
    QVTBudgetCashFlow *cashFlow = cashFlowForBudgetItem(budgetItem, true);
    // Adding 5 and then 3 leaves 8, where setCashFlowAmount would leave 3. A missing amount counts
    // as zero but still creates the flow.
    if (cashFlow)
        cashFlow->setAmount(cashFlow->amount() + amount.value_or(Decimal(0)));
    return cashFlow;
}

QVTBudgetCashFlow *QVTBudgetCashFlowTransaction::setCashFlowAmount(const std::optional<Decimal> &amount, QVTBudgetItem *budgetItem)
{
    QVTBudgetCashFlow *cashFlow = cashFlowForBudgetItem(budgetItem, true);
    if (cashFlow)
        cashFlow->setAmount(amount.value_or(Decimal(0)));
    return cashFlow;
}

void QVTBudgetCashFlowTransaction::removeCashFlowForBudgetItem(QVTBudgetItem *budgetItem)
{
    // Looks up without creating, so removing an envelope that has no flow changes nothing.
    QVTBudgetCashFlow *cashFlow = cashFlowForBudgetItem(budgetItem, false);
    if (!cashFlow)
        return;
    // Both links are cleared before the flow is handed to the context for deletion.
    cashFlow->setBudgetAccount(nullptr);
    cashFlow->setBudgetCashFlowTransaction(nullptr);
    if (ManagedObjectContext *context = managedObjectContext())
        context->deleteObject(cashFlow);
}

Decimal QVTBudgetCashFlowTransaction::remainingBalance() const
{
    // Flows of -50 and 30 give -20: the envelopes received 20 more than was taken out of others.
    // Zero means the move balances.
    Decimal sum(0);
    for (const QVTBudgetCashFlow *cashFlow : budgetCashFlowItems())
        sum = sum + cashFlow->amount();
    return sum;
}

void QVTBudgetCashFlowTransaction::deleteObject()
{
    ManagedObjectContext *context = managedObjectContext();
    if (!context)
        return;
    // The loop runs over a list built for this call, so deleting flows does not disturb it. The
    // flows go first, then the move itself.
    for (QVTBudgetCashFlow *cashFlow : budgetCashFlowItems()) {
        cashFlow->setBudgetAccount(nullptr);
        context->deleteObject(cashFlow);
    }
    context->deleteObject(this);
}

QVariant QVTBudgetCashFlowTransaction::valueForKey(const QString &key) const
{
    // The ordered flows and the balance are computed on each request; other keys go to the base
    // class.
    if (key == QLatin1String("orderedCashFlows")) {
        QVariantList cashFlows;
        for (const QVTBudgetCashFlow *cashFlow : orderedCashFlows())
            cashFlows.append(ObjectReference::toVariant(cashFlow));
        return cashFlows;
    }
    if (key == QLatin1String("remainingBalance"))
        return QVariant::fromValue(remainingBalance());
    return QVTModelObject::valueForKey(key);
}
