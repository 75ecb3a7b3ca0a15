#pragma once

#include "QVTReportBarChartHover.h"

#include <QWidget>

#include <memory>

class QVTReportBarChart;
class QVTReportBarChartGeometry;

// Shows a bar chart and follows the pointer: the part a click would open
// is outlined, with the pointing hand, and a click on it goes to the
// chart's data source with this view. The chart must outlive the view.
class QVTReportBarChartView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTReportBarChartView(QVTReportBarChart *chart = nullptr, QWidget *parent = nullptr);
    // A view of a laid-out piece, drawn from the piece's own geometry.
    QVTReportBarChartView(QVTReportBarChart *chart, std::shared_ptr<const QVTReportBarChartGeometry> geometry,
                          QWidget *parent = nullptr);
    ~QVTReportBarChartView() override;

    QVTReportBarChart *barChart() const { return m_chart; }
    void setBarChart(QVTReportBarChart *chart);

    const QVTReportBarChartSelection &selection() const { return m_hover.selection(); }
    // Where the parts go at the view's size.
    const QVTReportBarChartGeometry &chartGeometry();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pointerMovedTo(QPointF point);
    void showCursor();

    QVTReportBarChart *m_chart = nullptr;
    std::shared_ptr<const QVTReportBarChartGeometry> m_geometry;
    QVTReportBarChartHover m_hover;
};
