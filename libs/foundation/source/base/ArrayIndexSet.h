#pragma once

// An index set from a list of numbers.

#include "core/Error.h"

#include <QList>
#include <QVariantList>

#include <optional>

// The error of an element that is not a number.
inline constexpr auto kQVTFInvalidArgumentDomain = "NSInvalidArgumentException";

// The sorted distinct unsigned values of the elements (a negative number
// wraps as an unsigned 64-bit value does; fractions are cut off). An element
// that is not a number fails the whole call with the reason "Element in
// NSArray not of type NSNumber".
std::optional<QList<quint64>> qvtfIndexSet(const QVariantList &array, mirvo::Error *error);
