#include "QVTReportBarChartPainter.h"

#include "QVTReportBarChartGeometry.h"
#include "QVTWrappedAttributedString.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

void drawLabel(QPainter &painter, const QVTReportBarChartGeometry::Label &label, QPointF at)
{
    if (label.text)
        label.text->draw(painter, QRectF(at, label.size));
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
            drawLabel(painter, labels[step],
                      QPointF(body.x() - size.width() - QVTReportBarChartGeometry::kAxisLabelGap,
                              y - size.height() / 2));
        }
    }
}

} // namespace

void drawReportBarChart(QPainter &painter, const QVTReportBarChartGeometry &geometry,
                        const QVTReportBarChartSelection &selection)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (geometry.hasPlot()) {
        drawGrid(painter, geometry);

        const QRectF body = geometry.chartBodyFrame();
        const qreal bottom = body.y() + body.height();
        const qreal slot = geometry.slotWidth();
        QPainterPath highlight;
        QPointF previousEnd;
        const QPen netPen(Qt::black, 2);
        const auto &groupLabels = geometry.groupLabels();
        for (quint64 group = 0; group < geometry.groupCount(); ++group) {
            const qreal left = geometry.barLeft(group);
            const std::vector<QRectF> segments = geometry.segmentFrames(group);
            QRectF bar;
            painter.setPen(Qt::NoPen);
            for (std::size_t item = 0; item < segments.size(); ++item) {
                const QRectF &segment = segments[item];
                if (segment.isEmpty())
                    continue;
                bar = bar.isNull() ? segment : bar.united(segment);
                painter.fillRect(segment, geometry.colorForItem(item));
                const bool outlined = item == selection.item
                                      && (selection.type == QVTReportBarChartSelection::ItemInEveryGroup
                                          || (selection.type == QVTReportBarChartSelection::Segment
                                              && group == selection.group));
                if (outlined)
                    highlight.addRect(segment);
            }

            const qreal netY = geometry.netValueY(group);
            const QPointF start(std::floor(left), netY);
            const QPointF end(std::floor(left + slot), netY);
            painter.setPen(netPen);
            if (group > 0)
                painter.drawLine(previousEnd, start);
            painter.drawLine(start, end);
            previousEnd = end;

            if (selection.type == QVTReportBarChartSelection::Bar && group == selection.group && !bar.isNull())
                highlight.addRect(bar);

            if (group < groupLabels.size()) {
                const auto &label = groupLabels[std::size_t(group)];
                painter.save();
                painter.translate(left + slot, bottom);
                painter.rotate(-45);
                drawLabel(painter, label, QPointF(-5 - label.size.width(), -label.size.height() / 2));
                painter.restore();
            }
        }
        if (!highlight.isEmpty()) {
            painter.setPen(QPen(Qt::black, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(highlight);
        }
    }

    geometry.title().drawTitleAtPoint(painter, QPointF(geometry.yAxisLabelWidth(), 0));
    if (const auto &legend = geometry.legend()) {
        QVTReportLegendPrimitive shown = *legend;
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
