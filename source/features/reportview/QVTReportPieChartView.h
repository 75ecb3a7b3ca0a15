#pragma once

#include "QVTReportPieChartHover.h"

#include <QWidget>

#include <memory>

class QVTReportPieChart;
class QVTReportPieChartGeometry;

// Shows a pie chart and follows the pointer over its slices and legend: the
// slices that react together light up, with the pointing hand, and a click
// on them goes to the chart's data source with this view. The chart must
// outlive the view.
//
// A chart whose slices open anything takes the keys too: Tab reaches it,
// the arrows go round the slices that open, and Return opens the one the
// keys are on, which is lit and marked while the chart has the focus.
class QVTReportPieChartView : public QWidget
{
    Q_OBJECT

public:
    QVTReportPieChartView(QVTReportPieChart *chart, qreal chartDiameter, bool layoutHorizontal,
                          QWidget *parent = nullptr);
    // A view of a laid-out piece, drawn from the piece's own geometry.
    QVTReportPieChartView(QVTReportPieChart *chart, std::shared_ptr<const QVTReportPieChartGeometry> geometry,
                          QWidget *parent = nullptr);
    ~QVTReportPieChartView() override;

    QVTReportPieChart *pieChart() const { return m_chart; }
    qreal chartDiameter() const { return m_chartDiameter; }
    bool layoutHorizontal() const { return m_layoutHorizontal; }
    const std::optional<QSet<quint64>> &activeSlices() const { return m_hover.activeSlices(); }
    void setActiveSlices(const std::optional<QSet<quint64>> &slices);
    const QVTReportPieChartGeometry &chartGeometry();

    // The slice the keys are on; none before the keys first came here.
    const std::optional<quint64> &keySlice() const { return m_keySlice; }
    // To the next slice that opens (clockwise for a positive step); false
    // when there is no other.
    bool moveKeySlice(int step);
    // What a click on the key slice does.
    void openKeySlice();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void pointerMovedTo(QPointF point);
    void showCursor();
    bool takesKeys() const;
    bool opens(quint64 slice) const;
    // The slices lit: the pointer's, else with the focus the key's.
    std::optional<QSet<quint64>> litSlices() const;

    QVTReportPieChart *m_chart = nullptr;
    qreal m_chartDiameter = 0;
    bool m_layoutHorizontal = false;
    std::shared_ptr<const QVTReportPieChartGeometry> m_geometry;
    QVTReportPieChartHover m_hover;
    std::optional<quint64> m_keySlice;
    // The focus came, or the chart was last used, by keys.
    bool m_showsKeys = false;
    QPointF m_lastPointer{-1, -1};
};
