#pragma once

#include <QPointer>
#include <QWidget>

class QVTHiLoCloseGraph;

// The price ruler beside the graph: the graph's vertical axis with a tick
// and a two-decimal label at every step, the labelled span inset 15 points
// at top and bottom.
class QVTHiLoCloseGraphRulerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRuleThickness = 40;

    explicit QVTHiLoCloseGraphRulerView(QWidget *parent = nullptr);

    // Not owned.
    QVTHiLoCloseGraph *graphView() const { return m_graphView; }
    void setGraphView(QVTHiLoCloseGraph *graph);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QVTHiLoCloseGraph> m_graphView;
};
