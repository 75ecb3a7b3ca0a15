/*
 * Cuts a chart's rectangle into value labels, title, point labels and legend, gives what remains
 * to the plot, and decides how many points share one drawn group. The mappings between points, x
 * and y rest on that plot frame and on the axis copied at construction. Construction also lays out
 * the chart's own legend and labels for the given width. Merging a group's values is separate and
 * needs only the chart.
 */
#include "QVTReportLineChartGeometry.h"

#include "QVTReportLineChart.h"
#include "QVTReportStyle+Primitives.h"

#include <cmath>

namespace {

// One NaN or infinite part disqualifies the whole value, which keeps it out of the minimum and
// maximum of a group.
bool isFinite(const QVTReportLineChartValue &value)
{
    return std::isfinite(value.low) && std::isfinite(value.high) && std::isfinite(value.value);
}

} // namespace

QVTReportLineChartGeometry::QVTReportLineChartGeometry(QVTReportLineChart &chart, QSizeF bounds)
    : m_bounds(bounds), m_axis(chart.axis()), m_pointCount(chart.pointCount())
{
    m_yAxisLabelWidth = chart.yAxisLabelWidth();
    QVTReportTitlePrimitive title = newChartTitlePrimitive(chart.style());
    title.setTitleString(chart.title());
    title.layoutWithWidth(bounds.width() - m_yAxisLabelWidth);
    m_titleHeight = title.titleSize().height();
    if (QVTReportLegendPrimitive *legend = chart.legend()) {
        legend->layoutWithWidth(bounds.width());
        m_legendHeight = legend->legendSize().height();
    }
    QVTReportHorizontalAxisLabelPrimitive &labels = chart.horizontalAxisLabel();
    labels.layoutWithWidth(bounds.width() - m_yAxisLabelWidth);
    m_labelHeight = labels.axisSize().height();

    // The gap of 10 below the title is also taken off the height, so the plot ends exactly where
    // the labels begin. With a height of 360, title 20, legend 40 and labels 20, it starts at 30,
    // is 270 high and ends at 300.
    m_body = QRectF(m_yAxisLabelWidth, m_titleHeight + 10, bounds.width() - m_yAxisLabelWidth,
                    (bounds.height() - m_legendHeight) - m_titleHeight - m_labelHeight - 10);

    const double span = m_axis.axisMax() - m_axis.axisMin();
    m_canPlotValues = m_body.width() > 0 && m_body.height() > 0 && std::isfinite(span) && span > 0;
    if (m_canPlotValues && m_pointCount > 0) {
        // For 1000 points on a width of 600 there is room for 150 groups; 6.67 points each rounds
        // up to 7.
        const double groups = m_body.width() / 4;
        m_xStepSize = quint64(std::max(1.0, std::ceil(double(m_pointCount) / groups)));
    }
}

double QVTReportLineChartGeometry::xLocationForPoint(quint64 point) const
{
    // A point equal to the count is accepted and maps to the plot's right edge.
    if (point == QVTReportNotFound || point > m_pointCount)
        return -1;
    if (m_pointCount == 0)
        return m_body.left();
    return m_body.left() + (double(point) / double(m_pointCount)) * m_body.width();
}

quint64 QVTReportLineChartGeometry::pointForXLocation(double x) const
{
    if (!(x >= m_body.left() && x <= m_body.right()) || !(m_body.width() > 0))
        return QVTReportNotFound;
    if (m_xStepSize == 0)
        return 0;
    // A whisker of tolerance, so that the x of a point maps back to it
    // whatever the rounding of the division.
    const double exact = double(m_pointCount) * (x - m_body.left()) / m_body.width();
    const quint64 point = std::min<quint64>(m_pointCount, quint64(std::floor(exact + 1e-7)));
    // Rounds down to the group's first point: with 1000 points in groups of 7, the right edge
    // gives 1000 and then 994.
    return point - point % m_xStepSize;
}

double QVTReportLineChartGeometry::yForValue(double value) const
{
    return m_body.bottom() - std::floor(m_axis.scaledValue(value) * m_body.height());
}

std::optional<QVTReportLineChartValue> QVTReportLineChartGeometry::lineChartValue(QVTReportLineChart &chart,
                                                                                   quint64 line, quint64 point,
                                                                                   quint64 count, bool foreToNearest)
{
    std::optional<QVTReportLineChartValue> group;
    // Values (low 1, high 4, value 3) and (2, 6, 5) merge to (1, 6, 5).
    for (quint64 q = point; q < point + count; ++q) {
        const std::optional<QVTReportLineChartValue> found = chart.lineChartValue(line, q);
        if (!found || !isFinite(*found))
            continue;
        if (!group) {
            group = found;
            continue;
        }
        group->low = std::min(group->low, found->low);
        group->high = std::max(group->high, found->high);
        group->value = found->value;
    }
    if (!group && foreToNearest) {
        // The test comes before the decrement, so the unsigned counter runs from point - 1 down to
        // 0 without wrapping, and not at all for point 0.
        for (quint64 q = point; q-- > 0;) {
            const std::optional<QVTReportLineChartValue> found = chart.lineChartValue(line, q);
            if (found && isFinite(*found))
                return found;
        }
    }
    return group;
}
