#pragma once

// One price of the graph as plain numbers: the day's opening, closing, high
// and low price, in this order.
struct QVTHiLoCloseDataPoint
{
    double open = 0;
    double close = 0;
    double high = 0;
    double low = 0;

    friend bool operator==(const QVTHiLoCloseDataPoint &, const QVTHiLoCloseDataPoint &) = default;
};

// Takes the four values in the order the point keeps them.
constexpr QVTHiLoCloseDataPoint QVTHiLoCloseDataPointMake(double open, double close, double high, double low)
{
    return {open, close, high, low};
}
