/*
 * Tests calendar arithmetic: rounding, adding, counting and listing intervals, comparing units,
 * and the older day and month helpers. The tests are largely tables of cases whose dates are built
 * as UTC instants by two small helpers, so a comparison checks the moment itself and exposes an
 * hour lost at a daylight saving change. Interval types travel as plain integers where a case
 * needs a value outside the enumeration. Calls that are meant to fail a check run while a scoped
 * recorder holds the thread's assertion handler, which lets the test see both the report and the
 * fallback result.
 */
#include "base/QVTFAssertionHandler.h"
#include "base/QVTFCalendarInterval.h"
#include "base/QVTFNSCalendar+Date.h"
#include "base/XNSCalendarDate.h"
#include "base/XNSDate.h"

#include "locale/Locale.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <limits>

using mirvo::Calendar;
using mirvo::CalendarUnit;

// GoogleTest looks this up by the argument's type to print dates in failure messages, so it has to
// be visible outside the anonymous namespace. Invalid dates would otherwise print as an empty
// string.
void PrintTo(const QDateTime &date, std::ostream *out)
{
    *out << (date.isValid() ? date.toString(Qt::ISODateWithMs).toStdString() : std::string("(no date)"));
}

namespace {

// In milliseconds, to match QDateTime::msecsTo().
constexpr qint64 kHour = 3600 * 1000;

// Qt returns an invalid zone for an id it doesn't know, so the tests need zone data for the places
// they name.
QTimeZone zone(const char *id)
{
    return QTimeZone(QByteArray(id));
}

// Reads the fields as wall time in the zone and returns the same moment in UTC. 12 March 2007,
// 00:30 in New York becomes 04:30 UTC, because summer time began there the day before.
QDateTime at(const QTimeZone &tz, int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), tz).toUTC();
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return at(QTimeZone::utc(), y, mo, d, h, mi, s);
}

// Lets a table hold numbers such as 6 or -1, which stand for no interval, beside the real ones.
QVTFCalendarIntervalType type(int value)
{
    return static_cast<QVTFCalendarIntervalType>(value);
}

} // namespace

namespace {

// Checks that fail on purpose report to this instead of the shared handler.
class RecordingHandler : public QVTFAssertionHandler
{
public:
    // Returns normally, so the function under test carries on to its fallback value after the
    // failed check.
    void handleFailure(const QString &assertion, const QString &contextLine) override
    {
        assertions.append(assertion);
        contexts.append(contextLine);
    }
    QStringList assertions;
    QStringList contexts;
};

// Installs a recording handler on the test's thread for one scope.
class RecordedFailures
{
public:
    RecordedFailures() { QVTFAssertionHandler::setCurrentThreadHandler(&m_handler); }
    // The body runs before the member is destroyed, so the thread lets go of the handler while it
    // still exists. It passes null, not an earlier handler, so these scopes must not be nested.
    ~RecordedFailures() { QVTFAssertionHandler::setCurrentThreadHandler(nullptr); }
    const RecordingHandler &handler() const { return m_handler; }

private:
    RecordingHandler m_handler;
};

} // namespace

// --- interval types ---------------------------------------------------------

TEST(CalendarInterval, CountsPerYear)
{
    // The values 0 to 5 are week, two weeks, month, quarter, year and day, in that order; anything
    // else counts 0. The counts are whole numbers for a year of 365 days: 365 / 7 gives 52 weeks.
    const Calendar calendar;
    const std::pair<int, qint64> cases[] = {{0, 52}, {1, 26}, {2, 12}, {3, 4}, {4, 1}, {5, 365}, {6, 0}, {-1, 0}};
    for (const auto &[value, perYear] : cases)
        EXPECT_EQ(intervalCountInYear(calendar, type(value)), perYear) << value;
}

// A count of 1 picks the singular and a higher one the plural, except that "two weeks" reads the
// same for both. Capitals apply to each word, as in "Two Weeks". A count below 1 or an unknown
// type gives "unknown", which is never capitalized.
TEST(CalendarInterval, UnitNames)
{
    struct Case
    {
        int type;
        bool capitalize;
        qint64 count;
        const char *name;
    };
    const Case cases[] = {
        {0, false, 1, "week"},      {0, false, 2, "weeks"},     {0, true, 1, "Week"},        {0, true, 5, "Weeks"},
        {1, false, 1, "two weeks"}, {1, false, 3, "two weeks"}, {1, true, 3, "Two Weeks"},   {2, false, 1, "month"},
        {2, true, 12, "Months"},    {3, false, 2, "quarters"},  {4, true, 1, "Year"},        {5, false, 365, "days"},
        {1, false, 0, "unknown"},   {2, true, -4, "unknown"},   {6, false, 1, "unknown"},    {-1, true, 2, "unknown"},
    };
    const Calendar calendar;
    for (const Case &c : cases)
        EXPECT_EQ(calendarUnitNameForIntervalType(calendar, type(c.type), c.capitalize, c.count), QLatin1String(c.name))
            << c.type << " " << c.count;
}

TEST(CalendarInterval, RoundingDown)
{
    // 15 March 2006 was a Wednesday, so its week starts on Sunday the 12th. Other rows take a date
    // already on a boundary, which has to stay where it is, and the last moments of a period,
    // which must not slip into the next one.
    const QDateTime wednesday = utc(2006, 3, 15, 10, 30);
    struct Case
    {
        QDateTime date;
        int type;
        QDateTime expected;
    };
    const Case cases[] = {
        {wednesday, QVTFCalendarIntervalWeek, utc(2006, 3, 12)},
        {wednesday, QVTFCalendarIntervalMonth, utc(2006, 3, 1)},
        {wednesday, QVTFCalendarIntervalQuarter, utc(2006, 1, 1)},
        {wednesday, QVTFCalendarIntervalYear, utc(2006, 1, 1)},
        {wednesday, QVTFCalendarIntervalDay, utc(2006, 3, 15)},
        {utc(2006, 3, 12), QVTFCalendarIntervalWeek, utc(2006, 3, 12)},
        {utc(2006, 3, 18, 23, 59, 59), QVTFCalendarIntervalWeek, utc(2006, 3, 12)},
        {utc(2006, 6, 30, 23), QVTFCalendarIntervalQuarter, utc(2006, 4, 1)},
        {utc(2006, 11, 30), QVTFCalendarIntervalQuarter, utc(2006, 10, 1)},
        {utc(2006, 12, 31, 23, 59), QVTFCalendarIntervalYear, utc(2006, 1, 1)},
        // Weeks of the year 2006 start on Sundays, 1 January being one: 12-18
        // March is week 11 (odd), 19-25 March week 12 (even).
        {wednesday, QVTFCalendarIntervalTwoWeeks, utc(2006, 3, 5)},
        {utc(2006, 3, 22), QVTFCalendarIntervalTwoWeeks, utc(2006, 3, 19)},
        {utc(2006, 3, 19), QVTFCalendarIntervalTwoWeeks, utc(2006, 3, 19)},
        {utc(2006, 3, 18), QVTFCalendarIntervalTwoWeeks, utc(2006, 3, 5)},
    };
    const Calendar calendar;
    for (const Case &c : cases)
        EXPECT_EQ(dateByRoundingDownDate(calendar, c.date, type(c.type)), c.expected) << c.date.toString().toStdString() << " " << c.type;
}

// The calendar is set to start its weeks on Monday, yet Sunday 12 March 2006 rounds to itself.
// Using the calendar's own first weekday would give Monday the 6th.
TEST(CalendarInterval, WeeksStartOnSundayWhateverTheFirstWeekday)
{
    const Calendar monday(QTimeZone::utc(), 2, 4);
    EXPECT_EQ(dateByRoundingDownDate(monday, utc(2006, 3, 15, 10, 30), QVTFCalendarIntervalWeek), utc(2006, 3, 12));
    EXPECT_EQ(dateByRoundingDownDate(monday, utc(2006, 3, 12, 8), QVTFCalendarIntervalWeek), utc(2006, 3, 12));
}

// Walks day by day over three turns of the year and checks rules instead of fixed dates: each
// period starts on a Sunday at midnight local time, not after the day and less than fourteen days
// before it.
TEST(CalendarInterval, TwoWeekPeriodsStartOnSundaysOfEvenWeeks)
{
    const Calendar calendar(zone("America/New_York"));
    // The dates are UTC, so the local hour moves between 13:00 and 14:00 with the season but never
    // leaves its day. Staying near midday also keeps the distance below 14 times 24 hours when a
    // period contains a 25-hour day.
    for (QDateTime day = at(zone("America/New_York"), 2005, 11, 1, 13); day < utc(2008, 2, 1); day = day.addDays(1)) {
        const QDateTime start = dateByRoundingDownDate(calendar, day, QVTFCalendarIntervalTwoWeeks);
        const mirvo::DateComponents fields =
            calendar.components(CalendarUnit::Weekday | CalendarUnit::Week | CalendarUnit::Hour, start);
        // Taken from the day itself, because the start of its period may already lie in the
        // previous year.
        const qint64 dayWeek = *calendar.components(CalendarUnit::Week, day).week;
        ASSERT_EQ(fields.weekday, 1) << day.toString().toStdString();
        ASSERT_EQ(fields.hour, 0) << day.toString().toStdString();
        ASSERT_LE(start, day);
        ASSERT_LT(start.msecsTo(day), 14 * 24 * kHour);
        // Next to the turn of a year a period may start in week 53 or 1.
        if (dayWeek > 2) {
            ASSERT_EQ(*fields.week % 2, 0) << day.toString().toStdString();
        }
    }
}

// Midnight has to be worked out with the offset in force at midnight, not the one at the given
// time. On 11 March 2007 New York is four hours behind UTC at 15:00 but was five behind at the
// start of the day, so the expected result is 05:00 UTC. Subtracting the elapsed wall clock hours
// would miss it by one.
TEST(CalendarInterval, RoundingAcrossDaylightSavingChanges)
{
    const QTimeZone newYork = zone("America/New_York");
    const QTimeZone zurich = zone("Europe/Zurich");
    const QTimeZone saoPaulo = zone("America/Sao_Paulo");
    struct Case
    {
        const char *name;
        QTimeZone tz;
        QDateTime date;
        int type;
        QDateTime expected;
    };
    const Case cases[] = {
        {"day of the spring change", newYork, at(newYork, 2007, 3, 11, 15), QVTFCalendarIntervalDay, utc(2007, 3, 11, 5)},
        {"day after the spring change", newYork, at(newYork, 2007, 3, 12, 0, 30), QVTFCalendarIntervalDay,
         utc(2007, 3, 12, 4)},
        {"day of the autumn change", zurich, at(zurich, 2006, 10, 29, 23), QVTFCalendarIntervalDay, utc(2006, 10, 28, 22)},
        {"week back over the change", newYork, at(newYork, 2006, 4, 5, 10, 30), QVTFCalendarIntervalWeek,
         utc(2006, 4, 2, 5)},
        {"month in summer time", zurich, at(zurich, 2006, 7, 15, 1), QVTFCalendarIntervalMonth, utc(2006, 6, 30, 22)},
        // Midnight does not exist on 5 November 2006 there: the day starts at 01:00.
        {"day without a midnight", saoPaulo, at(saoPaulo, 2006, 11, 5, 12), QVTFCalendarIntervalDay, utc(2006, 11, 5, 3)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dateByRoundingDownDate(Calendar(c.tz), c.date, type(c.type)), c.expected) << c.name;
}

// The recorder is needed because an unknown type fails a check on its way to the invalid result.
// An invalid input date gives an invalid date too.
TEST(CalendarInterval, RoundingAnUnknownTypeGivesNoDate)
{
    RecordedFailures expected;
    EXPECT_FALSE(dateByRoundingDownDate(Calendar(), utc(2006, 3, 15), type(6)).isValid());
    EXPECT_FALSE(dateByRoundingDownDate(Calendar(), utc(2006, 3, 15), type(-7)).isValid());
    EXPECT_FALSE(dateByRoundingDownDate(Calendar(), QDateTime(), QVTFCalendarIntervalDay).isValid());
}

// Months, quarters and years keep the day of the month where they can and otherwise fall back to
// the last one: 31 January plus a month is 28 February, and 30 November 2006 plus a quarter is 28
// February 2007. The wall clock time survives a daylight saving change. A count of zero or an
// unknown type returns the date unchanged.
TEST(CalendarInterval, Adding)
{
    const QTimeZone newYork = zone("America/New_York");
    const QTimeZone zurich = zone("Europe/Zurich");
    struct Case
    {
        const char *name;
        QTimeZone tz;
        QDateTime date;
        int type;
        qint64 count;
        QDateTime expected;
    };
    const Case cases[] = {
        {"month to the end of February", QTimeZone::utc(), utc(2006, 1, 31, 10, 30), QVTFCalendarIntervalMonth, 1,
         utc(2006, 2, 28, 10, 30)},
        {"quarter to the end of February", QTimeZone::utc(), utc(2006, 11, 30), QVTFCalendarIntervalQuarter, 1,
         utc(2007, 2, 28)},
        {"quarters back", QTimeZone::utc(), utc(2006, 5, 31), QVTFCalendarIntervalQuarter, -2, utc(2005, 11, 30)},
        {"week", QTimeZone::utc(), utc(2006, 3, 15, 10, 30), QVTFCalendarIntervalWeek, 1, utc(2006, 3, 22, 10, 30)},
        {"weeks back", QTimeZone::utc(), utc(2006, 3, 15), QVTFCalendarIntervalWeek, -3, utc(2006, 2, 22)},
        {"two weeks", QTimeZone::utc(), utc(2006, 12, 25), QVTFCalendarIntervalTwoWeeks, 1, utc(2007, 1, 8)},
        {"year from 29 February", QTimeZone::utc(), utc(2008, 2, 29), QVTFCalendarIntervalYear, 1, utc(2009, 2, 28)},
        {"day back", QTimeZone::utc(), utc(2006, 3, 1), QVTFCalendarIntervalDay, -1, utc(2006, 2, 28)},
        {"nothing", newYork, utc(2006, 3, 15, 10, 30, 15), QVTFCalendarIntervalMonth, 0, utc(2006, 3, 15, 10, 30, 15)},
        {"day over the spring change", zurich, at(zurich, 2006, 3, 25, 10), QVTFCalendarIntervalDay, 1,
         at(zurich, 2006, 3, 26, 10)},
        {"day back over the autumn change", newYork, at(newYork, 2006, 10, 30, 9), QVTFCalendarIntervalDay, -1,
         at(newYork, 2006, 10, 29, 9)},
        {"week over the spring change", newYork, at(newYork, 2006, 3, 29, 8), QVTFCalendarIntervalWeek, 1,
         at(newYork, 2006, 4, 5, 8)},
        {"month over the autumn change", zurich, at(zurich, 2006, 10, 15, 12), QVTFCalendarIntervalMonth, 1,
         at(zurich, 2006, 11, 15, 12)},
        {"unknown type", QTimeZone::utc(), utc(2006, 3, 15), 9, 4, utc(2006, 3, 15)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dateByAddingInterval(Calendar(c.tz), type(c.type), c.count, c.date), c.expected) << c.name;

    // Shows that a day is not 24 hours: from 10:00 on Saturday to 10:00 on Sunday only 23 hours
    // pass, because the clocks go forward in between.
    const QDateTime saturday = at(zurich, 2006, 3, 25, 10);
    EXPECT_EQ(saturday.msecsTo(dateByAddingInterval(Calendar(zurich), QVTFCalendarIntervalDay, 1, saturday)),
              23 * kHour);
}

TEST(CalendarInterval, AddingMoreThanTheCalendarHoldsGivesNoDate)
{
    const QDateTime date = utc(2006, 3, 15);
    // Relies on the enumerators running without gaps from week to day. The extreme counts would
    // overflow when converted to smaller units, as with three months to a quarter, and must end in
    // an invalid date instead of a wrapped one.
    for (int t = QVTFCalendarIntervalWeek; t <= QVTFCalendarIntervalDay; ++t) {
        EXPECT_FALSE(dateByAddingInterval(Calendar(), type(t), std::numeric_limits<qint64>::max(), date).isValid()) << t;
        EXPECT_FALSE(dateByAddingInterval(Calendar(), type(t), std::numeric_limits<qint64>::min(), date).isValid()) << t;
    }
    // This count fits easily into 64 bits, so it is the range of the calendar that has to stop it.
    EXPECT_FALSE(dateByAddingInterval(Calendar(), QVTFCalendarIntervalYear, 1'000'000'000, date).isValid());
}

// Only completed intervals count, and the sign follows the direction. 15 January to 14 February is
// 0 months and one day more makes 1. Three weeks hold one two-week interval, and the way back
// gives -1, not -2, so the division drops the remainder towards zero. 31 January to 28 February
// counts as a full month because adding a month gives that very day.
TEST(CalendarInterval, Counting)
{
    struct Case
    {
        int type;
        QDateTime from, to;
        qint64 expected;
    };
    const Case cases[] = {
        {QVTFCalendarIntervalMonth, utc(2006, 1, 15), utc(2006, 2, 14), 0},
        {QVTFCalendarIntervalMonth, utc(2006, 1, 15), utc(2006, 2, 15), 1},
        {QVTFCalendarIntervalMonth, utc(2006, 2, 15), utc(2006, 1, 15), -1},
        {QVTFCalendarIntervalMonth, utc(2006, 1, 31), utc(2006, 2, 28), 1},
        {QVTFCalendarIntervalTwoWeeks, utc(2006, 3, 1), utc(2006, 3, 22), 1},
        {QVTFCalendarIntervalTwoWeeks, utc(2006, 3, 22), utc(2006, 3, 1), -1},
        {QVTFCalendarIntervalTwoWeeks, utc(2006, 3, 1), utc(2006, 3, 29), 2},
        {QVTFCalendarIntervalWeek, utc(2006, 3, 1), utc(2006, 3, 21, 23), 2},
        {QVTFCalendarIntervalQuarter, utc(2006, 1, 15), utc(2006, 6, 20), 1},
        {QVTFCalendarIntervalQuarter, utc(2006, 6, 20), utc(2006, 1, 15), -1},
        {QVTFCalendarIntervalQuarter, utc(2006, 1, 15), utc(2006, 7, 15), 2},
        {QVTFCalendarIntervalYear, utc(2004, 2, 29), utc(2006, 2, 28), 2},
        {QVTFCalendarIntervalYear, utc(2006, 3, 15), utc(2007, 3, 14, 23), 0},
        {QVTFCalendarIntervalDay, utc(2006, 3, 15, 12), utc(2006, 3, 16, 11), 0},
        {QVTFCalendarIntervalDay, utc(2006, 3, 15, 12), utc(2006, 3, 10, 12), -5},
        {6, utc(2006, 1, 1), utc(2007, 1, 1), 0},
    };
    const Calendar calendar;
    for (const Case &c : cases)
        EXPECT_EQ(numberOfIntervals(calendar, type(c.type), c.from, c.to), c.expected)
            << c.type << " " << c.from.toString().toStdString() << " -> " << c.to.toString().toStdString();

    // A 23-hour day still counts as one day.
    const QTimeZone newYork = zone("America/New_York");
    EXPECT_EQ(numberOfIntervals(Calendar(newYork), QVTFCalendarIntervalDay, at(newYork, 2007, 3, 10, 12),
                                at(newYork, 2007, 3, 12, 12)),
              2);
    // Without a valid start there is nothing to measure, and the count is 0.
    EXPECT_EQ(numberOfIntervals(calendar, QVTFCalendarIntervalDay, QDateTime(), utc(2006, 1, 1)), 0);
}

// Two in the morning UTC on the 16th is still nine in the evening of the 15th in New York, so the
// same pair of dates is one day there and two in UTC. An invalid date matches no day.
TEST(CalendarInterval, SameDay)
{
    const QDateTime late = utc(2006, 3, 16, 2);
    const QDateTime evening = utc(2006, 3, 15, 20);
    EXPECT_FALSE(date(Calendar(), late, evening));
    EXPECT_TRUE(date(Calendar(zone("America/New_York")), late, evening));
    EXPECT_FALSE(date(Calendar(), late, QDateTime()));
}

// --- unit helpers -------------------------------------------------------------

TEST(CalendarUnitHelpers, Quarters)
{
    const Calendar calendar;
    EXPECT_EQ(qvtfMonthsPerQuarter(calendar), 3);
    // Each quarter is tried near its edges, where a wrong division of the month would show first.
    // The invalid date below yields kQVTFNotFound instead of a quarter.
    const std::pair<QDateTime, qint64> quarters[] = {
        {utc(2006, 1, 1), 1}, {utc(2006, 3, 31, 23), 1}, {utc(2006, 4, 1), 2}, {utc(2006, 9, 30), 3}, {utc(2006, 12, 31), 4}};
    for (const auto &[day, quarter] : quarters)
        EXPECT_EQ(qvtfQuarterForDate(calendar, day), quarter) << day.toString().toStdString();
    EXPECT_EQ(qvtfQuarterForDate(calendar, QDateTime()), kQVTFNotFound);

    // The index counts quarters from the first one of 1970, so early 2006 is 36 * 4 = 144. Before
    // 1970 it rounds down: the last quarter of 1969 is -1 and the one before is -2. Cutting
    // towards zero would merge the quarters on both sides of the epoch.
    const std::pair<QDateTime, qint64> indexes[] = {
        {utc(1970, 1, 1), 0}, {utc(1970, 3, 31, 23), 0}, {utc(1970, 4, 1), 1},
        {utc(2006, 3, 15), 144}, {utc(1969, 12, 31), -1}, {utc(1969, 10, 1), -1}, {utc(1969, 9, 30), -2},
    };
    for (const auto &[day, index] : indexes)
        EXPECT_EQ(qvtfQuartersForDateSince1970(calendar, day), index) << day.toString().toStdString();

    // The last evening of a quarter belongs to it wherever the calendar is.
    const QTimeZone newYork = zone("America/New_York");
    // Ten in the evening on 31 March in New York is already 1 April in UTC, so reading the month
    // in UTC would give 145 here.
    EXPECT_EQ(qvtfQuartersForDateSince1970(Calendar(newYork), at(newYork, 2006, 3, 31, 22)), 144);
    EXPECT_EQ(qvtfQuartersForDateSince1970(Calendar(newYork), at(newYork, 2006, 4, 1, 0)), 145);
}

// Quarters are counted by the boundaries crossed, unlike the other units: 31 March to 1 April is 1
// quarter although only a day passes, while 15 January to 14 February is 0 months. For the other
// units an unfinished one is dropped, so a day and 1:59 hours make 25 hours.
TEST(CalendarUnitHelpers, IntervalsInUnits)
{
    // The rows with unhandled units fail a check before they return 0; the recorder takes those
    // reports.
    RecordedFailures expected;
    const Calendar calendar;
    struct Case
    {
        CalendarUnit unit;
        QDateTime from, to;
        qint64 expected;
    };
    const Case cases[] = {
        {CalendarUnit::Quarter, utc(2006, 3, 31), utc(2006, 4, 1), 1},
        {CalendarUnit::Quarter, utc(2006, 4, 1), utc(2006, 3, 31), -1},
        {CalendarUnit::Quarter, utc(1969, 12, 15), utc(1970, 1, 15), 1},
        {CalendarUnit::Month, utc(2006, 1, 15), utc(2006, 2, 14), 0},
        {CalendarUnit::Week, utc(2006, 3, 1), utc(2006, 3, 22), 3},
        {CalendarUnit::Day, utc(2006, 3, 1), utc(2006, 2, 1), -28},
        {CalendarUnit::Hour, utc(2006, 3, 1), utc(2006, 3, 2, 1, 59), 25},
        {CalendarUnit::Second, utc(2006, 3, 1), utc(2006, 3, 1, 0, 1, 1), 61},
        {CalendarUnit::Year, utc(2000, 6, 1), utc(2006, 5, 31), 5},
        // Units the helpers do not handle count nothing.
        {CalendarUnit::WeekOfMonth, utc(2006, 3, 1), utc(2006, 3, 22), 0},
        {CalendarUnit::DayOfYear, utc(2006, 3, 1), utc(2006, 3, 22), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qvtfIntervalInCalendarUnit(calendar, c.unit, c.from, c.to), c.expected) << mirvo::calendarUnitValue(c.unit);
}

// A weekday step moves by single days, from the 15th to the 18th for three, and a weekday ordinal
// step by a whole week. Quarters clamp to the end of a short month in both directions. An
// unhandled unit is reported and the date comes back as it was.
TEST(CalendarUnitHelpers, AddingUnits)
{
    RecordedFailures expected;
    const Calendar calendar;
    struct Case
    {
        qint64 count;
        CalendarUnit unit;
        QDateTime date, expected;
    };
    const Case cases[] = {
        {1, CalendarUnit::Quarter, utc(2006, 11, 30), utc(2007, 2, 28)},
        {-1, CalendarUnit::Quarter, utc(2006, 5, 31), utc(2006, 2, 28)},
        {1, CalendarUnit::Second, utc(2006, 12, 31, 23, 59, 59), utc(2007, 1, 1)},
        {2, CalendarUnit::Week, utc(2006, 3, 15), utc(2006, 3, 29)},
        {1, CalendarUnit::WeekdayOrdinal, utc(2006, 3, 15), utc(2006, 3, 22)},
        {1, CalendarUnit::Month, utc(2006, 1, 31), utc(2006, 2, 28)},
        {3, CalendarUnit::Weekday, utc(2006, 3, 15), utc(2006, 3, 18)},
        // Units the helpers do not handle leave the date as it is.
        {1, CalendarUnit::WeekOfYear, utc(2006, 3, 15), utc(2006, 3, 15)},
        {1, CalendarUnit::YearForWeekOfYear, utc(2006, 3, 15), utc(2006, 3, 15)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qvtfDateByAddingInterval(calendar, c.count, c.unit, c.date), c.expected) << mirvo::calendarUnitValue(c.unit);
}

// Rounding up leaves a date on a boundary alone, but a single second past it leads to the next
// one: 1 March at 00:00:01 goes up to 1 April. Down and up are therefore equal exactly for dates
// on a boundary.
TEST(CalendarUnitHelpers, RoundingToUnits)
{
    const Calendar calendar;
    struct Case
    {
        QDateTime date;
        CalendarUnit unit;
        QDateTime down, up;
    };
    const Case cases[] = {
        {utc(2006, 3, 15, 10, 30), CalendarUnit::Day, utc(2006, 3, 15), utc(2006, 3, 16)},
        {utc(2006, 3, 15), CalendarUnit::Day, utc(2006, 3, 15), utc(2006, 3, 15)},
        {utc(2006, 3, 15, 10, 30), CalendarUnit::Week, utc(2006, 3, 12), utc(2006, 3, 19)},
        {utc(2006, 3, 15, 10, 30), CalendarUnit::Month, utc(2006, 3, 1), utc(2006, 4, 1)},
        {utc(2006, 3, 1), CalendarUnit::Month, utc(2006, 3, 1), utc(2006, 3, 1)},
        {utc(2006, 3, 1, 0, 0, 1), CalendarUnit::Month, utc(2006, 3, 1), utc(2006, 4, 1)},
        {utc(2006, 5, 15), CalendarUnit::Quarter, utc(2006, 4, 1), utc(2006, 7, 1)},
        {utc(2006, 12, 31), CalendarUnit::Year, utc(2006, 1, 1), utc(2007, 1, 1)},
        {utc(2006, 3, 15, 10, 30), CalendarUnit::Hour, utc(2006, 3, 15, 10), utc(2006, 3, 15, 11)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qvtfDateByRoundingDateDownToCalendarUnit(calendar, c.date, c.unit), c.down) << c.date.toString().toStdString();
        EXPECT_EQ(qvtfDateByRoundingDateUpToCalendarUnit(calendar, c.date, c.unit), c.up) << c.date.toString().toStdString();
    }

    // Up to the next day over a 23-hour day.
    const QTimeZone zurich = zone("Europe/Zurich");
    // Midnight on 26 March plus 24 hours would be 01:00 on the 27th, because the clocks go forward
    // that day. The next day has to be found through the calendar.
    EXPECT_EQ(qvtfDateByRoundingDateUpToCalendarUnit(Calendar(zurich), at(zurich, 2006, 3, 26, 1), CalendarUnit::Day),
              at(zurich, 2006, 3, 27));
    EXPECT_FALSE(qvtfDateByRoundingDateDownToCalendarUnit(calendar, QDateTime(), CalendarUnit::Day).isValid());
    EXPECT_FALSE(qvtfDateByRoundingDateUpToCalendarUnit(calendar, QDateTime(), CalendarUnit::Day).isValid());
}

TEST(CalendarUnitHelpers, DatesAtAnInterval)
{
    const Calendar calendar;
    using List = QList<QDateTime>;
    // The walk begins at first or second, as startWithFirst says, and heads for the other
    // boundary, forwards or backwards in time. Aligned dates after the start snap to the beginning
    // of their unit. The ascending flag only sets the order of the finished list.
    struct Case
    {
        const char *name;
        qint64 step;
        bool aligned;
        CalendarUnit unit;
        QDateTime first, second;
        bool startWithFirst, ascending;
        List expected;
    };
    // An aligned walk ends at or beyond the far boundary: up to 10 April it still adds 1 May, and
    // going back to 15 January it adds 1 January. Plain steps build on the previous result, so
    // once 31 January has become 28 February, the later dates stay on the 28th.
    const Case cases[] = {
        {"aligned months", 1, true, CalendarUnit::Month, utc(2006, 1, 15), utc(2006, 4, 10), true, true,
         {utc(2006, 1, 15), utc(2006, 2, 1), utc(2006, 3, 1), utc(2006, 4, 1), utc(2006, 5, 1)}},
        {"plain months keep clamping", 1, false, CalendarUnit::Month, utc(2006, 1, 31), utc(2006, 4, 28), true, true,
         {utc(2006, 1, 31), utc(2006, 2, 28), utc(2006, 3, 28), utc(2006, 4, 28)}},
        {"aligned months backwards", 1, true, CalendarUnit::Month, utc(2006, 4, 10), utc(2006, 1, 15), true, true,
         {utc(2006, 1, 1), utc(2006, 2, 1), utc(2006, 3, 1), utc(2006, 4, 1), utc(2006, 4, 10)}},
        {"starting with the second, descending", 2, false, CalendarUnit::Day, utc(2006, 3, 7), utc(2006, 3, 1), false,
         false, {utc(2006, 3, 7), utc(2006, 3, 5), utc(2006, 3, 3), utc(2006, 3, 1)}},
        {"quarters", 1, true, CalendarUnit::Quarter, utc(2006, 2, 10), utc(2006, 8, 1), true, true,
         {utc(2006, 2, 10), utc(2006, 4, 1), utc(2006, 7, 1), utc(2006, 10, 1)}},
        {"equal boundaries", 1, true, CalendarUnit::Day, utc(2006, 3, 1), utc(2006, 3, 1), true, true, {utc(2006, 3, 1)}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qvtfDatesAtInterval(calendar, c.step, c.aligned, c.unit, c.first, c.second, c.startWithFirst, c.ascending),
                  c.expected)
            << c.name;
    }
}

// Covers inputs with which the walk could not start, could not advance or would grow far too long.
// A missing boundary, a step of zero and an oversized range return an empty list.
TEST(CalendarUnitHelpers, DatesAtAnIntervalRefuseWhatCannotEnd)
{
    RecordedFailures expected;
    const Calendar calendar;
    EXPECT_TRUE(qvtfDatesAtInterval(calendar, 1, true, CalendarUnit::Day, QDateTime(), utc(2006, 1, 1), true, true).isEmpty());
    EXPECT_TRUE(qvtfDatesAtInterval(calendar, 0, false, CalendarUnit::Day, utc(2006, 1, 1), utc(2006, 2, 1), true, true).isEmpty());
    // An unhandled unit cannot move the date: the list stops at the start.
    EXPECT_EQ(qvtfDatesAtInterval(calendar, 1, false, CalendarUnit::WeekOfMonth, utc(2006, 1, 1), utc(2006, 2, 1), true, true),
              QList<QDateTime>{utc(2006, 1, 1)});
    // Seconds over a century would need billions of dates.
    EXPECT_TRUE(qvtfDatesAtInterval(calendar, 1, false, CalendarUnit::Second, utc(1900, 1, 1), utc(2000, 1, 1), true, true).isEmpty());
}

// Gives how many of the small unit fit into the large one that holds the date, as a fraction where
// they don't divide evenly. For February 2006 the divisors are 28, the days of that month, and 90,
// those of its quarter. An unsupported small unit or an invalid date gives 0.
TEST(CalendarUnitHelpers, MaximumValueOfUnit)
{
    // The large unit is measured at its real length, so the days of the clock changes have 23 and
    // 25 hours. A day as the small unit counts as 24 hours, which makes the autumn day 25 / 24 of
    // a day.
    const QTimeZone zurich = zone("Europe/Zurich");
    struct Case
    {
        Calendar calendar;
        CalendarUnit small, large;
        QDateTime date;
        double expected;
    };
    const Case cases[] = {
        {Calendar(), CalendarUnit::Day, CalendarUnit::Month, utc(2008, 2, 10), 29},
        {Calendar(), CalendarUnit::Day, CalendarUnit::Year, utc(2008, 2, 10), 366},
        {Calendar(), CalendarUnit::Day, CalendarUnit::Week, utc(2008, 2, 10), 7},
        {Calendar(), CalendarUnit::Week, CalendarUnit::Year, utc(2006, 2, 10), 365.0 / 7},
        {Calendar(), CalendarUnit::Month, CalendarUnit::Year, utc(2006, 2, 10), 365.0 / 28},
        {Calendar(), CalendarUnit::Quarter, CalendarUnit::Year, utc(2006, 2, 10), 365.0 / 90},
        {Calendar(), CalendarUnit::Minute, CalendarUnit::Hour, utc(2006, 2, 10), 60},
        {Calendar(), CalendarUnit::Second, CalendarUnit::Day, utc(2006, 2, 10), 86400},
        {Calendar(zurich), CalendarUnit::Hour, CalendarUnit::Day, at(zurich, 2006, 3, 26, 12), 23},
        {Calendar(zurich), CalendarUnit::Hour, CalendarUnit::Day, at(zurich, 2006, 10, 29, 12), 25},
        {Calendar(zurich), CalendarUnit::Day, CalendarUnit::Day, at(zurich, 2006, 10, 29, 12), 25.0 / 24},
        {Calendar(), CalendarUnit::Weekday, CalendarUnit::Week, utc(2006, 2, 10), 0},
        {Calendar(), CalendarUnit::Day, CalendarUnit::Month, QDateTime(), 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(qvtfMaximumValueOfUnit(c.calendar, c.small, c.large, c.date), c.expected)
            << mirvo::calendarUnitValue(c.small) << " in " << mirvo::calendarUnitValue(c.large);
}

// Compares days and ignores the time, so 23:00 and 01:00 on one date are equal. An invalid date on
// either side gives -1, so in that case swapping the arguments doesn't flip the sign.
TEST(CalendarUnitHelpers, SameDayComparison)
{
    const Calendar calendar;
    EXPECT_EQ(qvtfDate(calendar, QDateTime(), utc(2006, 3, 15)), -1);
    EXPECT_EQ(qvtfDate(calendar, utc(2006, 3, 15), QDateTime()), -1);
    EXPECT_EQ(qvtfDate(calendar, utc(2006, 3, 15, 23), utc(2006, 3, 15, 1)), 0);
    EXPECT_EQ(qvtfDate(calendar, utc(2006, 3, 14, 23), utc(2006, 3, 15, 1)), -1);
    EXPECT_EQ(qvtfDate(calendar, utc(2006, 3, 16), utc(2006, 3, 15, 1)), 1);
}

// Orders units by the length they stand for: a week is larger than a day, an era larger than a
// year. Units outside the supported nine are reported and give 0, the same value as equality, so a
// 0 alone doesn't prove that two units match.
TEST(CalendarUnitHelpers, CompareUnits)
{
    RecordedFailures expected;
    using mirvo::CalendarUnits;
    struct Case
    {
        CalendarUnit first;
        CalendarUnits second;
        int expected;
    };
    const Case cases[] = {
        {CalendarUnit::Month, CalendarUnit::Year, -1},
        {CalendarUnit::Week, CalendarUnit::Day, 1},
        {CalendarUnit::Day, CalendarUnit::Day, 0},
        {CalendarUnit::Second, CalendarUnit::Era, -1},
        {CalendarUnit::Era, CalendarUnit::Year, 1},
        {CalendarUnit::Era, CalendarUnit::Era, 0},
        {CalendarUnit::Quarter, CalendarUnit::Month, 1},
        {CalendarUnit::Month, CalendarUnit::Quarter, -1},
        {CalendarUnit::Year, CalendarUnit::Era, -1},
        // Read as a set: any larger flag makes the second larger...
        {CalendarUnit::Day, CalendarUnit::Hour | CalendarUnit::Month, -1},
        {CalendarUnit::Day, CalendarUnit::Day | CalendarUnit::Hour, 1},
        // ...except for the year, where only the era flag alone counts.
        {CalendarUnit::Year, CalendarUnit::Era | CalendarUnit::Month, 1},
        // Outside the nine units.
        {CalendarUnit::Weekday, CalendarUnit::Year, 0},
        {CalendarUnit::WeekOfYear, CalendarUnit::Day, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTFCompareCalendarUnits(c.first, c.second), c.expected)
            << mirvo::calendarUnitValue(c.first) << " vs " << c.second.toInt();
}

// --- older date helpers -------------------------------------------------------

TEST(DateHelpers, CalendarDates)
{
    // The extra 750 ms make it visible that the conversion drops fractions of a second.
    const QDateTime plain = utc(2006, 3, 15, 23, 30, 15).addMSecs(750);
    const QDateTime calendar = calendarDate(plain);
    EXPECT_EQ(calendar.timeSpec(), Qt::TimeZone);
    EXPECT_EQ(calendar.timeZone(), QTimeZone::utc());
    EXPECT_EQ(calendar, utc(2006, 3, 15, 23, 30, 15)) << "whole seconds only";

    // Built directly and not with at(), which would turn it into UTC and lose the zone this test
    // is about.
    const QDateTime inZurich(QDate(2006, 3, 16), QTime(0, 30), zone("Europe/Zurich"));
    EXPECT_EQ(calendarDate(inZurich).timeZone(), inZurich.timeZone()) << "a calendar date is kept";
    EXPECT_FALSE(calendarDate(QDateTime()).isValid());

    // Each date's fields are read in its own zone.
    EXPECT_FALSE(sameDayAsDate(calendar, inZurich));
    EXPECT_TRUE(sameDayAsDate(calendarDate(inZurich), QDateTime(QDate(2006, 3, 16), QTime(23, 0), Qt::OffsetFromUTC, 3600)));
    EXPECT_TRUE(sameDayAsDate(calendar, calendarDate(utc(2006, 3, 15, 1))));

    EXPECT_EQ(monthAndYearFormat(calendar), QStringLiteral("3 2006"));
    EXPECT_EQ(monthFormat(calendar), QStringLiteral("3"));
    EXPECT_EQ(monthFormat(calendarDate(inZurich)), QStringLiteral("3"));
    // This moment is already January 2007 in UTC. The expected 12 2006 shows that month and year
    // are read with the date's own offset.
    EXPECT_EQ(monthAndYearFormat(calendarDate(QDateTime(QDate(2006, 12, 31), QTime(23, 0), Qt::OffsetFromUTC, -5 * 3600))),
              QStringLiteral("12 2006"));
    EXPECT_TRUE(monthAndYearFormat(QDateTime()).isEmpty());
}

TEST(DateHelpers, ShortTexts)
{
    // Month names and the order of the date fields depend on the current locale, so it has to be
    // set before any text is made.
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
    EXPECT_EQ(monthAndYearTextFormat(calendarDate(utc(2006, 3, 15))), QStringLiteral("Mar 2006"));
    EXPECT_EQ(monthAndYearTextFormat(calendarDate(utc(2006, 12, 1))), QStringLiteral("Dec 2006"));

    // The formatters follow the system time zone; noon UTC is the same day
    // nearly everywhere.
    const QDateTime noon = utc(2006, 3, 15, 12);
    // In a zone twelve or more hours ahead of UTC this noon falls on the next date. The fixed
    // texts would not match there, so the block below is skipped.
    const QDate localDay = noon.toTimeZone(QTimeZone::systemTimeZone()).date();
    if (localDay == QDate(2006, 3, 15)) {
        EXPECT_EQ(localizedShortFormatString(noon), QStringLiteral("3/15/06"));
        const QString withTime = localizedShortFormatWithTimeString(noon);
        EXPECT_TRUE(withTime.startsWith(QStringLiteral("3/15/06"))) << withTime.toStdString();
        EXPECT_TRUE(withTime.contains(QLatin1Char(':'))) << withTime.toStdString();
        // U+202F is the narrow no-break space that Unicode locale data may place before AM or PM;
        // the text must not contain it.
        EXPECT_FALSE(withTime.contains(QChar(0x202F))) << withTime.toStdString();
    }
    EXPECT_TRUE(localizedShortFormatString(QDateTime()).isEmpty());
    EXPECT_TRUE(localizedShortFormatWithTimeString(QDateTime()).isEmpty());
}

// --- reports of failed checks -------------------------------------------------


TEST(CalendarFailures, AreReportedThroughTheAssertionHandler)
{
    const Calendar calendar;
    const QDateTime day = utc(2006, 3, 15);
    // Each row wraps its call in a function object, because the calls differ in arguments and
    // return type. The lambdas refer to calendar and day, which outlive the table.
    struct Case
    {
        const char *name;
        std::function<void()> call;
        const char *assertion;
    };
    const Case cases[] = {
        {"rounding an unknown type", [&] { dateByRoundingDownDate(calendar, day, type(6)); }, "We would always have a date here"},
        {"counting in an unhandled unit", [&] { qvtfIntervalInCalendarUnit(calendar, CalendarUnit::WeekOfMonth, day, day); },
         "Unhandled Calendar Unit: 4096"},
        {"adding an unhandled unit", [&] { qvtfDateByAddingInterval(calendar, 1, CalendarUnit::DayOfYear, day); },
         "Unhandled Calendar Unit: 65536"},
        {"dates without a boundary",
         [&] { qvtfDatesAtInterval(calendar, 1, false, CalendarUnit::Day, day, QDateTime(), true, true); },
         "Valid boundary dates must be provided to compute dates in specified range"},
        {"comparing an unsupported unit", [&] { QVTFCompareCalendarUnits(CalendarUnit::Weekday, CalendarUnit::Day); },
         "Unsupported calendar unit in comparison: 512"},
    };
    for (const Case &c : cases) {
        // A new recorder for each row keeps earlier reports out of the list, so the comparison
        // proves exactly one report with exactly this text.
        RecordedFailures failures;
        c.call();
        ASSERT_EQ(failures.handler().assertions, QStringList{QString::fromLatin1(c.assertion)}) << c.name;
    }

    RecordedFailures failures;
    QVTFCompareCalendarUnits(CalendarUnit::Weekday, CalendarUnit::Day);
    ASSERT_EQ(failures.handler().contexts.size(), 1);
    // The file is expected without an extension and followed by a colon. The line number after it
    // is left unchecked, so edits to the library don't break the test.
    EXPECT_TRUE(failures.handler().contexts.first().contains(QLatin1String("at QVTFNSCalendar+Date:")))
        << failures.handler().contexts.first().toStdString();
}

// The counterpart of the failure tests: every known interval type, the specially counted quarter
// and the largest unit must pass without a report. The returned values are ignored, since the
// tables above check results.
TEST(CalendarFailures, KnownWorkReportsNothing)
{
    RecordedFailures failures;
    const Calendar calendar;
    for (int t = QVTFCalendarIntervalWeek; t <= QVTFCalendarIntervalDay; ++t)
        dateByRoundingDownDate(calendar, utc(2006, 3, 15, 10, 30), type(t));
    qvtfIntervalInCalendarUnit(calendar, CalendarUnit::Quarter, utc(2006, 1, 1), utc(2007, 1, 1));
    QVTFCompareCalendarUnits(CalendarUnit::Second, CalendarUnit::Era);
    EXPECT_TRUE(failures.handler().assertions.isEmpty()) << failures.handler().assertions.join(", ").toStdString();
}
