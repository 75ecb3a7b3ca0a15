/*
 * Checks how an import file's name picks a reader and how its bytes become text. Tables of cases
 * run each file name down both roads, the import command and the file path, then write sample
 * bytes to a temporary file and read them back through readFile. Later tests take single steps of
 * that route by themselves: byte order marks, the way from text back to bytes, a file that is not
 * there, and encoding names. The tests share no state, so their order does not matter.
 */
#include "routing/QVTImportFileRoute.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace QVTImportFileRoute;

struct RouteCase
{
    const char *fileName;
    Reader importCommand;
    Reader filePath;
};

// The import command needs the whole last extension to match, while the path road only needs it to
// contain a known name; case counts for neither. So "old.qif2" gives None and QIF, and
// "statement.qfx.txt" is judged by "txt" alone and goes to TCF by path.
const RouteCase kRouteCases[] = {
    {"bank.qif", Reader::QIF, Reader::QIF},
    {"BANK.QIF", Reader::QIF, Reader::QIF},
    {"bank.Qif", Reader::QIF, Reader::QIF},
    {"statement.ofx", Reader::QFX, Reader::QFX},
    {"statement.QFX", Reader::QFX, Reader::QFX},
    {"statement.qfx.txt", Reader::None, Reader::TCF},
    {"export.csv", Reader::CSV, Reader::CSV},
    {"lines.tcf", Reader::TCF, Reader::TCF},
    {"lines.TXT", Reader::None, Reader::TCF},
    {"receipt.PDF", Reader::None, Reader::None},
    {"noextension", Reader::None, Reader::None},
    // Containment: the by-path road takes extensions that only hold the name.
    {"old.qif2", Reader::None, Reader::QIF},
    {"download.xofx", Reader::None, Reader::QFX},
    {"table.csvx", Reader::None, Reader::CSV},
};

TEST(ImportFileRoute, readerByRoadAndExtension)
{
    for (const RouteCase &c : kRouteCases) {
        const QString path = QStringLiteral("/tmp/") + QString::fromLatin1(c.fileName);
        EXPECT_EQ(readerForRoad(Road::ImportCommand, path), c.importCommand) << c.fileName;
        EXPECT_EQ(readerForRoad(Road::FilePath, path), c.filePath) << c.fileName;
    }
}

// Ties the panel's list to the reader choice: an extension listed without a reader would offer
// files that the command then cannot read.
TEST(ImportFileRoute, everyPanelExtensionHasAReader)
{
    for (const QString &extension : importPanelExtensions())
        EXPECT_NE(readerForImportCommand(QStringLiteral("a.") + extension), Reader::None) << extension.toStdString();
}

struct ReadCase
{
    const char *name;
    QByteArray bytes;
    Road road;
    Encoding expected;
    QString text;
};

TEST(ImportFileRoute, bothRoadsReadThroughTheImportTextReader)
{
    const QString cafe = QStringLiteral("Caf\u00E9 12.50");
    QByteArray utf16le("\xFF\xFE", 2);
    QByteArray utf16be("\xFE\xFF", 2);
    // Each character is split into its two bytes, so é (U+00E9) becomes E9 00 in one array and 00
    // E9 in the other. One unit per character is enough for this text.
    for (const QChar ch : cafe) {
        const char lo = char(ch.unicode() & 0xFF);
        const char hi = char(ch.unicode() >> 8);
        utf16le.append(lo).append(hi);
        utf16be.append(hi).append(lo);
    }
    // The blank after 8E also ends the hex escape, which would otherwise take in any hex digits
    // that follow.
    const QByteArray macRoman("Caf\x8E 12.50");
    // Mac Roman reads any byte: this Windows-1252 text was read "CafÈ".
    const QByteArray windows1252("Caf\xE9 12.50");
    const QByteArray utf8 = cafe.toUtf8();
    // The expected text has no mark in it, so the reader must drop these three bytes.
    const QByteArray utf8Bom = QByteArray("\xEF\xBB\xBF") + utf8;

    const ReadCase cases[] = {
        {"plain UTF-8, command", utf8, Road::ImportCommand, Encoding::UTF8, cafe},
        {"plain UTF-8, by path", utf8, Road::FilePath, Encoding::UTF8, cafe},
        {"UTF-8 mark, by path", utf8Bom, Road::FilePath, Encoding::UTF8, cafe},
        {"UTF-8 mark, command", utf8Bom, Road::ImportCommand, Encoding::UTF8, cafe},
        {"UTF-16LE mark, command", utf16le, Road::ImportCommand, Encoding::UTF16LittleEndian, cafe},
        {"UTF-16LE mark, by path", utf16le, Road::FilePath, Encoding::UTF16LittleEndian, cafe},
        {"UTF-16BE mark, by path", utf16be, Road::FilePath, Encoding::UTF16BigEndian, cafe},
        {"Mac Roman, command", macRoman, Road::ImportCommand, Encoding::MacRoman, cafe},
        {"Mac Roman, by path", macRoman, Road::FilePath, Encoding::MacRoman, cafe},
        {"Windows-1252, command", windows1252, Road::ImportCommand, Encoding::Windows1252, cafe},
        {"Windows-1252, by path", windows1252, Road::FilePath, Encoding::Windows1252, cafe},
        {"UTF-16LE by its NULs", utf16le.mid(2), Road::FilePath, Encoding::UTF16LittleEndian, cafe},
    };
    QTemporaryDir dir;
    for (const ReadCase &c : cases) {
        const QString path = dir.filePath(QStringLiteral("file.qif"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        ReadText read;
        mirvo::Error error;
        ASSERT_TRUE(readFile(path, c.road, &read, &error)) << c.name;
        EXPECT_EQ(read.encoding, c.expected) << c.name;
        EXPECT_EQ(read.text, c.text) << c.name;
    }
}

TEST(ImportFileRoute, detectionKnowsOnlyByteOrderMarks)
{
    EXPECT_EQ(detectedEncoding("plain text"), std::nullopt);
    // The literal is split because "a" is a hex digit and would join the escape before it; the
    // length of 4 keeps the final zero byte.
    EXPECT_EQ(detectedEncoding(QByteArray("\xFF\xFE" "a\0", 4)), Encoding::UTF16LittleEndian);
    EXPECT_FALSE(decodedText("plain text", Encoding::Detected).has_value());
}

TEST(ImportFileRoute, textGoesBackToBytesReplacingWhatTheEncodingLacks)
{
    EXPECT_EQ(lossyData(QStringLiteral("Caf\u00E9 \u20AC"), Encoding::ASCII), QByteArray("Caf? ?"));
    EXPECT_EQ(lossyData(QStringLiteral("Caf\u00E9"), Encoding::MacRoman), QByteArray("Caf\x8E"));
    // U+1F600 takes the surrogates D83D and DE00, so with the "a" there are three units of two
    // bytes, low byte first.
    EXPECT_EQ(lossyData(QStringLiteral("a\U0001F600"), Encoding::UTF16LittleEndian),
              QByteArray("a\0\x3D\xD8\x00\xDE", 6));
    EXPECT_EQ(lossyData(QStringLiteral("x"), Encoding::Detected), std::nullopt);
}

TEST(ImportFileRoute, aMissingFileIsAnErrorAndReadsNothing)
{
    QTemporaryDir dir;
    // Filled beforehand, so that the check of the text shows a failed read leaves the caller's
    // result alone.
    ReadText read{QStringLiteral("untouched"), Encoding::ASCII};
    mirvo::Error error;
    EXPECT_FALSE(readFile(dir.filePath(QStringLiteral("gone.qif")), Road::FilePath, &read, &error));
    EXPECT_EQ(error.code(), 260);
    EXPECT_EQ(read.text, QStringLiteral("untouched"));
}

TEST(ImportFileRoute, encodingsGoByTheirConvertersNames)
{
    for (const Encoding encoding : {Encoding::UTF8, Encoding::UTF16LittleEndian, Encoding::UTF16BigEndian,
                                    Encoding::ASCII, Encoding::MacRoman, Encoding::Windows1252})
        EXPECT_EQ(encodingForName(encodingName(encoding)), encoding);
    EXPECT_EQ(encodingForName(QStringLiteral("KOI8-R")), std::nullopt);
    EXPECT_EQ(readText("Caf\xE9").text, QStringLiteral("Caf\u00E9"));
}

} // namespace
