/*
 * Declares a transformer that negates decimal amounts. Negating twice restores the amount, so the
 * one transformedValue serves both directions: 5 becomes -5 and back.
 */
#pragma once

#include "transformers/QVTValueTransformer.h"

#include "decimal/Decimal.h"

// The amount times minus one, both ways.
class ReverseValueTransformer final : public QVTValueTransformer
{
public:
    ReverseValueTransformer() = default;

    QMetaType transformedValueClass() const override { return QMetaType::fromType<mirvo::Decimal>(); }
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant &value) const override;
};
