/*
 * Puts downloaded items into the scratch account and prepares them for review. The insert
 * operation is only built here and must have run before the review, which reads the account's line
 * items as they stand at that moment.
 */
#include "QVTNewAccountDownloadedItems.h"

#include "QVTNewAccountFinishedController.h"

#include "QVTImportLineItemsOperation.h"
#include "QVTPendingTransactions.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

namespace QVTNewAccountDownloadedItems {

std::shared_ptr<QVTImportLineItemsOperation>
makeInsertOperation(const QVTNewAccountSetupInfo &info,
                    const std::shared_ptr<QVTNewAccountInsertLineItemsOperationDelegate> &delegate)
{
    QList<QVariantMap> items;
    for (const QVariant &item : std::as_const(info.importDictionaries))
        items.append(item.toMap());
    // This comes before the operation is handed back, so the securities are there by the time it
    // can run.
    QVTPendingTransactions::createSecurityEntitiesFromImportedTransactionDictionaries(items, info.scratchPadAccount);
    auto operation = std::make_shared<QVTImportLineItemsOperation>();
    operation->setAccount(info.scratchPadAccount);
    operation->setItemsToImport(items);
    operation->setDelegate(delegate);
    return operation;
}

QList<QVTLineItem *> reviewPendingLineItems(QVTPendingTransactions &pending, const QVTNewAccountSetupInfo &info)
{
    QVTPrimaryAccount *account = info.scratchPadAccount;
    if (!account)
        return {};
    pending.setPrimaryAccount(account);
    // The package is set only when it differs from the one the pending controller already has.
    if (pending.mainAccountsPackage() != info.scratchPadAccountsPackage.get())
        pending.setMainAccountsPackage(info.scratchPadAccountsPackage.get());
    // The balance line is made before the line items are read, so that the review shows it as
    // well.
    QVTNewAccountFinishedController::createLineItemForBalance(info.accountBalance, QDateTime(), account);
    const QList<QVTLineItem *> items = account->orderedLineItems();
    pending.setVisibleLineItems(items);
    pending.updateLineItems(items, pending.templateFeaturePackage(), false);
    return items;
}

} // namespace QVTNewAccountDownloadedItems
