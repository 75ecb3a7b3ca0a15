/*
 * Sorts variants into kinds and defines equality, order and folding for them. valuesEqual and
 * compareValues both demand the same kind on each side before they look at the values, then branch
 * by kind. Numbers of any stored type are first brought into one of three forms and compared in
 * the most exact form both sides share. Lists, sets and maps recurse through valuesEqual with the
 * same options, while ordering exists just for numbers, strings and dates.
 */
#include "predicate/PredicateValues.h"

#include "core/VariantSet.h"
#include "locale/TextFolding.h"
#include "predicate/KeyValueCoding.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <cmath>
#include <limits>

namespace mirvo::predicates {

namespace {

// A number in the widest exact form it fits.
struct Number
{
    // Tells which of the fields below holds the value; the others keep their defaults and mean
    // nothing.
    enum class Type { Integer, Real, Exact } type = Type::Integer;
    qint64 integer = 0;
    double real = 0;
    Decimal exact;
};

// Callers make sure the value is of kind Number; anything else would fall through to toLongLong at
// the end. Booleans become 0 or 1, so YES equals 1 in comparisons.
Number toNumber(const QVariant &value)
{
    Number n;
    switch (value.typeId()) {
    case QMetaType::Bool:
        n.integer = value.toBool() ? 1 : 0;
        return n;
    case QMetaType::Float:
    case QMetaType::Double:
        n.type = Number::Type::Real;
        n.real = value.toDouble();
        return n;
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const quint64 u = value.toULongLong();
        if (u > quint64(std::numeric_limits<qint64>::max())) {
            // Such a value doesn't fit a qint64: 18446744073709551615 would wrap to -1, so it is
            // held as a Decimal instead.
            n.type = Number::Type::Exact;
            n.exact = Decimal::fromParts(Decimal::Mantissa(u), 0, false);
        } else {
            n.integer = qint64(u);
        }
        return n;
    }
    default:
        break;
    }
    // Decimal is not a built-in Qt type and has no constant id for a case label, so it is tested
    // after the switch.
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        n.type = Number::Type::Exact;
        n.exact = value.value<Decimal>();
        return n;
    }
    n.integer = value.toLongLong();
    return n;
}

// A double as an exact Decimal only when nothing is lost either way, so that
// 1e-300 never passes for zero.
std::optional<Decimal> decimalFromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const Decimal d = Decimal::fromDouble(value);
    // The conversion counts as exact only if converting back gives the very same double.
    if (d.isNaN() || d.toDouble() != value)
        return std::nullopt;
    return d;
}

// Integers and Decimals convert in every case; nullopt arises only from a double that fails the
// round trip.
std::optional<Decimal> toDecimal(const Number &n)
{
    switch (n.type) {
    case Number::Type::Integer:
        return Decimal(std::int64_t(n.integer));
    case Number::Type::Exact:
        return n.exact;
    case Number::Type::Real:
        return decimalFromDouble(n.real);
    }
    return std::nullopt;
}

double toDouble(const Number &n)
{
    switch (n.type) {
    case Number::Type::Integer:
        return double(n.integer);
    case Number::Type::Exact:
        return n.exact.toDouble();
    case Number::Type::Real:
        return n.real;
    }
    return 0;
}

int sign(auto difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

std::optional<int> compareNumbers(const QVariant &a, const QVariant &b)
{
    const Number x = toNumber(a);
    const Number y = toNumber(b);
    // Integers are compared as they are, because a double cannot tell 9007199254740993 from
    // 9007199254740992.
    if (x.type == Number::Type::Integer && y.type == Number::Type::Integer)
        return x.integer < y.integer ? -1 : (x.integer > y.integer ? 1 : 0);
    if (x.type == Number::Type::Real && y.type == Number::Type::Real) {
        if (std::isnan(x.real) || std::isnan(y.real))
            return std::nullopt;
        // Equal infinities work here too: their difference is NaN, both tests in sign are false,
        // and the result is 0.
        return sign(x.real - y.real);
    }
    // The types differ or both are Decimals. The Decimal comparison needs an exact form of both
    // sides; if either lacks one, both are compared as doubles.
    const auto dx = toDecimal(x);
    const auto dy = toDecimal(y);
    if (dx && dy)
        return dx->compare(*dy);
    // A double beyond the Decimal range (or not a number) orders as a double.
    const double rx = toDouble(x);
    const double ry = toDouble(y);
    if (std::isnan(rx) || std::isnan(ry))
        return std::nullopt;
    return rx < ry ? -1 : (rx > ry ? 1 : 0);
}

bool setsEqual(const QVariantList &a, const QVariantList &b, quint32 options)
{
    if (a.size() != b.size())
        return false;
    // Each element of b may be matched once. Under case folding, "A", "a" against "a", "b" must
    // fail: "A" takes the "a", and the second element then finds no partner. The search is
    // quadratic in the number of elements.
    QList<bool> used(b.size(), false);
    for (const QVariant &x : a) {
        bool found = false;
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (!used[i] && valuesEqual(x, b[i], options)) {
                used[i] = true;
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool mapsEqual(const QVariant &a, const QVariant &b, quint32 options)
{
    const QVariantMap x = a.toMap();
    const QVariantMap y = b.toMap();
    if (x.size() != y.size())
        return false;
    // With equal sizes and unique keys, finding each key of x in y is enough. Keys must match
    // exactly; the options apply to the values alone.
    for (auto it = x.cbegin(); it != x.cend(); ++it) {
        const auto other = y.constFind(it.key());
        if (other == y.cend() || !valuesEqual(it.value(), other.value(), options))
            return false;
    }
    return true;
}

} // namespace

ValueKind valueKind(const QVariant &value)
{
    // Nil has several sources: an invalid variant, a nullptr, an invalid date and a null object
    // reference. A null QString inside a valid variant is still a String.
    if (!value.isValid())
        return ValueKind::Nil;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return ValueKind::Number;
    case QMetaType::QString:
        return ValueKind::String;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? ValueKind::Date : ValueKind::Nil;
    case QMetaType::QByteArray:
        return ValueKind::Data;
    case QMetaType::QUrl:
        return ValueKind::Url;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return ValueKind::List;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return ValueKind::Map;
    case QMetaType::Nullptr:
        return ValueKind::Nil;
    default:
        break;
    }
    // These types get their ids at run time, so they are compared as meta types rather than as
    // case labels.
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<Decimal>())
        return ValueKind::Number;
    if (type == QMetaType::fromType<VariantSet>())
        return ValueKind::Set;
    if (type == QMetaType::fromType<ObjectReference>())
        return value.value<ObjectReference>().isNull() ? ValueKind::Nil : ValueKind::Object;
    return ValueKind::Other;
}

QVariantList collectionElements(const QVariant &value)
{
    // A map contributes its values in key order, without the keys. A value that is no collection
    // gives the same empty list as an empty collection, so callers that care must check the kind.
    switch (valueKind(value)) {
    case ValueKind::List:
        return value.toList();
    case ValueKind::Set:
        return value.value<VariantSet>().values();
    case ValueKind::Map:
        return value.toMap().values();
    default:
        return {};
    }
}

std::optional<Decimal> exactDecimal(const QVariant &number)
{
    if (valueKind(number) != ValueKind::Number)
        return std::nullopt;
    // The kind check comes first because toNumber would turn a non-number into some integer. The
    // result is also nullopt for NaN, infinities and doubles that a Decimal cannot hold exactly.
    return toDecimal(toNumber(number));
}

QString numberText(const QVariant &number)
{
    const Number n = toNumber(number);
    switch (n.type) {
    case Number::Type::Integer:
        return QString::number(n.integer);
    case Number::Type::Exact:
        return n.exact.toString();
    case Number::Type::Real:
        // Shortest means the fewest digits that still read back as the same double, so 0.1 prints
        // as "0.1" and not with 17 digits.
        return QString::number(n.real, 'g', QLocale::FloatingPointShortest);
    }
    return {};
}

namespace {

FoldOptions foldOptionsOf(quint32 options)
{
    FoldOptions fold;
    if (options & kCaseInsensitiveOption)
        fold |= FoldOption::CaseInsensitive;
    if (options & kDiacriticInsensitiveOption)
        fold |= FoldOption::DiacriticInsensitive;
    return fold;
}

} // namespace

QString foldText(const QString &text, quint32 options)
{
    const FoldOptions fold = foldOptionsOf(options);
    // Without options the text comes back unchanged, so exact comparisons skip the folding work.
    if (!fold)
        return text;
    return foldString(text, fold);
}

int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // Surrogates (D800-DFFF) encode code points above every BMP unit, so
        // move them above E000-FFFF before comparing.
        if (x >= 0xD800 && y >= 0xD800) {
            // Units E000-FFFF move down to D800-F7FF and surrogates up to F800-FFFF. U+FF5E
            // against U+1F600 compares FF5E with D83D, which become F75E and F83D, so U+FF5E sorts
            // first as its code point demands. This is also the byte order of UTF-8. When one unit
            // is below D800, the raw units already order correctly.
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y ? -1 : 1;
    }
    // One text is a prefix of the other, and the shorter sorts first.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool valuesEqual(const QVariant &a, const QVariant &b, quint32 options)
{
    const ValueKind kind = valueKind(a);
    if (kind != valueKind(b))
        return false;
    switch (kind) {
    case ValueKind::Nil:
        return true;
    case ValueKind::Number: {
        // Numbers without an order, such as a double NaN, are unequal, even to themselves.
        const auto order = compareNumbers(a, b);
        return order && *order == 0;
    }
    case ValueKind::String:
        return stringsEqual(a.toString(), b.toString(), foldOptionsOf(options));
    case ValueKind::Date:
        // Compares instants, so the same moment written in two time zones is equal.
        return a.toDateTime().toMSecsSinceEpoch() == b.toDateTime().toMSecsSinceEpoch();
    case ValueKind::Data:
        return a.toByteArray() == b.toByteArray();
    case ValueKind::Url:
        return a.toUrl() == b.toUrl();
    case ValueKind::List: {
        // Order counts in lists, and toList also brings a QStringList into this form, so the two
        // list types can be equal.
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!valuesEqual(x[i], y[i], options))
                return false;
        }
        return true;
    }
    case ValueKind::Set:
        return setsEqual(collectionElements(a), collectionElements(b), options);
    case ValueKind::Map:
        return mapsEqual(a, b, options);
    case ValueKind::Object:
        return a.value<ObjectReference>() == b.value<ObjectReference>();
    case ValueKind::Other:
        return a == b;
    }
    return false;
}

std::optional<int> compareValues(const QVariant &a, const QVariant &b, quint32 options)
{
    // Different kinds have no order, and neither do two nils, although valuesEqual calls those
    // equal. Callers must treat nullopt as "no answer" and not as 0.
    const ValueKind kind = valueKind(a);
    if (kind != valueKind(b))
        return std::nullopt;
    switch (kind) {
    case ValueKind::Number:
        return compareNumbers(a, b);
    case ValueKind::String:
        // Both sides are folded first, then ordered by code point and not by the rules of a
        // locale, so the result is the same on every system locale.
        return compareCodePoints(foldText(a.toString(), options), foldText(b.toString(), options));
    case ValueKind::Date: {
        const qint64 x = a.toDateTime().toMSecsSinceEpoch();
        const qint64 y = b.toDateTime().toMSecsSinceEpoch();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return std::nullopt;
    }
}

} // namespace mirvo::predicates
