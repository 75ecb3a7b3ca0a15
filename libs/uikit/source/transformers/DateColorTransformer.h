#pragma once

#include "transformers/QVTValueTransformer.h"

#include <QColor>

// Orange for a date after the current moment, black otherwise.
class DateColorTransformer final : public QVTValueTransformer
{
public:
    DateColorTransformer() = default;

    QMetaType transformedValueClass() const override { return QMetaType::fromType<QColor>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override;
};
