#pragma once

#include "QVTGraphDataSet.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include <memory>
#include <vector>

class QPainter;

// The main layer of an XY chart: axes, tick marks, axis labels and titles,
// the no-data text, and the geometry its data sets read (scale, the x axis's
// position, bar and section widths, the fill areas). All in the layer's own
// coordinates, y up; `bounds` is the layer's size at origin zero.
class QVTXYGraphMainLayerHelper
{
public:
    QVTXYGraphMainLayerHelper();

    // The layer's bounds; set by the chart before every drawing.
    QRectF bounds;

    double conversionFactor = 0;
    double xAxisLocationOnYAxis = 0;
    int numberOfXTickmarks = 4;
    int numberOfYTickmarks = 5;
    double xAxisTickmarkLength = 4;
    double yAxisTickmarkLength = 4;
    QColor xAxisColor = QColor::fromRgbF(0.35, 0.35, 0.35);
    QSizeF axesInsetSize = QSizeF(70, 20);
    QStringList xAxisLabels;
    QStringList yAxisLabels;
    std::vector<std::unique_ptr<QVTGraphDataSet>> dataSets;
    bool drawEnclosingFrame = true;
    bool useFillColors = false;
    bool drawBarsStacked = false;
    QString xAxisTitle;
    QString yAxisTitle;
    // Dates as labels are written in this zone.
    QTimeZone timeZone = QTimeZone::systemTimeZone();

    bool isBarGraph() const { return m_isBarGraph; }
    void setIsBarGraph(bool bars) { m_isBarGraph = bars; }
    double minY() const { return m_minY; }
    double maxY() const { return m_maxY; }
    void setMinY(double value);
    void setMaxY(double value);
    // A number or a QDateTime; null for none.
    const QVariant &minX() const { return m_minX; }
    const QVariant &maxX() const { return m_maxX; }
    void setMinX(const QVariant &value);
    void setMaxX(const QVariant &value);

    static QColor lineColor() { return Qt::white; }
    QRectF axesRect() const;
    QRectF minusAreaRect() const;
    QRectF positiveAreaRect() const;
    double barWidth() const;
    double sectionWidth() const;
    qsizetype barGraphXPositionOffsetForDataSet(const QVTGraphDataSet &dataSet) const;

    void updateYAxisLabels();
    void updateXAxisLabels() { updateXAxisLabelsForTickmarks(numberOfXTickmarks); }
    void updateXAxisLabelsForTickmarks(qsizetype count);

    // What the axes drawing placed, kept from the last pass.
    struct AxesLayout
    {
        QList<double> xTickXs;
        QList<double> yTickYs;
        double lastLabelWidth = 0;
        qsizetype labelEvery = 1;
    };
    // The scale and tick marks for the current bounds and range (also
    // rebuilding a bar chart's x labels); what drawing the axes does first.
    AxesLayout layoutAxes();
    const AxesLayout &lastAxesLayout() const { return m_axes; }

    // Axes, ticks, labels and titles, then the data sets, into a painter whose
    // y grows upwards; `mainLayerY` is the layer's y in the root layer.
    void draw(QPainter &painter, double mainLayerY);
    // Text drawn upright with its box's bottom left at the point.
    static void drawText(QPainter &painter, const QString &text, const QPointF &origin, const QFont &font);

    static QFont labelFont();
    static QString noDataString();

private:
    void drawAxes(QPainter &painter);
    bool hasValues() const;

    bool m_isBarGraph = false;
    double m_minY = 0;
    double m_maxY = 0;
    QVariant m_minX;
    QVariant m_maxX;
    AxesLayout m_axes;
};
