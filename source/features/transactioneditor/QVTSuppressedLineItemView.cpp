/*
 * Paints the backdrop of the suppressed line's row: white with a grey outline.
 */
#include "QVTSuppressedLineItemView.h"

#include <QPainter>

QVTSuppressedLineItemView::QVTSuppressedLineItemView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("suppressedLineItemView"));
}

void QVTSuppressedLineItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor::fromRgbF(0.4f, 0.4f, 0.4f));
    // A one-pixel outline extends past its rectangle's right and bottom, hence the shrinking.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
