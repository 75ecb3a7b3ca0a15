/*
 * Covers the part of the view being repainted with copies of a stripe picture, side by side.
 * stripeRects works out the places and paintEvent draws the whole picture into each.
 */
#include "views/QVTMCautionBarView.h"

#include "support/QVTMNamedImage.h"

#include <QPaintEvent>
#include <QPainter>

QVTMCautionBarView::QVTMCautionBarView(QWidget *parent)
    : QWidget(parent)
    , m_stripe(qvtmNamedImage(QStringLiteral("warning_stripe.png")))
{
}

void QVTMCautionBarView::setStripeImage(const QPixmap &stripe)
{
    m_stripe = stripe;
    update();
}

QList<QRectF> QVTMCautionBarView::stripeRects(const QRectF &dirty, qreal stripeWidth)
{
    QList<QRectF> rects;
    // A step of zero or less would keep the loop below from ending.
    if (stripeWidth <= 0)
        return rects;
    // From x 10 over a width of 100, a stripe 40 wide lands at 10, 50 and 90; the last keeps its
    // full width and runs past the edge to 130.
    for (qreal x = dirty.x(); x < dirty.x() + dirty.width(); x += stripeWidth)
        rects.append(QRectF(x, dirty.y(), stripeWidth, dirty.height()));
    return rects;
}

void QVTMCautionBarView::paintEvent(QPaintEvent *event)
{
    if (m_stripe.isNull())
        return;
    QPainter painter(this);
    const QRectF source(m_stripe.rect());
    for (const QRectF &target : stripeRects(event->rect(), m_stripe.width()))
        painter.drawPixmap(target, m_stripe, source);
}
