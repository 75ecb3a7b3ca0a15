#pragma once

// What the line items and transactions ask of the account they are booked
// to: its role, its currency and whether it holds securities. Read from
// the stored type, so they answer for every kind of account.

class QVTAccount;
class QVTCurrency;

// 1 a source account, -1 a group or smart account (or an unknown type),
// 2 a category, 0 no account.
int qvtAccountRoleOf(const QVTAccount *account);
// The account's currency; none for categories and no account.
QVTCurrency *qvtAccountCurrencyOf(const QVTAccount *account);
// Investment and 401K accounts.
bool qvtAccountHoldsSecurities(const QVTAccount *account);
