#pragma once

#include "budgets/QVTBudgetItemController.h"

#include <QList>

// What the envelope editors' two pop-ups offer: the frequencies the item
// period allows ("%d", tagged with the value) and the due interval's
// periods of a payment cycle; each with the tag to select.
struct QVTBudgetItemPopUps
{
    QList<QVTBudgetDueItem> frequencyItems;
    qint64 selectedFrequency = 0;
    QList<QVTBudgetDueItem> dueItems;
    qint64 selectedDue = 0;
    bool dueEnabled = false;

    // Empty without an envelope ("No Category").
    static QVTBudgetItemPopUps forEnvelope(const QVTBudgetItemController *envelope);
};
