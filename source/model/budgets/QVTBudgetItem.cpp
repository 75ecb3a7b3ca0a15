#include "budgets/QVTBudgetItem.h"

#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetItemDisplay.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

using namespace mirvo;

QVTBudgetSnapshot *QVTBudgetItem::budgetSnapshot() const
{
    return dynamic_cast<QVTBudgetSnapshot *>(toOne(QStringLiteral("budgetSnapshot")));
}

void QVTBudgetItem::setBudgetSnapshot(QVTBudgetSnapshot *snapshot)
{
    setToOne(QStringLiteral("budgetSnapshot"), snapshot);
}

QVTAccount *QVTBudgetItem::account() const
{
    // Keyed by the id it was resolved from, so undo and merges that change
    // the id, and an account deleted since, are never answered from the cache;
    // a miss is looked up again next time.
    const QString id = accountID();
    if (!m_cachedAccount || id != m_cachedAccountID || m_cachedAccount->isDeleted() || m_cachedAccount->isInvalid()) {
        QVTAccountsPackage *package = accountsPackage();
        QVTAccount *resolved = nullptr;
        if (package && !id.isEmpty()) {
            resolved = package->categoryForId(id);
            if (!resolved)
                resolved = package->primaryAccountForId(id);
        }
        m_cachedAccount = resolved;
        m_cachedAccountID = id;
    }
    return m_cachedAccount;
}

void QVTBudgetItem::setAccount(const QVTAccount *account)
{
    setStringValue(QStringLiteral("accountID"), account ? account->uniqueID() : QString());
}

bool QVTBudgetItem::isExpense() const
{
    if (const auto *category = dynamic_cast<const QVTCategory *>(account()))
        return category->debit();
    return boolValue(QStringLiteral("expense")).value_or(false);
}

QVTFCalendarIntervalType QVTBudgetItem::itemPeriod() const
{
    return QVTFCalendarIntervalType(integerValue(QStringLiteral("itemPeriod")).value_or(QVTFCalendarIntervalMonth));
}

QList<QVTBudgetCashFlow *> QVTBudgetItem::cashFlowItems() const
{
    QList<QVTBudgetCashFlow *> cashFlows;
    for (ManagedObject *object : toMany(QStringLiteral("cashFlowItems")))
        if (auto *cashFlow = dynamic_cast<QVTBudgetCashFlow *>(object))
            cashFlows.append(cashFlow);
    return cashFlows;
}

QVariant QVTBudgetItem::valueForKey(const QString &key) const
{
    if (key == QLatin1String("account"))
        return ObjectReference::toVariant(account());
    if (key == QLatin1String("isExpense"))
        return isExpense();
    if (key == QLatin1String("fullyQualifiedAccountDisplayName"))
        return QVTBudgetItemDisplay::fullyQualifiedAccountDisplayName(*this);
    return QVTModelObject::valueForKey(key);
}
