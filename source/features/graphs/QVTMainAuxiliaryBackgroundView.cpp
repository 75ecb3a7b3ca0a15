/*
 * Fills the whole widget with a vertical gradient whose stops are measured from the bottom edge
 * upwards.
 */
#include "QVTMainAuxiliaryBackgroundView.h"

#include <QLinearGradient>
#include <QPainter>

void QVTMainAuxiliaryBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0, QColor::fromRgbF(0.82, 0.82, 0.82));
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(rect(), gradient);
}
