/*
 * Checks the date arithmetic behind reports: cutting a range into intervals, finding the date of
 * the n-th interval, and naming units and dates for display. Most tests walk a table of cases,
 * build their dates with at() in a stated calendar and compare the results of the static
 * QVTReportUtilities functions. Two tests sweep many ranges instead, one comparing zones with each
 * other and one comparing the division with a slower calculation written out here. The calendar
 * passed in decides zone and first weekday; the functions that take no calendar are tested against
 * Calendar::current(), and labels also depend on the current Locale, which is shared state and so
 * is set per block.
 */
#include "reports/QVTReportUtilities.h"

#include "calendar/Calendar.h"
#include "locale/Locale.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using mirvo::Calendar;
using mirvo::DateComponents;
using mirvo::Locale;

namespace {

// The wall-clock fields are read in the given calendar's zone, so the same numbers give different
// instants for different calendars. Leaving out the time means midnight, which is what the
// expected interval starts rely on.
QDateTime at(const Calendar &calendar, int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    DateComponents fields;
    fields.year = year;
    fields.month = month;
    fields.day = day;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    return calendar.dateFromComponents(fields);
}

// Tables hold plain ints so that they can also pass values with no interval behind them, such as 9
// or -1. In the cases below 0 acts as a week, 1 as two weeks, 2 as a month, 3 as a quarter, 4 as a
// year and 5 as a day.
QVTFCalendarIntervalType interval(int type)
{
    return static_cast<QVTFCalendarIntervalType>(type);
}

// Pins the user's locale for one test and gives the previous one back.
class ScopedLocale
{
public:
    // The old locale is captured in the initializer list, before the body replaces it; in the
    // other order the new locale would be saved and never undone.
    explicit ScopedLocale(const QString &identifier) : m_saved(Locale::current())
    {
        Locale::setCurrent(Locale(identifier));
    }
    // Restoring in the destructor also covers a test that returns early, so a pinned locale can't
    // leak into later tests.
    ~ScopedLocale() { Locale::setCurrent(m_saved); }

private:
    Locale m_saved;
};

struct Day
{
    int year, month, day;
};

// One range and the division expected for it: the interval type picked from the length of the
// range, and how many such intervals cover it.
struct DivisionCase
{
    const char *name;
    Day start, end;
    QVTFCalendarIntervalType type;
    quint64 count;
};

// The range length picks the unit and the count is rounded up to cover a partial last interval.
// From 15 January to 20 March is two months and five days, so months are chosen with a count of 2;
// the month start two on, 1 March, still lies before the end, which makes it 3. An end at or
// before the start gives a count of 0 with the day type.
TEST(ReportUtilitiesTest, DividesRangesIntoCoveringIntervals)
{
    const Calendar utc;
    const DivisionCase cases[] = {
        {"a calendar year is twelve months", {2012, 1, 1}, {2013, 1, 1}, QVTFCalendarIntervalMonth, 12},
        {"a month start before the end adds one", {2012, 1, 15}, {2012, 3, 20}, QVTFCalendarIntervalMonth, 3},
        {"nine days", {2012, 5, 1}, {2012, 5, 10}, QVTFCalendarIntervalDay, 9},
        {"four weeks and a day", {2012, 5, 1}, {2012, 5, 30}, QVTFCalendarIntervalWeek, 5},
        {"four whole weeks from a Sunday", {2012, 5, 6}, {2012, 6, 3}, QVTFCalendarIntervalWeek, 4},
        {"one month and a few days", {2012, 1, 15}, {2012, 2, 20}, QVTFCalendarIntervalMonth, 2},
        {"thirty months", {2010, 1, 1}, {2012, 7, 1}, QVTFCalendarIntervalQuarter, 10},
        {"sixty months stay quarters", {2010, 1, 1}, {2015, 1, 1}, QVTFCalendarIntervalQuarter, 20},
        {"sixty-one months", {2010, 1, 1}, {2015, 2, 2}, QVTFCalendarIntervalYear, 6},
        {"equal dates", {2012, 5, 16}, {2012, 5, 16}, QVTFCalendarIntervalDay, 0},
        {"an end a day early", {2012, 5, 16}, {2012, 5, 15}, QVTFCalendarIntervalDay, 0},
        {"an end a year early", {2013, 1, 1}, {2012, 1, 1}, QVTFCalendarIntervalDay, 0},
        {"an end decades early", {2040, 6, 1}, {1990, 1, 1}, QVTFCalendarIntervalDay, 0},
    };
    // The case name is streamed into each expectation because the loop would otherwise report the
    // same source position for every row.
    for (const DivisionCase &c : cases) {
        const QVTReportIntervalDivision division = QVTReportUtilities::startDate(
            at(utc, c.start.year, c.start.month, c.start.day), at(utc, c.end.year, c.end.month, c.end.day), utc);
        EXPECT_EQ(division.type, c.type) << c.name;
        EXPECT_EQ(division.count, c.count) << c.name;
    }

    // Within one day the start's own day still needs one interval.
    const QVTReportIntervalDivision hours =
        QVTReportUtilities::startDate(at(utc, 2012, 5, 16, 10), at(utc, 2012, 5, 16, 12), utc);
    EXPECT_EQ(hours, (QVTReportIntervalDivision{QVTFCalendarIntervalDay, 1}));
    // For a null start only the count is pinned, not the type.
    EXPECT_EQ(QVTReportUtilities::startDate(QDateTime(), at(utc, 2012, 1, 1), utc).count, 0u);
}

// Zones that keep one offset are divided in wall-clock days, ranges across a
// daylight-saving change by the calendar itself; both must count alike.
TEST(ReportUtilitiesTest, DividesAlikeInEveryZone)
{
    const Calendar utc;
    // The second argument, 2, makes weeks start on Monday. Berlin is therefore compared with a UTC
    // calendar that also starts on Monday, and New York with the plain one, so a difference can
    // only come from the zone.
    const Calendar berlin(QTimeZone("Europe/Berlin"), 2);
    const Calendar newYork(QTimeZone("America/New_York"));
    const Calendar mondaysUtc(QTimeZone::utc(), 2);
    // Several lengths sit close to where the unit changes: 27 to 31 days around four weeks and one
    // month, 59 to 61 around two months, 913 around thirty months, and 1830 and 1862 either side
    // of sixty-one.
    const int lengths[] = {1, 5, 27, 28, 29, 31, 45, 59, 60, 61, 90, 400, 913, 1000, 1830, 1862, 2000};
    int compared = 0;
    for (QDate day(2011, 1, 1); day <= QDate(2013, 12, 31); day = day.addDays(1)) {
        for (const int length : lengths) {
            const QDate last = day.addDays(length);
            // Even lengths start at 10:00 while the end stays at midnight, so the last day is
            // incomplete: a length of 28 covers only 27 days and 14 hours.
            const int hour = length % 2 ? 0 : 10;
            const auto in = [&](const Calendar &calendar) {
                return QVTReportUtilities::startDate(at(calendar, day.year(), day.month(), day.day(), hour),
                                                     at(calendar, last.year(), last.month(), last.day()), calendar);
            };
            const QVTReportIntervalDivision reference = in(utc);
            // Assertions stop at the first mismatch; with thousands of ranges a single wrong rule
            // would otherwise flood the output.
            ASSERT_EQ(in(newYork), reference) << day.toString(Qt::ISODate).toStdString() << " +" << length;
            ASSERT_EQ(in(berlin), in(mondaysUtc)) << day.toString(Qt::ISODate).toStdString() << " +" << length;
            ++compared;
        }
    }
    // Guards against the loops quietly running dry. The three years have 1096 days, and 17 lengths
    // for each make 18632 comparisons.
    EXPECT_GT(compared, 18'000);
}

// Around the changes themselves, against the calendar's own differences
// and interval starts, taken step by step.
TEST(ReportUtilitiesTest, DividesLikeTheCalendarAcrossDaylightSavingChanges)
{
    const Calendar berlin(QTimeZone("Europe/Berlin"), 2);
    // Recomputes a division from calendar components. It expects an end after the start, which the
    // loop below ensures by skipping other pairs.
    const auto reference = [&](const QDateTime &start, const QDateTime &end) {
        const DateComponents span = berlin.components(mirvo::CalendarUnit::Year | mirvo::CalendarUnit::Month
                                                          | mirvo::CalendarUnit::Week | mirvo::CalendarUnit::Day,
                                                      start, end);
        // Years and months are folded into one number for the thresholds: five years and one month
        // are 61.
        const qint64 months = *span.year * 12 + *span.month;
        QVTReportIntervalDivision division;
        // The order matters, since each branch relies on the longer ranges being taken already. By
        // the week test at most one month is left, and it counts as four weeks: one month, four
        // weeks and two days give 4 + 4 + 1 = 9. A month with fewer than four further weeks falls
        // through to the last branch as one month.
        if (months >= 61)
            division = {QVTFCalendarIntervalYear, quint64(*span.year)};
        else if (months >= 30)
            division = {QVTFCalendarIntervalQuarter, quint64(months / 3)};
        else if (months >= 2)
            division = {QVTFCalendarIntervalMonth, quint64(months)};
        else if (*span.week >= 4)
            division = {QVTFCalendarIntervalWeek, quint64(*span.week + 4 * months + (*span.day > 0 ? 1 : 0))};
        else if (months == 0)
            division = {QVTFCalendarIntervalDay, quint64(*span.day + 7 * *span.week)};
        else
            division = {QVTFCalendarIntervalMonth, 1};
        // Index count is the start of the first interval not yet counted, rounded down. If it lies
        // before the end, the intervals so far don't reach the end and one more is needed.
        if (QVTReportUtilities::dateForIntervalIndex(qint64(division.count), division.type, 1, berlin, start) < end)
            ++division.count;
        return division;
    };
    // The days Berlin's clocks change, and a day either side.
    const QDate changes[] = {{2011, 3, 27}, {2011, 10, 30}, {2012, 3, 25}, {2012, 10, 28}, {2013, 3, 31}};
    // With the 30 minutes added below, hour 2 hits 02:30, which doesn't exist in Berlin on the
    // spring change and occurs twice on the autumn one.
    const int hours[] = {0, 1, 2, 3};
    const int lengths[] = {0, 1, 7, 30, 31, 200, 365, 366, 731, 1900};
    for (const QDate change : changes) {
        for (int shift = -1; shift <= 1; ++shift) {
            const QDate day = change.addDays(shift);
            for (const int hour : hours) {
                for (const int length : lengths) {
                    const QDateTime start = at(berlin, day.year(), day.month(), day.day(), hour, 30);
                    for (const QDate other : changes) {
                        // The remainder moves the end to the day before, on or after a change:
                        // length 30 gives -1, 31 gives 0 and 200 gives 1.
                        const QDate last = other.addDays(length % 3 - 1);
                        // The first end falls near another clock change at the same wall-clock
                        // time; the second lies a set number of days after the start.
                        const QDateTime ends[] = {at(berlin, last.year(), last.month(), last.day(), hour, 30),
                                                  start.addDays(length)};
                        for (const QDateTime &end : ends) {
                            // Length 0 makes the second end equal to the start, and an earlier
                            // change puts the first end before it; the reference doesn't cover
                            // either.
                            if (end <= start)
                                continue;
                            ASSERT_EQ(QVTReportUtilities::startDate(start, end, berlin), reference(start, end))
                                << start.toString(Qt::ISODate).toStdString() << " to "
                                << end.toString(Qt::ISODate).toStdString();
                        }
                    }
                }
            }
        }
    }
}

// The index counts forward from the start, or back when negative. Rounding 1 goes down to the
// start of the interval, 0 goes up to the next one and 2 leaves day and time alone. Two months
// from 16 May at 10:30, rounded down, is 1 July at midnight.
TEST(ReportUtilitiesTest, DatesOfIntervalsFromAStart)
{
    const Calendar utc;
    const Calendar mondays(QTimeZone::utc(), 2);
    const QDateTime wednesday = at(utc, 2012, 5, 16, 10, 30);
    struct Case
    {
        const char *name;
        qint64 index;
        int type;
        int round;
        // A reference, so the calendars must outlive the table; both are locals declared before
        // it.
        const Calendar &calendar;
        QDateTime start;
        QDateTime expected;
    };
    const Case cases[] = {
        {"month down", 0, 2, 1, utc, wednesday, at(utc, 2012, 5, 1)},
        {"two months on, down", 2, 2, 1, utc, wednesday, at(utc, 2012, 7, 1)},
        {"month up", 0, 2, 0, utc, wednesday, at(utc, 2012, 6, 1)},
        {"month up from a month start counts one on", 0, 2, 0, utc, at(utc, 2012, 5, 1), at(utc, 2012, 6, 1)},
        {"no rounding keeps the time", 1, 2, 2, utc, wednesday, at(utc, 2012, 6, 16, 10, 30)},
        {"week from Sunday", 0, 0, 1, utc, wednesday, at(utc, 2012, 5, 13)},
        {"week from the calendar's Monday", 0, 0, 1, mondays, wednesday, at(utc, 2012, 5, 14)},
        {"next quarter", 1, 3, 1, utc, at(utc, 2012, 5, 8), at(utc, 2012, 7, 1)},
        {"year back", -1, 4, 1, utc, wednesday, at(utc, 2011, 1, 1)},
        {"days", 3, 5, 1, utc, wednesday, at(utc, 2012, 5, 19)},
        {"two weeks step in pairs of weeks", 1, 1, 1, utc, wednesday, at(utc, 2012, 5, 27)},
        {"unknown type keeps the start", 4, 9, 1, utc, wednesday, wednesday},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QVTReportUtilities::dateForIntervalIndex(c.index, interval(c.type), c.round, c.calendar, c.start),
                  c.expected)
            << c.name;
    }
}

// This overload counts back from a base: the result lies count minus index intervals before it.
// Index 1 of 3 years is two years back, from May 2012 to May 2010. Rounding 1 moves months,
// quarters and years to the first of the month reached, not to the start of the quarter or year,
// and weeks keep the base's weekday.
TEST(ReportUtilitiesTest, DatesOfIntervalsEndingAtABase)
{
    const Calendar utc;
    const QDateTime base = at(utc, 2012, 5, 16, 15, 30);
    struct Case
    {
        const char *name;
        // Both are unsigned, yet index 2 with count 1 must land one day after the base, so the
        // difference has to behave as a signed one.
        quint64 index, count;
        int type, round;
        QDateTime expected;
    };
    const Case cases[] = {
        {"three months back to the first", 0, 3, 2, 1, at(utc, 2012, 2, 1)},
        {"three months back, same day", 0, 3, 2, 0, at(utc, 2012, 2, 16)},
        {"a week back", 0, 1, 0, 1, at(utc, 2012, 5, 9)},
        {"two weeks back", 0, 1, 1, 1, at(utc, 2012, 5, 2)},
        {"two quarters back into last year", 0, 2, 3, 1, at(utc, 2011, 11, 1)},
        {"years keep the month", 1, 3, 4, 1, at(utc, 2010, 5, 1)},
        {"days roll into April", 0, 20, 5, 1, at(utc, 2012, 4, 26)},
        {"an index past the count goes forward", 2, 1, 5, 1, at(utc, 2012, 5, 17)},
        {"unknown type keeps the day", 0, 4, 8, 1, at(utc, 2012, 5, 16)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QVTReportUtilities::dateForIntervalIndex(c.index, c.count, interval(c.type), c.round, utc, base),
                  c.expected)
            << c.name;
    }
}

TEST(ReportUtilitiesTest, NextAndDisplayDatesInTheUsersCalendar)
{
    // The functions tested here take no calendar, so inputs and expected dates are built in the
    // current one; a fixed zone would make the results depend on the machine.
    const Calendar user = Calendar::current();
    struct Case
    {
        const char *name;
        QDateTime date;
        int type;
        QDateTime expected;
    };
    // A day that the target month lacks runs on into the next month instead of being clamped.
    // Three months after 30 November 2012 is 30 February 2013, and with 28 days in that month it
    // becomes 2 March. The time of day is dropped, even for an unknown type.
    const Case cases[] = {
        {"31 February 2012 is 2 March", at(user, 2012, 1, 31), 2, at(user, 2012, 3, 2)},
        {"31 February 2013 is 3 March", at(user, 2013, 1, 31), 2, at(user, 2013, 3, 3)},
        {"a day drops the time", at(user, 2012, 5, 16, 15), 5, at(user, 2012, 5, 17)},
        {"a week", at(user, 2012, 12, 28), 0, at(user, 2013, 1, 4)},
        {"two weeks", at(user, 2012, 5, 16), 1, at(user, 2012, 5, 30)},
        {"a quarter rolls over", at(user, 2012, 11, 30), 3, at(user, 2013, 3, 2)},
        {"a year from 29 February", at(user, 2012, 2, 29), 4, at(user, 2013, 3, 1)},
        {"unknown type stays on the day", at(user, 2012, 5, 16, 9), 7, at(user, 2012, 5, 16)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTReportUtilities::nextDateForDate(c.date, interval(c.type)), c.expected) << c.name;

    // An end date is exclusive, so it is shown as the second before: 1 June at midnight becomes 31
    // May at 23:59:59. A null date stays invalid.
    EXPECT_EQ(QVTReportUtilities::displayDateForEndDate(at(user, 2012, 6, 1)), at(user, 2012, 5, 31, 23, 59, 59));
    EXPECT_EQ(QVTReportUtilities::displayDateForEndDate(at(user, 2013, 1, 1)), at(user, 2012, 12, 31, 23, 59, 59));
    EXPECT_FALSE(QVTReportUtilities::displayDateForEndDate(QDateTime()).isValid());
}

TEST(ReportUtilitiesTest, CalendarUnitsOfIntervalTypes)
{
    // Two weeks, type 1, have no unit of their own and give 0, the same as types outside the
    // range, so callers can't tell these apart by the result.
    const std::pair<int, quint64> cases[] = {{0, 256}, {1, 0}, {2, 8}, {3, 2048}, {4, 4}, {5, 16}, {-1, 0}, {6, 0}};
    for (const auto &[type, unit] : cases)
        EXPECT_EQ(QVTReportUtilities::calendarUnitFromCalendarInterval(interval(type)), unit) << type;
}

TEST(ReportUtilitiesTest, UnitNamesBySingularAndPlural)
{
    struct Case
    {
        int type;
        bool capitalize;
        qint64 count;
        const char *expected;
    };
    // Only a count of exactly 1 takes the singular. Zero and negative counts give "unknown", as do
    // two weeks and unknown types, and that word stays in lower case even when capitals are asked
    // for.
    const Case cases[] = {
        {5, false, 1, "day"},     {5, false, 2, "days"},       {2, true, 1, "Month"},
        {3, true, 5, "Quarters"}, {0, false, 1, "week"},       {0, true, 3, "Weeks"},
        {4, true, 2, "Years"},    {4, false, 1, "year"},       {2, false, 0, "unknown"},
        {1, false, 1, "unknown"}, {1, true, 2, "unknown"},     {7, false, 1, "unknown"},
        {5, false, -3, "unknown"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QVTReportUtilities::calendarUnitNameForIntervalType(interval(c.type), c.capitalize, c.count),
                  QString::fromLatin1(c.expected))
            << c.type << " " << c.count;
    }
}

TEST(ReportUtilitiesTest, LabelsInTheUsersLocale)
{
    const Calendar utc;
    {
        // Each locale lives in its own block so that the previous one is back before the next is
        // set.
        const ScopedLocale english(QStringLiteral("en_US"));
        // Week and day labels name the day before the given date, so 8 May reads as 7 May, while
        // quarter, month and year labels name the period the date itself falls in.
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(utc, 2012, 5, 8), QVTFCalendarIntervalWeek, utc),
                  QStringLiteral("5/7/12"));
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(utc, 2012, 5, 8), QVTFCalendarIntervalDay, utc),
                  QStringLiteral("5/7/12"));
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(utc, 2012, 5, 8), QVTFCalendarIntervalQuarter, utc),
                  QStringLiteral("Q2 2012"));
        // The last day of the year still belongs to the fourth quarter, so the quarter label
        // doesn't step on to the next year.
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(utc, 2012, 12, 31), QVTFCalendarIntervalQuarter, utc),
                  QStringLiteral("Q4 2012"));
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(utc, 2012, 5, 8), QVTFCalendarIntervalMonth, utc),
                  QStringLiteral("May"));
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(utc, 2012, 5, 8), QVTFCalendarIntervalYear, utc),
                  QStringLiteral("2012"));

        // The day is told in the calendar's zone: midnight in New York is
        // already four hours into the day in UTC.
        const Calendar newYork(QTimeZone("America/New_York"));
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(newYork, 2012, 5, 8), QVTFCalendarIntervalWeek,
                                                          newYork),
                  QStringLiteral("5/7/12"));
        // On the day clocks go forward the zone's offset changes under the date.
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(newYork, 2012, 3, 11), QVTFCalendarIntervalDay,
                                                          newYork),
                  QStringLiteral("3/10/12"));
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(newYork, 2012, 3, 11, 12), QVTFCalendarIntervalQuarter,
                                                          newYork),
                  QStringLiteral("Q1 2012"));
        // The month is the calendar's: 23:00 of 31 May in New York is June in UTC.
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(newYork, 2012, 5, 31, 23), QVTFCalendarIntervalMonth,
                                                          newYork),
                  QStringLiteral("May"));
    }
    {
        const ScopedLocale german(QStringLiteral("de_DE"));
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(utc, 2012, 5, 8), QVTFCalendarIntervalWeek, utc),
                  QStringLiteral("07.05.12"));
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(utc, 2012, 3, 8), QVTFCalendarIntervalMonth, utc),
                  QStringLiteral("März"));
    }
    {
        // Column headings name the month on its own: the nominative, not the
        // form a day-and-month date uses.
        const ScopedLocale russian(QStringLiteral("ru_RU"));
        EXPECT_EQ(QVTReportUtilities::displayLabelForDate(at(utc, 2012, 1, 8), QVTFCalendarIntervalMonth, utc),
                  QStringLiteral("январь"));
    }
    // A null date gives an empty label; this runs outside the blocks because no locale matters for
    // it.
    EXPECT_TRUE(QVTReportUtilities::displayLabelForDate(QDateTime(), QVTFCalendarIntervalWeek, utc).isEmpty());
}

} // namespace
