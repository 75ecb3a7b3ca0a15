#pragma once

#include <QPointer>
#include <QSizeF>
#include <QWidget>

class QVTMCenteringViewScaleEffect;

// The document view of a scroll area that keeps one content view centred
// while it is smaller than the visible area, grows to the content's size
// when it is larger (so the area scrolls), and zooms the content.
//
// Its units are the content's: at a scale of (2, 2) the view is twice as
// many units wide as it has pixels, and the content is drawn at half size.
// While scaled, the mouse reaches the drawn content at its own coordinates:
// presses, releases, moves, enter and leave go to the innermost view of the
// content under the pointer (the one that took a press keeps the mouse until
// its release), so every part of the content takes its events at any scale.
class QVTMCenteringView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTMCenteringView(QWidget *parent = nullptr);
    ~QVTMCenteringView() override;

    // The content view, a child of this view (made one when it is not);
    // not owned beyond that. Its size changes are followed.
    QWidget *viewToCenter() const { return m_viewToCenter; }
    void setViewToCenter(QWidget *view);

    // The parent's background (a scroll area's viewport), else white.
    QColor backgroundColor() const;

    // This view's units per pixel of its parent: (1, 1) unscaled.
    QSizeF scale() const { return m_scale; }
    // Non-positive components are refused.
    void setScale(const QSizeF &scale);

    // Where a point of this view lies in the content's own coordinates.
    QPointF mapToContent(const QPointF &point) const;
    // Where a rectangle of the content's own coordinates is drawn in this view.
    QRectF mapRectFromContent(const QRectF &rect) const;

    // The content's origin in this view's units.
    QPointF contentOrigin() const { return m_contentOrigin; }
    // Where content of `contentSize` sits in bounds of `boundsSize`, both in
    // the same units: centred and rounded down, at 0 where it does not fit.
    static QPointF centeredOrigin(const QSizeF &boundsSize, const QSizeF &contentSize);

    // Places the content at the centred origin; it keeps its size.
    void centerView();
    // Sizes this view to the larger of the content (in the parent's units)
    // and the parent's visible area.
    void updateFrameViewFromCenterView();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void watchParent();
    void applyScaleToContent();
    // While scaled the content is drawn smaller or larger than it is, so the
    // mouse reaches it through this view, at the content's own coordinates.
    void forwardMouseEvent(QMouseEvent *event);
    QWidget *targetForContentPoint(const QPointF &local) const;
    void setHoveredWidget(QWidget *widget, const QPointF &local, QMouseEvent *event);
    QSizeF contentSizeInParentUnits() const;

    QPointer<QWidget> m_viewToCenter;
    QPointer<QWidget> m_watchedParent;
    QPointer<QVTMCenteringViewScaleEffect> m_effect;
    QPointer<QWidget> m_mouseGrabber;
    QPointer<QWidget> m_hoveredWidget;
    QSizeF m_scale {1, 1};
    QPointF m_contentOrigin;
    // A forwarded event the content ignores comes back up to this view.
    bool m_forwardingMouseEvent = false;
};
