/*
 * Keeps one image and leaves the work on it to the next paint, where m_reflection swaps it for the
 * combined picture. Setting several images before a paint therefore costs one combination, that of
 * the last.
 */
#include "images/QVTMReflectedImageView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

QVTMReflectedImageView::QVTMReflectedImageView(QWidget *parent)
    : QWidget(parent)
{
    // A plain QWidget takes no focus, and without focus the copy and delete keys would not arrive.
    setFocusPolicy(Qt::ClickFocus);
}

void QVTMReflectedImageView::setImage(const QImage &image)
{
    m_reflection.imageWasSet();
    setImageDoNotMarkDirty(image);
}

void QVTMReflectedImageView::setImageDoNotMarkDirty(const QImage &image)
{
    m_image = image;
    update();
}

void QVTMReflectedImageView::copy()
{
    if (m_reflection.originalImage().isNull())
        return;
    QGuiApplication::clipboard()->setImage(m_reflection.originalImage());
}

void QVTMReflectedImageView::deleteImage()
{
    setImage(QImage());
}

void QVTMReflectedImageView::paintEvent(QPaintEvent *)
{
    // Has to come before the drawing, as it may replace m_image and sets the claimed size used for
    // the target rectangle.
    m_reflection.prepare(m_image, reflectionFitSize());
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(qvtmReflectedImageTargetRect(m_reflection.reflectionImage(), QRectF(rect())), m_image);
}

void QVTMReflectedImageView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        deleteImage();
        return;
    }
    QWidget::keyPressEvent(event);
}
