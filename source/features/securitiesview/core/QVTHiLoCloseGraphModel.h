#pragma once

#include "QVTHiLoCloseDataPoint.h"
#include "QVTHiLoCloseGraphSectionInfo.h"
#include "structures/QVTFMathematicalAxis.h"

#include <QList>
#include <QLocale>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

class QVTHiLoCloseGraph;
class QVTHiLoCloseGraphDataSource;
class QVTHiLoCloseGraphDelegate;
class QVTHiLoCloseGraphHost;

// One price as drawn, in the graph's y-up coordinates: the bar's x and the
// heights of its four prices.
struct QVTHiLoCloseGraphBar
{
    qsizetype index = 0;
    double x = 0;
    double open = 0;
    double close = 0;
    double high = 0;
    double low = 0;
    bool selected = false;
};

// One background band as laid out for a redraw.
struct QVTHiLoCloseGraphBand
{
    qsizetype index = 0;
    double x = 0;
    double width = 0;
    double height = 0;
    // Every second band is filled where it meets the redrawn area.
    bool shaded = false;
    QString title;
    // The title's baseline origin; the title is drawn only when the right
    // end of its baseline lies in the redrawn area.
    QPointF titleOrigin;
    bool drawsTitle = false;
};

// What one redraw of an area draws.
struct QVTHiLoCloseGraphPaint
{
    // The bands near the area, in order: every band that meets it or whose
    // title could reach it (all of them when titles are not bounded).
    QList<QVTHiLoCloseGraphBand> bands;
    // The selection bar runs from its origin up to the redrawn area's top,
    // whether or not the selected price itself is drawn.
    std::optional<QPointF> selectionBarOrigin;
    double selectionBarTop = 0;
    QList<QVTHiLoCloseGraphBar> bars;
};

// One labelled step of the ruler, y in the ruler's y-up coordinates.
struct QVTHiLoCloseGraphRulerTick
{
    double y = 0;
    double value = 0;
    QString label;
};

// The price graph without a widget: the copy of its data source's numbers,
// the vertical axis, the selection and how clicks, drags and arrow keys move
// it, the frame's layout, and where each redraw puts bands, bars and ruler
// ticks. Main thread only; it asks for redisplays and never draws.
class QVTHiLoCloseGraphModel
{
public:
    static constexpr double DATA_POINT_WIDTH = 10.0;
    // The top of the plot stays free for the band titles.
    static constexpr double kTitleStripHeight = 15.0;
    static constexpr double kRulerInset = 15.0;
    static constexpr double kLeftMargin = 2.0;
    static constexpr double kScrollMargin = 8.0;
    static constexpr double kGrabHalfWidth = 5.0;
    static constexpr std::size_t kRequestedStepCount = 5;

    using TitleWidth = std::function<double(const QString &)>;
    static constexpr double kUnboundedWidth = std::numeric_limits<double>::infinity();

    // graph is what the data source and delegate are told (may be null).
    explicit QVTHiLoCloseGraphModel(QVTHiLoCloseGraphHost &host, QVTHiLoCloseGraph *graph = nullptr);

    QVTHiLoCloseGraphDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTHiLoCloseGraphDataSource *dataSource) { m_dataSource = dataSource; }
    QVTHiLoCloseGraphDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTHiLoCloseGraphDelegate *delegate) { m_delegate = delegate; }

    void reloadData();

    qint64 selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(qint64 index);
    // Takes the index as it is, without scrolling or telling the delegate:
    // a graph made with a selection.
    void restoreSelectedIndex(qint64 index) { m_selectedIndex = index; }

    const QList<QVTHiLoCloseDataPoint> &dataPoints() const { return m_dataPoints; }
    const QList<QVTHiLoCloseGraphSectionInfo> &sectionInfos() const { return m_sectionInfos; }
    const QVTFMathematicalAxis &verticalAxis() const { return m_verticalAxis; }
    void setVerticalAxis(const QVTFMathematicalAxis &axis) { m_verticalAxis = axis; }
    double dynamicDataPointWidth() const { return m_dynamicDataPointWidth; }
    void setDynamicDataPointWidth(double width);
    QPointF selectionBarOrigin() const { return m_selectionBarOrigin; }
    void setSelectionBarOrigin(QPointF origin) { m_selectionBarOrigin = origin; }
    bool frameNeedsLayout() const { return m_frameNeedsLayout; }

    // Sizes the frame to the data after a reload; nothing otherwise.
    void updateFrameLayout();

    // Lays out what a redraw of the area draws and remembers where the
    // selection bar went. Without a measure the titles count as 0 wide.
    // With a bound on the width of one character of a title, only titles
    // that could reach the area are measured, so that a long history's
    // thousands of bands cost no text layout.
    QVTHiLoCloseGraphPaint paint(const QRectF &area, const TitleWidth &titleWidth = {},
                                 double maxTitleCharacterWidth = kUnboundedWidth);
    // Every band, as a redraw of the area lays it out.
    QList<QVTHiLoCloseGraphBand> backgroundSectionsInRect(const QRectF &area, const TitleWidth &titleWidth,
                                                          double maxTitleCharacterWidth = kUnboundedWidth) const;
    QList<QVTHiLoCloseGraphBar> dataPointsInRect(const QRectF &area, double boundsHeight) const;

    // The ruler's steps for a ruler of the height, labelled in the locale
    // with two fraction digits.
    QList<QVTHiLoCloseGraphRulerTick> rulerTicks(double rulerHeight, const QLocale &locale) const;
    static QString rulerLabel(double value, const QLocale &locale);

    // Responder actions.
    void moveLeft();
    void moveRight();
    void moveUp() { moveRight(); }
    void moveDown() { moveLeft(); }
    void mouseDown(QPointF location);
    // The first call after a press decides whether the drag follows the
    // pointer; mouseUp ends it.
    void mouseDragged(QPointF location);
    void mouseUp();

private:
    double plotY(double value, double plotHeight) const;
    double bandX(qsizetype index) const;
    QVTHiLoCloseGraphBand band(qsizetype index, const QRectF &area, const TitleWidth &titleWidth,
                               double maxTitleCharacterWidth) const;
    void selectBy(qint64 offset);

    QVTHiLoCloseGraphHost &m_host;
    QVTHiLoCloseGraph *m_graph = nullptr;
    QVTHiLoCloseGraphDataSource *m_dataSource = nullptr;
    QVTHiLoCloseGraphDelegate *m_delegate = nullptr;

    qint64 m_selectedIndex = 1;
    QList<QVTHiLoCloseDataPoint> m_dataPoints;
    QList<QVTHiLoCloseGraphSectionInfo> m_sectionInfos;
    // The number of data points before each band, and after the last one,
    // so that a redraw finds its bands by halving instead of walking them.
    QList<double> m_bandStarts{0};
    qsizetype m_longestTitle = 0;
    QPointF m_selectionBarOrigin;
    QVTFMathematicalAxis m_verticalAxis;
    double m_dynamicDataPointWidth = DATA_POINT_WIDTH;
    bool m_frameNeedsLayout = true;

    enum class DragState { None, Deciding, Following, Ignoring };
    DragState m_dragState = DragState::None;
    QPointF m_lastDragLocation;
    double m_dragOffset = 0;
};
