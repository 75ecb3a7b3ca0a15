/*
 * Round-trips values through ClassicArchiver and ClassicUnarchiver, compares one written string
 * byte for byte with a fixed stream, and lists values the writer must refuse. Both classes report
 * through a mirvo::Error that stays null on success. Whatever the writer accepts has to be
 * readable by the reader, so accepted values are decoded again and refused ones are checked by
 * error code.
 */
#include "archive/ClassicArchiver.h"
#include "archive/ClassicUnarchiver.h"

#include <QVariantList>

#include <gtest/gtest.h>

#include <limits>

using namespace mirvo;

TEST(ClassicArchiverTest, WhatItWritesTheReaderGivesBack)
{
    const QVariantList strings{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    QString longText(300, QLatin1Char('x')); // a length past one byte and past the reference range
    const struct
    {
        const char *name;
        QVariant value;
        // Differs from `value` where the stream changes the type: 7 comes back as qint64, `true`
        // as qint64 1, and 1 << 40, which needs more than 32 bits, as the double 1099511627776.
        QVariant expected;
    } cases[] = {
        {"string", QStringLiteral("secret"), QStringLiteral("secret")},
        {"empty string", QString(), QString()},
        {"non-ASCII string", QString::fromUtf8("Kr\xc3\xa4mer \xe2\x82\xac"), QString::fromUtf8("Kr\xc3\xa4mer \xe2\x82\xac")},
        {"long string", longText, longText},
        {"small integer", 7, qint64(7)},
        {"negative one-byte edge", -110, qint64(-110)},
        {"first negative needing two bytes", -111, qint64(-111)},
        {"two-byte integer", 1000, qint64(1000)},
        {"four-byte integer", qint64(-2000000000), qint64(-2000000000)},
        {"integer past 32 bits", qint64(1) << 40, double(qint64(1) << 40)},
        {"double", 2.5, 2.5},
        {"boolean", true, qint64(1)},
        {"data", QByteArray("\x00\x01\xff", 3), QByteArray("\x00\x01\xff", 3)},
        {"empty data", QByteArray(""), QByteArray("")},
        {"array with repeated strings", strings, strings},
        {"mixed array", QVariantList{QStringLiteral("pw"), 3, QByteArray("z"), QVariantList{1.5}},
         QVariantList{QStringLiteral("pw"), qint64(3), QByteArray("z"), QVariantList{1.5}}},
        {"nil root", QVariant(), QVariant()},
    };
    for (const auto &c : cases) {
        Error error;
        const QByteArray archive = ClassicArchiver::archivedDataWithRootObject(c.value, &error);
        // Ends the test on failure, since decoding an empty archive would only add a second,
        // misleading error.
        ASSERT_TRUE(error.isNull()) << c.name << ": " << error.localizedDescription().toStdString();
        ASSERT_FALSE(archive.isEmpty()) << c.name;
        const QVariant back = ClassicUnarchiver::unarchiveObjectWithData(archive, &error);
        EXPECT_TRUE(error.isNull()) << c.name << ": " << error.localizedDescription().toStdString();
        EXPECT_EQ(back, c.expected) << c.name;
        // QVariant's == converts between numeric types, so an int 7 equals a qint64 7; the type
        // needs its own check.
        EXPECT_EQ(back.metaType(), c.expected.metaType()) << c.name;
    }
}

TEST(ClassicArchiverTest, WritesTheStreamOlderDocumentsHold)
{
    // Byte for byte what older documents kept for a password string.
    const QByteArray expected = QByteArray("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@", 19)
        + QByteArray("\x84\x84\x84\x08NSString\x01\x84\x84\x08NSObject\x00\x85", 26)
        + QByteArray("\x84\x01+\x02pw\x86", 7);
    // The pieces above carry explicit lengths because the second contains a zero byte, at which a
    // QByteArray built from a plain C string would end.
    Error error;
    EXPECT_EQ(ClassicArchiver::archivedDataWithRootObject(QStringLiteral("pw"), &error), expected);
}

TEST(ClassicArchiverTest, RefusesWhatTheReaderCannotTake)
{
    QVariant deepest = QVariantList{QStringLiteral("leaf"), 1.5}; // a number has the longest class chain
    // Starts at 1 because the list above is already the first level, so `deepest` ends up with
    // exactly kMaxNesting levels.
    for (int i = 1; i < ClassicArchiver::kMaxNesting; ++i)
        deepest = QVariantList{deepest};
    Error error;
    const QByteArray written = ClassicArchiver::archivedDataWithRootObject(deepest, &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    EXPECT_EQ(ClassicUnarchiver::unarchiveObjectWithData(written, &error), deepest)
        << error.localizedDescription().toStdString();

    const struct
    {
        const char *name;
        QVariant value;
        // Nil is fine as a root but malformed inside an array. The largest qint64, 2^63 - 1, needs
        // 63 bits while a double has 53, so storing it as a double would change it.
        int code;
    } cases[] = {
        {"dictionary", QVariantMap{{QStringLiteral("k"), 1}}, ClassicArchiveUnsupportedClass},
        {"nil inside an array", QVariantList{QStringLiteral("a"), QVariant()}, ClassicArchiveMalformed},
        {"unsupported element", QVariantList{QVariantMap{}}, ClassicArchiveUnsupportedClass},
        {"integer no double holds", std::numeric_limits<qint64>::max(), ClassicArchiveUnsupportedClass},
        {"one level too deep", QVariantList{deepest}, ClassicArchiveTooDeep},
    };
    for (const auto &c : cases) {
        // A fresh Error for each row keeps the previous row's code from satisfying the checks.
        Error refused;
        EXPECT_TRUE(ClassicArchiver::archivedDataWithRootObject(c.value, &refused).isEmpty()) << c.name;
        EXPECT_EQ(refused.domain(), QString::fromLatin1(kClassicArchiveErrorDomain)) << c.name;
        EXPECT_EQ(refused.code(), c.code) << c.name;
    }
}
