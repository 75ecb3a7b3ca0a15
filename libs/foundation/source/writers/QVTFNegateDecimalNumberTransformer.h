#pragma once

#include "writers/ValueTransformer.h"

// Shows a decimal amount with its sign inverted, both ways. Registered under
// kName. A value that is not a Decimal (a missing one included) gives an
// empty QVariant.
class QVTFNegateDecimalNumberTransformer : public mirvo::ValueTransformer
{
public:
    static constexpr const char *kName = "QVTFNegateDecimalNumberTransformer";

    QMetaType transformedValueType() const override;
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant &value) const override;
    QVariant reverseTransformedValue(const QVariant &value) const override;
};
