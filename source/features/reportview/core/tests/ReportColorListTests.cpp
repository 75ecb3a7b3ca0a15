/*
 * Checks how a colour list is read from text or from a file, and how its colours are then found by
 * key or by index. The tests go from accepted text through refused text and a missing file to the
 * palettes a report style uses. Two rules run through them: keys are ordered as strings, and an
 * index past the end wraps round to the start. Failures come back as an empty result plus an error
 * that carries a code and, for bad text, the line.
 */
#include "QVTReportColorList.h"
#include "QVTReportStyle.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ReportColorList, KeysSortAsPlainStringsAndIndexesWrap)
{
    mirvo::Error error;
    // Blank lines, tabs and spaces around an entry are accepted. The entries stand out of order,
    // and string order puts "10" before "2", so indexes 0, 1 and 2 give keys 1, 10 and 2.
    const auto list = QVTReportColorList::fromText(QStringLiteral("test"),
                                                   QStringLiteral("2 #000002\n\n10\t#00000a\n  1   #000001  \n"), &error);
    ASSERT_TRUE(list) << qPrintable(error.localizedDescription());
    EXPECT_EQ(list->keys(), (QStringList{"1", "10", "2"}));
    EXPECT_EQ(list->colorAtIndex(0), QColor(0, 0, 1));
    EXPECT_EQ(list->colorAtIndex(1), QColor(0, 0, 10));
    EXPECT_EQ(list->colorAtIndex(2), QColor(0, 0, 2));
    EXPECT_EQ(list->colorAtIndex(3), list->colorAtIndex(0));
    // An index turned into a signed number before the remainder would be -1 here and miss the
    // first colour.
    EXPECT_EQ(list->colorAtIndex(std::numeric_limits<quint64>::max()), list->colorAtIndex(0)); // 2^64-1 = 0 mod 3
    EXPECT_EQ(list->colorForKey(QStringLiteral("10")), QColor(0, 0, 10));
    // Only indexes wrap; an unknown key yields an invalid colour instead of a substitute.
    EXPECT_FALSE(list->colorForKey(QStringLiteral("3")).isValid());
}

TEST(ReportColorList, KeysMayHoldSpaces)
{
    // The colour is the last word of the line and the key is what stands before it, inner spaces
    // included. A caller that wants no error may pass null.
    const auto list = QVTReportColorList::fromText(QStringLiteral("test"), QStringLiteral("01 Deep Sea #102030\n"),
                                                   nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->keys(), QStringList{QStringLiteral("01 Deep Sea")});
    EXPECT_EQ(list->colorAtIndex(0), QColor(0x10, 0x20, 0x30));
}

TEST(ReportColorList, BrokenTextIsRefusedWithTheLine)
{
    const struct {
        const char *text;
        const char *line;
    } cases[] = {
        {"1 #000001\n2 #00000\n", "Line 2"},      // five digits
        {"1 #000001\n#000002\n", "Line 2"},       // no key
        {"1 000001\n", "Line 1"},                 // no hash
        {"1 #000001\n1 #000002\n", "Line 2"},     // a key twice
        {"1 #000001 trailing\n", "Line 1"},       // more after the colour
    };
    for (const auto &c : cases) {
        // A fresh error for each case, so that a message left by the case before cannot satisfy
        // the checks.
        mirvo::Error error;
        EXPECT_FALSE(QVTReportColorList::fromText(QStringLiteral("test"), QString::fromLatin1(c.text), &error))
            << c.text;
        EXPECT_EQ(error.domain(), QString::fromLatin1(kQVTReportColorListErrorDomain));
        EXPECT_EQ(error.code(), QVTReportColorListMalformed);
        EXPECT_TRUE(error.localizedDescription().startsWith(QLatin1String(c.line))) << c.text;
    }
}

TEST(ReportColorList, MissingFileIsAnErrorAndAnEmptyListStaysDrawable)
{
    QTemporaryDir dir;
    mirvo::Error error;
    EXPECT_FALSE(QVTReportColorList::fromFile(QStringLiteral("gone"), dir.filePath(QStringLiteral("gone")), &error));
    EXPECT_EQ(error.code(), QVTReportColorListUnreadable);

    const auto empty = QVTReportColorList::fromText(QStringLiteral("empty"), QStringLiteral("\n\n"), nullptr);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    // Text of blank lines alone is valid but leaves no count to take a remainder by, so index 7
    // gets the neutral colour.
    EXPECT_EQ(empty->colorAtIndex(7), QVTReportColorList::neutralColor());
}

// The shipped palettes: twelve distinct opaque colours each, in key order,
// so chart item 12 takes item 0's colour and item 25 item 1's.
TEST(ReportColorList, ShippedPalettesHoldTwelveDistinctColours)
{
    for (const QString &path : {QVTReportStyle::assetColorsResourcePath(), QVTReportStyle::liabilityColorsResourcePath()}) {
        mirvo::Error error;
        const auto list = QVTReportColorList::fromFile(path, path, &error);
        ASSERT_TRUE(list) << qPrintable(error.localizedDescription());
        // The count must be settled first: in a shorter list the indexes below would wrap and show
        // up as repeated colours.
        ASSERT_EQ(list->count(), 12) << qPrintable(path);
        QList<QRgb> seen;
        for (quint64 n = 0; n < 12; ++n) {
            EXPECT_FALSE(seen.contains(list->colorAtIndex(n).rgba())) << qPrintable(path) << " " << n;
            seen.append(list->colorAtIndex(n).rgba());
        }
    }
    const QVTReportStyle style;
    EXPECT_EQ(style.assetColor(12), style.assetColor(0));
    // 25 = 2 * 12 + 1, hence item 1. The comparison with item 2 that follows rules out a style
    // that gives one colour for everything.
    EXPECT_EQ(style.assetColor(25), style.assetColor(1));
    EXPECT_NE(style.assetColor(25), style.assetColor(2));
    EXPECT_EQ(style.liabilityColor(25), style.liabilityColor(1));
    // Index 11 is the last of twelve, so it must match the last key in sorted order.
    EXPECT_EQ(style.liabilityColor(11), style.liabilityColors().colorForKey(style.liabilityColors().keys().last()));
    // Assets and liabilities never share a colour, so a chart of both tells them apart.
    for (quint64 a = 0; a < 12; ++a) {
        for (quint64 l = 0; l < 12; ++l)
            EXPECT_NE(style.assetColor(a), style.liabilityColor(l)) << a << " " << l;
    }
}

} // namespace
