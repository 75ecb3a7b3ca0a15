/*
 * Takes a one-time snapshot of an account's name and total balance, and formats the balance at
 * once, so the getters need neither the account nor its currency afterwards.
 */
#include "QVTAccountOverviewFigures.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

QVTAccountOverviewFigures::QVTAccountOverviewFigures(const QVTPrimaryAccount &account)
    : m_accountName(account.name()), m_balance(account.totalBalance())
{
    const QVTCurrency *currency = account.currency();
    if (!currency) {
        if (QVTAccountsPackage *package = account.accountsPackage())
            currency = package->displayCurrency();
    }
    m_formattedBalance = currency ? currency->currencyFormatter().stringFromNumber(m_balance) : m_balance.toString();
}
