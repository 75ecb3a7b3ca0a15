/*
 * Computes where the title, pie, slices and legend of a chart go, and answers which slice or
 * legend entry lies under a point. The constructor does all the work and copies what it needs, so
 * the queries never go back to the chart. Slices, colours and legend entries share one index,
 * which lets a hit on either the pie or the legend name the same slice.
 */
#include "QVTReportPieChartGeometry.h"

#include "QVTReportNotFound.h"
#include "QVTReportPieChart.h"

#include <algorithm>
#include <cmath>

namespace {

// Slices take no negative or undefined share of the circle.
double share(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

QVTReportPieChartGeometry::QVTReportPieChartGeometry(QVTReportPieChart &chart, QSizeF bounds, qreal chartDiameter,
                                                     bool layoutHorizontal)
    : m_bounds(bounds), m_chartDiameter(chartDiameter), m_layoutHorizontal(layoutHorizontal)
{
    // Has to match the text width used when the chart measured its height, or the texts could wrap
    // differently and outgrow the bounds.
    const qreal width = layoutHorizontal ? bounds.width() - chartDiameter : bounds.width();
    m_title = chart.title();
    m_title.layoutWithWidth(width);
    m_legend = chart.legend();
    m_legend.layoutWithWidth(width);

    const qreal diameter = std::max<qreal>(0, std::min({chartDiameter, bounds.width(), bounds.height()}));
    m_chartFrame = layoutHorizontal ? QRectF(0, 0, diameter, diameter)
                                    : QRectF((bounds.width() - diameter) / 2, titleHeight(), diameter, diameter);

    const QList<double> &values = chart.sliceValues();
    for (qsizetype slice = 0; slice < values.size(); ++slice)
        m_colors.append(chart.colorForSliceIndex(quint64(slice)));

    double total = 0;
    for (double value : values)
        total += share(value);
    const QRectF pie = m_chartFrame.adjusted(kPieInset, kPieInset, -kPieInset, -kPieInset);
    // Leaves the slice list empty, with title, legend and colours already filled in. Finite values
    // can still add up to infinity, hence the second test.
    if (!(total > 0) || !std::isfinite(total) || pie.width() <= 0 || pie.height() <= 0)
        return;
    const qreal radius = std::min(pie.width(), pie.height()) / 2;
    const QPointF centre = pie.center();
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    double start = 0;
    // Every value gets a slice, even one without a share, to keep the indexes aligned. Values 3,
    // -5 and 1 total 4 and give 0 to 270, 270 to 270 and 270 to 360 degrees.
    for (double value : values) {
        const double end = start + share(value) / total * 360;
        QPainterPath path(centre);
        // Qt turns positive angles anticlockwise on the screen; the slices
        // go round clockwise.
        path.arcTo(circle, -start, -(end - start));
        path.closeSubpath();
        m_slices.push_back({start, end, std::move(path)});
        start = end;
    }
}

QPointF QVTReportPieChartGeometry::titleOrigin() const
{
    return m_layoutHorizontal ? QPointF(m_chartFrame.right(), 0) : QPointF(0, 0);
}

QPointF QVTReportPieChartGeometry::legendOrigin() const
{
    return m_layoutHorizontal ? QPointF(m_chartFrame.right(), titleHeight()) : QPointF(0, m_chartFrame.bottom());
}

QColor QVTReportPieChartGeometry::colorForSlice(quint64 slice) const
{
    return slice < quint64(m_colors.size()) ? m_colors[qsizetype(slice)] : QColor();
}

quint64 QVTReportPieChartGeometry::sliceIndexForPoint(QPointF point) const
{
    for (std::size_t slice = 0; slice < m_slices.size(); ++slice) {
        const Slice &candidate = m_slices[slice];
        // A slice of no width is passed over, since its path has no area to hit.
        if (candidate.endAngle > candidate.startAngle && candidate.path.contains(point))
            return slice;
    }
    return QVTReportNotFound;
}

quint64 QVTReportPieChartGeometry::legendIndexForPoint(QPointF point) const
{
    // The legend expects a point relative to its own top left corner.
    const qint64 entry = m_legend.legendIndexForPoint(point - legendOrigin());
    return entry >= 0 && entry != QVTReportLegendPrimitive::kNotFound ? quint64(entry) : QVTReportNotFound;
}

quint64 QVTReportPieChartGeometry::indexForPoint(QPointF point) const
{
    // A chart without slices has nothing to open, under the pie or in its
    // legend.
    if (m_slices.empty())
        return QVTReportNotFound;
    const quint64 slice = sliceIndexForPoint(point);
    return slice != QVTReportNotFound ? slice : legendIndexForPoint(point);
}
