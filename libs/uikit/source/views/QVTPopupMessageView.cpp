/*
 * Paints a rounded balloon with a message, or an arrow in the same colours, that can pop, fade out
 * and delete itself. The static geometry functions work y-up, and the painting code flips their
 * results to Qt's y-down coordinates. Both shapes share drawSoftShadow() and upwardGradient().
 * beginFadeAway() sets two independent timers, one for startFading() and one for deletion, so a
 * plain pointer to the widget must not be used past the removal delay. Nothing here sizes the
 * widget to its message: the caller's frame has to leave room for it.
 */
#include "views/QVTPopupMessageView.h"

#include "support/QVTMFlippedGeometry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>

namespace QVTPopupMessageViewDetail {

// A soft shadow of `path`: widening translucent outlines under a fill, which
// is as near as a painter gets to a blurred shadow.
void drawSoftShadow(QPainter &painter, const QPainterPath &path, const QColor &color, qreal blurRadius,
                    const QPointF &offset)
{
    painter.save();
    painter.translate(offset);
    // At least one step, so that a blur radius below 1 does not divide the alpha by zero.
    const int steps = std::max(1, int(blurRadius));
    QColor layer = color;
    layer.setAlphaF(color.alphaF() / steps);
    painter.setBrush(Qt::NoBrush);
    // Each outline reaches `step` beyond the edge, so the overlaps build up towards the path. A
    // blur of 4 gives pens 8, 6, 4 and 2 wide: a point 0.5 outside lies under all four, one 3.5
    // outside under the widest alone.
    for (int step = steps; step >= 1; --step) {
        painter.setPen(QPen(layer, 2.0 * step, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.fillPath(path, color);
    painter.restore();
}

// An "angle 90" gradient over `rect` (Qt coordinates): from `start` at the
// bottom edge to `end` at the top.
QLinearGradient upwardGradient(const QRectF &rect, const QColor &start, const QColor &end)
{
    QLinearGradient gradient(QPointF(rect.left(), rect.bottom()), QPointF(rect.left(), rect.top()));
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    return gradient;
}

QColor orange()
{
    return QColor::fromRgbF(1.0f, 0.5f, 0.0f, 1.0f);
}

// Each component 0.1 darker, kept in range.
QColor darker(const QColor &color)
{
    // Orange (1, 0.5, 0) becomes (0.9, 0.4, 0), as blue is held at 0. The alpha is set to 1
    // whatever the input has.
    return QColor::fromRgbF(std::max(0.0f, color.redF() - 0.1f), std::max(0.0f, color.greenF() - 0.1f),
                            std::max(0.0f, color.blueF() - 0.1f), 1.0f);
}

} // namespace QVTPopupMessageViewDetail

QVTPopupMessageView::QVTPopupMessageView(QWidget *parent)
    : QWidget(parent)
    , m_message(QCoreApplication::translate(
          "QVTPopupMessageView", "No Matching Transaction\nThis transaction should be checked-off for import"))
    , m_endGradientColor(QVTPopupMessageViewDetail::orange())
{
    // Derived once from the default end colour: a later setEndGradientColor() leaves the start
    // colour as it is.
    m_startGradientColor = QVTPopupMessageViewDetail::darker(m_endGradientColor);
    QFont font = QApplication::font();
    font.setPixelSize(16);
    m_messageAttributes = {font, Qt::white};
    // It is laid over other views: what lies outside the balloon shows through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QVTPopupMessageView::~QVTPopupMessageView() = default;

void QVTPopupMessageView::setMessage(const QString &message)
{
    m_message = message;
    update();
}

void QVTPopupMessageView::setMessageAttributes(const QVTPopupMessageAttributes &attributes)
{
    m_messageAttributes = attributes;
    update();
}

void QVTPopupMessageView::setStartGradientColor(const QColor &color)
{
    m_startGradientColor = color;
    update();
}

void QVTPopupMessageView::setEndGradientColor(const QColor &color)
{
    m_endGradientColor = color;
    update();
}

// A 100 by 20 text in 200 by 60 bounds gives a balloon of 108 by 24 at (46, 16); exact centring
// would put y at 18.
QRectF QVTPopupMessageView::balloonRect(const QSizeF &bounds, const QSizeF &textSize)
{
    const qreal width = textSize.width() + 8;
    const qreal height = textSize.height() + 4;
    return QRectF((bounds.width() - width) / 2, (bounds.height() - height) / 2 - 2, width, height);
}

// The balloon at (46, 16), 108 by 24, gives (39, 10), 124 by 28. Its y-up top is 38 against the
// balloon's 40, so top-aligned text starts 2 below the balloon's edge.
QRectF QVTPopupMessageView::messageRect(const QRectF &balloon)
{
    return QRectF(balloon.x() - 7, balloon.y() - 6, balloon.width() + 16, balloon.height() + 4);
}

QSizeF QVTPopupMessageView::messageSize(const QString &message, const QVTPopupMessageAttributes &attributes)
{
    // An empty message still gets a balloon, 8 by 4 after balloonRect() adds its margins.
    if (message.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF metrics(attributes.font);
    // The huge rectangle keeps lines from wrapping, so only the message's own line breaks count.
    return metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, message).size();
}

void QVTPopupMessageView::paintEvent(QPaintEvent *)
{
    using namespace QVTPopupMessageViewDetail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal height = this->height();
    const QRectF balloon = qvtmFlippedRect(balloonRect(QSizeF(size()), messageSize(m_message, m_messageAttributes)),
                                           height);
    QPainterPath path;
    path.addRoundedRect(balloon, 5, 5);

    drawSoftShadow(painter, path, QColor(128, 128, 128, 110), 4, QPointF(0, 3));
    // Covers the part of the shadow that lies inside the balloon before the outline and gradient
    // go on.
    painter.fillPath(path, m_endGradientColor);
    painter.strokePath(path, QPen(Qt::white, 2));
    // Painted after the outline: with opaque colours it hides the inner half of the 2 wide pen and
    // leaves a white rim 1 wide.
    painter.fillPath(path, upwardGradient(balloon, m_startGradientColor, m_endGradientColor));

    // messageRect() expects a y-up balloon, so the balloon is flipped back for it and the result
    // flipped again for Qt.
    const QRectF text = qvtmFlippedRect(messageRect(qvtmFlippedRect(balloon, height)), height);
    painter.setFont(m_messageAttributes.font);
    painter.setPen(m_messageAttributes.color);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, m_message);
}

void QVTPopupMessageView::doPopAnimation()
{
    const QRect frame = geometry();
    setGeometry(frame.adjusted(0, -5, 0, 5));
    // The QPointer turns null once a finished animation has deleted itself, so only one that still
    // exists is stopped.
    if (m_popAnimation)
        m_popAnimation->stop();
    // No start value is set, so the animation runs from the geometry at start(), the enlarged one:
    // a frame at y 100, 40 high, shrinks from y 95, 50 high.
    m_popAnimation = new QPropertyAnimation(this, "geometry", this);
    m_popAnimation->setDuration(popAnimationMilliseconds);
    m_popAnimation->setEndValue(frame);
    m_popAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVTPopupMessageView::beginFadeAway()
{
    // Both timers have the balloon as their context: deleting it, or its
    // parent, cancels them.
    // A fade time past the removal never shows; a negative one fades at once.
    const double fadeAfter = std::clamp(m_fadeAwayTime, 0.0, removalDelayMilliseconds / 1000.0 + 1);
    // The fade time is read now, so later changes to it have no effect. The default 2.5 starts the
    // fade at 2500 ms and ends it at 2750, before the deletion at 3000.
    QTimer::singleShot(int(fadeAfter * 1000), this, &QVTPopupMessageView::startFading);
    QTimer::singleShot(removalDelayMilliseconds, this, &QObject::deleteLater);
}

void QVTPopupMessageView::startFading()
{
    m_fading = true;
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1.0);
    // The widget takes ownership of the effect. The fade runs from the opacity of 1 set above, and
    // at 0 the widget still exists, unseen, until the removal timer deletes it.
    setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(popAnimationMilliseconds);
    fade->setEndValue(0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QVTSmallArrowView::QVTSmallArrowView(QWidget *parent)
    : QVTPopupMessageView(parent)
{
    // Faded out by about 1050 ms, though deleted only at the inherited 3 seconds.
    setFadeAwayTime(0.8);
}

// The left half of the width and the middle quarter of the height: a size of 40 by 20 gives (0,
// 7.5), 20 by 5.
QRectF QVTSmallArrowView::arrowShaftRect(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    return QRectF(0, h / 2 - h / 8, w / 2, h / 4);
}

// Starts and ends where the shaft's corners meet the head, and stays 1 clear of the top and
// bottom. For 40 by 20: (20, 12.5), (20, 19), (40, 10), (20, 1), (20, 7.5).
QPolygonF QVTSmallArrowView::arrowHeadPolygon(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    return QPolygonF({QPointF(w / 2, h / 2 + h / 8), QPointF(w / 2, h - 1), QPointF(w, h / 2), QPointF(w / 2, 1),
                      QPointF(w / 2, h / 2 - h / 8)});
}

void QVTSmallArrowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawArrowInRect(painter, QRectF(rect()));
}

void QVTSmallArrowView::drawArrowInRect(QPainter &painter, const QRectF &rect) const
{
    using namespace QVTPopupMessageViewDetail;
    const qreal height = rect.height();
    QPainterPath path;
    // Flipped within the rectangle's own height first; the translation to its corner has to come
    // after.
    path.addRect(qvtmFlippedRect(arrowShaftRect(rect.size()), height));
    path.addPolygon(qvtmFlippedPolygon(arrowHeadPolygon(rect.size()), height));
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    path.translate(rect.topLeft());

    painter.strokePath(path, QPen(Qt::white, 2));
    // Unlike the balloon's, this shadow goes over the white outline; the fills then cover what
    // lies inside the arrow.
    drawSoftShadow(painter, path, QColor(191, 191, 191, 150), 2, QPointF(0, 2));
    painter.fillPath(path, startGradientColor());
    painter.fillPath(path, upwardGradient(path.boundingRect(), startGradientColor(), endGradientColor()));
}
