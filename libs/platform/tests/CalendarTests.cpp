/*
 * Checks how Calendar converts between instants and calendar fields, adds and subtracts those
 * fields, and finds the bounds and positions of units. Small helpers turn zoned wall-clock times
 * into UTC instants and build partial DateComponents. Several tests run a table of cases through
 * one call and print the case name or input when an expectation fails. The cases concentrate on
 * clock changes, leap years, week rules, overflow and invalid dates. The last test shares a single
 * Calendar between threads.
 */
#include "calendar/Calendar.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <atomic>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

using namespace mirvo;

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the global
// namespace, where QDateTime lives. Moving it into the anonymous namespace below would hide it
// from the test framework. Invalid dates get a readable placeholder instead of an empty string.
void PrintTo(const QDateTime &date, std::ostream *out)
{
    *out << (date.isValid() ? date.toString(Qt::ISODateWithMs).toStdString() : std::string("(no date)"));
}

namespace {

// Counted in milliseconds, the unit of msecsTo() and of the lengths from rangeOfUnit(). The 64-bit
// type matters: 366 * 24 * kHour is 31,622,400,000, too large for 32 bits.
constexpr qint64 kHour = 3600 * 1000;

QTimeZone zone(const char *id)
{
    // Named zones come from the time zone data Qt can reach; an id it does not know yields an
    // invalid QTimeZone.
    return QTimeZone(QByteArray(id));
}

// The instant of a wall-clock time in a zone.
QDateTime at(const QTimeZone &tz, int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // QDateTime equality compares instants, so the conversion does not affect results; it makes
    // expected values print in UTC when a check fails.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), tz).toUTC();
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return at(QTimeZone::utc(), y, mo, d, h, mi, s);
}

// Takes values unchecked, so callers can pass month 13 or day 0 on purpose. Fields other than
// these three stay undefined.
DateComponents ymd(qint64 y, qint64 m, qint64 d)
{
    DateComponents c;
    c.year = y;
    c.month = m;
    c.day = d;
    return c;
}

} // namespace

TEST(Calendar, SetUpIsKeptAndClamped)
{
    Calendar calendar(zone("Europe/Zurich"), 2, 4);
    EXPECT_EQ(calendar.timeZone().id(), "Europe/Zurich");
    EXPECT_EQ(calendar.firstWeekday(), 2);
    EXPECT_EQ(calendar.minimumDaysInFirstWeek(), 4);

    Calendar copy = calendar;
    // Both setters clamp: weekday 9 becomes 7, and a minimum of 0 days becomes 1.
    copy.setFirstWeekday(9);
    copy.setMinimumDaysInFirstWeek(0);
    EXPECT_EQ(copy.firstWeekday(), 7);
    EXPECT_EQ(copy.minimumDaysInFirstWeek(), 1);
    EXPECT_EQ(calendar.firstWeekday(), 2) << "copies do not share changes";
    EXPECT_NE(copy, calendar);
    EXPECT_EQ(Calendar(zone("Europe/Zurich"), 2, 4), calendar);

    EXPECT_EQ(Calendar::current().timeZone(), QTimeZone::systemTimeZone());
    EXPECT_EQ(Calendar::current().firstWeekday(), 1);
}

TEST(Calendar, ComponentsAreReadInTheCalendarsZone)
{
    // 2006-03-16 03:30 UTC is still Wednesday 15 March in New York.
    const QDateTime instant = utc(2006, 3, 16, 3, 30, 15);
    const CalendarUnits all = CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day
        | CalendarUnit::Hour | CalendarUnit::Minute | CalendarUnit::Second | CalendarUnit::Weekday
        | CalendarUnit::Quarter | CalendarUnit::DayOfYear | CalendarUnit::Week | CalendarUnit::WeekdayOrdinal;

    // New York is five hours behind UTC here, as daylight time began only in April that year, so
    // the local time is 22:30 on the 15th. Day of year is 31 + 28 + 15 = 74. The year began on a
    // Sunday, so day 74 falls in week 11, and the 15th is the third Wednesday after the 1st and
    // 8th.
    const DateComponents ny = Calendar(zone("America/New_York")).components(all, instant);
    EXPECT_EQ(ny.era, 1);
    EXPECT_EQ(ny.year, 2006);
    EXPECT_EQ(ny.month, 3);
    EXPECT_EQ(ny.day, 15);
    EXPECT_EQ(ny.hour, 22);
    EXPECT_EQ(ny.minute, 30);
    EXPECT_EQ(ny.second, 15);
    EXPECT_EQ(ny.weekday, 4);
    EXPECT_EQ(ny.quarter, 1);
    EXPECT_EQ(ny.dayOfYear, 74);
    EXPECT_EQ(ny.week, 11);
    EXPECT_EQ(ny.weekdayOrdinal, 3);
    EXPECT_FALSE(ny.weekOfMonth) << "units not asked for stay undefined";

    // Tokyo is nine hours ahead, so the same instant reads 12:30 on the 16th.
    const DateComponents tokyo = Calendar(zone("Asia/Tokyo")).components(CalendarUnit::Day | CalendarUnit::Hour, instant);
    EXPECT_EQ(tokyo.day, 16);
    EXPECT_EQ(tokyo.hour, 12);
}

TEST(Calendar, WeeksOfTheYearFollowTheWeekRules)
{
    struct Case
    {
        int firstWeekday, minimumDays;
        QDate day;
        int week, weekYear;
    };
    // The year a week belongs to can differ from the date's own year. Under ISO rules the week of
    // 29 December 2008 has four days in January, enough to be week 1 of 2009. The week holding 3
    // January 2010 has only three days in 2010, so it remains week 53 of 2009.
    const Case cases[] = {
        // Sunday weeks, any first week: the week holding 1 January is week 1.
        {1, 1, QDate(2006, 12, 31), 1, 2007},
        {1, 1, QDate(2006, 1, 1), 1, 2006},
        {1, 1, QDate(2005, 12, 31), 53, 2005},
        // ISO rules: Monday weeks, a first week of at least 4 days.
        {2, 4, QDate(2008, 12, 29), 1, 2009},
        {2, 4, QDate(2010, 1, 3), 53, 2009},
        {2, 4, QDate(2006, 3, 15), 11, 2006},
    };
    for (const Case &c : cases) {
        const Calendar calendar(QTimeZone::utc(), c.firstWeekday, c.minimumDays);
        const DateComponents fields = calendar.components(
            CalendarUnit::WeekOfYear | CalendarUnit::YearForWeekOfYear,
            utc(c.day.year(), c.day.month(), c.day.day(), 12));
        EXPECT_EQ(fields.weekOfYear, c.week) << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(fields.yearForWeekOfYear, c.weekYear) << c.day.toString(Qt::ISODate).toStdString();
    }
}

TEST(Calendar, DateFromComponentsRollsOver)
{
    struct Case
    {
        DateComponents fields;
        QDateTime expected;
    };
    // Out-of-range time fields carry into the day: 15 March plus 25 hours is 01:00 on the 16th,
    // and minus 30 minutes gives 00:30.
    DateComponents late = ymd(2006, 3, 15);
    late.hour = 25;
    late.minute = -30;
    DateComponents onlyYear;
    onlyYear.year = 2006;
    DateComponents nothing;
    // A quarter without a month selects the quarter's first month, so quarter 3 gives 1 July.
    DateComponents quarter;
    quarter.year = 2006;
    quarter.quarter = 3;
    // In a leap year, day 60 is 29 February (31 + 29); in a common year it would be 1 March.
    DateComponents dayOfYear;
    dayOfYear.year = 2008;
    dayOfYear.dayOfYear = 60;
    // Month and day count on from their first value in both directions: day 0 is the last day of
    // the previous month, day -1 the one before it, and month 0 is the previous December. Excess
    // days spill forward, so 30 February 2006 becomes 2 March rather than being clamped. Missing
    // fields fall back to January, the 1st and midnight.
    const Case cases[] = {
        {ymd(2006, 3, 0), utc(2006, 2, 28)},
        {ymd(2008, 3, 0), utc(2008, 2, 29)},
        {ymd(2006, 13, 1), utc(2007, 1, 1)},
        {ymd(2006, 0, 1), utc(2005, 12, 1)},
        {ymd(2006, 1, 32), utc(2006, 2, 1)},
        {ymd(2006, 3, -1), utc(2006, 2, 27)},
        {ymd(2006, 2, 30), utc(2006, 3, 2)},
        {late, utc(2006, 3, 16, 0, 30)},
        {onlyYear, utc(2006, 1, 1)},
        {quarter, utc(2006, 7, 1)},
        {dayOfYear, utc(2008, 2, 29)},
    };
    const Calendar calendar;
    for (const Case &c : cases)
        EXPECT_EQ(calendar.dateFromComponents(c.fields), c.expected);

    // Nothing given is 1 January of year 1 (a Julian date, so not Qt's
    // proleptic 0001-01-01).
    const DateComponents start = calendar.components(
        CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Hour,
        calendar.dateFromComponents(nothing));
    // Compares complete DateComponents objects, so the expected value needs the era and hour that
    // were requested as well as the date.
    EXPECT_EQ(start, ([] {
                  DateComponents c = ymd(1, 1, 1);
                  c.era = 1;
                  c.hour = 0;
                  return c;
              }()));
}

TEST(Calendar, DateFromComponentsUsesTheZoneAndSkipsGaps)
{
    const Calendar newYork(zone("America/New_York"));
    DateComponents noon = ymd(2006, 1, 15);
    noon.hour = 12;
    EXPECT_EQ(newYork.dateFromComponents(noon), utc(2006, 1, 15, 17));

    // 02:30 does not exist on 2 April 2006; the later side of the gap is used.
    DateComponents inGap = ymd(2006, 4, 2);
    // The missing time is read with the offset in force before the change, UTC-5. That gives 07:30
    // UTC, which the clocks in New York show as 03:30.
    inGap.hour = 2;
    inGap.minute = 30;
    EXPECT_EQ(newYork.dateFromComponents(inGap), utc(2006, 4, 2, 7, 30));

    // Week-based fields: Wednesday of week 11 of 2006.
    DateComponents weekBased;
    // With the default Sunday weeks, week 11 runs from 12 to 18 March, and weekday 4 is Wednesday
    // the 15th.
    weekBased.yearForWeekOfYear = 2006;
    weekBased.weekOfYear = 11;
    weekBased.weekday = 4;
    EXPECT_EQ(Calendar().dateFromComponents(weekBased), utc(2006, 3, 15));

    // An explicit day wins over a weekday that does not agree with it.
    DateComponents both = ymd(2006, 3, 15);
    // Weekday 1 is a Sunday, while 15 March 2006 is a Wednesday.
    both.weekday = 1;
    EXPECT_EQ(Calendar().dateFromComponents(both), utc(2006, 3, 15));

    DateComponents huge;
    // A year that cannot be represented must give an invalid date, not a wrapped or truncated one.
    huge.year = std::numeric_limits<qint64>::max();
    EXPECT_FALSE(Calendar().dateFromComponents(huge).isValid());
}

TEST(Calendar, AddingComponents)
{
    const QTimeZone newYork = zone("America/New_York");
    struct Case
    {
        const char *name;
        QTimeZone tz;
        QDateTime from;
        CalendarUnit unit;
        qint64 amount;
        QDateTime expected;
    };
    // Adding months, quarters or years clamps to the last day of the target month, unlike
    // dateFromComponents(), which rolls over. A quarter after 30 November would be 30 February, so
    // it becomes the 28th. Week-like units move seven days and Weekday moves single days.
    const Case cases[] = {
        {"month clamps to February", QTimeZone::utc(), utc(2006, 1, 31, 10, 30), CalendarUnit::Month, 1, utc(2006, 2, 28, 10, 30)},
        {"leap February", QTimeZone::utc(), utc(2008, 1, 31), CalendarUnit::Month, 1, utc(2008, 2, 29)},
        {"month back clamps", QTimeZone::utc(), utc(2006, 3, 31), CalendarUnit::Month, -1, utc(2006, 2, 28)},
        {"year from 29 February", QTimeZone::utc(), utc(2008, 2, 29), CalendarUnit::Year, 1, utc(2009, 2, 28)},
        {"quarter from 30 November", QTimeZone::utc(), utc(2006, 11, 30), CalendarUnit::Quarter, 1, utc(2007, 2, 28)},
        {"weekday ordinal is a week", QTimeZone::utc(), utc(2006, 3, 15, 9), CalendarUnit::WeekdayOrdinal, 2, utc(2006, 3, 29, 9)},
        {"week of year is a week", QTimeZone::utc(), utc(2006, 12, 28), CalendarUnit::Week, 1, utc(2007, 1, 4)},
        {"weekday is a day", QTimeZone::utc(), utc(2006, 3, 15), CalendarUnit::Weekday, -3, utc(2006, 3, 12)},
        {"zero moves nothing", newYork, utc(2006, 3, 15, 10, 30, 5), CalendarUnit::Day, 0, utc(2006, 3, 15, 10, 30, 5)},
        // A day keeps the wall-clock time across a change: 23 hours here...
        {"day over spring change", newYork, at(newYork, 2006, 4, 1, 12), CalendarUnit::Day, 1, at(newYork, 2006, 4, 2, 12)},
        // ...while hours are elapsed time.
        {"hours over spring change", newYork, at(newYork, 2006, 4, 1, 12), CalendarUnit::Hour, 24, at(newYork, 2006, 4, 2, 13)},
        {"day over autumn change", zone("Europe/Zurich"), at(zone("Europe/Zurich"), 2006, 10, 28, 0), CalendarUnit::Day, 1,
         at(zone("Europe/Zurich"), 2006, 10, 29, 0)},
        {"second", QTimeZone::utc(), utc(2006, 12, 31, 23, 59, 59), CalendarUnit::Second, 1, utc(2007, 1, 1)},
    };
    for (const Case &c : cases) {
        DateComponents step;
        step.setValue(c.unit, c.amount);
        EXPECT_EQ(Calendar(c.tz).dateByAddingComponents(step, c.from), c.expected) << c.name;
    }

    // Measures the elapsed time directly: noon on 1 April is 17:00 UTC and noon on 2 April is
    // 16:00 UTC, one hour less than a full day.
    const QDateTime before = at(newYork, 2006, 4, 1, 12);
    DateComponents day;
    day.day = 1;
    EXPECT_EQ(before.msecsTo(Calendar(newYork).dateByAddingComponents(day, before)), 23 * kHour);
}

TEST(Calendar, AddingSeveralFieldsGoesLargestFirst)
{
    // 31 January + 1 month is 28 February; + 1 day then is 1 March, not 3 March.
    DateComponents step;
    step.month = 1;
    step.day = 1;
    EXPECT_EQ(Calendar().dateByAddingComponents(step, utc(2006, 1, 31)), utc(2006, 3, 1));
}

TEST(Calendar, AddingRefusesWhatCannotBePlaced)
{
    const Calendar calendar;
    DateComponents tooMany;
    // One more than a 32-bit amount can hold. The cast comes before the addition so that the sum
    // itself does not overflow.
    tooMany.year = qint64(std::numeric_limits<qint32>::max()) + 1;
    EXPECT_FALSE(calendar.dateByAddingComponents(tooMany, utc(2006, 1, 1)).isValid());

    // Far beyond ICU's range of years its day numbers would wrap around.
    for (const qint64 years : {qint64(1'000'000'000), qint64(7'000'000), qint64(-7'000'000)}) {
        DateComponents far;
        far.year = years;
        EXPECT_FALSE(calendar.dateByAddingComponents(far, utc(2006, 1, 1)).isValid()) << years;
    }
    // Guards the other side of the limit: a distant year that can still be placed must be accepted
    // and read back exactly.
    DateComponents farButPlaceable;
    farButPlaceable.year = 5'000'000;
    EXPECT_EQ(calendar.components(CalendarUnit::Year, calendar.dateByAddingComponents(farButPlaceable, utc(2006, 1, 1))).year,
              5'002'006);

    DateComponents quarters;
    // The count fits in 32 bits, but a quarter is three months, and 3 * 2,147,483,647 does not
    // fit.
    quarters.quarter = std::numeric_limits<qint32>::max();
    EXPECT_FALSE(calendar.dateByAddingComponents(quarters, utc(2006, 1, 1)).isValid());

    DateComponents day;
    day.day = 1;
    EXPECT_FALSE(calendar.dateByAddingComponents(day, QDateTime()).isValid());
}

TEST(Calendar, DifferencesTruncateTowardZero)
{
    const QTimeZone newYork = zone("America/New_York");
    struct Case
    {
        const char *name;
        QTimeZone tz;
        QDateTime from, to;
        CalendarUnit unit;
        qint64 expected;
    };
    // A unit counts only once it is fully reached, whichever way time runs. From 15 January to 14
    // October two quarters have passed, since the third ends on 15 October. From 29 February 2004
    // to 28 February 2005 is a whole year, because adding a year clamps to the 28th. The century
    // has 36,524 days, or 3,155,673,600 seconds, beyond the signed 32-bit range.
    const Case cases[] = {
        {"month not yet whole", QTimeZone::utc(), utc(2006, 1, 15), utc(2006, 2, 14), CalendarUnit::Month, 0},
        {"month whole", QTimeZone::utc(), utc(2006, 1, 15), utc(2006, 2, 15), CalendarUnit::Month, 1},
        {"month back", QTimeZone::utc(), utc(2006, 2, 15), utc(2006, 1, 15), CalendarUnit::Month, -1},
        {"month back not whole", QTimeZone::utc(), utc(2006, 2, 15), utc(2006, 1, 16), CalendarUnit::Month, 0},
        {"month by a second short", QTimeZone::utc(), utc(2006, 1, 15), utc(2006, 2, 14, 23, 59, 59), CalendarUnit::Month, 0},
        {"weeks", QTimeZone::utc(), utc(2006, 3, 1), utc(2006, 3, 22), CalendarUnit::Week, 3},
        {"weeks back", QTimeZone::utc(), utc(2006, 3, 22), utc(2006, 3, 1), CalendarUnit::Week, -3},
        {"weeks short", QTimeZone::utc(), utc(2006, 3, 1), utc(2006, 3, 21, 23), CalendarUnit::Week, 2},
        {"quarters", QTimeZone::utc(), utc(2006, 1, 15), utc(2006, 10, 14), CalendarUnit::Quarter, 2},
        {"years", QTimeZone::utc(), utc(2004, 2, 29), utc(2005, 2, 28), CalendarUnit::Year, 1},
        {"days over the spring change", newYork, at(newYork, 2007, 3, 11), at(newYork, 2007, 3, 12), CalendarUnit::Day, 1},
        {"hours over the spring change", newYork, at(newYork, 2007, 3, 11), at(newYork, 2007, 3, 12), CalendarUnit::Hour, 23},
        {"seconds over a century", QTimeZone::utc(), utc(1900, 1, 1), utc(2000, 1, 1), CalendarUnit::Second, 3155673600},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Calendar(c.tz).components(c.unit, c.from, c.to).value(c.unit), c.expected) << c.name;
}

TEST(Calendar, DifferenceInSeveralUnits)
{
    // Each unit takes what the larger ones leave. One year leads to 20 November 2005, three months
    // to 20 February 2006, 22 days to 14 March, all at 18:00, and 16 hours reach 10:00 on the
    // 15th.
    const DateComponents diff = Calendar().components(
        CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Hour,
        utc(2004, 11, 20, 18), utc(2006, 3, 15, 10));
    EXPECT_EQ(diff.year, 1);
    EXPECT_EQ(diff.month, 3);
    EXPECT_EQ(diff.day, 22);
    EXPECT_EQ(diff.hour, 16);

    // Going backwards, every requested field is negative: two months back is 15 January, and five
    // more days back is the 10th.
    const DateComponents back = Calendar().components(CalendarUnit::Month | CalendarUnit::Day,
                                                      utc(2006, 3, 15), utc(2006, 1, 10));
    EXPECT_EQ(back.month, -2);
    EXPECT_EQ(back.day, -5);

    // An invalid date at either end has no difference to report, and here the result has no fields
    // set.
    EXPECT_TRUE(Calendar().components(CalendarUnit::Day, QDateTime(), utc(2006, 1, 1)).isEmpty());
}

TEST(Calendar, RangesOfUnits)
{
    const QTimeZone zurich = zone("Europe/Zurich");
    struct Case
    {
        const char *name;
        Calendar calendar;
        QDateTime date;
        CalendarUnit unit;
        QDateTime start;
        qint64 length;
    };
    // Lengths are elapsed time, so clock changes show up: the Zurich week with the spring change
    // has 7 * 24 - 1 = 167 hours. Hours begin on the local clock: 10:45 UTC is 16:15 in India,
    // whose hour began at 16:00, or 10:30 UTC. The ISO week year holding 2 January 2010 is 2009,
    // which starts on 29 December 2008 and has 53 weeks.
    const Case cases[] = {
        {"week from Sunday", Calendar(), utc(2006, 3, 15, 10, 30), CalendarUnit::Week, utc(2006, 3, 12), 168 * kHour},
        {"week from Monday", Calendar(QTimeZone::utc(), 2), utc(2006, 3, 12, 10), CalendarUnit::WeekOfYear,
         utc(2006, 3, 6), 168 * kHour},
        {"month", Calendar(), utc(2008, 2, 15, 10), CalendarUnit::Month, utc(2008, 2, 1), 29 * 24 * kHour},
        {"quarter", Calendar(), utc(2006, 5, 15), CalendarUnit::Quarter, utc(2006, 4, 1), 91 * 24 * kHour},
        {"year", Calendar(), utc(2008, 7, 4), CalendarUnit::Year, utc(2008, 1, 1), 366 * 24 * kHour},
        {"day", Calendar(), utc(2006, 3, 15, 10, 30), CalendarUnit::Day, utc(2006, 3, 15), 24 * kHour},
        {"short day", Calendar(zurich), at(zurich, 2006, 3, 26, 12), CalendarUnit::Day, at(zurich, 2006, 3, 26), 23 * kHour},
        {"long day", Calendar(zurich), at(zurich, 2006, 10, 29, 12), CalendarUnit::Day, at(zurich, 2006, 10, 29), 25 * kHour},
        {"week with a short day", Calendar(zurich), at(zurich, 2006, 3, 28), CalendarUnit::Week, at(zurich, 2006, 3, 26),
         167 * kHour},
        {"hour in India", Calendar(zone("Asia/Kolkata")), utc(2006, 3, 15, 10, 45), CalendarUnit::Hour, utc(2006, 3, 15, 10, 30),
         kHour},
        {"minute", Calendar(), utc(2006, 3, 15, 10, 45, 30), CalendarUnit::Minute, utc(2006, 3, 15, 10, 45), 60000},
        {"ISO week year", Calendar(QTimeZone::utc(), 2, 4), utc(2010, 1, 2), CalendarUnit::YearForWeekOfYear,
         utc(2008, 12, 29), 53 * 168 * kHour},
    };
    for (const Case &c : cases) {
        QDateTime start;
        qint64 length = 0;
        // ASSERT rather than EXPECT, because start and length mean nothing after a failed call; it
        // ends the whole test, not just this case.
        ASSERT_TRUE(c.calendar.rangeOfUnit(c.unit, c.date, &start, &length)) << c.name;
        EXPECT_EQ(start, c.start) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
        EXPECT_EQ(c.calendar.startOfUnit(c.unit, c.date), c.start) << c.name;
    }
}

TEST(Calendar, EraRanges)
{
    const Calendar calendar;
    DateComponents firstDay = ymd(1, 1, 1);
    firstDay.era = 1;
    // Built through the calendar instead of utc(1, 1, 1), since Qt's proleptic Gregorian date is a
    // different instant from the calendar's Julian one.
    const QDateTime christ = calendar.dateFromComponents(firstDay);
    EXPECT_EQ(calendar.startOfUnit(CalendarUnit::Era, utc(2006, 3, 15)), christ);

    // Before Christ the era ends where ours begins.
    DateComponents bc = ymd(44, 3, 15);
    // Era 0 counts years before Christ, so this is 15 March 44 BC.
    bc.era = 0;
    QDateTime start;
    qint64 length = 0;
    ASSERT_TRUE(calendar.rangeOfUnit(CalendarUnit::Era, calendar.dateFromComponents(bc), &start, &length));
    EXPECT_LT(start, calendar.dateFromComponents(bc));
    // The two eras must meet exactly, with no gap or overlap between them.
    EXPECT_EQ(start.addMSecs(length), christ);
}

TEST(Calendar, HourRangeInTheRepeatedHour)
{
    // On 29 October 2006 Zurich lives 02:00-03:00 twice; the second 02:20
    // (01:20 UTC) lies in the second of those hours.
    const Calendar calendar(zone("Europe/Zurich"));
    QDateTime start;
    qint64 length = 0;
    // Rounding the wall clock down to 02:00 and converting back would be ambiguous, as that time
    // also occurs at 00:00 UTC. The result has to stay in the hour that holds the given instant.
    ASSERT_TRUE(calendar.rangeOfUnit(CalendarUnit::Hour, utc(2006, 10, 29, 1, 20), &start, &length));
    EXPECT_EQ(start, utc(2006, 10, 29, 1));
    EXPECT_EQ(length, kHour);
}

TEST(Calendar, RangeOfUnitFailsWithoutADate)
{
    // Recognisable starting values show that a failed call leaves both outputs untouched.
    QDateTime start = utc(2000, 1, 1);
    qint64 length = 7;
    EXPECT_FALSE(Calendar().rangeOfUnit(CalendarUnit::Day, QDateTime(), &start, &length));
    EXPECT_EQ(start, utc(2000, 1, 1));
    EXPECT_EQ(length, 7);
    EXPECT_FALSE(Calendar().startOfDay(QDateTime()).isValid());
}

TEST(Calendar, Ordinality)
{
    struct Case
    {
        CalendarUnit smaller, larger;
        Calendar calendar;
        QDateTime date;
        std::optional<qint64> expected;
    };
    // Positions count from 1 within the larger unit. Wednesday is day 4 of a Sunday week but day 3
    // of a Monday week. 31 December 2006 is in the 53rd week here, although its weekOfYear is 1,
    // because the count stays inside the calendar year. In Zurich's 25-hour day, 23:30 local time
    // falls in the 25th hour. A pair whose second unit is not larger than the first has no answer.
    const Case cases[] = {
        {CalendarUnit::Day, CalendarUnit::Year, Calendar(), utc(2008, 12, 31, 23), 366},
        {CalendarUnit::Day, CalendarUnit::Month, Calendar(), utc(2006, 3, 15), 15},
        {CalendarUnit::Day, CalendarUnit::Week, Calendar(), utc(2006, 3, 15), 4},
        {CalendarUnit::Day, CalendarUnit::Week, Calendar(QTimeZone::utc(), 2), utc(2006, 3, 15), 3},
        // 1 January 2006 is a Sunday: 15 March is in its 11th week.
        {CalendarUnit::Week, CalendarUnit::Year, Calendar(), utc(2006, 3, 15), 11},
        // 1 March 2006 is a Wednesday: the first days make week 1.
        {CalendarUnit::Week, CalendarUnit::Month, Calendar(), utc(2006, 3, 5), 2},
        {CalendarUnit::Week, CalendarUnit::Year, Calendar(), utc(2006, 12, 31), 53},
        {CalendarUnit::Month, CalendarUnit::Year, Calendar(), utc(2006, 11, 2), 11},
        {CalendarUnit::Month, CalendarUnit::Quarter, Calendar(), utc(2006, 11, 2), 2},
        {CalendarUnit::Quarter, CalendarUnit::Year, Calendar(), utc(2006, 11, 2), 4},
        {CalendarUnit::Hour, CalendarUnit::Day, Calendar(), utc(2006, 3, 15, 0, 59), 1},
        {CalendarUnit::Hour, CalendarUnit::Day, Calendar(zone("Europe/Zurich")), utc(2006, 10, 29, 22, 30), 25},
        {CalendarUnit::Year, CalendarUnit::Era, Calendar(), utc(2006, 3, 15), 2006},
        {CalendarUnit::Year, CalendarUnit::Month, Calendar(), utc(2006, 3, 15), std::nullopt},
        {CalendarUnit::Day, CalendarUnit::Day, Calendar(), utc(2006, 3, 15), std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.calendar.ordinalityOfUnit(c.smaller, c.larger, c.date), c.expected)
            << calendarUnitValue(c.smaller) << " in " << calendarUnitValue(c.larger);
    }
    EXPECT_FALSE(Calendar().ordinalityOfUnit(CalendarUnit::Day, CalendarUnit::Year, QDateTime()));
}

TEST(Calendar, UnitRanges)
{
    const Calendar calendar;
    // A CalendarRange holds the first value and the number of values, not the last value: {0, 24}
    // means hours 0 to 23, and the era's {0, 2} means 0 and 1.
    EXPECT_EQ(calendar.maximumRangeOfUnit(CalendarUnit::Hour), (CalendarRange{0, 24}));
    EXPECT_EQ(calendar.maximumRangeOfUnit(CalendarUnit::Minute), (CalendarRange{0, 60}));
    EXPECT_EQ(calendar.maximumRangeOfUnit(CalendarUnit::Second), (CalendarRange{0, 60}));
    EXPECT_EQ(calendar.maximumRangeOfUnit(CalendarUnit::Month), (CalendarRange{1, 12}));
    EXPECT_EQ(calendar.maximumRangeOfUnit(CalendarUnit::Quarter), (CalendarRange{1, 4}));
    EXPECT_EQ(calendar.maximumRangeOfUnit(CalendarUnit::Day), (CalendarRange{1, 31}));
    EXPECT_EQ(calendar.minimumRangeOfUnit(CalendarUnit::Day), (CalendarRange{1, 28}));
    EXPECT_EQ(calendar.maximumRangeOfUnit(CalendarUnit::Weekday), (CalendarRange{1, 7}));
    EXPECT_EQ(calendar.maximumRangeOfUnit(CalendarUnit::Era), (CalendarRange{0, 2}));

    // Given a date, the range is the actual one for that month or year, between the fixed minimum
    // and maximum above.
    EXPECT_EQ(calendar.rangeOfUnit(CalendarUnit::Day, CalendarUnit::Month, utc(2008, 2, 10)), (CalendarRange{1, 29}));
    EXPECT_EQ(calendar.rangeOfUnit(CalendarUnit::Day, CalendarUnit::Month, utc(2006, 4, 10)), (CalendarRange{1, 30}));
    EXPECT_EQ(calendar.rangeOfUnit(CalendarUnit::Day, CalendarUnit::Year, utc(2006, 4, 10)), (CalendarRange{1, 365}));
    // A year does not fit inside a day, so the range comes back invalid.
    EXPECT_FALSE(calendar.rangeOfUnit(CalendarUnit::Year, CalendarUnit::Day, utc(2006, 4, 10)).isValid());
}

TEST(Calendar, SameDayIsJudgedInTheCalendarsZone)
{
    // 03:00 and 23:00 UTC on 15 March: the same day in UTC, not in New York.
    const QDateTime early = utc(2006, 3, 15, 3);
    const QDateTime late = utc(2006, 3, 15, 23);
    EXPECT_TRUE(Calendar().isDate(early, late));
    EXPECT_FALSE(Calendar(zone("America/New_York")).isDate(early, late));
    // In New York these are 18:00 and 23:59 on 15 March, while the earlier 03:00 UTC is 22:00 on
    // the 14th.
    EXPECT_TRUE(Calendar(zone("America/New_York")).isDate(late, utc(2006, 3, 16, 4, 59)));
    // An invalid date shares no day with a valid one.
    EXPECT_FALSE(Calendar().isDate(early, QDateTime()));
}

TEST(Calendar, FixedOffsetZones)
{
    // The offset is in seconds, here 5 hours 30 minutes ahead of UTC. So 10:00 UTC is 15:30 local,
    // and local midnight is 18:30 UTC on the previous day.
    const Calendar calendar(QTimeZone(5 * 3600 + 1800));
    EXPECT_EQ(calendar.components(CalendarUnit::Hour | CalendarUnit::Minute, utc(2006, 3, 15, 10)).hour, 15);
    EXPECT_EQ(calendar.startOfDay(utc(2006, 3, 15, 10)), utc(2006, 3, 14, 18, 30));
}

TEST(Calendar, OneCalendarServesSeveralThreads)
{
    const Calendar calendar(zone("America/New_York"));
    std::vector<std::thread> threads;
    // Workers only count mismatches here; the single expectation runs on the main thread after
    // they finish.
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        // The loop variable t is captured by value because it changes while earlier threads run.
        // The calendar and counter are captured by reference and outlive the threads, which are
        // joined before the test returns.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // Cycles through months 1 to 12, with each thread starting one month later than
                // the last, so the threads tend to work on different dates. Day 10 exists in every
                // month, so clamping cannot disturb the one-month round trip.
                const QDateTime date = utc(2006, 1 + (i + t) % 12, 10, 12);
                DateComponents month;
                month.month = 1;
                const QDateTime next = calendar.dateByAddingComponents(month, date);
                if (calendar.components(CalendarUnit::Month, date, next).month != 1)
                    ++wrong;
            }
        });
    }
    // Every thread must be joined before the vector is destroyed, since destroying a joinable
    // std::thread terminates the program. It also makes the count final before it is checked.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}
