/*
 * Translates between Qt values and the keyed-archive form of common Foundation classes. A typical
 * decoder reads its fields from a KeyedUnarchiver by key, stops if that has failed, checks types
 * and ranges and returns the value; a check that does not hold goes through fail(), which reports
 * the error to the unarchiver. An encoder writes its fields to a KeyedArchiver and returns the
 * class name to record. registerBuiltinArchiveClasses enters both in a KeyedArchiveRegistry,
 * decoders by class name and encoders by Qt meta type, so keys and class names have to agree on
 * both sides.
 */
#include "archive/KeyedArchiveBuiltins.h"

#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "core/Error.h"
#include "core/VariantSet.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <array>
#include <cmath>
#include <limits>

namespace mirvo {

namespace {

// Returns an invalid QVariant, so a decoder can report and leave in one statement. Both texts go
// into a single arg() call, which keeps a "%2" inside why from being replaced in turn.
QVariant fail(KeyedUnarchiver &unarchiver, const QString &why)
{
    unarchiver.failWithError(keyedArchiveError(
        KeyedArchiveReadCorrupt,
        QStringLiteral("The archive is damaged: %1 in an object of class %2.").arg(why, unarchiver.className())));
    return QVariant();
}

// Built on first use, so it does not depend on the order of static initialisation. It lies
// 978307200 seconds after the Unix epoch.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// Collections

QVariant decodeDictionary(KeyedUnarchiver &unarchiver)
{
    const QVariantList keys = unarchiver.decodeArrayOfObjects(QStringLiteral("NS.keys"));
    const QVariantList objects = unarchiver.decodeArrayOfObjects(QStringLiteral("NS.objects"));
    // Tested before the sizes are compared, so a failed read is not reported as a mismatch.
    if (unarchiver.hasFailed())
        return QVariant();
    if (keys.size() != objects.size())
        return fail(unarchiver, QStringLiteral("as many keys as objects expected"));
    QVariantMap map;
    // Keys and objects are matched by position. If a key comes twice, the later object wins.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].metaType().id() != QMetaType::QString)
            return fail(unarchiver, QStringLiteral("dictionary key that is not a string"));
        map.insert(keys[i].toString(), objects[i]);
    }
    return map;
}

// A hash is copied into a map first, so its entries are written in key order. keys() and values()
// both follow that order, which keeps the pairs together: b=2, a=1 becomes the keys a, b and the
// objects 1, 2.
QString encodeDictionary(KeyedArchiver &archiver, const QVariant &value)
{
    QVariantMap map;
    if (value.metaType().id() == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
    } else {
        map = value.toMap();
    }
    QVariantList keys;
    keys.reserve(map.size());
    for (const QString &key : map.keys())
        keys.append(key);
    archiver.encodeArrayOfObjects(keys, QStringLiteral("NS.keys"));
    archiver.encodeArrayOfObjects(map.values(), QStringLiteral("NS.objects"));
    // Both names are registered with decodeDictionary, so the choice does not alter the value read
    // back here.
    return archiver.writesImmutableCollections() ? QStringLiteral("NSDictionary") : QStringLiteral("NSMutableDictionary");
}

// An empty array gives a valid, empty list, which differs from the invalid QVariant of a failure.
QVariant decodeArray(KeyedUnarchiver &unarchiver)
{
    const QVariantList objects = unarchiver.decodeArrayOfObjects(QStringLiteral("NS.objects"));
    return unarchiver.hasFailed() ? QVariant() : QVariant(objects);
}

// Also serves QStringList, which toList() turns into a list of variants; both types are read back
// as a QVariantList.
QString encodeArray(KeyedArchiver &archiver, const QVariant &value)
{
    archiver.encodeArrayOfObjects(value.toList(), QStringLiteral("NS.objects"));
    return archiver.writesImmutableCollections() ? QStringLiteral("NSArray") : QStringLiteral("NSMutableArray");
}

// Uses the same key as an array, so only the class name tells them apart in the archive.
// VariantSet carries that difference into the decoded value, which is then encoded as a set again.
QVariant decodeSet(KeyedUnarchiver &unarchiver)
{
    const QVariantList objects = unarchiver.decodeArrayOfObjects(QStringLiteral("NS.objects"));
    if (unarchiver.hasFailed())
        return QVariant();
    return QVariant::fromValue(VariantSet(objects));
}

QString encodeSet(KeyedArchiver &archiver, const QVariant &value)
{
    archiver.encodeArrayOfObjects(value.value<VariantSet>().values(), QStringLiteral("NS.objects"));
    return archiver.writesImmutableCollections() ? QStringLiteral("NSSet") : QStringLiteral("NSMutableSet");
}

// Strings, data and numbers as objects: the archiver writes them as plain
// values, but other writers store some (mutable ones) as objects.

QVariant decodeInlineOrReference(KeyedUnarchiver &unarchiver, const QString &key, int type)
{
    // A value stored in place is taken if it already has the wanted type. Anything else is decoded
    // as an object, and the result must have that type too.
    const QVariant raw = unarchiver.rawValue(key);
    if (raw.metaType().id() == type)
        return raw;
    const QVariant value = unarchiver.decodeObject(key);
    if (unarchiver.hasFailed())
        return QVariant();
    if (value.metaType().id() != type)
        return fail(unarchiver, QStringLiteral("bad value under \"%1\"").arg(key));
    return value;
}

QVariant decodeString(KeyedUnarchiver &unarchiver)
{
    return decodeInlineOrReference(unarchiver, QStringLiteral("NS.string"), QMetaType::QString);
}

QVariant decodeData(KeyedUnarchiver &unarchiver)
{
    return decodeInlineOrReference(unarchiver, QStringLiteral("NS.data"), QMetaType::QByteArray);
}

// An NSNumber stored as an object is refused as damage. NSDecimalNumber, its subclass, has
// decodeDecimal instead.
QVariant decodeNumberObject(KeyedUnarchiver &unarchiver)
{
    return fail(unarchiver, QStringLiteral("numbers are plain values"));
}

// Dates: seconds since 2001-01-01 UTC.

QVariant decodeDate(KeyedUnarchiver &unarchiver)
{
    const double seconds = unarchiver.decodeDouble(QStringLiteral("NS.time"));
    if (unarchiver.hasFailed())
        return QVariant();
    // NaN and infinity cannot be rounded to an integer. 1e14 seconds are 1e17 milliseconds, well
    // inside the 9.2e18 that 64 bits hold, so llround cannot overflow.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e14)
        return fail(unarchiver, QStringLiteral("date out of range"));
    // 1.5 becomes 1500 ms, or 00:00:01.500 UTC on the first day of 2001. Negative values fall
    // before that day, and fractions of a millisecond are rounded away.
    return referenceDate().addMSecs(std::llround(seconds * 1000.0));
}

QString encodeDate(KeyedArchiver &archiver, const QVariant &value)
{
    const QDateTime date = value.toDateTime();
    // An invalid date has no distance from the reference date, so it is reported as an error and
    // the class name stays empty.
    if (!date.isValid()) {
        archiver.failWithError(keyedArchiveError(KeyedArchiveWriteInvalid, QStringLiteral("An invalid date cannot be archived.")));
        return QString();
    }
    // Measures between two instants, so a date in another time zone keeps its moment but comes
    // back in UTC.
    archiver.encodeDouble(double(referenceDate().msecsTo(date)) / 1000.0, QStringLiteral("NS.time"));
    return QStringLiteral("NSDate");
}

// Decimal numbers: the 128-bit mantissa as eight 16-bit words, least
// significant first, of which NS.length are in use.

constexpr int kMantissaWords = 8;
// The byte order concerns only the two bytes inside a word; the words themselves start with the
// least significant either way.
constexpr int kLittleEndianWords = 1;
constexpr int kBigEndianWords = 2;

QString encodeDecimal(KeyedArchiver &archiver, const QVariant &value)
{
    const Decimal number = value.value<Decimal>();
    Decimal::Mantissa mantissa = number.isNaN() ? 0 : number.mantissa();
    QByteArray words(kMantissaWords * 2, '\0');
    int length = 0;
    // Splits off 16 bits at a time, low byte first on every host. 70000 is 0x11170: word 0 is
    // 0x1170, word 1 is 1, and the bytes begin 70 11 01 00.
    for (int i = 0; i < kMantissaWords; ++i) {
        const auto word = static_cast<std::uint16_t>(mantissa & 0xFFFF);
        mantissa >>= 16;
        words[2 * i] = char(word & 0xFF);
        words[2 * i + 1] = char(word >> 8);
        // Ends one past the highest word that is not zero, so zero words below it count: 65536 has
        // the words 0 and 1 and the length 2. A zero mantissa has length 0.
        if (word != 0)
            length = i + 1;
    }
    archiver.encodeInt32(number.isNaN() ? 0 : number.exponent(), QStringLiteral("NS.exponent"));
    archiver.encodeInt32(length, QStringLiteral("NS.length"));
    // Not-a-number is a negative number without mantissa.
    archiver.encodeBool(number.isNaN() || number.isNegative(), QStringLiteral("NS.negative"));
    archiver.encodeBool(true, QStringLiteral("NS.compact"));
    archiver.encodeInt32(kLittleEndianWords, QStringLiteral("NS.mantissa.bo"));
    // All sixteen bytes are written, with zeros in the words past NS.length.
    archiver.encodeBytes(words, QStringLiteral("NS.mantissa"));
    return QStringLiteral("NSDecimalNumber");
}

QVariant decodeDecimal(KeyedUnarchiver &unarchiver)
{
    const int exponent = unarchiver.decodeInt32(QStringLiteral("NS.exponent"));
    const int length = unarchiver.decodeInt32(QStringLiteral("NS.length"));
    const bool negative = unarchiver.decodeBool(QStringLiteral("NS.negative"));
    const int byteOrder = unarchiver.decodeInt32(QStringLiteral("NS.mantissa.bo"));
    const QByteArray words = unarchiver.decodeBytes(QStringLiteral("NS.mantissa"));
    if (unarchiver.hasFailed())
        return QVariant();
    if (exponent < Decimal::kMinExponent || exponent > Decimal::kMaxExponent)
        return fail(unarchiver, QStringLiteral("decimal exponent out of range"));
    // Bounds length to 0 to 8 before it is doubled, and makes sure that the loop below stays
    // inside words.
    if (length < 0 || length > kMantissaWords || words.size() < 2 * length)
        return fail(unarchiver, QStringLiteral("bad decimal mantissa length"));
    // The counterpart of encodeDecimal: without a mantissa, only the sign marks not-a-number.
    if (length == 0)
        return QVariant::fromValue(negative ? Decimal::notANumber() : Decimal());

    // Any other value of NS.mantissa.bo is read as little-endian.
    const bool bigEndian = byteOrder == kBigEndianWords;
    Decimal::Mantissa mantissa = 0;
    // Starts at the highest word in use and shifts up before adding the next. The bytes 70 11 01
    // 00 with length 2 give 1, then 0x10000 | 0x1170, which is 70000.
    for (int i = length - 1; i >= 0; --i) {
        // Without the unsigned cast, a byte such as 0x90 would be negative where char is signed
        // and would set the upper bits of the word.
        const auto first = static_cast<unsigned char>(words[2 * i]);
        const auto second = static_cast<unsigned char>(words[2 * i + 1]);
        const unsigned word = bigEndian ? (first << 8 | second) : (second << 8 | first);
        mantissa = (mantissa << 16) | word;
    }
    const Decimal number = Decimal::fromParts(mantissa, exponent, negative);
    // A stored not-a-number has already returned at length 0, so one that appears here is an
    // error.
    if (number.isNaN())
        return fail(unarchiver, QStringLiteral("decimal number out of range"));
    return QVariant::fromValue(number);
}

// URLs: a relative string against an optional base URL.

QString encodeUrl(KeyedArchiver &archiver, const QVariant &value)
{
    // The base is nil because NS.relative holds the whole URL, percent-encoded.
    archiver.encodeObject(QVariant(), QStringLiteral("NS.base"));
    archiver.encodeObject(value.toUrl().toString(QUrl::FullyEncoded), QStringLiteral("NS.relative"));
    return QStringLiteral("NSURL");
}

QVariant decodeUrl(KeyedUnarchiver &unarchiver)
{
    const QVariant base = unarchiver.decodeObject(QStringLiteral("NS.base"));
    const QVariant relative = unarchiver.decodeObject(QStringLiteral("NS.relative"), {QStringLiteral("NSString")});
    if (unarchiver.hasFailed())
        return QVariant();
    if (relative.metaType().id() != QMetaType::QString)
        return fail(unarchiver, QStringLiteral("URL without a relative string"));
    const QUrl url(relative.toString());
    if (!base.isValid())
        return url;
    if (base.metaType().id() != QMetaType::QUrl)
        return fail(unarchiver, QStringLiteral("URL base that is not a URL"));
    // A base with the path /docs/a.txt and the relative string b.txt give /docs/b.txt.
    return base.toUrl().resolved(url);
}

// Errors: domain, code and user info, whose values are property-list
// values (and further errors) whatever the caller allowed.

QString encodeError(KeyedArchiver &archiver, const QVariant &value)
{
    const Error error = value.value<Error>();
    archiver.encodeInt64(error.code(), QStringLiteral("NSCode"));
    archiver.encodeObject(error.domain(), QStringLiteral("NSDomain"));
    // Empty user info is written as nil; decodeError gets an empty map back, since toMap() of an
    // invalid QVariant is empty.
    archiver.encodeObject(error.userInfo().isEmpty() ? QVariant() : QVariant(error.userInfo()),
                          QStringLiteral("NSUserInfo"));
    return QStringLiteral("NSError");
}

QVariant decodeError(KeyedUnarchiver &unarchiver)
{
    const std::int64_t code = unarchiver.decodeInt64(QStringLiteral("NSCode"));
    const QVariant domain = unarchiver.decodeObject(QStringLiteral("NSDomain"), {QStringLiteral("NSString")});
    QStringList userInfoClasses = KeyedUnarchiver::propertyListClasses();
    // NSError in this list lets user info hold a further error, which is decoded by this same
    // function.
    userInfoClasses << QStringLiteral("NSError") << QStringLiteral("NSURL") << QStringLiteral("NSNull");
    const QVariant userInfo = unarchiver.decodeObject(QStringLiteral("NSUserInfo"), userInfoClasses);
    if (unarchiver.hasFailed())
        return QVariant();
    if (domain.metaType().id() != QMetaType::QString || domain.toString().isEmpty())
        return fail(unarchiver, QStringLiteral("error without a domain"));
    // The archive holds 64 bits but Error is given an int, so 2147483648 is refused rather than
    // cut down by the cast below.
    if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max())
        return fail(unarchiver, QStringLiteral("error code out of range"));
    if (userInfo.isValid() && userInfo.metaType().id() != QMetaType::QVariantMap)
        return fail(unarchiver, QStringLiteral("error user info that is not a dictionary"));
    return QVariant::fromValue(Error(domain.toString(), int(code), userInfo.toMap()));
}

// Null: a placeholder object, distinct from nil.

QString encodeNull(KeyedArchiver &, const QVariant &)
{
    // Writes no keys, as the class name alone says everything.
    return QStringLiteral("NSNull");
}

QVariant decodeNull(KeyedUnarchiver &)
{
    // A valid QVariant holding nullptr, while nil is an invalid one, so isValid() tells them
    // apart.
    return QVariant::fromValue(nullptr);
}

} // namespace

void registerBuiltinArchiveClasses(KeyedArchiveRegistry &registry)
{
    // Made here, not at namespace scope: the registry may first be asked
    // during another file's static initialisation (a class registering
    // itself), before this file's constants exist.
    const QStringList kObject{QStringLiteral("NSObject")};
    const QString dictionary = QStringLiteral("NSDictionary");
    const QString array = QStringLiteral("NSArray");
    const QString set = QStringLiteral("NSSet");
    const QString string = QStringLiteral("NSString");
    const QString data = QStringLiteral("NSData");
    const QString number = QStringLiteral("NSNumber");
    const QString value = QStringLiteral("NSValue");

    // The superclasses are listed from the nearest up to NSObject. A mutable class shares its
    // parent's decoder, as the decoded Qt value does not record mutability.
    registry.registerClass({dictionary, kObject, decodeDictionary});
    registry.registerClass({QStringLiteral("NSMutableDictionary"), QStringList{dictionary} + kObject, decodeDictionary});
    registry.registerClass({array, kObject, decodeArray});
    registry.registerClass({QStringLiteral("NSMutableArray"), QStringList{array} + kObject, decodeArray});
    registry.registerClass({set, kObject, decodeSet});
    registry.registerClass({QStringLiteral("NSMutableSet"), QStringList{set} + kObject, decodeSet});
    registry.registerClass({string, kObject, decodeString, true});
    registry.registerClass({QStringLiteral("NSMutableString"), QStringList{string} + kObject, decodeString});
    registry.registerClass({data, kObject, decodeData, true});
    registry.registerClass({QStringLiteral("NSMutableData"), QStringList{data} + kObject, decodeData});
    registry.registerClass({number, QStringList{value} + kObject, decodeNumberObject, true});
    registry.registerClass({QStringLiteral("NSDecimalNumber"), QStringList{number, value} + kObject, decodeDecimal, true});
    registry.registerClass({QStringLiteral("NSDate"), kObject, decodeDate, true});
    registry.registerClass({QStringLiteral("NSURL"), kObject, decodeUrl, true});
    registry.registerClass({QStringLiteral("NSError"), kObject, decodeError});
    registry.registerClass({QStringLiteral("NSNull"), kObject, decodeNull, true});

    // Map and hash are separate meta types, as are QVariantList and QStringList, so each has its
    // own line though they share an encoder. The class names these encoders return are all
    // registered above, which lets their output be read back; a new encoder needs the same.
    registry.registerEncoder(QMetaType::fromType<QVariantMap>(), encodeDictionary);
    registry.registerEncoder(QMetaType::fromType<QVariantHash>(), encodeDictionary);
    registry.registerEncoder(QMetaType::fromType<QVariantList>(), encodeArray);
    registry.registerEncoder(QMetaType::fromType<QStringList>(), encodeArray);
    registry.registerEncoder(QMetaType::fromType<VariantSet>(), encodeSet);
    registry.registerEncoder(QMetaType::fromType<QDateTime>(), encodeDate);
    registry.registerEncoder(QMetaType::fromType<Decimal>(), encodeDecimal);
    registry.registerEncoder(QMetaType::fromType<QUrl>(), encodeUrl);
    registry.registerEncoder(QMetaType::fromType<Error>(), encodeError);
    registry.registerEncoder(QMetaType::fromType<std::nullptr_t>(), encodeNull);
}

} // namespace mirvo
