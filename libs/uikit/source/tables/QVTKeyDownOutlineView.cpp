/*
 * Turns the delete key into a delete action and leaves other keys to the outline. With a target
 * set, the target alone gets the message. Without one, deleteSelection asks the object of one
 * selected row whether it can delete, beeps if not, and otherwise sends the action to the objects
 * of the selected rows it walks.
 */
#include "tables/QVTKeyDownOutlineView.h"

#include "support/QVTMBeep.h"
#include "support/QVTMTargetAction.h"
#include "tables/QVTTableViewInteraction.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace QVTKeyDownOutlineViewDetail {

constexpr auto kDeleteItemAction = "deleteAccount";

} // namespace QVTKeyDownOutlineViewDetail

QVTKeyDownOutlineView::QVTKeyDownOutlineView(QWidget *parent)
    : QVTMOutlineView(parent)
{
}

void QVTKeyDownOutlineView::keyPressEvent(QKeyEvent *event)
{
    if (!QVTTableViewInteraction::isDeleteKey(*event)) {
        QVTMOutlineView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_keyDownTarget) {
        qvtmSendAction(m_keyDownTarget, "deleteObject");
        return;
    }
    deleteSelection();
}

void QVTKeyDownOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    QVTTableViewInteraction::showContextMenu(*this, m_menu, *event);
}

void QVTKeyDownOutlineView::deleteSelection()
{
    using QVTKeyDownOutlineViewDetail::kDeleteItemAction;
    QItemSelectionModel *selection = selectionModel();
    QModelIndex selected = selection ? selection->currentIndex() : QModelIndex();
    // The current index can sit on an unselected row, after a Ctrl-click for instance; the first
    // selected row is then asked instead.
    if (selected.isValid() && !selection->isRowSelected(selected.row(), selected.parent()))
        selected = QModelIndex();
    if (!selected.isValid() && selection && !selection->selectedRows().isEmpty())
        selected = selection->selectedRows().constFirst();

    // Items are asked for the operation they are then sent.
    m_selectedObjectCanDelete = qvtmRespondsToAction(representedObject(selected), kDeleteItemAction);
    if (!m_selectedObjectCanDelete) {
        qvtmBeep();
        return;
    }

    // Collected before anything is sent, because a deletion may change the rows being walked; a
    // QPointer turns null if its object is destroyed meanwhile.
    QList<QPointer<QObject>> objects;
    for (QModelIndex row = model()->index(0, 0, rootIndex()); row.isValid(); row = indexBelow(row)) {
        if (selection->isRowSelected(row.row(), row.parent()))
            objects.append(representedObject(row));
    }
    for (const QPointer<QObject> &object : objects)
        qvtmSendAction(object, kDeleteItemAction);
}

QObject *QVTKeyDownOutlineView::representedObject(const QModelIndex &index) const
{
    // The object is read from column 0, so an index in another column of the row leads to the same
    // one.
    return index.isValid() ? index.siblingAtColumn(0).data(kQVTRepresentedObjectRole).value<QObject *>() : nullptr;
}
