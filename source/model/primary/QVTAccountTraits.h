#pragma once

// The questions line items and transactions ask of the account they are
// booked to, answered for no account (uncategorised) as well.

#include "primary/QVTAccount.h"

// 1 a source account, -1 a group or smart account, 2 a category, 0 none.
inline int qvtAccountRoleOf(const QVTAccount *account)
{
    return account ? account->accountRole() : 0;
}

// The account's currency; none for categories and no account.
inline QVTCurrency *qvtAccountCurrencyOf(const QVTAccount *account)
{
    return account ? account->currency() : nullptr;
}

// Investment and 401K accounts.
inline bool qvtAccountHoldsSecurities(const QVTAccount *account)
{
    return account && account->supportsSecurityLineItems();
}
