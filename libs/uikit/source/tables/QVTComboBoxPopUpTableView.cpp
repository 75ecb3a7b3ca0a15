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

QMenu *QVTComboBoxPopUpTableView::menuForEvent(const QPoint &viewportPosition)
{
    QVTTableViewInteraction::selectRowForContextMenu(*this, viewportPosition);
    return m_menu;
}

bool QVTComboBoxPopUpTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool editing = QVTMTableView::edit(index, trigger, event);
    if (editing)
        m_popupEditing->watchEditor(index);
    return editing;
}

void QVTComboBoxPopUpTableView::contextMenuEvent(QContextMenuEvent *event)
{
    // By the mouse the clicked row is chosen first; by keys the choice stays.
    const QPoint at = QVTTableViewInteraction::prepareContextMenu(*this, *event);
    if (m_menu)
        m_menu->exec(at);
    event->accept();
}
