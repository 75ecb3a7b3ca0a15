/*
 * Fills the whole widget on each paint with a vertical gradient, from grey 0.82 at the bottom edge
 * to 0.92 at the top.
 */
#include "QVTStatementGradientView.h"

#include <QLinearGradient>
#include <QPainter>

void QVTStatementGradientView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds(rect());
    QLinearGradient gradient(bounds.bottomLeft(), bounds.topLeft());
    gradient.setColorAt(0, QColor::fromRgbF(0.82f, 0.82f, 0.82f));
    gradient.setColorAt(1, QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    painter.fillRect(bounds, gradient);
}
