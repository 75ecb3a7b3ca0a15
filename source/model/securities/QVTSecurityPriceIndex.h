#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QVTCurrencyExchangeRate;
class QVTSecurityPrice;

namespace mirvo {
class Calendar;
class ManagedObjectContext;
}

// Each security's prices in date order, read with one fetch the first time
// a security is asked and kept until a price of the context may have
// changed: the store's change count of "Price" moves at once, for unsaved
// changes, undo and merged saves alike, so the index never answers from
// before a change. A valuation asks thousands of times between changes.
class QVTSecurityPriceIndex
{
public:
    // The latest price dated before `end`; without an end the latest of all
    // (or, when no price has a date, one without). Null when none.
    QVTSecurityPrice *latestBefore(mirvo::ManagedObjectContext *context, const QString &securityID,
                                   std::optional<qint64> endMSecs);

    // The start of the calendar day holding `date` and the next day's, as
    // `Calendar::rangeOfUnit` gives them, remembered per moment: the calendar's
    // arithmetic costs more than the look-up itself, and valuations ask the
    // same dates again and again.
    bool dayRange(const mirvo::Calendar &calendar, const QDateTime &date, qint64 *start, qint64 *next);

private:
    struct Prices
    {
        std::vector<std::pair<qint64, QVTSecurityPrice *>> byDate; // oldest first
        QVTSecurityPrice *undated = nullptr;
    };
    const Prices &pricesOf(mirvo::ManagedObjectContext *context, const QString &securityID);

    mirvo::ManagedObjectContext *m_context = nullptr;
    quint64 m_changeCount = 0;
    QHash<QString, Prices> m_bySecurity;
    QByteArray m_dayZone;
    QHash<qint64, std::pair<qint64, qint64>> m_days;
};

// The stored exchange-rate records by their pair of codes, matched ignoring
// case, kept the same way by the change count of "CurrencyExchangeRate".
class QVTCurrencyExchangeRateIndex
{
public:
    QVTCurrencyExchangeRate *rateFrom(mirvo::ManagedObjectContext *context, const QString &fromCode,
                                      const QString &toCode);

private:
    void rebuild(mirvo::ManagedObjectContext *context);

    mirvo::ManagedObjectContext *m_context = nullptr;
    quint64 m_changeCount = 0;
    bool m_built = false;
    QHash<std::pair<QString, QString>, QVTCurrencyExchangeRate *> m_byPair;
};
