#pragma once

class QAbstractItemView;
class QKeyEvent;
class QPoint;

// What the kit's table and outline views share for keys and right clicks.
namespace QVTTableViewInteraction {

// A right click selects the row under the pointer alone, unless that row
// already belongs to the selection, so a menu command acts on every
// selected row. A click below the last row leaves the selection alone.
void selectRowForContextMenu(QAbstractItemView &view, const QPoint &viewportPosition);

// The key that removes rows: Backspace (the delete character) and, as Linux
// users expect, Delete; modifiers do not matter.
bool isDeleteKey(const QKeyEvent &event);

} // namespace QVTTableViewInteraction
