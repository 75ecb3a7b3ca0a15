#pragma once

#include "calendar/Calendar.h"

#include <QDateTime>
#include <QList>

#include <limits>

// Date helpers that work in single calendar units, quarters included.
// "No quarters" or "cannot tell" answers are kQVTFNotFound.
inline constexpr qint64 kQVTFNotFound = std::numeric_limits<qint64>::max();

// Months in a quarter: 3 in the Gregorian calendar.
qint64 qvtfMonthsPerQuarter(const mirvo::Calendar &calendar);

// The quarter of the year holding the date, 1 to 4.
qint64 qvtfQuarterForDate(const mirvo::Calendar &calendar, const QDateTime &date);

// The index of the date's quarter counted from the first quarter of 1970
// (0 for January to March 1970, negative before it).
qint64 qvtfQuartersForDateSince1970(const mirvo::Calendar &calendar, const QDateTime &date);

// Whole units from start to end; for quarters the difference of the two
// dates' quarter indexes. Units other than era, year, quarter, month, week,
// day, hour, minute, second, weekday and weekday ordinal are reported as a
// failed assertion and give 0.
qint64 qvtfIntervalInCalendarUnit(const mirvo::Calendar &calendar, mirvo::CalendarUnit unit, const QDateTime &from,
                                  const QDateTime &to);

// The date moved by count units; a quarter is count x months per quarter
// months. Other units are reported as a failed assertion and give the date
// unchanged.
QDateTime qvtfDateByAddingInterval(const mirvo::Calendar &calendar, qint64 count, mirvo::CalendarUnit unit,
                                   const QDateTime &date);

// The start of the unit holding the date; no date when it cannot be told.
QDateTime qvtfDateByRoundingDateDownToCalendarUnit(const mirvo::Calendar &calendar, const QDateTime &date,
                                                   mirvo::CalendarUnit unit);

// The date itself when it is exactly the start of its unit, otherwise the
// start of the next unit; no date when it cannot be told.
QDateTime qvtfDateByRoundingDateUpToCalendarUnit(const mirvo::Calendar &calendar, const QDateTime &date,
                                                 mirvo::CalendarUnit unit);

// The dates from one boundary toward the other, every `stepCount` units,
// optionally snapped to unit starts; the first date that reaches or passes
// the far boundary closes the list. Sorted by date as asked. Missing
// boundaries or a step count below 1 are reported as a failed assertion and
// give an empty list; so does a range needing more than
// kQVTFMaximumDatesAtInterval dates.
inline constexpr qsizetype kQVTFMaximumDatesAtInterval = 1'000'000;
QList<QDateTime> qvtfDatesAtInterval(const mirvo::Calendar &calendar, qint64 stepCount, bool aligned,
                                     mirvo::CalendarUnit unit, const QDateTime &firstDate,
                                     const QDateTime &secondDate, bool startingWithFirst, bool sortAscending);

// How many small units the large unit holding the date lasts, from their
// lengths in seconds (a daylight-saving day is 23 or 25 hours); 0 when the
// calendar cannot tell or for a small unit it does not measure.
double qvtfMaximumValueOfUnit(const mirvo::Calendar &calendar, mirvo::CalendarUnit smallUnit,
                              mirvo::CalendarUnit largeUnit, const QDateTime &date);

// -1 when either date is missing, 0 when both fall on the same day,
// otherwise the order of the two instants (-1 or 1).
int qvtfDate(const mirvo::Calendar &calendar, const QDateTime &date, const QDateTime &onSameDayAsDate);

// Orders units from the largest to the smallest: era, year, quarter, month,
// week, day, hour, minute, second. -1 when the first is finer than the
// second, 0 when equal, 1 when coarser. The second is read as a set of
// flags; a first unit outside the nine is reported as a failed assertion and
// gives 0.
int QVTFCompareCalendarUnits(mirvo::CalendarUnit first, mirvo::CalendarUnits second);
