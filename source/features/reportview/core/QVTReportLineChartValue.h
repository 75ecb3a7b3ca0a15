#pragma once

#include "QVTReportNotFound.h"

#include <QtGlobal>

// What one line shows at a point, or over a group of points: the lowest
// and highest value and the closing value it passes through.
struct QVTReportLineChartValue
{
    double low = 0;
    double high = 0;
    double value = 0;
    friend bool operator==(const QVTReportLineChartValue &, const QVTReportLineChartValue &) = default;
};

// A run of points: where it starts and how many it covers.
struct QVTReportPointRange
{
    quint64 location = QVTReportNotFound;
    quint64 length = 0;
    friend bool operator==(const QVTReportPointRange &, const QVTReportPointRange &) = default;
};
