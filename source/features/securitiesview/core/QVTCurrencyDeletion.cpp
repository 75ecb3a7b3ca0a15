/*
 * Deletes a currency only after the usage check returns no kinds; a null package or currency gives
 * an outcome with deleted false, no kinds and no error.
 */
#include "QVTCurrencyDeletion.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"

QVTCurrencyDeletion QVTCurrencyDeletion::deleteCurrency(QVTAccountsPackage *package, QVTCurrency *currency)
{
    QVTCurrencyDeletion outcome;
    if (!package || !currency)
        return outcome;
    outcome.usedBy = QVTCurrencyUsage::kindsUsingCurrency(package, currency);
    if (outcome.inUse())
        return outcome;
    outcome.deleted = package->deleteCurrency(currency, &outcome.error);
    return outcome;
}
