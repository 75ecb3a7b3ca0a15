/*
 * Lets the base table open its editors, then gives the edited index to a helper object that takes
 * over Return and Tab in a combo box's open list.
 */
#include "tables/QVTComboBoxPopUpTableView.h"

#include "tables/QVTComboBoxPopupEditing.h"
#include "tables/QVTTableViewInteraction.h"

#include <QContextMenuEvent>
#include <QMenu>

QVTComboBoxPopUpTableView::QVTComboBoxPopUpTableView(QWidget *parent)
    : QVTMTableView(parent)
    , m_popupEditing(new QVTComboBoxPopupEditing(*this))
{
}

bool QVTComboBoxPopUpTableView::extractValueFromComboBoxPopupList()
{
    return QVTComboBoxPopupEditing::extractValueFromComboBoxPopupList(*this, currentIndex());
}

bool QVTComboBoxPopUpTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool editing = QVTMTableView::edit(index, trigger, event);
    // Only once the base call has opened an editor can watchEditor find it in the viewport.
    if (editing)
        m_popupEditing->watchEditor(index);
    return editing;
}

void QVTComboBoxPopUpTableView::contextMenuEvent(QContextMenuEvent *event)
{
    QVTTableViewInteraction::showContextMenu(*this, m_menu, *event);
}
