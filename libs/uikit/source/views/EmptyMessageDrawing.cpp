/*
 * Paints a placeholder message in the middle of an area in three layers: background, gradient
 * badge, then the text twice. The text is measured once with the same font it is drawn in, and
 * that size decides both whether it is drawn and where the badge sits.
 */
#include "views/EmptyMessageDrawing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QFont qvtmEmptyMessageFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(14);
    return font;
}

QRectF qvtmEmptyMessageTextRect(const QRectF &rect, const QSizeF &textSize)
{
    // The extra 10 goes to the right and below. Text of 80 by 20 in a rect of 200 by 100 at the
    // origin gives x 60, y 40, width 90, height 30.
    return QRectF(rect.x() + rect.width() * 0.5 - textSize.width() / 2,
                  rect.y() + rect.height() * 0.5 - textSize.height() / 2, textSize.width() + 10,
                  textSize.height() + 10);
}

bool qvtmDrawEmptyMessage(QPainter &painter, const QRectF &rect, const QString &message, const QColor &background)
{
    painter.save();
    painter.fillRect(rect, background);
    const QFont font = qvtmEmptyMessageFont();
    const QFontMetricsF metrics(font);
    const QSizeF textSize = metrics.size(Qt::AlignHCenter | Qt::AlignTop, message);
    // Strictly smaller: a message exactly as wide or as high as the rect is not drawn, though the
    // background is already filled.
    const bool fits = textSize.width() < rect.width() && textSize.height() < rect.height();
    if (fits) {
        const QRectF text = qvtmEmptyMessageTextRect(rect, textSize);
        // The text hangs from the top of its rectangle, so raising the badge by 3 leaves 3 above
        // the text and 7 below it.
        const QRectF badge = text.translated(0, -3);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(badge, 5.0, 5.0);
        // Lighter at the bottom, a touch darker at the top.
        QLinearGradient gradient(badge.bottomLeft(), badge.topLeft());
        gradient.setColorAt(0, QColor::fromRgbF(0.82f, 0.82f, 0.82f, 0.6f));
        gradient.setColorAt(1, QColor::fromRgbF(0.791f, 0.791f, 0.791f, 0.6f));
        painter.fillPath(path, gradient);
        painter.setPen(QColor::fromRgbF(2 / 3.0f, 2 / 3.0f, 2 / 3.0f));
        painter.drawPath(path);

        painter.setFont(font);
        // White one point lower, then dark grey: an engraved look.
        painter.setPen(Qt::white);
        painter.drawText(text.translated(0, 1), Qt::AlignHCenter | Qt::AlignTop, message);
        painter.setPen(QColor::fromRgbF(1 / 3.0f, 1 / 3.0f, 1 / 3.0f));
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, message);
    }
    painter.restore();
    return fits;
}
