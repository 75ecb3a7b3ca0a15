/*
 * Turns one series of values into painted bars or a painted line and remembers where they landed.
 * draw asks the main layer helper which kind of chart it is and hands over to drawBars or
 * drawLine, which take scale and axis position from the same helper, so those must be set before
 * painting. Geometry is y up: a rectangle's topLeft is its lower left corner on screen and its
 * bottom is its upper edge. Bar and line geometry can also be computed without painting. A drawing
 * replaces the stored bar rectangles or line points, so they describe the last painted state.
 */
#include "QVTGraphDataSet.h"

#include "QVTXYGraphMainLayerHelper.h"

#include "base/XNSDecimalNumber.h"
#include "decimal/Decimal.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The two decimals are fixed in text before the Decimal is made, so a float's inexact tail does
// not reach the label: 1234.567 becomes 1234.57 and is then localised.
QString valueText(float value)
{
    return localizedString(mirvo::Decimal::fromString(QString::number(double(value), 'f', 2)));
}

QColor opaqueColor(const QColor &color)
{
    QColor solid = color;
    solid.setAlphaF(1);
    return solid;
}

// Many more points than pixel columns draw as the first, lowest, highest and
// last point of each column: the same picture at a fraction of the path.
QList<QPointF> thinnedForDrawing(const QList<QPointF> &points, double width)
{
    // Up to four points per pixel column pass through unthinned, so a width of 100 thins from 401
    // points on. The width counts as at least 1 here, so a very narrow frame still passes four
    // points.
    if (points.size() <= qsizetype(4 * std::max(width, 1.0)))
        return points;
    QList<QPointF> thinned;
    // The last point sits on the right edge and can open one more column past the width, hence
    // room for another group of four.
    thinned.reserve(qsizetype(4 * width) + 4);
    qsizetype start = 0;
    while (start < points.size()) {
        const double column = std::floor(points[start].x());
        qsizetype end = start;
        qsizetype lowest = start;
        qsizetype highest = start;
        // Only neighbouring points are grouped, so the points must come in ascending x, as
        // pointsToDraw makes them.
        while (end < points.size() && std::floor(points[end].x()) == column) {
            if (points[end].y() < points[lowest].y())
                lowest = end;
            if (points[end].y() > points[highest].y())
                highest = end;
            ++end;
        }
        thinned.append(points[start]);
        // The extremes go in by index, not by size, so the path does not run back in x. With the
        // lowest at index 7 and the highest at 3, the order is first, 3, 7, last. A column with a
        // single point yields it four times, which leaves the picture unchanged.
        thinned.append(points[std::min(lowest, highest)]);
        thinned.append(points[std::max(lowest, highest)]);
        thinned.append(points[end - 1]);
        start = end;
    }
    return thinned;
}

} // namespace

// Gives each value an equal slot of the frame and shifts the bar by the helper's offset for this
// data set, counted in bar widths. A frame 300 wide with 3 values has slots of 100, so index 2
// starts 200 from the left edge before the shift.
QRectF QVTGraphDataSet::barRectForValue(double value, qsizetype index, const QVTXYGraphMainLayerHelper &main) const
{
    const qsizetype n = values.size();
    // A lone value gets half of the frame as its slot, and an empty set divides by 1 instead of
    // zero.
    const double m = n >= 2 ? double(n) : n == 1 ? 2.0 : 1.0;
    const double step = frame.width() / m;
    const double k = double(main.barGraphXPositionOffsetForDataSet(*this));
    const double height = std::abs(value) * main.conversionFactor;
    const double x = frame.x() + double(index) * step + k * main.barWidth();
    // The rectangle starts at its low edge: with the axis at 100, a bar of height 40 spans 100 to
    // 140 for a positive value and 60 to 100 for a negative one.
    const double y = value >= 0 ? main.xAxisLocationOnYAxis : main.xAxisLocationOnYAxis - height;
    return QRectF(x, y, main.barWidth(), height);
}

QList<QRectF> QVTGraphDataSet::barRects(const QVTXYGraphMainLayerHelper &main) const
{
    QList<QRectF> rects;
    for (qsizetype i = 0; i < values.size(); ++i)
        rects.append(barRectForValue(double(values[i]), i, main));
    return rects;
}

QList<QPointF> QVTGraphDataSet::pointsToDraw(const QVTXYGraphMainLayerHelper &main) const
{
    const qsizetype n = values.size();
    // n points leave n - 1 gaps, unlike the n slots of the bars, so the last point lands on the
    // right edge: 4 values over a width of 300 stand at 0, 100, 200 and 300. A single value stays
    // at the left edge.
    const double m = n >= 2 ? double(n - 1) : double(n);
    const double step = m > 0 ? frame.width() / m : 0;
    QList<QPointF> drawn;
    for (qsizetype i = 0; i < n; ++i) {
        const double height = std::abs(double(values[i])) * main.conversionFactor;
        const double y = values[i] >= 0 ? main.xAxisLocationOnYAxis + height : main.xAxisLocationOnYAxis - height;
        drawn.append(QPointF(frame.x() + double(i) * step, y));
    }
    return drawn;
}

void QVTGraphDataSet::draw(QPainter &painter, const QVTXYGraphMainLayerHelper &main, double mainLayerY)
{
    if (main.isBarGraph())
        drawBars(painter, main);
    else
        drawLine(painter, main, mainLayerY);
}

void QVTGraphDataSet::drawLabelBox(QPainter &painter, const QString &text, const QPointF &origin) const
{
    if (text.isNull())
        return;
    const QFont font = QVTXYGraphMainLayerHelper::labelFont();
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double height = metrics.height() * double(lines.size());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(opaqueColor(fillColor));
    painter.drawRoundedRect(QRectF(origin.x() - 2, origin.y(), width + 4, height), 3, 3);
    painter.setPen(Qt::white);
    // Rows are counted down from the top because y grows upwards: with two rows of height 12, the
    // first sits 12 above the origin and the second on it.
    for (qsizetype line = 0; line < lines.size(); ++line)
        QVTXYGraphMainLayerHelper::drawText(painter, lines[line],
                                            QPointF(origin.x(), origin.y() + height - metrics.height() * double(line + 1)),
                                            font);
    painter.restore();
}

void QVTGraphDataSet::drawBars(QPainter &painter, const QVTXYGraphMainLayerHelper &main)
{
    QColor end = fillColor;
    end.setAlphaF(0.7);
    const QFontMetricsF metrics(QVTXYGraphMainLayerHelper::labelFont());
    QList<QRectF> rects;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const float value = values[i];
        const QRectF bar = barRectForValue(double(value), i, main);
        // Recorded for zero values too, so that an index in nodeRects is also the index of its
        // value.
        rects.append(bar);
        if (bar.height() != 0) {
            QLinearGradient gradient(bar.topLeft(), bar.bottomLeft()); // y up: from the bar's bottom upwards
            // fillColor lies at the axis and its paler variant at the far end, so the stops swap
            // for a negative bar, whose axis end is its upper one.
            gradient.setColorAt(0, value >= 0 ? fillColor : end);
            gradient.setColorAt(1, value >= 0 ? end : fillColor);
            painter.fillRect(bar, gradient);
            painter.setPen(QPen(opaqueColor(end), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(bar);
        }
        if (label.isEmpty())
            continue;
        const bool selectedBar = i == selectedBarIndex;
        const QString text = isSelected || selectedBar ? label + QLatin1Char('\n') + valueText(value) : label;
        double textWidth = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
        const double textHeight = metrics.height() * double(text.count(QLatin1Char('\n')) + 1);
        // The label hangs 2 below the bar's top end, to the left of its middle. For a negative bar
        // the height added below is taken off again, which leaves the box 2 above the bar's lower
        // end.
        QPointF origin(bar.x() + bar.width() / 2, bar.y() + bar.height());
        if (value < 0)
            origin.setY(bar.y() + textHeight + 4);
        origin -= QPointF(textWidth + 2, textHeight + 2);
        if (frame.x() > origin.x())
            origin.setX(frame.x() + 2);
        if (frame.y() > origin.y())
            origin.setY(frame.y() + 2);
        // A selected bar shows its label whatever its value or width. The other bars of a selected
        // set show theirs only when the value is not zero and the section is wider than the text.
        const bool draws = selectedBar || ((isSelected) && value != 0 && main.sectionWidth() > textWidth);
        if (draws)
            drawLabelBox(painter, text, origin);
    }
    nodeRects = rects;
}

void QVTGraphDataSet::drawLine(QPainter &painter, const QVTXYGraphMainLayerHelper &main, double mainLayerY)
{
    const bool fill = main.useFillColors;
    const QList<QPointF> all = pointsToDraw(main);
    const QPointF half(nodeSize.width() / 2, nodeSize.height() / 2);
    // Node origins are lower left corners: a 6 by 6 node for a point at (50, 20) starts at (47,
    // 17).
    QList<QPointF> origins;
    origins.reserve(all.size());
    for (const QPointF &point : all)
        origins.append(point - half);
    // Only the paths use the thinned points; nodes and their labels go by the full list, whose
    // indexes match those of values.
    const QList<QPointF> drawn = thinnedForDrawing(all, frame.width());
    QPainterPath path;
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        if (i == 0) {
            if (fill) {
                // With y up this is the lower left corner, so the shape starts at the frame's base
                // and is closed along it after the loop.
                path.moveTo(frame.topLeft());
                path.lineTo(drawn[i]);
            } else {
                path.moveTo(drawn[i]);
            }
        } else {
            path.lineTo(drawn[i]);
        }
        if (fill && values.size() == 1)
            path.lineTo(QPointF(frame.right(), 0));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill && !values.isEmpty()) {
        path.lineTo(QPointF(frame.right(), frame.top()));
        path.closeSubpath();
        // The shape under the line, filled area by area: a rectangle clip
        // and a filled path cost far less than a path clip.
        const struct
        {
            QRectF area;
            QColor color;
            bool fromBottom;
        } areas[] = {{main.minusAreaRect(), negativeFillColor, true}, {main.positiveAreaRect(), positiveFillColor, false}};
        for (const auto &area : areas) {
            if (area.area.isNull())
                continue;
            painter.setClipRect(area.area);
            // The opaque coat comes first because the gradient over it is translucent and would
            // let the background show through.
            painter.fillPath(path, opaqueColor(area.color));
            // Darkest far from the axis, the plain colour at it.
            QLinearGradient gradient(area.fromBottom ? area.area.topLeft() : area.area.bottomLeft(),
                                     area.fromBottom ? area.area.bottomLeft() : area.area.topLeft());
            gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.9));
            gradient.setColorAt(1, area.color);
            painter.fillPath(path, gradient);
        }
        painter.setClipping(false);
    } else if (!fill && !drawn.isEmpty()) {
        painter.setPen(QPen(opaqueColor(fillColor), isSelected ? 3 : 1));
        painter.drawPath(path);
    }
    painter.restore();
    points = origins;

    QList<QRectF> rects;
    if (drawNodes) {
        const QFontMetricsF metrics(QVTXYGraphMainLayerHelper::labelFont());
        for (qsizetype i = 0; i < origins.size(); ++i) {
            const QPointF origin = origins[i];
            // The stored rectangle is moved by mainLayerY into root layer coordinates, while the
            // ellipse is painted at the unshifted origin. Bars store theirs unshifted.
            rects.append(QRectF(QPointF(origin.x(), origin.y() + mainLayerY), nodeSize));
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(opaqueColor(fillColor));
            painter.drawEllipse(QRectF(origin, nodeSize));
            painter.restore();
            if (isSelected || i == selectedBarIndex) {
                const QString text = valueText(values.value(i));
                // The value goes to the lower left of the node: text 30 wide and 12 high for a
                // node origin at (100, 50) lands at (68, 36), before the frame's left and lower
                // edges push it back in.
                QPointF at(origin.x() - (metrics.horizontalAdvance(text) + 2), origin.y() - (metrics.height() + 2));
                if (frame.x() > at.x())
                    at.setX(frame.x() + 2);
                if (frame.y() > at.y())
                    at.setY(frame.y() + 2);
                drawLabelBox(painter, text, at);
            }
        }
        nodeRects = rects;
    } else if (isSelected && !origins.isEmpty() && !label.isEmpty()) {
        const QFontMetricsF metrics(QVTXYGraphMainLayerHelper::labelFont());
        // Without nodes a selected line shows its name once, ending 2 to the left of its last node
        // origin. A label that would rise above the frame's upper edge drops by its own height.
        QPointF at = origins.last() - QPointF(metrics.horizontalAdvance(label) + 2, 0);
        if (at.y() + metrics.height() > frame.bottom())
            at.ry() -= metrics.height();
        drawLabelBox(painter, label, at);
    }
    // The white outline is stroked last, over fill, nodes and labels. It is an open path of its
    // own, so the closing edges of the filled shape stay unlined.
    if (fill && !drawn.isEmpty()) {
        QPainterPath line;
        line.moveTo(drawn.first());
        for (qsizetype i = 1; i < drawn.size(); ++i)
            line.lineTo(drawn[i]);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.85), 1));
        painter.drawPath(line);
        painter.restore();
    }
}
