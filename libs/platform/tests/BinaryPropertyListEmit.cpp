// Writes binary property lists for the plistlib cross-check: one JSON request
// per input line, {"value": ..., "minOffsetSize": n, "minRefSize": n}, one
// answer per line, {"ok": true, "plist": base64, "readsBack": bool} or
// {"ok": false, "error": text}. readsBack tells whether our own reader gives
// the value back.
//
// JSON lacks some property-list types; these travel as one-key objects:
//   {"$int": "-12"}  {"$uint": "18446744073709551615"}  {"$real": 1.5 | "nan" | "inf" | "-inf" | "-0"}
//   {"$date": msecs since 1970 UTC}  {"$data": base64}  {"$uid": "7"}
//   {"$units": [UTF-16 code units]}  a string with exactly these units
// null is the null QVariant; strings, booleans, arrays and objects are themselves.
#include "archive/BinaryPropertyListWriter.h"
#include "archive/PlistUid.h"
#include "archive/PropertyList.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <iostream>
#include <limits>
#include <string>

namespace {

// Works recursively: containers convert their members through the same function, so tagged objects
// may appear at any depth.
QVariant fromJson(const QJsonValue &json, bool *ok)
{
    switch (json.type()) {
    case QJsonValue::Null:
        return QVariant();
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::String:
        return json.toString();
    // A plain number becomes a double even when it is whole: 5 turns into 5.0, and an integer has
    // to be sent as {"$int": "5"}.
    case QJsonValue::Double:
        return json.toDouble();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &element : json.toArray())
            list.append(fromJson(element, ok));
        return list;
    }
    case QJsonValue::Object:
        break;
    // Reached when the request has no "value" key at all, which is different from an explicit
    // null.
    case QJsonValue::Undefined:
        *ok = false;
        return QVariant();
    }
    const QJsonObject object = json.toObject();
    // Tags count only in an object with a single key. {"$int": "1", "a": 2} is an ordinary
    // dictionary, and so is a one-key object whose key matches no tag below.
    if (object.size() == 1) {
        const QString tag = object.begin().key();
        const QJsonValue content = object.begin().value();
        // Integers travel as text because a double holds whole numbers exactly only up to 2^53.
        // Content that is not a string reads as an empty one and fails the conversion.
        if (tag == QLatin1String("$int"))
            return QVariant::fromValue<qint64>(content.toString().toLongLong(ok));
        if (tag == QLatin1String("$uint"))
            return QVariant::fromValue<quint64>(content.toString().toULongLong(ok));
        if (tag == QLatin1String("$uid"))
            return QVariant::fromValue(mirvo::PlistUid(content.toString().toULongLong(ok)));
        // JSON numbers have no NaN or infinities, so these come by name; "-0" is named too, so
        // that its sign is sure to arrive.
        if (tag == QLatin1String("$real")) {
            if (content.isDouble())
                return content.toDouble();
            const QString name = content.toString();
            if (name == QLatin1String("nan"))
                return std::numeric_limits<double>::quiet_NaN();
            if (name == QLatin1String("inf"))
                return std::numeric_limits<double>::infinity();
            if (name == QLatin1String("-inf"))
                return -std::numeric_limits<double>::infinity();
            if (name == QLatin1String("-0"))
                return -0.0;
            *ok = false;
            return QVariant();
        }
        // Fractions of a millisecond are cut off: 1500.9 gives 1500.
        if (tag == QLatin1String("$date"))
            return QDateTime::fromMSecsSinceEpoch(qint64(content.toDouble()), QTimeZone::utc());
        if (tag == QLatin1String("$data"))
            return QByteArray::fromBase64(content.toString().toLatin1());
        // Appending unit by unit lets a lone surrogate such as 55296 (0xD800) into the string,
        // which valid UTF-8 input could not carry.
        if (tag == QLatin1String("$units")) {
            QString text;
            for (const QJsonValue &unit : content.toArray())
                text.append(QChar(char16_t(unit.toInt())));
            return text;
        }
    }
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), fromJson(it.value(), ok));
    return map;
}

// Unsigned integers come back as the signed 64-bit integers they fit.
QVariant asRead(const QVariant &value)
{
    // same() compares types before values, so an unsigned 7 must become a signed 7 here or it
    // would differ from what the reader returns. Containers are rebuilt because such integers may
    // sit deep inside them.
    switch (value.metaType().id()) {
    case QMetaType::ULongLong:
        return QVariant::fromValue<qint64>(qint64(value.toULongLong()));
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &element : value.toList())
            list.append(asRead(element));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(it.key(), asRead(it.value()));
        return map;
    }
    default:
        return value;
    }
}

// QVariant's equality calls NaN unequal to itself.
bool same(const QVariant &a, const QVariant &b)
{
    // Catches a number that changed its kind on the way: the integer 1 and the double 1.0 are not
    // the same here.
    if (a.metaType() != b.metaType())
        return false;
    switch (a.metaType().id()) {
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // 0.0 == -0.0 holds in floating point, so the sign bits are compared as well; a lost minus
        // sign then shows up as a difference.
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        // Equal lengths are settled first, since the loop indexes both lists by the first one's
        // size.
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!same(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        // QVariantMap keeps its keys sorted, so equal key sets give equal lists. After this each
        // lookup in y finds its key, and a missing one cannot pass as a null value.
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!same(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

QJsonObject answer(const QJsonObject &request)
{
    bool ok = true;
    const QVariant value = fromJson(request.value(QLatin1String("value")), &ok);
    if (!ok)
        return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("malformed value")}};
    mirvo::BinaryPropertyListWriter writer;
    // A request without these sizes gets 1 for each.
    writer.setMinimumOffsetSize(request.value(QLatin1String("minOffsetSize")).toInt(1));
    writer.setMinimumReferenceSize(request.value(QLatin1String("minRefSize")).toInt(1));
    mirvo::Error error;
    const QByteArray bytes = writer.write(value, &error);
    // Empty output is taken as the writer's sign of failure, and the error text goes into the
    // reply.
    if (bytes.isEmpty())
        return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error.localizedDescription()}};
    // A failed read does not turn the answer into an error: the bytes are still sent, with
    // readsBack false, so the other side can judge them itself.
    mirvo::Error readError;
    const QVariant back = mirvo::PropertyList::readBinary(bytes, &readError);
    // The value is compared in the form the reader is expected to give, hence asRead on the
    // original and not on the result.
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("plist"), QString::fromLatin1(bytes.toBase64())},
            {QStringLiteral("readsBack"), readError.isNull() && same(back, asRead(value))}};
}

} // namespace

int main()
{
    std::string line;
    // Each line gets one reply, a blank or unreadable one included, so the sender can pair answers
    // with requests by position.
    while (std::getline(std::cin, line)) {
        // Text that does not parse gives a null document, for which isObject() is false.
        const QJsonDocument request = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        const QJsonObject reply = request.isObject()
                                      ? answer(request.object())
                                      : QJsonObject{{QStringLiteral("ok"), false},
                                                    {QStringLiteral("error"), QStringLiteral("not a JSON object")}};
        // Compact output contains no line breaks, which keeps a reply on one line. No explicit
        // flush is needed between requests: std::cin is tied to std::cout, so reading on flushes
        // what was written.
        std::cout << QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString() << '\n';
    }
    // Failed requests show up in their replies, not in the exit code.
    return 0;
}
