/*
 * Draws the selection fill of an item. The selected flag only decides whether anything is painted;
 * the colour is worked out at each paint from the parent widget's focus and window, so a focus
 * change shows only once this widget is repainted.
 */
#include "collection/QVTMCollectionViewSelectableItemView.h"

#include <QPaintEvent>
#include <QPainter>

QVTMCollectionViewSelectableItemView::QVTMCollectionViewSelectableItemView(QWidget *parent)
    : QWidget(parent)
{
}

void QVTMCollectionViewSelectableItemView::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QColor QVTMCollectionViewSelectableItemView::selectionColor(bool active) const
{
    if (active)
        return palette().color(QPalette::Active, QPalette::Highlight);
    return QColor::fromRgbF(0.83f, 0.83f, 0.83f);
}

bool QVTMCollectionViewSelectableItemView::isActive() const
{
    const QWidget *collection = parentWidget();
    return collection && collection->hasFocus() && collection->isActiveWindow();
}

void QVTMCollectionViewSelectableItemView::paintEvent(QPaintEvent *event)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), selectionColor(isActive()));
}
