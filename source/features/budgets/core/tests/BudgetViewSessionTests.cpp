// The budget view without its widgets, on a real saved document: the
// period label and navigation, exclusive selections, removing envelopes and
// resetting cash moves, the controls of each tab, the stored view option
// and one refresh after a burst of saves.
#include "LedgerTestSupport.h"

#include "QVTBudgetViewSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "store/FetchRequest.h"
#include "store/UndoManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace mirvo;
using Grid = QVTBudgetViewSession::Grid;

namespace {

// Drives the budget view's session with no widgets, on a saved document with three expense
// envelopes and one income envelope. SetUp books spending in May of two years, saves, and only
// then creates the session and fixes its clock, so tests begin in May 2025. They act on the
// session as the view would and read back its lists, selections and answers. A save made elsewhere
// only marks a refresh as pending, and the event loop has to run before it takes place, while the
// session's own actions rebuild the lists at once.
class BudgetViewSessionTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        checking = account(QStringLiteral("Checking"));
        Error error;
        budget = QVTAccountsPackageBudget::budgetFeaturePackage(*package)
                     ->insertNewBudgetWithName(QStringLiteral("Home"), usd, QVTFCalendarIntervalMonth, at(2024, 1, 1), &error);
        ASSERT_NE(budget, nullptr);
        for (const char *name : {"Food", "Fuel", "Rent", "Salary"}) {
            QVTCategory *made = category(QString::fromLatin1(name));
            // Only Salary becomes income. The other three are expenses, so the expense grid has
            // three rows and the income grid one.
            made->setDebit(QByteArray(name) != "Salary");
            QVTBudgetItem *item = budget->currentSnapShot()->budgetItemForAccount(made, true);
            item->setPaymentAmount(D("100"));
            items.append(item);
        }
        food = items.first()->account();
        // The same envelope spends 70 in May 2024 and 20 in May 2025, so a wrong period shows up
        // as a wrong figure.
        book(checking, at(2024, 5, 10), "-70", food);
        book(checking, at(2025, 5, 10), "-20", food);
        // Saved before the session exists, so the session can't see this save as a change to react
        // to.
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        session = std::make_unique<QVTBudgetViewSession>(*budget);
        session->budgetController().setClock([this] { return at(2025, 5, 15, 12); });
        // The clock can be set only once the session exists. Moving by zero periods afterwards
        // puts the session in the clock's period.
        session->goBy(0);
    }

    QDateTime at(int year, int month, int day, int hour = 0) const
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), package->packageCalendar().timeZone());
    }
    qsizetype count(const char *entity) const
    {
        return context->countForFetchRequest(FetchRequest(QString::fromLatin1(entity)), nullptr);
    }
    // Runs the event loop until the pending refresh ran, with a generous bound.
    void waitForRefresh()
    {
        // After ten seconds the wait gives up, so a refresh that never comes leads to a failed
        // check and not to a hanging test run.
        QDeadlineTimer deadline(10000);
        while (session->refreshPending() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTAccount *food = nullptr;
    QVTBudget *budget = nullptr;
    QList<QVTBudgetItem *> items;
    std::unique_ptr<QVTBudgetViewSession> session;
};

TEST_F(BudgetViewSessionTest, ThePeriodLabelAndAYearBack)
{
    EXPECT_EQ(session->visibleBudgetPeriodString(), QStringLiteral("May 2025"));
    QVTBudgetItemController *now = session->arrangedObjects(Grid::Expense).first();
    EXPECT_EQ(now->amountSpent(), D("20"));
    // Copied as a value before moving on, because the controller it comes from belongs to the
    // period being left.
    const Decimal budgeted = now->amountBudgeted();
    for (int step = 0; step < 12; ++step)
        session->gotoPreviousBudgetPeriod();
    EXPECT_EQ(session->visibleBudgetPeriodString(), QStringLiteral("May 2024"));
    QVTBudgetItemController *before = session->arrangedObjects(Grid::Expense).first();
    // The budgeted amount is the same a year back, while the amount spent follows the bookings of
    // the period shown.
    EXPECT_EQ(before->amountBudgeted(), budgeted);
    EXPECT_EQ(before->amountSpent(), D("70"));
}

TEST_F(BudgetViewSessionTest, SelectionsAreExclusiveAndRemovalAsksFirst)
{
    // With nothing selected there is nothing to ask about, so the answer is a beep.
    EXPECT_EQ(session->removeBudgetItem(), QVTBudgetViewSession::Answer::Beep);
    session->setSelectionIndexes(Grid::Income, {0});
    // Clearing one grid must not clear the other. Only choosing rows in a grid takes the selection
    // away from its neighbour.
    session->setSelectionIndexes(Grid::Expense, {});
    EXPECT_EQ(session->selectionIndexes(Grid::Income), QList<qsizetype>{0});
    // The rows come unsorted and 9 is past the end of the three. The selection is kept sorted and
    // without it: 0, 1, 2.
    session->setSelectionIndexes(Grid::Expense, {2, 0, 1, 9});
    EXPECT_TRUE(session->selectionIndexes(Grid::Income).isEmpty());
    EXPECT_EQ(session->selectionIndexes(Grid::Expense), (QList<qsizetype>{0, 1, 2}));

    EXPECT_EQ(session->removeBudgetItem(), QVTBudgetViewSession::Answer::AskToRemove);
    const int refreshes = session->refreshCount();
    session->doDelete();
    // Deleting three envelopes rebuilds the lists once, not once for each envelope, and the
    // session saves the change itself.
    EXPECT_EQ(session->refreshCount(), refreshes + 1);
    EXPECT_TRUE(session->arrangedObjects(Grid::Expense).isEmpty());
    EXPECT_EQ(session->arrangedObjects(Grid::Income).size(), 1);
    EXPECT_EQ(count("BudgetItem"), 1);
    EXPECT_FALSE(context->hasChanges());
    // The view's own save asks for no second rebuild.
    EXPECT_FALSE(session->refreshPending());
}

// The selection names envelopes, not rows: an envelope added or gone, the
// lists rebuilt, leaves it on the envelopes chosen that are still there, and
// a list that got shorter is never read past its end.
TEST_F(BudgetViewSessionTest, TheSelectionFollowsItsEnvelopesThroughRebuiltLists)
{
    const auto names = [this] {
        QStringList chosen;
        for (QVTBudgetItemController *envelope : session->selectedBudgetItems())
            chosen.append(envelope->accountDisplayName());
        return chosen;
    };
    // Looks the row up afresh at each call, because rows move when the lists are rebuilt. It gives
    // -1 when no envelope has the name.
    const auto rowOf = [this](const char *name) {
        const QList<QVTBudgetItemController *> shown = session->arrangedObjects(Grid::Expense);
        for (qsizetype row = 0; row < shown.size(); ++row)
            if (shown.at(row)->accountDisplayName() == QLatin1String(name))
                return row;
        return qsizetype(-1);
    };
    session->setSelectionIndexes(Grid::Expense, {rowOf("Rent")});
    ASSERT_EQ(names(), QStringList{QStringLiteral("Rent")});

    // A new envelope, wherever it sorts, moves the rows but not the choice.
    for (const char *name : {"Auto", "Zoo"}) {
        // Auto sorts before Rent and Zoo after it, so Rent moves down a row. A selection kept by
        // row number would now point at another envelope.
        QVTCategory *made = category(QString::fromLatin1(name));
        made->setDebit(true);
        budget->currentSnapShot()->budgetItemForAccount(made, true)->setPaymentAmount(D("5"));
    }
    session->budgetItemsChanged();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Rent")});
    EXPECT_EQ(session->selectionIndexes(Grid::Expense), QList<qsizetype>{rowOf("Rent")});
    EXPECT_EQ(session->removeDetails(), QStringLiteral("Rent"));

    // The chosen envelopes at the end of the list go elsewhere: nothing is left chosen.
    session->setSelectionIndexes(Grid::Expense, {rowOf("Rent"), rowOf("Zoo")});
    ASSERT_EQ(names().size(), 2);
    for (QVTBudgetItemController *envelope : session->selectedBudgetItems())
        context->deleteObject(envelope->budgetItem());
    context->processPendingChanges();
    // Between the deletion and the rebuild the lists still have the old rows, so the selection
    // itself must leave out envelopes that are gone.
    EXPECT_TRUE(names().isEmpty()) << "deleted, not yet rebuilt";
    session->budgetItemsChanged();
    EXPECT_TRUE(session->selectionIndexes(Grid::Expense).isEmpty());
    EXPECT_EQ(session->removeBudgetItem(), QVTBudgetViewSession::Answer::Beep);
    const qsizetype left = session->arrangedObjects(Grid::Expense).size();
    session->doDelete();
    EXPECT_EQ(session->arrangedObjects(Grid::Expense).size(), left) << "nothing chosen, nothing deleted";

    // Many chosen: the question names the first ten and counts the rest.
    for (int extra = 0; extra < 10; ++extra) {
        // The number is padded to two digits, giving "Extra 00" to "Extra 09".
        QVTCategory *made = category(QStringLiteral("Extra %1").arg(extra, 2, 10, QLatin1Char('0')));
        made->setDebit(true);
        budget->currentSnapShot()->budgetItemForAccount(made, true);
    }
    session->budgetItemsChanged();
    QList<qsizetype> all;
    for (qsizetype row = 0; row < session->arrangedObjects(Grid::Expense).size(); ++row)
        all.append(row);
    session->setSelectionIndexes(Grid::Expense, all);
    const QStringList lines = session->removeDetails().split(QLatin1Char('\n'));
    // Food, Fuel and Auto are left and ten are added, 13 in all. That makes ten lines of names and
    // a last one saying "and 3 more".
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.mid(0, 10), names().mid(0, 10));
    EXPECT_EQ(lines.last(), QStringLiteral("and %1 more").arg(all.size() - 10));
}

TEST_F(BudgetViewSessionTest, AResetAsksAndTakesEveryMoveAsOneUndoStep)
{
    for (QVTBudgetItem *item : items.mid(0, 2))
        item->insertNewCashFlowTransaction(D("-5"));
    ASSERT_TRUE(package->save(nullptr));
    QCoreApplication::processEvents();
    // The refresh caused by this save is let through first, so that it can't fall in the middle of
    // the reset.
    waitForRefresh();
    ASSERT_EQ(count("BudgetCashFlowTransaction"), 2);
    EXPECT_EQ(session->resetCashflow(), QVTBudgetViewSession::Answer::AskToReset);
    EXPECT_EQ(QVTBudgetViewSession::resetQuestion(), QStringLiteral("Reset all cash moves of this budget?"));
    // The reset takes the flows along with their moves and saves by itself, so no changes are left
    // waiting.
    session->doResetCashflow();
    EXPECT_EQ(count("BudgetCashFlowTransaction"), 0);
    EXPECT_EQ(count("BudgetCashFlow"), 0);
    EXPECT_FALSE(context->hasChanges());
    // One undo brings back both moves, so the reset was a single step, and it can be undone even
    // after being saved.
    context->undoManager()->undo();
    EXPECT_EQ(count("BudgetCashFlowTransaction"), 2);
}

TEST_F(BudgetViewSessionTest, SavesInABurstRefreshOnce)
{
    QCoreApplication::processEvents();
    // Lets any earlier refresh finish, so that the count taken next includes only what came before
    // the burst.
    waitForRefresh();
    const int before = session->refreshCount();
    // The event loop doesn't run between these saves, so all three fall under the one pending
    // refresh.
    for (const char *name : {"One", "Two", "Three"}) {
        budget->setName(QString::fromLatin1(name));
        ASSERT_TRUE(package->save(nullptr));
    }
    EXPECT_TRUE(session->refreshPending());
    waitForRefresh();
    EXPECT_EQ(session->refreshCount(), before + 1);
}

TEST_F(BudgetViewSessionTest, EachTabShowsItsControlsAndTheOptionIsKept)
{
    using Tab = QVTBudgetViewSession::Tab;
    const struct
    {
        Tab tab;
        bool report, addRemove, fill;
    } cases[] = {{Tab::Lists, false, true, false}, {Tab::Envelopes, false, true, true}, {Tab::Report, true, false, false}};
    for (const auto &c : cases) {
        session->selectTab(c.tab);
        const QMap<QString, bool> shown = session->controlsShown();
        EXPECT_EQ(shown.value(QStringLiteral("reportNavigationControl")), c.report);
        EXPECT_EQ(shown.value(QStringLiteral("reportScaleControlView")), c.report);
        EXPECT_EQ(shown.value(QStringLiteral("addRemoveItemsControl")), c.addRemove);
        EXPECT_EQ(shown.value(QStringLiteral("fillEnvelopesButton")), c.fill);
    }
    EXPECT_EQ(session->budgetViewOption(), 0);
    session->setBudgetViewOption(1);
    // The option is stored in the document's settings under the budget's id, so each budget has
    // its own, and a new session on the same budget reads it back.
    EXPECT_EQ(package->settingsObjectForKey(budget->uniqueID()).toInt(), 1);
    EXPECT_EQ(QVTBudgetViewSession(*budget).budgetViewOption(), 1);
}

} // namespace
