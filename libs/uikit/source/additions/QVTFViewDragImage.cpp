/*
 * Grabs part of a widget and redraws it at reduced opacity onto a transparent image of the same
 * pixel size.
 */
#include "additions/QVTFViewDragImage.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace QVTFNSView_Image {

QImage qvtfDragImageForRect(QWidget *view, const QRect &rect)
{
    if (!view || rect.isEmpty())
        return QImage();
    const QImage captured = view->grab(rect).toImage();
    QImage image(captured.size(), QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter starts, so that drawing at (0, 0) in logical units fills the
    // image on high-density screens too.
    image.setDevicePixelRatio(captured.devicePixelRatio());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(0.8);
    painter.drawImage(QPointF(0, 0), captured);
    return image;
}

} // namespace QVTFNSView_Image
