/*
 * Refills a combo box with its signals blocked, so listeners do not take the rebuilding for a
 * user's choice.
 */
#include "QVTBudgetItemPopUpButtons.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace QVTBudgetItemPopUpButtons {

void fill(QComboBox &popUp, const QList<QVTBudgetDueItem> &items, qint64 selectedTag, bool enabled)
{
    const QSignalBlocker quiet(&popUp);
    popUp.clear();
    for (const QVTBudgetDueItem &item : items)
        popUp.addItem(item.title, item.tag);
    // A tag missing from the items gives -1, which selects nothing.
    popUp.setCurrentIndex(popUp.findData(selectedTag));
    popUp.setEnabled(enabled && !items.isEmpty());
}

} // namespace QVTBudgetItemPopUpButtons
