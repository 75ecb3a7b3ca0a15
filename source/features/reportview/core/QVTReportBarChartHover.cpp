/*
 * Turns pointer positions into the selection the chart outlines. Moves and exits go through
 * setActiveItem, which compares the outcome with the stored state to decide about a redraw.
 * mouseUp does its own hit test and neither reads nor changes the stored selection, so a click
 * does not depend on an earlier move.
 */
#include "QVTReportBarChartHover.h"

#include "QVTReportBarChart.h"
#include "QVTReportBarChartGeometry.h"

namespace {

struct Hit
{
    quint64 item = QVTReportNotFound;
    quint64 group = QVTReportNotFound;
};

// In the empty part of a bar's column the group is found and the item is not; setActiveItem still
// asks the chart about such a half hit.
Hit hitAt(const QVTReportBarChartGeometry &geometry, QPointF point)
{
    Hit hit;
    hit.group = geometry.groupIndexForPoint(point);
    if (hit.group != QVTReportNotFound)
        hit.item = geometry.itemIndexForPoint(point, hit.group);
    return hit;
}

} // namespace

bool QVTReportBarChartHover::setActiveItem(QVTReportBarChart &chart, quint64 item, quint64 group)
{
    if (!chart.respondsToActiveBars())
        return false;
    const int type = item == QVTReportNotFound && group == QVTReportNotFound ? int(QVTReportBarChartSelection::None)
                                                                             : chart.selectionTypeForItem(item, group);
    if (type != QVTReportBarChartSelection::None) {
        m_pointingHand = true;
        const QVTReportBarChartSelection next{item, group, type};
        // Moving within the same segment ends here without a redraw.
        if (next == m_selection)
            return false;
        m_selection = next;
        return true;
    }
    if (m_selection.type == QVTReportBarChartSelection::None && !m_pointingHand)
        return false;
    m_pointingHand = false;
    m_selection = QVTReportBarChartSelection();
    return true;
}

bool QVTReportBarChartHover::mouseMoved(QVTReportBarChart &chart, const QVTReportBarChartGeometry &geometry,
                                        QPointF point)
{
    const Hit hit = hitAt(geometry, point);
    return setActiveItem(chart, hit.item, hit.group);
}

bool QVTReportBarChartHover::mouseExited(QVTReportBarChart &chart)
{
    return setActiveItem(chart, QVTReportNotFound, QVTReportNotFound);
}

bool QVTReportBarChartHover::mouseUp(QVTReportBarChart &chart, const QVTReportBarChartGeometry &geometry,
                                     QPointF point, QObject *view)
{
    const Hit hit = hitAt(geometry, point);
    // Stricter than hovering: a click needs a segment under it, not just a bar's column.
    if (hit.item == QVTReportNotFound || hit.group == QVTReportNotFound || !chart.respondsToActiveBars())
        return false;
    if (chart.selectionTypeForItem(hit.item, hit.group) == QVTReportBarChartSelection::None)
        return false;
    chart.didClickOnActiveGroup(hit.group, hit.item, view);
    return true;
}
