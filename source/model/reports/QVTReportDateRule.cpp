#include "reports/QVTReportDateRule.h"

#include "calendar/ZoneDays.h"

#include <QTimeZone>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

using namespace mirvo;

namespace {

// One date option as the attributes it writes.
struct OptionRule
{
    qint32 type;
    qint64 count;
    qint32 durationType;
    qint64 durationCount;
    qint32 rounding;
    bool before;
};

constexpr qint32 W = QVTFCalendarIntervalWeek, M = QVTFCalendarIntervalMonth, Q = QVTFCalendarIntervalQuarter,
                 Y = QVTFCalendarIntervalYear;

// Indexed by option; 13 (custom) writes nothing of its own.
constexpr std::array<OptionRule, 18> kOptions{{
    {W, 1, W, 0, 2, true},   // the last 7 days up to today
    {W, 2, W, 1, 1, false},  // last week
    {W, 1, W, 1, 1, false},  // this week
    {M, 1, M, 0, 2, true},   // the last month up to today
    {M, 2, M, 1, 1, false},  // last month
    {M, 7, M, 6, 1, false},  // the six whole months before this one
    {M, 1, M, 1, 1, false},  // this month
    {M, 3, M, 0, 2, false},  // the last 3 months up to today
    {Q, 2, Q, 1, 1, false},  // last quarter
    {Q, 1, Q, 1, 1, false},  // this quarter
    {Y, 1, Y, 0, 2, false},  // the last 12 months up to today
    {Y, 2, Y, 1, 1, false},  // last year
    {Y, 1, Y, 1, 1, false},  // this year
    {0, 0, 0, 0, 2, true},   // custom
    {W, -2, W, 1, 0, false}, // next week
    {M, -2, M, 1, 0, false}, // next month
    {Q, -2, Q, 1, 0, false}, // next quarter
    {Y, -2, Y, 1, 0, false}, // next year
}};

// Year, month, day and weekday (1 is Sunday) of a day, in integers that may
// run out of range before they are rebuilt.
struct Fields
{
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;
    qint64 weekday = 0;
};

constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kEpochJulianDay = 2'440'588; // 1 January 1970

qint64 floorDays(qint64 ms)
{
    return ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs;
}

// The spans of one offset of a zone with transitions, kept per thread: the
// periods of successive days cross the same few spans again and again, and
// asking the zone each time would cost more than the whole rule.
class ZoneSpans
{
public:
    struct Span
    {
        qint64 from = 0; // first instant, UTC milliseconds
        qint64 to = 0;   // first instant after it
        qint64 offsetMs = 0;
    };

    static const Span &spanAt(const QTimeZone &zone, qint64 ms)
    {
        thread_local ZoneSpans cache;
        if (!(cache.m_zone == zone)) {
            cache.m_zone = zone;
            cache.m_count = 0;
        }
        for (qsizetype i = 0; i < cache.m_count; ++i)
            if (cache.m_spans[size_t(i)].from <= ms && ms < cache.m_spans[size_t(i)].to)
                return cache.m_spans[size_t(i)];
        Span &made = cache.m_spans[size_t(cache.m_next)];
        cache.m_next = (cache.m_next + 1) % qsizetype(cache.m_spans.size());
        cache.m_count = std::min(cache.m_count + 1, qsizetype(cache.m_spans.size()));
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        const QTimeZone::OffsetData before = zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData after = zone.nextTransition(at);
        made.from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        made.to = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        made.offsetMs = qint64(zone.offsetFromUtc(at)) * 1000;
        // A zone that answers no transitions around the instant is asked no more than this once.
        if (made.from > ms || made.to <= ms)
            made.from = made.to = ms;
        return made;
    }

private:
    QTimeZone m_zone;
    std::array<Span, 8> m_spans{};
    qsizetype m_count = 0;
    qsizetype m_next = 0;
};

// The rule steps through Gregorian days; only today, the fixed date and the
// two ends cross between instants and the days of the calendar's zone. A
// zone that never changes its offset (UTC among them) needs no look-up; any
// other is read through its spans of one offset, and a midnight near a
// transition is left to the platform's own conversion.
class ZoneOfDays
{
public:
    explicit ZoneOfDays(const Calendar &calendar)
        : m_zone(calendar.timeZone())
    {
        if (!m_zone.hasTransitions())
            m_fixedOffsetMs = qint64(m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))) * 1000;
    }

    QDate dayOf(const QDateTime &date) const
    {
        if (!date.isValid())
            return {};
        const qint64 ms = date.toMSecsSinceEpoch();
        std::optional<qint64> offset = m_fixedOffsetMs;
        if (!offset) {
            const ZoneSpans::Span &span = ZoneSpans::spanAt(m_zone, ms);
            if (span.from <= ms && ms < span.to)
                offset = span.offsetMs;
        }
        return offset ? QDate::fromJulianDay(kEpochJulianDay + floorDays(ms + *offset)) : ZoneDays::date(m_zone, ms);
    }

    // The first instant of the day (00:00 unless the zone skips it).
    QDateTime startOf(const QDate &day) const
    {
        if (!day.isValid())
            return {};
        const qint64 localMidnight = (day.toJulianDay() - kEpochJulianDay) * kDayMs;
        std::optional<qint64> start;
        if (m_fixedOffsetMs) {
            start = localMidnight - *m_fixedOffsetMs;
        } else {
            const qint64 guess = localMidnight - ZoneSpans::spanAt(m_zone, localMidnight).offsetMs;
            const ZoneSpans::Span &span = ZoneSpans::spanAt(m_zone, guess);
            const qint64 instant = localMidnight - span.offsetMs;
            // A whole day of one offset on each side: midnight is there, once.
            if (span.from <= instant - kDayMs && instant + kDayMs < span.to)
                start = instant;
            else
                start = ZoneDays::startOfDay(m_zone, day);
        }
        return start ? QDateTime::fromMSecsSinceEpoch(*start, Qt::UTC) : QDateTime();
    }

private:
    QTimeZone m_zone;
    std::optional<qint64> m_fixedOffsetMs;
};

Fields split(const QDate &day)
{
    int year = 0, month = 0, dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth); // one conversion for the three
    return {year, month, dayOfMonth, day.dayOfWeek() % 7 + 1};
}

// Fields out of range roll over into the neighbours: month 13 is January of
// the next year, day 0 the last day of the month before, 31 February early
// March.
QDate rebuild(const Fields &f)
{
    const qint64 months = f.year * 12 + (f.month - 1);
    const qint64 year = months >= 0 ? months / 12 : (months - 11) / 12;
    const qint64 month = months - year * 12 + 1;
    if (year < -100000 || year > 100000)
        return {};
    return QDate(int(year), int(month), 1).addDays(f.day - 1);
}

} // namespace

void QVTReportDateRule::applySemanticDateOption(qint32 option)
{
    durationOccursBeforeDate = true;
    dateRoundDirection = 2;
    if (option < 0 || option > kLastOption || option == kCustomOption)
        return;
    const OptionRule &rule = kOptions[size_t(option)];
    dateIntervalType = rule.type;
    dateIntervalCount = rule.count;
    durationIntervalType = rule.durationType;
    durationIntervalCount = rule.durationCount;
    dateRoundDirection = rule.rounding;
    durationOccursBeforeDate = rule.before;
    date = QDateTime();
}

qint32 QVTReportDateRule::semanticDateOption() const
{
    if (date.isValid())
        return kCustomOption;
    const qint32 type = dateIntervalType, dtype = durationIntervalType, r = dateRoundDirection;
    const qint64 count = dateIntervalCount, dcount = durationIntervalCount;
    // The first rule that holds; unnamed attributes are not tested.
    if (type == W && dtype == W) {
        if (count == 1 && dcount == 0)
            return 0;
        if (count == 1 && dcount == 1)
            return 2;
        if (count == 2 && dcount == 1)
            return 1;
        if (count == -2 && dcount == 1 && r == 0)
            return 14;
    } else if (type == M && dtype == M) {
        if (count == 1 && dcount == 0 && r == 2)
            return 3;
        if (count == 1 && dcount == 1)
            return 6;
        if (count == 2 && dcount == 1)
            return 4;
        if (count == 7 && dcount == 6)
            return 5;
        if (count == -2 && dcount == 1 && r == 0)
            return 15;
        if (count == 3 && dcount == 0 && r == 2)
            return 7;
    } else if (type == Q && dtype == Q) {
        if (count == 1 && dcount == 1)
            return 9;
        if (count == 2 && dcount == 1)
            return 8;
        if (count == -2 && dcount == 1 && r == 0)
            return 16;
    } else if (type == Y && dtype == Y) {
        if (count == 1 && dcount == 0 && r == 2)
            return 10;
        if (count == 1 && dcount == 1)
            return 12;
        if (count == 2 && dcount == 1 && !durationOccursBeforeDate)
            return 11;
        if (count == -2 && dcount == 1 && r == 0)
            return 17;
    }
    return kCustomOption;
}

qint64 QVTReportDateRule::quarterStartMonthForMonth(qint64 month)
{
    if (month <= 3)
        return 1;
    if (month <= 6)
        return 4;
    if (month <= 9)
        return 7;
    return 10;
}

// The anchor day, `today` (or the fixed date) stepped back and rounded.
static QDate anchorDay(const QVTReportDateRule &rule, const QDate &today, const QDate &fixedDay)
{
    const bool fixed = fixedDay.isValid();
    QDate base = fixed ? fixedDay : today;
    if (rule.dateIntervalCount > 0 && (fixed || rule.durationIntervalCount == 0))
        base = base.addDays(1);
    if (!base.isValid())
        return {};

    qint64 n = rule.dateIntervalCount;
    const qint32 r = rule.dateRoundDirection;
    // Without a fixed date the current period is the first one counted.
    if (!fixed && r == 1)
        n -= 1;
    const bool rounds = r == 1 || r == 0;
    // Rounded down for the next period: one more counted past the start.
    const qint64 rn = r == 0 ? n + 1 : n;

    Fields f = split(base);
    switch (rule.dateIntervalType) {
    case QVTFCalendarIntervalWeek:
        if (rounds)
            f.day -= f.weekday - 1; // the week's Sunday
        f.day -= 7 * rn;
        break;
    case QVTFCalendarIntervalTwoWeeks:
        f.day -= 14 * n; // never rounded
        break;
    case QVTFCalendarIntervalMonth:
        if (rounds)
            f.day = 1;
        f.month -= rn;
        break;
    case QVTFCalendarIntervalQuarter:
        if (rounds) {
            f.day = 1;
            f.month = QVTReportDateRule::quarterStartMonthForMonth(f.month);
        }
        f.month -= 3 * rn;
        break;
    case QVTFCalendarIntervalYear:
        if (rounds) {
            f.day = 1;
            f.month = 1;
        }
        f.year -= rn;
        break;
    case QVTFCalendarIntervalDay:
        f.day -= n;
        break;
    default:
        break;
    }
    return rebuild(f);
}

// The anchor moved by the duration, backwards (`sign` -1) or forwards.
static QDate movedByDuration(const QVTReportDateRule &rule, const QDate &anchor, int sign)
{
    if (!anchor.isValid())
        return {};
    Fields f = split(anchor);
    const qint64 dc = sign * rule.durationIntervalCount;
    const bool rounds = rule.dateRoundDirection == 1;
    switch (rule.durationIntervalType) {
    case QVTFCalendarIntervalWeek:
        // Back from the week's Sunday: counting from the Saturday before
        // would make the period a day too long.
        if (rounds && sign < 0)
            f.day -= f.weekday - 1;
        f.day += 7 * dc;
        break;
    case QVTFCalendarIntervalTwoWeeks:
        f.day += 14 * dc;
        break;
    case QVTFCalendarIntervalMonth:
        if (rounds)
            f.day = 1;
        f.month += dc;
        break;
    case QVTFCalendarIntervalQuarter:
        if (rounds)
            f.day = 1; // the month stays: the anchor was rounded to its quarter already
        f.month += 3 * dc;
        break;
    case QVTFCalendarIntervalYear:
        if (rounds) {
            f.day = 1;
            f.month = 1;
        }
        f.year += dc;
        break;
    case QVTFCalendarIntervalDay:
        f.day += dc;
        break;
    default:
        break;
    }
    return rebuild(f);
}

static QDate otherDay(const QVTReportDateRule &rule, const QDate &today, const QDate &fixedDay, const QDate &anchor)
{
    if (fixedDay.isValid() || rule.durationIntervalCount == 0) {
        const QDate day = fixedDay.isValid() ? fixedDay : today;
        return rule.dateIntervalCount > 0 ? day.addDays(1) : day;
    }
    return movedByDuration(rule, anchor, rule.durationOccursBeforeDate ? -1 : 1);
}

QDateTime QVTReportDateRule::calculatedDurationDate(const Calendar &calendar, const QDateTime &today) const
{
    const ZoneOfDays zone(calendar);
    return zone.startOf(anchorDay(*this, zone.dayOf(today), zone.dayOf(date)));
}

QDateTime QVTReportDateRule::endDateBySubstractingFromStartDate(const Calendar &calendar, const QDateTime &today) const
{
    const ZoneOfDays zone(calendar);
    return zone.startOf(movedByDuration(*this, anchorDay(*this, zone.dayOf(today), zone.dayOf(date)), -1));
}

QDateTime QVTReportDateRule::calculatedDate(const Calendar &calendar, const QDateTime &today) const
{
    const ZoneOfDays zone(calendar);
    const QDate day = zone.dayOf(today), fixedDay = zone.dayOf(date);
    return zone.startOf(otherDay(*this, day, fixedDay, anchorDay(*this, day, fixedDay)));
}

QVTReportDateRule::Period QVTReportDateRule::period(const Calendar &calendar, const QDateTime &today) const
{
    const ZoneOfDays zone(calendar);
    const QDate day = zone.dayOf(today), fixedDay = zone.dayOf(date);
    const QDate anchor = anchorDay(*this, day, fixedDay);
    const QDate other = otherDay(*this, day, fixedDay, anchor);
    const QDateTime first = zone.startOf(anchor), second = zone.startOf(other);
    if (!first.isValid() || !second.isValid())
        return {first.isValid() ? first : second, first.isValid() ? first : second};
    return first <= second ? Period{first, second} : Period{second, first};
}
