/*
 * Keeps the hover state of a pie chart: the set of lit slices and whether the pointing hand shows.
 * Pointer events are turned into a slice index by the geometry, the chart says which slices light
 * up with it, and the return value tells the caller whether to redraw.
 */
#include "QVTReportPieChartHover.h"

#include "QVTReportNotFound.h"
#include "QVTReportPieChart.h"
#include "QVTReportPieChartGeometry.h"

std::optional<QSet<quint64>> QVTReportPieChartHover::activeIndexesForSlice(QVTReportPieChart &chart, quint64 slice)
{
    if (!chart.respondsToActiveSlices())
        return std::nullopt;
    return chart.activeSlicesForIndexes({slice});
}

bool QVTReportPieChartHover::setActiveSlices(const std::optional<QSet<quint64>> &slices)
{
    // No set and an empty set count as different, so going from one to the other reports a change.
    if (slices == m_activeSlices)
        return false;
    m_activeSlices = slices;
    return true;
}

bool QVTReportPieChartHover::mouseMoved(QVTReportPieChart &chart, const QVTReportPieChartGeometry &geometry,
                                        QPointF point)
{
    const quint64 index = geometry.indexForPoint(point);
    if (index == QVTReportNotFound) {
        m_pointingHand = false;
        return setActiveSlices(std::nullopt);
    }
    const bool changed = setActiveSlices(activeIndexesForSlice(chart, index));
    // The hand shows only if the slice under the pointer is itself in the lit set, which the data
    // source may leave it out of.
    const bool pointing = m_activeSlices && m_activeSlices->contains(index);
    const bool cursorChanged = pointing != m_pointingHand;
    m_pointingHand = pointing;
    return changed || cursorChanged;
}

bool QVTReportPieChartHover::mouseExited()
{
    m_pointingHand = false;
    return setActiveSlices(std::nullopt);
}

bool QVTReportPieChartHover::mouseUp(QVTReportPieChart &chart, const QVTReportPieChartGeometry &geometry,
                                     QPointF point, QObject *view)
{
    const quint64 index = geometry.indexForPoint(point);
    if (index == QVTReportNotFound)
        return false;
    if (m_activeSlices && m_activeSlices->contains(index)) {
        chart.didClickOnActiveSliceIndex(index, view);
        return true;
    }
    // A click on a slice not yet lit only lights it; it takes another click, now finding it lit,
    // to reach the data source.
    const bool changed = setActiveSlices(activeIndexesForSlice(chart, index));
    if (m_activeSlices && m_activeSlices->contains(index))
        m_pointingHand = true;
    return changed;
}
