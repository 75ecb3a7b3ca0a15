#pragma once

#include "core/Error.h"

class QVTInterAppTransactionInfo;
class QVTLineItem;
class QVTPrimaryAccount;

namespace mirvo {
class ManagedObjectContext;
}

// The transaction a sibling hands over, made in the model.
namespace QVTTransactionInterAppCommunication {

// Inserts the transaction into the account as one undo step named
// "New Transaction" and answers its line item in the account. The amount
// goes to that line item's account amount, so the transaction stays
// balanced; the memo to its memo; the payee to the transaction's title; a
// category of the given full name, when there is one, to the other line
// item (none is created). Null, with the error, when nothing could be made.
QVTLineItem *makeNewTransactionForAcccount(QVTPrimaryAccount *account, const QVTInterAppTransactionInfo &info,
                                           mirvo::ManagedObjectContext *context, mirvo::Error *error);

} // namespace QVTTransactionInterAppCommunication
