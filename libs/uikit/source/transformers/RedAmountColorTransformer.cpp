/*
 * Compares the value's double form with zero and picks one of two shared colours; zero itself is
 * black.
 */
#include "transformers/RedAmountColorTransformer.h"

#include "transformers/QVTTransformerValues.h"

QVariant RedAmountColorTransformer::transformedValue(const QVariant &value) const
{
    return QVTTransformerValues::doubleValue(value) >= 0.0 ? QVTTransformerValues::blackColor()
                                                             : QVTTransformerValues::redColor();
}
