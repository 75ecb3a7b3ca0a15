/*
 * Checks how typed short dates are completed and read in several locales, how failures and minimum
 * dates are reported, and how ISO 8601 and localized date text is written. Most date tests get
 * their formatter from lenientFormatter, which pins the zone to UTC unless told otherwise and
 * today to 15 March 2026, so that input such as "5" has one right answer on any day and machine.
 * Expected instants come from utc(). Tests that look at logged text create a LogCapture before the
 * formatter, because messages are only collected while the capture lives. The default minimum date
 * is shared by the whole class, so the test that sets it also clears it.
 */
#include "base/QVTFDateFormatter.h"
#include "base/QVTFISO8601.h"
#include "base/XNSDate.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QStringList>
#include <QTimeZone>

#include <thread>
#include <vector>

using mirvo::DateFormatter;
using mirvo::Locale;

namespace {

const QTimeZone kUtc = QTimeZone::utc();
// Supplies the month and year that partial input leaves out. The day is the 15th, so the cases
// that type "5" also show that a day already past stays in the current month and does not move to
// April.
const QDate kToday(2026, 3, 15);

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), kUtc);
}

// The formatter takes the class-wide default minimum when it is constructed, so a default set
// after this call has no effect on the formatter returned. No minimum is set here; tests that need
// one set it on their own copy.
QVTFDateFormatter lenientFormatter(const char *locale, const QTimeZone &zone = kUtc)
{
    QVTFDateFormatter f{Locale(QString::fromLatin1(locale))};
    f.setTimeZone(zone);
    f.setToday(kToday);
    return f;
}

// Collects what the formatter logs while it lives.
class LogCapture
{
public:
    // The list is shared by all captures, so it is emptied before the handler goes in; otherwise
    // messages of an earlier test could satisfy a contains() check. For the same reason a second
    // capture made while one lives would wipe what the first collected.
    LogCapture() { s_messages.clear(); m_previous = qInstallMessageHandler(&LogCapture::handler); }
    // Puts back the handler found at construction, so captures must end in the reverse order of
    // their creation.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList messages() const { return s_messages; }

private:
    // Qt takes a plain function pointer as message handler, so this has to be static and has no
    // instance to write to. That is why the list is static as well. It appends without a lock and
    // so expects one logging thread at a time.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { s_messages << message; }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Patterns that begin with the month or the day are recognized and come with a short date
// formatter. Patterns that begin with the year are not, and the formatter pointer is then null.
TEST(QVTFDateFormatterFormatInfo, OrderOfTheLocalesShortPattern)
{
    const struct
    {
        const char *locale;
        bool recognized;
        bool monthFirst;
    } cases[] = {
        {"en_US", true, true},  {"en_CA", true, true},   {"en_GB", true, false},
        {"de_DE", true, false}, {"fr_FR", true, false},  {"th_TH", true, false},
        {"ja_JP", false, false}, {"sv_SE", false, false}, {"ko_KR", false, false},
    };
    for (const auto &c : cases) {
        const QVTFDateFormatter f = lenientFormatter(c.locale);
        EXPECT_EQ(f.isRecognized(), c.recognized) << c.locale;
        EXPECT_EQ(f.shortDateFormatter() != nullptr, c.recognized) << c.locale;
        // For year-first locales there is no short formatter to dereference and no month or day
        // order to compare, so the false in their monthFirst column is only a filler.
        if (c.recognized) {
            EXPECT_EQ(f.isMonthFirst(), c.monthFirst) << c.locale;
            EXPECT_TRUE(f.shortDateFormatter()->isLenient()) << c.locale;
        }
    }
}

TEST(QVTFDateFormatterFormatInfo, UnrecognizedPatternIsLogged)
{
    // Installed before the formatter exists, so a message logged while the locale is being set up
    // is caught too.
    LogCapture log;
    const QVTFDateFormatter f = lenientFormatter("sv_SE");
    // Looks for one entry in the list, so other messages may be logged beside it; the joined list
    // is printed when the entry is absent.
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Unrecognized date format string y-MM-dd")))
        << log.messages().join(QLatin1Char('|')).toStdString();
}

TEST(QVTFDateFormatterFormatInfo, StylesAndPatterns)
{
    QVTFDateFormatter f{Locale(QStringLiteral("en_US"))};
    EXPECT_EQ(f.dateStyle(), DateFormatter::Style::Short) << "a new formatter reads short dates";
    // Without a class-wide default the minimum is an invalid date, which stands for no lower
    // limit.
    EXPECT_EQ(f.minimunDate(), QDateTime());

    f.setDateStyle(DateFormatter::Style::None);
    EXPECT_EQ(f.dateStyle(), DateFormatter::Style::Short) << "no style at all falls back to short";
    EXPECT_EQ(f.dateFormat(), QStringLiteral("M/d/yy"));

    // An explicit pattern replaces the one that came from the style.
    f.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(f.dateFormat(), QStringLiteral("yyyy-MM-dd"));

    // A pattern given up front is kept, and partial input is still completed.
    QVTFDateFormatter patterned(QStringLiteral("dd MMM yyyy"), false);
    // The locale is set after the pattern on purpose: it must supply the order for partial input
    // without replacing the pattern.
    patterned.setLocale(Locale(QStringLiteral("en_US")));
    patterned.setTimeZone(kUtc);
    patterned.setToday(kToday);
    EXPECT_EQ(patterned.dateFormat(), QStringLiteral("dd MMM yyyy"));
    EXPECT_EQ(patterned.dateFromString(QStringLiteral("05 Mar 2026")), utc(2026, 3, 5));
    // "5" does not fit "dd MMM yyyy", so the day is completed with March 2026 from the pinned
    // today, even though the pattern names the month in letters.
    EXPECT_EQ(patterned.dateFromString(QStringLiteral("5")), utc(2026, 3, 5));
    EXPECT_TRUE(patterned.isMonthFirst());

    // Changing the locale changes the order partial input is read in.
    patterned.setLocale(Locale(QStringLiteral("de_DE")));
    EXPECT_FALSE(patterned.isMonthFirst());
    // Read day first, "1503" splits into day 15 and month 03. Month first it would ask for a
    // fifteenth month.
    EXPECT_EQ(patterned.dateFromString(QStringLiteral("1503")), utc(2026, 3, 15));
}

// Compares the completed text itself, before any date is read from it. A missing month is taken
// from today and padded to two places, so "5" gives " 3/5/2026" in en_US and "5/ 3/2026" in en_GB,
// while typed digits stay as typed.
TEST(QVTFDateFormatterCompletion, PartialInputFromToday)
{
    const struct
    {
        const char *locale;
        const char *typed;
        // Digits without separators are split in the locale's order: "315" becomes 3 and 15 month
        // first, "311" becomes 31 and 1 day first. In "12312" the fifth digit already starts the
        // year, so no year is added. Other separators such as "-", "." or "x" come out as "/", and
        // text without digits leaves just "/2026".
        const char *completed;
    } cases[] = {
        {"en_US", "5", " 3/5/2026"},     {"en_US", "5/", " 3/5/2026"},     {"en_US", "45", "4/5/2026"},
        {"en_US", "315", "3/15/2026"},   {"en_US", "1231", "12/31/2026"},  {"en_US", "3/15", "3/15/2026"},
        {"en_US", "12312", "12/31/2"},   {"en_US", "3-15", "3/15/2026"},   {"en_US", "3/15/", "3/15/2026"},
        {"en_US", "3/15/2", "3/15/2"},   {"en_US", "3x1", "3/1/2026"},     {"en_US", "abc", "/2026"},
        {"en_US", "3/15/09 junk", "3/15/09 junk"},
        {"en_GB", "5", "5/ 3/2026"},     {"en_GB", "1503", "15/03/2026"},  {"en_GB", "153", "15/3/2026"},
        {"en_GB", "5/", "5/ 3/2026"},    {"de_DE", "15.3.", "15/3/2026"},  {"de_DE", "4", "4/ 3/2026"},
        {"de_DE", "311", "31/1/2026"},
    };
    for (const auto &c : cases) {
        const QVTFDateFormatter f = lenientFormatter(c.locale);
        EXPECT_EQ(f.completedText(QString::fromLatin1(c.typed)), QString::fromLatin1(c.completed))
            << c.locale << " '" << c.typed << "'";
    }
}

TEST(QVTFDateFormatterCompletion, YearOfTheLocalesCalendar)
{
    // th_TH counts years in the Buddhist era: 2026 is 2569 there.
    const QVTFDateFormatter f = lenientFormatter("th_TH");
    // Completion writes the year in the locale's calendar and reading has to undo that: 2569 - 543
    // = 2026. If only one side used the era, the date would land centuries away.
    EXPECT_EQ(f.completedText(QStringLiteral("5")), QStringLiteral("5/ 3/2569"));
    EXPECT_EQ(f.dateFromString(QStringLiteral("5")), utc(2026, 3, 5));
}

// Follows typed text all the way to an instant. Reading is lenient: February 2026 has 28 days, so
// "2/30/26" runs two days over and becomes 2 March. A one-digit year is read as two digits, "9" as
// 2009, and "60" falls in 1960.
TEST(QVTFDateFormatterParse, TypedDatesAcrossLocales)
{
    const struct
    {
        const char *locale;
        const char *typed;
        QDateTime expected; // invalid: no date
    } cases[] = {
        // Month first.
        {"en_US", "5", utc(2026, 3, 5)},
        {"en_US", "5/", utc(2026, 3, 5)},
        {"en_US", "45", utc(2026, 4, 5)},
        {"en_US", "315", utc(2026, 3, 15)},
        {"en_US", "1231", utc(2026, 12, 31)},
        {"en_US", "3/15", utc(2026, 3, 15)},
        {"en_US", "12/31/9", utc(2009, 12, 31)},
        {"en_US", "12/31/09", utc(2009, 12, 31)},
        {"en_US", "1/2/60", utc(1960, 1, 2)},
        {"en_US", "12/31/2009", utc(2009, 12, 31)},
        {"en_US", "2/30/26", utc(2026, 3, 2)},
        {"en_US", "  3/15/26", utc(2026, 3, 15)},
        {"en_US", "", QDateTime()},
        {"en_US", "abc", QDateTime()},
        {"en_US", "//", QDateTime()},
        // Day first.
        {"en_GB", "5", utc(2026, 3, 5)},
        {"en_GB", "1503", utc(2026, 3, 15)},
        {"en_GB", "153", utc(2026, 3, 15)},
        {"en_GB", "15/3", utc(2026, 3, 15)},
        {"en_GB", "31/12/9", utc(2009, 12, 31)},
        {"en_GB", "25.12.2025", utc(2025, 12, 25)},
        {"de_DE", "1503", utc(2026, 3, 15)},
        {"de_DE", "5", utc(2026, 3, 5)},
        {"de_DE", "15.3.", utc(2026, 3, 15)},
        {"de_DE", "24.12.25", utc(2025, 12, 24)},
        {"de_DE", "24-12-2025", utc(2025, 12, 24)},
        // Year first: only the locale's own form reads, nothing is completed.
        {"ja_JP", "2026/03/05", utc(2026, 3, 5)},
        {"ja_JP", "5", QDateTime()},
        {"ja_JP", "3/5", QDateTime()},
        {"sv_SE", "2026-03-05", utc(2026, 3, 5)},
        {"sv_SE", "5", QDateTime()},
        {"sv_SE", "0305", QDateTime()},
    };
    for (const auto &c : cases) {
        const QVTFDateFormatter f = lenientFormatter(c.locale);
        // Two invalid QDateTime values compare equal, so the same check covers the rows that
        // expect no date.
        EXPECT_EQ(f.dateFromString(QString::fromUtf8(c.typed)), c.expected) << c.locale << " '" << c.typed << "'";
    }
}

TEST(QVTFDateFormatterParse, CompletedDatesAreDaysOfTheFormattersZone)
{
    const QTimeZone tokyo("Asia/Tokyo");
    const QVTFDateFormatter f = lenientFormatter("en_US", tokyo);
    const QDateTime date = f.dateFromString(QStringLiteral("5"));
    EXPECT_EQ(date, QDateTime(QDate(2026, 3, 5), QTime(0, 0), tokyo));
    // Midnight in Tokyo is nine hours ahead of UTC, so 5 March 00:00 there is 4 March 15:00 UTC. A
    // formatter that completed the day in UTC would be off by those nine hours.
    EXPECT_EQ(date.toUTC(), utc(2026, 3, 4, 15));
}

TEST(QVTFDateFormatterParse, RealTodayByDefault)
{
    // Built without lenientFormatter, because setToday must not be called here.
    QVTFDateFormatter f{Locale(QStringLiteral("en_GB"))};
    f.setTimeZone(kUtc);
    // The date is read on both sides of the call, since midnight at a month's end may pass in
    // between. Either month is then accepted. Day 1 is typed because it exists in whatever month
    // the test runs.
    const QDate before = QDate::currentDate();
    const QDate date = f.dateFromString(QStringLiteral("1")).date();
    const QDate after = QDate::currentDate();
    EXPECT_EQ(date.day(), 1);
    EXPECT_TRUE((date.month() == before.month() && date.year() == before.year())
                || (date.month() == after.month() && date.year() == after.year()))
        << date.toString(Qt::ISODate).toStdString();
}

TEST(QVTFDateFormatterParse, FailureReportsAFormattingError)
{
    LogCapture log;
    const QVTFDateFormatter f = lenientFormatter("en_US");
    // Starts out valid, so the check below proves that a failed read overwrites the caller's date
    // with an invalid one.
    QDateTime date = utc(2000, 1, 1);
    mirvo::Error error;
    EXPECT_FALSE(f.getObjectValue(&date, QStringLiteral("abc"), nullptr, &error));
    EXPECT_FALSE(date.isValid());
    EXPECT_EQ(error.domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(error.code(), 2048);
    // The message holds the completed text, the text as typed and the pattern, so "abc" appears
    // along with the "/2026" it was turned into.
    EXPECT_TRUE(log.messages().contains(QStringLiteral("invalid date /2026, original abc, format M/d/yy")))
        << log.messages().join(QLatin1Char('|')).toStdString();

    // A success leaves no stale error behind.
    mirvo::Error clean;
    EXPECT_TRUE(f.getObjectValue(&date, QStringLiteral("5"), nullptr, &clean));
    EXPECT_TRUE(clean.isNull());
}

// The range is both input and output: it names the part of the text to read and comes back as the
// part that was used, counted in the caller's characters and not in the text rewritten for
// parsing.
TEST(QVTFDateFormatterParse, RangeIsReportedInTheCallersText)
{
    const QVTFDateFormatter f = lenientFormatter("en_US");
    const struct
    {
        const char *text;
        mirvo::TextRange in;
        QDateTime expected;
        // "12/31/9" is read as "12/31/09", eight characters, but must be reported as the seven the
        // caller has. For "3/15/26 more" the length shrinks from 12 to the 7 characters of the
        // date. The "x 5" row is completed to a longer text that has no counterpart in the
        // caller's, so its range stays.
        mirvo::TextRange out;
    } cases[] = {
        // The "0" read into the year is not counted.
        {"12/31/9", {0, 7}, utc(2009, 12, 31), {0, 7}},
        {"on 12/31/9", {3, 7}, utc(2009, 12, 31), {3, 7}},
        {"12/31/9 and 4", {0, 7}, utc(2009, 12, 31), {0, 7}},
        {"3/15/26 more", {0, 12}, utc(2026, 3, 15), {0, 7}},
        // Completed text leaves the range as given.
        {"x 5", {2, 1}, utc(2026, 3, 5), {2, 1}},
    };
    for (const auto &c : cases) {
        QDateTime date;
        // getObjectValue writes through the pointer, so each row works on a copy.
        mirvo::TextRange range = c.in;
        EXPECT_TRUE(f.getObjectValue(&date, QString::fromLatin1(c.text), &range, nullptr)) << c.text;
        EXPECT_EQ(date, c.expected) << c.text;
        EXPECT_EQ(range, c.out) << c.text << " " << range.location << "+" << range.length;
    }

    QDateTime date;
    mirvo::TextRange range{0, 3};
    EXPECT_FALSE(f.getObjectValue(&date, QStringLiteral("abc"), &range, nullptr));
    // A failed read leaves the range alone. The extra parentheses keep the macro from splitting
    // its argument at the comma inside the braces.
    EXPECT_EQ(range, (mirvo::TextRange{0, 3}));
}

TEST(QVTFDateFormatterMinimum, DatesBeforeTheMinimumAreRefused)
{
    QVTFDateFormatter f = lenientFormatter("en_US");
    f.setMinimunDate(utc(2000, 1, 1));

    QDateTime date;
    mirvo::Error error;
    // The text is a well-formed date and is read in full; only the comparison with the minimum
    // makes the call fail.
    EXPECT_FALSE(f.getObjectValue(&date, QStringLiteral("12/31/1999"), nullptr, &error));
    EXPECT_EQ(date, utc(1999, 12, 31)) << "the date read is still handed out";
    EXPECT_EQ(error.domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(error.code(), 2048);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Invalid date"));
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("Dates before Jan 1, 2000 are not allowed."));
    EXPECT_TRUE(error.localizedRecoverySuggestion().isEmpty());
    // dateFromString has no error to hand back, so a refused date has to come out invalid here,
    // unlike in getObjectValue above.
    EXPECT_FALSE(f.dateFromString(QStringLiteral("12/31/1999")).isValid());

    // Also when nobody asks for the date or the error.
    EXPECT_FALSE(f.getObjectValue(nullptr, QStringLiteral("12/31/1999"), nullptr, nullptr));

    // The minimum itself is accepted.
    error = mirvo::Error();
    EXPECT_TRUE(f.getObjectValue(&date, QStringLiteral("1/1/2000"), nullptr, &error));
    EXPECT_EQ(date, utc(2000, 1, 1));
    EXPECT_TRUE(error.isNull());

    // Completed dates are checked too.
    f.setMinimunDate(utc(2026, 3, 10));
    // "5" is completed to 5 March 2026, five days before the minimum, while "10" lands exactly on
    // it and passes.
    EXPECT_FALSE(f.dateFromString(QStringLiteral("5")).isValid());
    EXPECT_EQ(f.dateFromString(QStringLiteral("10")), utc(2026, 3, 10));
}

TEST(QVTFDateFormatterMinimum, ReasonNamesTheMinimumInTheFormattersLocale)
{
    QVTFDateFormatter f = lenientFormatter("de_DE");
    f.setMinimunDate(utc(2000, 1, 1));
    mirvo::Error error;
    EXPECT_FALSE(f.getObjectValue(nullptr, QStringLiteral("31.12.1999"), nullptr, &error));
    // Only the date inside the sentence follows the locale; the sentence itself stays in English.
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("Dates before 01.01.2000 are not allowed."));
}

// The class-wide default is copied into a formatter at construction. The formatter built before it
// was set keeps no minimum, and the one built after keeps its minimum when the default is cleared.
TEST(QVTFDateFormatterMinimum, ClassWideDefault)
{
    EXPECT_FALSE(QVTFDateFormatter::defaultMinimunDate().isValid()) << "nothing sets it";
    const QVTFDateFormatter before = lenientFormatter("en_US");

    QVTFDateFormatter::setDefaultMinimunDate(utc(1969, 9, 1, 7, 59, 49));
    const QVTFDateFormatter after = lenientFormatter("en_US");
    // Cleared before any check runs, so a failing expectation cannot leave the default behind for
    // later tests.
    QVTFDateFormatter::setDefaultMinimunDate(QDateTime());

    EXPECT_FALSE(before.minimunDate().isValid());
    EXPECT_EQ(after.minimunDate(), utc(1969, 9, 1, 7, 59, 49));
    EXPECT_FALSE(after.dateFromString(QStringLiteral("8/31/1969")).isValid());
    EXPECT_EQ(after.dateFromString(QStringLiteral("9/2/1969")), utc(1969, 9, 2));
}

TEST(QVTFDateFormatterRobustness, ArbitraryTextNeverCrashes)
{
    // Runs far longer than a date, numbers too large for a year, half of a surrogate pair, digits
    // outside ASCII and a null character. No particular result is expected, only that the outputs
    // agree with each other.
    const QString inputs[] = {
        QString(5000, QLatin1Char('9')),
        QString(5000, QLatin1Char('/')),
        QStringLiteral("9/9/9/9/9/9/9/9"),
        QStringLiteral("99999999999999999999/1/1"),
        QString(QChar(0xDC00)) + QStringLiteral("5"),
        QStringLiteral("\u0665"), // ARABIC-INDIC DIGIT FIVE
        QStringLiteral("3/15/\u0669"),
        QString(1, QChar(0)),
    };
    // Collects the messages so that the long inputs do not flood the test output.
    LogCapture quiet;
    for (const char *locale : {"en_US", "de_DE", "ja_JP", "ar_EG"}) {
        const QVTFDateFormatter f = lenientFormatter(locale);
        for (const QString &text : inputs) {
            mirvo::TextRange range{0, text.size()};
            QDateTime date;
            const bool read = f.getObjectValue(&date, text, &range, nullptr);
            // These formatters have no minimum, so success and a valid date must go together. With
            // a minimum, a refused date would be valid while the call returns false.
            EXPECT_EQ(read, date.isValid());
            EXPECT_GE(range.location, 0);
            EXPECT_LE(range.location + range.length, text.size());
        }
    }
}

// The offset is subtracted to reach UTC: 10:00 at +0200 is 08:00, and 10:00 at -0530 is 15:30.
// Text without a zone, without a time or with anything after the zone gives an invalid date.
TEST(ISO8601, Reading)
{
    const struct
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2012-05-01T10:00:00Z", utc(2012, 5, 1, 10)},
        {"2012-05-01T10:00:00-0000", utc(2012, 5, 1, 10)},
        {"2012-05-01T10:00:00+0000", utc(2012, 5, 1, 10)},
        {"2012-05-01T10:00:00+0200", utc(2012, 5, 1, 8)},
        {"2012-05-01T10:00:00-0530", utc(2012, 5, 1, 15, 30)},
        {"1999-12-31T23:59:59+0100", utc(1999, 12, 31, 22, 59, 59)},
        {"2012-05-01", QDateTime()},
        {"2012-05-01T10:00:00", QDateTime()},
        {"2012-05-01T10:00:00+0200 and more", QDateTime()},
        {"Z", QDateTime()},
        {"", QDateTime()},
        {"not a date", QDateTime()},
    };
    for (const auto &c : cases) {
        const QDateTime date = qvtfDateFromISO8601String(QString::fromLatin1(c.text));
        EXPECT_EQ(date, c.expected) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(date.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch()) << c.text;
        }
    }
}

// The expected text is put together from the system zone, so the test holds wherever it runs. Only
// whole seconds are used, because the written form has no fractions and the round trip would lose
// them.
TEST(ISO8601, WritingInTheProcessZone)
{
    const QDateTime instants[] = {utc(2012, 5, 1, 10), utc(1999, 12, 31, 23, 59, 59), utc(2026, 7, 1, 0, 0, 1)};
    for (const QDateTime &instant : instants) {
        const QDateTime local = instant.toTimeZone(QTimeZone::systemTimeZone());
        // Asked for each instant, since summer time can give May, December and July different
        // offsets.
        const int offset = local.offsetFromUtc();
        // The sign is printed on its own and the digits come from the absolute value. An offset of
        // -19800 seconds gives 5 hours and 30 minutes, "-0530"; dividing the negative number would
        // put a minus in both parts.
        const QString expected = local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
                                 + QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600,
                                                     std::abs(offset) % 3600 / 60);
        EXPECT_EQ(qvtfISO8601StringFromDate(instant), expected);
        EXPECT_EQ(qvtfISO8601String(instant), expected);
        EXPECT_EQ(qvtfDateFromISO8601String(expected), instant);
    }
    EXPECT_TRUE(qvtfISO8601String(QDateTime()).isEmpty());
}

TEST(ISO8601, SharedFormatterAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    // Each thread counts in its own element, so no lock is needed, and the main thread reads the
    // counts only after joining.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kRounds; ++i) {
                // The year and the second depend on the thread, so a result mixed up between
                // threads differs from the instant that went in. Days stop at 28 to exist in each
                // month.
                const QDateTime instant = utc(2000 + t, 1 + i % 12, 1 + i % 28, i % 24, i % 60, t);
                if (qvtfDateFromISO8601String(qvtfISO8601String(instant)) != instant)
                    ++failures[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(LocalizedShortFormatString, ShortDateOfTheUsersLocale)
{
    // Takes the current locale just as the users of the function would, so the expectation follows
    // the machine's settings and no fixed text is needed.
    DateFormatter expected{Locale::current()};
    expected.setDateStyle(DateFormatter::Style::Short);
    const QDateTime instant = utc(2026, 3, 15, 12);
    const QString text = localizedShortFormatString(instant);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text, expected.format(instant));
    EXPECT_TRUE(localizedShortFormatString(QDateTime()).isEmpty());
}
