#include "QVTMultiplePageCheckView.h"

#include "QVTCheckPrintingSetup.h"
#include "QVTCheckView.h"

#include <QPaintEvent>
#include <QPainter>

QVTMultiplePageCheckView::QVTMultiplePageCheckView(const QVTCheckPrintingSetup &setup, QWidget *parent)
    : QWidget(parent), m_setup(setup)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateFrame();
}

void QVTMultiplePageCheckView::updateFrame()
{
    setFixedSize(m_setup.pageView().viewSize().toSize());
    for (QVTCheckView *check : findChildren<QVTCheckView *>(QString(), Qt::FindDirectChildrenOnly))
        check->syncGeometry();
    update();
}

void QVTMultiplePageCheckView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_setup.pageView().paint(painter, event->rect(), true);
}
