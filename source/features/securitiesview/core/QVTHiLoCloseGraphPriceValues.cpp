/*
 * Turns stored decimal prices into the doubles a graph draws and finds the top and bottom of the
 * value range over a list. Each kind of price is first reduced to its own extreme while still
 * decimal; only those extremes are converted, and the extreme of the converted numbers is the
 * answer. Absent and NaN prices are passed over in that search but become 0 in a data point.
 */
#include "QVTHiLoCloseGraphPriceValues.h"

#include "securities/QVTSecurityPrice.h"

#include <algorithm>
#include <array>

using mirvo::Decimal;

namespace {

using PriceReader = std::optional<Decimal> (QVTSecurityPrice::*)() const;
constexpr std::array<PriceReader, 4> kGraphPriceKinds = {&QVTSecurityPrice::lowPrice, &QVTSecurityPrice::closingPrice,
                                                          &QVTSecurityPrice::highPrice,
                                                          &QVTSecurityPrice::openingPrice};

// The extreme of one kind over the list, compared as decimals and converted
// once; none when no price has that kind.
std::optional<Decimal> graphPriceExtreme(const QList<QVTSecurityPrice *> &prices, PriceReader reader, bool largest)
{
    std::optional<Decimal> extreme;
    for (const QVTSecurityPrice *price : prices) {
        if (!price)
            continue;
        const std::optional<Decimal> value = (price->*reader)();
        if (!value || value->isNaN())
            continue;
        // The strict comparison keeps the first of several equal prices.
        if (!extreme || (largest ? *extreme < *value : *value < *extreme))
            extreme = value;
    }
    return extreme;
}

double graphExtremeValue(const QList<QVTSecurityPrice *> &prices, bool largest)
{
    if (prices.isEmpty())
        return 0;
    double result = 0;
    bool first = true;
    for (const PriceReader reader : kGraphPriceKinds) {
        const double value = QVTHiLoCloseGraphPriceValues::graphValue(graphPriceExtreme(prices, reader, largest));
        // The first kind sets the result outright, since comparing it with the initial 0 would pin
        // every minimum of positive prices to 0. A list with closing prices 12 and 15 and no other
        // kind gives a maximum of 15 but a minimum of 0, because the absent kinds enter as 0.
        result = first ? value : (largest ? std::max(result, value) : std::min(result, value));
        first = false;
    }
    return result;
}

} // namespace

double QVTHiLoCloseGraphPriceValues::graphValue(const std::optional<Decimal> &price)
{
    if (!price || price->isNaN())
        return 0;
    return price->toDouble();
}

QVTHiLoCloseDataPoint QVTHiLoCloseGraphPriceValues::dataPoint(const QVTSecurityPrice &price)
{
    return QVTHiLoCloseDataPointMake(graphValue(price.openingPrice()), graphValue(price.closingPrice()),
                                     graphValue(price.highPrice()), graphValue(price.lowPrice()));
}

double QVTHiLoCloseGraphPriceValues::maxValue(const QList<QVTSecurityPrice *> &prices)
{
    return graphExtremeValue(prices, true);
}

double QVTHiLoCloseGraphPriceValues::minValue(const QList<QVTSecurityPrice *> &prices)
{
    return graphExtremeValue(prices, false);
}
