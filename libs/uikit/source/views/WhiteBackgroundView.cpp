/*
 * Paints only the exposed part of the widget white and refuses focus from Tab and clicks.
 */
#include "views/WhiteBackgroundView.h"

#include <QPaintEvent>
#include <QPainter>

WhiteBackgroundView::WhiteBackgroundView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void WhiteBackgroundView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
}
