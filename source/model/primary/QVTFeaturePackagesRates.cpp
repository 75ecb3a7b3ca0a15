// The price history and exchange rates that the accounts model reads
// through the securities and currencies features.
#include "primary/QVTFeaturePackages.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTMissingExchangeRates.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTSecurityPrice.h"
#include "securities/QVTSecurityPriceIndex.h"

#include "base/QVTFLogging.h"
#include "calendar/Calendar.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

// Tries the asked direction, then the reverse one. If only EUR to USD is stored, at 1.25, then USD
// to EUR gives 1 / 1.25 = 0.8.
std::optional<Decimal> QVTCurrencyFeaturePackage::exchangeRateFrom(const QString &fromCode, const QString &toCode,
                                                                   QVTMissingExchangeRates *missing) const
{
    // The shared exit for a missing rate: it reports the pair in the order the caller asked for,
    // even when the lookup failed on the reverse record.
    const auto none = [&]() -> std::optional<Decimal> {
        if (missing)
            missing->add(fromCode, toCode);
        return std::nullopt;
    };
    if (fromCode.isEmpty() || toCode.isEmpty()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("ex. rate currency id's were invalid the values were from %1 to %2 -- returning nil ex. rate")
                   .arg(fromCode, toCode);
        return none();
    }
    if (QVTCurrencyExchangeRate *forward = currencyExchangeRateFrom(fromCode, toCode)) {
        // A forward record decides the matter even when it holds no rate: the pair is then
        // reported as missing and the reverse record is not consulted.
        const std::optional<Decimal> rate = forward->exchangeRate();
        return rate ? rate : none();
    }
    QVTCurrencyExchangeRate *reverse = currencyExchangeRateFrom(toCode, fromCode);
    if (!reverse)
        return none();
    const std::optional<Decimal> reverseRate = reverse->exchangeRate();
    // Not-a-number is caught here because it would pass through the division below and spread into
    // the caller's sums.
    if (!reverseRate || reverseRate->isNaN()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("ex. rate currency had a nil rate the values were from %1 to %2 -- returning nil ex. rate")
                   .arg(toCode, fromCode);
        return none();
    }
    // Must come before the division, which has no result for zero. The caller gets 0 and not an
    // empty answer, yet the pair is still reported.
    if (reverseRate->isZero()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("ex. rate was 0 for %1 to %2 -- returning 0 ex. rate").arg(fromCode, toCode);
        if (missing)
            missing->add(fromCode, toCode);
        return Decimal(0);
    }
    // The inverse at the full precision of decimals: amounts round, rates do not.
    return Decimal(1).divide(*reverseRate);
}

// Looks up one direction only; trying the reverse is left to exchangeRateFrom.
QVTCurrencyExchangeRate *QVTCurrencyFeaturePackage::currencyExchangeRateFrom(const QString &fromCode,
                                                                            const QString &toCode) const
{
    if (fromCode.isEmpty() || toCode.isEmpty()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("ex. rate currency id's were invalid the values were from %1 to %2 -- returning nil ex. rate")
                   .arg(fromCode, toCode);
        return nullptr;
    }
    ManagedObjectContext *context = accountsPackage() ? accountsPackage()->managedObjectContext() : nullptr;
    if (!context)
        return nullptr;
    // The index is made at the first lookup and then kept, which is why the member is mutable in a
    // const method.
    if (!m_rates)
        m_rates = std::make_shared<QVTCurrencyExchangeRateIndex>();
    return m_rates->rateFrom(context, fromCode, toCode);
}

QVTSecurityPrice *QVTSecurityFeaturePackage::securityPriceForSecurityWithId(const QString &securityID,
                                                                           const std::optional<QDateTime> &date,
                                                                           bool exactDayMatch,
                                                                           const Calendar &calendar) const
{
    ManagedObjectContext *context = accountsPackage() ? accountsPackage()->managedObjectContext() : nullptr;
    if (!context || securityID.isEmpty())
        return nullptr;
    // With no date there is no day to match exactly.
    if (!date && exactDayMatch)
        return nullptr;
    if (!m_prices)
        m_prices = std::make_shared<QVTSecurityPriceIndex>();
    if (!date)
        return m_prices->latestBefore(context, securityID, std::nullopt);
    // Every record of the day counts, whatever its time: the bounds are the
    // day's start and the next day's in the package's calendar.
    qint64 dayStart = 0;
    qint64 nextDay = 0;
    // For a date of 14 March 15:30 the bounds are 14 March 00:00 and 15 March 00:00, so a price
    // stamped 14 March 18:00 still counts although it is later than the date asked for.
    if (!m_prices->dayRange(calendar, *date, &dayStart, &nextDay))
        return nullptr;
    QVTSecurityPrice *price = m_prices->latestBefore(context, securityID, nextDay);
    // The price found is the latest before the next day. If even that one lies before the day's
    // start, the day has no price of its own, and one comparison settles it.
    if (exactDayMatch && price && price->date().toMSecsSinceEpoch() < dayStart)
        return nullptr;
    return price;
}

std::optional<Decimal> QVTSecurityFeaturePackage::priceForSecurityWithId(const QString &securityID,
                                                                         const QDateTime &date,
                                                                         const Calendar &calendar) const
{
    // Without an exact match, an older price stands in for a day that has none. The date is
    // wrapped only when valid, because an empty optional is what selects the latest price of all.
    const QVTSecurityPrice *price = securityPriceForSecurityWithId(
        securityID, date.isValid() ? std::optional<QDateTime>(date) : std::nullopt, false, calendar);
    return price ? price->closingPrice() : std::nullopt;
}
