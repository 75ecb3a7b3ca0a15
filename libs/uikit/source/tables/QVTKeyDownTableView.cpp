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

QMenu *QVTKeyDownTableView::menuForEvent(const QPoint &viewportPosition)
{
    QVTTableViewInteraction::selectRowForContextMenu(*this, viewportPosition);
    return m_menu;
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
    // By the mouse the clicked row is chosen first; by keys the choice stays.
    const QPoint at = QVTTableViewInteraction::prepareContextMenu(*this, *event);
    if (m_menu)
        m_menu->exec(at);
    event->accept();
}
