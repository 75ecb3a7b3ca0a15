#pragma once

#include "QVTBudgetItemDragInfo.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QList>
#include <QSet>
#include <QStringList>

class QMimeData;
class QVTBudgetCashFlowTransaction;
class QVTBudgetController;
class QVTBudgetItemController;

// The rules of dragging envelopes onto one another in the two envelope
// grids, and the move a confirmed drop records. The grids' widgets ask
// these; the arranged envelopes of a grid are passed in their order.
namespace QVTBudgetEnvelopeDragAndDrop {

enum class DropOperation { None, Copy };

// A drag starts when at least one dragged envelope holds cash.
bool canDragItems(const QList<QVTBudgetItemController *> &dragged);
// The dragged envelopes' unique ids, in the given order.
QVTBudgetItemDragInfo dragInfoForItems(const QList<QVTBudgetItemController *> &dragged);
// `proposedIndex` is the envelope under the pointer, negative for none.
// From the other grid any envelope takes the drop; within a grid neither
// the empty space nor a dragged (selected) envelope does.
DropOperation validateDrop(bool fromOtherGrid, qsizetype proposedIndex, const QSet<qsizetype> &selectedIndexes);
// Each controller once for every id equal to its envelope's id, in the
// controllers' order.
QList<QVTBudgetItemController *> budgetItemControllersMatchingIds(const QList<QVTBudgetItemController *> &controllers,
                                                                   const QStringList &ids);
// The dragged envelopes of a drop: found in the other grid, else in the
// receiving one. None with the error for data of another kind or ids of no
// envelope here, so a foreign drop never opens the sheet.
QList<QVTBudgetItemController *> sourcesForDrop(const QMimeData &mimeData,
                                                const QList<QVTBudgetItemController *> &receivingGrid,
                                                const QList<QVTBudgetItemController *> &otherGrid, mirvo::Error *error);
// Records a confirmed move as one transaction dated `date`: the amount into
// the destination, taken from the sources in order, each giving at most the
// cash it holds. Nothing is recorded (null with the error) for an amount
// that is not above zero or that the sources cannot cover. The period
// controller's envelopes are refreshed after a move, so the controllers
// passed in are gone on return.
QVTBudgetCashFlowTransaction *recordMove(QVTBudgetController &controller, QVTBudgetItemController *destination,
                                         const QList<QVTBudgetItemController *> &sources, const mirvo::Decimal &amount,
                                         const QDateTime &date, mirvo::Error *error);

} // namespace QVTBudgetEnvelopeDragAndDrop
