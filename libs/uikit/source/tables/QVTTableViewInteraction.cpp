#include "tables/QVTTableViewInteraction.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace QVTTableViewInteraction {

void selectRowForContextMenu(QAbstractItemView &view, const QPoint &viewportPosition)
{
    const QModelIndex index = view.indexAt(viewportPosition);
    QItemSelectionModel *selection = view.selectionModel();
    if (!index.isValid() || !selection)
        return;
    if (selection->isRowSelected(index.row(), index.parent()))
        return;
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool isDeleteKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
}

} // namespace QVTTableViewInteraction
