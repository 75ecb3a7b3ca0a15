#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

// Some of the kit's drawing is worked out with y growing upwards from the
// bottom edge, the way the designs measure it. These turn such geometry into
// Qt's coordinates (y growing downwards) for a view `height` tall; applied
// twice they give back what they were given.

inline QPointF qvtmFlippedPoint(const QPointF &point, qreal height)
{
    return QPointF(point.x(), height - point.y());
}

inline QRectF qvtmFlippedRect(const QRectF &rect, qreal height)
{
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

inline QPolygonF qvtmFlippedPolygon(const QPolygonF &polygon, qreal height)
{
    QPolygonF flipped;
    flipped.reserve(polygon.size());
    for (const QPointF &point : polygon)
        flipped.append(qvtmFlippedPoint(point, height));
    return flipped;
}

// An offset (a shadow's, say) needs no height: it keeps its length and
// turns its y round.
inline QPointF qvtmFlippedOffset(const QPointF &offset)
{
    return QPointF(offset.x(), -offset.y());
}
