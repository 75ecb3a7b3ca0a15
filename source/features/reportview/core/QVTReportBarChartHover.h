#pragma once

#include "QVTReportBarChartSelection.h"

#include <QPointF>

class QObject;
class QVTReportBarChart;
class QVTReportBarChartGeometry;

// How a bar chart follows the pointer: what is outlined, whether the
// pointing hand shows, and which clicks reach the data source. A chart
// whose data source takes no clicks reacts to nothing.
class QVTReportBarChartHover
{
public:
    const QVTReportBarChartSelection &selection() const { return m_selection; }
    bool showsPointingHand() const { return m_pointingHand; }

    // Each answers whether the chart must be drawn again.
    bool setActiveItem(QVTReportBarChart &chart, quint64 item, quint64 group);
    bool mouseMoved(QVTReportBarChart &chart, const QVTReportBarChartGeometry &geometry, QPointF point);
    bool mouseExited(QVTReportBarChart &chart);
    // A click on a reacting bar goes to the data source with the view.
    bool mouseUp(QVTReportBarChart &chart, const QVTReportBarChartGeometry &geometry, QPointF point,
                 QObject *view);

private:
    QVTReportBarChartSelection m_selection;
    bool m_pointingHand = false;
};
