#pragma once

class QAbstractItemView;
class QHeaderView;

// The room a view's columns need to show their titles and values whole at
// the current font, for views whose columns share a width they do not set
// themselves (stretched, equal, or beside a splitter).
namespace QVTColumnRoom {

// The column's title and its widest value among the rows in view (as
// QAbstractItemView measures them, a tree's indentation included).
int neededWidth(const QAbstractItemView &view, const QHeaderView &header, int column);
// What the view takes beside its columns: its frame and vertical scroll bar.
int frameWidth(const QAbstractItemView &view);

} // namespace QVTColumnRoom
