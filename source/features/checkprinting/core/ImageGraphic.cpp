/*
 * Holds a picture, stores it under the "image" attribute beside those of the base class, and draws
 * it stretched to the bounds.
 */
#include "ImageGraphic.h"

#include <QPainter>

ImageGraphic::ImageGraphic(const QImage &image) : m_image(image)
{
    setBounds(QRectF(10, 10, image.width(), image.height()));
    setIdentifier(QString::fromLatin1(kIdentifier));
}

QVariantMap ImageGraphic::attributes() const
{
    QVariantMap attributes = Graphic::attributes();
    if (!m_image.isNull())
        attributes.insert(QStringLiteral("image"), m_image);
    return attributes;
}

void ImageGraphic::setAttribute(const QString &key, const QVariant &value)
{
    if (key == QLatin1String("image")) {
        // The type must be exactly QImage; any other value is dropped without reaching the base
        // class, and the present picture stays.
        if (value.metaType() == QMetaType::fromType<QImage>())
            setImage(value.value<QImage>());
        return;
    }
    Graphic::setAttribute(key, value);
}

void ImageGraphic::drawContent(QPainter &painter) const
{
    if (!m_image.isNull())
        painter.drawImage(bounds(), m_image);
}
