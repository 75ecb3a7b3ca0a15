/*
 * Flips the sign of a Decimal in both directions through one helper, since negating twice restores
 * the value: 12.50 becomes -12.50 and then 12.50 again.
 */
#include "writers/QVTFNegateDecimalNumberTransformer.h"

#include "base/QVTFNSDecimalNumber_Utils.h"
#include "decimal/Decimal.h"

namespace {

QVariant negated(const QVariant &value)
{
    // The type must match exactly; an int or a string is not converted.
    if (!value.isValid() || value.metaType() != QMetaType::fromType<mirvo::Decimal>())
        return QVariant();
    return QVariant::fromValue(qvtfDecimalNumberByNegatingNumber(value.value<mirvo::Decimal>()));
}

} // namespace

QMetaType QVTFNegateDecimalNumberTransformer::transformedValueType() const
{
    return QMetaType::fromType<mirvo::Decimal>();
}

QVariant QVTFNegateDecimalNumberTransformer::transformedValue(const QVariant &value) const
{
    return negated(value);
}

QVariant QVTFNegateDecimalNumberTransformer::reverseTransformedValue(const QVariant &value) const
{
    return negated(value);
}
