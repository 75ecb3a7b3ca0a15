// Moving and filling envelopes as the budget view's sheets do:
//   {"op":"budget.moveCash","path","budget","now","visiblePeriodIndex",
//    "from":{"grid","rows"}|{"payloadBase64"}|{"sourceIDs"},"to":{"grid","row"},"amount":"45"|null|"cancel"}
//     → {"canDrag","validateDrop","accepted","available","proposed","title","sourceDescription","refused","transaction"}
//   {"op":"budget.fillSheet","path","budget","now","visiblePeriodIndex","edit":[[row,"amount"|null]],"end":"done|cancel"}
//     → {"rows":[{"item","amount"}],"unallocatedCash","remainingCash","refused","didEnd","transaction"}
#include "BudgetOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTBudgetCashFlowFill.h"
#include "QVTBudgetEnvelopeDragAndDrop.h"
#include "QVTBudgetItemDragInfo.h"
#include "QVTBudgetItemMoveCash.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"

#include <QMimeData>

using mirvo::Decimal;
using mirvo::Error;
namespace dnd = QVTBudgetEnvelopeDragAndDrop;

namespace MIRVO_PROBE_FILE_ID {

// The arranged envelopes of the grid named "income" or "expense".
std::optional<QList<QVTBudgetItemController *>> grid(QVTBudgetController &controller, const QJsonObject &side,
                                                     Error *error)
{
    // An empty grid is a valid result; only an unknown name gives nullopt, with the error set. Row
    // numbers in requests count in the order of the list returned here.
    const QString name = side.value(QLatin1String("grid")).toString();
    if (name == QLatin1String("income"))
        return controller.incomeControllers();
    if (name == QLatin1String("expense"))
        return controller.expenseControllers();
    *error = probeMalformed(QStringLiteral("\"grid\" is \"income\" or \"expense\""));
    return std::nullopt;
}

// Accepts a whole number from 0 up to but not including count, and leaves *row alone otherwise.
// With a count of 3, 2 passes, while 3, -1, 1.5 and the text "1" are refused; with a count of 0
// nothing passes.
bool readRow(const QJsonValue &value, qsizetype count, qsizetype *row, Error *error)
{
    // A fraction is caught by comparing the value with its integer form: toInteger gives 0 for
    // 1.5, which differs from 1.5.
    if (!value.isDouble() || value.toDouble() != double(value.toInteger()) || value.toInteger() < 0
        || value.toInteger() >= count) {
        *error = probeMalformed(QStringLiteral("a row must be a whole number below %1").arg(count));
        return false;
    }
    *row = qsizetype(value.toInteger());
    return true;
}

// Takes only text, so that an amount never passes through a binary floating point number: "45" is
// read, the JSON number 45 is an error.
std::optional<Decimal> readAmount(const QJsonValue &value, Error *error)
{
    const std::optional<Decimal> amount = value.isString() ? Decimal::fromStringExactly(value.toString()) : std::nullopt;
    if (!amount)
        *error = probeMalformed(QStringLiteral("an amount is a decimal as text"));
    return amount;
}

// Plays a drag from its start to the recorded transaction: builds the dragged data, validates the
// drop, finds the sources, fills the sheet and records the move. A drop that the budget code turns
// down is a normal answer with the fields filled so far; only a malformed request fails.
ProbeResult budgetMoveCash(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTBudget *budget = probeBudgetNamed(document, request, &error);
    if (!budget)
        return ProbeResult::fail(error);
    QVTBudgetController controller;
    if (!probeSetUpBudgetController(request, document, budget, controller, &error))
        return ProbeResult::fail(error);

    const QJsonObject to = request.value(QLatin1String("to")).toObject();
    const std::optional<QList<QVTBudgetItemController *>> receiving = grid(controller, to, &error);
    qsizetype toRow = -1;
    // The row is checked against the receiving grid before the drag is built, so
    // receiving->at(toRow) further down is within range.
    if (!receiving || !readRow(to.value(QLatin1String("row")), receiving->size(), &toRow, &error))
        return ProbeResult::fail(error);

    // The drag: rows of a grid as the view writes them, or a payload from elsewhere.
    const QJsonObject from = request.value(QLatin1String("from")).toObject();
    QMimeData dragged;
    // Stays null for a payload or bare ids, where no rows were picked up and the question of
    // dragging them does not arise.
    QJsonValue canDrag;
    // Data that does not come from a grid counts as coming from elsewhere, so this stays true
    // unless "from" names a grid.
    bool fromOtherGrid = true;
    QSet<qsizetype> selected;
    if (from.contains(QLatin1String("grid"))) {
        const std::optional<QList<QVTBudgetItemController *>> source = grid(controller, from, &error);
        if (!source)
            return ProbeResult::fail(error);
        QList<QVTBudgetItemController *> envelopes;
        for (const QJsonValue &value : from.value(QLatin1String("rows")).toArray()) {
            qsizetype row = 0;
            // One bad row fails the whole request, so the drag never holds fewer rows than were
            // asked for.
            if (!readRow(value, source->size(), &row, &error))
                return ProbeResult::fail(error);
            envelopes.append(source->at(row));
            selected.insert(row);
        }
        fromOtherGrid = from.value(QLatin1String("grid")) != to.value(QLatin1String("grid"));
        canDrag = dnd::canDragItems(envelopes);
        // When the rows may not be dragged, nothing is written to the mime data, and the early
        // answer below ends the operation before it would be read.
        if (canDrag.toBool())
            dnd::dragInfoForItems(envelopes).writeToMimeData(dragged);
    } else if (from.contains(QLatin1String("payloadBase64"))) {
        // The decoded bytes are stored as they are, without a look at their structure, so that
        // damaged or foreign payloads reach sourcesForDrop and its own error handling.
        dragged.setData(QString::fromLatin1(kQVTBudgetPboardDataType),
                        QByteArray::fromBase64(from.value(QLatin1String("payloadBase64")).toString().toLatin1()));
    } else if (from.contains(QLatin1String("sourceIDs"))) {
        // The ids are not compared with the budget here; unknown ones are left for sourcesForDrop
        // to deal with.
        QVTBudgetItemDragInfo info;
        for (const QJsonValue &id : from.value(QLatin1String("sourceIDs")).toArray())
            info.sourceIDs.append(id.toString());
        info.writeToMimeData(dragged);
    } else {
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"from\" takes \"grid\", \"payloadBase64\" or \"sourceIDs\"")));
    }

    // Selected rows are passed only for a drag within one grid, because row numbers mean nothing
    // across grids: row 0 of "expense" and row 0 of "income" are different envelopes, though the
    // numbers are equal.
    const dnd::DropOperation operation = dnd::validateDrop(fromOtherGrid, toRow, fromOtherGrid ? QSet<qsizetype>() : selected);
    // Every field is present from the start, mostly as null, and the returns below hand out the
    // answer at the stage it has reached.
    QJsonObject answer{{QStringLiteral("canDrag"), canDrag},
                       {QStringLiteral("validateDrop"), operation == dnd::DropOperation::Copy ? "copy" : "none"},
                       {QStringLiteral("accepted"), false},
                       {QStringLiteral("available"), QJsonValue()},
                       {QStringLiteral("proposed"), QJsonValue()},
                       {QStringLiteral("title"), QJsonValue()},
                       {QStringLiteral("sourceDescription"), QJsonValue()},
                       {QStringLiteral("refused"), QJsonValue()},
                       {QStringLiteral("transaction"), QJsonValue()}};
    // Compared with false explicitly, so that the null of a payload or id drag goes on to the
    // drop.
    if (canDrag == QJsonValue(false) || operation == dnd::DropOperation::None) {
        document.close();
        return ProbeResult::ok(answer);
    }
    // Holds refusals by the drag and drop code, which go into the answer; the error above is for
    // malformed requests, which fail the call.
    Error refused;
    const bool toIncome = to.value(QLatin1String("grid")) == QLatin1String("income");
    // The arranged lists of both grids are passed to sourcesForDrop, the receiving one first, so
    // which list counts as the other depends on the target.
    const QList<QVTBudgetItemController *> other = toIncome ? controller.expenseControllers() : controller.incomeControllers();
    const QList<QVTBudgetItemController *> sources = dnd::sourcesForDrop(dragged, *receiving, other, &refused);
    if (sources.isEmpty()) {
        answer[QStringLiteral("refused")] = probeErrorJson(refused);
        document.close();
        return ProbeResult::ok(answer);
    }
    QVTBudgetItemController *destination = receiving->at(toRow);
    QVTBudgetItemMoveCash sheet(destination, sources);
    // Has to come before the amounts are read, since the answer takes both the available and the
    // proposed amount from the sheet afterwards.
    sheet.refreshAmountToMove();
    answer[QStringLiteral("accepted")] = true;
    answer[QStringLiteral("available")] = probeDecimalJson(sheet.availableToMove());
    answer[QStringLiteral("proposed")] = probeDecimalJson(sheet.movedAmount());
    answer[QStringLiteral("title")] = sheet.title();
    answer[QStringLiteral("sourceDescription")] = sheet.sourceDescription();

    const QJsonValue amountValue = request.value(QLatin1String("amount"));
    // Cancelling comes after the sheet's values are in the answer, so a request can look at the
    // proposal without recording anything.
    if (amountValue == QJsonValue(QStringLiteral("cancel"))) {
        document.close();
        return ProbeResult::ok(answer);
    }
    // The sheet's proposal is used unless the request gives text. With a proposal of 30, "45" asks
    // for 45, while null or a missing amount moves 30.
    std::optional<Decimal> amount = sheet.movedAmount();
    if (amountValue.isString()) {
        amount = readAmount(amountValue, &error);
        if (!amount)
            return ProbeResult::fail(error);
    }
    // Without an amount, recordMove is not called; the result is then the same null as for a
    // refused move, but with nothing written to the refusal.
    QVTBudgetCashFlowTransaction *move =
        amount ? dnd::recordMove(controller, destination, sources, *amount, controller.now(), &refused) : nullptr;
    if (!move) {
        answer[QStringLiteral("refused")] = probeErrorJson(refused);
        document.close();
        return ProbeResult::ok(answer);
    }
    // Described while the controller still holds the budget, and before the document is saved.
    answer[QStringLiteral("transaction")] = probeDescribeCashFlowTransaction(*move);
    controller.setBudget(nullptr);
    return document.answerAfterSaving(answer);
}

// Edits the temporary amounts of the fill sheet, reports them with the cash left over, and then
// ends the sheet as asked. Only an ending that yields a transaction saves the document.
ProbeResult budgetFillSheet(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTBudget *budget = probeBudgetNamed(document, request, &error);
    if (!budget)
        return ProbeResult::fail(error);
    QVTBudgetController controller;
    if (!probeSetUpBudgetController(request, document, budget, controller, &error))
        return ProbeResult::fail(error);
    QVTBudgetCashFlowFill fill(controller);
    // The number of rows is taken once, before the edits, and each edit's row is checked against
    // it.
    const qsizetype count = fill.tempBudgetItems().size();
    for (const QJsonValue &entry : request.value(QLatin1String("edit")).toArray()) {
        const QJsonArray pair = entry.toArray();
        qsizetype row = 0;
        // The size is tested first, so pair.at(0) exists when it is read. A wrong size leaves the
        // error unset and gets the general message; a bad row keeps the more exact one from
        // readRow.
        if (pair.size() != 2 || !readRow(pair.at(0), count, &row, &error))
            return ProbeResult::fail(error ? error : probeMalformed(QStringLiteral("an edit is [row, \"amount\"]")));
        std::optional<Decimal> amount;
        // Null skips the reading and passes an empty amount on, which clears the row. Anything
        // else must be a decimal as text, or the request fails.
        if (!pair.at(1).isNull() && !(amount = readAmount(pair.at(1), &error)))
            return ProbeResult::fail(error);
        fill.setAmount(row, amount);
    }
    QJsonArray rows;
    // Read after all the edits, so when a row was edited twice its final amount is shown.
    for (const QVTBudgetCashFlowFill::Row &row : fill.tempBudgetItems()) {
        const QVTBudgetItem *item = row.budgetItem;
        rows.append(QJsonObject{{QStringLiteral("item"), item ? QJsonValue(item->uniqueID()) : QJsonValue()},
                                {QStringLiteral("amount"), probeDecimalJson(row.amount)}});
    }
    QJsonObject answer{{QStringLiteral("rows"), rows},
                       {QStringLiteral("unallocatedCash"), probeDecimalJson(fill.unallocatedCash())},
                       {QStringLiteral("remainingCash"), probeDecimalJson(fill.remainingCash())},
                       {QStringLiteral("refused"), QJsonValue()},
                       {QStringLiteral("didEnd"), QJsonValue()},
                       {QStringLiteral("transaction"), QJsonValue()}};
    // The default also covers a value that is not text: a missing "end" and "end":5 both count as
    // "done".
    const QString end = request.value(QLatin1String("end")).toString(QStringLiteral("done"));
    if (end == QLatin1String("cancel")) {
        answer[QStringLiteral("didEnd")] = false;
        document.close();
        return ProbeResult::ok(answer);
    }
    // An unknown ending is noticed only here, but the edits so far touched nothing except the
    // temporary items of the sheet.
    if (end != QLatin1String("done"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"end\" is \"done\" or \"cancel\"")));
    QVTBudgetCashFlowTransaction *move = nullptr;
    Error refused;
    // There are three outcomes: a refusal leaves "didEnd" null, an ending without a move sets it
    // to true and saves nothing, and an ending with a move goes on to describe and save the
    // transaction.
    if (!fill.done(controller.now(), &move, &refused)) {
        answer[QStringLiteral("refused")] = probeErrorJson(refused);
        document.close();
        return ProbeResult::ok(answer);
    }
    answer[QStringLiteral("didEnd")] = true;
    if (!move) {
        document.close();
        return ProbeResult::ok(answer);
    }
    answer[QStringLiteral("transaction")] = probeDescribeCashFlowTransaction(*move);
    controller.setBudget(nullptr);
    return document.answerAfterSaving(answer);
}

MIRVO_PROBE_OP("budget.moveCash", budgetMoveCash);
MIRVO_PROBE_OP("budget.fillSheet", budgetFillSheet);

} // namespace
