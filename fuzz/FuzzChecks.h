#pragma once

// What several targets check of a reader's output.

#include "decimal/Decimal.h"

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Whether a decimal anywhere in the value (lists and maps looked into) is
// not-a-number: a reader leaves a number it cannot hold missing instead.
inline bool fuzzHoldsNaN(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return value.value<mirvo::Decimal>().isNaN();
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant &item : value.toList()) {
            if (fuzzHoldsNaN(item))
                return true;
        }
    } else if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (fuzzHoldsNaN(it.value()))
                return true;
        }
    }
    return false;
}
