/*
 * Counts, adds, rounds and lists dates in units of a given calendar. Quarters take a path of their
 * own, being turned into months through qvtfMonthsPerQuarter(), while the other supported units go
 * to the calendar directly. qvtfDatesAtInterval() builds on the adding, rounding and counting
 * functions to walk from one date to another. Misuse, such as a unit that cannot be handled, is
 * reported to the shared assertion handler, after which the function returns a fallback value.
 */
#include "base/QVTFNSCalendar+Date.h"

#include "base/QVTFAssertionHandler.h"


#include <algorithm>
#include <functional>

using mirvo::Calendar;
using mirvo::CalendarUnit;
using mirvo::CalendarUnits;
using mirvo::DateComponents;

namespace {

// Every failed check of this file goes through the shared assertion handler.
void reportDateFailure(const Calendar &calendar, const char *method, const char *file, int line,
                   const QString &description)
{
    // Each caller follows the report with a return of its own, so the bad input is not used
    // further if the handler comes back.
    QVTFAssertionHandler::customHandler()->handleFailureInMethod(QString::fromLatin1(method), &calendar,
                                                                 QString::fromUtf8(file), line, description);
}

// Units the calendar adds and counts as its own components.
bool isComponentUnit(CalendarUnit unit)
{
    // Quarter is absent on purpose of the callers' logic: they must deal with it before asking
    // here, or it would be reported as unhandled.
    switch (unit) {
    case CalendarUnit::Era:
    case CalendarUnit::Year:
    case CalendarUnit::Month:
    case CalendarUnit::Day:
    case CalendarUnit::Hour:
    case CalendarUnit::Minute:
    case CalendarUnit::Second:
    case CalendarUnit::Week:
    case CalendarUnit::Weekday:
    case CalendarUnit::WeekdayOrdinal:
        return true;
    default:
        return false;
    }
}

qint64 floorDiv(qint64 value, qint64 divisor)
{
    // C++ division truncates toward zero, which would put -1 / 3 at 0. One is subtracted when
    // there is a remainder and the signs differ, giving -1. The divisor must not be 0.
    const qint64 q = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? q - 1 : q;
}

} // namespace

// Twelve months and four quarters give 3. A calendar that reports no length for either gives
// kQVTFNotFound, which callers must test before dividing by the result.
qint64 qvtfMonthsPerQuarter(const Calendar &calendar)
{
    const qint64 quarters = calendar.maximumRangeOfUnit(CalendarUnit::Quarter).length;
    const qint64 months = calendar.maximumRangeOfUnit(CalendarUnit::Month).length;
    if (quarters <= 0 || months <= 0)
        return kQVTFNotFound;
    return months / quarters;
}

qint64 qvtfQuarterForDate(const Calendar &calendar, const QDateTime &date)
{
    const qint64 perQuarter = qvtfMonthsPerQuarter(calendar);
    const auto month = calendar.components(CalendarUnit::Month, date).month;
    if (perQuarter == kQVTFNotFound || !month)
        return kQVTFNotFound;
    // Months count from 1, so they are shifted to 0 for the division and back afterwards: May
    // gives (5 - 1) / 3 + 1 = 2.
    return (*month - 1) / perQuarter + 1;
}

// January to March 1970 is quarter 0. May 2026 gives 56 * 12 + 4 = 676 months and so quarter 225;
// December 1969 gives -1 month and quarter -1.
qint64 qvtfQuartersForDateSince1970(const Calendar &calendar, const QDateTime &date)
{
    // Counted from the date's own year and month rather than from the
    // elapsed months since the epoch instant: the latter puts the last
    // evening of a quarter into the next one west of UTC and folds the two
    // quarters either side of 1970 into one.
    const qint64 perQuarter = qvtfMonthsPerQuarter(calendar);
    const DateComponents fields =
        calendar.components(CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month, date);
    if (perQuarter == kQVTFNotFound || !fields.year || !fields.month || !fields.era)
        return kQVTFNotFound;
    // Years before era 1 count backwards from 1, so they are mapped onto one continuous line: year
    // 1 of era 0 becomes 0 and year 2 becomes -1.
    const qint64 year = *fields.era >= 1 ? *fields.year : 1 - *fields.year;
    return floorDiv((year - 1970) * 12 + (*fields.month - 1), perQuarter);
}

qint64 qvtfIntervalInCalendarUnit(const Calendar &calendar, CalendarUnit unit, const QDateTime &from,
                                  const QDateTime &to)
{
    // For quarters the result is the number of quarter boundaries crossed, not of full quarters
    // elapsed: 31 March to 1 April counts as 1. A date that cannot be placed makes the count 0.
    if (unit == CalendarUnit::Quarter) {
        const qint64 start = qvtfQuartersForDateSince1970(calendar, from);
        const qint64 end = qvtfQuartersForDateSince1970(calendar, to);
        if (start == kQVTFNotFound || end == kQVTFNotFound)
            return 0;
        return end - start;
    }
    if (!isComponentUnit(unit)) {
        reportDateFailure(calendar, "qvtfIntervalInCalendarUnit", __FILE__, __LINE__,
                      QStringLiteral("Unhandled Calendar Unit: %1").arg(mirvo::calendarUnitValue(unit)));
        return 0;
    }
    return calendar.components(unit, from, to).value(unit).value_or(0);
}

QDateTime qvtfDateByAddingInterval(const Calendar &calendar, qint64 count, CalendarUnit unit, const QDateTime &date)
{
    DateComponents step;
    if (unit == CalendarUnit::Quarter) {
        const qint64 perQuarter = qvtfMonthsPerQuarter(calendar);
        if (perQuarter == kQVTFNotFound)
            return date;
        // Keeping the count within 32 bits means the multiplication below cannot overflow 64 bits.
        // A count outside the limit gives no date, unlike an unsupported unit, which returns the
        // date unchanged.
        constexpr qint64 limit = std::numeric_limits<qint32>::max();
        if (count > limit || count < -limit)
            return {};
        step.month = count * perQuarter;
    } else if (isComponentUnit(unit)) {
        step.setValue(unit, count);
    } else {
        reportDateFailure(calendar, "qvtfDateByAddingInterval", __FILE__, __LINE__,
                      QStringLiteral("Unhandled Calendar Unit: %1").arg(mirvo::calendarUnitValue(unit)));
        return date;
    }
    return calendar.dateByAddingComponents(step, date);
}

QDateTime qvtfDateByRoundingDateDownToCalendarUnit(const Calendar &calendar, const QDateTime &date, CalendarUnit unit)
{
    QDateTime start;
    return calendar.rangeOfUnit(unit, date, &start, nullptr) ? start : QDateTime();
}

QDateTime qvtfDateByRoundingDateUpToCalendarUnit(const Calendar &calendar, const QDateTime &date, CalendarUnit unit)
{
    QDateTime start;
    qint64 length = 0;
    if (!calendar.rangeOfUnit(unit, date, &start, &length))
        return {};
    // A date already on a boundary stays there; any other moves to the start of the next unit. By
    // month, 15 March 10:00 becomes 1 April 00:00, while 1 March 00:00 is kept.
    return start == date ? date : start.addMSecs(length);
}

QList<QDateTime> qvtfDatesAtInterval(const Calendar &calendar, qint64 stepCount, bool aligned, CalendarUnit unit,
                                     const QDateTime &firstDate, const QDateTime &secondDate, bool startingWithFirst,
                                     bool sortAscending)
{
    constexpr const char *method = "qvtfDatesAtInterval";
    if (!firstDate.isValid() || !secondDate.isValid()) {
        reportDateFailure(calendar, method, __FILE__, __LINE__,
                      QStringLiteral("Valid boundary dates must be provided to compute dates in specified range"));
        return {};
    }
    // A step of 0 would never reach the far boundary.
    if (stepCount < 1) {
        reportDateFailure(calendar, method, __FILE__, __LINE__, QStringLiteral("The step count must be 1 or more"));
        return {};
    }

    const QDateTime start = startingWithFirst ? firstDate : secondDate;
    const QDateTime end = startingWithFirst ? secondDate : firstDate;
    // The direction follows from the dates themselves: whichever one the walk starts from, the
    // step takes the sign that leads to the other.
    const bool backwards = start > end;
    const qint64 step = backwards ? -stepCount : stepCount;

    // Refuse up front a range that would need more dates than a list may
    // hold, rather than after building most of it.
    if (unit == CalendarUnit::Quarter || isComponentUnit(unit)) {
        // The count is negative when walking backwards, hence the test of both signs. Other units
        // skip this check; qvtfDateByAddingInterval() returns the date unchanged for them, which
        // ends the loop below.
        const qint64 units = qvtfIntervalInCalendarUnit(calendar, unit, start, end);
        if (units / stepCount > kQVTFMaximumDatesAtInterval || -units / stepCount > kQVTFMaximumDatesAtInterval) {
            reportDateFailure(calendar, method, __FILE__, __LINE__, QStringLiteral("Too many dates in the specified range"));
            return {};
        }
    }

    // With monthly aligned steps from 15 March, going forward adds first and rounds after, giving
    // 1 April. Going back rounds first, giving 1 March, and subtracts only once the date is on a
    // boundary, giving 1 February next.
    auto next = [&](const QDateTime &previous) -> QDateTime {
        if (!aligned)
            return qvtfDateByAddingInterval(calendar, step, unit, previous);
        if (!backwards)
            return qvtfDateByRoundingDateDownToCalendarUnit(
                calendar, qvtfDateByAddingInterval(calendar, step, unit, previous), unit);
        const QDateTime rounded = qvtfDateByRoundingDateDownToCalendarUnit(calendar, previous, unit);
        return rounded == previous ? qvtfDateByAddingInterval(calendar, step, unit, previous) : rounded;
    };

    // The starting date goes in as it is, even when the rest are aligned.
    QList<QDateTime> dates{start};
    QDateTime previous = start;
    // The test looks at the last date added, so the list ends with the first one to reach or pass
    // the far boundary. Steps of 7 days from 1 to 10 January give 1, 8 and 15.
    while (backwards ? previous > end : previous < end) {
        const QDateTime date = next(previous);
        // A date that cannot be formed, or one that does not move on (a unit
        // the calendar cannot add), would repeat for ever.
        if (!date.isValid() || (backwards ? date >= previous : date <= previous))
            break;
        // The starting date counts toward the limit too, so a range of exactly
        // kQVTFMaximumDatesAtInterval steps passes the earlier estimate and is stopped here.
        if (dates.size() >= kQVTFMaximumDatesAtInterval) {
            reportDateFailure(calendar, method, __FILE__, __LINE__, QStringLiteral("Too many dates in the specified range"));
            return {};
        }
        dates.append(date);
        previous = date;
    }

    if (sortAscending)
        std::sort(dates.begin(), dates.end());
    else
        std::sort(dates.begin(), dates.end(), std::greater<QDateTime>());
    return dates;
}

// Divides the length of the large unit around the date by that of the small one, so the result may
// be a fraction. Months in a year of 365 days come to about 11.77 for a date in March, since 365
// is divided by 31.
double qvtfMaximumValueOfUnit(const Calendar &calendar, CalendarUnit smallUnit, CalendarUnit largeUnit,
                              const QDateTime &date)
{
    qint64 largeMs = 0;
    if (!calendar.rangeOfUnit(largeUnit, date, nullptr, &largeMs))
        return 0;
    const double largeSeconds = double(largeMs) / 1000.0;

    // The calendar's widest spans of these never change once read.
    static const qint64 hoursPerDay = calendar.maximumRangeOfUnit(CalendarUnit::Hour).length;
    static const qint64 minutesPerHour = calendar.maximumRangeOfUnit(CalendarUnit::Minute).length;
    static const qint64 secondsPerMinute = calendar.maximumRangeOfUnit(CalendarUnit::Second).length;

    double smallSeconds = 0;
    switch (smallUnit) {
    case CalendarUnit::Era:
    case CalendarUnit::Year:
    case CalendarUnit::Week:
    // These are measured around the date itself, as their lengths can vary.
    case CalendarUnit::Quarter: {
        qint64 smallMs = 0;
        if (!calendar.rangeOfUnit(smallUnit, date, nullptr, &smallMs))
            return 0;
        smallSeconds = double(smallMs) / 1000.0;
        break;
    }
    case CalendarUnit::Month: {
        // Uses the number of days in this month times the nominal day length, not the month's
        // measured span.
        const qint64 days = calendar.rangeOfUnit(CalendarUnit::Day, CalendarUnit::Month, date).length;
        smallSeconds = double(days * hoursPerDay * minutesPerHour * secondsPerMinute);
        break;
    }
    case CalendarUnit::Day: smallSeconds = double(hoursPerDay * minutesPerHour * secondsPerMinute); break;
    case CalendarUnit::Hour: smallSeconds = double(minutesPerHour * secondsPerMinute); break;
    case CalendarUnit::Minute: smallSeconds = double(secondsPerMinute); break;
    case CalendarUnit::Second: smallSeconds = 1; break;
    default: return 0;
    }
    return smallSeconds > 0 ? largeSeconds / smallSeconds : 0;
}

// Returns -1, 0 or 1, with 0 for two dates the calendar puts on the same day whatever their times.
// A missing date on either side gives -1, so swapping the arguments does not always flip the sign.
int qvtfDate(const Calendar &calendar, const QDateTime &date, const QDateTime &onSameDayAsDate)
{
    if (!date.isValid() || !onSameDayAsDate.isValid())
        return -1;
    if (calendar.isDate(date, onSameDayAsDate))
        return 0;
    return date < onSameDayAsDate ? -1 : (date > onSameDayAsDate ? 1 : 0);
}

int QVTFCompareCalendarUnits(CalendarUnit first, CalendarUnits second)
{
    // Largest first.
    static constexpr CalendarUnit order[] = {
        CalendarUnit::Era, CalendarUnit::Year,   CalendarUnit::Quarter, CalendarUnit::Month,  CalendarUnit::Week,
        CalendarUnit::Day, CalendarUnit::Hour, CalendarUnit::Minute,  CalendarUnit::Second,
    };
    // Weekday and WeekdayOrdinal have no place in this order and are reported, with 0 as the
    // answer.
    const auto position = std::find(std::begin(order), std::end(order), first);
    if (position == std::end(order)) {
        QVTFAssertionHandler::customHandler()->handleFailureInFunction(
            QStringLiteral("int QVTFCompareCalendarUnits(mirvo::CalendarUnit, mirvo::CalendarUnits)"),
            QStringLiteral("libs/foundation/source/base/QVTFNSCalendar+Date"), __LINE__,
            QStringLiteral("Unsupported calendar unit in comparison: %1").arg(mirvo::calendarUnitValue(first)));
        return 0;
    }
    if (second == CalendarUnits(first))
        return 0;

    bool secondIsLarger = false;
    // A year is smaller only when the second value is exactly Era; Era combined with another unit
    // still gives 1.
    if (first == CalendarUnit::Year) {
        secondIsLarger = second == CalendarUnits(CalendarUnit::Era);
    } else {
        // One larger unit among the flags is enough: Day against Month and Hour together gives -1,
        // while Day against Hour alone gives 1. For Era the loop has nothing to visit, so it ranks
        // above anything but itself.
        for (auto larger = std::begin(order); larger != position; ++larger)
            secondIsLarger = secondIsLarger || second.testFlag(*larger);
    }
    return secondIsLarger ? -1 : 1;
}
