#pragma once

#include <QDateTime>
#include <QString>

// Older date helpers: calendar dates and their short texts.
//
// A "calendar date" is a QDateTime that carries its own zone or offset from
// UTC; its fields (year, month, day) are read in that zone. A plain date is
// one in UTC (or local time) standing for an instant only.

// The date itself when it already is a calendar date; otherwise the same
// instant, to the whole second, as a calendar date at UTC.
QDateTime calendarDate(const QDateTime &date);

// The date in the user's short date style and short time style, in the
// system time zone; empty for no date. One formatter, made on first use in
// the locale of that moment, serves every call.
QString localizedShortFormatWithTimeString(const QDateTime &date);

// True when year, month and day, each read in its own date's zone, agree.
bool sameDayAsDate(const QDateTime &calendarDate, const QDateTime &other);

// "3 2006": month and year as numbers.
QString monthAndYearFormat(const QDateTime &calendarDate);
// "Mar 2006": the locale's abbreviated month name, localized once more.
QString monthAndYearTextFormat(const QDateTime &calendarDate);
// "3": the month as a number.
QString monthFormat(const QDateTime &calendarDate);
