/*
 * Paints the whole chart in passes that go over one another, so the order of the calls in draw is
 * the stacking order. Each pass takes positions from the geometry and texts, colours and values
 * from the chart; what the user has selected comes from the indicator. The helpers change pen and
 * brush freely because draw saves the painter first and restores it at the end. The passes that
 * depend on the point step run only when that step is above zero.
 */
#include "QVTReportLineChartPainter.h"

#include "QVTReportLineChart.h"
#include "QVTReportLineChartGeometry.h"
#include "QVTReportLineChartIndicator.h"
#include "QVTReportStyle+Primitives.h"
#include "QVTReportStyle.h"
#include "QVTWrappedAttributedString.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVarLengthArray>

#include <cmath>

namespace QVTReportLineChartPainter {

namespace {

const QColor kPlotColor(227, 234, 236);
const QColor kBandColor(210, 224, 226);
const QColor kLightGray(170, 170, 170);
const QColor kDarkGray(85, 85, 85);

// Moves each colour channel the given fraction of the way towards the other colour: 0 keeps the
// first, 1 gives the second, and 0.5 takes a channel of 0.2 to 0.6 against white. The alpha stays
// that of the first colour.
QColor blended(const QColor &color, double fraction, const QColor &with)
{
    const auto mix = [fraction](double a, double b) { return a + (b - a) * fraction; };
    return QColor::fromRgbF(float(mix(color.redF(), with.redF())), float(mix(color.greenF(), with.greenF())),
                            float(mix(color.blueF(), with.blueF())), float(color.alphaF()));
}

QLinearGradient verticalGradient(const QRectF &rect, const QColor &top, const QColor &bottom)
{
    // The gradient's ends are tied to this rectangle's coordinates, so each shape needs its own
    // gradient.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

void drawBand(QPainter &painter, QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry, double x)
{
    const QRectF body = geometry.chartBodyFrame();
    // The chart may answer with another range than the group under x, and the band follows its
    // answer.
    const QVTReportPointRange range =
        chart.indicatorEffectiveRangeForRange({geometry.pointForXLocation(x), geometry.xStepSize()});
    if (range.length == 0 || range.location == QVTReportNotFound)
        return;
    const double start = geometry.xLocationForPoint(range.location);
    // The end is exclusive: a range at point 4 with length 3 reaches from the x of point 4 to the
    // x of point 7.
    const double end = geometry.xLocationForPoint(range.location + range.length);
    const double left = start > body.left() ? start : body.left();
    // A range past the last point ends at the plot's right edge.
    const double right = end >= 0 && end < body.right() ? end : body.right();
    // After clipping to the plot nothing may be left to fill.
    if (right > left)
        painter.fillRect(QRectF(left, body.top(), right - left, body.height()), kBandColor);
}

void drawGrid(QPainter &painter, QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry)
{
    const QRectF body = geometry.chartBodyFrame();
    const QVTReportAxis &axis = geometry.axis();
    const double span = axis.axisMax() - axis.axisMin();
    // Written as negated comparisons so that NaN sizes or spans are turned away as well. The axis
    // labels are skipped together with the lines.
    if (!(body.height() > 0) || !(body.width() > 0) || !(span > 0) || !std::isfinite(span))
        return;
    painter.setBrush(Qt::NoBrush);
    // Inclusive, because the steps have a line at both ends: 4 steps give 5 lines.
    for (std::size_t step = 0; step <= axis.stepCount(); ++step) {
        // Rounds the height to whole units and then shifts by half a unit. With a bottom of 300, a
        // height of 201 and a scaled value of 0.25, y is 300 - 50 + 0.5 = 250.5.
        const double y = body.bottom() - std::floor(axis.scaledValueForStepIndex(step) * body.height()) + 0.5;
        painter.setPen(QPen(axis.isOriginStepIndex(step) ? QColor(Qt::black) : kLightGray, 0.5));
        painter.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
        const QVTWrappedAttributedString label(
            chart.attributedStringForYAxisLabel(chart.labelForYAxisStep(step, axis.valueForStepIndex(step))), 0);
        const double width = label.naturalWidth();
        const double height = label.height();
        // The label ends 5 units left of the plot and is centred vertically on its grid line.
        label.draw(painter, QRectF(body.left() - width - 5, y - height / 2, width, height));
    }
}

// Each group of points adds a horizontal stroke at the previous closing value and a vertical one
// from its low to its high; its own closing value then carries on to the next group.
void drawLines(QPainter &painter, QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry)
{
    const QRectF body = geometry.chartBodyFrame();
    // Must be above zero, or the loop over the points would not advance; draw checks this before
    // calling.
    const quint64 step = geometry.xStepSize();
    const quint64 points = geometry.pointCount();
    const quint64 lines = chart.lineCount();
    QVarLengthArray<QLineF, 1024> strokes;
    for (quint64 line = 0; line < lines; ++line) {
        strokes.clear();
        bool drawn = false;
        QPointF previous;
        for (quint64 first = 0; first < points; first += step) {
            // The last group may be shorter: 10 points in steps of 4 give groups of 4, 4 and 2.
            const auto value = QVTReportLineChartGeometry::lineChartValue(chart, line, first,
                                                                          std::min(step, points - first), false);
            // A group without a value leaves the previous point alone, so the next horizontal
            // stroke bridges the gap.
            if (!value)
                continue;
            const double x = body.left() + (double(first) / double(points)) * body.width();
            const double low = geometry.yForValue(value->low);
            const double high = geometry.yForValue(value->high);
            // The first value has no predecessor, so its low is extended back to the plot's left
            // edge.
            if (!drawn)
                previous = QPointF(body.left(), low);
            // One unit longer at both ends, half the pen's width, so that the corners with the
            // vertical strokes are filled.
            strokes.append(QLineF(previous.x() - 1, previous.y(), x + 1, previous.y()));
            strokes.append(QLineF(x, low, x, high));
            previous = QPointF(x, geometry.yForValue(value->value));
            drawn = true;
        }
        // The last group starts before the right edge, so its closing value is carried on to it.
        if (drawn)
            strokes.append(QLineF(previous, QPointF(body.right(), previous.y())));
        painter.setPen(QPen(chart.colorForLine(line), 2));
        painter.drawLines(strokes.constData(), int(strokes.size()));
    }
}

void drawIndicator(QPainter &painter, QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry,
                   QVTReportLineChartIndicator &indicator)
{
    // Has to come first: it fills and places the boxes drawn further down.
    if (!indicator.layoutDetailsForIndicator(chart, geometry))
        return;
    const double x = indicator.indicatorXLocation(chart, geometry);
    const QRectF body = geometry.chartBodyFrame();
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(x + 0.5, body.bottom() + 15), QPointF(x + 0.5, body.top()));

    const QPainterPath titleArea = indicator.indicatorTitleArea(geometry, x);
    const QPainterPath knob = QVTReportLineChartIndicator::indicatorKnob(geometry, x);
    for (const QPainterPath &path : {titleArea, knob}) {
        painter.fillPath(path, verticalGradient(path.boundingRect(), kLightGray, kDarkGray));
        painter.strokePath(path, QPen(Qt::black, 2));
    }

    const QVTReportStyle &style = chart.style();
    QTextCharFormat format;
    format.setFont(style.reportChartAxisFontForSize(style.reportChartAxisFontNormalSize()));
    format.setForeground(QColor(Qt::white));
    // Asks for the single point under the indicator, even when the lines are drawn in groups.
    const QString text = chart.indicatorValueForPointRange({geometry.pointForXLocation(x), 1});
    const QVTWrappedAttributedString title(QVTAttributedString{text, {{0, int(text.size()), format}}, {}}, 0);
    const QPointF origin = titleArea.boundingRect().topLeft();
    // Centres the text in an area of 60 by 20: a text 41 wide starts at 10 + 1 = 11 from the left.
    title.draw(painter, QRectF(origin.x() + std::ceil((60 - title.naturalWidth()) / 2) + 1,
                               origin.y() + std::floor((20 - title.height()) / 2), title.naturalWidth() + 1,
                               title.height()));

    const auto &boxes = indicator.detailDisplayInfos();
    painter.setPen(Qt::NoPen);
    // All pointers are drawn before the first box, so the boxes cover the pointers' wide ends.
    for (const QVTReportLineChartViewDetailInfo &box : boxes) {
        const QPointF centre = box.frame.center();
        // The pointer's base runs up from the box's centre by half the box's height, at most 20:
        // 15 for a box 30 high, 20 for one 60 high.
        const QPointF triangle[] = {box.location, centre,
                                    QPointF(centre.x(), centre.y() - std::min(box.frame.height() / 2, 20.0))};
        painter.setBrush(chart.colorForLine(box.line));
        painter.drawPolygon(triangle, 3);
    }
    // Where boxes overlap, the later one lies on top.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QVTReportLineChartViewDetailInfo &box = boxes[i];
        const QColor line = chart.colorForLine(box.line);
        const QColor fill = blended(line, 0.5, Qt::white);
        const QPainterPath frame = box.detailsFramePath();
        // The shadow: the box's outline a little lower, softly dark.
        painter.fillPath(frame.translated(0.5, 3), QColor(0, 0, 0, 70));
        painter.fillPath(frame, verticalGradient(box.frame, blended(fill, 0.2, Qt::white), fill));
        painter.fillPath(box.detailsHeaderFramePath(), line);
        // With no box highlighted the index is -1, which matches none here.
        const bool hilighted = qsizetype(i) == indicator.hilightedDetails();
        painter.strokePath(frame, hilighted ? QPen(Qt::black, 3) : QPen(line, 1));
        box.drawWithFrame(painter, QRectF(box.frame.x() + 2, box.frame.y(), box.frame.width() - 4,
                                          box.frame.height() - 4));
    }
}

} // namespace

void draw(QPainter &painter, QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry,
          QVTReportLineChartIndicator *indicator)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF body = geometry.chartBodyFrame();
    const double yw = geometry.yAxisLabelWidth();
    const QSizeF bounds = geometry.bounds();
    if (body.width() > 0 && body.height() > 0)
        painter.fillRect(body, kPlotColor);
    // With a step of zero only the band, lines and indicator are left out; title, legend and axis
    // labels are still drawn.
    const bool plotted = geometry.xStepSize() > 0;
    if (plotted && indicator)
        drawBand(painter, chart, geometry, indicator->indicatorXLocation(chart, geometry));
    // After the band, which would otherwise hide the grid lines.
    drawGrid(painter, chart, geometry);

    QVTReportTitlePrimitive title = newChartTitlePrimitive(chart.style());
    title.setTitleString(chart.title());
    // The title gets the width beside the value labels and is laid out before it is drawn.
    title.layoutWithWidth(bounds.width() - yw);
    title.drawTitleAtPoint(painter, QPointF(yw, 0));
    if (const QVTReportLegendPrimitive *legend = chart.legend())
        legend->drawLegendAtPoint(painter, QPointF(yw, bounds.height() - geometry.legendHeight()));
    chart.horizontalAxisLabel().drawAxisLabelAtPoint(painter, QPointF(body.left(), body.bottom()));

    if (plotted) {
        drawLines(painter, chart, geometry);
        if (indicator)
            drawIndicator(painter, chart, geometry, *indicator);
    }
    painter.restore();
}

} // namespace QVTReportLineChartPainter
