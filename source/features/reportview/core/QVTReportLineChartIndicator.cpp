/*
 * Holds the state of the indicator dragged along the points: its x, one detail box per line, and
 * which boxes are pressed and highlighted. Laying out the details fills each box with text and
 * size for the group under the indicator, then moves the boxes apart within the plot. The mouse
 * methods test against the frames that the last layout left, so it has to run again after the
 * indicator moves. Pressed and highlighted boxes are kept as indices into the box list and are
 * cleared when the number of lines changes.
 */
#include "QVTReportLineChartIndicator.h"

#include "QVTReportLineChart.h"
#include "QVTReportLineChartGeometry.h"
#include "QVTReportStyle.h"
#include "QVTWrappedAttributedString.h"

#include <algorithm>
#include <cmath>

namespace {

QVTAttributedString styled(const QString &text, const QFont &font, const QColor &color)
{
    QTextCharFormat format;
    format.setFont(font);
    if (color.isValid())
        format.setForeground(color);
    return {text, {{0, int(text.size()), format}}, {}};
}

} // namespace

double QVTReportLineChartIndicator::indicatorXLocation(QVTReportLineChart &chart,
                                                       const QVTReportLineChartGeometry &geometry)
{
    // A negative x means the indicator has not been placed. If the source names no initial point
    // the x stays at -1, and the next call asks again.
    if (m_indicatorXLocation < 0)
        m_indicatorXLocation = geometry.xLocationForPoint(chart.initialDetailPoint());
    return m_indicatorXLocation;
}

bool QVTReportLineChartIndicator::setIndicatorXLocation(QVTReportLineChart &chart,
                                                        const QVTReportLineChartGeometry &geometry, double x)
{
    const QRectF body = geometry.chartBodyFrame();
    // std::clamp would pass a NaN through, and a plot of negative width has no interval to clamp
    // to.
    if (!std::isfinite(x) || !(body.width() >= 0))
        return false;
    // Compared after clamping: a drag past the edge where the indicator
    // already stands is no move.
    const double clamped = std::clamp(x, body.left(), std::max(body.left(), body.right()));
    if (clamped == m_indicatorXLocation)
        return false;
    m_indicatorXLocation = clamped;
    // The source is told the group's first point on each move, even when the indicator stays
    // within the same group.
    chart.setLastDetailPoint(geometry.pointForXLocation(clamped));
    return true;
}

QRectF QVTReportLineChartIndicator::indicatorTitleFrameForXLocation(const QVTReportLineChartGeometry &geometry,
                                                                    double x)
{
    const QRectF body = geometry.chartBodyFrame();
    QRectF frame(x - 30, body.bottom() + 5, 60, 20);
    // The box is centred on x and then pushed inside the plot. With a plot from 50 to 450 and x at
    // 440, it would start at 410, so it moves to 389 and ends at 449. The right edge is checked
    // last and wins in a plot too narrow for both.
    if (body.left() > frame.left())
        frame.moveLeft(body.left());
    if (frame.left() + 60 + 1 > body.right())
        frame.moveLeft(body.right() - 61);
    return frame;
}

QPainterPath QVTReportLineChartIndicator::indicatorTitleArea(const QVTReportLineChartGeometry &geometry,
                                                             double x) const
{
    QPainterPath path;
    path.addRoundedRect(indicatorTitleFrameForXLocation(geometry, x), 10, 10);
    return path;
}

QPainterPath QVTReportLineChartIndicator::indicatorKnob(const QVTReportLineChartGeometry &geometry, double x)
{
    QPainterPath path;
    path.addEllipse(QRectF(x - 3, geometry.chartBodyFrame().top() - 7, 7, 7));
    return path;
}

QPainterPath QVTReportLineChartIndicator::dragArea(const QVTReportLineChartGeometry &geometry, double x) const
{
    const QRectF body = geometry.chartBodyFrame();
    QPainterPath path;
    path.addRect(QRectF(x - 2, body.top(), 5, body.height() + 15));
    path.addEllipse(QRectF(x - 4, body.top() - 10, 10, 10));
    path.addPath(indicatorTitleArea(geometry, x));
    // The strip reaches 15 below the plot and the title box starts 5 below it, so they overlap.
    // Under the default odd-even rule that overlap would be a hole where no drag could start.
    path.setFillRule(Qt::WindingFill);
    return path;
}

bool QVTReportLineChartIndicator::fillDetailInfosForXPoistion(QVTReportLineChart &chart,
                                                               const QVTReportLineChartGeometry &geometry, double x)
{
    const quint64 point = geometry.pointForXLocation(x);
    if (point == QVTReportNotFound || geometry.xStepSize() == 0)
        return false;
    const quint64 points = geometry.pointCount();
    // The last group may be short: of 1000 points in groups of 7, the one at 994 has 6. At the
    // right edge the point can equal the point count; the count is then 0, and the box shows the
    // nearest earlier value.
    const quint64 count = std::min(geometry.xStepSize(), points - std::min(points, point));
    const quint64 lines = chart.lineCount();
    // Boxes are reused while the number of lines stays the same, so a pressed or highlighted index
    // keeps meaning the same line during a drag.
    if (m_boxes.size() != lines) {
        m_boxes.assign(lines, {});
        for (quint64 line = 0; line < lines; ++line)
            m_boxes[line].line = line;
        m_clicked = m_hilighted = kNoBox;
    }
    const QVTReportStyle &style = chart.style();
    const QFont titleFont = style.reportChartLegendFontForSize(style.reportChartLegendFontNormalSize());
    const QFont rowFont = style.reportChartAxisFontForSize(style.reportChartAxisFontNormalSize());
    double widest = 0;
    for (QVTReportLineChartViewDetailInfo &box : m_boxes) {
        const auto value = QVTReportLineChartGeometry::lineChartValue(chart, box.line, point, count, true);
        // A line without any value up to here points at the plot's bottom.
        const double y = value ? geometry.yForValue(value->value) : geometry.chartBodyFrame().bottom();
        box.point = point;
        box.location = QPointF(x, y);
        box.title = styled(chart.titleForLine(box.line), titleFont, Qt::white);
        const QVTWrappedAttributedString title(box.title, 0);
        double width = title.naturalWidth();
        double height = title.height();
        const QStringList rows = chart.detailsForLine(box.line, point, count);
        box.details.clear();
        // Takes label and value in pairs; a last string without a partner is ignored, so 5 strings
        // give 2 rows.
        for (qsizetype k = 0; k + 1 < rows.size(); k += 2) {
            box.details.append(styled(rows.at(k), rowFont, Qt::black));
            box.details.append(styled(rows.at(k + 1), rowFont, Qt::black));
            const QVTWrappedAttributedString label(box.details.at(k), 0);
            const QVTWrappedAttributedString shown(box.details.at(k + 1), 0);
            width = std::max(width, label.naturalWidth() + shown.naturalWidth() + 10);
            height += std::max(label.height(), shown.height());
        }
        height += 2 + 4;
        width += 4;
        // The 6 added to the height lifts the box and does not enlarge it: with contents 40 high
        // and the value at y 200, the frame runs from 154 to 194.
        box.frame = QRectF(x + 10, y - height, width, height - 6);
        widest = std::max(widest, width);
    }
    // One common width keeps the boxes flush on both sides when they are mirrored to the left of
    // the indicator.
    for (QVTReportLineChartViewDetailInfo &box : m_boxes)
        box.frame.setWidth(widest);
    return true;
}

// Expects boxes that share one x, gap and width, as fillDetailInfosForXPoistion() leaves them,
// since the gap is read from the first box alone. Sides are chosen first, then columns, then
// heights.
void QVTReportLineChartIndicator::positionDetailDisplayInfos(std::vector<QVTReportLineChartViewDetailInfo *> boxes,
                                                             const QRectF &graphFrame)
{
    if (boxes.empty())
        return;
    std::vector<QVTReportLineChartViewDetailInfo *> sorted = boxes;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto *a, const auto *b) { return a->compareLocation(*b) < 0; });
    double widest = 0;
    double total = 0;
    for (const auto *box : sorted) {
        widest = std::max(widest, box->frame.width());
        total += box->frame.height() + 5;
    }
    const double x = sorted.front()->location.x();
    const double gap = sorted.front()->frame.x() - x;
    // Each box was counted with a gap of 5 below it, and the last one needs none: three boxes of
    // 40 take 130.
    if (total > 5)
        total -= 5;

    bool onRight = true;
    bool leftBlocked = false;
    // Without room on the right the boxes are mirrored: with x 400, width 80 and gap 10, they run
    // from 310 to 390.
    if (x + widest + 10 >= graphFrame.right()) {
        for (auto *box : sorted)
            box->frame.moveLeft(x - gap - box->frame.width());
        onRight = false;
    }
    if (onRight && graphFrame.left() >= x - widest - 10)
        leftBlocked = true;

    std::vector<QVTReportLineChartViewDetailInfo *> second;
    double total2 = 0;
    // Too tall for one column, so odd lines go into a second. They cross to the left of the
    // indicator if there is room; if the boxes are already there, they move one column further
    // out. If the left is blocked, odd lines stay beside the indicator and even lines move one
    // column to the right.
    if (total > graphFrame.height()) {
        second.reserve(boxes.size() / 2);
        for (auto *box : boxes) {
            if (box->line % 2 == 1) {
                total -= box->frame.height() + 5;
                total2 += box->frame.height() + 5;
                // The sorted list is a copy of the same pointers, so the search finds the box.
                sorted.erase(std::find(sorted.begin(), sorted.end(), box));
                second.push_back(box);
                if (!leftBlocked) {
                    box->frame.moveLeft(x - gap - box->frame.width());
                    if (!onRight)
                        box->frame.moveLeft(box->frame.x() - (box->frame.width() + gap));
                }
            } else if (leftBlocked) {
                box->frame.moveLeft(box->frame.x() + box->frame.width() + gap);
            }
        }
        if (total2 > 5)
            total2 -= 5;
    }
    verticallyLayoutDetialDisplayInfos(sorted, graphFrame, total);
    if (!second.empty())
        verticallyLayoutDetialDisplayInfos(second, graphFrame, total2);
}

void QVTReportLineChartIndicator::verticallyLayoutDetialDisplayInfos(
    const std::vector<QVTReportLineChartViewDetailInfo *> &boxes, const QRectF &graphFrame, double neededHeight)
{
    if (boxes.empty())
        return;
    // Too tall even so, the boxes overlap evenly and the last one ends at the plot's bottom. Four
    // boxes of 40 need 175; in 145 they overlap by 10 and start at 0, 35, 70 and 105.
    if (graphFrame.height() < neededHeight) {
        const double overlap =
            boxes.size() > 1 ? (neededHeight - graphFrame.height()) / double(boxes.size() - 1) : 0;
        double y = graphFrame.top();
        for (auto *box : boxes) {
            box->frame.moveTop(y);
            y = box->frame.y() + box->frame.height() + 5 - overlap;
        }
        return;
    }
    // Two passes: downwards, boxes are pushed clear of the top and of each other; upwards, clear
    // of the bottom. In a plot from 0 to 200, two boxes of 40 at 150 and 160 first go to 150 and
    // 195, then to 110 and 155. The needed height fits, so the second pass does not push the first
    // box above the top.
    double y = graphFrame.top();
    for (auto *box : boxes) {
        if (box->frame.y() < y)
            box->frame.moveTop(y);
        y = box->frame.y() + box->frame.height() + 5;
    }
    double bottom = graphFrame.bottom();
    // A margin of 5 at the bottom is kept only when there is room to spare for it.
    if (graphFrame.height() > neededHeight + 5)
        bottom -= 5;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        QVTReportLineChartViewDetailInfo *box = *it;
        if (bottom < box->frame.bottom())
            box->frame.moveTop(bottom - box->frame.height());
        bottom = box->frame.y() - 5;
    }
}

bool QVTReportLineChartIndicator::layoutDetailsForIndicator(QVTReportLineChart &chart,
                                                             const QVTReportLineChartGeometry &geometry)
{
    // The step size is tested first, so a chart with nothing to plot is not asked for an initial
    // point. On failure the boxes stay as they were.
    if (geometry.xStepSize() == 0 || !fillDetailInfosForXPoistion(chart, geometry, indicatorXLocation(chart, geometry)))
        return false;
    std::vector<QVTReportLineChartViewDetailInfo *> boxes;
    boxes.reserve(m_boxes.size());
    for (QVTReportLineChartViewDetailInfo &box : m_boxes)
        boxes.push_back(&box);
    positionDetailDisplayInfos(std::move(boxes), geometry.chartBodyFrame());
    return true;
}

qsizetype QVTReportLineChartIndicator::detailsInfoForPoint(QPointF point) const
{
    // Boxes may overlap; the one with the lowest index wins.
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i].detailsFramePath().contains(point))
            return qsizetype(i);
    }
    return kNoBox;
}

bool QVTReportLineChartIndicator::mouseDown(QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry,
                                            QPointF point)
{
    const double x = indicatorXLocation(chart, geometry);
    // The drag starts whatever the return value is; that tells only whether the pressed box
    // changed.
    m_dragging = x >= 0 && geometry.xStepSize() > 0 && dragArea(geometry, x).contains(point);
    if (!chart.respondsToActiveDetails())
        return false;
    const qsizetype box = detailsInfoForPoint(point);
    if (box == m_clicked)
        return false;
    m_clicked = m_hilighted = box;
    return true;
}

bool QVTReportLineChartIndicator::mouseDragged(QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry,
                                               QPointF point)
{
    if (m_dragging)
        return setIndicatorXLocation(chart, geometry, point.x());
    if (!chart.respondsToActiveDetails())
        return false;
    const qsizetype box = detailsInfoForPoint(point);
    if (box == m_hilighted)
        return false;
    // While the button is held only the pressed box can light up: it goes dark when the pointer
    // leaves it, lights again on return, and other boxes do not react.
    const qsizetype hilighted = box == m_clicked ? box : kNoBox;
    if (hilighted == m_hilighted)
        return false;
    m_hilighted = hilighted;
    return true;
}

bool QVTReportLineChartIndicator::mouseUp(QVTReportLineChart &chart, QPointF point, QObject *view)
{
    m_dragging = false;
    if (!chart.respondsToActiveDetails())
        return false;
    const qsizetype box = detailsInfoForPoint(point);
    // A click counts only if released on the box where it was pressed, and it reports the first
    // point of the group that box was filled for.
    if (box != kNoBox && box == m_clicked)
        chart.didClickOnDetailsForLine(m_boxes[box].line, m_boxes[box].point, view);
    m_clicked = kNoBox;
    return true;
}

bool QVTReportLineChartIndicator::mouseMoved(QVTReportLineChart &chart, QPointF point)
{
    if (!chart.respondsToActiveDetails())
        return false;
    const qsizetype box = detailsInfoForPoint(point);
    if (box == m_hilighted)
        return false;
    m_hilighted = box;
    return true;
}

bool QVTReportLineChartIndicator::mouseExited()
{
    // No question to the chart is needed, as a highlight is set only for a source that takes
    // clicks.
    if (m_hilighted == kNoBox)
        return false;
    m_hilighted = kNoBox;
    return true;
}

bool QVTReportLineChartIndicator::wantsResizeCursorAt(QVTReportLineChart &chart,
                                                      const QVTReportLineChartGeometry &geometry, QPointF point)
{
    // The same test as in mouseDown(), so the cursor changes exactly where a press would start a
    // drag; keep the two alike.
    const double x = indicatorXLocation(chart, geometry);
    return x >= 0 && geometry.xStepSize() > 0 && dragArea(geometry, x).contains(point);
}
