/*
 * Loads the register's pictures from the resources and keeps two caches by name, one of plain
 * pictures and one of darkened copies. A darkened copy is made from the plain cache, so asking for
 * it fills both. Null images are cached too, so an unknown name is not read again.
 */
#include "QVTRegisterImages.h"

#include <QHash>
#include <QPainter>

namespace QVTRegisterImages {

namespace {

QImage read(const QString &name)
{
    QImage image(resourcePath(name));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage darkened(const QImage &image)
{
    if (image.isNull())
        return image;
    // Painting detaches this copy, so the cached original keeps its pixels. At alpha 90 an opaque
    // white 255 becomes 165.
    QImage pressed = image;
    QPainter painter(&pressed);
    // Only where the picture itself is opaque.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(pressed.rect(), QColor(0, 0, 0, 90));
    return pressed;
}

} // namespace

QString resourcePath(const QString &name)
{
    const QString file = name.contains(QLatin1Char('.')) ? name : name + QLatin1String(".png");
    return QLatin1String(":/accountview/register/") + file;
}

QImage imageNamed(const QString &name)
{
    static QHash<QString, QImage> images;
    auto found = images.constFind(name);
    if (found == images.constEnd())
        found = images.insert(name, read(name));
    return *found;
}

QImage pressedImageNamed(const QString &name)
{
    static QHash<QString, QImage> images;
    auto found = images.constFind(name);
    if (found == images.constEnd())
        found = images.insert(name, darkened(imageNamed(name)));
    return *found;
}

} // namespace QVTRegisterImages
