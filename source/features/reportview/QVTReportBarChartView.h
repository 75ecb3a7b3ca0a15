#pragma once

#include "QVTReportBarChartHover.h"

#include <QWidget>

#include <memory>

class QVTReportBarChart;
class QVTReportBarChartGeometry;

// Shows a bar chart and follows the pointer: the part a click would open
// is outlined, with the pointing hand, and a click on it goes to the
// chart's data source with this view. The chart must outlive the view.
//
// A chart whose bars open anything takes the keys too: Tab reaches it, Left
// and Right go from bar to bar, Up and Down through the segments of a bar
// where a segment opens on its own, and Return opens what the keys are on,
// outlined and marked while the chart has the focus.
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

    // What the keys are on; of type None before the keys first came here.
    const QVTReportBarChartSelection &keySelection() const { return m_keySelection; }
    // To the next bar that opens (right for a positive step), or within a
    // bar to the next segment up (positive) or down; false when none.
    bool moveKeyBar(int step);
    bool moveKeySegment(int step);
    // What a click on the key's bar or segment does.
    void openKeySelection();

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
    // The selection a click on the item's segment of the group makes; None
    // for a segment that is not drawn or opens nothing.
    QVTReportBarChartSelection selectionAt(quint64 item, quint64 group);
    // The first segment of the group that opens, from the bottom item up.
    QVTReportBarChartSelection firstSelectionOfGroup(quint64 group);
    QRectF frameOfSelection(const QVTReportBarChartSelection &selection);
    void keySelectionChanged();

    QVTReportBarChart *m_chart = nullptr;
    std::shared_ptr<const QVTReportBarChartGeometry> m_geometry;
    QVTReportBarChartHover m_hover;
    QVTReportBarChartSelection m_keySelection;
    // The focus came, or the chart was last used, by keys.
    bool m_showsKeys = false;
    QPointF m_lastPointer{-1, -1};
};
