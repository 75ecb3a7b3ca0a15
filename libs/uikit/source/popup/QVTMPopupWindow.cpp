/*
 * Shows a content view in a frameless window with an arrow towards a given point, and opens it
 * with a short growing animation. Changes of size or place end in redisplay(), which computes the
 * placement in updateGeometry() and then draws the background from it; changes of colour redraw
 * the background alone. m_resizing and m_animationStage hold back the layouts that the window's
 * own geometry changes would start. popup() swaps the content for a bitmap, runStage() and
 * stageFinished() scale it through three stages, and cleanupAndRestoreViews() brings the real
 * content back.
 */
#include "popup/QVTMPopupWindow.h"

#include "popup/QVTMWindowTranslucency.h"

#include <QAction>
#include <QBitmap>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr Qt::WindowFlags kPopupWindowFlags = Qt::Tool | Qt::FramelessWindowHint;

// Rounds the size by itself instead of rounding the edges, so the size does not vary with the
// position. With x 10.4 and width 20.4 the width is 20; rounded edges 10 and 31 would make it 21.
QRect integralFrame(const QRectF &frame)
{
    return QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height()));
}

} // namespace

QVTMPopupWindow::QVTMPopupWindow(QWidget *view, const QPointF &point, QWidget *window, int side, float distance)
    : QWidget(nullptr, kPopupWindowFlags)
{
    setUp(view, point, window, side, distance, true);
}

QVTMPopupWindow::QVTMPopupWindow(const QRectF &contentRect, const QPointF &point, QWidget *window, int side,
                                 float distance)
    : QWidget(nullptr, kPopupWindowFlags)
{
    // Set before setUp(), whose layout takes its size from here while there is no view.
    m_fixedContentSize = contentRect.size();
    setUp(nullptr, point, window, side, distance, false);
}

QVTMPopupWindow::QVTMPopupWindow()
    : QWidget(nullptr, kPopupWindowFlags)
{
    setUp(nullptr, QPointF(), nullptr, QVTMPositionAutomatic, 10.0f, false);
}

QVTMPopupWindow::~QVTMPopupWindow()
{
    watchParent(nullptr);
}

void QVTMPopupWindow::setUp(QWidget *view, const QPointF &point, QWidget *window, int side, float distance,
                            bool resolve)
{
    // Comes first because translucency has to be chosen before the native window exists.
    chooseTranslucency();
    setWindowOpacity(1.0);
    m_fillColor = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.75f);
    m_point = point;
    m_distance = distance;
    m_side = side;
    // Has to precede the choice of side and the layout, as both map the point through this window.
    setParentWindow(window);
    if (view) {
        m_view = view;
        // setParent() hides a widget, which is why show() follows. The event filter lets the
        // pop-up follow later size changes of the view.
        view->setParent(this);
        view->installEventFilter(this);
        view->show();
    }
    // Resolved after the view is in place, since the best side depends on the content's size.
    // Without `resolve` the side goes to the layout as given.
    if (resolve && m_side == QVTMPositionAutomatic)
        m_side = bestSideForAutomaticPosition();
    redisplay();
}

void QVTMPopupWindow::setContentView(QWidget *view)
{
    if (view == m_view)
        return;
    m_view = view;
    if (view) {
        view->setParent(this);
        view->installEventFilter(this);
        view->show();
    }
    redisplay();
}

void QVTMPopupWindow::setParentWindow(QWidget *window)
{
    // The second half catches a widget that has moved to another top-level window since: `window`
    // is the same, but the pop-up's parent has to change.
    if (window == m_window && (!window || parentWidget() == window->window()))
        return;
    // Remembered because setParent() hides the pop-up, even one that was open.
    const bool wasVisible = isVisible();
    m_window = window;
    // A tool window of the parent's top-level window stays in front of it.
    setParent(window ? window->window() : nullptr, kPopupWindowFlags);
    watchParent(window);
    if (wasVisible)
        show();
}

// Watches the given widget and its top-level window, because moving the top-level window sends no
// move event to a widget inside it. The former pair is released first; the guarded pointers skip
// widgets that are already gone.
void QVTMPopupWindow::watchParent(QWidget *window)
{
    for (const QPointer<QWidget> &old : {m_watchedWindow, m_watchedTopLevel}) {
        if (old)
            old->removeEventFilter(this);
    }
    m_watchedWindow = window;
    m_watchedTopLevel = window ? window->window() : nullptr;
    if (m_watchedWindow)
        m_watchedWindow->installEventFilter(this);
    if (m_watchedTopLevel && m_watchedTopLevel != m_watchedWindow)
        m_watchedTopLevel->installEventFilter(this);
}

void QVTMPopupWindow::chooseTranslucency()
{
    // The window system takes the choice when the window is made.
    if (testAttribute(Qt::WA_WState_Created))
        return;
    // Without translucency the outline is cut out with a window mask instead.
    const bool shaped = !QVTMWindowTranslucency::isAvailable();
    setAttribute(Qt::WA_TranslucentBackground, !shaped);
    if (shaped == m_shaped)
        return;
    m_shaped = shaped;
    // A mask left from the shaped state would go on clipping the translucent window.
    if (!m_shaped)
        clearMask();
    updateBackground();
}

QSizeF QVTMPopupWindow::contentSize() const
{
    return m_view ? QSizeF(m_view->size()) : m_fixedContentSize;
}

QPointF QVTMPopupWindow::screenPoint() const
{
    // Without a parent window the point is already in screen coordinates.
    if (!m_window)
        return m_point;
    // Sub-pixel parts of the point survive the integral mapping.
    const QPoint whole = m_point.toPoint();
    // For the point (10.4, 20.6) the whole part is (10, 21), and the rest (0.4, -0.4) is added
    // again after the mapping.
    return QPointF(m_window->mapToGlobal(whole)) + (m_point - QPointF(whole));
}

// Tries the parent's screen, then the screen under the point, then the primary one. With no screen
// at all the result is an empty rectangle.
QRectF QVTMPopupWindow::screenArea() const
{
    QScreen *screen = m_window ? m_window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(screenPoint().toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF();
}

int QVTMPopupWindow::bestSideForAutomaticPosition() const
{
    const QRectF screen = screenArea();
    const QRectF reference = m_window ? QRectF(m_window->window()->frameGeometry()) : screen;
    return m_layout.bestSide(contentSize(), screenPoint(), m_distance, m_preferredWindowPosition, screen,
                             reference);
}

void QVTMPopupWindow::updateGeometry()
{
    // The window stays whole on its screen, whatever side it was given.
    const QSizeF content = contentSize();
    const qreal scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QVTMPopupWindowPlacement placed
        = m_layout.placement(content, screenPoint(), m_side, m_distance, screenArea(), scrollBar);
    m_shownSide = placed.position;
    m_arrowShift = placed.arrowShift;
    m_viewFrame = placed.viewFrame;
    const QRect geometry = integralFrame(placed.frame);
    // Recorded before setGeometry(), so that moveEvent() can tell a move made by the layout from
    // one made by the user.
    m_laidOutOrigin = geometry.topLeft();
    setGeometry(geometry);
    // Scrolling is needed when the frame is smaller than the content in either direction. Content
    // of 300 x 500 in a frame of 300 x 400 is bounded to 300 x 400, which differs from the
    // content.
    placeContent(m_view && placed.viewFrame.size().boundedTo(content) != content);
}

void QVTMPopupWindow::placeContent(bool scrolls)
{
    if (!m_view)
        return;
    if (scrolls) {
        if (!m_scrollArea) {
            m_scrollArea = new QScrollArea(this);
            m_scrollArea->setFrameShape(QFrame::NoFrame);
            // The view keeps its full size inside the area; a resizable one would be fitted to the
            // viewport instead.
            m_scrollArea->setWidgetResizable(false);
            m_scrollArea->setAutoFillBackground(false);
            m_scrollArea->viewport()->setAutoFillBackground(false);
        }
        if (m_scrollArea->widget() != m_view) {
            // QScrollArea::setWidget() switches on the widget's background filling, which would
            // cover the pop-up's own background, so the old setting is put back. The size is kept
            // too, because contentSize() reads it at the next layout.
            const bool filled = m_view->autoFillBackground();
            const QSize size = m_view->size();
            m_scrollArea->setWidget(m_view);
            m_view->setAutoFillBackground(filled);
            m_view->resize(size);
        }
        m_scrollArea->setGeometry(integralFrame(m_viewFrame));
        m_scrollArea->show();
        return;
    }
    if (m_scrollArea && m_scrollArea->widget() == m_view) {
        const QSize size = m_view->size();
        // takeWidget() gives up ownership and leaves the view without a parent, so it is adopted,
        // sized and shown again here.
        m_scrollArea->takeWidget();
        m_view->setParent(this);
        m_view->resize(size);
        m_view->show();
    }
    if (m_scrollArea)
        m_scrollArea->hide();
    // May resize the view. redisplay() has set m_resizing by then, so the event filter does not
    // answer with another layout.
    m_view->setGeometry(integralFrame(m_viewFrame));
}

bool QVTMPopupWindow::scrollsContent() const
{
    // isVisibleTo() asks whether the area would show along with the pop-up, so the answer also
    // holds while the pop-up is hidden.
    return m_view && m_scrollArea && m_scrollArea->widget() == m_view && m_scrollArea->isVisibleTo(this);
}

// The widget that stands directly in the pop-up: the scroll area when it holds the view, else the
// view. The animation hides and restores this one.
QWidget *QVTMPopupWindow::shownContent() const
{
    if (m_scrollArea && m_view && m_scrollArea->widget() == m_view)
        return m_scrollArea;
    return m_view;
}

QPainterPath QVTMPopupWindow::backgroundPath() const
{
    return m_layout.backgroundPath(m_viewFrame, m_shownSide, m_arrowShift);
}

void QVTMPopupWindow::updateBackground()
{
    // A shaped window shows each of its pixels wholly or not at all: its
    // outline is drawn opaque and without smoothing, one pixel to a point,
    // so that the shape is exactly what is drawn.
    const qreal ratio = m_shaped ? 1.0 : devicePixelRatioF();
    // Sized in device pixels: a window of 200 x 100 at ratio 2 gets an image of 400 x 200, and the
    // ratio set next lets the painter go on using window coordinates.
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is shared and turned into a mask.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, !m_shaped);
        const QPainterPath path = backgroundPath();
        if (m_shaped) {
            // An opaque layer below the real fill makes a half-transparent colour or image end up
            // fully opaque, as the mask needs.
            QColor solid = m_fillColor;
            solid.setAlphaF(1.0f);
            painter.fillPath(path, solid);
        }
        const QBrush fill = m_fillImage.isNull() ? QBrush(m_fillColor) : QBrush(m_fillImage);
        painter.fillPath(path, fill);
        if (m_layout.borderWidth > 0) {
            // Only the inner half of a stroke twice as wide shows.
            QPainterPathStroker stroker;
            // With a border of 2 and a scale of 1 the stroke is 4 wide; intersecting it with the
            // outline leaves the 2 on the inside.
            stroker.setWidth(m_layout.borderWidth * 2 * m_layout.scale);
            stroker.setJoinStyle(Qt::RoundJoin);
            painter.fillPath(stroker.createStroke(path).intersected(path), m_borderColor);
        }
    }
    m_backgroundImage = image;
    // The mask comes from the finished image, so the border and the arrow are part of the shape.
    if (m_shaped && !image.isNull())
        setMask(QBitmap::fromImage(image.createAlphaMask()));
    if (isVisible())
        update();
}

void QVTMPopupWindow::redisplay()
{
    // setGeometry() below triggers resizeEvent(), which calls back here; the flag ends that loop.
    // During the animation the window is deliberately oversized, and cleanupAndRestoreViews()
    // makes up for the skipped layout afterwards.
    if (m_resizing || m_animationStage != Stage::Idle)
        return;
    m_resizing = true;
    setUpdatesEnabled(false);
    // Placement first: the background is drawn from the view frame, side and arrow shift it
    // stores.
    updateGeometry();
    updateBackground();
    setUpdatesEnabled(true);
    m_resizing = false;
}

void QVTMPopupWindow::setPoint(const QPointF &point, int side, QWidget *parentWindow)
{
    // The window goes first, because the point and the automatic side are worked out in relation
    // to it.
    setParentWindow(parentWindow);
    setPoint(point, side);
}

void QVTMPopupWindow::setPoint(const QPointF &point, int side)
{
    m_point = point;
    m_side = side;
    // Chosen once per call; later layouts start from the side stored here.
    if (m_side == QVTMPositionAutomatic)
        m_side = bestSideForAutomaticPosition();
    redisplay();
}

void QVTMPopupWindow::setBackgroundColor(const QColor &color)
{
    // The same colour still counts as a change while an image is set, since setting a colour also
    // removes the image.
    if (color == m_fillColor && m_fillImage.isNull())
        return;
    m_fillColor = color;
    m_fillImage = QImage();
    updateBackground();
}

void QVTMPopupWindow::setBackgroundImage(const QImage &image)
{
    // A null image is ignored; setBackgroundColor() is the way back to a plain fill.
    if (image.isNull())
        return;
    m_fillImage = image;
    updateBackground();
}

void QVTMPopupWindow::setBorderColor(const QColor &color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    updateBackground();
}

void QVTMPopupWindow::setBorderWidth(float width)
{
    // The border is drawn inside the margin around the view, so it may be no wider than that
    // margin.
    width = std::min(width, m_layout.viewMargin);
    if (width == m_layout.borderWidth)
        return;
    m_layout.borderWidth = width;
    updateBackground();
}

void QVTMPopupWindow::setViewMargin(float margin)
{
    // Written so that a negative margin and a NaN both become 0.
    margin = margin > 0 ? margin : 0.0f;
    if (margin == m_layout.viewMargin)
        return;
    m_layout.viewMargin = margin;
    // The border never outgrows the margin it sits in.
    m_layout.borderWidth = std::min(m_layout.borderWidth, margin);
    // A new margin moves the limits of the radius and the arrow base. This call fits the radius,
    // goes on to setArrowBaseWidth(), and ends in one redisplay().
    setCornerRadius(m_layout.cornerRadius);
}

void QVTMPopupWindow::setCornerRadius(float radius)
{
    const float side = float(std::min(m_viewFrame.width(), m_viewFrame.height()));
    // Leaves room for the arrow between two corners. A shorter side of 100, a margin of 5 and an
    // arrow base of 20 allow (100 + 10 - 20) / 2 = 45.
    radius = std::min(radius, (side + 2 * m_layout.viewMargin - m_layout.arrowBaseWidth) / 2);
    m_layout.cornerRadius = std::max(radius, 0.0f);
    setArrowBaseWidth(m_layout.arrowBaseWidth);
}

void QVTMPopupWindow::setArrowBaseWidth(float width)
{
    const float side = float(std::min(m_viewFrame.width(), m_viewFrame.height()));
    // With a shorter side of 100, a margin of 5 and a radius of 8 the limit is 102, or 94 when a
    // rounded corner on both sides of the arrow has to fit.
    float limit = side + 2 * m_layout.viewMargin - m_layout.cornerRadius;
    if (m_layout.drawsRoundCornerBesideArrow)
        limit -= m_layout.cornerRadius;
    // A tiny view must not turn the arrow inside out.
    m_layout.arrowBaseWidth = std::max(std::min(width, limit), 0.0f);
    redisplay();
}

void QVTMPopupWindow::setArrowHeight(float height)
{
    if (height == m_layout.arrowHeight)
        return;
    m_layout.arrowHeight = height;
    redisplay();
}

void QVTMPopupWindow::setHasArrow(float value)
{
    // The value is cut to a whole number first, so 0.5 means no arrow while 1 or -1 means one.
    const bool flag = int(value) != 0;
    if (flag == m_layout.hasArrow)
        return;
    m_layout.hasArrow = flag;
    updateBackground();
}

void QVTMPopupWindow::setDrawsRoundCornerBesideArrow(float value)
{
    const bool flag = int(value) != 0;
    if (flag == m_layout.drawsRoundCornerBesideArrow)
        return;
    m_layout.drawsRoundCornerBesideArrow = flag;
    redisplay();
}

// Lets the parent's top-level window decide when it has an invokable method of this signature.
// Otherwise, or when the call fails, the item's enabled state decides, and a null item is invalid.
bool QVTMPopupWindow::validateMenuItem(QAction *item) const
{
    QWidget *target = m_window ? m_window->window() : nullptr;
    // Excluding the pop-up itself keeps the question from coming back to this window.
    if (target && target != this
        && target->metaObject()->indexOfMethod("validateMenuItem(QAction*)") >= 0) {
        bool valid = false;
        if (QMetaObject::invokeMethod(target, "validateMenuItem", Qt::DirectConnection, Q_RETURN_ARG(bool, valid),
                                      Q_ARG(QAction *, item)))
            return valid;
    }
    return item && item->isEnabled();
}

// With a parent the request goes to the parent's top-level window; without one the pop-up closes
// itself.
void QVTMPopupWindow::performClose()
{
    if (m_window)
        m_window->window()->close();
    else
        close();
}

bool QVTMPopupWindow::event(QEvent *event)
{
    // m_restoring leaves out hide events that arrive while cleanupAndRestoreViews() is already at
    // work, which would otherwise start it a second time.
    if (event->type() == QEvent::Hide && m_animationStage != Stage::Idle && !m_restoring) {
        // Interrupted: end at full size.
        m_animation->stop();
        m_animationScale = 1.0;
        cleanupAndRestoreViews();
    }
    return QWidget::event(event);
}

bool QVTMPopupWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A child window follows its parent: the point is in the parent's
    // coordinates, so laying out again puts the pop-up back at it.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_window
        && (watched == m_window || watched == m_window->window()))
        redisplay();
    // A content view that grows (or shrinks) takes the pop-up with it.
    if (event->type() == QEvent::Resize && watched == m_view && !m_resizing)
        redisplay();
    return QWidget::eventFilter(watched, event);
}

void QVTMPopupWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode replaces the old pixels along with their alpha. Blending would let
    // half-transparent paint build up from one repaint to the next.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_animationStage == Stage::Idle) {
        painter.drawImage(QPointF(0, 0), m_backgroundImage);
        return;
    }
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With a saved frame of 200 x 100 the window is 400 x 200 while animating, so the picture
    // starts at (100, 50). The scaling is then applied within those shifted coordinates.
    const QSizeF layerSize = m_savedFrame.size();
    // The layer covers the old frame at the centre of the doubled window.
    painter.translate(layerSize.width() / 2, layerSize.height() / 2);
    painter.setTransform(QVTMPopupWindowLayout::transformForScale(m_shownSide, m_animationScale, layerSize), true);
    painter.drawPixmap(QPointF(0, 0), m_snapshot);
}

void QVTMPopupWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moves made by the layout or the animation are not the user's and must not shift the point.
    if (m_resizing || m_animationStage != Stage::Idle || !isWindow())
        return;
    const QPoint moved = pos() - m_laidOutOrigin;
    if (moved.isNull())
        return;
    // The user moved the window: the point goes with it, so that the next
    // layout keeps the window where it was dragged.
    m_point += QPointF(moved);
    // The next move is measured from here; otherwise the distance already added would count again.
    // From (100, 100) to (130, 110) the point shifts by (30, 10) once.
    m_laidOutOrigin = pos();
}

void QVTMPopupWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize from outside is answered with a new layout, which returns the window to its
    // computed size.
    redisplay();
}

void QVTMPopupWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // The grip's distance from the window's corner stays fixed during the drag, so the window does
    // not jump to the cursor.
    m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void QVTMPopupWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // move() leads to moveEvent(), which carries the anchor point along.
    move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void QVTMPopupWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

int QVTMPopupWindow::stageDuration(int milliseconds) const
{
    // Shift slows the animation down, to look at it.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier) ? 2000 : milliseconds;
}

void QVTMPopupWindow::popup()
{
    // Ends a running animation first, so that the bitmap and the saved frame below come from the
    // window at its normal size. Listeners get animationFinished() for the interrupted run too.
    if (m_animationStage != Stage::Idle) {
        m_animation->stop();
        m_animationScale = 1.0;
        cleanupAndRestoreViews();
    }
    if (isVisible())
        hide();
    chooseTranslucency();

    // Whatever should have the focus once the window is open.
    m_savedFocus = m_view ? m_view->focusWidget() : nullptr;
    // If the view has no focus widget yet, takes its first descendant that accepts Tab. The focus
    // chain is a ring that also runs through widgets outside the view, hence the ancestor test and
    // the stop on coming back to the view.
    if (!m_savedFocus && m_view) {
        for (QWidget *w = m_view->nextInFocusChain(); w && w != m_view; w = w->nextInFocusChain()) {
            if (m_view->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) {
                m_savedFocus = w;
                break;
            }
        }
    }

    if (m_shaped) {
        // A scaled picture needs see-through pixels around it: a screen
        // without them shows the window at once, whole.
        show();
        raise();
        activateWindow();
        if (m_savedFocus)
            m_savedFocus->setFocus(Qt::PopupFocusReason);
        // Emitted here as well, so listeners can wait for the signal whether or not there was an
        // animation.
        emit animationFinished();
        return;
    }

    // One bitmap of the window as it will look, which the animation scales.
    const qreal ratio = devicePixelRatioF();
    m_snapshot = QPixmap((QSizeF(size()) * ratio).toSize());
    m_snapshot.setDevicePixelRatio(ratio);
    m_snapshot.fill(Qt::transparent);
    {
        QPainter painter(&m_snapshot);
        // Background first, then the content, rendered without its own window background so that
        // the fill shows through. This has to happen before the content is hidden.
        painter.drawImage(QPointF(0, 0), m_backgroundImage);
        if (QWidget *content = shownContent())
            content->render(&painter, m_viewFrame.topLeft().toPoint(), QRegion(), QWidget::DrawChildren);
    }

    // A valid saved frame also tells cleanupAndRestoreViews() that there is something to restore.
    m_savedFrame = geometry();
    if (QWidget *content = shownContent())
        content->hide();
    // The stage is still idle here, so this flag alone keeps resizeEvent() from laying the window
    // out at its normal size again.
    m_resizing = true;
    const QRect old = geometry();
    // Doubles the window about its centre, leaving room for the picture to overshoot. A frame of
    // 200 x 100 at (300, 300) becomes 400 x 200 at (200, 250); subtracting the halves gives an odd
    // width its spare pixel on the right.
    setGeometry(old.adjusted(-old.width() / 2, -old.height() / 2, old.width() - old.width() / 2,
                             old.height() - old.height() / 2));
    m_resizing = false;

    m_animationScale = 0.1;
    // Set before show(), so that the first paint draws the small picture instead of the full
    // background.
    m_animationStage = Stage::Growing;
    show();
    raise();
    activateWindow();
    runStage(1.1, 150);
}

// Animates from the current scale to `toScale`, so one stage picks up where the last ended. One
// animation object serves the stages, and its finished() signal leads to stageFinished().
void QVTMPopupWindow::runStage(qreal toScale, int milliseconds)
{
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_animationScale = value.toReal();
            update();
        });
        connect(m_animation, &QVariantAnimation::finished, this, &QVTMPopupWindow::stageFinished);
    }
    // stop() does not emit finished(), so starting anew does not advance the stage by accident.
    m_animation->stop();
    m_animation->setStartValue(m_animationScale);
    m_animation->setEndValue(toScale);
    m_animation->setDuration(stageDuration(milliseconds));
    m_animation->start();
}

// Steps from 0.1 up to 1.1, back to 1.0, and then holds: the settling stage runs from 1.0 to 1.0,
// which keeps the full-size picture up briefly before the real content replaces it.
void QVTMPopupWindow::stageFinished()
{
    switch (m_animationStage) {
    case Stage::Growing:
        m_animationStage = Stage::Shrinking;
        runStage(1.0, 50);
        break;
    case Stage::Shrinking:
        m_animationStage = Stage::Settling;
        runStage(1.0, 50);
        break;
    case Stage::Settling:
    case Stage::Idle:
        cleanupAndRestoreViews();
        break;
    }
}

void QVTMPopupWindow::cleanupAndRestoreViews()
{
    if (m_savedFrame.isValid()) {
        m_restoring = true;
        m_resizing = true;
        setUpdatesEnabled(false);
        setGeometry(m_savedFrame.toRect());
        // Cleared at once, so a later call finds no frame and skips the restoring.
        m_savedFrame = QRectF();
        if (QWidget *content = shownContent()) {
            // Given its place again before it is shown, as the window around it has just changed
            // size.
            content->setGeometry(integralFrame(m_viewFrame));
            content->show();
        }
        setUpdatesEnabled(true);
        m_resizing = false;
        m_restoring = false;
        // The focus moves after the content is back, because popup() had hidden it.
        if (m_savedFocus)
            m_savedFocus->setFocus(Qt::PopupFocusReason);
        m_snapshot = QPixmap();
    }
    // Must be idle before redisplay(), which returns without doing anything during an animation.
    m_animationStage = Stage::Idle;
    m_animationScale = 1.0;
    // Settings changed while the animation ran take effect now.
    redisplay();
    update();
    emit animationFinished();
}
