#pragma once

#include "QVTHiLoCloseDataPoint.h"
#include "QVTHiLoCloseGraphSectionInfo.h"
#include "structures/QVTFMathematicalAxis.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <memory>

class QVTHiLoCloseGraphDataSource;
class QVTHiLoCloseGraphDelegate;
class QVTHiLoCloseGraphModel;
class QVTHiLoCloseGraphRulerView;

// The securities view's price chart: one bar per price from low to high with
// an opening tick to the left and a closing tick to the right, over
// alternately shaded month bands, 10 points a price, scrolling sideways in a
// QVTHiLoCloseGraphScrollArea whose left margin holds the price ruler. One
// price is selected; clicks, drags and the arrow keys move the selection and
// the delegate hears of every change. The graph keeps a copy of its data
// source's numbers until the next reload.
//
// Set up:
//     auto *area = new QVTHiLoCloseGraphScrollArea(parent);
//     auto *graph = new QVTHiLoCloseGraph;
//     area->setWidget(graph);
//     graph->installRuler();
//     graph->setDataSource(owner); graph->setDelegate(owner);
//     graph->reloadData();
class QVTHiLoCloseGraph : public QWidget
{
    Q_OBJECT

public:
    static constexpr double DATA_POINT_WIDTH = 10.0;

    explicit QVTHiLoCloseGraph(QWidget *parent = nullptr);
    ~QVTHiLoCloseGraph() override;

    // Neither is owned.
    QVTHiLoCloseGraphDataSource *dataSource() const;
    void setDataSource(QVTHiLoCloseGraphDataSource *dataSource);
    QVTHiLoCloseGraphDelegate *delegate() const;
    void setDelegate(QVTHiLoCloseGraphDelegate *delegate);

    // Fetches everything again; call it whenever the data changed.
    void reloadData();

    // -1 means none; a new graph starts at 1.
    qint64 selectedIndex() const;
    // Scrolls the selection into view and tells the delegate, unless the
    // index is the one selected.
    void setSelectedIndex(qint64 index);

    const QList<QVTHiLoCloseDataPoint> &dataPoints() const;
    const QList<QVTHiLoCloseGraphSectionInfo> &sectionInfos() const;
    const QVTFMathematicalAxis &verticalAxis() const;
    double dynamicDataPointWidth() const;
    // Where the selection bar was last drawn, in the graph's y-up
    // coordinates; (0, 0) until first drawn.
    QPointF selectionBarOrigin() const;

    // Makes the price ruler the vertical ruler of the enclosing
    // QVTHiLoCloseGraphScrollArea (the graph must be that area's widget);
    // false when there is none.
    bool installRuler();
    QVTHiLoCloseGraphRulerView *rulerView() const;

    // The graph's rules, shared with the ruler.
    const QVTHiLoCloseGraphModel &model() const;

public Q_SLOTS:
    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class Host;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<QVTHiLoCloseGraphModel> m_model;
    QVTHiLoCloseGraphRulerView *m_rulerView = nullptr;
};
