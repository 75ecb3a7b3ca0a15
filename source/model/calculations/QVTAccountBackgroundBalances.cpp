// What accounts read of the background calculations: the cached figures by
// uniqueID and their conversions into another currency.
#include "calculations/QVTCalculationFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTMissingExchangeRates.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"

using namespace mirvo;

namespace {

using Cache = QVTCalculationFeaturePackage::ValueCache;
using CacheReader = const Cache &(QVTCalculationFeaturePackage::*)();

// Reaches one of the four caches through a member pointer, so the getters below differ only in the
// reader they name. Without a calculation package the figure is zero and no missing rates are
// reported.
Decimal cachedValue(const QVTPrimaryAccount &account, CacheReader reader, QVTMissingExchangeRates *missingRates)
{
    QVTCalculationFeaturePackage *calculations = qvtCalculationPackage(account.accountsPackage());
    if (!calculations)
        return Decimal(0);
    const QString id = account.uniqueID();
    // Calling the reader also switches the calculations on. An account with no entry yet, as
    // before the first pass has reported, reads as zero.
    const Decimal value = (calculations->*reader)().value(id, Decimal(0));
    // United rather than assigned, so a caller can gather the gaps of several reads in one set.
    if (missingRates)
        missingRates->unite(calculations->missingExchangeRatesForAccount(id));
    return value;
}

// The value, in the account's currency, in `currency`: unchanged for the
// account's own currency, else at the stored rate, or at 1 without one.
Decimal converted(const QVTPrimaryAccount &account, const Decimal &value, QVTCurrency *currency,
                  QVTMissingExchangeRates *missingRates)
{
    QVTCurrency *own = account.currency();
    // A null currency means the account's own. The value then skips the multiplication and comes
    // back exactly as it was.
    if (!currency || currency == own)
        return value;
    QVTAccountsPackage *package = account.accountsPackage();
    auto *rates = package ? dynamic_cast<QVTCurrencyFeaturePackage *>(package->currencyFeaturePackage()) : nullptr;
    std::optional<Decimal> rate;
    // An account without a currency is looked up under an empty code. The lookup is handed the set
    // itself; without a currency package the branch below records the pair instead.
    if (rates)
        rate = rates->exchangeRateFrom(own ? own->code() : QString(), currency->code(), missingRates);
    else if (missingRates)
        missingRates->add(own ? own->code() : QString(), currency->code());
    // A value of 250 at a rate of 0.8 gives 200, and without a rate it stays 250. A product that
    // cannot be formed counts as zero.
    return QVTCurrency::multiply(value, rate.value_or(Decimal(1))).value_or(Decimal(0));
}

using MemberValue = Decimal (QVTPrimaryAccount::*)(QVTCurrency *, QVTMissingExchangeRates *) const;

// Pass a currency when the members may differ in theirs: with null, converted() leaves each amount
// as it is and the sum would mix them.
Decimal groupSum(const QVTGroupAccount &group, MemberValue value, QVTCurrency *currency,
                 QVTMissingExchangeRates *missingRates)
{
    Decimal sum(0);
    // A member whose addition fails is left out and the sum so far stands. An empty group gives
    // zero.
    for (const QVTPrimaryAccount *member : group.orderedChildAccounts())
        sum = QVTCurrency::add(sum, (member->*value)(currency, missingRates)).value_or(sum);
    return sum;
}

} // namespace

Decimal QVTPrimaryAccount::securitiesValue(QVTMissingExchangeRates *missingRates) const
{
    return cachedValue(*this, &QVTCalculationFeaturePackage::accountSecuritiesValues, missingRates);
}

// No set is passed because the operation sums these amounts in the account's own currency, without
// any rate.
Decimal QVTPrimaryAccount::clearedValue() const
{
    return cachedValue(*this, &QVTCalculationFeaturePackage::accountClearedValues, nullptr);
}

Decimal QVTPrimaryAccount::reconciledValue() const
{
    return cachedValue(*this, &QVTCalculationFeaturePackage::accountReconciledValues, nullptr);
}

// Only a smart account has a real total here; the operation stores zero for a source account.
Decimal QVTPrimaryAccount::smartAccountValue(QVTMissingExchangeRates *missingRates) const
{
    return cachedValue(*this, &QVTCalculationFeaturePackage::accountSmartAccountValues, missingRates);
}

Decimal QVTPrimaryAccount::cashBalanceForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates) const
{
    return converted(*this, totalBalance(), currency, missingRates);
}

Decimal QVTPrimaryAccount::securitiesValueForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates) const
{
    // The set is used twice: for rates missing when the securities were valued and for the one
    // missing in this conversion.
    return converted(*this, securitiesValue(missingRates), currency, missingRates);
}

Decimal QVTPrimaryAccount::gatheredValueForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates) const
{
    // A smart account's value is kept in the display currency already.
    if (dynamic_cast<const QVTSmartAccount *>(this))
        return smartAccountValue(missingRates);
    // Both parts are converted before they are added: cash 100 and securities 50 at a rate of 2
    // give 200 + 100 = 300.
    return cashBalanceForCurrency(currency, missingRates)
        .add(securitiesValueForCurrency(currency, missingRates), QVTCurrency::decimalBehavior());
}

Decimal QVTPrimaryAccount::clearedValueForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates) const
{
    return converted(*this, clearedValue(), currency, missingRates);
}

Decimal QVTPrimaryAccount::reconciledValueForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates) const
{
    return converted(*this, reconciledValue(), currency, missingRates);
}

// Each member is converted at its own currency's rate before the amounts are summed.
Decimal QVTGroupAccount::cashBalanceForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates) const
{
    return groupSum(*this, &QVTPrimaryAccount::cashBalanceForCurrency, currency, missingRates);
}

Decimal QVTGroupAccount::securitiesValueForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates) const
{
    return groupSum(*this, &QVTPrimaryAccount::securitiesValueForCurrency, currency, missingRates);
}

Decimal QVTGroupAccount::clearedValueForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates) const
{
    return groupSum(*this, &QVTPrimaryAccount::clearedValueForCurrency, currency, missingRates);
}

Decimal QVTGroupAccount::reconciledValueForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates) const
{
    return groupSum(*this, &QVTPrimaryAccount::reconciledValueForCurrency, currency, missingRates);
}
