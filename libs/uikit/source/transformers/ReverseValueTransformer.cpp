#include "transformers/ReverseValueTransformer.h"

#include "transformers/QVTTransformerValues.h"

QVariant ReverseValueTransformer::transformedValue(const QVariant &value) const
{
    // Nil and values that are no number have no reverse: nil.
    if (!QVTTransformerValues::isNumber(value))
        return QVariant();
    const mirvo::Decimal amount = QVTTransformerValues::decimalValue(value);
    return amount.isNaN() ? QVariant() : QVariant::fromValue(amount * mirvo::Decimal(-1));
}
