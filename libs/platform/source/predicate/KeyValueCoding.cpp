/*
 * Reads dotted key paths out of variants one key at a time and reduces collections with the "@"
 * keys. valueAtPath takes the step that fits the kind of the current value and calls itself with
 * the next index; at a collection it hands over to mapOverCollection, which calls it back for the
 * elements. A key that cannot be read gives nil, and nil ends the walk without an error. Sets stay
 * distinct through DistinctValues, which relies on equalityHash agreeing with the equality of
 * QVariant.
 */
#include "predicate/KeyValueCoding.h"

#include "core/VariantSet.h"
#include "decimal/Decimal.h"
#include "predicate/PredicateValues.h"

#include <QDateTime>
#include <QStringList>

#include <unordered_map>

namespace mirvo {

namespace {

using predicates::ValueKind;
using predicates::valueKind;

QVariant valueAtPath(const QVariant &value, const QStringList &keys, qsizetype index);

// Nils count for @count but are skipped by the other operators: {2, nil, 4} has a count of 3, a
// sum of 6 and an average of 6 / 2 = 3. An unknown operator gives nil.
QVariant reduce(const QString &op, const QVariantList &elements)
{
    if (op == QLatin1String("@count"))
        return QVariant::fromValue(qint64(elements.size()));

    if (op == QLatin1String("@min") || op == QLatin1String("@max")) {
        const int wanted = op == QLatin1String("@min") ? -1 : 1;
        QVariant best;
        for (const QVariant &element : elements) {
            if (valueKind(element) == ValueKind::Nil)
                continue;
            if (!best.isValid()) {
                best = element;
                continue;
            }
            const auto order = predicates::compareValues(element, best);
            // Relies on compareValues answering exactly -1 or 1. Ties, and elements that have no
            // order against the best so far, leave the earlier element in place.
            if (order && *order == wanted)
                best = element;
        }
        return best;
    }

    // @sum and @avg: exact while every element is; nils are skipped.
    Decimal sum;
    qint64 count = 0;
    for (const QVariant &element : elements) {
        if (valueKind(element) == ValueKind::Nil)
            continue;
        const auto d = predicates::exactDecimal(element);
        // One element without an exact decimal makes the whole result nil, not a partial sum.
        if (!d)
            return {};
        sum = sum + *d;
        ++count;
    }
    if (op == QLatin1String("@sum"))
        return QVariant::fromValue(sum);
    if (op == QLatin1String("@avg"))
        return count == 0 ? QVariant() : QVariant::fromValue(sum / Decimal(std::int64_t(count)));
    return {};
}

// A hash that agrees with QVariant equality for the values key paths give:
// numbers of every built-in type by value (QVariant compares them across
// types), decimals by value, objects by identity, texts, data and dates by
// content; anything else by its type alone.
size_t equalityHash(const QVariant &v)
{
    // 0.0 and -0.0 compare equal, so both have to hash as 0.0.
    const auto number = [](double d) { return qHash(d == 0 ? 0.0 : d); };
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        // Large integers can round to the same double, as 9007199254740993 and 9007199254740992
        // do. That only costs a collision, since DistinctValues still compares the values
        // themselves.
        return number(v.toDouble());
    case QMetaType::QString:
        return qHash(v.toString());
    case QMetaType::QByteArray:
        return qHash(v.toByteArray());
    case QMetaType::QDateTime:
        return qHash(v.toDateTime());
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return number(v.value<Decimal>().toDouble());
    if (v.metaType() == QMetaType::fromType<ObjectReference>()) {
        const KeyValueCoding *object = v.value<ObjectReference>().object();
        return qHash(object ? object->identity() : nullptr);
    }
    return qHash(v.metaType().id());
}

// The distinct values of a mapped set, each checked against the members
// with an equal hash only: a key path over a to-many of thousands of
// members stays linear (a check against every member so far would not).
class DistinctValues
{
public:
    void insert(const QVariant &value)
    {
        const size_t hash = equalityHash(value);
        const auto [first, last] = m_positions.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            if (m_values[it->second] == value)
                return;
        }
        // The position is the size before the append, so this line has to come first.
        m_positions.emplace(hash, m_values.size());
        m_values.append(value);
    }
    // Moves the values out while the positions stay behind, so nothing may be inserted afterwards.
    VariantSet take() { return VariantSet::fromDistinctValues(std::move(m_values)); }

private:
    QVariantList m_values;
    std::unordered_multimap<size_t, qsizetype> m_positions;
};

QVariant mapOverCollection(const QVariant &collection, const QStringList &keys, qsizetype index)
{
    const bool isSet = valueKind(collection) == ValueKind::Set;
    QVariantList list;
    DistinctValues set;
    const auto add = [&](const QVariant &v) {
        if (isSet)
            set.insert(v);
        else
            list.append(v);
    };
    for (const QVariant &element : predicates::collectionElements(collection)) {
        const QVariant v = valueAtPath(element, keys, index);
        const ValueKind kind = valueKind(v);
        if (kind == ValueKind::Nil)
            continue;
        if (predicates::isCollection(kind)) {
            for (const QVariant &inner : predicates::collectionElements(v))
                add(inner);
        } else {
            add(v);
        }
    }
    return isSet ? QVariant::fromValue(set.take()) : QVariant(list);
}

QVariant valueAtPath(const QVariant &value, const QStringList &keys, qsizetype index)
{
    if (index >= keys.size())
        return value;
    const QString &key = keys[index];
    const ValueKind kind = valueKind(value);

    if (key.startsWith(QLatin1Char('@'))) {
        if (!predicates::isCollection(kind))
            return {};
        // The count is taken of the collection itself and the path then goes on from that number,
        // so "@count.stringValue" works. The operators below use up the rest of the path before
        // they reduce.
        if (key == QLatin1String("@count"))
            return valueAtPath(reduce(key, predicates::collectionElements(value)), keys, index + 1);
        // "@sum.amount": the rest of the path is read from every element.
        const QVariant mapped = index + 1 < keys.size() ? mapOverCollection(value, keys, index + 1) : value;
        return reduce(key, predicates::collectionElements(mapped));
    }

    switch (kind) {
    case ValueKind::Object:
        return valueAtPath(value.value<ObjectReference>().object()->valueForKey(key), keys, index + 1);
    case ValueKind::Map:
        if (value.typeId() == QMetaType::QVariantHash)
            return valueAtPath(value.toHash().value(key), keys, index + 1);
        return valueAtPath(value.toMap().value(key), keys, index + 1);
    case ValueKind::List:
    case ValueKind::Set:
        return mapOverCollection(value, keys, index);
    case ValueKind::Number:
        if (key == QLatin1String("stringValue"))
            return valueAtPath(predicates::numberText(value), keys, index + 1);
        return {};
    default:
        return {};
    }
}

} // namespace

QVariant valueForKeyPath(const QVariant &value, const QString &keyPath)
{
    // Splitting an empty text gives one empty key, not an empty list, and that key would then be
    // looked up.
    if (keyPath.isEmpty())
        return value;
    return valueAtPath(value, keyPath.split(QLatin1Char('.')), 0);
}

QVariant valueForKeyPath(const KeyValueCoding &object, const QString &keyPath)
{
    return valueForKeyPath(ObjectReference::toVariant(&object), keyPath);
}

namespace predicates {

// Takes a path that is already split; an empty list answers the value itself.
QVariant valueForKeys(const QVariant &value, const QStringList &keys)
{
    return valueAtPath(value, keys, 0);
}

} // namespace predicates

} // namespace mirvo
