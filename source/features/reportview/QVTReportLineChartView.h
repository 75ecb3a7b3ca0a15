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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void showResizeCursor(bool shown);

    QVTReportLineChart &m_chart;
    std::shared_ptr<QVTReportLayoutInfo> m_piece;
    std::optional<QVTReportLineChartGeometry> m_geometry;
    QVTReportLineChartIndicator m_indicator;
    bool m_resizeCursorShown = false;
};
