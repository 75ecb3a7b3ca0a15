/*
 * Exercises reading and writing of property lists in the binary, XML and old ASCII (OpenStep)
 * forms, from round trips of valid values to refusal of damaged or hostile-sized input. Two kinds
 * of input feed the tests: bytes produced by PropertyList::write, and bytes built by hand with the
 * helpers below, which can express layouts such as cycles and false offsets. The checks usually
 * pair the returned QVariant with the Error passed in, because failure shows as an invalid value
 * plus a set error. Where one Error serves several calls, it is often reset in between so that an
 * earlier failure cannot satisfy a later check.
 */
#include "archive/PlistUid.h"
#include "archive/PropertyList.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <random>
#include <vector>

using mirvo::Error;
using mirvo::PlistUid;
using mirvo::PropertyList;

namespace {

// Builds the instant in UTC, so date comparisons do not depend on the time zone of the machine
// running the tests.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// Fixes the stored type as qint64. A plain literal such as 7 would put an int into the QVariant,
// and the type checks below expect LongLong.
QVariant int64(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

// One map covering the value types, shared by the round-trip test and the truncation and damage
// test. A type added here is therefore exercised by both, and it must survive XML as well as
// binary.
QVariant sampleValue()
{
    QVariantMap inner;
    inner.insert(QStringLiteral("empty list"), QVariantList());
    inner.insert(QStringLiteral("empty map"), QVariantMap());
    // 300 does not fit in one byte, so this also covers a wider uid.
    inner.insert(QStringLiteral("uid"), QVariant::fromValue(PlistUid(300)));

    QVariantMap map;
    map.insert(QStringLiteral("ascii"), QStringLiteral("plain text"));
    map.insert(QStringLiteral("unicode"), QString::fromUtf8("Grüße, 日本, 😀 & <tags>"));
    map.insert(QStringLiteral("empty"), QString());
    map.insert(QStringLiteral("small"), int64(7));
    map.insert(QStringLiteral("negative"), int64(-123456789012LL));
    map.insert(QStringLiteral("largest"), int64(std::numeric_limits<qint64>::max()));
    map.insert(QStringLiteral("smallest"), int64(std::numeric_limits<qint64>::min()));
    map.insert(QStringLiteral("real"), 0.1);
    map.insert(QStringLiteral("negative real"), -1.5e-300);
    map.insert(QStringLiteral("yes"), true);
    map.insert(QStringLiteral("no"), false);
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. Four escaped bytes and the seven of " binary" make 11; the twelfth is the literal's own
    // terminating zero.
    map.insert(QStringLiteral("data"), QByteArray("\x00\x01\xfe\xff binary", 12));
    // Whole seconds: the XML form has no fractions of a second.
    map.insert(QStringLiteral("date"), utc(2026, 3, 15, 10, 30, 0));
    // Property list dates count from the start of 2001, so this one is stored as a negative number
    // of seconds.
    map.insert(QStringLiteral("old date"), utc(1990, 7, 1, 23, 59, 59));
    map.insert(QStringLiteral("list"), QVariantList{int64(1), QStringLiteral("two"), QVariantList{int64(3)}});
    map.insert(QStringLiteral("inner"), inner);
    return map;
}

// A binary property list made of the given objects (marker and payload
// bytes), one-byte references, four-byte offsets.
QByteArray binaryPlist(const std::vector<QByteArray> &objects, quint64 top = 0, quint8 refSize = 1)
{
    // Layout: the 8-byte header, the objects, the offset table, then a 32-byte trailer. Nothing is
    // checked here, so callers can pass broken objects or references. refSize is only recorded in
    // the trailer; the objects must already contain references of that width.
    QByteArray data("bplist00");
    std::vector<quint32> offsets;
    for (const QByteArray &object : objects) {
        // The offset is taken before appending, so it marks the object's first byte. The first
        // object is always at 8, right after the header.
        offsets.push_back(quint32(data.size()));
        data.append(object);
    }
    const quint64 tableOffset = quint64(data.size());
    for (quint32 offset : offsets) {
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(char((offset >> shift) & 0xFF));
    }
    // Trailer bytes used: 6 is the offset width, 7 the reference width, 8 to 15 the object count,
    // 16 to 23 the top object's index and 24 to 31 the table's position. The rest stay zero.
    QByteArray trailer(32, '\0');
    trailer[6] = 4;
    trailer[7] = char(refSize);
    // Writes big-endian: i = 0 takes the top byte (shift 56) and i = 7 the lowest (shift 0).
    auto put64 = [&](int at, quint64 value) {
        for (int i = 0; i < 8; ++i)
            trailer[at + i] = char((value >> (8 * (7 - i))) & 0xFF);
    };
    put64(8, objects.size());
    put64(16, top);
    put64(24, tableOffset);
    return data + trailer;
}

// The count sits in the low four bits of the marker, so two references give 0xA2. Use at most 14,
// since 15 announces a separate count, and keep each reference below 256 because it takes one
// byte.
QByteArray arrayOf(std::initializer_list<int> refs)
{
    QByteArray object(1, char(0xA0 | int(refs.size())));
    for (int ref : refs)
        object.append(char(ref));
    return object;
}

// As with arrayOf, the length shares the marker byte: "abc" becomes 0x53 and three characters.
// Text must stay at 14 characters or fewer.
QByteArray asciiString(const char *text)
{
    return QByteArray(1, char(0x50 | int(qstrlen(text)))) + text;
}

} // namespace

TEST(PropertyListTest, RoundTripsEveryValueTypeInBothFormats)
{
    const QVariant value = sampleValue();
    for (PropertyList::Format format : {PropertyList::Format::Binary, PropertyList::Format::Xml}) {
        SCOPED_TRACE(format == PropertyList::Format::Binary ? "binary" : "xml");
        Error error;
        const QByteArray bytes = PropertyList::write(value, format, &error);
        ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
        ASSERT_FALSE(bytes.isEmpty());

        // Starts as a format that the loop does not use, so the match below can only come from
        // read setting it.
        PropertyList::Format detected = PropertyList::Format::OpenStep;
        const QVariant back = PropertyList::read(bytes, &error, &detected);
        ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
        EXPECT_EQ(detected, format);
        EXPECT_EQ(back, value);
        // Integers and reals stay apart; dates come back in UTC.
        const QVariantMap map = back.toMap();
        // QVariant compares numbers by value across numeric types, so the equality above would not
        // notice an integer that came back as a double.
        EXPECT_EQ(map.value(QStringLiteral("small")).metaType().id(), QMetaType::LongLong);
        EXPECT_EQ(map.value(QStringLiteral("real")).metaType().id(), QMetaType::Double);
        EXPECT_EQ(map.value(QStringLiteral("date")).toDateTime().timeSpec(), Qt::UTC);
    }
}

// A quarter of a second has an exact binary fraction, so the date can be compared for equality
// without a tolerance.
TEST(PropertyListTest, BinaryDatesKeepMilliseconds)
{
    const QVariant date = utc(2026, 3, 15, 10, 30, 0, 250);
    Error error;
    const QVariant back = PropertyList::read(PropertyList::write(date, PropertyList::Format::Binary, &error), &error);
    EXPECT_EQ(back, date);
    EXPECT_EQ(back.toDateTime().timeSpec(), Qt::UTC);
}

TEST(PropertyListTest, BinaryFormStartsWithItsMagic)
{
    Error error;
    const QByteArray bytes = PropertyList::write(QVariantList{int64(1)}, PropertyList::Format::Binary, &error);
    EXPECT_TRUE(bytes.startsWith("bplist00"));
    const QByteArray xml = PropertyList::write(QVariantList{int64(1)}, PropertyList::Format::Xml, &error);
    EXPECT_TRUE(xml.contains("<plist"));
    EXPECT_TRUE(xml.contains("<integer>1</integer>"));
}

TEST(PropertyListTest, RefusesValuesWithoutPropertyListForm)
{
    struct Case
    {
        const char *name;
        QVariant value;
    };
    // quint64's maximum is 2^64-1, above what the signed 64-bit integer holds. The year 2200 lies
    // about 6.3 thousand million seconds after 2001, more than 2^32, so it fits in no 32-bit
    // count. The nested nil shows that list elements are checked too, not just the outer value.
    const Case cases[] = {
        {"nil", QVariant()},
        {"url", QUrl(QStringLiteral("https://example.org"))},
        {"nil inside a list", QVariantList{int64(1), QVariant()}},
        {"integer above 2^63-1", QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max())},
        {"date beyond 32-bit seconds", utc(2200, 1, 1, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (PropertyList::Format format : {PropertyList::Format::Binary, PropertyList::Format::Xml}) {
            Error error;
            EXPECT_TRUE(PropertyList::write(c.value, format, &error).isEmpty());
            EXPECT_EQ(error.domain(), QLatin1String(mirvo::kPropertyListErrorDomain));
            EXPECT_EQ(error.code(), mirvo::PropertyListWriteInvalid);
        }
    }
    Error error;
    // OpenStep can be read but not written; even an empty map is refused.
    EXPECT_TRUE(PropertyList::write(QVariantMap(), PropertyList::Format::OpenStep, &error).isEmpty());
    EXPECT_EQ(error.code(), mirvo::PropertyListWriteInvalid);
    // The XML reader cannot keep NUL characters; the binary form can.
    error = Error();
    // The reset above matters because both checks expect the same code: a leftover error would let
    // the second one pass by itself.
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_TRUE(PropertyList::write(nul, PropertyList::Format::Xml, &error).isEmpty());
    EXPECT_EQ(error.code(), mirvo::PropertyListWriteInvalid);
}

TEST(PropertyListTest, ReadsXmlReferencesAsUids)
{
    // Both inner dictionaries have CF$UID as their sole key and differ just in the value's type,
    // 12 as an integer against "x" as a string.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<plist version=\"1.0\"><dict><key>root</key><dict><key>CF$UID</key><integer>12</integer>"
                           "</dict><key>plain</key><dict><key>CF$UID</key><string>x</string></dict></dict></plist>";
    Error error;
    const QVariantMap map = PropertyList::read(xml, &error).toMap();
    ASSERT_TRUE(error.isNull());
    EXPECT_EQ(map.value(QStringLiteral("root")), QVariant::fromValue(PlistUid(12)));
    // Only an integer under CF$UID is a reference.
    EXPECT_EQ(map.value(QStringLiteral("plain")).metaType().id(), QMetaType::QVariantMap);
}

TEST(PropertyListTest, ReadsTheOldAsciiForm)
{
    struct Case
    {
        const char *name;
        const char *text;
        QVariant expected;
    };
    QVariantMap nested;
    nested.insert(QStringLiteral("name"), QStringLiteral("Main Account"));
    nested.insert(QStringLiteral("tags"), QVariantList{QStringLiteral("a"), QStringLiteral("b c")});
    // The last byte is zero, so the length is passed explicitly. It matches <0fbd 7700> in the
    // text, where the space inside the data is skipped.
    nested.insert(QStringLiteral("raw"), QByteArray("\x0f\xbd\x77\x00", 4));
    QVariantMap typed;
    typed.insert(QStringLiteral("i"), int64(-12));
    typed.insert(QStringLiteral("r"), 1.5);
    typed.insert(QStringLiteral("b"), true);
    // The text says 02:00 at +0100, which is 01:00 in UTC.
    typed.insert(QStringLiteral("d"), utc(2001, 1, 1, 1, 0, 0));
    QVariantMap strings;
    strings.insert(QStringLiteral("Cancel"), QStringLiteral("Abbrechen"));
    // In a strings file an entry without a value, "OK"; in the text below, maps the key to itself.
    strings.insert(QStringLiteral("OK"), QStringLiteral("OK"));
    // An invalid expected value marks text that must be refused. Unquoted numbers stay strings in
    // this form, so 1 is read as "1"; only the <*I...> and <*R...> notations give numbers. In the
    // escapes case, \101 is octal for 65, the letter A. Blank text counts as an empty map, not an
    // error.
    const Case cases[] = {
        {"bare string", "hello.world-1", QStringLiteral("hello.world-1")},
        {"quoted escapes", R"("tab\there \"q\" \\ \101\U00e9\n")",
         QString::fromUtf8("tab\there \"q\" \\ A\u00e9\n")},
        {"single quotes", "'it''s'", QVariant()}, // trailing text after the first string
        {"array with trailing comma", "( 1, \"two\", )", QVariantList{QStringLiteral("1"), QStringLiteral("two")}},
        {"nested with comments", "// leading\n{ name = \"Main Account\"; /* block */ tags = (a, \"b c\"); "
                                 "raw = <0fbd 7700>; }",
         nested},
        {"typed values", "{ i = <*I-12>; r = <*R1.5>; b = <*BY>; d = <*D2001-01-01 02:00:00 +0100>; }", typed},
        {"strings file", "/* German */\n\"Cancel\" = \"Abbrechen\";\n\"OK\";\n", strings},
        {"empty text", "  \n", QVariantMap()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        const QVariant value = PropertyList::readOpenStep(QByteArray(c.text), &error);
        if (c.expected.isValid()) {
            EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
            EXPECT_EQ(value, c.expected);
        } else {
            EXPECT_FALSE(error.isNull());
            EXPECT_FALSE(value.isValid());
        }
    }
}

TEST(PropertyListTest, ReadDetectsTheAsciiFormAndUtf16)
{
    Error error;
    PropertyList::Format format = PropertyList::Format::Xml;
    EXPECT_EQ(PropertyList::read("<0102>", &error, &format), QByteArray("\x01\x02"));
    EXPECT_EQ(format, PropertyList::Format::OpenStep);

    const QString text = QStringLiteral("{ k = \"v\u00e9\"; }");
    // FF FE is the little-endian byte order mark. The size is doubled because QString counts
    // 16-bit units, while append wants bytes.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const QVariantMap map = PropertyList::read(utf16, &error).toMap();
    ASSERT_TRUE(error.isNull());
    EXPECT_EQ(map.value(QStringLiteral("k")).toString(), QString::fromUtf8("v\u00e9"));
}

TEST(PropertyListTest, RefusesBrokenAsciiText)
{
    // Besides syntax errors, the cases cover an odd number of hex digits (<0fb>), a big-endian
    // UTF-16 text holding a lone low surrogate (DC 41), and bytes that are not valid UTF-8 (80
    // 81).
    const char *cases[] = {
        "{ a = b; ",        "{ a = b }x", "( a, b",       "{ a b; }",     "\"unclosed", "<0fb>",
        "<0g>",             "<*Ix>",      "<*D2001-01-01>", "/* open",     "{ = b; }",   "( a b )",
        "\xfe\xff\xdc\x41", "\x80\x81",   "<*BX>",        "{ a = (; }",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        Error error;
        EXPECT_FALSE(PropertyList::readOpenStep(QByteArray(text), &error).isValid());
        EXPECT_EQ(error.domain(), QLatin1String(mirvo::kPropertyListErrorDomain));
    }
}

TEST(PropertyListTest, DeepNestingIsRefusedInEveryFormat)
{
    // Deep enough that a reader recursing once per level without a limit could exhaust the stack.
    // Each reader must stop early with its own error code for this instead.
    const int depth = 100000;
    Error error;
    const QByteArray ascii = QByteArray(depth, '(') + QByteArray(depth, ')');
    EXPECT_FALSE(PropertyList::readOpenStep(ascii, &error).isValid());
    EXPECT_EQ(error.code(), mirvo::PropertyListReadTooComplex);

    QByteArray xml = "<?xml version=\"1.0\"?><plist>";
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    xml += "</plist>";
    error = Error();
    EXPECT_FALSE(PropertyList::readXml(xml, &error).isValid());
    EXPECT_EQ(error.code(), mirvo::PropertyListReadTooComplex);

    // Each array holds the next one: a chain as deep as the file is long.
    std::vector<QByteArray> objects;
    // With 3000 objects the indexes outgrow one byte, hence two-byte big-endian references: object
    // 299 holds A1 01 2C, pointing to 300. The last object is an empty array, since its reference
    // would otherwise point past the end.
    for (int i = 0; i < 3000; ++i) {
        QByteArray object(1, char(0xA1));
        object.append(char((i + 1) >> 8)).append(char((i + 1) & 0xFF));
        objects.push_back(i == 2999 ? QByteArray(1, char(0xA0)) : object);
    }
    error = Error();
    EXPECT_FALSE(PropertyList::readBinary(binaryPlist(objects, 0, 2), &error).isValid());
    EXPECT_EQ(error.code(), mirvo::PropertyListReadTooComplex);

    // Just inside the limit still reads.
    QVariant value = QVariantList();
    // The starting list counts as the first level, so the loop begins at 1 and the result has
    // exactly kMaxDepth nested lists.
    for (int i = 1; i < PropertyList::kMaxDepth; ++i)
        value = QVariantList{value};
    const QByteArray bytes = PropertyList::write(value, PropertyList::Format::Binary, &error);
    error = Error();
    EXPECT_EQ(PropertyList::read(bytes, &error), value);
    EXPECT_TRUE(error.isNull());
}

TEST(PropertyListTest, SharedObjectsCannotExpandWithoutBound)
{
    // Object i is an array holding object i+1 twice: 2^40 values once copied.
    std::vector<QByteArray> objects;
    // The whole file takes just 329 bytes: 8 of header, 120 for the arrays, 5 for the leaf, 164 of
    // offsets and 32 of trailer. Depth is only about 40, so a nesting limit alone need not catch
    // it; the total number of values must be bounded too.
    for (int i = 0; i < 40; ++i)
        objects.push_back(arrayOf({i + 1, i + 1}));
    objects.push_back(asciiString("leaf"));
    Error error;
    EXPECT_FALSE(PropertyList::readBinary(binaryPlist(objects), &error).isValid());
    EXPECT_EQ(error.code(), mirvo::PropertyListReadTooComplex);

    // A little sharing is fine.
    objects = {arrayOf({1, 1, 1}), asciiString("same")};
    error = Error();
    const QVariant value = PropertyList::readBinary(binaryPlist(objects), &error);
    EXPECT_TRUE(error.isNull());
    const QString same = QStringLiteral("same");
    EXPECT_EQ(value, QVariant(QVariantList{same, same, same}));
}

TEST(PropertyListTest, RefusesDamagedBinaryLists)
{
    // The undamaged list, ["a", true], has to read correctly first. Otherwise the copies altered
    // below might be refused for some reason other than their damage.
    const QByteArray good = binaryPlist({arrayOf({1, 2}), asciiString("a"), QByteArray(1, char(0x09))});
    {
        Error error;
        ASSERT_EQ(PropertyList::readBinary(good, &error),
                  QVariant(QVariantList{QStringLiteral("a"), true}));
    }

    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Counting back from the end, size - 9 is trailer byte 23, the low byte of the top object's
    // index. It becomes 9 in a list of three objects.
    QByteArray badTopObject = good;
    badTopObject[badTopObject.size() - 9] = 9;
    // The last byte of the file is the low byte of the table's position. It becomes 127, while the
    // file is 58 bytes long.
    QByteArray badOffsetTable = good;
    badOffsetTable[badOffsetTable.size() - 1] = char(0x7F);
    // size - 20 is trailer byte 12, worth 2^24 in the object count, so 0x10 there claims over 268
    // million objects. A reader must compare the count with the file size before reserving memory
    // for it.
    QByteArray hugeObjectCount = good;
    hugeObjectCount[hugeObjectCount.size() - 20] = char(0x10);
    // size - 25 is trailer byte 7, the reference width set by binaryPlist.
    QByteArray zeroRefSize = good;
    zeroRefSize[zeroRefSize.size() - 25] = 0;
    QByteArray badHeader = good;
    badHeader[7] = '1';

    // For the long array, AF says that the count follows as an integer, 12 makes that four bytes
    // wide, and 7FFFFFFF claims 2147483647 elements. The two arrays that hold each other must end
    // in an error, not endless recursion. The date's payload is the double for infinity, which has
    // to be caught before it is converted to an integer.
    const Case cases[] = {
        {"reference out of range", binaryPlist({arrayOf({5})})},
        {"array contains itself", binaryPlist({arrayOf({1}), arrayOf({0})})},
        {"object offset past the table", [] {
             QByteArray bytes = binaryPlist({asciiString("abc")});
             bytes[8 + 4 + 3] = char(0x40); // the only offset points into the trailer
             return bytes;
         }()},
        {"string longer than the file", binaryPlist({QByteArray("\x5F\x13\x00\x00\x10\x00", 6)})},
        {"array longer than the file", binaryPlist({QByteArray("\xAF\x12\x7F\xFF\xFF\xFF", 6)})},
        {"dictionary key that is not a string", binaryPlist({QByteArray("\xD1\x01\x01", 3), QByteArray(1, char(0x10))})},
        {"unknown object type", binaryPlist({QByteArray(1, char(0x70))})},
        {"null object", binaryPlist({QByteArray(1, char(0x00))})},
        {"date beyond 32-bit seconds", binaryPlist({QByteArray("\x33\x7F\xF0\x00\x00\x00\x00\x00\x00", 9)})},
        {"bad uid size", binaryPlist({QByteArray("\x82\x00\x00\x00", 4)})},
        {"top object out of range", badTopObject},
        {"offset table out of range", badOffsetTable},
        {"object count larger than the table", hugeObjectCount},
        {"zero reference size", zeroRefSize},
        {"unknown version", badHeader},
        {"header only", QByteArray("bplist00")},
        {"empty", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        EXPECT_FALSE(PropertyList::readBinary(c.bytes, &error).isValid());
        EXPECT_EQ(error.domain(), QLatin1String(mirvo::kPropertyListErrorDomain));
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
}

TEST(PropertyListTest, EveryTruncationAndByteFlipIsHandled)
{
    Error error;
    const QByteArray good = PropertyList::write(sampleValue(), PropertyList::Format::Binary, &error);
    ASSERT_FALSE(good.isEmpty());
    // The trailer is found from the end of the file, so each shortened copy makes the reader take
    // other bytes as its trailer. Length 0 is included; the full length is not.
    for (qsizetype length = 0; length < good.size(); ++length) {
        Error truncated;
        EXPECT_FALSE(PropertyList::readBinary(good.left(length), &truncated).isValid()) << length;
        EXPECT_FALSE(truncated.isNull()) << length;
    }
    // Damaged copies either read as some value or fail cleanly.
    std::mt19937 random(20260315);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = good;
        // Changes one to four bytes per round. The generator's seed is fixed, so a failing round
        // can be reproduced by running the test again.
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[qsizetype(random() % quint32(damaged.size()))] = char(random() & 0xFF);
        Error failure;
        const QVariant value = PropertyList::readBinary(damaged, &failure);
        // Exactly one of the two must hold: a valid value without an error, or an error without a
        // value. Which one depends on the bytes hit, so neither is demanded.
        EXPECT_NE(value.isValid(), !failure.isNull());
    }
}

TEST(PropertyListTest, GarbageXmlFailsCleanly)
{
    const char *cases[] = {
        "<?xml version=\"1.0\"?><plist><integer>12x</integer></plist>",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key></dict></plist>",
        "<?xml version=\"1.0\"?><plist><data>!!!</data>",
        "<?xml version=\"1.0\"?>",
        "<plist><unknown/></plist>",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        Error error;
        const QVariant value = PropertyList::read(QByteArray(text), &error);
        // Asks only that value and error agree, so the test does not fix which of these texts the
        // reader tolerates.
        EXPECT_NE(value.isValid(), !error.isNull());
    }
    Error error;
    EXPECT_FALSE(PropertyList::read(QByteArray(), &error).isValid());
    EXPECT_EQ(error.code(), mirvo::PropertyListReadCorrupt);

    // NUL characters in keys, raw or as references, are refused before parsing.
    const QByteArray nulKeys[] = {
        "<?xml version=\"1.0\"?><plist><dict><key>a&#0;b</key><true/></dict></plist>",
        "<?xml version=\"1.0\"?><plist><dict><key>a&#x000;b</key><true/></dict></plist>",
        QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a\0b</key><true/></dict></plist>", 70),
    };
    for (const QByteArray &xml : nulKeys) {
        error = Error();
        EXPECT_FALSE(PropertyList::read(xml, &error).isValid());
        EXPECT_EQ(error.code(), mirvo::PropertyListReadCorrupt);
    }
    // A dictionary with one entry: object 1 is the key, "a" followed by NUL, and object 2 is true.
    // Such keys are refused in the binary form with the same code as in XML.
    const QByteArray binaryNulKey = binaryPlist({QByteArray("\xD1\x01\x02", 3), QByteArray("\x52\x61\x00", 3),
                                                 QByteArray(1, char(0x09))});
    error = Error();
    EXPECT_FALSE(PropertyList::readBinary(binaryNulKey, &error).isValid());
    EXPECT_EQ(error.code(), mirvo::PropertyListReadCorrupt);
}
