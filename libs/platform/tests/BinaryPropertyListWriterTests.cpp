/*
 * Checks binary property lists from both ends: values are written to bytes, the bytes are picked
 * apart by hand, and the library's reader turns them back into values to compare. The helpers work
 * from the end of the data, since the 32-byte trailer says where the offset table lies and that
 * table says where an object starts. Layout tests look at markers, counts and widths that way,
 * while round-trip tests need just the write and read pair. Others expect refusals, feed in
 * generated values, or send a large list through the keyed archiver.
 */
#include "archive/BinaryPropertyListWriter.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "archive/PlistUid.h"
#include "archive/PropertyList.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using mirvo::BinaryPropertyListWriter;
using mirvo::Error;
using mirvo::PlistUid;
using mirvo::PropertyList;

namespace {

QVariant int64(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// A failed write is recorded with EXPECT, because ASSERT can't be used in a function that returns
// a value. The caller goes on with whatever bytes came back.
QByteArray writeBinary(const QVariant &value)
{
    Error error;
    const QByteArray bytes = PropertyList::write(value, PropertyList::Format::Binary, &error);
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    return bytes;
}

QVariant readBack(const QByteArray &bytes)
{
    Error error;
    const QVariant value = PropertyList::read(bytes, &error);
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    return value;
}

// Most significant byte first, so 01 2C at width 2 gives 1 * 256 + 44 = 300. The quint8 cast stops
// a byte such as 0xFF from being sign-extended where char is signed.
quint64 bigEndian(const QByteArray &bytes, qsizetype at, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

QByteArray bigEndianBytes(quint64 value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

// The fields in the order they stand from byte 6 of the last 32, which trailerOf relies on for its
// braced return. tableOffset counts bytes from the start of the data; top is an index into the
// table.
struct Trailer
{
    int offsetSize;
    int refSize;
    quint64 count;
    quint64 top;
    quint64 tableOffset;
};

Trailer trailerOf(const QByteArray &bytes)
{
    const qsizetype at = bytes.size() - 32;
    return {quint8(bytes.at(at + 6)), quint8(bytes.at(at + 7)), bigEndian(bytes, at + 8, 8),
            bigEndian(bytes, at + 16, 8), bigEndian(bytes, at + 24, 8)};
}

// Where object `index` starts.
qsizetype offsetOf(const QByteArray &bytes, quint64 index)
{
    const Trailer trailer = trailerOf(bytes);
    // With the table at 19 and one-byte entries, the offset of object 2 is read from byte 21.
    return qsizetype(bigEndian(bytes, qsizetype(trailer.tableOffset + index * quint64(trailer.offsetSize)),
                               trailer.offsetSize));
}

// The bytes of a plist's only object.
QByteArray loneObject(const QByteArray &bytes)
{
    const Trailer trailer = trailerOf(bytes);
    EXPECT_EQ(trailer.count, 1u);
    // The 8 is the length of the bplist00 header. With more than one object this slice would run
    // them together, hence the count check.
    return bytes.mid(8, qsizetype(trailer.tableOffset) - 8);
}

// Plain == falls short twice: NaN is unequal to itself, and 0.0 equals -0.0, which the sign bit
// settles.
bool sameReal(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

} // namespace

TEST(BinaryPropertyListWriterTest, WritesTheDocumentedLayout)
{
    // Keys before values, the repeated "a" stored once, one-byte offsets
    // and references, the table after the objects, then the trailer.
    QVariantMap map;
    map.insert(QStringLiteral("a"), int64(1));
    map.insert(QStringLiteral("b"), QStringLiteral("a"));
    // The header takes bytes 0 to 7, so the dictionary starts at 8 and its five bytes put "a" at
    // 13, "b" at 15, the integer at 17 and the table at 19. Value references 3 and 1 are the
    // integer and the key "a" used again. "\x51" and "a" are separate literals because a hex
    // escape would otherwise take the a as another digit.
    const QByteArray expected = QByteArray("bplist00")
                                + QByteArray("\xD2\x01\x02\x03\x01", 5) // dictionary: keys 1 2, values 3 1
                                + QByteArray("\x51" "a" "\x51" "b" "\x10\x01", 6)
                                + QByteArray("\x08\x0D\x0F\x11", 4) // offsets
                                + QByteArray(6, '\0') + QByteArray("\x01\x01", 2) + bigEndianBytes(4, 8)
                                + bigEndianBytes(0, 8) + bigEndianBytes(19, 8);
    const QByteArray bytes = writeBinary(map);
    EXPECT_EQ(bytes.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_EQ(readBack(bytes), QVariant(map));
}

TEST(BinaryPropertyListWriterTest, IntegersTakeTheFewestBytes)
{
    struct Case
    {
        qint64 value;
        int width; // negative numbers always take eight
    };
    // The values sit on both sides of the points where a width runs out. Shorter forms hold
    // unsigned numbers: FF in one byte means 255, so -1 has to fill all eight bytes, and -256 is
    // seven FF bytes and then 00.
    const Case cases[] = {
        {0, 1},
        {255, 1},
        {256, 2},
        {65535, 2},
        {65536, 4},
        {4294967295LL, 4},
        {4294967296LL, 8},
        {std::numeric_limits<qint64>::max(), 8},
        {-1, 8},
        {-256, 8},
        {std::numeric_limits<qint32>::min(), 8},
        {std::numeric_limits<qint64>::min(), 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QByteArray bytes = writeBinary(int64(c.value));
        const char marker = char(0x10 | (c.width == 1 ? 0 : c.width == 2 ? 1 : c.width == 4 ? 2 : 3));
        EXPECT_EQ(loneObject(bytes), QByteArray(1, marker) + bigEndianBytes(quint64(c.value), c.width));
        const QVariant back = readBack(bytes);
        EXPECT_EQ(back.metaType().id(), QMetaType::LongLong);
        EXPECT_EQ(back.toLongLong(), c.value);
    }

    // Every integer type reads back as a 64-bit integer.
    const QVariant others[] = {QVariant(int(-7)), QVariant(uint(4000000000u)), QVariant::fromValue<short>(-300),
                               QVariant::fromValue<uchar>(200),
                               QVariant::fromValue<quint64>(quint64(std::numeric_limits<qint64>::max()))};
    for (const QVariant &value : others) {
        SCOPED_TRACE(value.metaType().name());
        const QVariant back = readBack(writeBinary(value));
        EXPECT_EQ(back.metaType().id(), QMetaType::LongLong);
        EXPECT_EQ(back.toLongLong(), value.toLongLong());
    }
}

// The low half of a marker byte holds a count up to 14; 15 there means that an integer object with
// the real count follows. An ASCII string of 14 characters starts with 5E, one of 256 with 5F 11
// 01 00. The count is of pairs in a dictionary and of 16-bit units in a UTF-16 string.
TEST(BinaryPropertyListWriterTest, CountsFromFifteenFollowAsAnInteger)
{
    struct Kind
    {
        const char *name;
        quint8 type;
        QVariant (*make)(int count);
    };
    const Kind kinds[] = {
        {"array", 0xA,
         [](int count) {
             QVariantList list;
             for (int i = 0; i < count; ++i)
                 list.append(int64(i));
             return QVariant(list);
         }},
        {"dictionary", 0xD,
         [](int count) {
             QVariantMap map;
             // Padding to three digits doesn't cut longer numbers, so 70000 passes still give
             // 70000 distinct keys.
             for (int i = 0; i < count; ++i)
                 map.insert(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')), int64(i));
             return QVariant(map);
         }},
        {"ascii string", 0x5, [](int count) { return QVariant(QString(count, QLatin1Char('x'))); }},
        {"utf-16 string", 0x6, [](int count) { return QVariant(QString(count, QChar(0x00E9))); }},
        {"data", 0x4, [](int count) { return QVariant(QByteArray(count, '\x7F')); }},
    };
    for (const Kind &kind : kinds) {
        for (int count : {0, 1, 14, 15, 16, 255, 256, 70000}) {
            SCOPED_TRACE(testing::Message() << kind.name << " of " << count);
            const QVariant value = kind.make(count);
            const QByteArray bytes = writeBinary(value);
            const qsizetype top = offsetOf(bytes, trailerOf(bytes).top);
            const quint8 marker = quint8(bytes.at(top));
            // An empty string is ASCII whatever it is made of.
            EXPECT_EQ(marker >> 4, count == 0 && kind.type == 0x6 ? 0x5 : kind.type);
            if (count < 15) {
                EXPECT_EQ(marker & 0x0F, count);
            } else {
                EXPECT_EQ(marker & 0x0F, 0x0F);
                const int width = count <= 0xFF ? 1 : count <= 0xFFFF ? 2 : 4;
                EXPECT_EQ(quint8(bytes.at(top + 1)), 0x10 | (width == 1 ? 0 : width == 2 ? 1 : 2));
                EXPECT_EQ(bigEndian(bytes, top + 2, width), quint64(count));
            }
            EXPECT_EQ(readBack(bytes), value);
        }
    }
}

TEST(BinaryPropertyListWriterTest, StringsAreAsciiOrUtf16)
{
    struct Case
    {
        const char *name;
        QString text;
        quint8 type;
        QString readsAs;
    };
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // Neither surrogate has its partner next to it, and each reads back as U+FFFD, so the length
    // stays at four units.
    const QString lone = QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDC00);
    const Case cases[] = {
        {"empty", QString(), 0x5, QString()},
        {"ascii", QStringLiteral("Main Account ~\x7F"), 0x5, QStringLiteral("Main Account ~\x7F")},
        {"latin-1", QString::fromUtf8("Caf\u00e9"), 0x6, QString::fromUtf8("Caf\u00e9")},
        {"astral", QString::fromUtf8("\U0001F600 ok"), 0x6, QString::fromUtf8("\U0001F600 ok")},
        // Readers keep ASCII strings only up to a NUL.
        {"NUL", nul, 0x6, nul},
        {"unpaired surrogates", lone, 0x6,
         QStringLiteral("x") + QChar(0xFFFD) + QStringLiteral("y") + QChar(0xFFFD)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = writeBinary(c.text);
        const QByteArray object = loneObject(bytes);
        EXPECT_EQ(quint8(object.at(0)) >> 4, c.type);
        // From 15 units on, the header is the marker, an integer marker and one count byte, which
        // holds up to 255. The ascii case has exactly 15 characters and takes 3 + 15 = 18 bytes;
        // the astral one has 5 units, two of them for the emoji, and takes 1 + 10 = 11.
        const qsizetype header = c.text.size() < 15 ? 1 : 3;
        EXPECT_EQ(object.size(), header + c.text.size() * (c.type == 0x6 ? 2 : 1));
        EXPECT_EQ(readBack(bytes).toString(), c.readsAs);
    }

    // Keys and values share strings; NUL-free keys of any script are fine.
    QVariantMap map;
    map.insert(QString::fromUtf8("Gr\u00fc\u00dfe"), QString::fromUtf8("Gr\u00fc\u00dfe"));
    map.insert(QStringLiteral("value with NUL"), nul);
    const QByteArray bytes = writeBinary(map);
    // The map, the string that is both key and value, the second key and its value. Without
    // sharing there would be five.
    EXPECT_EQ(trailerOf(bytes).count, 4u);
    EXPECT_EQ(readBack(bytes), QVariant(map));
}

TEST(BinaryPropertyListWriterTest, EqualPlainValuesAreStoredOnce)
{
    const QDateTime when = utc(2026, 3, 15, 10, 30, 0, 250);
    // Pairs of equal values, then values that look alike but differ in type
    // or bits: each must keep its own object.
    const QVariantList list{
        QStringLiteral("x"), QStringLiteral("x"), int64(1), QVariant(int(1)), 1.0, 1.0, true, true,
        QVariant::fromValue(PlistUid(1)), QVariant::fromValue(PlistUid(1)), QByteArray("x"), QByteArray("x"),
        when, when,
        // distinct from all of the above
        0.0, -0.0, false, int64(0), QVariant::fromValue(PlistUid(0)), QString::fromUtf8("\u00e9"),
    };
    const QByteArray bytes = writeBinary(list);
    const Trailer trailer = trailerOf(bytes);
    // One for the array, seven for the pairs and six for the values after them, although the list
    // has 20 elements. Merging 0.0 with -0.0, or 0 with false, would lower the count.
    EXPECT_EQ(trailer.count, 1u + 7u + 6u);
    const qsizetype array = offsetOf(bytes, trailer.top);
    ASSERT_EQ(quint8(bytes.at(array)), 0xAF);
    // Twenty elements need the long form AF 10 14, so the references start three bytes in. With 14
    // objects a reference is one byte, and element n lies at refs + n.
    const qsizetype refs = array + 3;
    for (int pair = 0; pair < 7; ++pair)
        EXPECT_EQ(bytes.at(refs + 2 * pair), bytes.at(refs + 2 * pair + 1)) << pair;

    const QVariantList back = readBack(bytes).toList();
    ASSERT_EQ(back.size(), list.size());
    // QVariant's == can call numbers of different types equal, so the types are checked on their
    // own. Elements 14 and 15 are 0.0 and -0.0, which differ just in the sign bit.
    EXPECT_EQ(back.at(2).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(back.at(4).metaType().id(), QMetaType::Double);
    EXPECT_EQ(back.at(6).metaType().id(), QMetaType::Bool);
    EXPECT_EQ(back.at(8).metaType(), QMetaType::fromType<PlistUid>());
    EXPECT_EQ(back.at(10).metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(back.at(12), QVariant(when));
    EXPECT_FALSE(std::signbit(back.at(14).toDouble()));
    EXPECT_TRUE(std::signbit(back.at(15).toDouble()));
    EXPECT_EQ(back.at(17).metaType().id(), QMetaType::LongLong);
}

TEST(BinaryPropertyListWriterTest, OffsetAndReferenceSizesGrowWithTheTable)
{
    const auto distinctIntegers = [](int count) {
        QVariantList list;
        for (int i = 0; i < count; ++i)
            list.append(int64(1000 + i));
        return QVariant(list);
    };
    struct Case
    {
        const char *name;
        QVariant value;
        int minimumOffsetSize;
        int minimumRefSize;
        int offsetSize;
        int refSize;
    };
    // A reference must hold the highest index, so 256 objects, 0 to 255, fit one byte and 257 do
    // not. Offsets grow with the bytes instead: the 300-byte data takes 304 with its header and
    // starts at 11, after a three-byte array, so true lands at 315 and needs two bytes.
    const Case cases[] = {
        {"tiny", QVariantList{int64(1), QStringLiteral("a")}, 1, 1, 1, 1},
        {"offsets past 255", QVariantList{QByteArray(300, 'd'), true}, 1, 1, 2, 1},
        {"256 objects", distinctIntegers(255), 1, 1, 2, 1},
        {"257 objects", distinctIntegers(256), 1, 1, 2, 2},
        {"offsets past 65535", QVariantList{QByteArray(70000, 'd'), true}, 1, 1, 4, 1},
        {"65537 objects", distinctIntegers(65536), 1, 1, 4, 4},
        {"eight-byte widths asked for", QVariantList{int64(1), QStringLiteral("a")}, 8, 8, 8, 8},
        {"odd widths round up", QVariantList{int64(1), QStringLiteral("a")}, 3, 3, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BinaryPropertyListWriter writer;
        // These are lower bounds: the writer still goes wider when the table needs it, and 3 goes
        // up to 4, the next width in use.
        writer.setMinimumOffsetSize(c.minimumOffsetSize);
        writer.setMinimumReferenceSize(c.minimumRefSize);
        Error error;
        const QByteArray bytes = writer.write(c.value, &error);
        ASSERT_TRUE(error.isNull());
        const Trailer trailer = trailerOf(bytes);
        EXPECT_EQ(trailer.offsetSize, c.offsetSize);
        EXPECT_EQ(trailer.refSize, c.refSize);
        EXPECT_EQ(trailer.top, 0u);
        // Nothing may lie between the table and the trailer. In the eight-byte case the objects
        // end at 8 + 17 + 2 + 2 = 29, the table adds 3 * 8 and the trailer 32, which makes 85.
        EXPECT_EQ(quint64(bytes.size()), trailer.tableOffset + trailer.count * quint64(trailer.offsetSize) + 32);
        // Offsets rise through the table, each object right after the last.
        qsizetype previous = 0;
        for (quint64 i = 0; i < trailer.count; ++i) {
            const qsizetype offset = offsetOf(bytes, i);
            ASSERT_GT(offset, previous);
            previous = offset;
        }
        EXPECT_EQ(readBack(bytes), c.value);
    }
}

TEST(BinaryPropertyListWriterTest, RoundTripsEveryValueKind)
{
    struct Case
    {
        const char *name;
        QVariant value;
        QVariant readsAs; // when it differs from value
    };
    // A hash comes back as a map and a string list as a list of variants, inside another value as
    // well as at the top, so the expected map is built separately.
    QVariantHash hash;
    hash.insert(QStringLiteral("b"), int64(2));
    hash.insert(QStringLiteral("a"), QStringList{QStringLiteral("x")});
    QVariantMap hashAsMap;
    hashAsMap.insert(QStringLiteral("a"), QVariantList{QStringLiteral("x")});
    hashAsMap.insert(QStringLiteral("b"), int64(2));
    QVariantMap nested;
    nested.insert(QStringLiteral("empty list"), QVariantList());
    nested.insert(QStringLiteral("empty map"), QVariantMap());
    nested.insert(QStringLiteral("inner"), QVariantList{QVariantMap{{QStringLiteral("k"), QByteArray()}}});

    // Dates are limited to signed 32-bit seconds from 1 January 2001 UTC. 2^31 seconds before that
    // is 13 December 1932, 20:45:52, and 2^31 - 1 after it is 19 January 2069, 03:14:07: the
    // earliest and latest cases. Just before 2001 the number is a negative fraction, -0.25 for
    // 23:59:59.750.
    const Case cases[] = {
        {"true", true, {}},
        {"false", false, {}},
        {"real", 0.1, {}},
        {"tiny real", 5e-324, {}},
        {"huge real", -1.7976931348623157e308, {}},
        {"float", QVariant(1.5f), 1.5},
        {"empty data", QByteArray(), {}},
        {"binary data", QByteArray("\x00\x01\xFE\xFF", 4), {}},
        {"date with milliseconds", utc(2026, 3, 15, 10, 30, 0, 250), {}},
        {"reference date", utc(2001, 1, 1, 0, 0, 0), {}},
        {"date just after", utc(2001, 1, 1, 0, 0, 0, 1), {}},
        {"date in the second before", utc(2000, 12, 31, 23, 59, 59, 750), {}},
        {"and inside a map", QVariantMap{{QStringLiteral("d"), utc(2000, 12, 31, 23, 59, 59, 1)}}, {}},
        {"older date with milliseconds", utc(1990, 7, 1, 23, 59, 59, 250), {}},
        {"earliest date", utc(1901 + 31, 12, 13, 20, 45, 52), {}},
        {"latest date", utc(2069, 1, 19, 3, 14, 7), {}},
        {"local date", QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone(3600)), utc(2026, 6, 1, 11, 0, 0)},
        {"uid 0", QVariant::fromValue(PlistUid(0)), {}},
        {"uid 255", QVariant::fromValue(PlistUid(255)), {}},
        {"uid 256", QVariant::fromValue(PlistUid(256)), {}},
        {"uid 65536", QVariant::fromValue(PlistUid(65536)), {}},
        {"uid 2^32-1", QVariant::fromValue(PlistUid(std::numeric_limits<quint32>::max())), {}},
        {"empty list", QVariantList(), {}},
        {"empty map", QVariantMap(), {}},
        {"string list", QStringList{QStringLiteral("a"), QStringLiteral("b")},
         QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
        {"hash", hash, hashAsMap},
        {"nested", nested, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant back = readBack(writeBinary(c.value));
        // An invalid readsAs stands for the value itself.
        const QVariant expected = c.readsAs.isValid() ? c.readsAs : c.value;
        EXPECT_EQ(back.metaType(), expected.metaType());
        EXPECT_EQ(back, expected);
    }

    // Reals that do not equal themselves, or equal their opposite.
    for (double real : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), -0.0}) {
        SCOPED_TRACE(real);
        const QVariant back = readBack(writeBinary(real));
        EXPECT_EQ(back.metaType().id(), QMetaType::Double);
        EXPECT_TRUE(sameReal(back.toDouble(), real));
    }
}

TEST(BinaryPropertyListWriterTest, RefusesWhatTheReaderCannotHold)
{
    // One empty list wrapped kMaxDepth + 1 times gives kMaxDepth + 2 lists inside each other; were
    // the limit 3, there would be 5.
    QVariant tooDeep = QVariantList();
    for (int i = 0; i <= PropertyList::kMaxDepth; ++i)
        tooDeep = QVariantList{tooDeep};
    const QString nulKey = QStringLiteral("a") + QChar(0);
    struct Case
    {
        const char *name;
        QVariant value;
    };
    // Several cases are one step past a value that the round-trip test accepts: half a second
    // after the latest date, a millisecond before the earliest, 2^32 as a uid. A NUL is refused in
    // a key although a string value may hold one.
    const Case cases[] = {
        {"nil", QVariant()},
        {"url", QUrl(QStringLiteral("https://example.org"))},
        {"nil in a map", QVariantMap{{QStringLiteral("k"), QVariant()}}},
        {"integer above 2^63-1", QVariant::fromValue<quint64>(quint64(std::numeric_limits<qint64>::max()) + 1)},
        {"uid above 2^32-1", QVariant::fromValue(PlistUid(quint64(1) << 32))},
        {"key with NUL", QVariantMap{{nulKey, int64(1)}}},
        {"key with NUL in a hash", QVariantHash{{nulKey, int64(1)}}},
        {"invalid date", QDateTime()},
        {"date after 32-bit seconds", utc(2069, 1, 19, 3, 14, 7, 500)},
        {"date before 32-bit seconds", utc(1901 + 31, 12, 13, 20, 45, 51, 999)},
        {"nesting too deep", tooDeep},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        // A refusal gives no bytes, not even those for the part before the bad value, and the same
        // code whatever the cause.
        EXPECT_TRUE(PropertyList::write(c.value, PropertyList::Format::Binary, &error).isEmpty());
        EXPECT_EQ(error.domain(), QLatin1String(mirvo::kPropertyListErrorDomain));
        EXPECT_EQ(error.code(), mirvo::PropertyListWriteInvalid);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
}

TEST(BinaryPropertyListWriterTest, RandomValuesReadBackUnchanged)
{
    // With a fixed seed the same build draws the same values on each run, so a round named by a
    // failure can be met again. Adding a draw below shifts the values after it.
    std::mt19937_64 random(20260315);
    const auto below = [&](quint64 bound) { return random() % bound; };
    const QString alphabet = QString::fromUtf8("abcXYZ 019~\u00e9\u00df\u65e5");
    const auto text = [&](int longest) {
        QString result;
        // The length is 0 to longest - 1 and the emoji may add two units, so text(20) falls on
        // both sides of the 15 where the count leaves the marker. The alphabet holds no
        // surrogates, so picking single units can't split a character.
        const int length = int(below(quint64(longest)));
        for (int i = 0; i < length; ++i)
            result += alphabet.at(qsizetype(below(quint64(alphabet.size()))));
        if (below(4) == 0)
            result += QString::fromUtf8("\U0001F600");
        return result;
    };

    std::function<QVariant(int)> make = [&](int depth) -> QVariant {
        // Cases 8 and 9 make containers. Past depth 4 the draw stops at 7, so the recursion ends
        // at depth 5.
        switch (below(depth > 4 ? 8 : 10)) {
        case 0: {
            // Shifting spreads the sizes: 56 or more leaves at most 8 bits. Unshifted draws would
            // nearly always need eight bytes.
            const int shift = int(below(64));
            const qint64 number = qint64(random() >> shift);
            return int64(below(2) ? number : -number);
        }
        case 1:
            // The exponent runs from -100 to 99, so the result stays finite. A NaN would fail the
            // round-trip comparison, being unequal to itself.
            return std::ldexp(double(qint64(random())), int(below(200)) - 100);
        case 2:
            return below(2) == 0;
        case 3:
            return text(20);
        case 4: {
            QByteArray data(qsizetype(below(40)), '\0');
            for (char &byte : data)
                byte = char(random());
            return data;
        }
        case 5:
            // 120 years of 365 days from 1940 end in December 2059, inside the range of dates that
            // the writer accepts.
            return utc(1940, 1, 1, 0, 0, 0).addMSecs(qint64(below(quint64(120) * 365 * 86400000)));
        case 6:
            // The cast keeps the low 32 bits, since a larger uid is refused.
            return QVariant::fromValue(PlistUid(quint32(random() >> below(64))));
        case 7:
            return QStringLiteral("shared");
        case 8: {
            QVariantList list;
            const int count = int(below(20));
            for (int i = 0; i < count; ++i)
                list.append(make(depth + 1));
            return list;
        }
        default: {
            QVariantMap map;
            // A key drawn twice replaces the earlier entry, so the map may end up with fewer pairs
            // than this.
            const int count = int(below(20));
            for (int i = 0; i < count; ++i)
                map.insert(text(6), make(depth + 1));
            return map;
        }
        }
    };

    // Shared by the 300 rounds: objects left over from an earlier value would make its bytes
    // differ from those of writeBinary.
    BinaryPropertyListWriter reused;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const QVariant value = QVariantList{make(0), make(0), make(0)};
        const QByteArray bytes = writeBinary(value);
        EXPECT_EQ(readBack(bytes), value);
        // A writer keeps nothing of the value it wrote before.
        Error error;
        EXPECT_EQ(reused.write(value, &error), bytes);
    }
}

TEST(BinaryPropertyListWriterTest, LargeKeyedArchivesReadBack)
{
    // Enough objects for four-byte references in an archive's object graph.
    QVariantList list;
    // Ids, amounts and dates are distinct while the memos repeat seven strings, so the maps and
    // their values come to about 48000 objects. Getting past the 65536 that two-byte references
    // can address also depends on what the archiver adds around them.
    for (int i = 0; i < 12000; ++i) {
        QVariantMap map;
        map.insert(QStringLiteral("uniqueId"), QStringLiteral("ID-%1").arg(i));
        map.insert(QStringLiteral("amount"), double(i) / 100.0);
        map.insert(QStringLiteral("when"), utc(2020, 1, 1, 0, 0, 0).addSecs(i));
        map.insert(QStringLiteral("memo"), QString::fromUtf8("Caf\u00e9 %1").arg(i % 7));
        list.append(map);
    }
    Error error;
    const QByteArray archive = mirvo::KeyedArchiver::archivedDataWithRootObject(list, &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    EXPECT_EQ(trailerOf(archive).refSize, 4);
    const QVariant back =
        mirvo::KeyedUnarchiver::unarchive(archive, mirvo::KeyedUnarchiver::propertyListClasses(), &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    EXPECT_EQ(back, QVariant(list));
}
