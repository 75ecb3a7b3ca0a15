/*
 * Reads two keys from a row and returns its amount, negated only when the row counts at least two
 * details.
 */
#include "transformers/SmartAccountAmountTransformer.h"

#include "transformers/QVTTransformerValues.h"

using namespace QVTTransformerValues;

QVariant SmartAccountAmountTransformer::transformedValue(const QVariant &value) const
{
    const QVariant amount = valueOfKey(value, QStringLiteral("displayAmount"));
    const qint64 details = valueOfKey(value, QStringLiteral("details.@count")).toLongLong();
    // A count that does not convert reads as 0, so the amount passes through as it came.
    if (details <= 1 || !isNumber(amount))
        return amount;
    return QVariant::fromValue(decimalValue(amount).negated());
}
