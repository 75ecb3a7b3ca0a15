/*
 * Sizes itself to the sheets at the current zoom, draws them in points and has its child check
 * views follow.
 */
#include "QVTMultiplePageCheckView.h"

#include "QVTCheckPrintingSetup.h"
#include "QVTCheckView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

// Only a reference to the setup is kept, so the setup must outlive this view.
QVTMultiplePageCheckView::QVTMultiplePageCheckView(const QVTCheckPrintingSetup &setup, QWidget *parent)
    : QWidget(parent), m_setup(setup)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateFrame();
}

void QVTMultiplePageCheckView::updateFrame()
{
    // Rounded up so the last partial pixel fits: 595.5 points at 1.5 make 893.25, hence 894.
    const QSizeF size = m_setup.pageView().viewSize() * m_scale;
    setFixedSize(qCeil(size.width()), qCeil(size.height()));
    for (QVTCheckView *check : findChildren<QVTCheckView *>(QString(), Qt::FindDirectChildrenOnly))
        check->syncGeometry();
    update();
}

void QVTMultiplePageCheckView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.scale(m_scale, m_scale);
    const QRectF dirty(QPointF(event->rect().topLeft()) / m_scale, QSizeF(event->rect().size()) / m_scale);
    m_setup.pageView().paint(painter, dirty.adjusted(-1, -1, 1, 1), true);
}

void QVTMultiplePageCheckView::setScale(double scale)
{
    // The check views divide mouse positions by the scale, so it must stay above zero.
    if (scale <= 0 || scale == m_scale)
        return;
    m_scale = scale;
    updateFrame();
}
