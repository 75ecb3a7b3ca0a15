/*
 * Checks DateFormatter's patterns, writing, parsing, time zones and calendars against dates built
 * in UTC. Most tests obtain a formatter from the `formatter` helper, set what they vary and
 * compare with a literal. Parsing is covered through `dateFromString`, which takes the whole text,
 * `parse`, which moves a position, and `getObjectValue`, which narrows a range and fills an Error.
 * Several expected texts come from ICU's locale data and can change along with it.
 */
#include "locale/DateFormatter.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using mirvo::DateFormatter;
using mirvo::Locale;

namespace {

// A fixed zone keeps the expected texts independent of the machine the tests run on.
const QTimeZone kUtc = QTimeZone::utc();

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), kUtc);
}

// Strict unless asked otherwise, so a test that wants ICU's tolerant reading has to pass `lenient`
// explicitly.
DateFormatter formatter(const char *locale, const char *pattern, bool lenient = false)
{
    DateFormatter result{Locale(QString::fromLatin1(locale))};
    result.setTimeZone(kUtc);
    result.setDateFormat(QString::fromLatin1(pattern));
    result.setLenient(lenient);
    return result;
}

} // namespace

TEST(DateFormatterPattern, ShortDatePatternPerLocale)
{
    // These orders decide how partial dates are completed; a change in the
    // ICU data would silently change what people's typing means.
    const struct
    {
        const char *locale;
        const char *pattern;
    } cases[] = {
        {"en_US", "M/d/yy"}, {"en_GB", "dd/MM/y"}, {"de_DE", "dd.MM.yy"},
        {"ja_JP", "y/MM/dd"}, {"sv_SE", "y-MM-dd"}, {"fr_FR", "dd/MM/y"},
    };
    for (const auto &c : cases) {
        // `shortDatePattern` is static and needs only a locale, so no formatter is configured
        // here.
        EXPECT_EQ(DateFormatter::shortDatePattern(Locale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.pattern))
            << c.locale;
    }
}

TEST(DateFormatterPattern, StylesAndCustomPatterns)
{
    // Without a style or a pattern the formatter writes an empty string and reads nothing, even a
    // text that en_US would accept.
    DateFormatter f{Locale(QStringLiteral("en_US"))};
    EXPECT_EQ(f.dateStyle(), DateFormatter::Style::None);
    EXPECT_TRUE(f.dateFormat().isEmpty());
    EXPECT_TRUE(f.format(utc(2026, 3, 15)).isEmpty()) << "no style writes nothing";
    EXPECT_FALSE(f.dateFromString(QStringLiteral("3/15/26")).isValid());

    f.setDateStyle(DateFormatter::Style::Short);
    EXPECT_EQ(f.dateFormat(), QStringLiteral("M/d/yy"));

    // A custom pattern replaces the text returned by `dateFormat` but leaves the stored styles as
    // they were.
    f.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(f.dateFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(f.dateStyle(), DateFormatter::Style::Short) << "a pattern leaves the styles alone";

    // Setting one style rebuilds the pattern from both. The Short date style kept from before
    // supplies "M/d/yy" and the time style adds the hour; what stands between them is not pinned.
    f.setTimeStyle(DateFormatter::Style::Short);
    EXPECT_NE(f.dateFormat(), QStringLiteral("yyyy-MM-dd")) << "a style replaces the pattern";
    EXPECT_TRUE(f.dateFormat().startsWith(QStringLiteral("M/d/yy"))) << f.dateFormat().toStdString();
    EXPECT_TRUE(f.dateFormat().contains(QLatin1Char('h'))) << f.dateFormat().toStdString();

    EXPECT_TRUE(DateFormatter::pattern(DateFormatter::Style::None, DateFormatter::Style::None, Locale()).isEmpty());
}

TEST(DateFormatterFormat, StylesInLocales)
{
    const struct
    {
        const char *locale;
        DateFormatter::Style style;
        const char *text;
    } cases[] = {
        {"en_US", DateFormatter::Style::Short, "3/15/26"},
        {"en_US", DateFormatter::Style::Medium, "Mar 15, 2026"},
        {"en_GB", DateFormatter::Style::Short, "15/03/2026"},
        {"de_DE", DateFormatter::Style::Short, "15.03.26"},
        {"de_DE", DateFormatter::Style::Medium, "15.03.2026"},
        {"ja_JP", DateFormatter::Style::Short, "2026/03/15"},
    };
    for (const auto &c : cases) {
        DateFormatter f{Locale(QString::fromLatin1(c.locale))};
        f.setTimeZone(kUtc);
        f.setDateStyle(c.style);
        // The time 23:30 is not part of the written text, so reading it back yields midnight of
        // that day in the formatter's zone.
        EXPECT_EQ(f.format(utc(2026, 3, 15, 23, 30)), QString::fromUtf8(c.text)) << c.locale;
        const QDateTime back = f.dateFromString(QString::fromUtf8(c.text));
        EXPECT_EQ(back, utc(2026, 3, 15)) << c.locale;
    }
}

TEST(DateFormatterFormat, InvalidDateWritesNothing)
{
    // An invalid QDateTime gives an empty string even though a pattern is set.
    const DateFormatter f = formatter("en_US", "yyyy-MM-dd");
    EXPECT_TRUE(f.format(QDateTime()).isEmpty());
}

TEST(DateFormatterTimeZone, WritesAndReadsInItsZone)
{
    DateFormatter f = formatter("en_US_POSIX", "yyyy-MM-dd HH:mm ZZZ");
    const QDateTime instant = utc(2026, 7, 1, 12, 0);

    // Summer time applies in July: Berlin is two hours ahead of UTC, so 12:00 becomes 14:00, and
    // New York four behind, so it becomes 08:00.
    f.setTimeZone(QTimeZone("Europe/Berlin"));
    EXPECT_EQ(f.format(instant), QStringLiteral("2026-07-01 14:00 +0200"));
    f.setTimeZone(QTimeZone("America/New_York"));
    EXPECT_EQ(f.format(instant), QStringLiteral("2026-07-01 08:00 -0400"));
    // A fixed offset ICU has no name for.
    f.setTimeZone(QTimeZone(5 * 3600 + 1800));
    // The offset of 5 * 3600 + 1800 seconds is five and a half hours, which moves 12:00 to 17:30.
    EXPECT_EQ(f.format(instant), QStringLiteral("2026-07-01 17:30 +0530"));

    // Text without an offset is read as wall-clock time in the zone.
    DateFormatter local = formatter("en_US_POSIX", "yyyy-MM-dd HH:mm");
    local.setTimeZone(QTimeZone("Europe/Berlin"));
    // Berlin is one hour ahead of UTC in January, so 09:00 on its clocks is 08:00 UTC.
    EXPECT_EQ(local.dateFromString(QStringLiteral("2026-01-10 09:00")), utc(2026, 1, 10, 8, 0));
    EXPECT_EQ(local.timeZone(), QTimeZone("Europe/Berlin"));
}

TEST(DateFormatterParse, LenientAndStrict)
{
    // Lenient reading carries extra days over: February 2026 has 28 days, so the 30th becomes 2
    // March. It also accepts other separators, but not a date with missing fields or text after
    // it. Trailing spaces pass even when strict, and "yy" takes a four-digit year in both modes.
    const struct
    {
        const char *pattern;
        const char *text;
        bool lenient;
        QDateTime expected; // invalid: refused
    } cases[] = {
        {"M/d/yy", "2/30/26", true, utc(2026, 3, 2)},
        {"M/d/yy", "2/30/26", false, QDateTime()},
        {"M/d/yy", "13/1/26", false, QDateTime()},
        {"dd.MM.yy", "15/03/2026", true, utc(2026, 3, 15)},
        {"dd.MM.yy", "15-03-26", true, utc(2026, 3, 15)},
        {"M/d/yy", "3/15/2026", false, utc(2026, 3, 15)},
        {"M/d/yy", "12/31/09", false, utc(2009, 12, 31)},
        {"M/d/yy", "5", true, QDateTime()},
        {"M/d/yy", "3/5", true, QDateTime()},
        {"M/d/yy", "", true, QDateTime()},
        {"M/d/yy", "3/15/26 trailing", true, QDateTime()},
        {"M/d/yy", "3/15/26  ", false, utc(2026, 3, 15)},
    };
    for (const auto &c : cases) {
        const DateFormatter f = formatter("en_US", c.pattern, c.lenient);
        // A refused text comes back as an invalid QDateTime, so one comparison serves accepted and
        // refused rows alike.
        EXPECT_EQ(f.dateFromString(QString::fromUtf8(c.text)), c.expected)
            << c.pattern << " '" << c.text << "' lenient " << c.lenient;
    }
}

TEST(DateFormatterParse, PositionMovesPastTheDate)
{
    const DateFormatter f = formatter("en_US", "M/d/yy");
    const QString text = QStringLiteral("on 3/5/26 at noon");
    // Index 3 is just past "on ". The date "3/5/26" has six characters, so a successful read
    // leaves the position at 9, on the space after it.
    qsizetype position = 3;
    const std::optional<QDateTime> date = f.parse(text, &position);
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, utc(2026, 3, 5));
    EXPECT_EQ(position, 9);

    position = 0;
    EXPECT_FALSE(f.parse(text, &position).has_value());
    EXPECT_EQ(position, 0) << "a failed read leaves the position alone";

    // Positions past the end or below zero are refused like unreadable text.
    position = text.size() + 5;
    EXPECT_FALSE(f.parse(text, &position).has_value());
    position = -1;
    EXPECT_FALSE(f.parse(text, &position).has_value());
}

TEST(DateFormatterParse, RangeIsNarrowedToWhatWasRead)
{
    const DateFormatter f = formatter("en_US", "M/d/yy");
    const QString text = QStringLiteral("xx12/31/09 and more");

    QDateTime date;
    mirvo::Error error;
    // A range is a start and a length. These twelve characters are "12/31/09 and", and on success
    // the length shrinks to the eight that form the date.
    mirvo::TextRange range{2, 12};
    ASSERT_TRUE(f.getObjectValue(&date, text, &range, &error));
    EXPECT_EQ(date, utc(2009, 12, 31));
    EXPECT_EQ(range, (mirvo::TextRange{2, 8}));
    EXPECT_TRUE(error.isNull());

    // The range bounds the read: unbounded, "091" would be the year 91.
    range = {2, 8};
    ASSERT_TRUE(f.getObjectValue(&date, QStringLiteral("xx12/31/091"), &range, nullptr));
    EXPECT_EQ(date, utc(2009, 12, 31));
    // One more character makes the year "091". Three digits are taken as written, so this is the
    // year 91 and not a two-digit year.
    range = {2, 9};
    ASSERT_TRUE(f.getObjectValue(&date, QStringLiteral("xx12/31/091"), &range, nullptr));
    // (Before 1582 ICU's calendar is Julian, unlike QDate: compare its fields.)
    EXPECT_EQ(f.calendarDate(date), (DateFormatter::CalendarDate{91, 12, 31}));

    // The four characters "xx12" hold no date. A failed read leaves the range as it was but resets
    // the date to invalid and fills the error.
    range = {0, 4};
    EXPECT_FALSE(f.getObjectValue(&date, text, &range, &error));
    EXPECT_EQ(range, (mirvo::TextRange{0, 4}));
    EXPECT_FALSE(date.isValid());
    EXPECT_EQ(error.domain(), QLatin1String(DateFormatter::kErrorDomain));
    EXPECT_EQ(error.code(), DateFormatter::kFormattingError);

    // Ranges outside the text are clamped, never read past its end.
    range = {100, 50};
    EXPECT_FALSE(f.getObjectValue(&date, text, &range, nullptr));
    // Clamping turns this into the whole text, which still fails because it begins with "xx"
    // rather than a date.
    range = {-3, 1000};
    EXPECT_FALSE(f.getObjectValue(&date, text, &range, nullptr));
}

TEST(DateFormatterParse, WholeTextWithoutRange)
{
    const DateFormatter f = formatter("en_US", "M/d/yy");
    // Starts out valid so that the check below can tell a date reset by the failure from one left
    // untouched.
    QDateTime date = utc(2000, 1, 1);
    mirvo::Error error;
    // Without a range the whole text has to be a date, so the final "x" is an error; with a range,
    // text after the date was merely left out.
    EXPECT_FALSE(f.getObjectValue(&date, QStringLiteral("3/15/26x"), nullptr, &error));
    EXPECT_FALSE(date.isValid());
    EXPECT_EQ(error.code(), DateFormatter::kFormattingError);
    EXPECT_FALSE(error.localizedDescription().isEmpty());
}

TEST(DateFormatterParse, TwoDigitYears)
{
    DateFormatter f = formatter("en_US", "M/d/yy");
    // ICU's window: 80 years back to 20 ahead of now.
    EXPECT_EQ(f.dateFromString(QStringLiteral("1/1/09")).date().year(), 2009);
    const QDateTime start = f.twoDigitStartDate();
    ASSERT_TRUE(start.isValid());
    // The window moves with the current date, so the start year is compared with a tolerance of
    // one.
    EXPECT_NEAR(start.date().year(), QDate::currentDate().year() - 80, 1);

    // The start date opens a window of a hundred years: from 1900 the year "50" is 1950, and from
    // 2000 it is 2050.
    f.setTwoDigitStartDate(utc(1900, 1, 1));
    EXPECT_EQ(f.dateFromString(QStringLiteral("1/1/50")).date().year(), 1950);
    f.setTwoDigitStartDate(utc(2000, 1, 1));
    EXPECT_EQ(f.dateFromString(QStringLiteral("1/1/50")).date().year(), 2050);
    EXPECT_EQ(f.twoDigitStartDate(), utc(2000, 1, 1));
    // Four digits are taken as written whatever the window.
    EXPECT_EQ(f.dateFromString(QStringLiteral("1/1/1850")).date().year(), 1850);

    // An invalid start date must leave two-digit years readable.
    f.setTwoDigitStartDate(QDateTime());
    EXPECT_EQ(f.dateFromString(QStringLiteral("1/1/09")).date().year(), 2009);
}

TEST(DateFormatterCalendar, FieldsInTheLocalesCalendar)
{
    const QDateTime instant = utc(2026, 3, 15, 12);
    DateFormatter gregorian{Locale(QStringLiteral("en_US"))};
    gregorian.setTimeZone(kUtc);
    EXPECT_EQ(gregorian.calendarDate(instant), (DateFormatter::CalendarDate{2026, 3, 15}));

    DateFormatter buddhist{Locale(QStringLiteral("th_TH"))};
    buddhist.setTimeZone(kUtc);
    buddhist.setDateStyle(DateFormatter::Style::Short);
    // The Thai locale counts years in the Buddhist era, 543 ahead: 2026 + 543 = 2569. Month and
    // day stay the same.
    EXPECT_EQ(buddhist.calendarDate(instant), (DateFormatter::CalendarDate{2569, 3, 15}));

    // The day depends on the zone: late on the 15th in UTC is the 16th in Tokyo.
    gregorian.setTimeZone(QTimeZone("Asia/Tokyo"));
    // Tokyo is nine hours ahead, so 20:00 on the 15th is 05:00 on the 16th.
    EXPECT_EQ(gregorian.calendarDate(utc(2026, 3, 15, 20)), (DateFormatter::CalendarDate{2026, 3, 16}));
    EXPECT_EQ(gregorian.calendarDate(QDateTime()), DateFormatter::CalendarDate{});
}

TEST(DateFormatterValue, CopiesAreIndependent)
{
    DateFormatter original = formatter("en_US", "M/d/yy");
    DateFormatter copy = original;
    // Both the pattern and the zone are changed on the copy; the checks on the original would fail
    // if the two shared either.
    copy.setDateFormat(QStringLiteral("yyyy"));
    copy.setTimeZone(QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(original.dateFormat(), QStringLiteral("M/d/yy"));
    EXPECT_EQ(original.format(utc(2026, 3, 15)), QStringLiteral("3/15/26"));
    // 20:00 UTC on 31 December is 05:00 on 1 January in Tokyo, so the copy writes the next year.
    EXPECT_EQ(copy.format(utc(2026, 12, 31, 20)), QStringLiteral("2027"));

    original = copy;
    EXPECT_EQ(original.dateFormat(), QStringLiteral("yyyy"));
}

TEST(DateFormatterRobustness, GarbageNeverCrashes)
{
    // Numbers too large for integer fields, an unpaired surrogate, a very long run of digits,
    // embedded NUL characters and a text of separators only.
    const QString inputs[] = {
        QStringLiteral("1/1/99999999999999999999"),
        QStringLiteral("99999999999/99999999999/99999999999"),
        QString(QChar(0xD800)) + QStringLiteral("/1/1"),
        QString(4096, QLatin1Char('1')),
        QString(3, QChar(0)),
        QStringLiteral("//////"),
    };
    // The last pattern is a single quote that opens a literal and does not close it, so a broken
    // pattern meets the same inputs, both strict and lenient.
    for (const char *pattern : {"M/d/yy", "yyyy-MM-dd'T'HH:mm:ssZZZ", "'"}) {
        for (bool lenient : {false, true}) {
            const DateFormatter f = formatter("en_US", pattern, lenient);
            for (const QString &text : inputs) {
                const QDateTime date = f.dateFromString(text);
                // Whatever ICU reads must be a real instant.
                if (date.isValid()) {
                    EXPECT_FALSE(f.format(date).isEmpty());
                }
            }
        }
    }
}
