// The budget view, action by action:
//   {"op":"budget.view","path","budget","now","steps":[{"select":{"grid":"expense","rows":[0]}},"remove",
//     "confirm"|"cancel",{"go":-1},{"tab":2},"reset",{"option":1},{"saves":3}]}
//     → {"states":[{"label","controls":{name: shown},"beeped","sheet","sheetNames","income":[id],"expense":[id],
//                   "selected":{"income","expense"},"refreshes"}]}
// "saves" saves the document that often in one turn of the event loop (each
// storing the view option again, as its control does) and waits for the
// view's refresh; "refreshes" counts the rebuilds of the envelope lists;
// "sheetNames" are the envelopes the removal's question names.
#include "BudgetOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTBudgetViewSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"

#include "primary/QVTAccountsPackage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using mirvo::Error;
using Answer = QVTBudgetViewSession::Answer;
using Grid = QVTBudgetViewSession::Grid;

namespace MIRVO_PROBE_FILE_ID {

// An envelope without a budget item is listed as null and not skipped, so positions here agree
// with the row numbers that selections use.
QJsonArray ids(const QList<QVTBudgetItemController *> &envelopes)
{
    QJsonArray list;
    for (const QVTBudgetItemController *envelope : envelopes)
        list.append(envelope->budgetItem() ? QJsonValue(envelope->budgetItem()->uniqueID()) : QJsonValue());
    return list;
}

// The cast picks the 64-bit integer form that a JSON value can be made from.
QJsonArray rows(const QList<qsizetype> &indexes)
{
    QJsonArray list;
    for (qsizetype index : indexes)
        list.append(qint64(index));
    return list;
}

// Drives one view session through the steps in order and adds one state after each, so n steps
// give n states and the starting view is not reported by itself. A malformed step fails the call
// and drops the states collected before it.
ProbeResult budgetView(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTBudget *budget = probeBudgetNamed(document, request, &error);
    QDateTime now;
    // The date is read only once the budget was found, so a missing budget is the error that gets
    // reported.
    if (!budget || !probeBudgetDate(request, "now", document, &now, &error))
        return ProbeResult::fail(error);

    QJsonArray states;
    {
        // The block ends the session before the document is closed below, because the view works
        // on a budget that belongs to the document.
        QVTBudgetViewSession view(*budget);
        // The clock is fixed to the request's moment, captured by value, so results do not depend
        // on the day the operation is run.
        view.budgetController().setClock([now] { return now; });
        // Called after the clock is set, so that it already runs under the fixed time.
        view.goBy(0);
        // The question still open, carried from one step to the next. Selecting, changing tab or
        // period, and saving leave it as it is, so its sheet shows up in each state until it is
        // answered or replaced by another "remove" or "reset".
        Answer pending = Answer::Done;
        for (const QJsonValue &step : request.value(QLatin1String("steps")).toArray()) {
            // A step is read both ways: a string gives an empty object and an object gives an
            // empty string, so only one kind of test below can match.
            const QJsonObject values = step.toObject();
            const QString command = step.toString();
            bool beeped = false;
            if (values.contains(QLatin1String("select"))) {
                const QJsonObject select = values.value(QLatin1String("select")).toObject();
                const QString grid = select.value(QLatin1String("grid")).toString();
                if (grid != QLatin1String("income") && grid != QLatin1String("expense"))
                    return ProbeResult::fail(probeMalformed(QStringLiteral("\"grid\" is \"income\" or \"expense\"")));
                QList<qsizetype> indexes;
                // An entry that is not a whole number is passed to the view as -1; there is no
                // range check at this point.
                for (const QJsonValue &row : select.value(QLatin1String("rows")).toArray())
                    indexes.append(qsizetype(row.toInteger(-1)));
                view.setSelectionIndexes(grid == QLatin1String("income") ? Grid::Income : Grid::Expense, indexes);
            } else if (command == QLatin1String("remove")) {
                // A beep belongs to this one step and opens no question. It is noted in the state,
                // and pending returns to Done so that a later "confirm" has nothing to act on.
                pending = view.removeBudgetItem();
                beeped = pending == Answer::Beep;
                if (beeped)
                    pending = Answer::Done;
            } else if (command == QLatin1String("reset")) {
                pending = view.resetCashflow();
            } else if (command == QLatin1String("confirm") || command == QLatin1String("cancel")) {
                // Confirming carries out the action the open question was about. With no question
                // open it does nothing, and cancelling only closes the question.
                if (command == QLatin1String("confirm")) {
                    if (pending == Answer::AskToRemove)
                        view.doDelete();
                    else if (pending == Answer::AskToReset)
                        view.doResetCashflow();
                }
                pending = Answer::Done;
            } else if (values.contains(QLatin1String("go"))) {
                view.goBy(values.value(QLatin1String("go")).toInteger());
            } else if (values.contains(QLatin1String("tab"))) {
                const qint64 tab = values.value(QLatin1String("tab")).toInteger(-1);
                // Checked before the cast, so only 0, 1 and 2 are ever turned into a tab; a
                // missing or fractional number arrives as -1 and is refused.
                if (tab < 0 || tab > 2)
                    return ProbeResult::fail(probeMalformed(QStringLiteral("\"tab\" is 0, 1 or 2")));
                view.selectTab(QVTBudgetViewSession::Tab(tab));
            } else if (values.contains(QLatin1String("option"))) {
                // The option is stored and the document saved at once, but unlike "saves" this
                // step does not wait for the view to refresh.
                view.setBudgetViewOption(int(values.value(QLatin1String("option")).toInteger()));
                document.package()->save(nullptr);
            } else if (values.contains(QLatin1String("saves"))) {
                const qint64 saves = values.value(QLatin1String("saves")).toInteger();
                for (qint64 i = 0; i < saves; ++i) {
                    view.setBudgetViewOption(view.budgetViewOption());
                    document.package()->save(nullptr);
                }
                // The refresh needs the event loop to run, so events are processed in slices of up
                // to 50 ms for at most 30 seconds. When time runs out there is no error; the state
                // is recorded as it then stands. With no pending refresh the loop ends at once.
                QDeadlineTimer deadline(30000);
                while (view.refreshPending() && !deadline.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            } else {
                return ProbeResult::fail(probeMalformed(QStringLiteral("an unknown step")));
            }
            QJsonObject controls;
            const QMap<QString, bool> shown = view.controlsShown();
            // The map is walked in key order, so each control comes with its shown flag under its
            // own name.
            for (auto it = shown.cbegin(); it != shown.cend(); ++it)
                controls.insert(it.key(), it.value());
            // Remains null while no question is open.
            QJsonValue sheet;
            QJsonArray sheetNames;
            if (pending == Answer::AskToRemove) {
                sheet = QVTBudgetViewSession::removeQuestion();
                // Empty lines are dropped: "Food\n\nRent\n" gives the two names "Food" and "Rent".
                for (const QString &name : view.removeDetails().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    sheetNames.append(name);
            } else if (pending == Answer::AskToReset) {
                sheet = QVTBudgetViewSession::resetQuestion();
            }
            // Built after the step has taken effect, by asking the view afresh, so lists,
            // selection and refresh count all belong to the same moment.
            states.append(QJsonObject{
                {QStringLiteral("label"), view.visibleBudgetPeriodString()},
                {QStringLiteral("controls"), controls},
                {QStringLiteral("beeped"), beeped},
                {QStringLiteral("sheet"), sheet},
                {QStringLiteral("sheetNames"), sheetNames},
                {QStringLiteral("income"), ids(view.arrangedObjects(Grid::Income))},
                {QStringLiteral("expense"), ids(view.arrangedObjects(Grid::Expense))},
                {QStringLiteral("selected"), QJsonObject{{QStringLiteral("income"), rows(view.selectionIndexes(Grid::Income))},
                                                         {QStringLiteral("expense"), rows(view.selectionIndexes(Grid::Expense))}}},
                {QStringLiteral("viewOption"), view.budgetViewOption()},
                {QStringLiteral("transactions"), probeDescribeBudgetTransactions(*budget)},
                {QStringLiteral("refreshes"), view.refreshCount()},
            });
        }
    }
    // The view saved what it changed.
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("states"), states}});
}

MIRVO_PROBE_OP("budget.view", budgetView);

} // namespace
