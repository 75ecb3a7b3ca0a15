#pragma once

#include "calendar/DateComponents.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace mirvo {

// A span of unit values: the first value and how many there are
// (months of the year are {1, 12}). A length of 0 means "not known".
struct CalendarRange
{
    qint64 location = 0;
    qint64 length = 0;

    bool isValid() const { return length > 0; }
    friend bool operator==(const CalendarRange &, const CalendarRange &) = default;
};

// The Gregorian calendar in one time zone, with a first weekday (1 = Sunday
// ... 7 = Saturday) and a minimum number of days in the first week of a year
// or month (1 .. 7). Weeks of the year, roll-over of out-of-range fields and
// differences are counted by ICU, so they match the platform calendar the
// document data was made with (not ISO weeks unless the first weekday is 2
// and the minimum days 4).
//
// Dates are absolute instants; answers are QDateTimes in UTC with
// millisecond precision. An invalid QDateTime stands for "no date": it is
// what a failed operation answers, and an invalid input date makes every
// operation fail.
//
// Value type; copies share their immutable set-up and every operation works
// on a private copy of the ICU calendar, so one Calendar may be used from
// several threads at once.
class Calendar
{
public:
    // Gregorian in UTC, weeks from Sunday, a first week of at least 1 day.
    Calendar();
    explicit Calendar(const QTimeZone &timeZone, int firstWeekday = 1, int minimumDaysInFirstWeek = 1);

    // The user's calendar: the system time zone, weeks from Sunday, a first
    // week of at least 1 day (the locale's week rules are not applied: the
    // document's arithmetic must not change with the user's region).
    static Calendar current();

    QTimeZone timeZone() const;
    int firstWeekday() const;
    int minimumDaysInFirstWeek() const;

    // Out-of-range values are clamped into 1 .. 7.
    void setTimeZone(const QTimeZone &timeZone);
    void setFirstWeekday(int weekday);
    void setMinimumDaysInFirstWeek(int days);

    // The date broken into the fields of the given units, in this calendar's
    // time zone; fields of other units stay undefined.
    DateComponents components(CalendarUnits units, const QDateTime &date) const;

    // The instant the fields name, in this calendar's time zone. Values out
    // of range roll over (day 0 is the last day of the previous month, month
    // 13 is January of the next year). Undefined fields default to year 1,
    // January, day 1, 00:00:00. A wall-clock time skipped by a daylight-saving
    // change resolves to the later side.
    QDateTime dateFromComponents(const DateComponents &components) const;

    // The date moved by each defined field, larger units first, keeping the
    // wall-clock time and clamping to the end of shorter months (31 January
    // plus one month is the last day of February). Weeks, weekday ordinals
    // and week-of-month move by 7 days, weekdays by one day. Amounts beyond
    // 32 bits, or a result outside the calendar's range, give no date.
    QDateTime dateByAddingComponents(const DateComponents &components, const QDateTime &date) const;

    // The difference from one date to another in the given units, larger
    // units taken first, each truncated toward zero and signed (negative when
    // `to` is earlier). Weeks are whole 7-day steps; a quarter is 3 months.
    DateComponents components(CalendarUnits units, const QDateTime &from, const QDateTime &to) const;

    // The start of the unit that holds the date and the unit's length in
    // milliseconds (a day of a daylight-saving change lasts 23 or 25 hours).
    // False, leaving the outputs alone, for an invalid date or a unit the
    // calendar cannot place. Either output may be null.
    bool rangeOfUnit(CalendarUnit unit, const QDateTime &date, QDateTime *start, qint64 *lengthMs) const;

    // The start of the unit holding the date; invalid when it cannot be told.
    QDateTime startOfUnit(CalendarUnit unit, const QDateTime &date) const;
    QDateTime startOfDay(const QDateTime &date) const { return startOfUnit(CalendarUnit::Day, date); }

    // The position (from 1) of the smaller unit holding the date within the
    // larger unit holding it: the day of the year, the week of the month...
    // Weeks count from the week that holds the larger unit's start, using
    // the first weekday. Nullopt for an invalid date or a pair that does not
    // nest (a year in a month).
    std::optional<qint64> ordinalityOfUnit(CalendarUnit smaller, CalendarUnit larger, const QDateTime &date) const;

    // The smallest and largest range a unit's values ever take (hours {0, 24},
    // days {1, 31}); invalid for a unit the calendar does not count.
    CalendarRange minimumRangeOfUnit(CalendarUnit unit) const;
    CalendarRange maximumRangeOfUnit(CalendarUnit unit) const;

    // The values the smaller unit takes within the larger unit holding the
    // date (days of February 2008: {1, 29}); invalid when it cannot be told.
    CalendarRange rangeOfUnit(CalendarUnit smaller, CalendarUnit larger, const QDateTime &date) const;

    // True when both dates fall on the same era, year, month and day here.
    bool isDate(const QDateTime &a, const QDateTime &sameDayAs) const;

    friend bool operator==(const Calendar &a, const Calendar &b);
    friend bool operator!=(const Calendar &a, const Calendar &b) { return !(a == b); }

private:
    struct Setup;
    std::shared_ptr<const Setup> m_setup;
};

} // namespace mirvo
