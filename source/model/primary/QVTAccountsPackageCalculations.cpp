// The sums that reports, budgets, summaries and the background
// calculations share: line items between dates, their totals in one
// currency, balances on a date and the value of an account's securities.
#include "primary/QVTAccountsPackage.h"

#include "calculations/QVTCalculationFeaturePackage.h"

#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTMissingExchangeRates.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFLogging.h"
#include "predicate/KeyValueCoding.h"

#include <QHash>

using namespace mirvo;

namespace {

// A line item passes when at least one line item of its own transaction sits in a listed account.
// The category side of a purchase is thus kept through the account side that paid for it, although
// its own account is not in the list.
const Predicate &sharesSourceAccountTemplate()
{
    // Parsed on the first call and kept. The predicate is const and holds $ACCOUNTS as a variable,
    // so a caller fills in its accounts on a predicate derived from it and the shared template
    // stays as it was parsed.
    static const Predicate predicate = Predicate::parse(QStringLiteral("ANY transaction.lineItems.account IN $ACCOUNTS"));
    return predicate;
}

QVTCurrencyFeaturePackage *currencyFeature(QVTAccountsPackage *package)
{
    return package ? dynamic_cast<QVTCurrencyFeaturePackage *>(package->currencyFeaturePackage()) : nullptr;
}

// The rate between two currencies, a missing one counting as 1 (and
// recorded in `missing`, as a zero reverse rate is).
Decimal rateOrOne(QVTAccountsPackage *package, const QVTCurrency *from, const QVTCurrency *to,
                  QVTMissingExchangeRates *missing, bool logMissing)
{
    // A null currency is asked for with an empty code, so a line item whose account has no
    // currency still goes through the same lookup and gets either a rate or the fallback.
    const QString fromCode = from ? from->code() : QString();
    const QString toCode = to ? to->code() : QString();
    std::optional<Decimal> rate;
    // The feature package records a missing pair itself. Without one nobody would, so the pair is
    // added here.
    if (QVTCurrencyFeaturePackage *feature = currencyFeature(package))
        rate = feature->exchangeRateFrom(fromCode, toCode, missing);
    else if (missing)
        missing->add(fromCode, toCode);
    // With the fallback of 1 an amount passes over unchanged: 100 in a currency without a rate
    // counts as 100 in the target. The caller tells this from a real rate of 1 through `missing`,
    // not through the return value. Running totals ask for the log line; balances and security
    // values do not.
    if (!rate) {
        if (logMissing)
            qCWarning(qvtfLogCategory) << "ex. rate is nil, please update";
        return Decimal(1);
    }
    return *rate;
}

// amount × rate, rounded as currencies round; nullopt (logged) on overflow.
std::optional<Decimal> converted(const Decimal &amount, const Decimal &rate)
{
    return QVTCurrency::multiply(amount, rate);
}

} // namespace

// With an account the items come from its own ordered list; a null account stands for the
// uncategorized items, which are filtered by date here. Either list can then be limited to the
// transactions that touch certain source accounts. The order of the items survives both filters.
QList<QVTLineItem *> QVTAccountsPackage::lineItemsFromAccount(QVTAccount *account, const QDateTime &startDate,
                                                              const QDateTime &endDate,
                                                              const std::optional<QList<QVTPrimaryAccount *>> &limitToSourceAccounts)
{
    QList<QVTLineItem *> lineItems;
    if (account) {
        lineItems = account->orderedLineItemsBetweenStartDate(startDate, endDate);
    } else {
        for (QVTLineItem *lineItem : orderedUncategoirzedLineItems()) {
            const QVTTransaction *transaction = lineItem->transaction();
            const QDateTime date = transaction ? transaction->date() : QDateTime();
            // The span takes in its start and leaves out its end, so adjoining spans share no
            // item: with an end of 1 February 00:00 an item at that moment belongs to the next
            // one. An invalid bound leaves its side open. An item without a transaction has an
            // invalid date, which Qt orders before valid ones, so a valid start drops it.
            if (endDate.isValid() && !(date < endDate))
                continue;
            if (startDate.isValid() && date < startDate)
                continue;
            lineItems.append(lineItem);
        }
    }
    // No list means no limit, which differs from an empty list: nothing is IN an empty list, so
    // that one keeps no item.
    if (!limitToSourceAccounts)
        return lineItems;

    // The accounts go into the predicate as object references, the form in which a variant can
    // carry a managed object.
    QVariantList accounts;
    accounts.reserve(limitToSourceAccounts->size());
    for (const QVTPrimaryAccount *sourceAccount : *limitToSourceAccounts)
        accounts.append(ObjectReference::toVariant(sourceAccount));
    const Predicate limit =
        sharesSourceAccountTemplate().withSubstitutionVariables({{QStringLiteral("ACCOUNTS"), accounts}});
    QList<QVTLineItem *> kept;
    for (QVTLineItem *lineItem : lineItems)
        if (limit.evaluate(*lineItem))
            kept.append(lineItem);
    return kept;
}

void QVTAccountsPackage::AccountAmountTotal::add(Decimal amount, QVTCurrency *accountCurrency)
{
    // Checked here as well as in totalLineItems, so a caller that adds without asking first still
    // gets the sum it chose.
    if (!accepts(amount))
        return;
    // Without a target currency the amounts are summed as they are, whatever currencies they are
    // in. An amount already in the target skips the lookup.
    if (m_to && accountCurrency != m_to) {
        // Each currency's rate is looked up once and kept for the life of this total. That spares
        // a lookup per line item, and a missing rate is logged once per currency instead of once
        // per amount. At a rate of 0.9 an amount of 100 adds 90.
        auto known = m_rates.constFind(accountCurrency);
        if (known == m_rates.constEnd())
            known = m_rates.insert(accountCurrency, rateOrOne(m_package, accountCurrency, m_to, m_missing, true));
        const std::optional<Decimal> value = converted(amount, *known);
        // An amount whose conversion overflows is left out; the sum so far stands.
        if (!value)
            return;
        amount = *value;
    }
    m_total += amount;
}

Decimal QVTAccountsPackage::totalLineItems(const QList<QVTLineItem *> &lineItems, qint32 sumType,
                                           QVTCurrency *convertToCurrency, QVTMissingExchangeRates *missingRates)
{
    // The rates found live in this object, so they last for one call and the next call reads them
    // afresh.
    AccountAmountTotal total(this, sumType, convertToCurrency, missingRates);
    for (const QVTLineItem *lineItem : lineItems) {
        const Decimal amount = lineItem->accountAmount();
        // The currency is only looked up for an amount the sum takes.
        if (total.accepts(amount))
            total.add(amount, lineItem->accountCurrency());
    }
    return total.total();
}

// Takes the currency chosen in the settings, or the default one when no code is stored or the code
// matches no currency. Reading has a side effect: whatever was found, null included, is handed on
// as the calculation currency.
QVTCurrency *QVTAccountsPackage::displayCurrency()
{
    const QString code = settingsObjectForKey(QString::fromLatin1(QVTBaseCurrencyCodeKey)).toString();
    QVTCurrency *currency = code.isEmpty() ? nullptr : currencyForCurrencyCode(code);
    if (!currency)
        currency = defaultCurrencyCreate(false);
    qvtCalculationCurrencyFollowsDisplayCurrency(this, currency);
    return currency;
}

// Goes from the chosen currency to the one most source accounts use, then to the default and last
// to the first active one. Unlike displayCurrency it leaves the calculation currency alone, and
// the result is null when none of these exists.
QVTCurrency *QVTAccountsPackage::documentCurrency()
{
    const QString code = settingsObjectForKey(QString::fromLatin1(QVTBaseCurrencyCodeKey)).toString();
    if (QVTCurrency *chosen = code.isEmpty() ? nullptr : currencyForCurrencyCode(code))
        return chosen;
    QHash<QVTCurrency *, int> uses;
    QVTCurrency *mostUsed = nullptr;
    for (QVTPrimaryAccount *account : orderedActiveSourceAccounts()) {
        QVTCurrency *currency = account->currency();
        // mostUsed starts as null, which counts 0 uses, so the first currency wins at once. Later
        // ones must be strictly ahead: for accounts in A, B, B, A the leader goes from A to B at
        // B's second use, and A's second use only ties, so B stays.
        if (currency && ++uses[currency] > uses.value(mostUsed))
            mostUsed = currency;
    }
    if (mostUsed)
        return mostUsed;
    // Only a document without accounts takes the interface's currency: a
    // household's own money never follows the language it is shown in.
    if (QVTCurrency *local = defaultCurrencyCreate(false))
        return local;
    for (mirvo::ManagedObject *object : orderedActiveCurrencies())
        if (auto *currency = dynamic_cast<QVTCurrency *>(object))
            return currency;
    return nullptr;
}

void QVTAccountsPackage::setDisplayCurrency(QVTCurrency *currency)
{
    // A null currency is ignored, so the stored choice cannot be cleared through this method.
    if (!currency)
        return;
    // The code is stored, not the object; displayCurrency and documentCurrency look the currency
    // up again by it.
    setSettingsObject(currency->code(), QString::fromLatin1(QVTBaseCurrencyCodeKey));
    qvtCalculationCurrencyFollowsDisplayCurrency(this, currency);
}

Decimal QVTPrimaryAccount::balanceForDate(const QDateTime &date, QVTCurrency *currency,
                                          QVTMissingExchangeRates *missingRates)
{
    if (!currency)
        return Decimal(0);
    Decimal balance = balanceByDate(date);
    QVTCurrency *own = this->currency();
    // Nothing held converts to nothing: no rate is missed for it.
    if (currency != own && !balance.isZero()) {
        // A missing rate is recorded for the caller but not logged, and the balance then passes
        // over one to one.
        const Decimal rate = rateOrOne(accountsPackage(), own, currency, missingRates, false);
        // An overflowing conversion gives 0, and a balance that is not a number ends as 0 below,
        // so callers can add the result without a check.
        balance = converted(balance, rate).value_or(Decimal(0));
    }
    return balance.isNaN() ? Decimal(0) : balance;
}

namespace {

// The value of the portfolio's shares held before the date, in the currency.
Decimal portfolioValueOnDate(QVTPrimaryAccount &account, const QVTAccountPortfolio &portfolio, const QDateTime &date,
                             QVTCurrency *currency, QVTMissingExchangeRates *missingRates)
{
    QVTAccountsPackage *package = account.accountsPackage();
    auto *securities = package ? dynamic_cast<QVTSecurityFeaturePackage *>(package->securityFeaturePackage()) : nullptr;
    Decimal total;
    // The share count takes an absent date for an invalid one, while the price lookup gets the
    // date as it came.
    const std::optional<QDateTime> onDate = date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
    for (const QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems()) {
        const Decimal shares = item->numberOfSharesOnDate(onDate, false);
        // Positions with nothing held are passed over before the price lookup, which also keeps
        // their currencies out of the missing rates.
        if (shares.isZero() || shares.isNaN())
            continue;
        QVTSecurity *security = item->security();
        // Without the securities feature there is no price for anything, and the value of the
        // whole portfolio is 0.
        const std::optional<Decimal> price =
            securities ? securities->priceForSecurityWithId(security->uniqueID(), date, package->packageCalendar())
                       : std::nullopt;
        if (!price || price->isZero() || price->isNaN())
            continue;
        QVTCurrency *valueCurrency = security->currency();
        if (!valueCurrency) {
            qvtfLogConditionFailed("securityCurrency != nil", QStringLiteral("The security %1:%2 did not have a currency")
                                                                  .arg(security->name(), security->symbol()));
            // A security without a currency is logged and valued in the account's own, so its
            // shares still count.
            valueCurrency = account.currency();
        }
        // Price times shares in the security's currency first, then the exchange: 10 shares at
        // 25.50 give 255, and at a rate of 0.9 they add 229.50. An item that overflows in either
        // step is skipped.
        std::optional<Decimal> value = QVTCurrency::multiply(*price, shares);
        if (!value)
            continue;
        if (valueCurrency != currency) {
            const Decimal rate = rateOrOne(package, valueCurrency, currency, missingRates, false);
            value = converted(*value, rate);
            if (!value)
                continue;
        }
        // If the addition itself overflows, the total reached so far is kept.
        total = QVTCurrency::add(total, *value).value_or(total);
    }
    return total;
}

} // namespace

// Builds and loads a portfolio for this one date. For a series of dates use
// securitiesValuesOnDates, which loads it once.
Decimal QVTPrimaryAccount::securitiesValueOnDate(const QDateTime &date, QVTCurrency *currency,
                                                 QVTMissingExchangeRates *missingRates)
{
    QVTAccountPortfolio portfolio(this);
    portfolio.loadData();
    return portfolioValueOnDate(*this, portfolio, date, currency, missingRates);
}

// One loaded portfolio serves all the dates. The values are in the account's own currency and line
// up with the dates by index; a date without holdings gets a 0 and keeps its place.
std::vector<Decimal> QVTPrimaryAccount::securitiesValuesOnDates(const std::vector<QDateTime> &dates,
                                                                QVTMissingExchangeRates *missingRates)
{
    QVTAccountPortfolio portfolio(this);
    portfolio.loadData();
    std::vector<Decimal> values;
    values.reserve(dates.size());
    for (const QDateTime &date : dates)
        values.push_back(portfolioValueOnDate(*this, portfolio, date, currency(), missingRates));
    return values;
}

Decimal QVTPrimaryAccount::securitiesValueOnDate(const QDateTime &date)
{
    return securitiesValueOnDate(date, currency());
}
