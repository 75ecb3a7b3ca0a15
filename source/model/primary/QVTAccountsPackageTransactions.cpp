// The package's deletes and inserts of transactions and statements.
#include "primary/QVTAccountsPackage.h"

#include "primary/QVTFeaturePackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTStatement.h"
#include "primary/QVTTransaction.h"

using namespace mirvo;

// The feature packages are told first, while the transaction and its line items still exist for
// them to look at. deleteTransactionInContext does not tell them, so a caller that goes there
// directly skips this step.
bool QVTAccountsPackage::deleteTransaction(QVTTransaction *transaction, Error *error)
{
    if (!transaction)
        return false;
    for (const auto &feature : allFeaturePackages())
        feature->willDeleteTransaction(transaction);
    return deleteTransactionInContext(transaction, error);
}

bool QVTAccountsPackage::deleteTransactionInContext(QVTTransaction *transaction, Error *error)
{
    if (!transaction || !transaction->managedObjectContext())
        return false;
    transaction->beginEditing();
    bool all = true;
    for (QVTLineItem *lineItem : transaction->orderedLineItems()) {
        if (!transaction->deleteLineItem(lineItem, error)) {
            all = false;
            break;
        }
    }
    // The transaction goes only after each of its line items was deleted; one refusal stops the
    // loop and keeps the transaction.
    if (all)
        transaction->managedObjectContext()->deleteObject(transaction);
    // Reached after a refusal too, because the loop breaks instead of returning, so beginEditing
    // always gets its matching end.
    transaction->endEditing();
    return all;
}

// The error argument is never filled: false means a null statement or a package without a context.
bool QVTAccountsPackage::deleteStatement(QVTStatement *statement, Error *)
{
    if (!statement || !managedObjectContext())
        return false;
    statement->removeAllLineItems();
    managedObjectContext()->deleteObject(statement);
    return true;
}

QVTStatement *QVTAccountsPackage::insertNewStatementForAccount(QVTPrimaryAccount *account, const QDateTime &startDate,
                                                               const QDateTime &endDate, Error *error)
{
    return QVTStatement::insertNewStatementForAccount(account, startDate, endDate, managedObjectContext(), error);
}
