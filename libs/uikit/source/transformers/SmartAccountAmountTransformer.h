#pragma once

#include "transformers/QVTValueTransformer.h"

#include "decimal/Decimal.h"

// A smart-account row's `displayAmount`, sign reversed when the row has
// more than one entry in `details`.
class SmartAccountAmountTransformer final : public QVTValueTransformer
{
public:
    SmartAccountAmountTransformer() = default;

    QMetaType transformedValueClass() const override { return QMetaType::fromType<mirvo::Decimal>(); }
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant &value) const override;
};
