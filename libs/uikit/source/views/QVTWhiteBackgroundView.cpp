/*
 * Fills the widget's whole rectangle with white each time it is painted.
 */
#include "views/QVTWhiteBackgroundView.h"

#include <QPainter>

QVTWhiteBackgroundView::QVTWhiteBackgroundView(QWidget *parent)
    : QWidget(parent)
{
}

void QVTWhiteBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::white);
}
