#pragma once

#include "QVTReportNotFound.h"

#include <QtGlobal>

// What a bar chart outlines: the item and group under the pointer and how
// much of the chart a click there would open.
struct QVTReportBarChartSelection
{
    enum Type : int { None = 0, Segment = 1, Bar = 2, ItemInEveryGroup = 3 };

    quint64 item = QVTReportNotFound;
    quint64 group = QVTReportNotFound;
    int type = None;

    bool operator==(const QVTReportBarChartSelection &) const = default;
};
