#pragma once

#include "transformers/QVTValueTransformer.h"


// Turns plain numbers into decimals through their text form; decimals
// and other values pass unchanged.
class NSNumberTransformer final : public QVTValueTransformer
{
public:
    NSNumberTransformer() = default;

    QMetaType transformedValueClass() const override { return QMetaType::fromType<double>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override;
};
