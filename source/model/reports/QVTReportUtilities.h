#pragma once

#include "base/QVTFCalendarInterval.h"
#include "calendar/Calendar.h"

#include <QDateTime>
#include <QString>

// How a date range splits into equal intervals: the interval type and how
// many intervals it takes to cover the range.
struct QVTReportIntervalDivision
{
    QVTFCalendarIntervalType type = QVTFCalendarIntervalDay;
    quint64 count = 0;

    friend bool operator==(const QVTReportIntervalDivision &, const QVTReportIntervalDivision &) = default;
};

// The calendar arithmetic of report columns, bars and rows: unit names,
// interval labels, the best division of a period, the dates of intervals and
// the inclusive form of an exclusive end. Interval types are stored 32-bit
// values, so any number may arrive; unknown ones are answered, not trusted.
class QVTReportUtilities
{
public:
    QVTReportUtilities() = delete;

    // "day", "Months"...: singular for a count of 1, plural above, in the
    // user's language; "unknown" for a count below 1, for two weeks and any
    // other type.
    static QString calendarUnitNameForIntervalType(QVTFCalendarIntervalType type, bool capitalize,
                                                   qint64 unitCount);

    // The label of the interval a date stands for: the stand-alone month name,
    // "Q2 2012", the year, or for days and weeks the short date of the last
    // moment before the date (00:00 closes the day before it).
    static QString displayLabelForDate(const QDateTime &date, QVTFCalendarIntervalType type,
                                       const mirvo::Calendar &calendar);

    // The interval type and count that best divide the range; years above
    // 60 months, quarters from 30, months from 2, then weeks or days. The
    // count grows by one when the intervals would stop short of the end. An
    // end before the start, like equal dates, gives no days.
    static QVTReportIntervalDivision startDate(const QDateTime &startDate, const QDateTime &endDate,
                                               const mirvo::Calendar &calendar);

    // The start of interval number `index` counted from the start date.
    // Rounding 1 first moves the start down to its unit, 0 up to the next
    // unit boundary (a start on a boundary counts one on), any other value
    // keeps it.
    static QDateTime dateForIntervalIndex(qint64 index, QVTFCalendarIntervalType type, qint32 roundDirection,
                                          const mirvo::Calendar &calendar, const QDateTime &startDate);

    // The date of interval `index` of `count` intervals that end at the base
    // date, at 00:00; with rounding 1 months, quarters and years start on the
    // first of the month. Out-of-range days and months roll over.
    static QDateTime dateForIntervalIndex(quint64 index, quint64 count, QVTFCalendarIntervalType type,
                                          qint32 roundDirection, const mirvo::Calendar &calendar,
                                          const QDateTime &baseDate);

    // The calendar unit of an interval type as its bit value; 0 for two
    // weeks and unknown types.
    static quint64 calendarUnitFromCalendarInterval(QVTFCalendarIntervalType type);

    // 00:00 of the day one interval after the date's day, in the user's
    // calendar unless told another; 31 January plus a month rolls over into
    // March.
    static QDateTime nextDateForDate(const QDateTime &date, QVTFCalendarIntervalType type,
                                     const mirvo::Calendar &calendar = mirvo::Calendar::current());

    // The last moment before an exclusive end, for showing it: 00:00 of
    // 1 June becomes 23:59:59 of 31 May, in the user's calendar unless told
    // another.
    static QDateTime displayDateForEndDate(const QDateTime &date,
                                           const mirvo::Calendar &calendar = mirvo::Calendar::current());
};
