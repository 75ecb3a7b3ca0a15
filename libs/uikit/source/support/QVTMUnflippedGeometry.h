#pragma once

#include <QPointF>
#include <QRectF>

// Some drawing is easiest to state with y growing upwards from the bottom
// edge of a view (the way its artwork was laid out). These turn such
// coordinates into Qt's, where y grows downwards from the top, for a view
// `height` tall.
inline QPointF qvtmFromUnflipped(const QPointF &point, qreal height)
{
    return QPointF(point.x(), height - point.y());
}

inline QRectF qvtmFromUnflipped(const QRectF &rect, qreal height)
{
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

// An offset (a shadow's, say) keeps its length but turns its y round.
inline QPointF qvtmOffsetFromUnflipped(const QPointF &offset)
{
    return QPointF(offset.x(), -offset.y());
}
