#pragma once

#include "QVTHiLoCloseDataPoint.h"

#include "decimal/Decimal.h"

#include <QList>

#include <optional>

class QVTSecurityPrice;

// Stored prices as the graph's numbers. Each decimal goes to the nearest
// double in one step: a detour through single precision would put 1234567.89
// at 1234567.875 and draw neighbouring prices at one height.
class QVTHiLoCloseGraphPriceValues
{
public:
    // A missing price is 0.
    static double graphValue(const std::optional<mirvo::Decimal> &price);
    static QVTHiLoCloseDataPoint dataPoint(const QVTSecurityPrice &price);

    // The largest (smallest) of the highest (lowest) opening, closing, high
    // and low price. Missing prices are skipped; a kind of price that no
    // price has counts as 0, and so does an empty list.
    static double maxValue(const QList<QVTSecurityPrice *> &prices);
    static double minValue(const QList<QVTSecurityPrice *> &prices);
};
