/*
 * Converts between JSON and typed QVariants by walking the value recursively in either direction.
 * On the way in, fromJson picks a branch by JSON type and hands a one-key "$" object to
 * typedFromJson, which calls fromJson again for the members of a set and the user info of an
 * error. On the way out, toJson does the reverse, so a tag or text format changed on one side has
 * to change on the other. No state is kept between calls: the nesting depth and the error travel
 * as arguments.
 */
#include "ProbeValues.h"

#include "ProbeRegistry.h"
#include "archive/PlistUid.h"
#include "core/VariantSet.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

// Deeper JSON than this is refused rather than walked.
constexpr int kMaxDepth = 256;

QVariant fromJson(const QJsonValue &json, int depth, mirvo::Error *error);

// The null QVariant returned here is also what JSON null yields, so callers learn of the failure
// from the error alone.
QVariant fail(mirvo::Error *error, const QString &why)
{
    mirvo::setError(error, probeMalformed(why));
    return QVariant();
}

// Passes an inner error on unchanged, so the caller gets the message written where the walk
// stopped, such as that of a bad "$date" deep inside a list.
QVariant forward(mirvo::Error *error, mirvo::Error inner)
{
    mirvo::setError(error, std::move(inner));
    return QVariant();
}

QVariant numberFromJson(const QJsonValue &json)
{
    const double number = json.toDouble();
    // 2^63 is the first double that no longer fits a qint64.
    constexpr double kInt64Limit = 9223372036854775808.0;
    // The range is tested before the cast because converting an out-of-range double to qint64 is
    // undefined. So 3.0 becomes the qint64 3, while 2.5 and 1e19 stay doubles.
    if (std::isfinite(number) && std::floor(number) == number && number >= -kInt64Limit && number < kInt64Limit) {
        // Integers written in the JSON text keep all their digits.
        const qint64 exact = json.toInteger(static_cast<qint64>(number));
        // For 9007199254740993 the double above holds 9007199254740992, yet exact keeps the final
        // 3: toInteger reads the stored integer and uses its argument only as a fallback.
        return QVariant::fromValue<qint64>(exact);
    }
    return QVariant::fromValue<double>(number);
}

QVariant dateFromJson(const QJsonValue &json, mirvo::Error *error)
{
    if (!json.isString())
        return fail(error, QStringLiteral("\"$date\" must be a string"));
    const QString text = json.toString();
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Without a zone the text would mean local time; dates here are instants.
    const bool hasZone = text.endsWith(QLatin1Char('Z')) || date.timeSpec() == Qt::OffsetFromUTC;
    // "2026-03-15T12:30:00+02:00" passes and is returned as 10:30 UTC; "2026-03-15T10:30:00"
    // parses but is refused for want of a zone.
    if (!date.isValid() || !hasZone)
        return fail(error, QStringLiteral("\"$date\" is not an ISO 8601 UTC date: %1").arg(text));
    return date.toUTC();
}

// The depth is that of the tagged object itself, so a tag and its payload count as one level and
// only nested members go one deeper.
QVariant typedFromJson(const QString &tag, const QJsonValue &json, int depth, mirvo::Error *error)
{
    if (tag == QLatin1String("$date"))
        return dateFromJson(json, error);
    if (tag == QLatin1String("$decimal")) {
        if (!json.isString())
            return fail(error, QStringLiteral("\"$decimal\" must be a string"));
        const mirvo::Decimal number = mirvo::Decimal::fromString(json.toString());
        // Text that cannot be read comes back as NaN, so NaN is an error unless the text is
        // exactly "NaN".
        if (number.isNaN() && json.toString() != QLatin1String("NaN"))
            return fail(error, QStringLiteral("\"$decimal\" is not a number: %1").arg(json.toString()));
        return QVariant::fromValue(number);
    }
    if (tag == QLatin1String("$data")) {
        if (!json.isString())
            return fail(error, QStringLiteral("\"$data\" must be a string"));
        // Without the abort option Qt skips stray characters and decodes the rest, which would
        // turn damaged text into different bytes instead of an error.
        const auto decoded = QByteArray::fromBase64Encoding(json.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(error, QStringLiteral("\"$data\" is not base64"));
        return *decoded;
    }
    if (tag == QLatin1String("$set")) {
        if (!json.isArray())
            return fail(error, QStringLiteral("\"$set\" must be an array"));
        mirvo::VariantSet set;
        for (const QJsonValue &member : json.toArray()) {
            mirvo::Error memberError;
            // A null member is a valid value, so only a fresh error of its own can tell whether
            // this member failed.
            const QVariant value = fromJson(member, depth + 1, &memberError);
            if (memberError)
                return forward(error, memberError);
            set.insert(value);
        }
        return QVariant::fromValue(set);
    }
    if (tag == QLatin1String("$url")) {
        if (!json.isString())
            return fail(error, QStringLiteral("\"$url\" must be a string"));
        // Strict mode refuses text such as a raw space in the path, which the default mode would
        // quietly repair to %20.
        const QUrl url(json.toString(), QUrl::StrictMode);
        if (!url.isValid())
            return fail(error, QStringLiteral("\"$url\" is not a URL: %1").arg(json.toString()));
        return url;
    }
    if (tag == QLatin1String("$uid")) {
        const double number = json.toDouble(-1);
        // The bounds keep the cast below exact: 7 and 4294967295 pass, while -1, 1.5 and
        // 4294967296 are refused.
        if (!json.isDouble() || number < 0 || std::floor(number) != number || number > 4294967295.0)
            return fail(error, QStringLiteral("\"$uid\" must be an unsigned 32-bit integer"));
        return QVariant::fromValue(mirvo::PlistUid(static_cast<std::uint64_t>(number)));
    }
    if (tag == QLatin1String("$error")) {
        const QJsonObject object = json.toObject();
        const QJsonValue domain = object.value(QLatin1String("domain"));
        const QJsonValue code = object.value(QLatin1String("code"));
        const QJsonValue userInfo = object.value(QLatin1String("userInfo"));
        // A non-object reads as an empty object above and is refused here. The code must be whole
        // and within 2147483647 of zero so that the later cast to int cannot overflow. User info
        // that is absent or null leaves the map empty.
        if (!json.isObject() || !domain.isString() || domain.toString().isEmpty() || !code.isDouble()
            || std::floor(code.toDouble()) != code.toDouble() || std::abs(code.toDouble()) > 2147483647.0
            || !(userInfo.isUndefined() || userInfo.isNull() || userInfo.isObject())) {
            return fail(error, QStringLiteral("\"$error\" needs a \"domain\" string, an integer \"code\" and an "
                                              "optional \"userInfo\" object"));
        }
        QVariantMap info;
        if (userInfo.isObject()) {
            mirvo::Error infoError;
            info = fromJson(userInfo, depth + 1, &infoError).toMap();
            if (infoError)
                return forward(error, infoError);
        }
        return QVariant::fromValue(mirvo::Error(domain.toString(), static_cast<int>(code.toDouble()), info));
    }
    return fail(error, QStringLiteral("Unknown typed value \"%1\"").arg(tag));
}

QVariant fromJson(const QJsonValue &json, int depth, mirvo::Error *error)
{
    // Counting starts at 0, so depth 256 is still converted and 257 is refused, which bounds the
    // recursion.
    if (depth > kMaxDepth)
        return fail(error, QStringLiteral("Values nest too deeply"));

    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QVariant();
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double:
        return numberFromJson(json);
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = json.toArray();
        list.reserve(array.size());
        for (const QJsonValue &element : array) {
            mirvo::Error elementError;
            QVariant value = fromJson(element, depth + 1, &elementError);
            if (elementError)
                return forward(error, elementError);
            list.append(std::move(value));
        }
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // Only a lone "$" key marks a typed value: {"$decimal":"12.50"} becomes a Decimal, but
        // with a second key beside it the object is an ordinary map. A lone "$" key that is not a
        // known tag fails.
        if (object.size() == 1 && object.constBegin().key().startsWith(QLatin1Char('$')))
            return typedFromJson(object.constBegin().key(), object.constBegin().value(), depth, error);
        QVariantMap map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            mirvo::Error valueError;
            QVariant value = fromJson(it.value(), depth + 1, &valueError);
            if (valueError)
                return forward(error, valueError);
            map.insert(it.key(), std::move(value));
        }
        return map;
    }
    }
    return QVariant();
}

QJsonValue tagged(const char *tag, QJsonValue value)
{
    return QJsonObject{{QLatin1String(tag), std::move(value)}};
}

QJsonValue toJson(const QVariant &value, int depth)
{
    // This direction has no error to report through, so a value past the depth limit becomes null.
    if (depth > kMaxDepth || !value.isValid() || value.isNull())
        return QJsonValue::Null;

    // These types get their ids at run time, so they cannot be case labels in the switch below and
    // are compared by metatype first.
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<mirvo::Decimal>())
        return tagged("$decimal", value.value<mirvo::Decimal>().toString());
    if (type == QMetaType::fromType<mirvo::VariantSet>()) {
        QJsonArray members;
        // Keep the set alive: values() refers into it.
        const auto set = value.value<mirvo::VariantSet>();
        for (const QVariant &member : set.values())
            members.append(toJson(member, depth + 1));
        return tagged("$set", members);
    }
    if (type == QMetaType::fromType<mirvo::PlistUid>())
        return tagged("$uid", static_cast<qint64>(value.value<mirvo::PlistUid>().value()));
    if (type == QMetaType::fromType<mirvo::Error>()) {
        const auto error = value.value<mirvo::Error>();
        QJsonObject object{{QLatin1String("domain"), error.domain()}, {QLatin1String("code"), error.code()}};
        // Empty user info is left out; typedFromJson turns its absence back into an empty map.
        if (!error.userInfo().isEmpty())
            object.insert(QLatin1String("userInfo"), toJson(error.userInfo(), depth + 1));
        return tagged("$error", object);
    }

    switch (type.id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 number = value.toULongLong();
        // Up to 9223372036854775807 the number goes out as an exact integer; above that it becomes
        // a double with 53 significant bits.
        if (number <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(number);
        return double(number);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // JSON has no way to write NaN or infinity.
        return std::isfinite(number) ? QJsonValue(number) : QJsonValue(QJsonValue::Null);
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return tagged("$data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime:
        // Converting to UTC makes the text end in "Z", which dateFromJson accepts as a zone.
        return tagged("$date", value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QUrl:
        // Full encoding writes a space as %20, so the strict parse in typedFromJson takes the text
        // back.
        return tagged("$url", value.toUrl().toString(QUrl::FullyEncoded));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QVariant &element : value.toList())
            array.append(toJson(element, depth + 1));
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object.insert(it.key(), toJson(it.value(), depth + 1));
        return object;
    }
    default:
        break;
    }
    // A type without a case above, such as QDate, leaves as plain text and therefore reads back as
    // a string.
    if (value.canConvert<QString>())
        return value.toString();
    return QJsonValue::Null;
}

} // namespace

// Success leaves the error untouched, so pass an empty one and test it afterwards; a null result
// may simply be JSON null.
QVariant probeValueFromJson(const QJsonValue &json, mirvo::Error *error)
{
    return fromJson(json, 0, error);
}

QJsonValue probeJsonFromValue(const QVariant &value)
{
    return toJson(value, 0);
}

// Rows keep the order of the problems, and no problems give an empty array.
QJsonArray probeJsonFromProblems(const QVTImportProblems &problems)
{
    QJsonArray rows;
    for (const QVTImportProblem &problem : problems)
        rows.append(QJsonObject{{QStringLiteral("line"), problem.line},
                                {QStringLiteral("code"), problem.code},
                                {QStringLiteral("text"), problem.text}});
    return rows;
}
