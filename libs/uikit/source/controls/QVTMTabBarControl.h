#pragma once

#include "controls/PSMUnifiedGradientTabStyle.h"

#include <QList>
#include <QTabBar>

// The program's row of tabs: the unified gradient look, no closing and no
// dragging of tabs. A tab may show a count (in a capsule) and a progress
// indicator beside its title.
class QVTMTabBarControl : public QTabBar
{
    Q_OBJECT

public:
    explicit QVTMTabBarControl(QWidget *parent = nullptr);

    const PSMUnifiedGradientTabStyle &tabStyle() const { return m_style; }
    // The style chosen by name; only "UnifiedGradient" is known.
    bool setStyleNamed(const QString &name);

    void setTabObjectCount(int index, int count);
    int tabObjectCount(int index) const;
    void setTabIndicatorVisible(int index, bool visible);
    bool tabIndicatorVisible(int index) const;

    // The frame a tab gets before layout: at the left margin, 22 high
    // along the bottom, as wide as the tabs may be.
    QRectF genericCellRect() const;
    qreal availableCellWidth() const;
    // The style's description of a tab as it is now.
    PSMTabCellDescription cellDescription(int index) const;

    QSize sizeHint() const override;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct TabExtras
    {
        int count = 0;
        bool indicatorVisible = false;
    };

    PSMUnifiedGradientTabStyle m_style;
    QList<TabExtras> m_extras;
    int m_hoveredIndex = -1;
};
