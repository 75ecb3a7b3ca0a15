#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QVTXYGraphMainLayerHelper;

// One data set of an XY chart, drawn as bars or as a line with optional
// nodes, filled areas and value labels, in the main layer's coordinates (y
// up). It reads the chart's scale from its main layer helper and keeps the
// hit rectangles of its last drawing. Values are read as 32-bit floats for
// all geometry, as the chart has always drawn them.
class QVTGraphDataSet
{
public:
    QList<float> values;
    QString label;
    QColor lineColor = QColor::fromRgbF(0.5, 0.5, 0.5);
    QColor fillColor = Qt::red;
    QColor positiveFillColor = QColor::fromRgbF(0, 0.32, 0, 0.1);
    QColor negativeFillColor = QColor::fromRgbF(0.76, 0.08, 0.08, 0.1);
    QSizeF nodeSize = QSizeF(6, 6);
    bool drawNodes = true;
    bool isSelected = false;
    qsizetype selectedBarIndex = -1;
    // The axes rectangle it draws in (narrower while it swipes in).
    QRectF frame;
    // Whether it is drawn: a data set without an x or a y value stays in the
    // chart's list but is not.
    bool isInLayer = false;
    // From the last drawing: bar rectangles (main layer coordinates) or node
    // rectangles, and the node origins of a line.
    QList<QRectF> nodeRects;
    QList<QPointF> points;

    QRectF barRectForValue(double value, qsizetype index, const QVTXYGraphMainLayerHelper &main) const;
    QList<QRectF> barRects(const QVTXYGraphMainLayerHelper &main) const;
    // The line's points, evenly spaced by index from the left edge to the right.
    QList<QPointF> pointsToDraw(const QVTXYGraphMainLayerHelper &main) const;
    // Draws and records the hit rectangles and points; `mainLayerY` is the
    // main layer's y in the root layer, for the node rectangles.
    void draw(QPainter &painter, const QVTXYGraphMainLayerHelper &main, double mainLayerY);

private:
    void drawBars(QPainter &painter, const QVTXYGraphMainLayerHelper &main);
    void drawLine(QPainter &painter, const QVTXYGraphMainLayerHelper &main, double mainLayerY);
    void drawLabelBox(QPainter &painter, const QString &text, const QPointF &origin) const;
};
