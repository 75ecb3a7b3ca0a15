#include "views/QVTMetalFrame.h"

#include "support/QVTMFlippedGeometry.h"

#include <QPainter>

QVTMetalFrame::QVTMetalFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    const QSizeF margins = contentViewMargins();
    setContentsMargins(int(margins.width()), int(margins.height()), int(margins.width()), int(margins.height()));
}

QRectF QVTMetalFrame::greyFrameRect(const QRectF &bounds)
{
    return bounds.adjusted(1, 1, -1, -1);
}

QPolygonF QVTMetalFrame::highlightPath(const QRectF &bounds)
{
    // Up the left edge from just below the top, along the bottom, and back
    // up the right edge, with y counted from the bottom; the top stays open.
    const qreal height = bounds.height();
    return qvtmFlippedPolygon(QPolygonF({QPointF(bounds.x(), height - 1), QPointF(bounds.x(), bounds.y()),
                                         QPointF(bounds.width(), bounds.y()), QPointF(bounds.width(), height - 1)}),
                              height);
}

void QVTMetalFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const QRectF grey = greyFrameRect(bounds);
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRect(grey.adjusted(0.5, 0.5, -0.5, -0.5));
    QPen highlight(Qt::white, 1);
    highlight.setJoinStyle(Qt::RoundJoin);
    highlight.setCapStyle(Qt::RoundCap);
    painter.setPen(highlight);
    painter.drawPolyline(highlightPath(bounds));
}
