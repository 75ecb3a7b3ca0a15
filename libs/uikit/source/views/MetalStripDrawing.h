#pragma once

#include <QPixmap>
#include <QRectF>

class QPainter;

// Paints the brushed-metal strip of column headers over `area`: the
// image's top row stretched into the area's last row (the bottom edge
// line), the rest of the image stretched over everything above it.
void qvtmDrawMetalStrip(QPainter &painter, const QPixmap &image, const QRectF &area);
