/*
 * Answers repeated look-ups of prices and exchange rates from memory. Each look-up first compares
 * the context and its change count with those of the last fill; a difference discards what was
 * kept, and the next fetch fills it again. Prices are read one security at a time, rates all at
 * once. The maps hold plain pointers to the context's objects, so that comparison must come before
 * any of them is used. Day bounds are kept apart, since they depend on the time zone and not on
 * the store.
 */
#include "securities/QVTSecurityPriceIndex.h"

#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTSecurityPrice.h"

#include "base/QVTFLogging.h"
#include "calendar/Calendar.h"
#include "store/ManagedObjectContext.h"

#include <algorithm>

using namespace mirvo;

QVTSecurityPrice *QVTSecurityPriceIndex::latestBefore(ManagedObjectContext *context, const QString &securityID,
                                                      std::optional<qint64> endMSecs)
{
    const Prices &prices = pricesOf(context, securityID);
    // Without an end, dated prices go before an undated one; with an end, undated prices are never
    // considered.
    if (!endMSecs)
        return prices.byDate.empty() ? prices.undated : prices.byDate.back().second;
    const qint64 limit = *endMSecs;
    // The first price at or after the end; the one before it is the answer.
    const auto after = std::lower_bound(prices.byDate.begin(), prices.byDate.end(), limit,
                                        [](const auto &entry, qint64 value) { return entry.first < value; });
    // With prices at 100, 200, 200 and 300, a limit of 200 gives the one at 100, and 250 gives the
    // second at 200. A limit of 100, or an empty list, leaves nothing before it and gives null.
    return after == prices.byDate.begin() ? nullptr : std::prev(after)->second;
}

bool QVTSecurityPriceIndex::dayRange(const Calendar &calendar, const QDateTime &date, qint64 *start, qint64 *next)
{
    const QByteArray zone = calendar.timeZone().id();
    // The remembered bounds are keyed by moment alone, so those of another zone must go before the
    // look-up.
    if (zone != m_dayZone) {
        m_days.clear();
        m_dayZone = zone;
    }
    const qint64 moment = date.toMSecsSinceEpoch();
    if (const auto known = m_days.constFind(moment); known != m_days.constEnd()) {
        *start = known->first;
        *next = known->second;
        return true;
    }
    QDateTime dayStart;
    qint64 dayLength = 0;
    // A failed calculation is not remembered, and the outputs stay untouched.
    if (!calendar.rangeOfUnit(CalendarUnit::Day, date, &dayStart, &dayLength))
        return false;
    if (m_days.size() >= 16384)
        m_days.clear(); // a bound, not a policy: any valuation's dates fit many times over
    *start = dayStart.toMSecsSinceEpoch();
    *next = *start + dayLength;
    m_days.insert(moment, {*start, *next});
    return true;
}

const QVTSecurityPriceIndex::Prices &QVTSecurityPriceIndex::pricesOf(ManagedObjectContext *context,
                                                                    const QString &securityID)
{
    // The count is read before the fetch, so a change made after this point shows as a difference
    // at the next call.
    const quint64 changeCount = context->changeCountOfEntity(QStringLiteral("Price"));
    if (context != m_context || changeCount != m_changeCount) {
        m_bySecurity.clear();
        m_context = context;
        m_changeCount = changeCount;
    }
    // The reference returned points into the hash: use it before the next call, which may clear
    // the hash or insert into it.
    auto known = m_bySecurity.constFind(securityID);
    if (known != m_bySecurity.constEnd())
        return *known;

    Prices prices;
    FetchRequest request(QStringLiteral("Price"), Predicate::parse(QStringLiteral("securityID == %@"), {securityID}),
                         {{QStringLiteral("date"), true}});
    Error error;
    const QList<ManagedObject *> found = context->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("error doing Price fetch. error is %1").arg(error.localizedDescription());
    prices.byDate.reserve(std::size_t(found.size()));
    for (ManagedObject *object : found) {
        auto *price = dynamic_cast<QVTSecurityPrice *>(object);
        if (!price)
            continue;
        const QDateTime date = price->date();
        // Undated prices stay out of the sorted list, where they have no place; the first one
        // found is kept as the fallback.
        if (!date.isValid()) {
            if (!prices.undated)
                prices.undated = price;
            continue;
        }
        prices.byDate.emplace_back(date.toMSecsSinceEpoch(), price);
    }
    // The fetch sorts already; equal dates keep its order, the last of them wins.
    std::stable_sort(prices.byDate.begin(), prices.byDate.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // A security without prices is stored too, as an empty entry, so asking again costs no fetch.
    return *m_bySecurity.insert(securityID, std::move(prices));
}

QVTCurrencyExchangeRate *QVTCurrencyExchangeRateIndex::rateFrom(ManagedObjectContext *context, const QString &fromCode,
                                                                const QString &toCode)
{
    const quint64 changeCount = context->changeCountOfEntity(QStringLiteral("CurrencyExchangeRate"));
    // m_built makes the first call fill the map, whatever the change count is.
    if (!m_built || context != m_context || changeCount != m_changeCount) {
        m_context = context;
        m_changeCount = changeCount;
        rebuild(context);
    }
    // Both sides are case-folded, so "usd" finds "USD". A pair that is not stored gives null; the
    // reverse pair is not tried.
    return m_byPair.value({fromCode.toCaseFolded(), toCode.toCaseFolded()});
}

void QVTCurrencyExchangeRateIndex::rebuild(ManagedObjectContext *context)
{
    m_byPair.clear();
    m_built = true;
    const FetchRequest request(QStringLiteral("CurrencyExchangeRate"));
    Error error;
    const QList<ManagedObject *> found = context->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory) << "exchange rate fetch error" << error.localizedDescription();
    for (ManagedObject *object : found) {
        auto *rate = dynamic_cast<QVTCurrencyExchangeRate *>(object);
        if (!rate)
            continue;
        const std::pair<QString, QString> pair{rate->fromCode().toCaseFolded(), rate->toCode().toCaseFolded()};
        // Of two records for one pair (older documents), the first stays, as a fetch of one found it.
        if (!m_byPair.contains(pair))
            m_byPair.insert(pair, rate);
    }
}
