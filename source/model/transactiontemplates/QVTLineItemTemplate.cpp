/*
 * Resolves a template line's links: its template through a stored relationship, its account
 * through an id looked up in the package that owns the line's context.
 */
#include "transactiontemplates/QVTLineItemTemplate.h"

#include "transactiontemplates/QVTTransactionTemplate.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

QVTTransactionTemplate *QVTLineItemTemplate::transactionTemplate() const
{
    return dynamic_cast<QVTTransactionTemplate *>(toOne(QStringLiteral("transactionTemplate")));
}

// Looked up on each request rather than remembered: a remembered account
// could outlive its deletion in the context.
QVTAccount *QVTLineItemTemplate::account() const
{
    const QString id = accountID();
    QVTAccountsPackage *package = QVTAccountsPackage::accountPackageForManagedObjectContext(managedObjectContext());
    if (id.isEmpty() || !package)
        return nullptr;
    // Source accounts are tried before categories, so a category is returned only when no source
    // account has the id.
    if (QVTPrimaryAccount *primary = package->primaryAccountForId(id))
        return primary;
    return package->categoryForId(id);
}

void QVTLineItemTemplate::setAccount(const QVTAccount *account)
{
    const QString id = account ? account->uniqueID() : QString();
    // Setting the same account again writes nothing, so it causes no change to the object.
    if (id != accountID())
        setAccountID(id);
}
