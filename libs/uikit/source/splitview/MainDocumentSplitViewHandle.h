#pragma once

#include <QSplitterHandle>

class MainDocumentSplitView;

// The divider of a MainDocumentSplitView: a thin light-grey line whose drags
// go through the split view's clamping and snapping hooks.
class MainDocumentSplitViewHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    MainDocumentSplitViewHandle(Qt::Orientation orientation, MainDocumentSplitView *parent);

    // Moves the divider as a drag to `position` would, clamped by the hook.
    void dragTo(int position);
    // Ends a drag: the snapping hook may move the divider once more.
    void endDrag();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    MainDocumentSplitView *splitView() const;
    int pick(const QPoint &point) const;
    int currentPosition() const;

    int m_mouseOffset = 0;
    bool m_pressed = false;
};
