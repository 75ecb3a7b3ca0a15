/*
 * Turns a negative number into its positive decimal, so -12 becomes 12; other numbers and
 * non-numbers pass through in their own type.
 */
#include "transformers/BudgetItemAmountTransformer.h"

#include "transformers/QVTTransformerValues.h"

QVariant BudgetItemAmountTransformer::transformedValue(const QVariant &value) const
{
    if (!QVTTransformerValues::isNumber(value))
        return value;
    const mirvo::Decimal amount = QVTTransformerValues::decimalValue(value);
    return amount.isNegative() ? QVariant::fromValue(amount.negated()) : value;
}
