/*
 * Converts numbers with decimalValue(), so true becomes 1; decimals are let through first, because
 * isNumber() accepts them as well.
 */
#include "transformers/NSNumberTransformer.h"

#include "transformers/QVTTransformerValues.h"

#include "decimal/Decimal.h"

QVariant NSNumberTransformer::transformedValue(const QVariant &value) const
{
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>() || !QVTTransformerValues::isNumber(value))
        return value;
    return QVariant::fromValue(QVTTransformerValues::decimalValue(value));
}
