/*
 * Exercises keyed archiving from both ends: values are archived and read back, the archive is
 * opened as a plain property list to check its layout, and archives built entry by entry are fed
 * to the reader. The helpers in the unnamed namespace supply the typed values, the sample
 * settings, the table entries and one sample value class for the tests. An archive is a flat
 * "$objects" table whose entries point at each other by index, so most hand-built cases depend on
 * the exact position of each entry. Reading takes a list of allowed class names, and failures are
 * told apart by the code in an Error. The last two tests cover atomic file writing, with the
 * settings archive as one of the contents.
 */
#include "archive/AtomicFile.h"
#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "archive/PlistUid.h"
#include "archive/PropertyList.h"
#include "core/VariantSet.h"
#include "decimal/Decimal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QPoint>
#include <QSize>
#include <QUrl>

#include <sys/stat.h>

using mirvo::Decimal;
using mirvo::Error;
using mirvo::KeyedArchiver;
using mirvo::KeyedUnarchiver;
using mirvo::PlistUid;
using mirvo::PropertyList;
using mirvo::VariantSet;

namespace {

// A reference to an entry of "$objects" by its position. Index 0 holds "$null", so uid(0) stands
// for nil and the first real object is uid(1).
QVariant uid(quint64 index)
{
    return QVariant::fromValue(PlistUid(index));
}

// Fixes the type as well as the number: a bare literal would make an int variant, and the round
// trip test compares meta types, where int and qint64 differ.
QVariant int64(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

// Goes through text and not through double, because a value such as -1234.5678 has no exact binary
// form and the comparisons are for exact digits.
QVariant decimal(const char *text)
{
    return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(text)));
}

// Pins the time zone to UTC, so that expected times do not shift with the zone of the machine that
// runs the tests.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// Asks the registry at the moment of the call, so a class registered by an earlier test in the
// same process is included. Passing this list keeps the allow list from deciding the outcome where
// something else is being tested.
QStringList everyClass()
{
    return mirvo::KeyedArchiveRegistry::shared().registeredClassNames();
}

QByteArray archive(const QVariant &root)
{
    // The check below is an EXPECT because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. After a failed write the caller still gets whatever
    // bytes came back.
    Error error;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(root, &error);
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    return bytes;
}

// The archive's own property list, to look at its layout.
QVariantMap layout(const QByteArray &bytes)
{
    // When the bytes do not parse, the test is marked as failed and the caller gets an empty map,
    // so later lookups yield invalid values and do not crash.
    Error error;
    const QVariantMap map = PropertyList::read(bytes, &error).toMap();
    EXPECT_TRUE(error.isNull());
    return map;
}

// Follows one reference and stops there: the result may itself be a dictionary full of further
// references, each of which needs its own call.
QVariant object(const QVariantMap &archive, const QVariant &reference)
{
    // QList::value() returns an invalid QVariant for an index outside the table, so a wrong
    // reference shows up as a failed comparison and not as an out-of-bounds access.
    return archive.value(QStringLiteral("$objects")).toList().value(qsizetype(reference.value<PlistUid>().value()));
}

// An archive as another keyed archiver lays it out: the root first, class
// descriptions after the objects that use them.
QByteArray handMadeArchive(const QVariantList &objects, const QVariant &root = uid(1))
{
    // The table is written exactly as given, without adding "$null" or class entries. Callers
    // therefore put "$null" at index 0 themselves and, with the default root, the root object at
    // index 1.
    QVariantMap map;
    map.insert(QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver"));
    map.insert(QStringLiteral("$version"), int64(100000));
    // An invalid root leaves "$top" as an empty dictionary, which is an archive without a root
    // object. That differs from a root that refers to nil, which would be uid(0) under the "root"
    // key.
    map.insert(QStringLiteral("$top"), root.isValid() ? QVariantMap{{QStringLiteral("root"), root}} : QVariantMap());
    map.insert(QStringLiteral("$objects"), objects);
    Error error;
    return PropertyList::write(map, PropertyList::Format::Binary, &error);
}

// A class description as the table stores it. "$classes" starts with the class itself and goes on
// to its superclasses, nearest first, so "NSArray" with the default gives NSArray, NSObject.
QVariantMap classEntry(const QString &name, const QStringList &superclasses = {QStringLiteral("NSObject")})
{
    return {{QStringLiteral("$classname"), name}, {QStringLiteral("$classes"), QStringList{name} + superclasses}};
}

// An array object whose class description must sit at index classUid of the same table. The
// members are stored as given, which lets a test pass something that is not a reference.
QVariantMap arrayEntry(quint64 classUid, const QVariantList &members)
{
    return {{QStringLiteral("$class"), uid(classUid)}, {QStringLiteral("NS.objects"), members}};
}

// Sample value shared by several tests, which rely on its shape: six keys, a set of two strings,
// and exactly one date. Adding a key breaks the size checks in the layout test, and adding a value
// of another class changes which allow lists can read it.
QVariant settingsValue()
{
    QVariantMap settings;
    settings.insert(QStringLiteral("passwordHash"), QByteArray(20, '\x5a'));
    settings.insert(QStringLiteral("QVTUseHiddenAccountsInCalculations"), true);
    settings.insert(QStringLiteral("QVTBaseCurrencyCodeKey"), QStringLiteral("EUR"));
    settings.insert(QStringLiteral("QVTSuppressedPayeesListKey"),
                    QVariant::fromValue(VariantSet({QStringLiteral("Shop"), QStringLiteral("Café")})));
    settings.insert(QStringLiteral("lastPortfolioSyncDate"), utc(2026, 3, 15, 10, 30, 0, 125));
    settings.insert(QStringLiteral("ABCD-1234"), int64(2));
    return settings;
}

// Stands for an application class with its own coding. The equality operator is what lets
// EXPECT_EQ compare a decoded point with the one that was archived.
struct TestPoint
{
    qint32 x = 0;
    qint32 y = 0;
    QString label;
    bool visible = false;
    friend bool operator==(const TestPoint &a, const TestPoint &b)
    {
        return a.x == b.x && a.y == b.y && a.label == b.label && a.visible == b.visible;
    }
};

// Adds the sample class to the shared registry under an archive name that differs from the C++
// name. It has to run before the first TestPoint is archived or read.
void registerTestPoint()
{
    // A function-local static runs its initializer once per process, so repeated calls do not
    // register the class twice. The registration stays in the shared registry for tests that run
    // later.
    static const bool registered = [] {
        mirvo::KeyedArchiveRegistry::shared().registerValueClass<TestPoint>(
            QStringLiteral("QVTTestPoint"), {QStringLiteral("NSObject")},
            [](KeyedArchiver &archiver, const TestPoint &point) {
                archiver.encodeInt32(point.x, QStringLiteral("x"));
                archiver.encodeInt32(point.y, QStringLiteral("y"));
                // A null label is passed on as nil, and reading nil back with toString() gives a
                // null string again. Unlike the numbers and the flag, which lie directly in the
                // object's entry, the label is an object and is stored as a reference.
                archiver.encodeObject(point.label.isNull() ? QVariant() : QVariant(point.label), QStringLiteral("label"));
                archiver.encodeBool(point.visible, QStringLiteral("visible"));
            },
            [](KeyedUnarchiver &unarchiver) {
                TestPoint point;
                // Each key is fetched by name, so the order here need not match the encoder. The
                // key strings do have to match, since a missing key quietly decodes as a default
                // value.
                point.x = unarchiver.decodeInt32(QStringLiteral("x"));
                point.y = unarchiver.decodeInt32(QStringLiteral("y"));
                point.label = unarchiver.decodeObject(QStringLiteral("label")).toString();
                point.visible = unarchiver.decodeBool(QStringLiteral("visible"));
                return QVariant::fromValue(point);
            });
        return true;
    }();
    (void)registered;
}

} // namespace

// Sends each value through the writer and the reader and expects the same value of the same type.
// It cannot notice a mistake that both sides share; the layout tests below look at the stored form
// for that.
TEST(KeyedArchiveTest, RoundTripsThePlatformValueTypes)
{
    // Placed inside another error's user info, so that the "error" case covers an error nested in
    // a dictionary nested in an error.
    Error underlying(QStringLiteral("NSPOSIXErrorDomain"), 2, QStringLiteral("No such file"));
    QVariantMap userInfo{{QStringLiteral("NSLocalizedDescription"), QStringLiteral("Sync failed")},
                         {QStringLiteral("count"), int64(3)},
                         {QStringLiteral("NSUnderlyingError"), QVariant::fromValue(underlying)}};
    struct Case
    {
        const char *name;
        QVariant value;
    };
    // The values sit at edges of the format. The id list repeats a string, which is stored once
    // but must come back twice; the data holds a zero byte, hence the explicit length; the 1970
    // date lies before the 2001 reference date and so has a negative time. A null placeholder in a
    // list and an invalid variant under a key are different things, and each must come back as it
    // was.
    const Case cases[] = {
        {"settings dictionary", settingsValue()},
        {"id list", QVariantList{QStringLiteral("A-1"), QStringLiteral("B-2"), QStringLiteral("A-1")}},
        {"empty dictionary", QVariantMap()},
        {"string", QStringLiteral("plain")},
        {"integer", int64(-42)},
        {"real", 2.5},
        {"boolean", false},
        {"data", QByteArray("\x00\xff", 2)},
        {"date", utc(1999, 12, 31, 23, 59, 59, 999)},
        {"date before 2001", utc(1970, 1, 1, 0, 0, 0)},
        {"decimal", decimal("-1234.5678")},
        {"large decimal", decimal("99999999999999999999999999999999999999")},
        {"tiny decimal", decimal("0.00000000000000000000000000000000000001")},
        {"decimal zero", decimal("0")},
        {"decimal NaN", QVariant::fromValue(Decimal::notANumber())},
        {"set", QVariant::fromValue(VariantSet({int64(1), QStringLiteral("one")}))},
        {"url", QUrl(QStringLiteral("https://example.org/a%20b?q=1"))},
        {"file url", QUrl::fromLocalFile(QStringLiteral("/tmp/Some File.pdf"))},
        {"error", QVariant::fromValue(Error(QStringLiteral("TransactionHydrationError"), 136, userInfo))},
        {"null placeholder", QVariantList{QVariant::fromValue(nullptr), QStringLiteral("after")}},
        {"nil member", QVariantMap{{QStringLiteral("nothing"), QVariant()}}},
        {"nested", QVariantList{QVariantMap{{QStringLiteral("k"), QVariantList{QVariantList{}, decimal("1")}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        const QVariant back = KeyedUnarchiver::unarchive(archive(c.value), everyClass(), &error);
        EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
        EXPECT_EQ(back, c.value);
        // Equality alone is too weak here, because QVariant may compare numbers of different types
        // as equal. The meta type check catches an integer that returns as a double.
        EXPECT_EQ(back.metaType(), c.value.metaType());
    }
}

// An invalid result has two meanings: nil was stored, or reading failed. Only the error tells them
// apart, so both checks are made after each read. The empty allow list is enough, as no class is
// involved.
TEST(KeyedArchiveTest, NilRootAndMissingRoot)
{
    Error error;
    const QByteArray nilRoot = archive(QVariant());
    EXPECT_FALSE(KeyedUnarchiver::unarchive(nilRoot, {}, &error).isValid());
    EXPECT_TRUE(error.isNull());

    // An archive without a root object is empty, not broken.
    const QByteArray noRoot = handMadeArchive({QStringLiteral("$null")}, QVariant());
    EXPECT_FALSE(KeyedUnarchiver::unarchive(noRoot, {}, &error).isValid());
    EXPECT_TRUE(error.isNull());
}

// Opens the archive as a property list and follows the references by hand, without
// KeyedUnarchiver, so a change of format is caught even if writer and reader change together.
TEST(KeyedArchiveTest, LaysOutTheObjectGraphAsThePlatformDoes)
{
    const QVariantMap map = layout(archive(settingsValue()));
    EXPECT_EQ(map.value(QStringLiteral("$archiver")), QVariant(QStringLiteral("NSKeyedArchiver")));
    EXPECT_EQ(map.value(QStringLiteral("$version")), int64(100000));
    const QVariantList objects = map.value(QStringLiteral("$objects")).toList();
    // Must end the test on failure, because first() on an empty list is undefined.
    ASSERT_FALSE(objects.isEmpty());
    EXPECT_EQ(objects.first(), QVariant(QStringLiteral("$null")));

    const QVariant root = map.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root"));
    // The root has to be a true UID and not an integer that happens to hold the same index; the
    // damaged archive test expects an integer root to be refused.
    ASSERT_EQ(root.metaType(), QMetaType::fromType<PlistUid>());
    const QVariantMap dictionary = object(map, root).toMap();
    const QVariantMap dictionaryClass = object(map, dictionary.value(QStringLiteral("$class"))).toMap();
    // The mutable class name is the writer's default. The whole chain of superclasses is stored
    // with it, which is what allows a reader to accept the object as an NSDictionary.
    EXPECT_EQ(dictionaryClass.value(QStringLiteral("$classname")), QVariant(QStringLiteral("NSMutableDictionary")));
    EXPECT_EQ(dictionaryClass.value(QStringLiteral("$classes")).toStringList(),
              (QStringList{QStringLiteral("NSMutableDictionary"), QStringLiteral("NSDictionary"), QStringLiteral("NSObject")}));

    // Keys and values are parallel arrays: the key at position i belongs to the value at position
    // i. Both sizes are asserted first, since the loop indexes both lists with one counter.
    const QVariantList keys = dictionary.value(QStringLiteral("NS.keys")).toList();
    const QVariantList values = dictionary.value(QStringLiteral("NS.objects")).toList();
    ASSERT_EQ(keys.size(), 6);
    ASSERT_EQ(values.size(), 6);
    QVariantMap found;
    // Rebuilds the dictionary by name, so the test does not depend on the order of the keys.
    // Values are resolved by one step only: strings, booleans and data appear as themselves, while
    // the date and the set remain raw entries with a "$class" reference.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(keys[i].metaType(), QMetaType::fromType<PlistUid>());
        found.insert(object(map, keys[i]).toString(), object(map, values[i]));
    }
    EXPECT_EQ(found.value(QStringLiteral("QVTBaseCurrencyCodeKey")), QVariant(QStringLiteral("EUR")));
    EXPECT_EQ(found.value(QStringLiteral("QVTUseHiddenAccountsInCalculations")), QVariant(true));
    EXPECT_EQ(found.value(QStringLiteral("passwordHash")), QVariant(QByteArray(20, '\x5a')));

    const QVariantMap date = found.value(QStringLiteral("lastPortfolioSyncDate")).toMap();
    EXPECT_EQ(object(map, date.value(QStringLiteral("$class"))).toMap().value(QStringLiteral("$classname")),
              QVariant(QStringLiteral("NSDate")));
    // Dates are stored as seconds since 1 January 2001 UTC. From there to 15 March 2026 are 9204
    // days, or 795225600 s; 10:30 adds 37800 s and the milliseconds 0.125, giving 795263400.125.
    const double expectedTime = double(utc(2001, 1, 1, 0, 0, 0).msecsTo(utc(2026, 3, 15, 10, 30, 0, 125))) / 1000.0;
    EXPECT_DOUBLE_EQ(date.value(QStringLiteral("NS.time")).toDouble(), expectedTime);

    const QVariantMap set = found.value(QStringLiteral("QVTSuppressedPayeesListKey")).toMap();
    const QVariantMap setClass = object(map, set.value(QStringLiteral("$class"))).toMap();
    EXPECT_EQ(setClass.value(QStringLiteral("$classes")).toStringList(),
              (QStringList{QStringLiteral("NSMutableSet"), QStringLiteral("NSSet"), QStringLiteral("NSObject")}));
    EXPECT_EQ(set.value(QStringLiteral("NS.objects")).toList().size(), 2);
}

// Compares references and not values: two members share an entry exactly when their UIDs are
// equal. Strings and decimals are shared, while two equal empty arrays keep separate entries.
TEST(KeyedArchiveTest, StoresEqualPlainValuesAndClassesOnce)
{
    const QVariantList ids{QStringLiteral("same"), QStringLiteral("same"), QVariantList{}, QVariantList{},
                           decimal("1.5"), decimal("1.5")};
    const QVariantMap map = layout(archive(ids));
    const QVariantList objects = map.value(QStringLiteral("$objects")).toList();
    const QVariantMap root = object(map, map.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root"))).toMap();
    const QVariantList members = root.value(QStringLiteral("NS.objects")).toList();
    ASSERT_EQ(members.size(), 6);
    EXPECT_EQ(members[0], members[1]);
    // Mutable containers are never merged: a reader may change one of them.
    EXPECT_NE(members[2], members[3]);
    EXPECT_EQ(members[4], members[5]);
    // Equal references alone would not rule out a second, unused copy of the string in the table,
    // so the entries are counted as well.
    EXPECT_EQ(objects.count(QStringLiteral("same")), 1);
    int arrayClasses = 0;
    for (const QVariant &entry : objects)
        arrayClasses += entry.toMap().value(QStringLiteral("$classname")) == QVariant(QStringLiteral("NSMutableArray"));
    // The root and the two inner lists make three arrays, and they all have to point at a single
    // class description.
    EXPECT_EQ(arrayClasses, 1);
}

// Drives an archiver object directly instead of the one-call function, because the immutable
// option is set on the instance. Encoding under the key "root" puts the value where the one-call
// function puts it.
TEST(KeyedArchiveTest, ImmutableCollectionsOnRequest)
{
    KeyedArchiver archiver;
    archiver.setWritesImmutableCollections(true);
    archiver.encodeObject(QVariantList{QVariantMap{}}, QStringLiteral("root"));
    const QVariantMap map = layout(archiver.encodedData());
    QStringList classNames;
    // Only class descriptions have a "$classname" key, so this filter collects the class names
    // from the table and skips the objects and "$null".
    for (const QVariant &entry : map.value(QStringLiteral("$objects")).toList()) {
        if (entry.toMap().contains(QStringLiteral("$classname")))
            classNames << entry.toMap().value(QStringLiteral("$classname")).toString();
    }
    // Sorted because the order of entries in the table is not what is being tested. The exact
    // comparison also shows that no mutable class name was written.
    classNames.sort();
    EXPECT_EQ(classNames, (QStringList{QStringLiteral("NSArray"), QStringLiteral("NSDictionary")}));
}

// Checks a decimal as sign, power of ten and a whole-number mantissa in 16-bit words, lowest word
// first. For example, -123.45 is stored as negative, exponent -2 and mantissa 12345.
TEST(KeyedArchiveTest, DecimalNumbersUseTheMantissaWords)
{
    struct Case
    {
        const char *text;
        int exponent;
        int length;
        bool negative;
        QByteArray mantissaStart;
    };
    // 12345 is 0x3039, so its bytes are 39 30 and one word is used. 65536 needs two words, 0x0000
    // and 0x0001, giving 00 00 01 00. Zero uses no words at all, and 1e20 keeps mantissa 1 with
    // exponent 20 and not a long mantissa. The byte arrays need explicit lengths because they
    // contain zero bytes.
    const Case cases[] = {
        {"-123.45", -2, 1, true, QByteArray("\x39\x30\x00\x00", 4)},
        {"65536", 0, 2, false, QByteArray("\x00\x00\x01\x00", 4)},
        {"0", 0, 0, false, QByteArray(4, '\0')},
        {"1e20", 20, 1, false, QByteArray("\x01\x00\x00\x00", 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QVariantMap map = layout(archive(decimal(c.text)));
        const QVariantMap number = object(map, map.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root"))).toMap();
        EXPECT_EQ(object(map, number.value(QStringLiteral("$class"))).toMap().value(QStringLiteral("$classes")).toStringList(),
                  (QStringList{QStringLiteral("NSDecimalNumber"), QStringLiteral("NSNumber"), QStringLiteral("NSValue"),
                               QStringLiteral("NSObject")}));
        EXPECT_EQ(number.value(QStringLiteral("NS.exponent")), int64(c.exponent));
        EXPECT_EQ(number.value(QStringLiteral("NS.length")), int64(c.length));
        EXPECT_EQ(number.value(QStringLiteral("NS.negative")), QVariant(c.negative));
        EXPECT_EQ(number.value(QStringLiteral("NS.compact")), QVariant(true));
        // 1 marks little-endian words, which is why the low byte comes first in the expected
        // bytes. The next test reads an archive marked 2, for big-endian.
        EXPECT_EQ(number.value(QStringLiteral("NS.mantissa.bo")), int64(1));
        const QByteArray mantissa = number.value(QStringLiteral("NS.mantissa")).toByteArray();
        // The mantissa field has a fixed size of eight words, whatever NS.length says; NS.length
        // counts only the words in use.
        EXPECT_EQ(mantissa.size(), 16);
        EXPECT_EQ(mantissa.left(4), c.mantissaStart);
    }
}

TEST(KeyedArchiveTest, ReadsObjectsAsOtherKeyedArchiversWriteThem)
{
    // Root first, then members, then class descriptions; a mutable string
    // and mutable data as objects; a URL relative to a base; a decimal
    // number with big-endian mantissa words.
    QVariantMap root{{QStringLiteral("$class"), uid(11)},
                     {QStringLiteral("NS.keys"), QVariantList{uid(2), uid(3), uid(4), uid(5)}},
                     {QStringLiteral("NS.objects"), QVariantList{uid(6), uid(7), uid(8), uid(10)}}};
    // The UIDs are positions in this list: 1 is the root, 2 to 5 the keys, 6, 7, 8 and 10 the
    // values, 9 the base URL, 11 to 14 and 17 the class descriptions, 15 and 16 the URL strings.
    // Inserting or moving an entry means renumbering the references to everything after it. The
    // base URL has uid(0) as its own base, which ends the chain.
    const QVariantList objects{
        QStringLiteral("$null"),
        root,
        QStringLiteral("text"),
        QStringLiteral("bytes"),
        QStringLiteral("link"),
        QStringLiteral("amount"),
        QVariantMap{{QStringLiteral("$class"), uid(12)}, {QStringLiteral("NS.string"), QStringLiteral("mutable")}},
        QVariantMap{{QStringLiteral("$class"), uid(13)}, {QStringLiteral("NS.data"), QByteArray("abc")}},
        QVariantMap{{QStringLiteral("$class"), uid(14)}, {QStringLiteral("NS.base"), uid(9)},
                    {QStringLiteral("NS.relative"), uid(15)}},
        QVariantMap{{QStringLiteral("$class"), uid(14)}, {QStringLiteral("NS.base"), uid(0)},
                    {QStringLiteral("NS.relative"), uid(16)}},
        QVariantMap{{QStringLiteral("$class"), uid(17)},
                    {QStringLiteral("NS.exponent"), int64(-2)},
                    {QStringLiteral("NS.length"), int64(2)},
                    {QStringLiteral("NS.negative"), false},
                    {QStringLiteral("NS.compact"), true},
                    {QStringLiteral("NS.mantissa.bo"), int64(2)},
                    {QStringLiteral("NS.mantissa"), QByteArray("\x00\x01\x00\x02", 4)}},
        classEntry(QStringLiteral("NSMutableDictionary"), {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")}),
        classEntry(QStringLiteral("NSMutableString"), {QStringLiteral("NSString"), QStringLiteral("NSObject")}),
        classEntry(QStringLiteral("NSMutableData"), {QStringLiteral("NSData"), QStringLiteral("NSObject")}),
        classEntry(QStringLiteral("NSURL")),
        QStringLiteral("docs/page.html"),
        QStringLiteral("https://example.org/base/"),
        classEntry(QStringLiteral("NSDecimalNumber"),
                   {QStringLiteral("NSNumber"), QStringLiteral("NSValue"), QStringLiteral("NSObject")}),
    };
    Error error;
    // Mutable strings and data come back as plain QString and QByteArray values, and the relative
    // URL is already joined with its base. The decimal carries only the four mantissa bytes it
    // needs, fewer than the writer here produces, and must still be read.
    const QVariantMap value = KeyedUnarchiver::unarchive(handMadeArchive(objects), everyClass(), &error).toMap();
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    EXPECT_EQ(value.value(QStringLiteral("text")), QVariant(QStringLiteral("mutable")));
    EXPECT_EQ(value.value(QStringLiteral("bytes")), QVariant(QByteArray("abc")));
    EXPECT_EQ(value.value(QStringLiteral("link")), QVariant(QUrl(QStringLiteral("https://example.org/base/docs/page.html"))));
    // Words 0x0001, 0x0002 big-endian: 1 + 2·65536 = 131073, times 10^-2.
    EXPECT_EQ(value.value(QStringLiteral("amount")), decimal("1310.73"));

    // The same archive as an XML property list reads the same.
    const QVariant plist = PropertyList::read(handMadeArchive(objects), &error);
    // Converts the parsed property list, not the decoded value, so the UIDs have to survive the
    // way through XML. The reader is not told the format and must recognise it from the bytes.
    const QByteArray xml = PropertyList::write(plist, PropertyList::Format::Xml, &error);
    EXPECT_EQ(KeyedUnarchiver::unarchive(xml, everyClass(), &error), QVariant(value));
    EXPECT_TRUE(error.isNull());
}

// A class name that is not registered is not yet a failure: the reader goes on through "$classes"
// to a superclass it can decode. Here QVTFancyArray is read as an array, and allowing NSArray is
// enough to admit it.
TEST(KeyedArchiveTest, UnknownClassesFallBackToAKnownSuperclass)
{
    const QVariantList objects{QStringLiteral("$null"), arrayEntry(2, {uid(3)}),
                               classEntry(QStringLiteral("QVTFancyArray"),
                                          {QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), QStringLiteral("NSObject")}),
                               QStringLiteral("member")};
    Error error;
    EXPECT_EQ(KeyedUnarchiver::unarchive(handMadeArchive(objects), {QStringLiteral("NSArray")}, &error),
              QVariant(QVariantList{QStringLiteral("member")}));
    EXPECT_TRUE(error.isNull());

    // With NSObject as the only superclass there is nothing to decode the entry as. The result is
    // the unknown class code and not the not-allowed code, so a caller can tell the two apart.
    const QVariantList unknown{QStringLiteral("$null"), arrayEntry(2, {}), classEntry(QStringLiteral("QVTNothingKnown"))};
    EXPECT_FALSE(KeyedUnarchiver::unarchive(handMadeArchive(unknown), everyClass(), &error).isValid());
    EXPECT_EQ(error.code(), mirvo::KeyedArchiveUnknownClass);
}

// An allowed name admits a class when it is the class itself or one of its superclasses. The
// settings are written with mutable classes, so NSDictionary admits NSMutableDictionary and
// NSObject admits them all, while a list without NSDate refuses the date inside.
TEST(KeyedArchiveTest, OnlyAllowedClassesAreDecoded)
{
    const QByteArray settings = archive(settingsValue());
    struct Case
    {
        const char *name;
        QStringList allowed;
        bool readable;
    };
    const Case cases[] = {
        {"dictionary, set and date", {QStringLiteral("NSDictionary"), QStringLiteral("NSSet"), QStringLiteral("NSDate")}, true},
        {"the mutable classes themselves",
         {QStringLiteral("NSMutableDictionary"), QStringLiteral("NSMutableSet"), QStringLiteral("NSDate")}, true},
        {"the root class allows everything", {QStringLiteral("NSObject")}, true},
        {"dictionary only: the date is refused", {QStringLiteral("NSDictionary"), QStringLiteral("NSSet")}, false},
        {"no set", {QStringLiteral("NSDictionary"), QStringLiteral("NSDate")}, false},
        {"nothing", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        const QVariant value = KeyedUnarchiver::unarchive(settings, c.allowed, &error);
        if (c.readable) {
            EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
            EXPECT_EQ(value, settingsValue());
        } else {
            // One refused object deep in the dictionary makes the whole read fail. The caller gets
            // no partial dictionary from which the date or the set has been dropped.
            EXPECT_FALSE(value.isValid());
            EXPECT_EQ(error.domain(), QLatin1String(mirvo::kKeyedArchiveErrorDomain));
            EXPECT_EQ(error.code(), mirvo::KeyedArchiveClassNotAllowed);
        }
    }

    // Allowing a subclass does not allow its superclass.
    Error error;
    // The rule runs in one direction: the superclasses of an NSArray entry do not include
    // NSMutableArray, so that name does not admit it.
    const QVariantList immutable{QStringLiteral("$null"), arrayEntry(2, {}), classEntry(QStringLiteral("NSArray"))};
    EXPECT_FALSE(KeyedUnarchiver::unarchive(handMadeArchive(immutable), {QStringLiteral("NSMutableArray")}, &error).isValid());
    EXPECT_EQ(error.code(), mirvo::KeyedArchiveClassNotAllowed);

    // Plain values name no class and are always read.
    EXPECT_EQ(KeyedUnarchiver::unarchive(archive(QStringLiteral("x")), {}, &error), QVariant(QStringLiteral("x")));
}

// Each entry is malformed in one respect and must be reported as corrupt, with no value returned.
// Together the cases go down through the layers: property list, archive header, object table,
// references, class descriptions, then the contents of single classes.
TEST(KeyedArchiveTest, DamagedArchivesFail)
{
    const QVariantMap nsArray = classEntry(QStringLiteral("NSArray"));
    const QVariantMap nsDictionary = classEntry(QStringLiteral("NSDictionary"));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int code;
    };
    // Starts from an archive the writer made and changes one key, so the refusal can be traced to
    // that key and not to some other flaw in a hand-built header.
    QVariantMap wrongArchiver = layout(archive(QVariantList{}));
    wrongArchiver.insert(QStringLiteral("$archiver"), QStringLiteral("SomethingElse"));
    QVariantMap noObjects = layout(archive(QVariantList{}));
    noObjects.remove(QStringLiteral("$objects"));
    QVariantMap topNotDictionary = layout(archive(QVariantList{}));
    topNotDictionary.insert(QStringLiteral("$top"), QVariantList{});
    auto write = [](const QVariantMap &map) {
        Error error;
        return PropertyList::write(map, PropertyList::Format::Binary, &error);
    };
    using mirvo::KeyedArchiveReadCorrupt;
    // Positions matter here too: in the single-object cases the class description sits at index 2,
    // and in the two-array loop at index 3. The nine-word decimal brings all 18 bytes that nine
    // words need, so it is the word count that must be refused and not a short buffer. In the
    // exponent case length and mantissa are in order, leaving 300 as the only reason to refuse.
    const Case cases[] = {
        {"not a property list", QByteArray("garbage"), KeyedArchiveReadCorrupt},
        {"a property list but no archive", write({{QStringLiteral("a"), int64(1)}}), KeyedArchiveReadCorrupt},
        {"another archiver", write(wrongArchiver), KeyedArchiveReadCorrupt},
        {"no object table", write(noObjects), KeyedArchiveReadCorrupt},
        {"top is not a dictionary", write(topNotDictionary), KeyedArchiveReadCorrupt},
        {"root reference out of range", handMadeArchive({QStringLiteral("$null")}, uid(7)), KeyedArchiveReadCorrupt},
        {"root is not a reference", handMadeArchive({QStringLiteral("$null")}, int64(1)), KeyedArchiveReadCorrupt},
        {"member reference out of range", handMadeArchive({QStringLiteral("$null"), arrayEntry(2, {uid(99)}), nsArray}),
         KeyedArchiveReadCorrupt},
        {"member is not a reference", handMadeArchive({QStringLiteral("$null"), arrayEntry(2, {int64(1)}), nsArray}),
         KeyedArchiveReadCorrupt},
        {"array contains itself", handMadeArchive({QStringLiteral("$null"), arrayEntry(2, {uid(1)}), nsArray}),
         KeyedArchiveReadCorrupt},
        {"loop through two arrays",
         handMadeArchive({QStringLiteral("$null"), arrayEntry(3, {uid(2)}), arrayEntry(3, {uid(1)}), nsArray}),
         KeyedArchiveReadCorrupt},
        {"$class is not a reference",
         handMadeArchive({QStringLiteral("$null"), QVariantMap{{QStringLiteral("$class"), int64(2)}}, nsArray}),
         KeyedArchiveReadCorrupt},
        {"$class names a string", handMadeArchive({QStringLiteral("$null"), arrayEntry(2, {}), QStringLiteral("NSArray")}),
         KeyedArchiveReadCorrupt},
        {"$class names itself", handMadeArchive({QStringLiteral("$null"), arrayEntry(1, {})}), KeyedArchiveReadCorrupt},
        {"$class out of range", handMadeArchive({QStringLiteral("$null"), arrayEntry(40, {})}), KeyedArchiveReadCorrupt},
        {"object without $class", handMadeArchive({QStringLiteral("$null"), QVariantMap{{QStringLiteral("NS.objects"), QVariantList{}}}}),
         KeyedArchiveReadCorrupt},
        {"object entry is an array", handMadeArchive({QStringLiteral("$null"), QVariantList{}}), KeyedArchiveReadCorrupt},
        {"members are not an array",
         handMadeArchive({QStringLiteral("$null"), QVariantMap{{QStringLiteral("$class"), uid(2)}, {QStringLiteral("NS.objects"), uid(0)}}, nsArray}),
         KeyedArchiveReadCorrupt},
        {"more keys than objects",
         handMadeArchive({QStringLiteral("$null"),
                          QVariantMap{{QStringLiteral("$class"), uid(2)},
                                      {QStringLiteral("NS.keys"), QVariantList{uid(3)}},
                                      {QStringLiteral("NS.objects"), QVariantList{}}},
                          nsDictionary, QStringLiteral("k")}),
         KeyedArchiveReadCorrupt},
        {"key that is not a string",
         handMadeArchive({QStringLiteral("$null"),
                          QVariantMap{{QStringLiteral("$class"), uid(2)},
                                      {QStringLiteral("NS.keys"), QVariantList{uid(3)}},
                                      {QStringLiteral("NS.objects"), QVariantList{uid(3)}}},
                          nsDictionary, int64(5)}),
         KeyedArchiveReadCorrupt},
        {"decimal with too many words",
         handMadeArchive({QStringLiteral("$null"),
                          QVariantMap{{QStringLiteral("$class"), uid(2)}, {QStringLiteral("NS.length"), int64(9)},
                                      {QStringLiteral("NS.mantissa"), QByteArray(18, '\1')}},
                          classEntry(QStringLiteral("NSDecimalNumber"), {QStringLiteral("NSNumber"), QStringLiteral("NSObject")})}),
         KeyedArchiveReadCorrupt},
        {"decimal exponent out of range",
         handMadeArchive({QStringLiteral("$null"),
                          QVariantMap{{QStringLiteral("$class"), uid(2)}, {QStringLiteral("NS.length"), int64(1)},
                                      {QStringLiteral("NS.exponent"), int64(300)},
                                      {QStringLiteral("NS.mantissa"), QByteArray(16, '\1')}},
                          classEntry(QStringLiteral("NSDecimalNumber"), {QStringLiteral("NSNumber"), QStringLiteral("NSObject")})}),
         KeyedArchiveReadCorrupt},
        {"date that is not a number",
         handMadeArchive({QStringLiteral("$null"),
                          QVariantMap{{QStringLiteral("$class"), uid(2)}, {QStringLiteral("NS.time"), QStringLiteral("now")}},
                          classEntry(QStringLiteral("NSDate"))}),
         KeyedArchiveReadCorrupt},
        {"error without a domain",
         handMadeArchive({QStringLiteral("$null"), QVariantMap{{QStringLiteral("$class"), uid(2)}, {QStringLiteral("NSCode"), int64(1)}},
                          classEntry(QStringLiteral("NSError"))}),
         KeyedArchiveReadCorrupt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Building the bytes ignores write errors, and a failed write would leave them empty. Such
        // an empty case must not pass as a damaged archive, so the test stops here.
        ASSERT_FALSE(c.bytes.isEmpty());
        Error error;
        // Allowing the registered classes keeps the not-allowed code out of the way, so the
        // failure has to come from the damage.
        EXPECT_FALSE(KeyedUnarchiver::unarchive(c.bytes, everyClass(), &error).isValid());
        EXPECT_EQ(error.domain(), QLatin1String(mirvo::kKeyedArchiveErrorDomain));
        EXPECT_EQ(error.code(), c.code);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
}

// Three ways to make a small input expensive: deep nesting on reading, shared references that
// multiply on expansion, and deep nesting on writing. Each must end with the too-complex code and
// not with exhausted stack or memory.
TEST(KeyedArchiveTest, NestingAndSharingAreBounded)
{
    // A chain of arrays deeper than the limit.
    QVariantList objects{QStringLiteral("$null"), classEntry(QStringLiteral("NSArray"))};
    const int depth = KeyedUnarchiver::kMaxDepth + 10;
    // The size of the list is read before the append, so it is the index of the new entry, and
    // size + 1 is the index of the next one. In the first round the size is 2: the array goes to
    // index 2 and refers to uid(3). The last array stays empty, so the depth is the only thing
    // wrong with the chain.
    for (int i = 0; i < depth; ++i)
        objects.append(arrayEntry(1, i + 1 < depth ? QVariantList{uid(quint64(objects.size() + 1))} : QVariantList{}));
    Error error;
    EXPECT_FALSE(KeyedUnarchiver::unarchive(handMadeArchive(objects, uid(2)), everyClass(), &error).isValid());
    EXPECT_EQ(error.code(), mirvo::KeyedArchiveTooComplex);

    // Each array holds the next one twice: every object is decoded once,
    // and the expansion to 2^60 values is refused.
    objects = {QStringLiteral("$null"), classEntry(QStringLiteral("NSArray"))};
    // The arrays take indexes 2 to 61 and the leaf lands on 62, where the last array points. The
    // nesting is only 60 levels and the table has 63 entries, yet written out in full it would
    // hold the leaf 2^60 times.
    for (int i = 0; i < 60; ++i) {
        const quint64 next = quint64(objects.size() + 1);
        objects.append(arrayEntry(1, {uid(next), uid(next)}));
    }
    objects.append(QStringLiteral("leaf"));
    // Clears the code of the previous check, which is the same one expected next and would
    // otherwise hide a read that reports nothing.
    error = Error();
    EXPECT_FALSE(KeyedUnarchiver::unarchive(handMadeArchive(objects, uid(2)), everyClass(), &error).isValid());
    EXPECT_EQ(error.code(), mirvo::KeyedArchiveTooComplex);

    // Writing is bounded too.
    QVariant deep = QVariantList();
    // Wraps an empty list five times more than the writer's limit. A refused write returns no
    // bytes at all, not an archive cut off at the limit.
    for (int i = 0; i < KeyedArchiver::kMaxDepth + 5; ++i)
        deep = QVariantList{deep};
    EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(deep, &error).isEmpty());
    EXPECT_EQ(error.code(), mirvo::KeyedArchiveTooComplex);
}

// A value that cannot be represented makes the whole write fail, even when it lies two containers
// deep, so data is not lost silently.
TEST(KeyedArchiveTest, RefusesValuesWithoutArchivableForm)
{
    struct Case
    {
        const char *name;
        QVariant value;
    };
    // The largest quint64 does not fit a signed 64-bit integer. A bare UID is a value of the
    // property list layer, where it means a reference, so it cannot be archived as data. The
    // invalid date is a QDateTime variant without a date, which is not the same as nil and is not
    // turned into it.
    const Case cases[] = {
        {"point", QPoint(1, 2)},
        {"inside a dictionary", QVariantMap{{QStringLiteral("k"), QVariantList{QSize(1, 1)}}}},
        {"uid", uid(3)},
        {"huge unsigned", QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max())},
        {"invalid date", QDateTime()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(c.value, &error).isEmpty());
        EXPECT_EQ(error.domain(), QLatin1String(mirvo::kKeyedArchiveErrorDomain));
        EXPECT_EQ(error.code(), mirvo::KeyedArchiveWriteInvalid);
    }
}

// Follows a registered class through its stored form, a round trip, incomplete and mistyped
// entries, and the allow list.
TEST(KeyedArchiveTest, RegisteredClassesArchiveTheirKeys)
{
    registerTestPoint();
    // The negative coordinate checks that the sign survives, and the default-constructed point
    // beside it covers the null label.
    const TestPoint point{3, -4, QStringLiteral("corner"), true};
    const QByteArray bytes = archive(QVariantList{QVariant::fromValue(point), QVariant::fromValue(TestPoint{})});

    const QVariantMap map = layout(bytes);
    const QVariantMap root = object(map, map.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root"))).toMap();
    const QVariantMap first = object(map, root.value(QStringLiteral("NS.objects")).toList().value(0)).toMap();
    // Numbers and the flag lie directly in the entry, while the label has to be looked up through
    // its reference.
    EXPECT_EQ(first.value(QStringLiteral("x")), int64(3));
    EXPECT_EQ(first.value(QStringLiteral("y")), int64(-4));
    EXPECT_EQ(first.value(QStringLiteral("visible")), QVariant(true));
    EXPECT_EQ(object(map, first.value(QStringLiteral("label"))), QVariant(QStringLiteral("corner")));
    EXPECT_EQ(object(map, first.value(QStringLiteral("$class"))).toMap().value(QStringLiteral("$classes")).toStringList(),
              (QStringList{QStringLiteral("QVTTestPoint"), QStringLiteral("NSObject")}));

    Error error;
    // The outer list was written as NSMutableArray and is admitted through its superclass NSArray.
    // The application class has to be listed by its archive name, like a platform class.
    const QVariantList back =
        KeyedUnarchiver::unarchive(bytes, {QStringLiteral("NSArray"), QStringLiteral("QVTTestPoint")}, &error).toList();
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].value<TestPoint>(), point);
    EXPECT_EQ(back[1].value<TestPoint>(), TestPoint{});

    // Missing keys decode as nil, 0 and NO.
    const QVariantList sparse{QStringLiteral("$null"), QVariantMap{{QStringLiteral("$class"), uid(2)}},
                              classEntry(QStringLiteral("QVTTestPoint"))};
    EXPECT_EQ(KeyedUnarchiver::unarchive(handMadeArchive(sparse), {QStringLiteral("QVTTestPoint")}, &error).value<TestPoint>(),
              TestPoint{});
    EXPECT_TRUE(error.isNull());

    // A value of the wrong type under an integer key is damage, not 0.
    const QVariantList wrongType{QStringLiteral("$null"),
                                 QVariantMap{{QStringLiteral("$class"), uid(2)}, {QStringLiteral("x"), QStringLiteral("3")}},
                                 classEntry(QStringLiteral("QVTTestPoint"))};
    EXPECT_FALSE(KeyedUnarchiver::unarchive(handMadeArchive(wrongType), {QStringLiteral("QVTTestPoint")}, &error).isValid());
    EXPECT_EQ(error.code(), mirvo::KeyedArchiveReadCorrupt);

    // Registering a class does not allow it: the same bytes that were read above are refused once
    // QVTTestPoint is not in the list.
    EXPECT_FALSE(KeyedUnarchiver::unarchive(bytes, {QStringLiteral("NSArray")}, &error).isValid());
    EXPECT_EQ(error.code(), mirvo::KeyedArchiveClassNotAllowed);
}

// The user info holds a date although the caller allows only NSDictionary and NSError. Allowing
// NSError is enough for the property list types inside its user info, whereas a date directly in a
// dictionary needs NSDate in the list, as the test of allowed classes shows.
TEST(KeyedArchiveTest, ErrorUserInfoReadsWithPropertyListClasses)
{
    const Error error(QStringLiteral("NSURLErrorDomain"), -1200,
                      QVariantMap{{QStringLiteral("NSLocalizedDescription"), QStringLiteral("Secure connection failed")},
                                  {QStringLiteral("when"), utc(2026, 1, 2, 3, 4, 5)}});
    const QByteArray bytes = archive(QVariantMap{{QStringLiteral("kQVTFMessageErrorParamterKey"), QVariant::fromValue(error)}});
    Error failure;
    const QVariantMap back =
        KeyedUnarchiver::unarchive(bytes, {QStringLiteral("NSDictionary"), QStringLiteral("NSError")}, &failure).toMap();
    ASSERT_TRUE(failure.isNull()) << failure.localizedDescription().toStdString();
    const Error decoded = back.value(QStringLiteral("kQVTFMessageErrorParamterKey")).value<Error>();
    EXPECT_EQ(decoded, error);
    // The text comes from NSLocalizedDescription in the user info, so it is right only if the
    // dictionary was decoded along with domain and code.
    EXPECT_EQ(decoded.localizedDescription(), QStringLiteral("Secure connection failed"));
}

// Covers the three cases of a successful write: a new file, a replaced file and an empty one.
// Replacing must change the content but keep the permissions.
TEST(AtomicFileTest, WritesReplacesAndLeavesNothingBehind)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("settings.data"));

    Error error;
    ASSERT_TRUE(mirvo::writeFileAtomically(path, QByteArray("first"), &error)) << error.localizedDescription().toStdString();
    // 0640 differs from 0600 and 0644, the modes a new file commonly gets, so finding it again
    // after the second write shows that the mode was carried over from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QByteArray archiveBytes = archive(settingsValue());
    ASSERT_TRUE(mirvo::writeFileAtomically(path, archiveBytes, &error));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), archiveBytes);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits, which st_mode holds next to the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Hidden entries are listed as well, since a leftover temporary file might have a name that
    // starts with a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("settings.data")});

    // An empty file is a valid content too.
    ASSERT_TRUE(mirvo::writeFileAtomically(path, QByteArray(), &error));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

// Covers two kinds of failure: the folder does not exist, and the target cannot be replaced. What
// was at the path must be unchanged after it.
TEST(AtomicFileTest, FailsWithoutTouchingTheTarget)
{
    QTemporaryDir folder;
    Error error;
    EXPECT_FALSE(mirvo::writeFileAtomically(folder.filePath(QStringLiteral("missing/settings.data")), "x", &error));
    EXPECT_EQ(error.domain(), QLatin1String(mirvo::kFileWriteErrorDomain));
    // The system's errno is passed on as the code. ENOENT also shows that the missing folder is
    // not created on the way.
    EXPECT_EQ(error.code(), ENOENT);

    // A folder in the way cannot be replaced by a file; the temporary file goes.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    // The inner folder keeps "blocked" from being empty, so it could not be removed by a plain
    // rmdir to make room for the file.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    // Starts again with a null error, so the check below speaks for this call and not for the one
    // before.
    error = Error();
    EXPECT_FALSE(mirvo::writeFileAtomically(blocked, "x", &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("blocked")});
}
