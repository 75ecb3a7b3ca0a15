/*
 * Keeps the state behind a budget's view: the period controller, the selection in each grid, the
 * period's label, and the edits that delete envelopes or cash moves. A refresh replaces the
 * envelope controllers, so a selection is kept as identity strings and turned back into rows when
 * asked. Both edits change the store, process the pending changes and end in budgetItemsChanged(),
 * which refreshes first and saves after. A save of the package comes back as a notification that
 * starts a short timer; save() stops that timer when nothing but its own save started it.
 */
#include "QVTBudgetViewSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"
#include "budgets/QVTBudgetText.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"
#include "reports/QVTReportUtilities.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <algorithm>

QVTBudgetViewSession::QVTBudgetViewSession(QVTBudget &budget, QObject *parent)
    : QObject(parent)
    , m_budget(budget)
{
    // The budget must be set before the label is built at the end of the constructor, which reads
    // the controller's snapshot.
    m_controller.setBudget(&budget);
    // Each start sets the wait back to its full length: saves at 0, 60 and 120 ms lead to one
    // refresh at about 220 ms.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(100);
    connect(&m_refreshTimer, &QTimer::timeout, this, &QVTBudgetViewSession::refreshBudgetPackageDidSave);
    // A burst of saves refreshes once, 0.1 s after the last.
    m_didSave = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), accountsPackage(), this,
        [this](const mirvo::Notification &) { m_refreshTimer.start(); });
    refreshBudgetPeriodString();
}

QVTBudgetViewSession::~QVTBudgetViewSession() = default;

QVTAccountsPackage *QVTBudgetViewSession::accountsPackage() const
{
    return m_budget.accountsPackage();
}

// A negative number goes back in time. The selection and the label are brought up to date before
// the signal, so a listener does not meet those of the period just left.
void QVTBudgetViewSession::goBy(qint64 periods)
{
    m_controller.setVisiblePeriodIndex(m_controller.visiblePeriodIndex() + periods);
    clearSelection();
    refreshBudgetPeriodString();
    Q_EMIT refreshed();
}

void QVTBudgetViewSession::refreshBudgetPeriodString()
{
    const QVTBudgetSnapshot *snapshot = m_controller.snapshot();
    QVTAccountsPackage *package = accountsPackage();
    if (!snapshot || !package) {
        m_periodString.clear();
        return;
    }
    const mirvo::Calendar &calendar = package->packageCalendar();
    // One second past the start puts the date inside the period and clear of its boundary.
    const QDateTime start = m_controller.periodStartDate().addSecs(1);
    const QVTFCalendarIntervalType period = snapshot->budgetPeriod();
    switch (period) {
    case QVTFCalendarIntervalWeek:
    case QVTFCalendarIntervalTwoWeeks:
        m_periodString = QVTBudgetText::format(
            QStringLiteral("%@-%@"), {QVTReportUtilities::displayLabelForDate(start, period, calendar),
                                      QVTReportUtilities::displayLabelForDate(m_controller.periodEndDate(), period, calendar)});
        break;
    // The month's label is followed by the year's, both taken from the same date.
    case QVTFCalendarIntervalMonth:
        m_periodString = QVTBudgetText::format(
            QStringLiteral("%@ %@"), {QVTReportUtilities::displayLabelForDate(start, QVTFCalendarIntervalMonth, calendar),
                                      QVTReportUtilities::displayLabelForDate(start, QVTFCalendarIntervalYear, calendar)});
        break;
    default:
        m_periodString = QVTReportUtilities::displayLabelForDate(start, period, calendar);
        break;
    }
}

QList<QVTBudgetItemController *> QVTBudgetViewSession::arrangedObjects(Grid grid)
{
    return grid == Grid::Income ? m_controller.incomeControllers() : m_controller.expenseControllers();
}

// The name must outlive the controller, so it comes from the stored item: its unique ID, or its
// object ID when that is empty. A missing or deleted item gives an empty name, which callers skip
// so that two nameless envelopes are not taken for the same one.
QString QVTBudgetViewSession::identity(const QVTBudgetItemController *envelope)
{
    const QVTBudgetItem *item = envelope ? envelope->budgetItem() : nullptr;
    if (!item || item->isDeleted())
        return {};
    const QString id = item->uniqueID();
    return id.isEmpty() ? item->objectID().toString() : id;
}

// Worked out from the names on each call, so the rows follow the envelopes: one chosen at row 2
// that now stands at row 0 is reported as 0. Names no longer found are passed over, and the rows
// come in ascending order.
QList<qsizetype> QVTBudgetViewSession::selectionIndexes(Grid grid)
{
    const QStringList &chosen = grid == Grid::Income ? m_incomeSelection : m_expenseSelection;
    const QList<QVTBudgetItemController *> arranged = arrangedObjects(grid);
    QList<qsizetype> rows;
    for (qsizetype row = 0; row < arranged.size(); ++row)
        if (const QString id = identity(arranged.at(row)); !id.isEmpty() && chosen.contains(id))
            rows.append(row);
    return rows;
}

// Takes rows in any order and drops those out of range or repeated: with 4 envelopes, 3, 1, 3, 9
// becomes 1, 3.
void QVTBudgetViewSession::setSelectionIndexes(Grid grid, const QList<qsizetype> &indexes)
{
    const QList<QVTBudgetItemController *> arranged = arrangedObjects(grid);
    QList<qsizetype> valid;
    for (qsizetype index : indexes)
        if (index >= 0 && index < arranged.size() && !valid.contains(index))
            valid.append(index);
    std::sort(valid.begin(), valid.end());
    QStringList chosen;
    for (qsizetype index : valid)
        if (const QString id = identity(arranged.at(index)); !id.isEmpty())
            chosen.append(id);
    (grid == Grid::Income ? m_incomeSelection : m_expenseSelection) = chosen;
    // A choice in one grid ends the choice in the other. An empty choice leaves the other grid
    // alone, so a grid that reports its own clearing does not wipe what was just chosen next to
    // it.
    if (!chosen.isEmpty())
        (grid == Grid::Income ? m_expenseSelection : m_incomeSelection).clear();
}

void QVTBudgetViewSession::clearSelection()
{
    m_incomeSelection.clear();
    m_expenseSelection.clear();
}

QList<QVTBudgetItemController *> QVTBudgetViewSession::selectedBudgetItems()
{
    // Envelopes gone since they were chosen are simply no longer there.
    QList<QVTBudgetItemController *> selected;
    // Expense envelopes come first, which is also the order of the names in removeDetails().
    for (const Grid grid : {Grid::Expense, Grid::Income}) {
        const QList<QVTBudgetItemController *> arranged = arrangedObjects(grid);
        for (qsizetype row : selectionIndexes(grid))
            selected.append(arranged.at(row));
    }
    return selected;
}

// Only tells the view what to do next; nothing is deleted before doDelete().
QVTBudgetViewSession::Answer QVTBudgetViewSession::removeBudgetItem()
{
    return canRemoveBudgetItem() ? Answer::AskToRemove : Answer::Beep;
}

QString QVTBudgetViewSession::removeDetails()
{
    // A long choice is named in part: the question must fit on the screen.
    constexpr qsizetype kNamesShown = 10;
    const QList<QVTBudgetItemController *> doomed = selectedBudgetItems();
    QStringList lines;
    for (qsizetype index = 0; index < doomed.size() && index < kNamesShown; ++index)
        lines.append(doomed.at(index)->accountDisplayName());
    // With 13 envelopes chosen, ten names are followed by "and 3 more"; with exactly ten there is
    // no such line.
    if (doomed.size() > kNamesShown)
        lines.append(QVTBudgetText::format(QVTBudgetText::localized("and %d more"),
                                           {QString::number(doomed.size() - kNamesShown)}));
    return lines.join(QLatin1Char('\n'));
}

void QVTBudgetViewSession::doDelete()
{
    mirvo::ManagedObjectContext *context = accountsPackage() ? accountsPackage()->managedObjectContext() : nullptr;
    if (!context)
        return;
    // All items are collected before the first is deleted, because the selection is worked out by
    // identity() and that gives a deleted item no name.
    QList<QVTBudgetItem *> doomed;
    for (QVTBudgetItemController *envelope : selectedBudgetItems())
        if (envelope->budgetItem())
            doomed.append(envelope->budgetItem());
    clearSelection();
    for (QVTBudgetItem *item : doomed)
        context->deleteObject(item);
    // Comes before the naming below, which needs an open undo step and at least one deleted item.
    context->processPendingChanges();
    // Edit's Undo names the step it takes back.
    if (mirvo::UndoManager *undo = context->undoManager(); undo && !doomed.isEmpty() && undo->openStepSerial() != 0)
        undo->setActionName(QVTBudgetText::localized(doomed.size() == 1 ? "Delete Envelope" : "Delete Envelopes"));
    budgetItemsChanged();
}

QVTBudgetViewSession::Answer QVTBudgetViewSession::resetCashflow()
{
    return Answer::AskToReset;
}

void QVTBudgetViewSession::doResetCashflow()
{
    QVTBudgetSnapshot *snapshot = m_controller.snapshot();
    QVTAccountsPackage *package = accountsPackage();
    if (!snapshot || !package)
        return;
    // The group makes all the deletions one step to undo. The pending changes are processed and
    // the step is named before the group is closed, so that both belong to it.
    mirvo::UndoManager *undo = package->managedObjectContext()->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    // The same move can turn up under more than one cash flow, so it is gathered once. Gathering
    // first also keeps the deletions from changing the lists while they are walked.
    QList<QVTBudgetCashFlowTransaction *> moves;
    for (const QVTBudgetItem *item : snapshot->orderedBudgetItems())
        for (const QVTBudgetCashFlow *cashFlow : item->orderedCashFlows())
            if (QVTBudgetCashFlowTransaction *move = cashFlow->budgetCashFlowTransaction(); move && !moves.contains(move))
                moves.append(move);
    for (QVTBudgetCashFlowTransaction *move : moves)
        if (!move->isDeleted())
            move->deleteObject();
    package->managedObjectContext()->processPendingChanges();
    if (undo) {
        undo->setActionName(QVTBudgetText::localized("Reset Cash Moves"));
        undo->endUndoGrouping();
    }
    budgetItemsChanged();
}

QMap<QString, bool> QVTBudgetViewSession::controlsShown() const
{
    const bool report = m_tab == Tab::Report;
    return {{QStringLiteral("reportNavigationControl"), report},
            {QStringLiteral("reportScaleControlView"), report},
            {QStringLiteral("addRemoveItemsControl"), !report},
            {QStringLiteral("fillEnvelopesButton"), m_tab == Tab::Envelopes}};
}

// Kept in the package's settings under the budget's unique ID, so each budget has its own option.
// Without a package, or with no number stored, the option is 0.
int QVTBudgetViewSession::budgetViewOption() const
{
    QVTAccountsPackage *package = accountsPackage();
    return package ? package->settingsObjectForKey(m_budget.uniqueID()).toInt() : 0;
}

void QVTBudgetViewSession::setBudgetViewOption(int option)
{
    if (QVTAccountsPackage *package = accountsPackage())
        package->setSettingsObject(option, m_budget.uniqueID());
}

// The refresh comes first: save() relies on it when it drops the refresh that its own save would
// cause.
void QVTBudgetViewSession::budgetItemsChanged()
{
    refreshBudgetItems();
    save();
}

// The count goes up before the signal, so a listener already reads the new one. The selection
// needs no care here, as its names do not depend on the replaced controllers.
void QVTBudgetViewSession::refreshBudgetItems()
{
    m_controller.refreshBudgetItems();
    ++m_refreshes;
    Q_EMIT refreshed();
}

void QVTBudgetViewSession::refreshBudgetPackageDidSave()
{
    refreshBudgetItems();
    refreshBudgetPeriodString();
}

void QVTBudgetViewSession::save()
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return;
    // Must be read before saving, since the save itself may start the timer. A timer already
    // running stands for an earlier save that has not been refreshed for, so it is left to fire.
    const bool pending = m_refreshTimer.isActive();
    package->save(nullptr);
    // Our own save was refreshed for already.
    if (!pending)
        m_refreshTimer.stop();
}

QString QVTBudgetViewSession::removeQuestion()
{
    return QVTBudgetText::localized("Are you sure you want to delete the selected budget items?");
}

QString QVTBudgetViewSession::resetQuestion()
{
    return QVTBudgetText::localized("Reset all cash moves of this budget?");
}
