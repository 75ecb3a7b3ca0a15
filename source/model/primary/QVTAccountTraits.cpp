/*
 * Answers, for an account pointer that may be null, which role it plays, which currency it has and
 * whether it holds securities. The answers come from the object's dynamic type and its account
 * type number.
 */
#include "primary/QVTAccountTraits.h"

#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

int qvtAccountRoleOf(const QVTAccount *account)
{
    if (!account)
        return 0;
    if (account->isCategory())
        return 2;
    const auto *primary = dynamic_cast<const QVTPrimaryAccount *>(account);
    if (!primary)
        return 0;
    // Types 5 and 6 are not listed, so they get -1, like any number above 13.
    switch (primary->accountType()) {
    case 0: case 1: case 2: case 3: case 4: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
        return 1;
    default:
        return -1;
    }
}

QVTCurrency *qvtAccountCurrencyOf(const QVTAccount *account)
{
    const auto *primary = dynamic_cast<const QVTPrimaryAccount *>(account);
    return primary ? dynamic_cast<QVTCurrency *>(primary->toOne(QStringLiteral("currency"))) : nullptr;
}

bool qvtAccountHoldsSecurities(const QVTAccount *account)
{
    const auto *primary = dynamic_cast<const QVTPrimaryAccount *>(account);
    if (!primary || qvtAccountRoleOf(account) != 1)
        return false;
    return primary->accountType() == 4 || primary->accountType() == 13;
}
