#pragma once

#include "QVTBudgetItemPopUps.h"

class QComboBox;

// Fills a frequency or due-interval pop-up from its choices and selects the
// item tagged with the current value; both are off without choices.
namespace QVTBudgetItemPopUpButtons {
void fill(QComboBox &popUp, const QList<QVTBudgetDueItem> &items, qint64 selectedTag, bool enabled);
}
