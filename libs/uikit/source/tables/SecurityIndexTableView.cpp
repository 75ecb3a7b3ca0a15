/*
 * Clears both the selection and the current index, provided the view has a selection model.
 */
#include "tables/SecurityIndexTableView.h"

#include <QItemSelectionModel>

void SecurityIndexTableView::awakeFromNib()
{
    if (selectionModel()) {
        selectionModel()->clearSelection();
        // clearSelection() leaves the current index in place, so it is reset separately.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}
