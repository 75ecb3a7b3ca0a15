/*
 * Turns a list of variants into sorted, distinct unsigned 64-bit values: each element is checked
 * by type, then converted, and the first one that is not a number ends the call without a result.
 */
#include "base/ArrayIndexSet.h"

#include <algorithm>
#include <cmath>

namespace {

bool isNumber(const QVariant &value)
{
    // The stored type decides, not convertibility, so a string such as "12" is refused while a
    // Bool passes.
    switch (value.metaType().id()) {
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
        return true;
    default:
        return false;
    }
}

quint64 unsignedValue(const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::Float || type == QMetaType::Double) {
        const double d = value.toDouble();
        // Out-of-range and not-a-number doubles have no defined conversion.
        if (!std::isfinite(d) || d >= 18446744073709551616.0 || d <= -9223372036854775808.0)
            return 0;
        // Casting a negative double straight to unsigned is undefined, so it goes through qint64:
        // -1.5 is cut to -1 and wraps to 18446744073709551615.
        return d < 0 ? quint64(qint64(d)) : quint64(d);
    }
    if (type == QMetaType::ULongLong || type == QMetaType::ULong || type == QMetaType::UInt)
        return value.toULongLong();
    return quint64(value.toLongLong());
}

} // namespace

std::optional<QList<quint64>> qvtfIndexSet(const QVariantList &array, mirvo::Error *error)
{
    QList<quint64> indexes;
    indexes.reserve(array.size());
    for (const QVariant &element : array) {
        if (!isNumber(element)) {
            mirvo::setError(error, mirvo::Error(QString::fromLatin1(kQVTFInvalidArgumentDomain), 0,
                                                QStringLiteral("Element in NSArray not of type NSNumber")));
            return std::nullopt;
        }
        indexes.append(unsignedValue(element));
    }
    // std::unique drops only adjacent duplicates, so sorting must come first: 3, 1, 3 becomes 1,
    // 3, 3, then 1, 3.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}
