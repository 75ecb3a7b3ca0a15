/*
 * Keeps the outline's standard editing, hands the index being edited to a pop-up helper once an
 * editor opens, and passes context-menu events on together with the view's menu.
 */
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

bool QVTComboBoxPopUpOutlineView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The base class has to open the editor first, because watchEditor looks for it among the
    // viewport's visible children.
    const bool editing = QVTMOutlineView::edit(index, trigger, event);
    if (editing)
        m_popupEditing->watchEditor(index);
    return editing;
}

void QVTComboBoxPopUpOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    QVTTableViewInteraction::showContextMenu(*this, m_menu, *event);
}
