/*
 * Lays out a numeric axis by trying round steps against the range and keeping the one that gives
 * the most steps below the requested count. The ends are then rounded outward to multiples of that
 * step. The four members are written together, and only after the whole layout has proved finite,
 * so the mapping methods, which just read them, see either the former axis or the complete new
 * one.
 */
#include "QVTFMathematicalAxis.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// A candidate step is a power of ten divided by one of these.
constexpr double stepDivisors[] = {1, 2, 4, 5, 0};

// Enough passes to climb from the smallest range to the largest.
constexpr int kMaxPasses = 700;

std::size_t toCount(double value)
{
    // Written as a negation so that not-a-number gives 0, as negative values do.
    if (!(value >= 0))
        return 0;
    // Converting a double too large for the integer type is undefined, so the result is capped.
    if (value >= double(std::numeric_limits<std::size_t>::max()))
        return std::numeric_limits<std::size_t>::max();
    return std::size_t(value);
}

} // namespace

QVTFMathematicalAxis::QVTFMathematicalAxis(double minimum, double maximum, std::size_t requestedStepCount)
{
    rescaleWithMin(minimum, maximum, requestedStepCount);
}

std::size_t QVTFMathematicalAxis::rescaleWithMin(double minimum, double maximum, std::size_t requestedStepCount)
{
    double a = minimum;
    double b = maximum;
    if (a > b)
        std::swap(a, b);
    if (a == b)
        b = a + 10;
    // Not-a-number fails this test too.
    if (!(b > a) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(b - a))
        return m_stepCount;

    // No candidate count is ever below 1, so asking for fewer than two
    // steps would never be satisfied.
    const std::size_t requested = std::max(requestedStepCount, kMinimumRequestedStepCount);
    const double range = b - a;

    std::size_t chosenCount = 0;
    double chosenStep = 0;
    double scale = range;
    // When a pass finds only counts that are too large, the next one tries steps ten times
    // coarser. For 0 to 95 with 5 requested, the first pass starts at step 10 and gets 10 steps or
    // more; the second starts at 100, whose quarter, 25, gives 4.
    for (int pass = 0; pass < kMaxPasses && chosenCount == 0; ++pass, scale *= 10) {
        const double power = std::floor(std::log10(std::ceil(scale)));
        const double tenToPower = std::pow(10.0, power);
        if (!std::isfinite(tenToPower))
            break;
        for (const double *divisor = stepDivisors; *divisor != 0; ++divisor) {
            const double candidate = tenToPower / *divisor;
            const std::size_t count = toCount(std::ceil(range / candidate));
            if (count < requested && count > chosenCount) {
                chosenCount = count;
                chosenStep = candidate;
            }
        }
    }
    if (chosenCount == 0)
        return m_stepCount; // only for ranges near the largest doubles

    // Rounding outward can add a step to the count found above: 3 to 103 with 5 requested chooses
    // step 25 and 4 steps, but the ends become 0 and 125, which makes 5.
    const double axisMin = chosenStep * std::floor(a / chosenStep);
    const double axisMax = chosenStep * std::ceil(b / chosenStep);
    if (!std::isfinite(axisMin) || !std::isfinite(axisMax) || !std::isfinite(axisMax - axisMin))
        return m_stepCount; // rounding outward left the doubles

    m_stepSize = chosenStep;
    m_axisMin = axisMin;
    m_axisMax = axisMax;
    m_stepCount = toCount((axisMax - axisMin) / chosenStep);
    return m_stepCount;
}

double QVTFMathematicalAxis::valueForStepIndex(std::size_t index) const
{
    return m_axisMin + double(index) * m_stepSize;
}

double QVTFMathematicalAxis::scaledValue(double value) const
{
    // Meaningful only after a layout has succeeded, since both ends are 0 until then.
    return (value - m_axisMin) / (m_axisMax - m_axisMin);
}

double QVTFMathematicalAxis::scaledValueForStepIndex(std::size_t index) const
{
    return scaledValue(valueForStepIndex(index));
}

bool QVTFMathematicalAxis::isOriginStepIndex(std::size_t index) const
{
    return valueForStepIndex(index) == 0;
}

bool QVTFMathematicalAxis::operator==(const QVTFMathematicalAxis &other) const
{
    return m_axisMax == other.m_axisMax && m_axisMin == other.m_axisMin && m_stepSize == other.m_stepSize
           && m_stepCount == other.m_stepCount;
}
