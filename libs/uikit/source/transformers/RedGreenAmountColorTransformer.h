#pragma once

#include "transformers/QVTValueTransformer.h"

#include <QColor>

// Dark green from 0.001 up, black for exactly zero, red for everything
// else (negative amounts and positive ones below 0.001).
class RedGreenAmountColorTransformer final : public QVTValueTransformer
{
public:
    RedGreenAmountColorTransformer() = default;

    static QColor darkGreenColor();

    QMetaType transformedValueClass() const override { return QMetaType::fromType<QColor>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override;
};
