#pragma once

#include <QPointF>
#include <QSet>

#include <optional>

class QObject;
class QVTReportPieChart;
class QVTReportPieChartGeometry;

// How a pie chart follows the pointer over its slices and legend: which
// slices light up together, whether the pointing hand shows, and which
// clicks reach the data source. A chart whose data source takes no clicks
// lights nothing.
class QVTReportPieChartHover
{
public:
    const std::optional<QSet<quint64>> &activeSlices() const { return m_activeSlices; }
    bool showsPointingHand() const { return m_pointingHand; }

    // Each answers whether the chart must be drawn again.
    bool setActiveSlices(const std::optional<QSet<quint64>> &slices);
    bool mouseMoved(QVTReportPieChart &chart, const QVTReportPieChartGeometry &geometry, QPointF point);
    bool mouseExited();
    bool mouseUp(QVTReportPieChart &chart, const QVTReportPieChartGeometry &geometry, QPointF point,
                 QObject *view);

    // The slices that light up with slice i; none for a chart without clicks.
    static std::optional<QSet<quint64>> activeIndexesForSlice(QVTReportPieChart &chart, quint64 slice);

private:
    std::optional<QSet<quint64>> m_activeSlices;
    bool m_pointingHand = false;
};
