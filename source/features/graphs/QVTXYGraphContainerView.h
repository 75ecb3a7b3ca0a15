#pragma once

#include "QVTXYGraph.h"

#include <QWidget>

class QVariantAnimation;

// Shows an XY graph and hands it clicks and keys; after every reload its data
// sets swipe in from the left over the layout duration.
class QVTXYGraphContainerView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTXYGraphContainerView(QWidget *parent = nullptr);
    ~QVTXYGraphContainerView() override;

    QVTXYGraph &graph() { return m_graph; }
    const QVTXYGraph &graph() const { return m_graph; }
    QVTXYGraphContainerViewDataSource *delegate() const { return m_graph.delegate(); }
    void setDelegate(QVTXYGraphContainerViewDataSource *delegate) { m_graph.setDelegate(delegate); }

    virtual void reloadData();
    bool isAnimating() const;

    QSize sizeHint() const override { return {640, 140}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QPointF yUp(const QPointF &point) const { return QPointF(point.x(), height() - point.y()); }

    QVTXYGraph m_graph;

private:
    QVariantAnimation *m_swipe = nullptr;
};

// The position graph under the register's cover flow: a filled running
// balance without header or nodes; a click selects the card whose point lies
// under it, keys go to the cover flow.
class CoverFlowXYGraph : public QVTXYGraphContainerView
{
    Q_OBJECT

public:
    explicit CoverFlowXYGraph(QWidget *parent = nullptr);

    // Not owned.
    void setCoverFlowController(class QVTCoverFlowController *controller) { m_coverFlowController = controller; }
    qint64 currentPosition() const { return m_currentPosition; }
    void setCurrentPosition(qint64 position) { m_currentPosition = position; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class QVTCoverFlowController *m_coverFlowController = nullptr;
    qint64 m_currentPosition = 0;
};
