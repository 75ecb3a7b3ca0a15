/*
 * Describes the six budget entities to the object model and ties each to the class that stands for
 * it. Ownership runs down by cascade: a budget takes its snapshots with it, a snapshot its
 * envelopes and source-account rows, and an envelope its cash flows with the moves they belong to.
 * Computed keys are declared with the stored keys they depend on. The names are plain strings that
 * the model classes repeat when they read and write, so a renamed key must change on both sides.
 */
#include "budgets/QVTBudgetsModel.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetAccount.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "base/QVTFCalendarInterval.h"
#include "decimal/Decimal.h"
#include "store/ObjectModel.h"

using namespace mirvo;

namespace {

using T = AttributeType;

// The entity name links the factory to the declared entity, so it must match the one given to
// addEntity(). C needs a default constructor.
template <typename C>
void registerBudgetClass(ObjectModel &m, const char *entity)
{
    m.registerClass(QString::fromLatin1(entity), [] { return std::make_unique<C>(); });
}

// The default for decimal attributes. The QVariant has to hold a Decimal; a plain 0 would make it
// hold an int.
QVariant zero()
{
    return QVariant::fromValue(Decimal(0));
}

} // namespace

void qvtDeclareBudgetEntities(ObjectModel &m)
{
    // Accounts, categories and the currency are named by unique id, not
    // related: a budget survives their deletion and resolves what is left.
    EntityDescription &budget = m.addEntity(QStringLiteral("Budget"));
    budget.addAttribute(QStringLiteral("name"), T::String);
    budget.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    budget.addAttribute(QStringLiteral("currencyID"), T::String);
    budget.addRelationship(QStringLiteral("budgetSnapshots"), QStringLiteral("BudgetSnapshot"), QStringLiteral("budget"), true)
        .setDeleteRule(DeleteRule::Cascade);
    budget.setKeyPathsForValuesAffecting(QStringLiteral("currency"), {QStringLiteral("currencyID")});
    // Both values can change when a snapshot comes or goes and also when one is given another
    // date, hence the second path through startDate.
    for (const char *key : {"orderedBudgetSanpshots", "currentSnapShot"})
        budget.setKeyPathsForValuesAffecting(QString::fromLatin1(key),
                                             {QStringLiteral("budgetSnapshots"), QStringLiteral("budgetSnapshots.startDate")});

    EntityDescription &snapshot = m.addEntity(QStringLiteral("BudgetSnapshot"));
    // Has no default: an unset date is what makes snapshotStartDate() fall back to the start of
    // the current year.
    snapshot.addAttribute(QStringLiteral("startDate"), T::Date);
    // Keep this in step with the fallback in QVTBudgetSnapshot::budgetPeriod(), which is a month
    // as well.
    snapshot.addAttribute(QStringLiteral("budgetPeriod"), T::Integer32).setDefaultValue(qint64(QVTFCalendarIntervalMonth));
    snapshot.addRelationship(QStringLiteral("budget"), QStringLiteral("Budget"), QStringLiteral("budgetSnapshots"), false);
    snapshot.addRelationship(QStringLiteral("budgetItems"), QStringLiteral("BudgetItem"), QStringLiteral("budgetSnapshot"), true)
        .setDeleteRule(DeleteRule::Cascade);
    // The rows hold only an account id, so the cascade removes the choice of accounts and not the
    // accounts.
    snapshot
        .addRelationship(QStringLiteral("budgetAccounts"), QStringLiteral("BudgetAccount"), QStringLiteral("budgetSnapshot"),
                         true)
        .setDeleteRule(DeleteRule::Cascade);
    // The second path covers an envelope that is pointed at another account: the set stays the
    // same, but its place in the order can change.
    snapshot.setKeyPathsForValuesAffecting(QStringLiteral("orderedBudgetItems"), {QStringLiteral("budgetItems"),
                                                                                 QStringLiteral("budgetItems.accountID")});
    snapshot.setKeyPathsForValuesAffecting(QStringLiteral("sourceAccounts"), {QStringLiteral("budgetAccounts"),
                                                                             QStringLiteral("budgetAccounts.accountID")});
    snapshot.setKeyPathsForValuesAffecting(QStringLiteral("snapshotStartDate"), {QStringLiteral("startDate")});

    // An envelope: a month's payment into it by default, nothing carried over.
    EntityDescription &item = m.addEntity(QStringLiteral("BudgetItem"));
    item.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    item.addAttribute(QStringLiteral("accountID"), T::String).setIndexed(true);
    item.addAttribute(QStringLiteral("expense"), T::Boolean).setDefaultValue(false);
    item.addAttribute(QStringLiteral("accumulatesBalance"), T::Boolean).setDefaultValue(false);
    item.addAttribute(QStringLiteral("paymentAmount"), T::Decimal).setDefaultValue(zero());
    // Together with the frequency of 1 below this means one payment a month. insertNewBudgetItem()
    // overwrites both to suit the snapshot's period.
    item.addAttribute(QStringLiteral("itemPeriod"), T::Integer32).setDefaultValue(qint64(QVTFCalendarIntervalMonth));
    item.addAttribute(QStringLiteral("itemFrequency"), T::Integer32).setDefaultValue(qint64(1));
    item.addAttribute(QStringLiteral("paymentIntervalDue"), T::Integer32).setDefaultValue(qint64(0));
    item.addAttribute(QStringLiteral("savingsScheduleType"), T::Integer32).setDefaultValue(qint64(0));
    item.addAttribute(QStringLiteral("openingBalance"), T::Decimal).setDefaultValue(zero());
    item.addRelationship(QStringLiteral("budgetSnapshot"), QStringLiteral("BudgetSnapshot"), QStringLiteral("budgetItems"), false);
    // Cash moved into a deleted envelope goes with it, and with it the move.
    item.addRelationship(QStringLiteral("cashFlowItems"), QStringLiteral("BudgetCashFlow"), QStringLiteral("budgetAccount"), true)
        .setDeleteRule(DeleteRule::Cascade);
    item.setKeyPathsForValuesAffecting(QStringLiteral("account"), {QStringLiteral("accountID")});
    item.setKeyPathsForValuesAffecting(QStringLiteral("fullyQualifiedAccountDisplayName"), {QStringLiteral("accountID")});
    item.setKeyPathsForValuesAffecting(QStringLiteral("orderedCashFlows"), {QStringLiteral("cashFlowItems")});

    // The rows behind sourceAccounts(); a snapshot without any draws on every active source
    // account.
    EntityDescription &sourceAccount = m.addEntity(QStringLiteral("BudgetAccount"));
    sourceAccount.addAttribute(QStringLiteral("accountID"), T::String);
    sourceAccount.addRelationship(QStringLiteral("budgetSnapshot"), QStringLiteral("BudgetSnapshot"),
                                  QStringLiteral("budgetAccounts"), false);
    sourceAccount.setKeyPathsForValuesAffecting(QStringLiteral("account"), {QStringLiteral("accountID")});

    EntityDescription &cashFlowTransaction = m.addEntity(QStringLiteral("BudgetCashFlowTransaction"));
    cashFlowTransaction.addAttribute(QStringLiteral("date"), T::Date);
    // Takes all legs along with the move. Together with the cascade from leg to move below,
    // deleting the envelope of the -80 leg also removes the 80 leg on the income envelope.
    cashFlowTransaction
        .addRelationship(QStringLiteral("budgetCashFlowItems"), QStringLiteral("BudgetCashFlow"),
                         QStringLiteral("budgetCashFlowTransaction"), true)
        .setDeleteRule(DeleteRule::Cascade);
    // The path through amount makes a changed leg count as a change, not just an added or removed
    // one.
    for (const char *key : {"orderedCashFlows", "remainingBalance"})
        cashFlowTransaction.setKeyPathsForValuesAffecting(
            QString::fromLatin1(key), {QStringLiteral("budgetCashFlowItems"), QStringLiteral("budgetCashFlowItems.amount")});

    EntityDescription &cashFlow = m.addEntity(QStringLiteral("BudgetCashFlow"));
    cashFlow.addAttribute(QStringLiteral("amount"), T::Decimal).setDefaultValue(zero());
    cashFlow.addRelationship(QStringLiteral("budgetAccount"), QStringLiteral("BudgetItem"), QStringLiteral("cashFlowItems"), false);
    // A move is one whole: when an envelope (or its category or account) goes,
    // every move it took part in goes, so no envelope keeps cash that came
    // from it and none loses cash it gave.
    cashFlow
        .addRelationship(QStringLiteral("budgetCashFlowTransaction"), QStringLiteral("BudgetCashFlowTransaction"),
                         QStringLiteral("budgetCashFlowItems"), false)
        .setDeleteRule(DeleteRule::Cascade);
}

// Each name repeats one declared in qvtDeclareBudgetEntities(), so an entity added there with a
// class of its own needs a line here.
void qvtRegisterBudgetClasses(ObjectModel &m)
{
    registerBudgetClass<QVTBudget>(m, "Budget");
    registerBudgetClass<QVTBudgetSnapshot>(m, "BudgetSnapshot");
    registerBudgetClass<QVTBudgetItem>(m, "BudgetItem");
    registerBudgetClass<QVTBudgetAccount>(m, "BudgetAccount");
    registerBudgetClass<QVTBudgetCashFlowTransaction>(m, "BudgetCashFlowTransaction");
    registerBudgetClass<QVTBudgetCashFlow>(m, "BudgetCashFlow");
}
