#include "calendar/ZoneDays.h"

#include <QDateTime>

#include <limits>

namespace mirvo {

namespace {

constexpr qint64 kDay = 86'400'000;
constexpr qint64 kUnixEpochJulianDay = 2'440'588;

constexpr qint64 kFarDays = 10'000'000; // about 27,000 years from 1970

std::optional<qint64> fromQt(const QTimeZone &zone, QDate day)
{
    const QDateTime start = day.startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return start.toMSecsSinceEpoch();
}

qint64 floorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// The span [from, to) of UTC instants in which one zone keeps one offset.
struct OffsetSpan
{
    QByteArray zone;
    qint64 from = 0;
    qint64 to = 0;
    qint64 offset = 0; // milliseconds east of UTC

    bool holds(const QByteArray &id, qint64 instant) const { return instant >= from && instant < to && zone == id; }
};

const OffsetSpan &spanAt(const QTimeZone &zone, qint64 instant)
{
    thread_local OffsetSpan span;
    const QByteArray id = zone.id();
    if (span.holds(id, instant))
        return span;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc());
    span.zone = id;
    span.offset = qint64(zone.offsetFromUtc(at)) * 1000;
    span.from = std::numeric_limits<qint64>::min();
    span.to = std::numeric_limits<qint64>::max();
    if (zone.hasTransitions()) {
        // The transition at the instant itself counts as before it.
        const QTimeZone::OffsetData previous = zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData next = zone.nextTransition(at);
        if (previous.atUtc.isValid())
            span.from = previous.atUtc.toMSecsSinceEpoch();
        if (next.atUtc.isValid())
            span.to = next.atUtc.toMSecsSinceEpoch();
        // Rules Qt cannot answer leave no span to trust.
        if (span.from > instant || span.to <= instant)
            span.from = span.to = instant;
    }
    return span;
}

} // namespace

QDate ZoneDays::date(const QTimeZone &zone, qint64 utcMilliseconds)
{
    const OffsetSpan &span = spanAt(zone, utcMilliseconds);
    if (!span.holds(zone.id(), utcMilliseconds))
        return QDateTime::fromMSecsSinceEpoch(utcMilliseconds, QTimeZone::utc()).toTimeZone(zone).date();
    return QDate::fromJulianDay(floorDivide(utcMilliseconds + span.offset, kDay) + kUnixEpochJulianDay);
}

std::optional<qint64> ZoneDays::startOfDay(const QTimeZone &zone, QDate day)
{
    if (!day.isValid())
        return std::nullopt;
    const qint64 days = day.toJulianDay() - kUnixEpochJulianDay;
    // Far days, whose milliseconds would not fit, are Qt's too.
    if (days < -kFarDays || days > kFarDays)
        return fromQt(zone, day);
    const qint64 localMidnight = days * kDay;
    // The offset near the local midnight, then the instant it gives. It is
    // the only instant of that local time when two days either side keep
    // the offset: no zone's offset ever moved by two days.
    const qint64 guess = localMidnight - spanAt(zone, localMidnight).offset;
    const OffsetSpan &span = spanAt(zone, guess);
    const qint64 instant = localMidnight - span.offset;
    if (span.holds(zone.id(), instant) && instant - 2 * kDay >= span.from && instant + 3 * kDay <= span.to)
        return instant;
    return fromQt(zone, day);
}

} // namespace mirvo
