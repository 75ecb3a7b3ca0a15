#pragma once

#include "QVTXYGraphMainLayerHelper.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <optional>

class QPainter;
class QVTXYGraphContainerViewDataSource;

namespace mirvo {
class UserDefaults;
}

// An XY chart without its window: a line or bar chart of one or more data
// sets over a numeric or date x axis, with an optional header strip, a main
// layer with the axes, a reflection under it at half opacity and a shaded
// layer fading the reflection into the background. It asks its data source
// for data sets and points, selects by click and by key, and paints itself.
// Coordinates are the view's, y up. Main thread only.
class QVTXYGraph
{
public:
    QVTXYGraph();

    QVTXYGraphContainerViewDataSource *delegate() const { return m_delegate; }
    void setDelegate(QVTXYGraphContainerViewDataSource *delegate) { m_delegate = delegate; }

    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &size) { m_size = size; }
    bool drawsHeader = true;
    QString title;
    QString subtitle;
    QColor backgroundColor = Qt::black;
    bool dataSetsDrawNodes = true;
    bool isBarGraph() const { return m_main.isBarGraph(); }
    void setIsBarGraph(bool bars) { m_main.setIsBarGraph(bars); }
    bool drawBarsStacked() const { return m_main.drawBarsStacked; }
    void setDrawBarsStacked(bool stacked) { m_main.drawBarsStacked = stacked; }
    bool useFillColors() const { return m_main.useFillColors; }
    void setUseFillColors(bool fill) { m_main.useFillColors = fill; }
    QVTXYGraphMainLayerHelper &mainLayerHelper() { return m_main; }
    const QVTXYGraphMainLayerHelper &mainLayerHelper() const { return m_main; }

    // The layers in the view (y up).
    QRectF mainLayerFrame() const;
    QRectF reflectionLayerFrame() const;
    QRectF shadedLayerFrame() const;
    static QRectF headerRect(const QSizeF &size) { return QRectF(0, size.height() - 28, size.width(), 28); }

    // Asks the data source for everything again; the selection is dropped.
    void reloadData();
    qsizetype dataSetCount() const { return qsizetype(m_main.dataSets.size()); }
    // The data sets' width as a fraction of the axes while they swipe in.
    void setRevealFraction(double fraction) { m_reveal = fraction; }

    // Draws the whole chart into a painter of the view's coordinates (y down,
    // as widgets paint); records the data sets' hit rectangles.
    void paint(QPainter &painter);

    // Selection by click on the data sets' bars or nodes (the view's point);
    // a line without nodes selects its first data set.
    void mouseDown(const QPointF &point);
    void moveRight();
    void moveLeft();
    void moveDown() { moveRight(); }
    void moveUp() { moveLeft(); }
    // Return: selects the last data set.
    void select();
    qsizetype selectedDataSetIndex() const;

    // The point of the first data set whose strip holds the click: strips
    // reach halfway to their neighbours and the ends to the axes' edges,
    // from the bottom of the axes to the top of the view; none outside.
    std::optional<qsizetype> pointIndexAtClick(const QPointF &point) const;

    // Seconds the data sets take to swipe in; 0.5 written when missing.
    static double layoutDuration(mirvo::UserDefaults &defaults);
    // 3 with Shift held, else the default (1.0 written when missing).
    static double flipAnimationDuration(mirvo::UserDefaults &defaults, bool shiftDown);

private:
    void layoutDataPointsOfDataSets();
    QRectF toView(const QRectF &rect) const;

    QVTXYGraphContainerViewDataSource *m_delegate = nullptr;
    QSizeF m_size = QSizeF(640, 200);
    QVTXYGraphMainLayerHelper m_main;
    QList<QVariant> m_dataSetObjects;
    double m_reveal = 1;
};
