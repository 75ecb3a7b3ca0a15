#include "tables/QVTComboBoxPopUpOutlineView.h"

#include "tables/QVTComboBoxPopupEditing.h"
#include "tables/QVTTableViewInteraction.h"

#include <QContextMenuEvent>
#include <QMenu>

QVTComboBoxPopUpOutlineView::QVTComboBoxPopUpOutlineView(QWidget *parent)
    : QVTMOutlineView(parent)
    , m_popupEditing(new QVTComboBoxPopupEditing(*this))
{
}

bool QVTComboBoxPopUpOutlineView::extractValueFromComboBoxPopupList()
{
    return QVTComboBoxPopupEditing::extractValueFromComboBoxPopupList(*this, currentIndex());
}

QMenu *QVTComboBoxPopUpOutlineView::menuForEvent(const QPoint &viewportPosition)
{
    QVTTableViewInteraction::selectRowForContextMenu(*this, viewportPosition);
    return m_menu;
}

bool QVTComboBoxPopUpOutlineView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool editing = QVTMOutlineView::edit(index, trigger, event);
    if (editing)
        m_popupEditing->watchEditor(index);
    return editing;
}

void QVTComboBoxPopUpOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    // By the mouse the clicked row is chosen first; by keys the choice stays.
    const QPoint at = QVTTableViewInteraction::prepareContextMenu(*this, *event);
    if (m_menu)
        m_menu->exec(at);
    event->accept();
}
