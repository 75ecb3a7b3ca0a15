/*
 * Loads the header picture once, when the view is made, and hands each paint event's rectangle to
 * the shared strip drawing.
 */
#include "views/MetalCornerView.h"

#include "support/QVTMNamedImage.h"
#include "views/MetalStripDrawing.h"

#include <QPaintEvent>
#include <QPainter>

MetalCornerView::MetalCornerView(QWidget *parent)
    : QWidget(parent)
    , m_metalBackground(qvtmNamedImage(QStringLiteral("metal_column_header.png")))
{
}

void MetalCornerView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    qvtmDrawMetalStrip(painter, m_metalBackground, event->rect());
}
