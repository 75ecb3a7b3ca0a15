#pragma once

#include "QVTReportLineChartViewDetailInfo.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

class QObject;
class QVTReportLineChart;
class QVTReportLineChartGeometry;

// The interactive layer of a line chart view without the view: the
// indicator the user drags along the points, the detail box of every line
// at it and their placement, and what presses, drags and releases do. The
// view hands it the mouse and draws what it holds.
class QVTReportLineChartIndicator
{
public:
    static constexpr qsizetype kNoBox = -1;

    // The stored x; while not yet placed, the x of the chart's initial point
    // (-1 without one), stored without telling the data source.
    double indicatorXLocation(QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry);
    // Clamps x into the plot; a move tells the chart the point under the
    // indicator once. Answers whether the indicator moved.
    bool setIndicatorXLocation(QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry, double x);

    // The box below the plot showing the point's label, kept inside the plot's width.
    static QRectF indicatorTitleFrameForXLocation(const QVTReportLineChartGeometry &geometry, double x);
    QPainterPath indicatorTitleArea(const QVTReportLineChartGeometry &geometry, double x) const;
    static QPainterPath indicatorKnob(const QVTReportLineChartGeometry &geometry, double x);
    // Somewhat larger than what is drawn, so the indicator is easy to grab.
    QPainterPath dragArea(const QVTReportLineChartGeometry &geometry, double x) const;

    const std::vector<QVTReportLineChartViewDetailInfo> &detailDisplayInfos() const { return m_boxes; }
    // Fills one box per line for the group under x; false when x is off the plot.
    bool fillDetailInfosForXPoistion(QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry,
                                     double x);
    // Right of the indicator when they fit, else left; in two columns when
    // too tall for the plot; spread with even overlap when even that fails.
    static void positionDetailDisplayInfos(std::vector<QVTReportLineChartViewDetailInfo *> boxes,
                                           const QRectF &graphFrame);
    static void verticallyLayoutDetialDisplayInfos(const std::vector<QVTReportLineChartViewDetailInfo *> &boxes,
                                                   const QRectF &graphFrame, double neededHeight);
    // Fills and places the boxes for the indicator where it stands.
    bool layoutDetailsForIndicator(QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry);

    // The first box in line order under the point, or kNoBox.
    qsizetype detailsInfoForPoint(QPointF point) const;
    qsizetype clickedDetails() const { return m_clicked; }
    qsizetype hilightedDetails() const { return m_hilighted; }
    bool isDragingIndicator() const { return m_dragging; }

    // Each answers whether the view has to be drawn again.
    bool mouseDown(QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry, QPointF point);
    bool mouseDragged(QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry, QPointF point);
    bool mouseUp(QVTReportLineChart &chart, QPointF point, QObject *view);
    bool mouseMoved(QVTReportLineChart &chart, QPointF point);
    bool mouseExited();
    // Whether the left-right cursor belongs over the point.
    bool wantsResizeCursorAt(QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry, QPointF point);

private:
    double m_indicatorXLocation = -1;
    std::vector<QVTReportLineChartViewDetailInfo> m_boxes;
    qsizetype m_clicked = kNoBox;
    qsizetype m_hilighted = kNoBox;
    bool m_dragging = false;
};
