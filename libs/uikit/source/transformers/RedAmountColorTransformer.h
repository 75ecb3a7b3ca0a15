#pragma once

#include "transformers/QVTValueTransformer.h"

#include <QColor>

// Black for amounts at or above zero, red below.
class RedAmountColorTransformer final : public QVTValueTransformer
{
public:
    RedAmountColorTransformer() = default;

    QMetaType transformedValueClass() const override { return QMetaType::fromType<QColor>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override;
};
