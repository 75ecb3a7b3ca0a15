#pragma once

#include "transformers/QVTValueTransformer.h"

#include "decimal/Decimal.h"

// Budget amounts show without their sign: negative ones are reversed.
class BudgetItemAmountTransformer final : public QVTValueTransformer
{
public:
    BudgetItemAmountTransformer() = default;

    QMetaType transformedValueClass() const override { return QMetaType::fromType<mirvo::Decimal>(); }
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant &value) const override;
};
