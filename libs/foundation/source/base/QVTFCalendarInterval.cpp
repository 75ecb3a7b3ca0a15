/*
 * Names, rounds, adds and counts calendar intervals from a day to a year. Names and yearly counts
 * come from a table indexed by the interval type, while the date work is left to the calendar:
 * rounding takes a date apart into fields and rebuilds it from the larger ones, and adding and
 * counting express two weeks as weeks and a quarter as months. Invalid dates give an invalid date
 * or 0 without a report when rounding or counting. Only rounding reports a failure, when a valid
 * date leads to no result.
 */
#include "base/QVTFCalendarInterval.h"
#include "locale/TranslationKeys.h"

#include "base/QVTFAssertionHandler.h"

#include <QCoreApplication>

#include <iterator>
#include <limits>

using mirvo::Calendar;
using mirvo::CalendarUnit;
using mirvo::DateComponents;

namespace {

// Every failed check of this file goes through the shared assertion handler.
void reportFailure(const Calendar &calendar, const char *method, const char *file, int line,
                   const QString &description)
{
    // The calendar is passed as the failing object, so the log shows its class in front of the
    // method name.
    QVTFAssertionHandler::customHandler()->handleFailureInMethod(QString::fromLatin1(method), &calendar,
                                                                 QString::fromUtf8(file), line, description);
}

QString localizedString(const char *key)
{
    // Untranslated names show in English: the key is the English text.
    return mirvo::translatedText("Localizable", key);
}

struct IntervalInfo
{
    qint64 perYear;
    const char *singular;
    const char *plural;
    const char *singularCapitalized;
    const char *pluralCapitalized;
};

// The type's number is the row index, so the rows must stay in the order of the enum's values and
// a new type needs its row at the matching place. Numbers outside the table give nullptr, which
// callers must check.
const IntervalInfo *infoFor(QVTFCalendarIntervalType type)
{
    static const IntervalInfo table[] = {
        {52, "week", "weeks", "Week", "Weeks"},
        {26, "two weeks", "two weeks", "Two Weeks", "Two Weeks"},
        {12, "month", "months", "Month", "Months"},
        {4, "quarter", "quarters", "Quarter", "Quarters"},
        {1, "year", "years", "Year", "Years"},
        {365, "day", "days", "Day", "Days"},
    };
    const qint32 index = type;
    return index >= 0 && index < qint32(std::size(table)) ? &table[index] : nullptr;
}

// The date's own day at 00:00, from its era, year, month and day.
QDateTime startOfDay(const Calendar &calendar, const QDateTime &date)
{
    if (!date.isValid())
        return {};
    DateComponents day = calendar.components(
        CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day, date);
    return calendar.dateFromComponents(day);
}

// Finds the first day of the block of monthStep months that holds the date, with blocks counted
// from January: 1 for months, 3 for quarters, 12 for years.
QDateTime firstDayOfMonth(const Calendar &calendar, const QDateTime &date, qint64 monthStep)
{
    DateComponents start =
        calendar.components(CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month, date);
    if (!start.month)
        return {};
    // Integer division drops the months past the block's start. Month 8 with step 3 gives 7 / 3 *
    // 3 + 1 = 7, the start of the third quarter; with step 12 it gives 1.
    start.month = (*start.month - 1) / monthStep * monthStep + 1;
    start.day = 1;
    return calendar.dateFromComponents(start);
}

} // namespace

qint64 intervalCountInYear(const Calendar &, QVTFCalendarIntervalType type)
{
    const IntervalInfo *info = infoFor(type);
    return info ? info->perYear : 0;
}

QString calendarUnitNameForIntervalType(const Calendar &, QVTFCalendarIntervalType type, bool capitalize,
                                        qint64 unitCount)
{
    const IntervalInfo *info = infoFor(type);
    // A count of zero or less has no name either, and "unknown" is returned without translation.
    if (!info || unitCount < 1)
        return QStringLiteral("unknown");
    const bool plural = unitCount > 1;
    if (capitalize)
        return localizedString(plural ? info->pluralCapitalized : info->singularCapitalized);
    return localizedString(plural ? info->plural : info->singular);
}

QDateTime dateByRoundingDownDate(const Calendar &calendar, const QDateTime &date, QVTFCalendarIntervalType type)
{
    if (!date.isValid())
        return {};

    QDateTime result;
    switch (type) {
    case QVTFCalendarIntervalWeek:
    case QVTFCalendarIntervalTwoWeeks: {
        const DateComponents fields = calendar.components(CalendarUnit::Weekday | CalendarUnit::Week, date);
        // Leaves the result invalid, so the check at the end reports it.
        if (!fields.weekday || !fields.week)
            break;
        // Back to Sunday with calendar arithmetic, so the wall-clock time
        // survives a daylight-saving change on the way; only the day is kept.
        DateComponents back;
        // Weekdays count from 1 for Sunday, so a Wednesday, 4, goes back 3 days and a Sunday stays
        // where it is.
        back.day = -(*fields.weekday - 1);
        // Two-week periods begin on the Sunday of an even week. A date in week 7 goes back a
        // further week, while one in week 6 keeps its own Sunday. The parity comes from the
        // original date, before any days are taken off.
        if (type == QVTFCalendarIntervalTwoWeeks && *fields.week % 2 != 0)
            back.week = -1;
        result = startOfDay(calendar, calendar.dateByAddingComponents(back, date));
        break;
    }
    case QVTFCalendarIntervalMonth:
        result = firstDayOfMonth(calendar, date, 1);
        break;
    case QVTFCalendarIntervalQuarter:
        result = firstDayOfMonth(calendar, date, 3);
        break;
    case QVTFCalendarIntervalYear:
        result = firstDayOfMonth(calendar, date, 12);
        break;
    case QVTFCalendarIntervalDay:
        result = startOfDay(calendar, date);
        break;
    }
    // Missing fields, a date the calendar can't build and an unknown type all end up here. The
    // handler may return, and the caller then gets the invalid date.
    if (!result.isValid())
        reportFailure(calendar, "dateByRoundingDownDate", __FILE__, __LINE__,
                      QStringLiteral("We would always have a date here"));
    return result;
}

QDateTime dateByAddingInterval(const Calendar &calendar, QVTFCalendarIntervalType type, qint64 count,
                               const QDateTime &date)
{
    // An unknown type leaves the date as it is, whereas a count out of range below gives an
    // invalid date.
    if (!infoFor(type))
        return date;
    // Multiples below must not overflow; such counts cannot be placed anyway.
    constexpr qint64 limit = std::numeric_limits<qint32>::max();
    if (count > limit || count < -limit)
        return {};

    DateComponents step;
    switch (type) {
    // Weeks are added through weekdayOrdinal, not through the week field that rounding uses.
    // Negative counts go back in time: -2 quarters become -6 months.
    case QVTFCalendarIntervalWeek: step.weekdayOrdinal = count; break;
    case QVTFCalendarIntervalTwoWeeks: step.weekdayOrdinal = 2 * count; break;
    case QVTFCalendarIntervalMonth: step.month = count; break;
    case QVTFCalendarIntervalQuarter: step.month = 3 * count; break;
    case QVTFCalendarIntervalYear: step.year = count; break;
    case QVTFCalendarIntervalDay: step.day = count; break;
    }
    return calendar.dateByAddingComponents(step, date);
}

// Counts the intervals between the two dates, taking a unit the calendar leaves unset as 0. An
// unknown type gives 0 as well.
qint64 numberOfIntervals(const Calendar &calendar, QVTFCalendarIntervalType type, const QDateTime &from,
                         const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    switch (type) {
    case QVTFCalendarIntervalWeek:
        return calendar.components(CalendarUnit::Week, from, to).week.value_or(0);
    case QVTFCalendarIntervalTwoWeeks:
        // Division drops the remainder towards zero, so 5 weeks make 2 intervals and -5 weeks make
        // -2. Quarters below work the same way: 7 months make 2.
        return calendar.components(CalendarUnit::Week, from, to).week.value_or(0) / 2;
    case QVTFCalendarIntervalMonth:
        return calendar.components(CalendarUnit::Month, from, to).month.value_or(0);
    case QVTFCalendarIntervalQuarter:
        return calendar.components(CalendarUnit::Month, from, to).month.value_or(0) / 3;
    case QVTFCalendarIntervalYear:
        return calendar.components(CalendarUnit::Year, from, to).year.value_or(0);
    case QVTFCalendarIntervalDay:
        return calendar.components(CalendarUnit::Day, from, to).day.value_or(0);
    }
    return 0;
}

// Inside the body, the parameter hides this function's own name.
bool date(const Calendar &calendar, const QDateTime &date, const QDateTime &onSameDayAsDate)
{
    return calendar.isDate(date, onSameDayAsDate);
}
