/*
 * Measures a stacked bar chart once and answers every later question about places and hits from
 * the values it copied. The constructor works from the edges inwards: the value labels set the
 * left margin, the remaining width lays out title and legend, and their heights decide what is
 * left for the body, which is then cut into slots. Segment rectangles come from segmentFrames
 * alone, so drawing and hit testing share the same rounding.
 */
#include "QVTReportBarChartGeometry.h"

#include "QVTReportBarChart.h"
#include "QVTReportNotFound.h"
#include "QVTReportStyle+Primitives.h"
#include "QVTWrappedAttributedString.h"

#include <algorithm>
#include <cmath>

namespace {

QVTReportBarChartGeometry::Label axisLabel(const QVTReportStyle &style, const QString &text)
{
    const QVTWrappedAttributedString wrapped(style.reportChartAxisAttribedStringFromString(text, QVTTextAlignment::Right),
                                             0);
    return {wrapped.glyphRuns(), style.reportChartAxisTextColor(), QSizeF(wrapped.naturalWidth(), wrapped.height())};
}

// NaN or infinity becomes 0, which segmentFrames turns into an empty segment, so one such value
// does not spoil the sums of its whole group.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

QVTReportBarChartGeometry::QVTReportBarChartGeometry(QVTReportBarChart &chart, QSizeF bounds)
    : m_bounds(bounds), m_axis(chart.axis())
{
    const QVTReportStyle &style = chart.style();
    m_groupCount = chart.groupCount();
    m_itemCount = chart.itemCount();

    // Values are stored group after group: with 3 items, item 1 of group 2 sits at 2 * 3 + 1 = 7.
    // valueForItem and segmentFrames index the same way.
    m_values.reserve(std::size_t(m_groupCount * m_itemCount));
    for (quint64 group = 0; group < m_groupCount; ++group) {
        for (quint64 item = 0; item < m_itemCount; ++item)
            m_values.push_back(finiteOrZero(chart.valueForItem(item, group)));
    }
    m_colors.reserve(std::size_t(m_itemCount));
    for (quint64 item = 0; item < m_itemCount; ++item)
        m_colors.push_back(chart.colorForItem(item));

    qreal widest = 0;
    // The bound is inclusive, since 4 steps have 5 lines, and matches the loop in gridLines so
    // that label and line share an index.
    for (std::size_t step = 0; step <= m_axis.stepCount(); ++step) {
        QString text = chart.labelForYAxisStep(step, m_axis.valueForStepIndex(step));
        Label label = axisLabel(style, text);
        widest = std::max(widest, label.size.width());
        m_stepLabelTexts.push_back(std::move(text));
        m_stepLabels.push_back(std::move(label));
    }
    m_yAxisLabelWidth = widest + kAxisLabelGap;

    m_groupLabels.reserve(std::size_t(m_groupCount));
    for (quint64 group = 0; group < m_groupCount; ++group)
        m_groupLabels.push_back(axisLabel(style, chart.lableForGroup(group)));

    // Title and legend must be laid out with this width before their heights are read for the body
    // below.
    const qreal width = bounds.width() - m_yAxisLabelWidth;
    m_title = newChartTitlePrimitive(style);
    m_title.setTitleString(chart.title());
    m_title.layoutWithWidth(width);
    m_legend = chart.legend();
    if (m_legend)
        m_legend->layoutWithWidth(width);

    const qreal titleHeight = this->titleHeight();
    // With bounds of 400 by 300, labels taking 40, a title of 30 and a legend of 20, the body
    // starts at (40, 30) and is 360 wide and 200 high.
    m_body = QRectF(m_yAxisLabelWidth, titleHeight, width,
                    bounds.height() - legendHeight() - titleHeight - kGroupLabelSpace);
    // n bars have n + 1 gaps around them: 3 groups on a width of 350 give 7 slots of 50. Without
    // groups the divisor is still 1.
    m_slot = m_body.width() / double(2 * m_groupCount + 1);
    const double range = m_axis.axisMax() - m_axis.axisMin();
    // Small bounds can leave a body of negative size, which is kept as it is; segmentFrames,
    // gridLines and groupIndexForPoint test this flag before using it.
    m_hasPlot = m_body.width() > 0 && m_body.height() > 0 && std::isfinite(m_slot) && m_slot > 0
                && std::isfinite(range) && range > 0;
}

double QVTReportBarChartGeometry::valueForItem(quint64 item, quint64 group) const
{
    if (item >= m_itemCount || group >= m_groupCount)
        return 0;
    return m_values[std::size_t(group * m_itemCount + item)];
}

QColor QVTReportBarChartGeometry::colorForItem(quint64 item) const
{
    return item < m_itemCount ? m_colors[std::size_t(item)] : QColor();
}

// Skips the first gap, then a bar and a gap per group: a body at 40 with slots of 50 has bars at
// 90, 190 and 290.
qreal QVTReportBarChartGeometry::barLeft(quint64 group) const
{
    return m_body.x() + m_slot + 2 * m_slot * double(group);
}

// Positive and negative values grow from zero in separate sums: 3, -2, 4 cover 0 to 3, 0 to -2 and
// 3 to 7. The result has one entry per item, empty ones included, because callers use the position
// as the item index.
std::vector<QRectF> QVTReportBarChartGeometry::segmentFrames(quint64 group) const
{
    std::vector<QRectF> frames;
    if (!m_hasPlot || group >= m_groupCount)
        return frames;
    frames.reserve(std::size_t(m_itemCount));
    const qreal left = std::floor(barLeft(group));
    const qreal width = std::ceil(m_slot);
    const qreal bodyHeight = m_body.height();
    const qreal bottom = bodyBottom();
    double positive = 0;
    double negative = 0;
    for (quint64 item = 0; item < m_itemCount; ++item) {
        const double value = m_values[std::size_t(group * m_itemCount + item)];
        if (value == 0) {
            frames.emplace_back();
            continue;
        }
        double &sum = value > 0 ? positive : negative;
        const double before = scaled(sum);
        sum += value;
        const double after = scaled(sum);
        const double height = std::abs(after - before) * bodyHeight;
        // Adding large finite values can still overflow, so the height is checked again before it
        // becomes a coordinate.
        if (!std::isfinite(height)) {
            frames.emplace_back();
            continue;
        }
        // The top uses the floored height and the size the rounded-up one: a segment 10.6 high on
        // a base of 20.3 has its top 30 above the bottom and is 11 high. The extra point reaches
        // into the segment before it, where rounding could otherwise leave a gap.
        const qreal top = bottom - std::floor(bodyHeight * std::min(before, after)) - std::floor(height);
        frames.emplace_back(left, top, width, std::ceil(height));
    }
    return frames;
}

QRectF QVTReportBarChartGeometry::barFrameForGroup(quint64 group, quint64 item) const
{
    if (item >= m_itemCount)
        return {};
    const std::vector<QRectF> frames = segmentFrames(group);
    return frames.empty() ? QRectF() : frames[std::size_t(item)];
}

// Sums both signs, so 3, -2, 4 gives 5, which lies inside the positive stack ending at 7.
qreal QVTReportBarChartGeometry::netValueY(quint64 group) const
{
    double net = 0;
    for (quint64 item = 0; item < m_itemCount; ++item)
        net += valueForItem(item, group);
    const qreal y = bodyBottom() - std::floor(m_body.height() * scaled(net));
    return std::isfinite(y) ? y : bodyBottom();
}

std::vector<QVTReportBarChartGeometry::GridLine> QVTReportBarChartGeometry::gridLines() const
{
    std::vector<GridLine> lines;
    if (!m_hasPlot)
        return lines;
    for (std::size_t step = 0; step <= m_axis.stepCount(); ++step) {
        const qreal y = bodyBottom() - std::floor(m_axis.scaledValueForStepIndex(step) * m_body.height()) + 0.5;
        lines.push_back({y, m_axis.isOriginStepIndex(step)});
    }
    return lines;
}

quint64 QVTReportBarChartGeometry::groupIndexForPoint(QPointF point) const
{
    if (!m_hasPlot)
        return QVTReportNotFound;
    // The body holds its top and left edges, not its bottom and right ones.
    if (point.x() < m_body.left() || point.x() >= m_body.right() || point.y() < m_body.top()
        || point.y() >= m_body.bottom())
        return QVTReportNotFound;
    const double offset = point.x() - (m_body.x() + m_slot);
    const double pair = 2 * m_slot;
    // With the body at 40 and slots of 50, x = 200 gives offset 110 and bar 1, whose slot runs
    // from 100 to 150; x = 250 gives 160 and falls in the gap. A NaN fails the test below too, as
    // it is written as a negated comparison.
    const double bar = std::floor(offset / pair);
    // The slot before the first bar and the one after the last fall outside
    // the groups, though the division reaches them.
    if (!(bar >= 0) || bar >= double(m_groupCount))
        return QVTReportNotFound;
    if (offset < bar * pair || offset > bar * pair + m_slot)
        return QVTReportNotFound;
    return quint64(bar);
}

// Neighbouring segments can overlap by a point. The last match wins because the painter fills
// items in rising order, so the later one is what shows there.
quint64 QVTReportBarChartGeometry::itemIndexForPoint(QPointF point, quint64 group) const
{
    quint64 found = QVTReportNotFound;
    const std::vector<QRectF> frames = segmentFrames(group);
    for (std::size_t item = 0; item < frames.size(); ++item) {
        const QRectF &frame = frames[item];
        if (frame.isEmpty())
            continue;
        if (point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
            && point.y() < frame.bottom())
            found = item;
    }
    return found;
}
