/*
 * Feeds ClassicUnarchiver streams assembled by hand from byte lists and text, so the reader is
 * tested without the writer. The helpers nest: `newString` yields one object, `rootObject` puts
 * the header and the root's type in front, and the damaged streams are edited copies of a good
 * one. A null result can mean a stored nil as well as a failure, so the tests look at the Error
 * too.
 */
#include "archive/ClassicUnarchiver.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

// Takes ints because values such as 0x84 would be a narrowing error in a list of signed chars. The
// conversion to char keeps the low eight bits, and zero bytes are kept as well.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Ends at the first zero byte, so it suits only the names and type strings; zeros have to come
// from `bytes`.
QByteArray text(const char *s) { return QByteArray(s); }

// The stream header of a little-endian archive written by system version 1000.
QByteArray header() { return bytes({0x04, 0x0b}) + text("streamtyped") + bytes({0x81, 0xe8, 0x03}); }

// A new object of a new class NSString (version 1) below NSObject, holding `s`.
QByteArray newString(const QByteArray &s, const char *className = "NSString")
{
    // Lengths go out as a single byte, so the class name and `s` must stay short: a length of 129
    // would be 0x81, the byte that opens the two-byte integer form used further down.
    const QByteArray name(className);
    QByteArray out = bytes({0x84, 0x84, 0x84, int(name.size())}) + name + bytes({0x01});
    // Any other class is given NSString as its parent, so NSMutableString produces the chain
    // NSMutableString, NSString, NSObject.
    if (name != "NSString")
        out += bytes({0x84, 0x84, 0x08}) + text("NSString") + bytes({0x01}); // its superclass
    // The 0x00 is NSObject's version, and 0x85, nil, takes the place of a superclass and ends the
    // chain.
    out += bytes({0x84, 0x84, 0x08}) + text("NSObject") + bytes({0x00, 0x85});
    // The contents follow as the type "+", a byte count and the bytes; 0x86 closes the object.
    out += bytes({0x84, 0x01}) + text("+") + bytes({int(s.size())}) + s + bytes({0x86});
    return out;
}

// The root's type "@" is the first string written after the header, so it takes entry 0 of the
// string table that later references count from.
QByteArray rootObject(const QByteArray &object) { return header() + bytes({0x84, 0x01}) + text("@") + object; }

} // namespace

TEST(ClassicUnarchiverTest, ReadsStringsNumbersDataAndArraysWithSharedReferences)
{
    Error error;
    EXPECT_EQ(ClassicUnarchiver::unarchiveObjectWithData(rootObject(newString("secret")), &error).toString(),
              QStringLiteral("secret"));
    EXPECT_TRUE(error.isNull());

    // The length byte counts UTF-8 bytes, not characters: these three characters take five bytes.
    // The class also exercises a chain that reaches NSString through a subclass.
    EXPECT_EQ(ClassicUnarchiver::unarchiveObjectWithData(rootObject(newString("\xc3\xa9t\xc3\xa9", "NSMutableString")),
                                                         &error)
                  .toString(),
              QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    EXPECT_TRUE(error.isNull());

    // NSArray of two elements: a string, then a back-reference to it.
    // Object table: 0 the array, 1 NSArray, 2 NSObject, 3 the string, 4 NSString.
    // String table: 0 "@" (the root's type), 1 "NSArray", 2 "NSObject", 3 "i", 4 "@", 5 "NSString", 6 "+".
    const QByteArray array = bytes({0x84, 0x84, 0x84, 0x07}) + text("NSArray") + bytes({0x00})
        + bytes({0x84, 0x84, 0x08}) + text("NSObject") + bytes({0x00, 0x85})
        + bytes({0x84, 0x01}) + text("i") + bytes({0x02})
        + bytes({0x84, 0x01}) + text("@")
        + bytes({0x84, 0x84, 0x84, 0x08}) + text("NSString") + bytes({0x01, 0x94 /* NSObject */})
        + bytes({0x84, 0x01}) + text("+") + bytes({0x02}) + text("pw") + bytes({0x86})
        + bytes({0x96 /* "@" */, 0x95 /* object 3 */})
        + bytes({0x86});
    // A back-reference is 0x92 plus the table index: 0x94 is object 2, NSObject, and 0x95 is
    // object 3, the string. Objects and strings are numbered separately, so 0x96 after the first
    // element means string 4, "@".
    const QVariant decoded = ClassicUnarchiver::unarchiveObjectWithData(rootObject(array), &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    EXPECT_EQ(decoded.toList(), (QVariantList{QStringLiteral("pw"), QStringLiteral("pw")}));

    // NSNumber holding the int 1000 (two-byte form).
    const QByteArray number = bytes({0x84, 0x84, 0x84, 0x08}) + text("NSNumber") + bytes({0x00})
        + bytes({0x84, 0x84, 0x07}) + text("NSValue") + bytes({0x00})
        + bytes({0x84, 0x84, 0x08}) + text("NSObject") + bytes({0x00, 0x85})
        + bytes({0x84, 0x01}) + text("*") + bytes({0x84, 0x01}) + text("i")
        + bytes({0x97 /* "i" */, 0x81, 0xe8, 0x03, 0x86});
    // The bytes 0x81, 0xe8, 0x03 are the little-endian value 0x03e8, which is 1000. The 0x97
    // before them is string 5, "i", after "@", the three class names and "*".
    EXPECT_EQ(ClassicUnarchiver::unarchiveObjectWithData(rootObject(number), &error).toLongLong(), 1000);
    EXPECT_TRUE(error.isNull());

    // NSData of three bytes.
    const QByteArray data = bytes({0x84, 0x84, 0x84, 0x06}) + text("NSData") + bytes({0x00})
        + bytes({0x84, 0x84, 0x08}) + text("NSObject") + bytes({0x00, 0x85})
        + bytes({0x84, 0x01}) + text("i") + bytes({0x03})
        + bytes({0x84, 0x04}) + text("[3c]") + bytes({0x01, 0x02, 0x03, 0x86});
    // The length appears twice, as the int 3 and inside the type "[3c]", and the two agree here.
    EXPECT_EQ(ClassicUnarchiver::unarchiveObjectWithData(rootObject(data), &error).toByteArray(),
              bytes({0x01, 0x02, 0x03}));
    EXPECT_TRUE(error.isNull());

    // NSMutableDictionary of two strings, the second sharing the class and type of the first.
    // Object table: 0 the dictionary, 1 NSMutableDictionary, 2 NSDictionary, 3 NSObject, 4 a key, 5 NSString.
    // String table: 0 "@", 1 "NSMutableDictionary", 2 "NSDictionary", 3 "NSObject", 4 "i", 5 "NSString", 6 "+".
    const QByteArray dictionary = bytes({0x84, 0x84, 0x84, 0x13}) + text("NSMutableDictionary") + bytes({0x00})
        + bytes({0x84, 0x84, 0x0c}) + text("NSDictionary") + bytes({0x00})
        + bytes({0x84, 0x84, 0x08}) + text("NSObject") + bytes({0x00, 0x85})
        + bytes({0x84, 0x01}) + text("i") + bytes({0x02})
        + bytes({0x92, 0x84, 0x84, 0x84, 0x08}) + text("NSString") + bytes({0x01, 0x95 /* NSObject */})
        + bytes({0x84, 0x01}) + text("+") + bytes({0x0f}) + text("separatorString") + bytes({0x86})
        + bytes({0x92, 0x84, 0x97 /* NSString */, 0x98 /* "+" */, 0x01}) + text(";") + bytes({0x86})
        + bytes({0x92, 0x84, 0x97, 0x98, 0x09}) + text("clientUID") + bytes({0x86})
        + bytes({0x92, 0x84, 0x97, 0x98, 0x01}) + text("U") + bytes({0x86})
        + bytes({0x86});
    // The count 2 is a number of pairs, so four objects follow, each key directly before its
    // value.
    EXPECT_EQ(ClassicUnarchiver::unarchiveObjectWithData(rootObject(dictionary), &error).toMap(),
              (QVariantMap{{QStringLiteral("separatorString"), QStringLiteral(";")},
                           {QStringLiteral("clientUID"), QStringLiteral("U")}}));
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();

    // A nil root is no error.
    EXPECT_TRUE(ClassicUnarchiver::unarchiveObjectWithData(rootObject(bytes({0x85})), &error).isNull());
    EXPECT_TRUE(error.isNull());
}

TEST(ClassicUnarchiverTest, DamagedOrForeignStreamsFailWithAnError)
{
    // The string variants below change one spot of this stream each, so the expected code can be
    // traced to that spot.
    const QByteArray good = rootObject(newString("secret"));
    QByteArray bigEndian = good;
    // Both words have eleven letters, so the length byte in front stays right and only the
    // signature differs.
    bigEndian.replace("streamtyped", "typedstream");
    QByteArray longString = good;
    // The byte before the text is its length. It becomes 127 while only the six letters and the
    // closing 0x86 are left.
    longString[longString.indexOf("secret") - 1] = char(0x7f);
    QByteArray badReference = good;
    // Two bytes before "+" stands the 0x84 that introduces a new string. As 0xa0 it becomes a
    // reference, 0xa0 - 0x92 = 14, while the table holds just three strings at that point.
    badReference[badReference.indexOf("+") - 2] = char(0xa0); // "+" type now refers to string 14

    const QByteArray unknownClass = rootObject(bytes({0x84, 0x84, 0x84, 0x06}) + text("NSView") + bytes({0x00, 0x85, 0x86}));

    const struct
    {
        const char *name;
        QByteArray data;
        // Running out of bytes is Truncated, but bytes left over after the root, a reference to a
        // missing entry, and a dictionary count of 127 with one byte remaining are all Malformed.
        int code;
    } cases[] = {
        {"empty", QByteArray(), ClassicArchiveNotAnArchive},
        {"keyed archive", text("bplist00"), ClassicArchiveNotAnArchive},
        {"big-endian stream", bigEndian, ClassicArchiveNotAnArchive},
        {"truncated", good.left(good.size() - 3), ClassicArchiveTruncated},
        {"string longer than the data", longString, ClassicArchiveTruncated},
        {"trailing bytes", good + bytes({0x00}), ClassicArchiveMalformed},
        {"dangling reference", badReference, ClassicArchiveMalformed},
        {"unsupported class", unknownClass, ClassicArchiveUnsupportedClass},
        {"dictionary claiming more entries than there are bytes",
         rootObject(bytes({0x84, 0x84, 0x84, 0x0c}) + text("NSDictionary") + bytes({0x00, 0x84, 0x84, 0x08})
                    + text("NSObject") + bytes({0x00, 0x85, 0x84, 0x01}) + text("i") + bytes({0x7f, 0x86})),
         ClassicArchiveMalformed},
    };
    for (const auto &c : cases) {
        Error error;
        EXPECT_TRUE(ClassicUnarchiver::unarchiveObjectWithData(c.data, &error).isNull()) << c.name;
        EXPECT_EQ(error.domain(), QString::fromLatin1(kClassicArchiveErrorDomain)) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
    }
}

TEST(ClassicUnarchiverTest, DeepNestingStopsAtTheLimit)
{
    // Arrays nested one in another far beyond the limit.
    QByteArray nested;
    const int levels = ClassicUnarchiver::kMaxDepth + 10;
    for (int i = 0; i < levels; ++i) {
        // The first array spells out its class and types; deeper ones refer back to them, object 1
        // for NSArray and strings 2 and 3 for "i" and "@". An inner level therefore costs only
        // five bytes.
        if (i == 0)
            nested += bytes({0x84, 0x84, 0x84, 0x07}) + text("NSArray") + bytes({0x00, 0x85})
                + bytes({0x84, 0x01}) + text("i") + bytes({0x01}) + bytes({0x84, 0x01}) + text("@");
        else
            nested += bytes({0x84, 0x93 /* NSArray */, 0x94 /* "i" */, 0x01, 0x95 /* "@" */});
    }
    Error error;
    EXPECT_TRUE(ClassicUnarchiver::unarchiveObjectWithData(rootObject(nested), &error).isNull());
    // The arrays are not closed, so the stream also ends too early. The code shows that the depth
    // limit stopped the reader before it got there.
    EXPECT_EQ(error.code(), ClassicArchiveTooDeep);
}
