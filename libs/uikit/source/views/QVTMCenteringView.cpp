/*
 * Shows one content view centred and zoomed without changing its real size. A graphics effect on
 * the content draws it at 1 / m_scale, while the widget itself keeps its full geometry, so Qt's
 * own hit testing no longer matches the picture; at any scale but (1, 1) the content is therefore
 * made transparent to the mouse and this view converts and resends the events. Resizes of the
 * content and of the parent arrive through an event filter. Layout runs in a fixed order: the
 * scale is applied, this view is resized, then the content is placed, as the placing reads this
 * view's size.
 */
#include "views/QVTMCenteringView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

// Draws the content view shrunk or grown by the centering view's scale,
// from the content's top left corner.
class QVTMCenteringViewScaleEffect : public QGraphicsEffect
{
public:
    explicit QVTMCenteringViewScaleEffect(QObject *parent)
        : QGraphicsEffect(parent)
    {
    }

    void setFactor(const QSizeF &factor)
    {
        m_factor = factor;
        // The result of boundingRectFor depends on the factor, so Qt has to be told that it
        // changed; otherwise the old area would still be used for repainting.
        updateBoundingRect();
        update();
    }

    QRectF boundingRectFor(const QRectF &sourceRect) const override
    {
        // The top left corner stays put and only the size changes, matching what draw paints: a
        // 200 by 100 source at factor 0.5 covers 100 by 50.
        return QRectF(sourceRect.topLeft(),
                      QSizeF(sourceRect.width() * m_factor.width(), sourceRect.height() * m_factor.height()));
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        // The pixmap's size is in device pixels, while the painter works in logical ones: 200
        // pixels at a ratio of 2 are 100 logical, which a factor of 0.5 draws 50 wide.
        const QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(QRectF(QPointF(offset),
                                   QSizeF(logical.width() * m_factor.width(), logical.height() * m_factor.height())),
                            pixmap, QRectF(pixmap.rect()));
        painter->restore();
    }

private:
    QSizeF m_factor {1, 1};
};

QVTMCenteringView::QVTMCenteringView(QWidget *parent)
    : QWidget(parent)
{
    // Hover over scaled content reaches its views through this one.
    setMouseTracking(true);
    // A parent passed to the base constructor is not reported to this class's event(), so it is
    // picked up here.
    watchParent();
}

QVTMCenteringView::~QVTMCenteringView()
{
    // Both pointers are QPointers and turn null when their widget is destroyed first.
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    if (m_viewToCenter)
        m_viewToCenter->removeEventFilter(this);
}

void QVTMCenteringView::setViewToCenter(QWidget *view)
{
    if (view == m_viewToCenter)
        return;
    if (m_viewToCenter) {
        m_viewToCenter->removeEventFilter(this);
        // Only this view's own effect is taken off, not one that someone else has set since. Qt
        // deletes an effect that is removed, which also clears m_effect, so the next content gets
        // a new one.
        if (m_effect && m_viewToCenter->graphicsEffect() == m_effect) {
            m_viewToCenter->setGraphicsEffect(nullptr);
            m_viewToCenter->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        }
    }
    m_viewToCenter = view;
    if (!view)
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    // From here on a resize of the content lays everything out again through eventFilter.
    view->installEventFilter(this);
    applyScaleToContent();
    // Qt hides a widget when its parent changes, so it has to be shown again.
    view->show();
    updateFrameViewFromCenterView();
    centerView();
}

QColor QVTMCenteringView::backgroundColor() const
{
    if (const QWidget *parent = parentWidget())
        return parent->palette().color(parent->backgroundRole());
    return Qt::white;
}

void QVTMCenteringView::setScale(const QSizeF &scale)
{
    // Written as negated comparisons so that NaN is refused too. The scale is a divisor
    // throughout, so zero must never be stored.
    if (!(scale.width() > 0) || !(scale.height() > 0) || scale == m_scale)
        return;
    m_scale = scale;
    applyScaleToContent();
    updateFrameViewFromCenterView();
    centerView();
    update();
}

void QVTMCenteringView::applyScaleToContent()
{
    if (!m_viewToCenter)
        return;
    const bool scaled = m_scale != QSizeF(1, 1);
    // Unscaled content needs no help: the effect goes, and the content takes its mouse events
    // directly from Qt again.
    if (!scaled) {
        if (m_effect && m_viewToCenter->graphicsEffect() == m_effect)
            m_viewToCenter->setGraphicsEffect(nullptr);
        m_viewToCenter->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        return;
    }
    // An effect is made only when the content does not carry ours already; later scale changes
    // just update its factor. The content owns it.
    if (!m_effect || m_viewToCenter->graphicsEffect() != m_effect) {
        m_effect = new QVTMCenteringViewScaleEffect(m_viewToCenter);
        m_viewToCenter->setGraphicsEffect(m_effect);
    }
    // The scale counts units per pixel, so drawing uses its inverse: a scale of 2 draws at a
    // factor of 0.5.
    m_effect->setFactor(QSizeF(1 / m_scale.width(), 1 / m_scale.height()));
    m_viewToCenter->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

QPointF QVTMCenteringView::mapToContent(const QPointF &point) const
{
    if (!m_viewToCenter)
        return point;
    // The content's position is in this view's pixels, so it is subtracted before scaling. With
    // the content at (50, 20) and a scale of 2, the point (60, 30) becomes (10, 10) and then (20,
    // 20).
    const QPointF fromOrigin = point - QPointF(m_viewToCenter->pos());
    return QPointF(fromOrigin.x() * m_scale.width(), fromOrigin.y() * m_scale.height());
}

QRectF QVTMCenteringView::mapRectFromContent(const QRectF &rect) const
{
    if (!m_viewToCenter)
        return rect;
    // The inverse of mapToContent: divide first, then add the position. With the content at x 50
    // and a scale of 2, x 20 comes out at 60.
    const QPointF origin(m_viewToCenter->pos());
    return QRectF(origin + QPointF(rect.x() / m_scale.width(), rect.y() / m_scale.height()),
                  QSizeF(rect.width() / m_scale.width(), rect.height() / m_scale.height()));
}

QWidget *QVTMCenteringView::targetForContentPoint(const QPointF &local) const
{
    // While a button is held the view that took the press keeps the mouse,
    // as Qt's own grab does.
    if (m_mouseGrabber)
        return m_mouseGrabber;
    if (!m_viewToCenter || !QRectF(m_viewToCenter->rect()).contains(local))
        return nullptr;
    // childAt finds nothing where the content has no child at that point; the content itself is
    // the target then.
    QWidget *child = m_viewToCenter->childAt(local.toPoint());
    return child ? child : m_viewToCenter.data();
}

void QVTMCenteringView::setHoveredWidget(QWidget *widget, const QPointF &local, QMouseEvent *event)
{
    if (widget == m_hoveredWidget)
        return;
    // Leave from the innermost view outwards, enter from the outermost in,
    // only for the views the pointer really left or entered.
    QList<QWidget *> left;
    for (QWidget *w = m_hoveredWidget; w && w != this; w = w->parentWidget())
        left.append(w);
    QList<QWidget *> entered;
    for (QWidget *w = widget; w && w != this; w = w->parentWidget())
        entered.prepend(w);
    // The outermost view is last in one list and first in the other, so shared ancestors are
    // stripped from those ends. Going from content > A > x to content > B leaves x and A, then
    // enters B; the content gets neither event.
    while (!left.isEmpty() && !entered.isEmpty() && left.constLast() == entered.constFirst()) {
        left.removeLast();
        entered.removeFirst();
    }
    // Stored before any event is sent, so a handler that leads back here compares against the new
    // view.
    m_hoveredWidget = widget;
    for (QWidget *w : left) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
    }
    for (QWidget *w : entered) {
        const QPointF at = w->mapFrom(m_viewToCenter, local);
        QEnterEvent enter(at, event ? event->scenePosition() : at, event ? event->globalPosition() : at);
        QCoreApplication::sendEvent(w, &enter);
    }
}

void QVTMCenteringView::forwardMouseEvent(QMouseEvent *event)
{
    // An event that the content ignores travels up its parents to this view; the flag keeps it
    // from being sent down again without end. Ignoring it lets it go on to this view's own
    // parents.
    if (!m_viewToCenter || m_scale == QSizeF(1, 1) || m_forwardingMouseEvent) {
        event->ignore();
        return;
    }
    const QPointF local = mapToContent(event->position());
    QWidget *target = targetForContentPoint(local);
    // Hover stays frozen while a button is held, since the target is then the grabber wherever the
    // pointer is.
    if (event->type() == QEvent::MouseMove && !m_mouseGrabber)
        setHoveredWidget(target, local, event);
    if (!target) {
        event->ignore();
        return;
    }
    const QPointF at = target == m_viewToCenter ? local : QPointF(target->mapFrom(m_viewToCenter, local));
    QMouseEvent forwarded(event->type(), at, event->scenePosition(), event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers(), event->pointingDevice());
    forwarded.setTimestamp(event->timestamp());
    // Set before sending, so that the moves and the release that follow go to the same view even
    // outside its area.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        m_mouseGrabber = target;
    // The handler may delete the target, so it is looked at afterwards only through this guard.
    QPointer<QWidget> guard(target);
    m_forwardingMouseEvent = true;
    QCoreApplication::sendEvent(target, &forwarded);
    m_forwardingMouseEvent = false;
    // On a release, buttons() holds those still down. With left and right pressed, releasing one
    // keeps the grab and releasing the other ends it.
    if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton)
        m_mouseGrabber = nullptr;
    // The drawn content shows the cursor of the view under the pointer.
    if (guard)
        setCursor(guard->cursor());
    else
        unsetCursor();
    // Passes the content's answer on, so that an event it ignored still reaches this view's
    // parents.
    event->setAccepted(forwarded.isAccepted());
}

void QVTMCenteringView::leaveEvent(QEvent *event)
{
    // Leaving this view during a drag sends the content no leave events.
    if (!m_mouseGrabber)
        setHoveredWidget(nullptr, QPointF(), nullptr);
    QWidget::leaveEvent(event);
}

void QVTMCenteringView::mousePressEvent(QMouseEvent *event)
{
    forwardMouseEvent(event);
}

void QVTMCenteringView::mouseReleaseEvent(QMouseEvent *event)
{
    forwardMouseEvent(event);
}

void QVTMCenteringView::mouseDoubleClickEvent(QMouseEvent *event)
{
    forwardMouseEvent(event);
}

void QVTMCenteringView::mouseMoveEvent(QMouseEvent *event)
{
    forwardMouseEvent(event);
}

QPointF QVTMCenteringView::centeredOrigin(const QSizeF &boundsSize, const QSizeF &contentSize)
{
    const auto part = [](qreal bounds, qreal content) {
        // Bounds of 101 and content of 50 give floor(25.5) = 25; content of 120 in bounds of 100
        // gives 0, so its start stays reachable by scrolling.
        return content < bounds ? std::floor((bounds - content) * 0.5) : 0.0;
    };
    return QPointF(part(boundsSize.width(), contentSize.width()), part(boundsSize.height(), contentSize.height()));
}

void QVTMCenteringView::centerView()
{
    if (!m_viewToCenter)
        return;
    // At a scale of 2, a view 300 pixels wide spans 600 units. Content of 200 units gets the
    // origin 200, which is pixel 100; drawn 100 wide, it has 100 free on either side.
    const QSizeF boundsInUnits(width() * m_scale.width(), height() * m_scale.height());
    m_contentOrigin = centeredOrigin(boundsInUnits, QSizeF(m_viewToCenter->size()));
    m_viewToCenter->move(QPoint(int(std::floor(m_contentOrigin.x() / m_scale.width())),
                                int(std::floor(m_contentOrigin.y() / m_scale.height()))));
}

QSizeF QVTMCenteringView::contentSizeInParentUnits() const
{
    if (!m_viewToCenter)
        return QSizeF(0, 0);
    return QSizeF(m_viewToCenter->width() / m_scale.width(), m_viewToCenter->height() / m_scale.height());
}

void QVTMCenteringView::updateFrameViewFromCenterView()
{
    const QSizeF content = contentSizeInParentUnits();
    // Without a parent the view's own size is the minimum, so it can grow but not shrink.
    const QSize visible = parentWidget() ? parentWidget()->size() : size();
    // Rounded up so that no fraction of the content is cut off: 301 units at a scale of 2 need 151
    // pixels.
    resize(int(std::ceil(std::max(content.width(), qreal(visible.width())))),
           int(std::ceil(std::max(content.height(), qreal(visible.height())))));
}

bool QVTMCenteringView::event(QEvent *event)
{
    // The filter has to move along to the new parent, or its resizes would go unnoticed.
    if (event->type() == QEvent::ParentChange)
        watchParent();
    return QWidget::event(event);
}

bool QVTMCenteringView::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed, not consumed: the event goes on to the widget it was meant for.
    if (event->type() == QEvent::Resize && (watched == m_viewToCenter || watched == m_watchedParent)) {
        updateFrameViewFromCenterView();
        centerView();
    }
    return QWidget::eventFilter(watched, event);
}

void QVTMCenteringView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    centerView();
}

void QVTMCenteringView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), backgroundColor());
}

void QVTMCenteringView::watchParent()
{
    // Does nothing for the same parent, so repeated calls are harmless.
    if (m_watchedParent == parentWidget())
        return;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (m_watchedParent)
        m_watchedParent->installEventFilter(this);
}
