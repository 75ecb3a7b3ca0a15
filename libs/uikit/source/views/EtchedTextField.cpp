/*
 * Replaces the label's painting with two passes of the same string, one unit apart. paintEvent
 * hands the label's text and full size to drawEtchedString, which asks textStart for the left edge
 * and paints both passes from it.
 */
#include "views/EtchedTextField.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

EtchedTextField::EtchedTextField(QWidget *parent)
    : QLabel(parent)
{
}

EtchedTextField::EtchedTextField(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

QColor EtchedTextField::etchColor(bool highlighted)
{
    return highlighted ? QColor::fromRgbF(0.15f, 0.15f, 0.15f, 0.75f) : QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.8f);
}

QColor EtchedTextField::textColor(bool highlighted)
{
    return highlighted ? QColor::fromRgbF(1.0f, 1.0f, 1.0f, 1.0f) : QColor::fromRgbF(0.05f, 0.05f, 0.05f, 1.0f);
}

qreal EtchedTextField::textStart(const QString &text, const QRectF &rect) const
{
    // Measured against the whole field, as the label's own alignment is.
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text);
    // Resolves the alignment for the layout direction first: in a right-to-left layout a plain
    // left alignment becomes right.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        return width() - textWidth;
    // In a field 200 wide, text 60 wide starts at 70 when centred and at 140 when aligned right.
    if (horizontal & Qt::AlignHCenter)
        return width() / 2.0 - textWidth / 2.0;
    return rect.x();
}

void EtchedTextField::drawEtchedString(QPainter &painter, const QString &text, const QRectF &rect, bool highlighted) const
{
    const qreal start = textStart(text, rect);
    // Left aligned whatever the label says, since the start already includes the alignment;
    // applying it again would shift the text twice.
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.save();
    painter.setFont(font());
    // The copy goes first so that the real text covers it where the two overlap.
    painter.setPen(etchColor(highlighted));
    painter.drawText(QRectF(start, rect.y() + 1, rect.width(), rect.height()), flags, text);
    painter.setPen(textColor(highlighted));
    painter.drawText(QRectF(start, rect.y(), rect.width(), rect.height()), flags, text);
    painter.restore();
}

void EtchedTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The base class is not called, as it would paint the label's text once more over this.
    drawEtchedString(painter, text(), QRectF(QPointF(0, 0), QSizeF(size())), false);
}
