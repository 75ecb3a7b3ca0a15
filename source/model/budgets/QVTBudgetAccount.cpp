/*
 * Links a budget snapshot to a source account. The snapshot is a stored relationship, while the
 * account is kept as an id and resolved through the accounts package, with the result cached.
 */
#include "budgets/QVTBudgetAccount.h"

#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

using namespace mirvo;

QVTBudgetSnapshot *QVTBudgetAccount::budgetSnapshot() const
{
    return dynamic_cast<QVTBudgetSnapshot *>(toOne(QStringLiteral("budgetSnapshot")));
}

void QVTBudgetAccount::setBudgetSnapshot(QVTBudgetSnapshot *snapshot)
{
    setToOne(QStringLiteral("budgetSnapshot"), snapshot);
}

QVTPrimaryAccount *QVTBudgetAccount::account() const
{
    // A row naming a deleted account resolves to nothing, cached or not; a
    // miss is looked up again next time.
    const QString id = accountID();
    // Comparing the id here lets setAccount change just the stored value; the next call notices
    // the difference and looks the account up again.
    if (!m_cachedAccount || id != m_cachedAccountID || m_cachedAccount->isDeleted() || m_cachedAccount->isInvalid()) {
        QVTAccountsPackage *package = accountsPackage();
        m_cachedAccount = package && !id.isEmpty() ? package->primaryAccountForId(id) : nullptr;
        m_cachedAccountID = id;
    }
    return m_cachedAccount;
}

void QVTBudgetAccount::setAccount(const QVTPrimaryAccount *account)
{
    // A null account clears the link by storing an empty id, which account() resolves to null.
    setStringValue(QStringLiteral("accountID"), account ? account->uniqueID() : QString());
}

QVariant QVTBudgetAccount::valueForKey(const QString &key) const
{
    if (key == QLatin1String("account"))
        return ObjectReference::toVariant(account());
    return QVTModelObject::valueForKey(key);
}
