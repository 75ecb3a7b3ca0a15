/*
 * Paints a white panel with a soft shadow on a white ground. The shadow is built from stacked
 * translucent rounded rectangles, with the panel drawn last over their middle.
 */
#include "views/QVTOutlinedShadowView.h"

#include "support/QVTMFlippedGeometry.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>

QVTOutlinedShadowView::QVTOutlinedShadowView(QWidget *parent)
    : QWidget(parent)
{
}

QRectF QVTOutlinedShadowView::shadowRect(const QSizeF &bounds)
{
    // Bounds of 200 by 100 give a panel of 160 by 80; y is flipped by the caller before drawing.
    return QRectF(20, 15, bounds.width() - 40, bounds.height() - 20);
}

void QVTOutlinedShadowView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    drawShadowAreaInRect(painter, qvtmFlippedRect(shadowRect(), height()));
}

void QVTOutlinedShadowView::drawShadowAreaInRect(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow: layers that fade outwards over the blur radius, moved down
    // by the offset, under the white panel.
    const QRectF shadow = rect.translated(0, -shadowOffsetY);
    const int layers = int(shadowBlurRadius);
    // The widest layer is also the faintest. Narrower ones add to it, so the shadow darkens
    // towards the panel; with nine layers the alpha goes from 1 to 12.
    for (int layer = layers; layer >= 1; --layer) {
        const qreal spread = layer * 0.5;
        const qreal strength = 1.0 - qreal(layer) / (layers + 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(14 * strength)));
        painter.drawRoundedRect(shadow.adjusted(-spread, -spread, spread, spread), spread, spread);
    }
    painter.fillRect(rect, Qt::white);
    painter.restore();
}
