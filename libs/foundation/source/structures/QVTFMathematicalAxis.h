#pragma once

#include <cstddef>

// A numeric chart axis: for a value range and a wished number of steps it
// picks a step of 1, 2, 2.5 or 5 times a power of ten, rounds the ends
// outward to whole steps, and maps values and step indexes to positions.
class QVTFMathematicalAxis
{
public:
    // The smallest step count the layout can honour; smaller requests are
    // taken as this.
    static constexpr std::size_t kMinimumRequestedStepCount = 2;

    QVTFMathematicalAxis() = default;
    QVTFMathematicalAxis(double minimum, double maximum, std::size_t requestedStepCount);

    // Lays the axis out again and answers the new step count. The ends may
    // come in either order; equal ends give a range of 10 above them. A
    // range that is not finite leaves the axis as it was.
    std::size_t rescaleWithMin(double minimum, double maximum, std::size_t requestedStepCount);

    double axisMin() const { return m_axisMin; }
    double axisMax() const { return m_axisMax; }
    double stepSize() const { return m_stepSize; }
    // The number of steps from axisMin to axisMax.
    std::size_t stepCount() const { return m_stepCount; }

    // axisMin + index x stepSize.
    double valueForStepIndex(std::size_t index) const;
    // The value's position on the axis, 0 at axisMin and 1 at axisMax.
    double scaledValue(double value) const;
    double scaledValueForStepIndex(std::size_t index) const;
    // Whether the value at the index is exactly 0.
    bool isOriginStepIndex(std::size_t index) const;

    // Exact comparison of the four values; an axis holding a not-a-number
    // value equals nothing.
    bool operator==(const QVTFMathematicalAxis &other) const;

private:
    double m_axisMin = 0;
    double m_axisMax = 0;
    double m_stepSize = 0;
    std::size_t m_stepCount = 0;
};
