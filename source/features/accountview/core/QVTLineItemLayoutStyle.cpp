/*
 * Picks the register's layout style for a line item from its transaction's type and currency,
 * testing for investment before foreign currency.
 */
#include "QVTLineItemLayoutStyle.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

namespace QVTLineItemLayout {

int transactionEditorLayoutStyle(const QVTLineItem &lineItem)
{
    const QVTTransaction *transaction = lineItem.transaction();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    if (type && type->securityRequired() && lineItem.canVarySecurityAmount())
        return QVTLayoutStyleInvestment;
    // Without a transaction this side is null, so an account with a currency still gives the
    // foreign style.
    if ((transaction ? transaction->currency() : nullptr) != lineItem.accountCurrency())
        return QVTLayoutStyleForeignCurrency;
    return QVTLayoutStylePlain;
}

} // namespace QVTLineItemLayout
