/*
 * Keeps the image now shown apart from a full-size original, and scaling, resetting and showing
 * again start from that original, so repeated scaling loses no detail. The original has to be set
 * first, through awakeFromLayout() or setOriginalImage(); without it those calls leave the button
 * with no icon. Once a menu is set, a left press runs it in place of the normal click.
 */
#include "controls/ImageResizeButton.h"

#include <QMenu>
#include <QMouseEvent>

namespace ImageResizeButtonDetail {

// Stands in for the image while it is hidden: transparent, 32 × 32.
QImage emptyImage()
{
    QImage empty(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be filled before use.
    empty.fill(Qt::transparent);
    return empty;
}

} // namespace ImageResizeButtonDetail

ImageResizeButton::ImageResizeButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
}

void ImageResizeButton::setImage(const QImage &image)
{
    m_image = image;
    // A null image removes the icon but leaves the icon size as it was.
    setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    if (!image.isNull())
        setIconSize(image.size());
}

void ImageResizeButton::awakeFromLayout()
{
    if (m_image.width() >= 30)
        setOriginalImage(m_image);
}

void ImageResizeButton::setOriginalImage(const QImage &image)
{
    if (image.isNull())
        return;
    // The deep copy stays intact even if the caller's image wraps a buffer that later changes.
    m_originalImage = image.copy();
}

void ImageResizeButton::resetImage()
{
    setImage(m_originalImage);
}

void ImageResizeButton::setFrameByScalingImage(const QRect &frame)
{
    // Going from y 10 and height 40 to height 30, bottom() is 49 and the new y is 20, so the lower
    // edge stays at 50.
    const QRect current = geometry();
    const float dh = float(frame.height() - current.height());
    const float dw = float(frame.width() - current.width());
    if (dh <= 0.0f) {
        if (m_originalImage.isNull()) {
            setImage(QImage());
        } else {
            const int width = qMax(1, int(float(m_originalImage.width()) + dw));
            // A 32 high original becomes 22 high when the button loses 10. The floor of 1 keeps
            // the size valid, as scaling to zero gives a null image.
            const int height = qMax(1, int(float(m_originalImage.height()) + dh));
            setImage(m_originalImage.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    } else {
        setImage(m_originalImage);
    }
    // Qt's y grows downwards: keeping the unflipped origin keeps the bottom edge.
    setGeometry(current.x(), current.bottom() + 1 - frame.height(), current.width(), frame.height());
}

void ImageResizeButton::hideImageWithoutChangingFrame()
{
    // Taken before the image changes, since a new icon size alters the button's size hint.
    const QRect frame = geometry();
    setImage(ImageResizeButtonDetail::emptyImage());
    setGeometry(frame);
}

void ImageResizeButton::showImageWithoutChangingFrame()
{
    const QRect frame = geometry();
    setImage(m_originalImage);
    setGeometry(frame);
}

void ImageResizeButton::mousePressEvent(QMouseEvent *event)
{
    // The pointer turns null when the menu is deleted, and the button then clicks normally again.
    if (!m_menu) {
        QPushButton::mousePressEvent(event);
        return;
    }
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    setDown(true);
    m_menu->exec(mapToGlobal(menuPosition())); // blocks until the menu closes
    setDown(false);
}
