/*
 * Settles the selection and the position of a context menu for an item view, and answers which row
 * a command should act on. showContextMenu() is the way in for a view's event; it goes through
 * prepareContextMenu(), which parts mouse requests from the rest. The mouse path may change the
 * selection, while the other path only reads it and scrolls. No state is held here: it all comes
 * from the view and its selection model.
 */
#include "tables/QVTTableViewInteraction.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace QVTTableViewInteraction {

void selectRowForContextMenu(QAbstractItemView &view, const QPoint &viewportPosition)
{
    const QModelIndex index = view.indexAt(viewportPosition);
    QItemSelectionModel *selection = view.selectionModel();
    if (!index.isValid() || !selection)
        return;
    // Without this return a right click inside a selection of several rows would shrink it to one.
    if (selection->isRowSelected(index.row(), index.parent()))
        return;
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QModelIndex chosenIndex(const QAbstractItemView &view)
{
    const QItemSelectionModel *selection = view.selectionModel();
    if (!selection)
        return {};
    const QModelIndex current = selection->currentIndex();
    // The current index can stay on a row that is no longer selected, so it counts only while its
    // row is.
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return current;
    const QModelIndexList rows = selection->selectedRows();
    if (!rows.isEmpty())
        return rows.constFirst();
    // selectedRows() lists only rows selected across all columns; a selection of single cells is
    // found here.
    const QModelIndexList cells = selection->selectedIndexes();
    return cells.isEmpty() ? QModelIndex() : cells.constFirst();
}

QPoint keyboardMenuPosition(QAbstractItemView &view)
{
    QWidget *viewport = view.viewport();
    const QModelIndex chosen = chosenIndex(view);
    if (!chosen.isValid())
        return viewport->mapToGlobal(QPoint(0, 0));
    // Scrolling comes first because visualRect() answers in viewport coordinates, which scrolling
    // changes.
    view.scrollTo(chosen);
    const QRect row = view.visualRect(chosen);
    // Below the row's top edge, over its text, so the row stays readable.
    const int x = std::clamp(row.left() + std::min(row.width(), viewport->width()) / 4, 0, viewport->width() - 1);
    // A row at top 100 gives y 120 when it is 20 high and 124 when it is 60 high; in a viewport
    // 110 high both end at 109, the last visible pixel.
    const int y = std::clamp(row.top() + std::min(row.height(), 24), 0, viewport->height() - 1);
    return viewport->mapToGlobal(QPoint(x, y));
}

QPoint prepareContextMenu(QAbstractItemView &view, const QContextMenuEvent &event)
{
    if (event.reason() == QContextMenuEvent::Mouse) {
        selectRowForContextMenu(view, view.viewport()->mapFromGlobal(event.globalPos()));
        return event.globalPos();
    }
    return keyboardMenuPosition(view);
}

void showContextMenu(QAbstractItemView &view, QMenu *menu, QContextMenuEvent &event)
{
    // This runs even without a menu, so a right click still selects its row.
    const QPoint at = prepareContextMenu(view, event);
    if (menu)
        menu->exec(at);
    event.accept();
}

bool isDeleteKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
}

} // namespace QVTTableViewInteraction
