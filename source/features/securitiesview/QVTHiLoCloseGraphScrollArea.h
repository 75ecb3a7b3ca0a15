#pragma once

#include <QPointer>
#include <QScrollArea>

// The scroll area that holds the price graph: it scrolls sideways, keeps its
// widget as high as the viewport, and shows a vertical ruler in its left
// viewport margin.
class QVTHiLoCloseGraphScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit QVTHiLoCloseGraphScrollArea(QWidget *parent = nullptr);

    // Becomes a child of the area.
    void setVerticalRulerView(QWidget *ruler);
    QWidget *verticalRulerView() const { return m_ruler; }
    void setHasVerticalRuler(bool has);
    bool hasVerticalRuler() const { return m_hasVerticalRuler; }
    void setRulersVisible(bool visible);
    bool rulersVisible() const { return m_rulersVisible; }
    void setRuleThickness(int thickness);
    int ruleThickness() const { return m_ruleThickness; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateRulerGeometry();
    void fitWidgetHeight();

    QPointer<QWidget> m_ruler;
    bool m_hasVerticalRuler = false;
    bool m_rulersVisible = false;
    int m_ruleThickness = 0;
};
