#include "reports/QVTReportUtilities.h"

#include "base/QVTFNSCalendar+Date.h"
#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "primary/QVTAccountModelErrors.h"

#include <QHash>
#include <QTimeZone>

#include <array>
#include <limits>
#include <optional>

using mirvo::Calendar;
using mirvo::CalendarUnit;
using mirvo::DateComponents;
using mirvo::DateFormatter;
using mirvo::Locale;

namespace {

std::optional<CalendarUnit> unitOfInterval(QVTFCalendarIntervalType type)
{
    switch (type) {
    case QVTFCalendarIntervalWeek: return CalendarUnit::Week;
    case QVTFCalendarIntervalMonth: return CalendarUnit::Month;
    case QVTFCalendarIntervalQuarter: return CalendarUnit::Quarter;
    case QVTFCalendarIntervalYear: return CalendarUnit::Year;
    case QVTFCalendarIntervalDay: return CalendarUnit::Day;
    case QVTFCalendarIntervalTwoWeeks: break;
    }
    return std::nullopt;
}

// The date rebuilt from its year, month and day and its seconds moved by
// `secondShift`; hours and minutes are dropped, so 00:00 less a second is the
// last second of the day before.
QDateTime dayWithSecondShift(const Calendar &calendar, const QDateTime &date, qint64 secondShift)
{
    DateComponents fields = calendar.components(
        CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Second,
        date);
    if (!fields.year || !fields.second)
        return {};
    fields.second = *fields.second + secondShift;
    return calendar.dateFromComponents(fields);
}

// Labels are asked for thousands of times per report, and a report shows few
// distinct days; each thread keeps the texts of the last locale it labelled in.
class LabelFormats
{
public:
    static LabelFormats &forLocale(const Locale &locale)
    {
        thread_local std::optional<LabelFormats> cached;
        if (!cached || cached->m_locale != locale)
            cached.emplace(locale);
        return *cached;
    }

    explicit LabelFormats(const Locale &locale) : m_locale(locale), m_shortDate(locale)
    {
        m_shortDate.setDateStyle(DateFormatter::Style::Short);
        m_shortDate.setTimeStyle(DateFormatter::Style::None);
        m_shortDate.setTimeZone(QTimeZone::utc());
    }

    // The short form of a day, as the locale writes it.
    const QString &shortDate(QDate day)
    {
        constexpr qsizetype kRemembered = 4096;
        if (m_shortDates.size() > kRemembered)
            m_shortDates.clear();
        auto found = m_shortDates.find(day.toJulianDay());
        if (found == m_shortDates.end())
            found = m_shortDates.insert(day.toJulianDay(), m_shortDate.format(QDateTime(day, QTime(12, 0), Qt::UTC)));
        return *found;
    }

    // The stand-alone (nominative) name of a month, 1 to 12.
    const QString &standaloneMonthName(qint64 month)
    {
        if (m_monthNames[0].isEmpty()) {
            DateFormatter names(m_locale);
            names.setDateFormat(QStringLiteral("LLLL"));
            names.setTimeZone(QTimeZone::utc());
            for (int index = 0; index < 12; ++index)
                m_monthNames[index] = names.format(QDateTime(QDate(2001, index + 1, 15), QTime(12, 0), Qt::UTC));
        }
        return m_monthNames[std::size_t(month - 1)];
    }

    // "Q1" to "Q4" in the user's language, for quarter 0 to 3.
    const QString &quarterSymbol(qint64 quarter)
    {
        static const char *const symbols[] = {"Q1", "Q2", "Q3", "Q4"};
        if (m_quarterSymbols[0].isEmpty()) {
            for (int index = 0; index < 4; ++index)
                m_quarterSymbols[index] = qvtLocalizedString(QString::fromLatin1(symbols[index]));
        }
        return m_quarterSymbols[std::size_t(quarter)];
    }

private:
    Locale m_locale;
    DateFormatter m_shortDate;
    QHash<qint64, QString> m_shortDates;
    std::array<QString, 12> m_monthNames;
    std::array<QString, 4> m_quarterSymbols;
};

// Whole-day arithmetic on wall-clock dates, for dividing ranges without a
// round of ICU per step. It answers only where the zone keeps one offset over
// every date it looks at, so no date it compares falls into a daylight-saving
// gap or fold; elsewhere the calendar itself does the work.
namespace wallclock {

constexpr qint64 kDayMs = 86'400'000;

struct Moment
{
    QDate date;
    qint64 msOfDay = 0;

    friend bool operator<=(const Moment &a, const Moment &b)
    {
        return a.date < b.date || (a.date == b.date && a.msOfDay <= b.msOfDay);
    }
    friend bool operator<(const Moment &a, const Moment &b) { return !(b <= a); }
};

qint64 floorDivide(qint64 value, qint64 by)
{
    return value / by - (value % by < 0 ? 1 : 0);
}

Moment momentOf(qint64 localMs)
{
    static const QDate epoch(1970, 1, 1);
    const qint64 days = floorDivide(localMs, kDayMs);
    return {epoch.addDays(days), localMs - days * kDayMs};
}

qint64 localMsOf(const Moment &moment)
{
    static const QDate epoch(1970, 1, 1);
    return epoch.daysTo(moment.date) * kDayMs + moment.msOfDay;
}

// A zone's offset changes from 1900 to 2100, per thread: the offset at an
// instant, and where wall-clock times are skipped or repeated. Outside those
// years, and for times near a change, callers leave the work to the calendar.
class ZoneRules
{
public:
    static const ZoneRules &forZone(const QTimeZone &zone)
    {
        thread_local std::optional<ZoneRules> cached;
        if (!cached || cached->m_zone != zone)
            cached.emplace(zone);
        return *cached;
    }

    explicit ZoneRules(const QTimeZone &zone) : m_zone(zone)
    {
        const QDateTime first(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime last(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
        m_firstMs = first.toMSecsSinceEpoch();
        m_lastMs = last.toMSecsSinceEpoch();
        m_initialOffsetMs = qint64(zone.offsetFromUtc(first)) * 1000;
        if (!zone.hasTransitions())
            return;
        qint64 before = m_initialOffsetMs;
        for (const QTimeZone::OffsetData &change : zone.transitions(first, last)) {
            const qint64 atMs = change.atUtc.toMSecsSinceEpoch();
            const qint64 after = qint64(change.offsetFromUtc) * 1000;
            m_changes.push_back({atMs, after, atMs + std::min(before, after), atMs + std::max(before, after)});
            before = after;
        }
    }

    std::optional<qint64> offsetAt(qint64 utcMs) const
    {
        if (utcMs < m_firstMs || utcMs >= m_lastMs)
            return std::nullopt;
        const auto next = std::upper_bound(m_changes.begin(), m_changes.end(), utcMs,
                                           [](qint64 ms, const Change &change) { return ms < change.atMs; });
        return next == m_changes.begin() ? m_initialOffsetMs : std::prev(next)->offsetAfterMs;
    }

    // True when a wall-clock time from `fromLocalMs` to `toLocalMs` is
    // skipped or repeated by a change, or lies outside the years known here.
    bool touchesChange(qint64 fromLocalMs, qint64 toLocalMs) const
    {
        constexpr qint64 kSlack = 2 * 86'400'000; // more than any zone's offset
        if (fromLocalMs < m_firstMs + kSlack || toLocalMs >= m_lastMs - kSlack)
            return true;
        const auto change = std::lower_bound(m_changes.begin(), m_changes.end(), fromLocalMs,
                                             [](const Change &c, qint64 ms) { return c.localLastMs <= ms; });
        return change != m_changes.end() && change->localFirstMs <= toLocalMs;
    }

private:
    struct Change
    {
        qint64 atMs, offsetAfterMs;
        qint64 localFirstMs, localLastMs; // the wall-clock times it skips or repeats
    };

    QTimeZone m_zone;
    qint64 m_firstMs = 0, m_lastMs = 0, m_initialOffsetMs = 0;
    std::vector<Change> m_changes;
};

QDate intervalStart(QDate date, QVTFCalendarIntervalType type, int firstWeekday)
{
    switch (type) {
    case QVTFCalendarIntervalWeek: {
        const int weekday = date.dayOfWeek() % 7 + 1; // 1 Sunday .. 7 Saturday
        return date.addDays(-((weekday - firstWeekday + 7) % 7));
    }
    case QVTFCalendarIntervalMonth: return QDate(date.year(), date.month(), 1);
    case QVTFCalendarIntervalQuarter: return QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
    case QVTFCalendarIntervalYear: return QDate(date.year(), 1, 1);
    case QVTFCalendarIntervalDay:
    case QVTFCalendarIntervalTwoWeeks: break;
    }
    return date;
}

QDate addIntervals(QDate date, QVTFCalendarIntervalType type, qint64 count)
{
    switch (type) {
    case QVTFCalendarIntervalWeek: return date.addDays(7 * count);
    case QVTFCalendarIntervalMonth: return date.addMonths(int(count));
    case QVTFCalendarIntervalQuarter: return date.addMonths(int(3 * count));
    case QVTFCalendarIntervalYear: return date.addYears(int(count));
    case QVTFCalendarIntervalDay: return date.addDays(count);
    case QVTFCalendarIntervalTwoWeeks: break;
    }
    return date;
}

struct Difference
{
    qint64 years = 0, months = 0, weeks = 0, days = 0;
};

// Years, then months, weeks and days, each the most that still does not
// pass the end, as the calendar counts them (a day past a short month's end
// is clamped to it). None when a date it moves on to is not a plain
// wall-clock time of the zone.
template <typename IsPlain>
std::optional<Difference> difference(const Moment &start, const Moment &end, IsPlain isPlain)
{
    Difference result;
    Moment at = start;
    const auto fits = [&](QDate date) { return Moment{date, at.msOfDay} <= end; };

    qint64 years = end.date.year() - at.date.year();
    while (years > 0 && !fits(at.date.addYears(int(years))))
        --years;
    result.years = years;
    at.date = at.date.addYears(int(years));
    if (!isPlain(at))
        return std::nullopt;

    qint64 months = (end.date.year() - at.date.year()) * 12 + (end.date.month() - at.date.month());
    while (months > 0 && !fits(at.date.addMonths(int(months))))
        --months;
    result.months = months;
    at.date = at.date.addMonths(int(months));
    if (!isPlain(at))
        return std::nullopt;

    qint64 days = at.date.daysTo(end.date);
    while (days > 0 && !fits(at.date.addDays(days)))
        --days;
    result.weeks = days / 7;
    result.days = days % 7;
    if (!isPlain({at.date.addDays(days - result.days), at.msOfDay}) || !isPlain({at.date.addDays(days), at.msOfDay}))
        return std::nullopt;
    return result;
}

// The date's wall-clock day and time in the calendar.
std::optional<Moment> localMoment(const QDateTime &date, const Calendar &calendar)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    if (const auto offset = ZoneRules::forZone(calendar.timeZone()).offsetAt(ms))
        return momentOf(ms + *offset);
    const DateComponents fields =
        calendar.components(CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Hour
                                | CalendarUnit::Minute | CalendarUnit::Second,
                            date);
    if (!fields.year || !fields.month || !fields.day || !fields.hour || !fields.minute || !fields.second)
        return std::nullopt;
    const QDate day(int(*fields.year), int(*fields.month), int(*fields.day));
    if (!day.isValid())
        return std::nullopt;
    const qint64 seconds = (*fields.hour * 60 + *fields.minute) * 60 + *fields.second;
    return Moment{day, seconds * 1000 + (ms % 1000 + 1000) % 1000};
}

} // namespace wallclock

} // namespace

QString QVTReportUtilities::calendarUnitNameForIntervalType(QVTFCalendarIntervalType type, bool capitalize,
                                                            qint64 unitCount)
{
    struct Names
    {
        const char *singular, *plural, *singularCapitalized, *pluralCapitalized;
    };
    std::optional<Names> names;
    switch (type) {
    case QVTFCalendarIntervalDay: names = Names{"day", "days", "Day", "Days"}; break;
    case QVTFCalendarIntervalMonth: names = Names{"month", "months", "Month", "Months"}; break;
    case QVTFCalendarIntervalQuarter: names = Names{"quarter", "quarters", "Quarter", "Quarters"}; break;
    case QVTFCalendarIntervalWeek: names = Names{"week", "weeks", "Week", "Weeks"}; break;
    case QVTFCalendarIntervalYear: names = Names{"year", "years", "Year", "Years"}; break;
    case QVTFCalendarIntervalTwoWeeks: break;
    }
    const QString unknown = QStringLiteral("unknown");
    if (!names || unitCount < 1)
        return unknown;
    const bool plural = unitCount > 1;
    const char *english = capitalize ? (plural ? names->pluralCapitalized : names->singularCapitalized)
                                     : (plural ? names->plural : names->singular);
    const QString localized = qvtLocalizedString(QString::fromLatin1(english));
    return localized.isEmpty() ? unknown : localized;
}

QString QVTReportUtilities::displayLabelForDate(const QDateTime &date, QVTFCalendarIntervalType type,
                                                const Calendar &calendar)
{
    const std::optional<wallclock::Moment> local = date.isValid() ? wallclock::localMoment(date, calendar) : std::nullopt;
    if (!local)
        return {};
    LabelFormats &formats = LabelFormats::forLocale(Locale::current());
    const QDate day = local->date;
    switch (type) {
    case QVTFCalendarIntervalMonth: return formats.standaloneMonthName(day.month());
    case QVTFCalendarIntervalQuarter:
        return QStringLiteral("%1 %2").arg(formats.quarterSymbol((day.month() - 1) / 3)).arg(day.year());
    case QVTFCalendarIntervalYear: return QString::number(day.year());
    case QVTFCalendarIntervalWeek:
    case QVTFCalendarIntervalTwoWeeks:
    case QVTFCalendarIntervalDay:
        break;
    }
    // Hours and minutes are dropped and a second taken off: 00:00, which
    // closes the day before, shows that day.
    const qint64 second = local->msOfDay / 1000 % 60;
    return formats.shortDate(second == 0 ? day.addDays(-1) : day);
}

namespace {

QVTReportIntervalDivision divisionFor(qint64 years, qint64 monthsLeft, qint64 weeks, qint64 days)
{
    const quint64 months = quint64(years * 12 + monthsLeft);
    if (months >= 61)
        return {QVTFCalendarIntervalYear, quint64(years)};
    if (months >= 30)
        return {QVTFCalendarIntervalQuarter, months / 3};
    if (months >= 2)
        return {QVTFCalendarIntervalMonth, months};
    if (weeks >= 4)
        return {QVTFCalendarIntervalWeek, quint64(weeks + 4 * qint64(months) + (days > 0 ? 1 : 0))};
    if (months == 0)
        return {QVTFCalendarIntervalDay, quint64(days + 7 * weeks)};
    return {QVTFCalendarIntervalMonth, 1};
}

// The division in wall-clock days; none when a time it compares lies where
// the zone skips or repeats wall-clock times, which the calendar resolves.
std::optional<QVTReportIntervalDivision> wallClockDivision(const QDateTime &startDate, const QDateTime &endDate,
                                                           const Calendar &calendar)
{
    using namespace wallclock;
    const ZoneRules &rules = ZoneRules::forZone(calendar.timeZone());
    const qint64 startMs = startDate.toMSecsSinceEpoch();
    const qint64 endMs = endDate.toMSecsSinceEpoch();
    const std::optional<qint64> startOffset = rules.offsetAt(startMs);
    const std::optional<qint64> endOffset = rules.offsetAt(endMs);
    if (!startOffset || !endOffset)
        return std::nullopt;
    const qint64 startLocal = startMs + *startOffset;
    const qint64 endLocal = endMs + *endOffset;
    // Every time compared with the end within a day of it is then plain; a
    // time further off compares alike however a change moves it.
    if (rules.touchesChange(startLocal, startLocal) || rules.touchesChange(endLocal - kDayMs, endLocal + kDayMs))
        return std::nullopt;
    const auto isPlain = [&](const Moment &moment) {
        const qint64 local = localMsOf(moment);
        return !rules.touchesChange(local, local);
    };
    const Moment start = momentOf(startLocal);
    const Moment end = momentOf(endLocal);

    const std::optional<Difference> span = difference(start, end, isPlain);
    if (!span)
        return std::nullopt;
    QVTReportIntervalDivision division = divisionFor(span->years, span->months, span->weeks, span->days);
    const Moment first{intervalStart(start.date, division.type, calendar.firstWeekday()), 0};
    if (!isPlain(first))
        return std::nullopt;
    const Moment lastStart{addIntervals(first.date, division.type, qint64(division.count)), 0};
    if (!lastStart.date.isValid())
        return std::nullopt;
    if (lastStart < end)
        ++division.count;
    return division;
}

} // namespace

QVTReportIntervalDivision QVTReportUtilities::startDate(const QDateTime &startDate, const QDateTime &endDate,
                                                        const Calendar &calendar)
{
    // A reversed range has no intervals; counting it unsigned would wrap
    // into an endless number of years.
    if (!startDate.isValid() || !endDate.isValid() || endDate <= startDate)
        return {QVTFCalendarIntervalDay, 0};
    if (const auto division = wallClockDivision(startDate, endDate, calendar))
        return *division;

    const DateComponents difference = calendar.components(
        CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Week | CalendarUnit::Day, startDate, endDate);
    QVTReportIntervalDivision division = divisionFor(difference.year.value_or(0), difference.month.value_or(0),
                                                     difference.week.value_or(0), difference.day.value_or(0));
    const QDateTime lastStart = dateForIntervalIndex(qint64(division.count), division.type, 1, calendar, startDate);
    if (lastStart.isValid() && lastStart < endDate)
        ++division.count;
    return division;
}

QDateTime QVTReportUtilities::dateForIntervalIndex(qint64 index, QVTFCalendarIntervalType type,
                                                   qint32 roundDirection, const Calendar &calendar,
                                                   const QDateTime &startDate)
{
    if (!startDate.isValid())
        return {};
    // Two weeks have no unit of their own: they step in pairs of weeks from
    // a week boundary.
    const bool twoWeeks = type == QVTFCalendarIntervalTwoWeeks;
    const std::optional<CalendarUnit> unit = twoWeeks ? std::optional(CalendarUnit::Week) : unitOfInterval(type);
    if (!unit)
        return startDate;
    const qint64 unitsPerInterval = twoWeeks ? 2 : 1;

    QDateTime start = startDate;
    if (roundDirection == 0) {
        start = qvtfDateByRoundingDateUpToCalendarUnit(calendar, startDate, *unit);
        if (start == startDate)
            index += 1;
    } else if (roundDirection == 1) {
        start = qvtfDateByRoundingDateDownToCalendarUnit(calendar, startDate, *unit);
    }
    if (!start.isValid())
        return {};
    return qvtfDateByAddingInterval(calendar, index * unitsPerInterval, *unit, start);
}

QDateTime QVTReportUtilities::dateForIntervalIndex(quint64 index, quint64 count, QVTFCalendarIntervalType type,
                                                   qint32 roundDirection, const Calendar &calendar,
                                                   const QDateTime &baseDate)
{
    DateComponents fields =
        calendar.components(CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day, baseDate);
    if (!fields.year || !fields.month || !fields.day)
        return {};
    // An index past the count moves forward from the base date.
    const qint64 back = qint64(count - index);
    const bool toFirstOfMonth = roundDirection == 1;
    switch (type) {
    case QVTFCalendarIntervalWeek: fields.day = *fields.day - 7 * back; break;
    case QVTFCalendarIntervalTwoWeeks: fields.day = *fields.day - 14 * back; break;
    case QVTFCalendarIntervalMonth:
        if (toFirstOfMonth)
            fields.day = 1;
        fields.month = *fields.month - back;
        break;
    case QVTFCalendarIntervalQuarter:
        if (toFirstOfMonth)
            fields.day = 1;
        fields.month = *fields.month - 3 * back;
        break;
    case QVTFCalendarIntervalYear:
        if (toFirstOfMonth)
            fields.day = 1;
        fields.year = *fields.year - back;
        break;
    case QVTFCalendarIntervalDay: fields.day = *fields.day - back; break;
    }
    return calendar.dateFromComponents(fields);
}

quint64 QVTReportUtilities::calendarUnitFromCalendarInterval(QVTFCalendarIntervalType type)
{
    const std::optional<CalendarUnit> unit = unitOfInterval(type);
    return unit ? quint64(mirvo::calendarUnitValue(*unit)) : 0;
}

QDateTime QVTReportUtilities::nextDateForDate(const QDateTime &date, QVTFCalendarIntervalType type,
                                              const Calendar &calendar)
{
    DateComponents fields =
        calendar.components(CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day, date);
    if (!fields.year || !fields.month || !fields.day)
        return {};
    switch (type) {
    case QVTFCalendarIntervalDay: fields.day = *fields.day + 1; break;
    case QVTFCalendarIntervalWeek: fields.day = *fields.day + 7; break;
    case QVTFCalendarIntervalTwoWeeks: fields.day = *fields.day + 14; break;
    case QVTFCalendarIntervalMonth: fields.month = *fields.month + 1; break;
    case QVTFCalendarIntervalQuarter: fields.month = *fields.month + 3; break;
    case QVTFCalendarIntervalYear: fields.year = *fields.year + 1; break;
    }
    return calendar.dateFromComponents(fields);
}

QDateTime QVTReportUtilities::displayDateForEndDate(const QDateTime &date, const Calendar &calendar)
{
    if (!date.isValid())
        return {};
    return dayWithSecondShift(calendar, date, -1);
}
