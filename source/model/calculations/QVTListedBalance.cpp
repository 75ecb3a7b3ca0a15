/*
 * Picks the figure an account list shows for one account and formats it. Groups and smart accounts
 * take a gathered total in the package's display currency, while other accounts add their own cash
 * and securities. Formatting comes last and relies on the currency and missing rates recorded with
 * the value.
 */
#include "calculations/QVTListedBalance.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"

std::optional<QVTListedBalance> QVTListedBalance::of(QVTAccountsPackage *package, QVTPrimaryAccount *account)
{
    if (!package || !account)
        return std::nullopt;
    QVTListedBalance balance;
    if (dynamic_cast<QVTGroupAccount *>(account) || dynamic_cast<QVTSmartAccount *>(account)) {
        balance.currency = package->displayCurrency();
        if (!balance.currency)
            return std::nullopt;
        balance.value = account->gatheredValueForCurrency(balance.currency, &balance.missingRates);
        return balance;
    }
    balance.currency = account->currency();
    if (!balance.currency)
        return std::nullopt;
    // missingRates stays as constructed on this path; only the gathered total fills it.
    balance.value = account->totalBalance().add(account->securitiesValue(), QVTCurrency::decimalBehavior());
    return balance;
}

QString QVTListedBalance::text() const
{
    // The plain number serves a default-constructed balance, since of() answers none when it has
    // no currency.
    return missingRates.markedFigure(currency ? currency->currencyFormatter().stringFromNumber(value) : value.toString());
}
