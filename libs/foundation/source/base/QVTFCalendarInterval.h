#pragma once

#include "calendar/Calendar.h"

#include <QDateTime>
#include <QString>

// The periods schedules, budgets, loans and reports step through. Stored in
// documents as a 32-bit integer, so any other value may turn up and counts
// as an unknown interval.
enum QVTFCalendarIntervalType : qint32 {
    QVTFCalendarIntervalWeek = 0,
    QVTFCalendarIntervalTwoWeeks = 1,
    QVTFCalendarIntervalMonth = 2,
    QVTFCalendarIntervalQuarter = 3,
    QVTFCalendarIntervalYear = 4,
    QVTFCalendarIntervalDay = 5,
};

// Every operation works in the calendar it is given (for document data the
// package's calendar) and its time zone. An invalid QDateTime is "no date".

// Intervals per year: 52, 26, 12, 4, 1, 365; 0 for an unknown type.
qint64 intervalCountInYear(const mirvo::Calendar &calendar, QVTFCalendarIntervalType type);

// The localized unit name: singular for a count of 1, plural for 2 or more,
// capitalized on request ("Two Weeks"); "unknown" for a count below 1 or an
// unknown type.
QString calendarUnitNameForIntervalType(const mirvo::Calendar &calendar, QVTFCalendarIntervalType type,
                                        bool capitalize, qint64 unitCount);

// 00:00 of the first day of the interval holding the date. Weeks start on
// Sunday whatever the calendar's first weekday; two-week periods start on
// the Sunday of a week whose week-of-year number is even. An unknown type
// is reported as a failed assertion and gives no date.
QDateTime dateByRoundingDownDate(const mirvo::Calendar &calendar, const QDateTime &date,
                                 QVTFCalendarIntervalType type);

// The date moved by count intervals (negative goes back), keeping the
// wall-clock time and clamping to the end of shorter months. An unknown type
// leaves the date unchanged; a count too large to place gives no date.
QDateTime dateByAddingInterval(const mirvo::Calendar &calendar, QVTFCalendarIntervalType type, qint64 count,
                               const QDateTime &date);

// Whole intervals from one date to the other, truncated toward zero and
// negative when `to` is earlier; 0 for an unknown type or a missing date.
qint64 numberOfIntervals(const mirvo::Calendar &calendar, QVTFCalendarIntervalType type, const QDateTime &from,
                         const QDateTime &to);

// True when both dates fall on the same year, month and day.
bool date(const mirvo::Calendar &calendar, const QDateTime &date, const QDateTime &onSameDayAsDate);
