/*
 * Measures in pixels: a column needs the larger of its header and cell hints, 80 and 120 giving
 * 120, while the frame counts both borders plus a vertical scroll bar, shown or not.
 */
#include "tables/QVTColumnRoom.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace QVTColumnRoom {

int neededWidth(const QAbstractItemView &view, const QHeaderView &header, int column)
{
    return std::max(header.sectionSizeHint(column), view.sizeHintForColumn(column));
}

int frameWidth(const QAbstractItemView &view)
{
    return 2 * view.frameWidth() + view.verticalScrollBar()->sizeHint().width();
}

} // namespace QVTColumnRoom
