/*
 * Checks the low-level steps of an import: turning text into dates by a given format, and turning
 * raw bytes into text by finding their encoding. The date tests build a reader from a format, a
 * style and a fixed current day, and expect an empty optional for text that doesn't fit. The text
 * tests feed byte sequences straight to the decoder, then go through real files to see what a
 * failed read reports and leaves untouched. Tables of cases drive most of it, with the input
 * repeated in the failure message.
 */
#include "readers/QVTImportDateReader.h"
#include "readers/QVTImportProblem.h"
#include "readers/QVTImportTextReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Two-digit years are placed relative to this day. Fixing it keeps the expected years from
// shifting with the real date.
const QDate kToday(2026, 3, 15);

struct DateCase
{
    const char *format;
    QVTImportDateReader::Style style;
    const char *text;
    QDate expected; // invalid: nothing may be read
};

using Style = QVTImportDateReader::Style;

} // namespace

TEST(ImportDateReaderTests, ReadsOnlyWhatTheFormatDescribes)
{
    // Field width depends on the format: the pattern "y" takes both "2005" and "05", while "%y"
    // refuses "2005". Time fields are read but dropped from the date. With "M/d/yy" the text
    // "25/12/05" is refused, as there is no month 25, and day and month are not swapped to make it
    // fit.
    const DateCase cases[] = {
        {"M/d'yy", Style::Pattern, "1/ 5'01", QDate(2001, 1, 5)},
        {"M/d/yy", Style::Pattern, "12/25/99", QDate(1999, 12, 25)},
        {"M/d/y", Style::Pattern, "12/25/2005", QDate(2005, 12, 25)},
        {"d.M.y", Style::Pattern, "25.12.05", QDate(2005, 12, 25)},
        {"dd/MM/yyyy", Style::Pattern, " 03/04/2024 ", QDate(2024, 4, 3)},
        {"d MMM yyyy", Style::Pattern, "3 apr 2024", QDate(2024, 4, 3)},
        // Week years and days of the year are never meant: Y and D read as y and d.
        {"MM/DD/YY", Style::Pattern, "12/30/24", QDate(2024, 12, 30)},
        // Minutes where months were meant.
        {"dd/m/yy", Style::Pattern, "05/11/24", QDate(2024, 11, 5)},
        {"%d/%m/%y", Style::Percent, "25/12/05", QDate(2005, 12, 25)},
        {"%Y%m%d", Style::Percent, "20240115", QDate(2024, 1, 15)},
        {"%Y%m%d%H%M%S", Style::Percent, "20240115123000", QDate(2024, 1, 15)},
        {"%m/%d/%Y", Style::Percent, "1/5/2001", QDate(2001, 1, 5)},
        // No roll-over, no guessing, nothing trailing.
        {"d/M/yy", Style::Pattern, "13/45/05", QDate()},
        {"M/d/yy", Style::Pattern, "2/29/23", QDate()},
        {"M/d/yy", Style::Pattern, "25/12/05", QDate()},
        {"M/d/yy", Style::Pattern, "12-25-05", QDate()},
        {"M/d/yy", Style::Pattern, "12/25/05x", QDate()},
        {"M/d/yy", Style::Pattern, "", QDate()},
        {"%Y%m%d", Style::Percent, "2024011", QDate()},
        {"%d/%m/%y", Style::Percent, "25/12/2005", QDate()},
        {"M/d", Style::Pattern, "12/25", QDate()},
    };
    for (const DateCase &c : cases) {
        const QVTImportDateReader reader(QString::fromLatin1(c.format), c.style, kToday);
        const std::optional<QDate> date = reader.date(QString::fromLatin1(c.text));
        if (c.expected.isValid()) {
            // Stops the test before the dereference below when nothing was read.
            ASSERT_TRUE(date.has_value()) << c.format << " " << c.text;
            EXPECT_EQ(*date, c.expected) << c.format << " " << c.text;
        } else {
            // The message is built only when the check fails, which means there is a date, so
            // dereferencing it here is fine.
            EXPECT_FALSE(date.has_value()) << c.format << " " << c.text << " gave " << date->toString().toStdString();
        }
    }
}

TEST(ImportDateReaderTests, TwoDigitYearsFallFromEightyYearsBackToNineteenAhead)
{
    const QVTImportDateReader reader(QStringLiteral("M/d/yy"), Style::Pattern, kToday);
    // With 2026 as the current year the window runs from 1946 to 2045. The texts 45 and 46 sit on
    // its two edges: 45 is 19 years ahead, and 46 would be 20 ahead, so it falls back to 1946.
    const std::pair<const char *, int> years[] = {{"1/1/05", 2005}, {"1/1/99", 1999}, {"1/1/45", 2045},
                                                  {"1/1/46", 1946}, {"1/1/26", 2026}, {"1/1/00", 2000}};
    for (const auto &[text, year] : years)
        EXPECT_EQ(reader.date(QString::fromLatin1(text))->year(), year) << text;
}

TEST(ImportDateReaderTests, MinimumDateAndTimesInAZone)
{
    QVTImportDateReader reader(QStringLiteral("%Y%m%d%H%M%S"), Style::Percent, kToday);
    const QTimeZone newYork("America/New_York");
    // New York moves to daylight time on this very day, at two in the morning. Half past twelve is
    // thus four hours behind UTC, giving 16:30; the winter offset would give 17:30.
    const std::optional<QDateTime> noon = reader.dateTime(QStringLiteral("20250309123000"), newYork);
    ASSERT_TRUE(noon.has_value());
    EXPECT_EQ(noon->toUTC(), QDateTime(QDate(2025, 3, 9), QTime(16, 30), QTimeZone::utc()));
    // Hour 24 and minute 60 are refused, not carried over into the next day.
    EXPECT_FALSE(reader.dateTime(QStringLiteral("20250309246000"), newYork).has_value());

    reader.setMinimumDate(QDate(1901, 1, 1));
    EXPECT_FALSE(reader.date(QStringLiteral("18991231000000")).has_value());
    // The minimum itself is still accepted; only earlier days are turned away.
    EXPECT_TRUE(reader.date(QStringLiteral("19010101000000")).has_value());

    // A format without a year can't give a full date, and the reader says so before any text is
    // read.
    EXPECT_FALSE(QVTImportDateReader(QStringLiteral("M/d"), Style::Pattern).isValid());
    EXPECT_TRUE(QVTImportDateReader(QStringLiteral("%d.%m.%Y"), Style::Percent).isValid());
}

TEST(ImportTextReaderTests, DetectsEachEncodingBanksWrite)
{
    struct Case
    {
        QByteArray bytes;
        const char *encoding;
        QString text;
    };
    const QString cafe = QStringLiteral("Caf\u00E9 cr\u00E8me");
    QByteArray utf16le;
    QByteArray utf16be;
    // Writes each 16-bit unit in both byte orders: é, U+00E9, becomes E9 00 in little-endian and
    // 00 E9 in big-endian.
    for (const QChar c : cafe) {
        utf16le += char(c.unicode() & 0xFF);
        utf16le += char(c.unicode() >> 8);
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    // A byte order mark decides the encoding and is left out of the text. UTF-16 has to be
    // recognised without one too, and plain ASCII or empty input counts as UTF-8.
    const Case cases[] = {
        {QByteArray("\xEF\xBB\xBF") + cafe.toUtf8(), "UTF-8", cafe},
        {cafe.toUtf8(), "UTF-8", cafe},
        {QByteArray("plain"), "UTF-8", QStringLiteral("plain")},
        {QByteArray("\xFF\xFE") + utf16le, "UTF-16LE", cafe},
        {QByteArray("\xFE\xFF") + utf16be, "UTF-16BE", cafe},
        {utf16le, "UTF-16LE", cafe},
        {utf16be, "UTF-16BE", cafe},
        // "Café crème" in Windows-1252 read as Mac Roman would say "CafÈ crËme".
        {QByteArray("Caf\xE9 cr\xE8me"), "windows-1252", cafe},
        // The same letters in Mac Roman read as Windows-1252 give no accented letter.
        {QByteArray("Caf\x8E cr\x8Fme"), "macintosh", cafe},
        // A byte Windows-1252 leaves undefined can only be Mac Roman.
        {QByteArray("\x81"), "macintosh", QStringLiteral("\u00C5")},
        {QByteArray(), "UTF-8", QString()},
    };
    for (const Case &c : cases) {
        const QVTImportText read = qvtImportTextFromData(c.bytes);
        // Hex in the message, since many of these bytes can't be printed.
        EXPECT_EQ(read.encoding, QString::fromLatin1(c.encoding)) << c.bytes.toHex().toStdString();
        EXPECT_EQ(read.text, c.text) << c.bytes.toHex().toStdString();
    }
}

TEST(ImportTextReaderTests, FileErrorsLeaveTheResultAlone)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.qif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("!Type:Bank\n");
    file.close();

    // Filled beforehand so that a failed read that wrote to the result would be noticed.
    QVTImportText result{QStringLiteral("untouched"), QString()};
    mirvo::Error error;
    EXPECT_FALSE(qvtReadImportTextFile(folder.filePath(QStringLiteral("missing.qif")), &result, &error));
    EXPECT_EQ(error.code(), 260);
    EXPECT_EQ(error.domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(result.text, QStringLiteral("untouched"));

    ASSERT_TRUE(qvtReadImportTextFile(path, &result, &error));
    EXPECT_EQ(result.text, QStringLiteral("!Type:Bank\n"));

    if (::geteuid() != 0) { // root reads every file
        // Removes every permission, so the file exists but can't be opened. That must give a
        // different code, 257, from the 260 of a missing file.
        file.setPermissions(QFileDevice::Permissions());
        EXPECT_FALSE(qvtReadImportTextFile(path, &result, &error));
        EXPECT_EQ(error.code(), 257);
    }
    // Ties the named code to the literal string "date"; changing the constant's value makes the
    // two problems differ.
    EXPECT_EQ(QVTImportProblem({3, QVTImportProblemCode::Date, QStringLiteral("13/45/05")}),
              QVTImportProblem({3, QStringLiteral("date"), QStringLiteral("13/45/05")}));
}
