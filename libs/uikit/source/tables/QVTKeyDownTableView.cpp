/*
 * Sends the delete key to the target and accepts the event even when no target is set, so it does
 * not travel on to a parent widget; other keys go to the base table.
 */
#include "tables/QVTKeyDownTableView.h"

#include "support/QVTMTargetAction.h"
#include "tables/QVTTableViewInteraction.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

QVTKeyDownTableView::QVTKeyDownTableView(QWidget *parent)
    : QVTMTableView(parent)
{
}

void QVTKeyDownTableView::keyPressEvent(QKeyEvent *event)
{
    if (QVTTableViewInteraction::isDeleteKey(*event)) {
        // A target that cannot remove leaves the key unanswered, without a beep.
        qvtmSendAction(m_keyDownTarget, "remove");
        event->accept();
        return;
    }
    QVTMTableView::keyPressEvent(event);
}

void QVTKeyDownTableView::contextMenuEvent(QContextMenuEvent *event)
{
    QVTTableViewInteraction::showContextMenu(*this, m_menu, *event);
}
