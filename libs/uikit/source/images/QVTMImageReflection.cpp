/*
 * Builds the picture of an image standing on its fading mirror image and works out where to draw
 * it. QVTMLazyReflection::prepare() runs the chain: scale if asked, reflect, join the two, and put
 * the result in the caller's image. It knows its own result by the cache key, so repeated drawing
 * makes nothing new.
 */
#include "images/QVTMImageReflection.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace QVTMNSImage_Reflection {

QImage qvtmReflectedImage(const QImage &image, double amount, bool clipInvisiblePortion)
{
    if (image.isNull())
        return QImage();
    const int width = image.width();
    // An image 100 high with an amount of 0.3 gives 30 rows. When rounding leaves 0 rows, a
    // clipped reflection is a null image.
    const int stripHeight = int(std::lround(std::clamp(amount, 0.0, 1.0) * image.height()));
    const int height = clipInvisiblePortion ? stripHeight : image.height();
    if (width <= 0 || height <= 0)
        return QImage();
    QImage reflection(width, height, QImage::Format_ARGB32_Premultiplied);
    reflection.fill(Qt::transparent);
    QPainter painter(&reflection);
    QLinearGradient fade(QPointF(0, 0), QPointF(0, stripHeight));
    fade.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.5));
    fade.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(0, 0, width, stripHeight), fade);
    // Only where the fade lies, with its alpha.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Flipping puts the image's bottom rows at the top, where they meet the image's lower edge
    // once joined.
    painter.drawImage(QPointF(0, 0), image.convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored(false, true));
    return reflection;
}

QImage qvtmReflectedImage(const QImage &image, double amount)
{
    return qvtmReflectedImage(image, amount, false);
}

QImage qvtmImageWithReflectionFromImage(const QImage &image, double)
{
    return qvtmReflectedImage(image, 1.0, true);
}

QVTMSizedImage qvtmCombineImage(const QImage &top, const QImage &bottom)
{
    // A null bottom is fine: it adds no height, and the result is the top alone.
    if (top.isNull())
        return {};
    QImage combined(top.width(), top.height() + bottom.height(), QImage::Format_ARGB32_Premultiplied);
    combined.fill(Qt::transparent);
    QPainter painter(&combined);
    painter.drawImage(QPointF(0, top.height()), bottom);
    painter.drawImage(QPointF(0, 0), top);
    painter.end();
    QSizeF size(combined.size());
    // Example: 100 x 100 pixels on a 30 row reflection make 100 x 130, which claims 130 x 130.
    if (size.height() > size.width())
        size = QSizeF(size.height(), size.height());
    return {combined, size};
}

} // namespace QVTMNSImage_Reflection

QRectF qvtmReflectedImageTargetRect(const QVTMSizedImage &picture, const QRectF &bounds)
{
    if (picture.image.isNull() || picture.size.isEmpty() || bounds.isEmpty())
        return QRectF();
    QSizeF box = picture.size;
    if (box.width() > bounds.width() || box.height() > bounds.height())
        box.scale(bounds.size(), Qt::KeepAspectRatio);
    // The pixels within the claimed box, in their own proportions.
    QSizeF drawn = QSizeF(picture.image.size());
    // Example: 100 x 130 pixels claiming 130 x 130 in bounds of 65 x 65 get a box of 65 x 65 and
    // are drawn 50 x 65, starting 7.5 from the left.
    drawn.scale(box, Qt::KeepAspectRatio);
    QRectF target(QPointF(), drawn);
    target.moveCenter(bounds.center());
    return target;
}

bool QVTMLazyReflection::prepare(QImage &displayed, const QSize &fitSize)
{
    // Both tests must hold: a cleared flag forces a new picture even for the same image, and a
    // different image is combined even while the flag is set.
    if (m_updatedImage && displayed.cacheKey() == m_reflection.image.cacheKey())
        return false;
    bool made = false;
    if (!displayed.isNull()) {
        m_original = displayed;
        const QImage picture = fitSize.isEmpty()
                                   ? displayed
                                   : displayed.scaled(fitSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QImage reflection = QVTMNSImage_Reflection::qvtmReflectedImage(picture, reflectionPosition, true);
        m_reflection = QVTMNSImage_Reflection::qvtmCombineImage(picture, reflection);
        // The shared copy has the same cache key as m_reflection.image, which the test at the top
        // relies on.
        displayed = m_reflection.image;
        made = true;
    }
    m_updatedImage = true;
    return made;
}

void QVTMLazyReflection::clear()
{
    m_updatedImage = false;
    m_reflection = {};
    m_original = QImage();
}
