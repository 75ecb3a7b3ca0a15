/*
 * Tests the sign before the account's flags, so a negative balance is red even for an account that
 * is not regular editable: outside the total, -5 gives the paler red and 5 gives gray.
 */
#include "transformers/AccountBalanceColorTransformer.h"

#include "transformers/QVTTransformerValues.h"

using namespace QVTTransformerValues;

QVariant AccountBalanceColorTransformer::transformedValue(const QVariant &value) const
{
    const QVariant balance = valueOfKey(value, QStringLiteral("balance"));
    const bool includeInTotal = valueOfKey(value, QStringLiteral("includeInTotal")).toBool();
    // A missing balance reads as 0.0 and goes on to the gray and black cases.
    if (doubleValue(balance) < 0.0 && !isDecimalZero(balance))
        return includeInTotal ? redColor() : QColor::fromRgbF(1.0f, 0.0f, 0.0f, 0.7f);
    if (!valueOfKey(value, QStringLiteral("regularEditableAccount")).toBool() || !includeInTotal)
        return grayColor();
    return blackColor();
}
