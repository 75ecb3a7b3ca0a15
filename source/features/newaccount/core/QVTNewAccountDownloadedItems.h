#pragma once

#include "QVTNewAccountSetupInfo.h"

#include <QList>

#include <memory>

class QVTImportLineItemsOperation;
class QVTLineItem;
class QVTNewAccountInsertLineItemsOperationDelegate;
class QVTPendingTransactions;
class QVTPrimaryAccount;

// The new-account assistant's road for downloaded items, shared by its
// steps and by whatever runs them without windows: the insertion into the
// scratch account, then the review of what came in as pending line items.
namespace QVTNewAccountDownloadedItems {

// The securities the items name, made in the scratch account's package
// (the insertion finds securities but makes none: a downloaded buy must land
// with the security it names, or its shares are lost), and the operation
// that inserts the items. The caller queues it.
std::shared_ptr<QVTImportLineItemsOperation>
makeInsertOperation(const QVTNewAccountSetupInfo &info,
                    const std::shared_ptr<QVTNewAccountInsertLineItemsOperationDelegate> &delegate);

// The review: the scratch account's line items as pending line items (the
// document's rules and memorized payees applied, each remembered against
// the item it came from) with the line that brings the account to the
// downloaded balance. Answers the line items shown.
// The pending controller holds the insertion's map of line items to items.
QList<QVTLineItem *> reviewPendingLineItems(QVTPendingTransactions &pending, const QVTNewAccountSetupInfo &info);

} // namespace QVTNewAccountDownloadedItems
