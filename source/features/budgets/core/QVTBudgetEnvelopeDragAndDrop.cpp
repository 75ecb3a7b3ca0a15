/*
 * Carries an envelope drag from its start to the recorded transaction. The dragged controllers are
 * reduced to unique ids, the drop target is judged by index, and the ids are matched back to
 * controllers in the grids. The confirmed amount is then split over those sources. No state is
 * kept between the calls, so each one works only on the controllers passed to it.
 */
#include "QVTBudgetEnvelopeDragAndDrop.h"

#include "QVTBudgetItemMoveCash.h"

#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetText.h"
#include "primary/QVTUndoStepName.h"

#include <QMimeData>

using mirvo::Decimal;
using mirvo::Error;

namespace QVTBudgetEnvelopeDragAndDrop {

// Balances are tested one by one, not summed: 10 and -50 can be dragged, while 0 and -5 or an
// empty list cannot.
bool canDragItems(const QList<QVTBudgetItemController *> &dragged)
{
    for (QVTBudgetItemController *envelope : dragged)
        if (envelope->endingCashFlowBalance() > Decimal(0))
            return true;
    return false;
}

QVTBudgetItemDragInfo dragInfoForItems(const QList<QVTBudgetItemController *> &dragged)
{
    QVTBudgetItemDragInfo info;
    // An envelope without a budget item has no id and is left out, so the list can be shorter than
    // the drag.
    for (const QVTBudgetItemController *envelope : dragged)
        if (const QVTBudgetItem *item = envelope->budgetItem())
            info.sourceIDs.append(item->uniqueID());
    return info;
}

// With rows 1 and 2 selected, a drop from the same grid on row 2 is None and on row 3 is Copy.
// From the other grid row 2 is Copy, because the selection is not consulted there. Index -1 is
// None in both cases.
DropOperation validateDrop(bool fromOtherGrid, qsizetype proposedIndex, const QSet<qsizetype> &selectedIndexes)
{
    if (proposedIndex < 0)
        return DropOperation::None;
    if (fromOtherGrid)
        return DropOperation::Copy;
    return selectedIndexes.contains(proposedIndex) ? DropOperation::None : DropOperation::Copy;
}

QList<QVTBudgetItemController *> budgetItemControllersMatchingIds(const QList<QVTBudgetItemController *> &controllers,
                                                                   const QStringList &ids)
{
    QList<QVTBudgetItemController *> matching;
    for (QVTBudgetItemController *controller : controllers) {
        const QVTBudgetItem *item = controller->budgetItem();
        if (!item)
            continue;
        // The loop does not stop at a match, so an id listed twice yields its controller twice;
        // recordMove copes with such repeats.
        for (const QString &id : ids)
            if (id == item->uniqueID())
                matching.append(controller);
    }
    return matching;
}

QList<QVTBudgetItemController *> sourcesForDrop(const QMimeData &mimeData,
                                                const QList<QVTBudgetItemController *> &receivingGrid,
                                                const QList<QVTBudgetItemController *> &otherGrid, Error *error)
{
    const std::optional<QVTBudgetItemDragInfo> info = QVTBudgetItemDragInfo::fromMimeData(mimeData, error);
    // fromMimeData has already filled in the error.
    if (!info)
        return {};
    QList<QVTBudgetItemController *> sources = budgetItemControllersMatchingIds(otherGrid, info->sourceIDs);
    // The receiving grid is searched only when the other grid matches nothing, so the result never
    // mixes envelopes of both.
    if (sources.isEmpty())
        sources = budgetItemControllersMatchingIds(receivingGrid, info->sourceIDs);
    if (sources.isEmpty())
        mirvo::setError(error, Error(QString::fromLatin1(kQVTBudgetDragAndDropErrorDomain),
                                     QVTBudgetDragAndDropErrorUnknownEnvelopes,
                                     QVTBudgetText::localized("The dragged envelopes are not part of this budget.")));
    return sources;
}

QVTBudgetCashFlowTransaction *recordMove(QVTBudgetController &controller, QVTBudgetItemController *destination,
                                         const QList<QVTBudgetItemController *> &sources, const Decimal &amount,
                                         const QDateTime &date, Error *error)
{
    // The amount is checked by the same rules as in the move sheet. The sheet reads each source's
    // budget item, so the list must hold no null pointers.
    const QVTBudgetItemMoveCash sheet(destination, sources);
    if (!destination || !destination->budgetItem() || !sheet.validateMovedAmount(amount, error))
        return nullptr;
    // What each source gives, decided before anything is inserted so that
    // a move the sources cannot cover leaves the document untouched.
    QList<std::pair<QVTBudgetItem *, Decimal>> takes;
    // Keyed by budget item, so two controllers of one envelope also count as one.
    QSet<const QVTBudgetItem *> visited;
    Decimal remaining = amount;
    for (QVTBudgetItemController *source : sources) {
        if (remaining.isZero())
            break;
        // An envelope dragged twice still gives its cash once.
        if (!source->budgetItem() || source == destination || visited.contains(source->budgetItem()))
            continue;
        visited.insert(source->budgetItem());
        const Decimal held = source->endingCashFlowBalance();
        if (!(held > Decimal(0)))
            continue;
        // Moving 100 from envelopes holding 60, 0 and 70 takes 60, skips the second and takes 40
        // from the third.
        const Decimal take = held < remaining ? held : remaining;
        takes.append({source->budgetItem(), take});
        remaining = remaining - take;
    }
    // The sheet's check alone is not enough, because it sums the list as given. One envelope
    // holding 30 but listed twice counts as 60 there, so 50 passes; the loop takes 30 once, and
    // the 20 left over is refused here.
    if (!remaining.isZero()) {
        mirvo::setError(error, Error(QString::fromLatin1(kQVTBudgetDragAndDropErrorDomain), QVTBudgetDragAndDropErrorNotCovered,
                                     QVTBudgetText::localized("The envelopes moved from do not hold that much cash.")));
        return nullptr;
    }
    // The destination's part is negative and the sources' parts are positive, so they cancel out:
    // -100 + 60 + 40 = 0.
    QVTBudgetCashFlow *incoming = destination->budgetItem()->insertNewCashFlowTransaction(-amount, date);
    QVTBudgetCashFlowTransaction *move = incoming ? incoming->budgetCashFlowTransaction() : nullptr;
    if (!move)
        return nullptr;
    for (const auto &[item, take] : takes)
        move->addCashFlowAmount(take, item);
    // The destination is used for the last time here. The refresh that follows replaces the
    // controllers, so this step cannot move below it.
    qvtNameUndoStep(destination->budgetItem()->managedObjectContext(), "Move Cash");
    controller.refreshBudgetItems();
    return move;
}

} // namespace QVTBudgetEnvelopeDragAndDrop
