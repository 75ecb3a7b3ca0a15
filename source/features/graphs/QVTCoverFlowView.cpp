/*
 * Paints the controller's layer tree with QPainter and turns mouse, key and wheel events into
 * controller calls. Layer coordinates grow upwards, so y is flipped against the widget's height on
 * the way in and out. When the controller reports a timed change, the quads of the last painting
 * become the start of the move and an animation runs the progress from 0 to 1. Each tick repaints,
 * blending from those starts to the controller's current targets. Painting therefore also records
 * where the next move would begin.
 */
#include "QVTCoverFlowView.h"

#include "QVTCoverFlowController.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Each corner travels in a straight line: at t = 0.25 a corner going from (0, 0) to (100, 40)
// stands at (25, 10).
QPolygonF blended(const QPolygonF &from, const QPolygonF &to, double t)
{
    // Corners are paired by index, so polygons of different sizes can't be blended and the target
    // is taken at once.
    if (from.size() != to.size())
        return to;
    QPolygonF quad;
    for (qsizetype i = 0; i < to.size(); ++i)
        quad << from[i] + (to[i] - from[i]) * t;
    return quad;
}

QVTCoverFlowEvent coverFlowEvent(Qt::KeyboardModifiers modifiers, int keyCode = -1)
{
    QVTCoverFlowEvent event;
    event.slow = modifiers.testFlag(Qt::ShiftModifier);
    event.keyCode = keyCode;
    return event;
}

} // namespace

QVTCoverFlowView::QVTCoverFlowView(QWidget *parent)
    : QWidget(parent)
    , m_controller(std::make_unique<QVTCoverFlowController>(QSizeF(640, 260)))
    , m_animation(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
    m_controller->setChangeHandler([this](double duration) { layersChanged(duration); });
}

QVTCoverFlowView::~QVTCoverFlowView()
{
    // The handler captures this, so it is taken away before the members are destroyed and no late
    // change can call into a half-destroyed view.
    m_controller->setChangeHandler({});
}

bool QVTCoverFlowView::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QPolygonF QVTCoverFlowView::shownQuad(const QVTLayer &image, bool reflection) const
{
    const QPolygonF target = m_controller->projectedQuadOfLayer(image, reflection);
    const auto &from = reflection ? m_fromReflection : m_from;
    // A card that wasn't painted when the move began has no start and appears directly at its
    // target.
    const auto found = from.constFind(&image);
    return found == from.cend() ? target : blended(*found, target, m_progress);
}

const QImage &QVTCoverFlowView::fadedReflection(const QImage &picture)
{
    // Made once per picture: the mirror fades out away from the card.
    const auto found = m_faded.constFind(picture.cacheKey());
    // The returned reference points into the hash, so it holds only until the next insert or
    // clear; paintEvent draws from it at once.
    if (found != m_faded.cend())
        return *found;
    if (m_faded.size() > 512)
        m_faded.clear();
    QImage faded = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter fade(&faded);
    // DestinationIn keeps the picture's colours and scales them by the gradient's alpha.
    fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // The gradient runs from the bottom edge to the top: in a picture 100 pixels high, alpha is
    // 110 of 255 at the bottom, about 55 at 30 pixels up, and zero from 60 pixels up.
    QLinearGradient gradient(0, faded.height(), 0, 0);
    gradient.setColorAt(0, QColor(0, 0, 0, 110));
    gradient.setColorAt(0.6, QColor(0, 0, 0, 0));
    fade.fillRect(faded.rect(), gradient);
    // Ending the painter releases the image, so the cache can share it rather than copy it while
    // it is being painted on.
    fade.end();
    return *m_faded.insert(picture.cacheKey(), faded);
}

void QVTCoverFlowView::layersChanged(double duration)
{
    // An animation already running is left alone: it blends towards the new targets, since
    // shownQuad asks the controller for them at every painting.
    if (duration <= 0 || !isVisible()) {
        update();
        return;
    }
    // From what is on screen now, mid-move included.
    m_from = m_painted;
    m_fromReflection = m_paintedReflection;
    m_progress = 0;
    // Starting a running animation has no effect, so it is stopped first. The duration arrives in
    // seconds: 0.25 becomes 250 ms.
    m_animation->stop();
    m_animation->setDuration(int(duration * 1000));
    m_animation->start();
}

void QVTCoverFlowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);

    // Both hashes are rebuilt by each painting, so they hold just the cards that passed the checks
    // below. Their layer pointers serve as keys and are never followed.
    m_painted.clear();
    m_paintedReflection.clear();
    // Farther cards first.
    const QVTLayer *body = m_controller->bodyLayer();
    std::vector<const QVTLayer *> images;
    // Only cards near the view: a card in perspective stays within twice its width of its frame.
    const QPointF origin = body->frameInAncestor(nullptr).topLeft() - body->scrollPosition();
    for (qsizetype i = 0; i < body->sublayerCount(); ++i) {
        const QVTLayer *container = body->sublayerAt(i);
        if (container->isHidden() || !container->firstSublayer())
            continue;
        const QRectF frame = container->frame().translated(origin);
        // For a card 100 wide, this skips it once its right edge is left of -200 or its left edge
        // is beyond the view's width plus 200.
        if (frame.right() + 2 * frame.width() < 0 || frame.left() - 2 * frame.width() > width())
            continue;
        images.push_back(container->firstSublayer());
    }
    // Depth is the container's z plus the image's own. The stable sort keeps sublayer order
    // between equal depths, so overlapping cards don't swap from one painting to the next.
    std::stable_sort(images.begin(), images.end(), [](const QVTLayer *a, const QVTLayer *b) {
        return a->superlayer()->zPosition() + a->zPosition() < b->superlayer()->zPosition() + b->zPosition();
    });
    for (const QVTLayer *image : images) {
        const QImage &picture = image->contents();
        if (picture.isNull())
            continue;
        QPolygonF source; // the picture's corners in the quads' order
        source << QPointF(0, 0) << QPointF(picture.width(), 0) << QPointF(picture.width(), picture.height())
               << QPointF(0, picture.height());
        // The reflection comes first so that its own card covers it, and going card by card lets a
        // nearer card cover a farther one's reflection.
        for (bool reflection : {true, false}) {
            const QPolygonF shown = shownQuad(*image, reflection);
            (reflection ? m_paintedReflection : m_painted).insert(image, shown);
            QPolygonF quad;
            for (const QPointF &corner : shown)
                quad << toView(corner);
            QTransform transform;
            // No transform exists for some quads, such as one collapsed to a line; the card isn't
            // drawn then, but its position is already recorded.
            if (!QTransform::quadToQuad(source, quad, transform))
                continue;
            painter.save();
            painter.setTransform(transform);
            if (reflection) {
                painter.drawImage(0, 0, fadedReflection(picture));
            } else {
                painter.drawImage(0, 0, picture);
            }
            painter.restore();
        }
    }

    // The mask's gradients darken the row towards its ends and its bottom.
    if (const QVTLayer *mask = body->superlayer() ? body->superlayer()->sublayerNamed(QStringLiteral("mask")) : nullptr) {
        for (qsizetype i = 0; i < mask->sublayerCount(); ++i) {
            const QVTLayer *gradient = mask->sublayerAt(i);
            const QRectF frame = gradient->frameInAncestor(nullptr);
            // The flip turns the frame's bottom() into the top in the view: y 20 and height 30 in
            // a view 260 high give a top of 210.
            if (!gradient->contents().isNull() && !frame.isEmpty())
                painter.drawImage(QRectF(frame.x(), height() - frame.bottom(), frame.width(), frame.height()),
                                  gradient->contents());
        }
    }

    // The texts over the row.
    painter.setPen(Qt::white);
    for (const QVTLayer *text : {m_controller->headerTextLayer(), m_controller->subheaderTextLayer(),
                                 m_controller->subheaderTextLayer2()}) {
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(int(text->fontSize()));
        painter.setFont(font);
        const QRectF frame = text->frame();
        painter.drawText(QRectF(frame.x(), height() - frame.bottom(), frame.width(), frame.height()),
                         Qt::AlignCenter, text->text());
    }
}

void QVTCoverFlowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_controller->setViewSize(size());
}

void QVTCoverFlowView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_controller->mouseDown(QPointF(event->position().x(), height() - event->position().y()),
                            coverFlowEvent(event->modifiers()));
}

void QVTCoverFlowView::keyPressEvent(QKeyEvent *event)
{
    int code = -1;
    switch (event->key()) {
    case Qt::Key_Left: code = 123; break;
    case Qt::Key_Right: code = 124; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: code = 36; break;
    default: break;
    }
    // A key without a code, or one the controller declines, goes to the base class, so that a
    // parent widget can still get it.
    if (code < 0 || !m_controller->keyDown(coverFlowEvent(event->modifiers(), code)))
        QWidget::keyPressEvent(event);
}

void QVTCoverFlowView::wheelEvent(QWheelEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // Qt reports 120 for one notch of a common wheel, so a notch becomes 1.0 and a finer step of
    // 30 becomes 0.25.
    const QPointF delta = QPointF(event->angleDelta()) / 120.0;
    m_controller->scrollWheel(delta.x(), delta.y(), coverFlowEvent(event->modifiers()));
    event->accept();
}
