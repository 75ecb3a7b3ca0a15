#pragma once

class QAbstractItemView;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QModelIndex;
class QPoint;

// What the kit's table and outline views share for keys and right clicks.
namespace QVTTableViewInteraction {

// A right click selects the row under the pointer alone, unless that row
// already belongs to the selection, so a menu command acts on every
// selected row. A click below the last row leaves the selection alone.
void selectRowForContextMenu(QAbstractItemView &view, const QPoint &viewportPosition);

// The chosen row: the current one when it is selected, else the first
// selected; invalid when nothing is selected.
QModelIndex chosenIndex(const QAbstractItemView &view);

// Where a menu asked for by keys (the Menu key, Shift+F10) opens, in global
// coordinates: beside the chosen row, scrolled into view, wherever the
// pointer is; at the view's top left when nothing is chosen.
QPoint keyboardMenuPosition(QAbstractItemView &view);

// A view's context menu for the event: by the mouse the clicked row is
// selected first (as above); by keys the choice stays and the menu opens
// beside the chosen row. Answers where the menu opens, in global coordinates.
QPoint prepareContextMenu(QAbstractItemView &view, const QContextMenuEvent &event);

// A kit view's contextMenuEvent: prepareContextMenu(), then `menu` (if
// any) where that answers; the event is taken either way.
void showContextMenu(QAbstractItemView &view, QMenu *menu, QContextMenuEvent &event);

// The key that removes rows: Backspace (the delete character) and, as Linux
// users expect, Delete; modifiers do not matter.
bool isDeleteKey(const QKeyEvent &event);

} // namespace QVTTableViewInteraction
