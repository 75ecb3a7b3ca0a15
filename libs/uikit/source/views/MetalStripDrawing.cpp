/*
 * Cuts the image into its first row and the rest, and stretches each across the area's width; a
 * null image paints nothing.
 */
#include "views/MetalStripDrawing.h"

#include <QPainter>

void qvtmDrawMetalStrip(QPainter &painter, const QPixmap &image, const QRectF &area)
{
    if (image.isNull())
        return;
    const qreal width = image.width();
    const qreal height = image.height();
    painter.drawPixmap(QRectF(area.x(), area.height() - 1, area.width(), 1), image, QRectF(0, 0, width, 1));
    painter.drawPixmap(QRectF(area.x(), 0, area.width(), area.height() - 1), image, QRectF(0, 1, width, height - 1));
}
