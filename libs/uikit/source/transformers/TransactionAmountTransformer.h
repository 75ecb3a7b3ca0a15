#pragma once

#include "transformers/QVTValueTransformer.h"


// Passes any value through unchanged and logs it: a tracing aid for
// bindings.
class TransactionAmountTransformer final : public QVTValueTransformer
{
public:
    TransactionAmountTransformer() = default;

    QMetaType transformedValueClass() const override { return QMetaType::fromType<double>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override;
};
