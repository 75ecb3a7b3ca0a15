/*
 * Shows an image fitted into the view, or a grey hint while there is none. setImage() stores the
 * image and queues a repaint, and paintEvent() then chooses between the two by whether the image
 * is null. The hint is measured and drawn with the same infoFont(), so its computed place matches
 * the painted text.
 */
#include "views/TransactionImageView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace TransactionImageViewDetail {

// The view's drawing numbers are y-up; Qt draws y-down.
QRectF flippedRect(const QRectF &yUpRect, double viewHeight)
{
    // In a view 80 high, a rectangle at y 10 and 20 high moves to y 50.
    return QRectF(yUpRect.x(), viewHeight - yUpRect.y() - yUpRect.height(), yUpRect.width(), yUpRect.height());
}

} // namespace TransactionImageViewDetail

TransactionImageView::TransactionImageView(QWidget *parent)
    : QWidget(parent)
{
}

void TransactionImageView::setImage(const QImage &image)
{
    // A null image brings the hint back.
    m_image = image;
    update();
}

QString TransactionImageView::infoText()
{
    return QCoreApplication::translate("Localizable", "image\n here");
}

QFont TransactionImageView::infoFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(10.0);
    return font;
}

QRectF TransactionImageView::infoRect(const QRectF &bounds, const QSizeF &textSize)
{
    const double x = bounds.x(), y = bounds.y(), w = bounds.width(), h = bounds.height();
    // The rectangle keeps the full width of the bounds, so only its left edge centres the text: 40
    // wide in 100 starts at 30.
    const QRectF yUp(x + w / 2.0 - textSize.width() / 2.0, y + h / 2.0 - 2.5 * textSize.height(), w, h);
    return TransactionImageViewDetail::flippedRect(yUp, h);
}

void TransactionImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_image.isNull()) {
        // Small images are enlarged too. A 200 by 100 image in a 100 by 100 view becomes 100 by
        // 50, drawn at (0, 25).
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_image);
        return;
    }
    drawInfoInRect(painter, QRectF(rect()));
}

void TransactionImageView::drawInfoInRect(QPainter &painter, const QRectF &rect)
{
    const QFontMetricsF metrics(infoFont());
    const QSizeF textSize = metrics.size(0, infoText());
    painter.setFont(infoFont());
    painter.setPen(QColor::fromRgbF(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0));
    painter.drawText(infoRect(rect, textSize), Qt::AlignLeft | Qt::AlignTop, infoText());
}
