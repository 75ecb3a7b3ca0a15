/*
 * Paints a bar chart from its finished geometry and the current selection. One walk over the
 * groups gathers segments, net value pieces and outlines, which are then filled in batches; what
 * is painted later covers what came before, so the outlines end up above bars and group labels.
 * Title and legend are drawn even when there is no plot. The painter's state is saved at the start
 * and restored at the end.
 */
#include "QVTReportBarChartPainter.h"

#include "QVTReportBarChartGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace {

// Callers subtract the label's width and half its height from their anchor, so the label ends at
// the anchor's side and is centred on it.
void drawLabel(QPainter &painter, const QVTReportBarChartGeometry::Label &label, QPointF at)
{
    painter.setPen(label.color);
    for (const QGlyphRun &run : label.glyphs)
        painter.drawGlyphRun(at, run);
}

void drawGrid(QPainter &painter, const QVTReportBarChartGeometry &geometry)
{
    const QRectF body = geometry.chartBodyFrame();
    const auto lines = geometry.gridLines();
    const auto &labels = geometry.stepLabels();
    for (std::size_t step = 0; step < lines.size(); ++step) {
        const qreal y = lines[step].y;
        painter.setPen(QPen(lines[step].origin ? QColor(Qt::black) : QColor(Qt::lightGray), 0.5));
        painter.drawLine(QPointF(body.x(), y), QPointF(body.x() + body.width(), y));
        if (step < labels.size()) {
            const QSizeF size = labels[step].size;
            // A label 25 wide beside a body at 40 starts at 10 and ends at 35, leaving the gap of
            // 5.
            drawLabel(painter, labels[step],
                      QPointF(body.x() - size.width() - QVTReportBarChartGeometry::kAxisLabelGap,
                              y - size.height() / 2));
        }
    }
}

// A line 2 points thick as a parallelogram, so that many of them fill in
// one pass.
void addThickLine(QPainterPath &path, QPointF from, QPointF to)
{
    const QPointF along = to - from;
    const qreal length = std::hypot(along.x(), along.y());
    // Written as a negation so that a NaN length is turned away along with 0, which would be
    // divided by below.
    if (!(length > 0))
        return;
    // A unit vector at right angles to the line, so the corners lie 1 point to either side: from
    // (0, 0) to (3, 4) the length is 5 and this is (-0.8, 0.6).
    const QPointF across(-along.y() / length, along.x() / length);
    path.moveTo(from + across);
    path.lineTo(to + across);
    path.lineTo(to - across);
    path.lineTo(from - across);
    path.closeSubpath();
}

} // namespace

void drawReportBarChart(QPainter &painter, const QVTReportBarChartGeometry &geometry,
                        const QVTReportBarChartSelection &selection)
{
    painter.save();

    if (geometry.hasPlot()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        drawGrid(painter, geometry);

        const QRectF body = geometry.chartBodyFrame();
        const qreal bottom = body.y() + body.height();
        const qreal slot = geometry.slotWidth();
        QList<QRectF> outlined;
        // Gathered by item: one fill call per colour.
        std::vector<QList<QRect>> fills(std::size_t(geometry.itemCount()));
        QList<QRect> netLevels;
        QPainterPath netSlants;
        QPointF previousEnd;
        for (quint64 group = 0; group < geometry.groupCount(); ++group) {
            const qreal left = geometry.barLeft(group);
            const std::vector<QRectF> segments = geometry.segmentFrames(group);
            QRectF bar;
            for (std::size_t item = 0; item < segments.size(); ++item) {
                const QRectF &segment = segments[item];
                if (segment.isEmpty())
                    continue;
                // The union spans the positive and the negative stack, so selecting the whole bar
                // outlines both as one frame.
                bar = bar.isNull() ? segment : bar.united(segment);
                fills[item].append(segment.toRect());
                const bool isOutlined = item == selection.item
                                        && (selection.type == QVTReportBarChartSelection::ItemInEveryGroup
                                            || (selection.type == QVTReportBarChartSelection::Segment
                                                && group == selection.group));
                if (isOutlined)
                    outlined.append(segment);
            }
            if (selection.type == QVTReportBarChartSelection::Bar && group == selection.group && !bar.isNull())
                outlined.append(bar);

            // The net value, 2 points thick: level over the bar, slanting
            // from the previous bar's level.
            const qreal netY = geometry.netValueY(group);
            // Floored like the left edge in segmentFrames, so that the level starts flush with its
            // bar.
            const QPointF start(std::floor(left), netY);
            const QPointF end(std::floor(left + slot), netY);
            // previousEnd still holds the right end of the group before, as it is replaced only
            // after this; the first group has nothing to slant from.
            if (group > 0)
                addThickLine(netSlants, previousEnd, start);
            // A net value at y = 120 fills the rows from 119 to 121.
            netLevels.append(QRectF(start.x(), netY - 1, end.x() - start.x(), 2).toRect());
            previousEnd = end;
        }
        // Segments and the net value's levels lie on whole points: filled
        // without smoothing, which also keeps neighbours from showing a seam.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // With a pen, drawRects would also stroke each border and widen the segments.
        painter.setPen(Qt::NoPen);
        // Rising item order puts later items on top where segments overlap, in step with
        // itemIndexForPoint.
        for (std::size_t item = 0; item < fills.size(); ++item) {
            painter.setBrush(geometry.colorForItem(item));
            painter.drawRects(fills[item].constData(), int(fills[item].size()));
        }
        painter.setBrush(Qt::black);
        painter.drawRects(netLevels.constData(), int(netLevels.size()));
        // All slants in one smoothed fill.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawPath(netSlants);
        painter.setBrush(Qt::NoBrush);

        // Every label slants 45 degrees up from the lower right corner of its
        // bar: one turn of the painter, each anchor taken into it.
        const auto &groupLabels = geometry.groupLabels();
        if (!groupLabels.empty()) {
            painter.save();
            QTransform turn;
            turn.rotate(-45);
            // Once the painter is turned, a chart point must be given in turned coordinates to
            // land where it was: (100, 100) becomes about (0, 141.4).
            const QTransform back = turn.inverted();
            // Passing true combines the turn with the current transform, so the caller's placement
            // of the chart is kept.
            painter.setTransform(turn, true);
            for (quint64 group = 0; group < geometry.groupCount() && group < groupLabels.size(); ++group) {
                const auto &label = groupLabels[std::size_t(group)];
                const QPointF anchor = back.map(QPointF(geometry.barLeft(group) + slot, bottom));
                // Along the slant the label ends 5 points before the corner of the bar.
                drawLabel(painter, label, anchor + QPointF(-5 - label.size.width(), -label.size.height() / 2));
            }
            painter.restore();
        }

        if (!outlined.isEmpty()) {
            // Outlines 2 points wide centred on whole-point edges, filled as
            // their four sides: stroking hundreds of rectangles costs far more.
            QList<QRect> sides;
            sides.reserve(4 * outlined.size());
            for (const QRectF &frame : std::as_const(outlined)) {
                // A frame at (20, 50) of 10 by 30 becomes (19, 49) of 12 by 32, so sides 2 wide
                // cover one point on each side of the edge. The sides overlap in the corners,
                // which does not show in solid black.
                const QRect outer = frame.toRect().adjusted(-1, -1, 1, 1);
                sides.append(QRect(outer.x(), outer.y(), outer.width(), 2));
                sides.append(QRect(outer.x(), outer.y() + outer.height() - 2, outer.width(), 2));
                sides.append(QRect(outer.x(), outer.y(), 2, outer.height()));
                sides.append(QRect(outer.x() + outer.width() - 2, outer.y(), 2, outer.height()));
            }
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawRects(sides.constData(), int(sides.size()));
        }
    }

    // Smoothing may be off after the outlines, or was not set at all without a plot.
    painter.setRenderHint(QPainter::Antialiasing, true);
    geometry.title().drawTitleAtPoint(painter, QPointF(geometry.yAxisLabelWidth(), 0));
    if (const auto &legend = geometry.legend()) {
        // Works on a copy, as the geometry is const and can serve further drawings with other
        // selections.
        QVTReportLegendPrimitive shown = *legend;
        // Only these two types single out one item; a whole bar holds all of them, so no legend
        // entry is marked for it.
        if (selection.type == QVTReportBarChartSelection::Segment
            || selection.type == QVTReportBarChartSelection::ItemInEveryGroup)
            shown.setActiveLegends({qint64(selection.item)});
        else
            shown.setActiveLegends({});
        shown.drawLegendAtPoint(painter,
                                QPointF(geometry.yAxisLabelWidth(), geometry.bounds().height() - geometry.legendHeight()));
    }
    painter.restore();
}
