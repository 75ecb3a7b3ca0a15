#pragma once

#include "QVTReportAxis.h"
#include "QVTReportLineChartValue.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

class QVTReportLineChart;

// Where a line chart's parts lie in a view of a size, and the mappings
// between points, x and values there. Measured once from the chart; the
// view keeps it until its size or the chart changes.
class QVTReportLineChartGeometry
{
public:
    QVTReportLineChartGeometry(QVTReportLineChart &chart, QSizeF bounds);

    QSizeF bounds() const { return m_bounds; }
    double yAxisLabelWidth() const { return m_yAxisLabelWidth; }
    double titleHeight() const { return m_titleHeight; }
    double legendHeight() const { return m_legendHeight; }
    double labelHeight() const { return m_labelHeight; }
    const QVTReportAxis &axis() const { return m_axis; }
    quint64 pointCount() const { return m_pointCount; }

    // The plot: below the title, right of the value labels, above the point
    // labels and the legend.
    QRectF chartBodyFrame() const { return m_body; }
    // Points per drawn group, at most one group per 4 of the plot's width;
    // 0 when there is nothing to draw (no points, no plot, or no axis range).
    quint64 xStepSize() const { return m_xStepSize; }
    // Whether values can be placed: a plot with room and an axis with a range.
    bool canPlotValues() const { return m_canPlotValues; }

    // -1 for a point past the end or not found.
    double xLocationForPoint(quint64 point) const;
    // The first point of the group under x; not found outside the plot.
    quint64 pointForXLocation(double x) const;
    // The axis value's y; values outside the axis lie outside the plot.
    double yForValue(double value) const;

    // Over the points from `point`: the lowest low, the highest high and the
    // last value found; with `foreToNearest` and none found, the nearest
    // earlier point that has one, whole.
    static std::optional<QVTReportLineChartValue> lineChartValue(QVTReportLineChart &chart, quint64 line,
                                                                 quint64 point, quint64 count, bool foreToNearest);

private:
    QSizeF m_bounds;
    double m_yAxisLabelWidth = 0;
    double m_titleHeight = 0;
    double m_legendHeight = 0;
    double m_labelHeight = 0;
    QVTReportAxis m_axis;
    quint64 m_pointCount = 0;
    QRectF m_body;
    quint64 m_xStepSize = 0;
    bool m_canPlotValues = false;
};
