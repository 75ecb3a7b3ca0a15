/*
 * Sorts an amount into three colours with two tests in order, green first and exact zero second,
 * so whatever fails both ends up red.
 */
#include "transformers/RedGreenAmountColorTransformer.h"

#include "transformers/QVTTransformerValues.h"

QColor RedGreenAmountColorTransformer::darkGreenColor()
{
    return QColor::fromRgbF(0.06f, 0.47f, 0.0f, 1.0f);
}

QVariant RedGreenAmountColorTransformer::transformedValue(const QVariant &value) const
{
    // Narrowed to float so that a double 0.001 rounds to the same number as the 0.001f limit and
    // counts as green; 0.0005 is red.
    const float amount = float(QVTTransformerValues::doubleValue(value));
    if (amount >= 0.001f)
        return darkGreenColor();
    if (amount == 0.0f)
        return QVTTransformerValues::blackColor();
    return QVTTransformerValues::redColor();
}
