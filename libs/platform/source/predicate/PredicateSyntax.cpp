/*
 * Prints constants and key paths as predicate format text and holds the lexical tests for words
 * and keys. formattedConstant picks a form by value kind; collections go through joined, which
 * calls back into formattedConstant for each element, so nesting works to any depth the stack
 * allows. Kinds without a literal of their own are written as CAST with a class name, which keeps
 * their type in the text.
 */
#include "predicate/PredicateSyntax.h"

#include "core/VariantSet.h"
#include "decimal/Decimal.h"
#include "predicate/KeyValueCoding.h"
#include "predicate/PredicateValues.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <cmath>

namespace mirvo::predicates {

namespace {

constexpr const char *kReservedWords[] = {
    "AND", "OR", "NOT", "IN", "LIKE", "MATCHES", "CONTAINS", "BEGINSWITH", "ENDSWITH",
    "BETWEEN", "ANY", "ALL", "SOME", "NONE", "NULL", "NIL", "SELF", "TRUE", "FALSE", "YES",
    "NO", "TRUEPREDICATE", "FALSEPREDICATE", "FIRST", "LAST", "SIZE", "ANYKEY", "SUBQUERY",
    "FETCH", "CAST", "FUNCTION", "CASEINSENSITIVE", "CI", "UTI-CONFORMS-TO", "UTI-EQUALS",
};

QString formattedNumber(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // NaN and the infinities have no digits to print, so they become casts of a quoted word.
        // They must be caught before the general number path below.
        const double d = value.toDouble();
        if (std::isnan(d))
            return QStringLiteral("CAST(\"NaN\", \"NSNumber\")");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("CAST(\"Infinity\", \"NSNumber\")")
                         : QStringLiteral("CAST(\"-Infinity\", \"NSNumber\")");
    }
    // A Decimal NaN names another class than a double NaN, so the text still tells the two apart.
    if (value.metaType() == QMetaType::fromType<Decimal>() && value.value<Decimal>().isNaN())
        return QStringLiteral("CAST(\"NaN\", \"NSDecimalNumber\")");
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Within the Decimal range a double prints as the plain digits of its
        // shortest text, which parse back to the same digits; beyond it the
        // exponent form parses back to a double.
        if (const auto exact = exactDecimal(value))
            return exact->toString();
    }
    return numberText(value);
}

QString formattedDate(const QDateTime &date)
{
    // The date is written as seconds from the reference date, built from whole milliseconds so
    // that no rounding occurs: 1.5 seconds before it gives ms = -1500, mantissa 1500, exponent -3
    // and a negative sign, which is -1.5. Negating as unsigned keeps the smallest qint64 from
    // overflowing.
    const qint64 ms = date.toMSecsSinceEpoch() - kReferenceDateOffsetMSecs;
    const Decimal seconds = Decimal::fromParts(Decimal::Mantissa(ms < 0 ? 0 - quint64(ms) : quint64(ms)), -3, ms < 0);
    return QStringLiteral("CAST(%1, \"NSDate\")").arg(seconds.toString());
}

QString joined(const QVariantList &values)
{
    // An empty collection prints as "{}".
    QStringList parts;
    parts.reserve(values.size());
    for (const QVariant &v : values)
        parts.append(formattedConstant(v));
    return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
}

} // namespace

bool isReservedWord(QStringView word)
{
    for (const char *reserved : kReservedWords) {
        if (word.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isIdentifierStart(QChar c)
{
    // The test sees one UTF-16 unit at a time, and a surrogate half is not a letter, so characters
    // beyond the BMP cannot be part of an identifier.
    return c == QLatin1Char('_') || c.isLetter();
}

bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || c.isDigit();
}

bool isValidKey(QStringView key)
{
    // At most one "@" is removed: "@count" passes, while "@" alone and "@@count" fail the start
    // test below.
    if (key.startsWith(QLatin1Char('@')))
        key = key.mid(1);
    if (key.isEmpty() || !isIdentifierStart(key.front()))
        return false;
    for (const QChar c : key) {
        if (!isIdentifierPart(c))
            return false;
    }
    return true;
}

QString quotedString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString formattedKeyPath(const QStringList &keys)
{
    QString out;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('.');
        // Each component is tested by itself, so the keys items and size give "items.#size".
        if (isReservedWord(keys[i]))
            out += QLatin1Char('#');
        out += keys[i];
    }
    return out;
}

QString formattedConstant(const QVariant &value)
{
    switch (valueKind(value)) {
    case ValueKind::Nil:
        return QStringLiteral("nil");
    case ValueKind::Number:
        return formattedNumber(value);
    case ValueKind::String:
        return quotedString(value.toString());
    case ValueKind::Date:
        return formattedDate(value.toDateTime());
    case ValueKind::Data:
        // Base64 turns arbitrary bytes into plain ASCII, which fits a quoted string.
        return QStringLiteral("CAST(%1, \"NSData\")")
            .arg(quotedString(QString::fromLatin1(value.toByteArray().toBase64())));
    case ValueKind::Url:
        return QStringLiteral("CAST(%1, \"NSURL\")").arg(quotedString(value.toUrl().toString(QUrl::FullyEncoded)));
    case ValueKind::List:
        return joined(value.toList());
    case ValueKind::Set:
        // The braces alone would read as a list, so a set needs the cast to stay a set.
        return QStringLiteral("CAST(%1, \"NSSet\")").arg(joined(value.value<VariantSet>().values()));
    case ValueKind::Map: {
        // Keys in order, so the text is deterministic.
        const QVariantMap map = value.toMap();
        // Keys and values are flattened into one alternating list: b = 2 and a = 1 print as {"a",
        // 1, "b", 2} inside the cast. A hash gets its order from the conversion to QVariantMap.
        QVariantList pairs;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            pairs.append(it.key());
            pairs.append(it.value());
        }
        return QStringLiteral("CAST(%1, \"NSDictionary\")").arg(joined(pairs));
    }
    case ValueKind::Object:
        // The object prints itself. A null reference doesn't get here, since valueKind reports it
        // as Nil.
        return value.value<ObjectReference>().object()->predicateDescription();
    case ValueKind::Other:
        return quotedString(value.toString());
    }
    return {};
}

} // namespace mirvo::predicates
