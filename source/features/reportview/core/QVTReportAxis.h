#pragma once

#include "structures/QVTFMathematicalAxis.h"

// The rounded value axis of bar and line charts: a step of 1, 2, 2.5 or 5
// times a power of ten, the ends widened outwards to whole steps. A range
// that is not a number leaves every field 0.
class QVTReportAxis : public QVTFMathematicalAxis
{
public:
    QVTReportAxis(double minimum, double maximum, std::size_t requestedStepCount)
        : QVTFMathematicalAxis(minimum, maximum, requestedStepCount)
    {
    }
};
