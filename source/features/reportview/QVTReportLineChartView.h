#pragma once

#include "QVTReportLineChartGeometry.h"
#include "QVTReportLineChartIndicator.h"

#include <QWidget>

#include <memory>
#include <optional>

class QVTReportLayoutInfo;
class QVTReportLineChart;

// Shows a laid-out line chart and lets the user drag its indicator along
// the points; a click on a detail box goes to the chart's data source with
// this view. Exactly the piece's size.
//
// A chart whose detail boxes open anything takes the keys too: Tab reaches
// it, Left and Right move the indicator a step, Up and Down go from box to
// box, and Return opens the box the keys are on, marked while they are used.
class QVTReportLineChartView : public QWidget
{
    Q_OBJECT

public:
    // The chart must outlive the view.
    QVTReportLineChartView(QVTReportLineChart &chart, std::shared_ptr<QVTReportLayoutInfo> piece,
                           QWidget *parent = nullptr);

    QVTReportLineChart &lineChart() const { return m_chart; }
    const QVTReportLineChartGeometry &geometry();
    QVTReportLineChartIndicator &indicator() { return m_indicator; }

    double indicatorXLocation();
    void setIndicatorXLocation(double x);

    // The detail box the keys are on, by its index at the indicator.
    qsizetype keyBox() const { return m_keyBox; }
    // The indicator a step of the x axis on (right for a positive step);
    // false at the end.
    bool moveIndicatorByKeys(int step);
    // What a click on the key's detail box does; false without one.
    bool openKeyBox();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The boxes at the indicator where it stands.
    const std::vector<QVTReportLineChartViewDetailInfo> &boxes();

    void showResizeCursor(bool shown);

    QVTReportLineChart &m_chart;
    std::shared_ptr<QVTReportLayoutInfo> m_piece;
    std::optional<QVTReportLineChartGeometry> m_geometry;
    QVTReportLineChartIndicator m_indicator;
    bool m_resizeCursorShown = false;
    qsizetype m_keyBox = 0;
    // The focus came, or the chart was last used, by keys.
    bool m_showsKeys = false;
};
