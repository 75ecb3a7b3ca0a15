/*
 * Fills an envelope editor's two pop-ups from the envelope's controller and its stored item;
 * without an item the defaults come back, with empty lists, zero tags and the due pop-up disabled.
 */
#include "QVTBudgetItemPopUps.h"

#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetText.h"

QVTBudgetItemPopUps QVTBudgetItemPopUps::forEnvelope(const QVTBudgetItemController *envelope)
{
    QVTBudgetItemPopUps popUps;
    const QVTBudgetItem *item = envelope ? envelope->budgetItem() : nullptr;
    if (!item)
        return popUps;
    // No valid frequencies gives an empty pop-up, not an error.
    for (qint64 frequency : item->validFrequencies().value_or(QList<qint64>()))
        popUps.frequencyItems.append({QVTBudgetText::format(QStringLiteral("%d"), {QString::number(frequency)}), frequency});
    popUps.selectedFrequency = item->itemFrequency();
    popUps.dueItems = envelope->itemFrequencyMenuItems();
    popUps.selectedDue = envelope->paymentIntervalDue();
    popUps.dueEnabled = envelope->isPaymentIntervalDueSetable();
    return popUps;
}
