/*
 * Coerces a property value to the type a script asks for and reduces the outcome to types D-Bus
 * can carry. convertedResult chooses by the requested code: numbers go through integerOf or
 * doubleOf, texts through stringValueOrDescription. A value that cannot be coerced is no error but
 * falls back to busValue, which keeps it as close to its own type as the bus allows. busSignature
 * knows each type that busValue can return.
 */
#include "QVTScriptResultConversion.h"

#include "decimal/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <optional>

using mirvo::Decimal;

namespace QVTScriptResultConversionDetail {

bool isDecimal(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<Decimal>();
}

bool isSignedInteger(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Long || type == QMetaType::Short
        || type == QMetaType::SChar;
}

bool isUnsignedInteger(int type)
{
    return type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::ULong || type == QMetaType::UShort
        || type == QMetaType::UChar;
}

// Uses the fewest digits that read back as the same double, so 0.1 gives "0.1" and not a long
// binary expansion.
QString shortestText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The value as an exact number, when it is one: integers, finite doubles
// (through their shortest text), decimals, booleans and text that is
// exactly one number.
std::optional<Decimal> numberOf(const QVariant &value)
{
    const int type = value.metaType().id();
    // Starting from not-a-number makes a type that no branch takes end as nullopt. Unlike
    // qvtInterAppDecimalFromValue, booleans count here, as 1 and 0.
    Decimal number = Decimal::notANumber();
    if (isSignedInteger(type))
        number = Decimal(std::int64_t(value.toLongLong()));
    else if (isUnsignedInteger(type))
        number = Decimal::fromString(QString::number(value.toULongLong()));
    else if (type == QMetaType::Double || type == QMetaType::Float)
        number = Decimal::fromDouble(value.toDouble());
    else if (type == QMetaType::Bool)
        number = Decimal(value.toBool() ? 1 : 0);
    else if (type == QMetaType::QString) // a number the decimal cannot hold exactly is none
        number = Decimal::fromStringExactly(value.toString().trimmed()).value_or(Decimal::notANumber());
    else if (isDecimal(value))
        number = value.value<Decimal>();
    if (number.isNaN())
        return std::nullopt;
    return number;
}

// Doubles stay exactly what they are; everything else goes through its
// exact value.
std::optional<double> doubleOf(const QVariant &value)
{
    const int type = value.metaType().id();
    // Returning early also lets infinities and not-a-number through, which numberOf would refuse.
    if (type == QMetaType::Double || type == QMetaType::Float)
        return value.toDouble();
    const auto number = numberOf(value);
    if (!number)
        return std::nullopt;
    return number->toDouble();
}

std::optional<QVariant> integerOf(const QVariant &value)
{
    const int type = value.metaType().id();
    std::optional<std::int64_t> integer;
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // Doubles are cut towards zero: 2.9 gives 2 and -2.9 gives -2. The range has to be tested
        // before the cast, since casting a double that does not fit is undefined behaviour. The
        // lower bound is inclusive because -2^63 is itself a valid 64-bit integer.
        const double truncated = std::trunc(value.toDouble());
        // 2^63 is the first double past the range.
        if (std::isfinite(truncated) && truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
            integer = std::int64_t(truncated);
    } else if (const auto number = numberOf(value)) {
        integer = number->toInt64();
    }
    if (!integer)
        return std::nullopt;
    // The narrowest of two widths is chosen, and with it the bus type: 2147483647 stays a 32-bit
    // "i", 2147483648 becomes a 64-bit "x".
    if (*integer >= std::numeric_limits<qint32>::min() && *integer <= std::numeric_limits<qint32>::max())
        return QVariant(qint32(*integer));
    return QVariant(qlonglong(*integer));
}

QString isoText(const QDateTime &date)
{
    // Conversion to UTC makes the text independent of the date's own zone and ends it in Z, as in
    // "2024-03-05T14:30:00.000Z".
    return date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QString descriptionOfData(const QByteArray &data)
{
    QString text = QStringLiteral("<");
    for (qsizetype i = 0; i < data.size(); ++i) {
        // A space goes before every fifth byte, so the six bytes 1 to 6 read "<01020304 0506>".
        if (i > 0 && i % 4 == 0)
            text += QLatin1Char(' ');
        text += QString::fromLatin1(data.mid(i, 1).toHex());
    }
    return text + QLatin1Char('>');
}

} // namespace QVTScriptResultConversionDetail

using namespace QVTScriptResultConversionDetail;

// Containers are described by recursion, so nested lists and maps come out in full. The result is
// for reading and cannot be parsed back reliably, because texts inside a container are neither
// quoted nor escaped.
QString QVTScriptResultConversion::stringValueOrDescription(const QVariant &value)
{
    const int type = value.metaType().id();
    if (!value.isValid() || value.isNull())
        return QString(QLatin1String(""));
    if (type == QMetaType::QString)
        return value.toString();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return shortestText(value.toDouble());
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (isSignedInteger(type) || isUnsignedInteger(type))
        return value.toString();
    if (isDecimal(value))
        return value.value<Decimal>().toString();
    // What has no string value is described.
    if (type == QMetaType::QDateTime)
        return isoText(value.toDateTime());
    if (type == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (type == QMetaType::QByteArray)
        return descriptionOfData(value.toByteArray());
    // The items 1, "a" and true give "(1, a, true)"; an empty list gives "()".
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QStringList items;
        for (const QVariant &item : value.toList())
            items.append(stringValueOrDescription(item));
        return QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (type == QMetaType::QVariantMap) {
        QStringList entries;
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so the same map always gives the same text, such as
        // "{a = 1; b = x}".
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entries.append(it.key() + QStringLiteral(" = ") + stringValueOrDescription(it.value()));
        return QLatin1Char('{') + entries.join(QStringLiteral("; ")) + QLatin1Char('}');
    }
    // For the remaining types QVariant's own conversion decides, and it yields an empty string
    // where there is none.
    return value.toString();
}

// Maps a value to the nearest type that D-Bus carries, going into lists and maps so that no
// unsupported type stays hidden inside one. Decimals and dates become text, which keeps a decimal
// exact.
QVariant QVTScriptResultConversion::busValue(const QVariant &value)
{
    const int type = value.metaType().id();
    if (!value.isValid() || value.isNull())
        return QString(QLatin1String(""));
    if (isDecimal(value))
        return value.value<Decimal>().toString();
    if (type == QMetaType::QDateTime)
        return isoText(value.toDateTime());
    if (type == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    // The width of long depends on the platform, so both long types are widened to 64 bits for a
    // fixed bus type.
    if (type == QMetaType::Long)
        return qlonglong(value.toLongLong());
    if (type == QMetaType::ULong)
        return qulonglong(value.toULongLong());
    // D-Bus has no single-precision type; widening to double loses nothing.
    if (type == QMetaType::Float)
        return value.toDouble();
    // The only 8-bit integer on the bus is unsigned, so a signed one moves up to 16 bits to keep
    // its sign.
    if (type == QMetaType::SChar)
        return qint16(value.toInt());
    // A string list also becomes a list of variants, so both kinds reach the bus as "av".
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QVariantList items;
        for (const QVariant &item : value.toList())
            items.append(busValue(item));
        return items;
    }
    if (type == QMetaType::QVariantMap) {
        // This map is a copy, so replacing its values in place leaves the caller's value as it
        // was.
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = busValue(it.value());
        return map;
    }
    // These types pass through unchanged. When a type is added here, busSignature needs a case for
    // it too, or it will report an empty signature.
    static const QList<int> carried = {QMetaType::Bool,     QMetaType::Int,       QMetaType::UInt,
                                       QMetaType::LongLong, QMetaType::ULongLong, QMetaType::Double,
                                       QMetaType::QString,  QMetaType::QByteArray, QMetaType::Short,
                                       QMetaType::UShort,   QMetaType::UChar};
    if (carried.contains(type))
        return value;
    return value.toString();
}

// An empty result means that the type has no signature here, as with a Decimal that has not gone
// through busValue.
QString QVTScriptResultConversion::busSignature(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool: return QStringLiteral("b");
    case QMetaType::UChar: return QStringLiteral("y");
    case QMetaType::Short: return QStringLiteral("n");
    case QMetaType::UShort: return QStringLiteral("q");
    case QMetaType::Int: return QStringLiteral("i");
    case QMetaType::UInt: return QStringLiteral("u");
    case QMetaType::LongLong: return QStringLiteral("x");
    case QMetaType::ULongLong: return QStringLiteral("t");
    case QMetaType::Double: return QStringLiteral("d");
    case QMetaType::QString: return QStringLiteral("s");
    case QMetaType::QByteArray: return QStringLiteral("ay");
    case QMetaType::QVariantList: return QStringLiteral("av");
    case QMetaType::QVariantMap: return QStringLiteral("a{sv}");
    default: return QString();
    }
}

// A coercion that succeeds returns at once; one that fails leaves the chain and reaches the last
// line. Asked for "long", the text "12" gives the integer 12, while "abc" comes back as the text
// "abc". An unknown code takes the same last line.
QVariant QVTScriptResultConversion::convertedResult(const QVariant &result, const QString &requestedType)
{
    const int type = result.metaType().id();
    if (requestedType == QStringLiteral("long")) {
        if (const auto integer = integerOf(result))
            return *integer;
    } else if (requestedType == QStringLiteral("doub") || requestedType == QStringLiteral("nmbr")) {
        if (const auto number = doubleOf(result))
            return *number;
    } else if (requestedType == QStringLiteral("sing")) {
        // The detour through float rounds to single precision, and the result is widened again for
        // the bus: 0.1 comes back as about 0.100000001.
        if (const auto number = doubleOf(result))
            return double(float(*number));
    } else if (requestedType == QStringLiteral("TEXT") || requestedType == QStringLiteral("STXT")) {
        return stringValueOrDescription(result);
    } else if (requestedType == QStringLiteral("data")) {
        // Text is handed over as its UTF-8 bytes. Other types are not serialized but go on to the
        // fallback, so the number 5 stays a number.
        if (type == QMetaType::QByteArray)
            return result;
        if (type == QMetaType::QString)
            return result.toString().toUtf8();
    } else if (requestedType == QStringLiteral("list")) {
        if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
            return busValue(result);
        // A single value becomes a list of one item, so a script asking for a list always gets
        // one.
        return QVariantList{busValue(result)};
    }
    // "reco" takes only records, which stay as they are.
    return busValue(result);
}
