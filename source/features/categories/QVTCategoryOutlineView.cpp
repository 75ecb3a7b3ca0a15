/*
 * Limits drops to category rows dragged from this same view and lets a callback veto selection
 * changes that come from user input. The drag events share one check, validateDrop.
 * selectionCommand first asks QTreeView what it would do, then consults m_selectionShouldChange
 * only if changesSelection expects a change.
 */
#include "QVTCategoryOutlineView.h"

#include "QVTCategoryOutlineModel.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

QVTCategoryOutlineView::QVTCategoryOutlineView(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("categoryOutlineView"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
}

Qt::DropAction QVTCategoryOutlineView::validateDrop(const QMimeData *data, const QObject *source) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(kCategoryIdPasteBoardMimeType)))
        return Qt::IgnoreAction;
    // Compares the source by identity: a drag from another widget is refused even with the right
    // format, and one from another application has a null source.
    return source == this ? Qt::MoveAction : Qt::IgnoreAction;
}

void QVTCategoryOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    if (validateDrop(event->mimeData(), event->source()) != Qt::MoveAction) {
        event->ignore();
        return;
    }
    QTreeView::dragEnterEvent(event);
}

void QVTCategoryOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    if (validateDrop(event->mimeData(), event->source()) != Qt::MoveAction) {
        event->ignore();
        return;
    }
    // The base class goes first because it may set its own answer, which the two calls below
    // replace with an accepted move.
    QTreeView::dragMoveEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void QVTCategoryOutlineView::dropEvent(QDropEvent *event)
{
    if (validateDrop(event->mimeData(), event->source()) != Qt::MoveAction) {
        event->ignore();
        return;
    }
    QTreeView::dropEvent(event);
}

bool QVTCategoryOutlineView::changesSelection(const QModelIndex &index, QItemSelectionModel::SelectionFlags flags) const
{
    if (flags == QItemSelectionModel::NoUpdate || !selectionModel())
        return false;
    // selectedRows() yields column 0 indexes, so the clicked index is moved to column 0 before
    // comparing: a plain click in column 2 of the only selected row counts as no change. A toggle
    // lacks the ClearAndSelect bits and counts as a change.
    const QModelIndexList selected = selectionModel()->selectedRows();
    // Clicking the one selected row again leaves the selection as it is.
    if ((flags & QItemSelectionModel::ClearAndSelect) == QItemSelectionModel::ClearAndSelect && selected.size() == 1
        && index.isValid() && selected.first() == index.siblingAtColumn(0))
        return false;
    return true;
}

QItemSelectionModel::SelectionFlags QVTCategoryOutlineView::selectionCommand(const QModelIndex &index,
                                                                             const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags flags = QTreeView::selectionCommand(index, event);
    // Clicks, arrow keys and type-to-select all come this way; the
    // controller's own selecting goes to the selection model directly.
    if (!m_selectionShouldChange || !changesSelection(index, flags))
        return flags;
    // On refusal NoUpdate leaves the selected rows alone, though the current index may still move.
    return m_selectionShouldChange() ? flags : QItemSelectionModel::NoUpdate;
}
