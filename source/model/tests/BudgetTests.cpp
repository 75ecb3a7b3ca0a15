// Envelope budgets: what a saved document keeps of them, their delete
// rules and the clean-up when accounts and categories go, their orderings,
// the budget list's cache, and the envelopes' look-ups and cash moves.
#include "LedgerTestSupport.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetAccount.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemDisplay.h"
#include "budgets/QVTBudgetModelErrors.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccountModelErrors.h"

#include "store/UndoManager.h"

using namespace mirvo;

namespace {

// Collects the names in list order, so a comparison checks the ordering as well as the contents.
// Objects must not be null.
template <typename T>
QStringList namesOf(const QList<T *> &objects)
{
    QStringList names;
    for (const T *object : objects)
        names.append(object->name());
    return names;
}

QStringList accountNamesOf(const QList<QVTBudgetItem *> &items)
{
    QStringList names;
    for (const QVTBudgetItem *item : items)
        names.append(item->account() ? item->account()->fullName() : QStringLiteral("<none>"));
    return names;
}

// Fixture for the document-level tests. On top of the base package it offers short ways to make
// budgets and categories, to count stored objects and to read the saved document back.
class BudgetTest : public LedgerTest
{
protected:
    // Leaves the undo manager empty and with grouping under the tests' control, so that one undo()
    // takes back exactly the one group a test has opened and closed.
    void SetUp() override
    {
        LedgerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Undo steps are the tests' own groups, not event-loop passes.
        context->processPendingChanges();
        UndoManager *undo = context->undoManager();
        // Groups may be nested, so they are closed until none is open. Only then is grouping by
        // event turned off and what the set-up recorded thrown away.
        while (undo->groupingLevel() > 0)
            undo->endUndoGrouping();
        undo->setGroupsByEvent(false);
        undo->removeAllActions();
    }

    QVTBudgetFeaturePackage &budgets() { return *QVTAccountsPackageBudget::budgetFeaturePackage(*package); }

    // Inserts a budget, which comes with one snapshot of the given period and start. Names may
    // repeat, so a loop can call this with the same name each time.
    QVTBudget *budget(const QString &name, QVTFCalendarIntervalType period = QVTFCalendarIntervalMonth,
                      const QDateTime &start = dayAt(2024, 1, 1, 0))
    {
        Error error;
        QVTBudget *b = budgets().insertNewBudgetWithName(name, usd, period, start, &error);
        EXPECT_NE(b, nullptr) << error.localizedDescription().toStdString();
        return b;
    }

    QVTCategory *childCategory(const QString &name, QVTCategory *parent)
    {
        Error error;
        QVTCategory *c = package->insertNewCategory(name, parent, &error);
        EXPECT_NE(c, nullptr) << error.localizedDescription().toStdString();
        return c;
    }

    // Counts an entity over the whole context and not within one budget, so it also finds objects
    // left behind without an owner.
    qsizetype count(const char *entity)
    {
        Error error;
        return context->countForFetchRequest(FetchRequest(QString::fromLatin1(entity)), &error);
    }

    // Saves, then reads the same document into a second package. Everything in the result belongs
    // to another context, so compare it with the originals by id, name or value and not by
    // pointer.
    std::shared_ptr<QVTAccountsPackage> reopen()
    {
        Error error;
        EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        auto reopened = makeDocumentPackage();
        EXPECT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
        return reopened;
    }
};

// Sets values that differ from their defaults at every level, from the budget down to a single
// cash flow, then reads the file into a new package and compares. What was not stored would come
// back as its default.
TEST_F(BudgetTest, ASavedDocumentKeepsBudgetsSnapshotsEnvelopesAndCashMoves)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    QVTCategory *food = category(QStringLiteral("Food"));
    food->setDebit(true);
    QVTBudget *household = budget(QStringLiteral("Household"), QVTFCalendarIntervalTwoWeeks);
    QVTBudgetSnapshot *first = household->currentSnapShot();
    // It starts later than the first snapshot and thereby becomes the current one. Periods and
    // start dates differ so that the two can be told apart after reading.
    QVTBudgetSnapshot *second = household->insertNewBudgetSnapshotWithPeriod(QVTFCalendarIntervalQuarter, dayAt(2025, 1, 1, 0));
    second->setSourceAccounts({checking});
    QVTBudgetItem *groceries = second->budgetItemForAccount(food, true);
    groceries->setPaymentAmount(D("-450.25"));
    groceries->setOpeningBalance(D("-12.5"));
    groceries->setAccumulatesBalance(true);
    groceries->setSavingsScheduleType(3);
    groceries->setPaymentIntervalDue(2);
    QVTBudgetItem *rainyDay = second->budgetItemForAccount(savings, true);
    // Savings is an account and not a category, so nothing else settles its side and the stored
    // flag has to survive the round trip.
    rainyDay->setExpense(true);
    QVTBudgetItem *income = second->budgetItemForUncategorizedExpesne(false, true);
    QVTBudgetCashFlowTransaction *move = QVTBudgetCashFlowTransaction::insertNewBudgetCashFlowTransactionInManagedObjectContext(context);
    move->setDate(dayAt(2025, 2, 3));
    // One side of the move; the next line adds the other. -100 and 100 add up to zero, and the
    // remaining balance is checked again after reading.
    move->setCashFlowAmount(D("-100"), groceries);
    move->setCashFlowAmount(D("100"), income);
    ASSERT_NE(first, second);

    auto reopened = reopen();
    QVTBudgetFeaturePackage *features = QVTAccountsPackageBudget::budgetFeaturePackage(*reopened);
    ASSERT_NE(features, nullptr);
    const QList<QVTBudget *> read = features->orderedBudgets();
    ASSERT_EQ(read.size(), 1);
    QVTBudget *b = read.first();
    // Makes sure that the objects under test were read from the file and are not the ones still in
    // memory.
    EXPECT_NE(b->managedObjectContext(), context);
    EXPECT_EQ(b->name(), QStringLiteral("Household"));
    EXPECT_EQ(b->uniqueID(), household->uniqueID());
    // The budget stores only its currency's id, so this shows that the id resolves within the
    // reopened package.
    ASSERT_NE(b->currency(), nullptr);
    EXPECT_EQ(b->currency()->code(), QStringLiteral("USD"));

    const QList<QVTBudgetSnapshot *> snapshots = b->orderedBudgetSanpshots();
    ASSERT_EQ(snapshots.size(), 2);
    EXPECT_EQ(snapshots[0]->budgetPeriod(), QVTFCalendarIntervalTwoWeeks);
    EXPECT_EQ(snapshots[0]->startDate(), dayAt(2024, 1, 1, 0));
    EXPECT_TRUE(snapshots[0]->budgetItems().isEmpty());
    EXPECT_EQ(snapshots[1], b->currentSnapShot());
    EXPECT_EQ(snapshots[1]->budgetPeriod(), QVTFCalendarIntervalQuarter);
    EXPECT_EQ(namesOf(snapshots[1]->sourceAccounts()), QStringList{QStringLiteral("Checking")});

    const QList<QVTBudgetItem *> items = snapshots[1]->orderedBudgetItems();
    // Envelopes without an account come first, the others follow by full name; the checks below
    // rely on these positions.
    EXPECT_EQ(accountNamesOf(items), (QStringList{QStringLiteral("<none>"), QStringLiteral("Food"), QStringLiteral("Savings")}));
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0]->isExpense());
    const QVTBudgetItem *readGroceries = items[1];
    EXPECT_EQ(readGroceries->uniqueID(), groceries->uniqueID());
    // Looked up in the reopened package, since the envelope must point to that package's own Food.
    EXPECT_EQ(readGroceries->account(), reopened->categoryForFullName(QStringLiteral("Food")));
    EXPECT_TRUE(readGroceries->isExpense());
    EXPECT_EQ(readGroceries->paymentAmount(), D("-450.25"));
    EXPECT_EQ(readGroceries->openingBalance(), D("-12.5"));
    EXPECT_TRUE(readGroceries->accumulatesBalance());
    EXPECT_EQ(readGroceries->savingsScheduleType(), 3);
    // The stored value is read on purpose. A quarterly item in a quarterly budget has a cycle of
    // one period, so the ordinary getter would bring the 2 down into that cycle.
    EXPECT_EQ(readGroceries->storedPaymentIntervalDue(), 2);
    // Neither value was set above: a new envelope takes them from the snapshot's quarterly period.
    EXPECT_EQ(readGroceries->itemPeriod(), QVTFCalendarIntervalQuarter);
    EXPECT_EQ(readGroceries->itemFrequency(), 1);
    EXPECT_EQ(items[2]->account(), reopened->primaryAccountForName(QStringLiteral("Savings")));
    EXPECT_TRUE(items[2]->isExpense());

    ASSERT_EQ(readGroceries->cashFlowItems().size(), 1);
    const QVTBudgetCashFlowTransaction *readMove = readGroceries->cashFlowItems().first()->budgetCashFlowTransaction();
    ASSERT_NE(readMove, nullptr);
    EXPECT_EQ(readMove->date(), dayAt(2025, 2, 3));
    // Both flows must hang on the same move again, otherwise the balance would not come to zero.
    EXPECT_EQ(readMove->budgetCashFlowItems().size(), 2);
    EXPECT_TRUE(readMove->remainingBalance().isZero());
    EXPECT_EQ(readGroceries->cashFlowItems().first()->amount(), D("-100"));
}

// Blanks are looked at only to decide whether a name is empty. They are not removed, so a name
// with leading blanks is kept as typed.
TEST_F(BudgetTest, ANewBudgetHasOneSnapshotAndAnEmptyNameIsRefused)
{
    QVTBudget *b = budget(QStringLiteral("  Holiday"), QVTFCalendarIntervalWeek, dayAt(2024, 3, 4, 0));
    EXPECT_EQ(b->name(), QStringLiteral("  Holiday"));
    EXPECT_FALSE(b->uniqueID().isEmpty());
    EXPECT_EQ(b->currencyID(), usd->uniqueID());
    EXPECT_EQ(b->currency(), usd);
    // The snapshot comes with the budget, so currentSnapShot() has something to give from the
    // start.
    ASSERT_EQ(b->budgetSnapshots().size(), 1);
    QVTBudgetSnapshot *snapshot = b->currentSnapShot();
    EXPECT_EQ(snapshot->budget(), b);
    EXPECT_EQ(snapshot->budgetPeriod(), QVTFCalendarIntervalWeek);
    EXPECT_EQ(snapshot->startDate(), dayAt(2024, 3, 4, 0));
    EXPECT_TRUE(snapshot->budgetItems().isEmpty());
    EXPECT_TRUE(snapshot->budgetAccounts().isEmpty());

    // A null string, an empty one and two made only of white space all count as empty.
    for (const QString &blank : {QString(), QStringLiteral(""), QStringLiteral("   "), QStringLiteral(" \n\t ")}) {
        Error error;
        EXPECT_EQ(budgets().insertNewBudgetWithName(blank, usd, QVTFCalendarIntervalMonth, QDateTime(), &error), nullptr);
        EXPECT_EQ(error.domain(), QStringLiteral("kQVTBudgetModelErrorsDomain"));
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Empty budget name"));
        EXPECT_EQ(error.localizedRecoverySuggestion(),
                  QStringLiteral("All budgets must have a name. Please enter a name for this budget."));
        // No budget was made, so the error has none to name. The refused save below does carry the
        // key.
        EXPECT_FALSE(error.userInfo().contains(QStringLiteral("kQVTBudgetModelErrorsBudgetKey")));
    }
    // The refused attempts must leave no half-made budget behind; only Holiday is there.
    EXPECT_EQ(count("Budget"), 1);

    // Renamed to blanks, the budget refuses to be saved and names itself in the error.
    b->setName(QStringLiteral(" "));
    Error error;
    // The setter takes any name and the check comes with the save, so a blank name can exist in
    // memory but not in a document.
    EXPECT_FALSE(package->save(&error));
    EXPECT_EQ(error.code(), 1);
    // The key holds the budget's id, by which the caller can find the budget that stopped the
    // save.
    EXPECT_EQ(error.userInfo().value(QStringLiteral("kQVTBudgetModelErrorsBudgetKey")).toString(), b->uniqueID());
    b->setName(QStringLiteral("Holiday"));
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
}

// Deletion runs from the budget through its snapshots down to envelopes, account rows and cash
// flows. It also reaches moves shared with other budgets, which is why one move here links
// envelopes of both.
TEST_F(BudgetTest, DeletingABudgetTakesItsSnapshotsEnvelopesRowsAndCash)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTBudget *doomed = budget(QStringLiteral("Doomed"));
    // Gives the doomed budget two snapshots, so the deletion has to cover more than the current
    // one.
    doomed->insertNewBudgetSnapshotWithPeriod(QVTFCalendarIntervalYear, dayAt(2025, 1, 1, 0));
    QVTBudget *kept = budget(QStringLiteral("Kept"));
    QVTBudgetCashFlowTransaction *move = QVTBudgetCashFlowTransaction::insertNewBudgetCashFlowTransactionInManagedObjectContext(context);
    for (QVTBudgetSnapshot *snapshot : doomed->budgetSnapshots()) {
        snapshot->setSourceAccounts({checking});
        // Two envelopes of the doomed budget give -5 each and the kept envelope takes 10, so the
        // move balances only while all three flows exist.
        move->addCashFlowAmount(D("-5"), snapshot->budgetItemForAccount(food, true));
    }
    QVTBudgetItem *keptItem = kept->currentSnapShot()->budgetItemForAccount(food, true);
    move->addCashFlowAmount(D("10"), keptItem);
    ASSERT_TRUE(package->save(nullptr));
    // One Food envelope for each of the two doomed snapshots and one for the kept budget.
    ASSERT_EQ(count("BudgetItem"), 3);

    EXPECT_TRUE(budgets().deleteBudget(doomed));
    ASSERT_TRUE(package->save(nullptr));
    EXPECT_EQ(namesOf(budgets().orderedBudgets()), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(count("BudgetSnapshot"), 1);
    EXPECT_EQ(count("BudgetItem"), 1);
    // Only the doomed snapshots were given source account rows, so none may be left.
    EXPECT_EQ(count("BudgetAccount"), 0);
    // A move is whole: the surviving envelope keeps no cash that came from
    // the deleted ones.
    EXPECT_EQ(count("BudgetCashFlow"), 0);
    EXPECT_EQ(count("BudgetCashFlowTransaction"), 0);
    EXPECT_TRUE(move->isDeleted());
    EXPECT_TRUE(keptItem->cashFlowItems().isEmpty());
    // The cash goes but the envelope stays: it belongs to a budget that was not deleted.
    EXPECT_FALSE(keptItem->isDeleted());
    // With null there is nothing to delete, and that counts as success.
    EXPECT_TRUE(budgets().deleteBudget(nullptr));
}

// Envelopes point to their category by id, so a deletion has to look for them in every snapshot of
// every budget, past ones included.
TEST_F(BudgetTest, DeletingACategoryTakesItsEnvelopesInEveryBudgetAndLeavesTheBudgets)
{
    QVTCategory *food = package->insertNewCategoryWithFullName(QStringLiteral("Food"), true, true, nullptr);
    QVTCategory *lunch = childCategory(QStringLiteral("Lunch"), food);
    // The colon separates parent and child, which puts Groceries under the Food made above.
    QVTCategory *groceries = package->insertNewCategoryWithFullName(QStringLiteral("Food:Groceries"), true, true, nullptr);
    ASSERT_TRUE(food && lunch && groceries);
    QVTBudget *home = budget(QStringLiteral("Home"));
    QVTBudgetSnapshot *later = home->insertNewBudgetSnapshotWithPeriod(QVTFCalendarIntervalMonth, dayAt(2025, 1, 1, 0));
    QVTBudget *trip = budget(QStringLiteral("Trip"));
    // Two snapshots of one budget and one of another. Each gets three envelopes, nine in all,
    // added out of name order.
    for (QVTBudgetSnapshot *snapshot : {home->orderedBudgetSanpshots().first(), later, trip->currentSnapShot()}) {
        snapshot->budgetItemForAccount(groceries, true);
        snapshot->budgetItemForAccount(food, true);
        snapshot->budgetItemForAccount(lunch, true);
    }
    ASSERT_TRUE(package->save(nullptr));
    EXPECT_TRUE(budgets().isAccountBudgeted(groceries));

    EXPECT_TRUE(package->deleteCategory(groceries, false, nullptr));
    ASSERT_TRUE(package->save(nullptr));
    // True before the deletion, so this answer shows that no snapshot has kept an envelope for
    // Groceries.
    EXPECT_FALSE(budgets().isAccountBudgeted(groceries));
    EXPECT_EQ(namesOf(budgets().orderedBudgets()), (QStringList{QStringLiteral("Home"), QStringLiteral("Trip")}));
    for (QVTBudgetSnapshot *snapshot : {home->orderedBudgetSanpshots().first(), later, trip->currentSnapShot()})
        EXPECT_EQ(accountNamesOf(snapshot->orderedBudgetItems()), (QStringList{QStringLiteral("Food"), QStringLiteral("Food:Lunch")}));

    // The parent's envelope goes with the parent; the child moved to the top keeps its own.
    EXPECT_TRUE(package->deleteCategory(food, false, nullptr));
    ASSERT_TRUE(package->save(nullptr));
    // Its full name is now just Lunch. The envelope found it by id, so moving the category did not
    // break the link.
    EXPECT_EQ(accountNamesOf(later->orderedBudgetItems()), QStringList{QStringLiteral("Lunch")});
    // Of the nine envelopes only Lunch's remain, one in each snapshot.
    EXPECT_EQ(count("BudgetItem"), 3);
}

// Envelopes and source account rows react differently when an account goes. The envelope is
// deleted, while the row stays and yields no account, because a snapshot without any rows means
// every source account.
TEST_F(BudgetTest, DeletingASourceAccountTakesItsEnvelopesAndLeavesItsRowsResolvingToNothing)
{
    QVTPrimaryAccount *checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, nullptr);
    QVTPrimaryAccount *savings = package->insertNewPrimaryAccount(QStringLiteral("Savings"), 0, usd, nullptr);
    ASSERT_TRUE(checking && savings);
    QVTBudgetSnapshot *snapshot = budget(QStringLiteral("Home"))->currentSnapShot();
    // Nothing has been chosen yet, so the snapshot falls back to all source accounts.
    EXPECT_EQ(namesOf(snapshot->sourceAccounts()), (QStringList{QStringLiteral("Checking"), QStringLiteral("Savings")}));
    snapshot->setSourceAccounts({savings});
    snapshot->budgetItemForAccount(savings, true);
    // An envelope with no link to Savings; it must be the only one left afterwards.
    QVTBudgetItem *other = snapshot->budgetItemForUncategorizedExpesne(true, true);
    // Read once, so the row has its account cached when the account goes.
    EXPECT_EQ(namesOf(snapshot->sourceAccounts()), QStringList{QStringLiteral("Savings")});
    ASSERT_TRUE(package->save(nullptr));

    EXPECT_TRUE(package->deletePrimaryAccount(savings, nullptr));
    ASSERT_TRUE(package->save(nullptr));
    EXPECT_EQ(snapshot->budgetItems(), QList<QVTBudgetItem *>{other});
    // Counts the stored rows, while sourceAccounts() below gives only those that still find their
    // account.
    EXPECT_EQ(snapshot->budgetAccounts().size(), 1);
    // The row stays, so the snapshot does not fall back to every source account.
    EXPECT_TRUE(snapshot->sourceAccounts().isEmpty());
    // An empty list removes the leftover row and brings the fallback back, which by now finds only
    // Checking.
    snapshot->setSourceAccounts({});
    EXPECT_EQ(namesOf(snapshot->sourceAccounts()), QStringList{QStringLiteral("Checking")});
}

// Relationships may not cross contexts. A foreign account is reported and skipped, and the rest of
// the list is still taken.
TEST_F(BudgetTest, SourceAccountsOfAnotherContextAreRefused)
{
    QVTPrimaryAccount *checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, nullptr);
    ASSERT_TRUE(package->save(nullptr));
    // The pad has a context of its own. Its Checking stands for the same account but is a
    // different object. The save comes first so that the pad can find it.
    auto pad = package->makeScratchPadAccountsPackage();
    QVTPrimaryAccount *foreign = pad->primaryAccountForName(QStringLiteral("Checking"));
    ASSERT_NE(foreign, nullptr);
    QVTBudgetSnapshot *snapshot = budget(QStringLiteral("Home"))->currentSnapShot();
    // Must exist before the call below, so that the expected assertion is collected and can be
    // compared.
    AssertionRecorder assertions;
    // The foreign account comes first, which shows that the loop goes on after refusing it.
    snapshot->setSourceAccounts({foreign, checking});
    EXPECT_EQ(assertions.failures, QStringList{QStringLiteral("The managed object contexts must be the same here.")});
    ASSERT_EQ(snapshot->budgetAccounts().size(), 1);
    EXPECT_EQ(snapshot->budgetAccounts().first()->account(), checking);
}

// Budgets sort by name, snapshots by start date and envelopes by the full name of their account.
// Each group is created out of order, so creation order cannot pass for the result.
TEST_F(BudgetTest, OrderingsOfBudgetsSnapshotsAndEnvelopes)
{
    budget(QStringLiteral("beta"));
    QVTBudget *alpha = budget(QStringLiteral("Alpha"));
    budget(QStringLiteral("Zulu"));
    budget(QStringLiteral("Alpha"));
    // Plain comparison: capitals first; equal names both listed.
    EXPECT_EQ(namesOf(budgets().orderedBudgets()),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha"), QStringLiteral("Zulu"), QStringLiteral("beta")}));

    QVTBudgetSnapshot *march = alpha->insertNewBudgetSnapshotWithPeriod(QVTFCalendarIntervalMonth, dayAt(2024, 3, 1, 0));
    // Without a start date it sorts before every dated snapshot, and so it cannot become the
    // current one although it was added last.
    QVTBudgetSnapshot *undated = alpha->insertNewBudgetSnapshotWithPeriod(QVTFCalendarIntervalMonth, QDateTime());
    // Position 1 is the snapshot made with the budget, dated 1 January 2024 by the helper's
    // default; position 0 is the undated one.
    QVTBudgetSnapshot *january = alpha->orderedBudgetSanpshots().at(1);
    EXPECT_EQ(alpha->orderedBudgetSanpshots(), (QList<QVTBudgetSnapshot *>{undated, january, march}));
    // The current snapshot is the one with the latest start, whatever order they were added in.
    EXPECT_EQ(alpha->currentSnapShot(), march);

    QVTCategory *food = package->insertNewCategoryWithFullName(QStringLiteral("Food"), true, true, nullptr);
    QVTCategory *bakery = childCategory(QStringLiteral("Bakery"), food);
    QVTCategory *auto_ = package->insertNewCategoryWithFullName(QStringLiteral("Auto"), true, true, nullptr);
    QVTPrimaryAccount *savings = package->insertNewPrimaryAccount(QStringLiteral("Savings"), 0, usd, nullptr);
    // The type is spelled out because categories and primary accounts share only their base class,
    // and a braced list of both has no type of its own.
    for (QVTAccount *a : std::initializer_list<QVTAccount *>{bakery, savings, food, auto_})
        march->budgetItemForAccount(a, true);
    march->budgetItemForUncategorizedExpesne(true, true);
    // A parent sorts right before its children, since Food is the beginning of Food:Bakery.
    // Accounts and categories are mixed in one order.
    EXPECT_EQ(accountNamesOf(march->orderedBudgetItems()),
              (QStringList{QStringLiteral("<none>"), QStringLiteral("Auto"), QStringLiteral("Food"), QStringLiteral("Food:Bakery"),
                           QStringLiteral("Savings")}));
}

// The list is cached and dropped when a budget is inserted, renamed or deleted, also by way of
// undo and redo. After each step the list is read again, so a cache that missed a change would
// show the old names.
TEST_F(BudgetTest, TheBudgetListFollowsInsertsRenamesDeletesAndUndo)
{
    int drops = 0;
    const ObserverToken observer = budgets().addOrderedBudgetsObserver([&drops] { ++drops; });
    // Reads the list while it is empty, so the first insert meets a filled cache and has to drop
    // it.
    EXPECT_TRUE(budgets().orderedBudgets().isEmpty());
    // Each change gets a group of its own, so that every undo() below takes back one step and no
    // more.
    context->undoManager()->beginUndoGrouping();
    QVTBudget *home = budget(QStringLiteral("Home"));
    context->undoManager()->endUndoGrouping();
    EXPECT_EQ(budgets().orderedBudgets(), QList<QVTBudget *>{home});
    // Only that a notice came is checked; how many one insert causes is left open.
    EXPECT_GT(drops, 0);

    context->undoManager()->beginUndoGrouping();
    QVTBudget *car = budget(QStringLiteral("Car"));
    context->undoManager()->endUndoGrouping();
    EXPECT_EQ(namesOf(budgets().orderedBudgets()), (QStringList{QStringLiteral("Car"), QStringLiteral("Home")}));

    context->undoManager()->beginUndoGrouping();
    // The rename changes the order too: Car stood before Home, Vehicle comes after it. A list that
    // kept its old order would fail.
    car->setName(QStringLiteral("Vehicle"));
    context->undoManager()->endUndoGrouping();
    EXPECT_EQ(namesOf(budgets().orderedBudgets()), (QStringList{QStringLiteral("Home"), QStringLiteral("Vehicle")}));

    context->undoManager()->beginUndoGrouping();
    budgets().deleteBudget(home);
    context->undoManager()->endUndoGrouping();
    EXPECT_EQ(budgets().orderedBudgets(), QList<QVTBudget *>{car});

    // Steps back through the groups in reverse: first the deletion of Home, then the rename, then
    // the insert of Car.
    context->undoManager()->undo();
    EXPECT_EQ(namesOf(budgets().orderedBudgets()), (QStringList{QStringLiteral("Home"), QStringLiteral("Vehicle")}));
    context->undoManager()->undo();
    EXPECT_EQ(namesOf(budgets().orderedBudgets()), (QStringList{QStringLiteral("Car"), QStringLiteral("Home")}));
    context->undoManager()->undo();
    EXPECT_EQ(namesOf(budgets().orderedBudgets()), QStringList{QStringLiteral("Home")});
    // Redo brings Car back under its first name, because the rename was a later group that stays
    // undone.
    context->undoManager()->redo();
    EXPECT_EQ(namesOf(budgets().orderedBudgets()), (QStringList{QStringLiteral("Car"), QStringLiteral("Home")}));

    // Changes that touch no budget keep the list and tell nobody.
    ASSERT_TRUE(package->save(nullptr));
    // Fills the cache again after the save, so that the count taken next starts from a settled
    // list.
    budgets().orderedBudgets();
    const int before = drops;
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    book(checking, dayAt(2024, 5, 1), "-20");
    // Change notices go out when pending changes are processed; without this call the count could
    // stay the same merely because nothing had been sent yet.
    context->processPendingChanges();
    EXPECT_EQ(drops, before);
    // An envelope belongs to a snapshot and leaves the budget's own fields alone, so the list of
    // budgets stays valid.
    home->currentSnapShot()->budgetItemForAccount(checking, true);
    context->processPendingChanges();
    EXPECT_EQ(drops, before);
    EXPECT_EQ(namesOf(budgets().orderedBudgets()), (QStringList{QStringLiteral("Car"), QStringLiteral("Home")}));
}

// The feature object and its cached list belong to one package. A scratch pad sees the saved
// budgets as objects of its own context and does not follow later inserts in the document.
TEST_F(BudgetTest, EachPackageListsTheBudgetsOfItsOwnContext)
{
    budget(QStringLiteral("Home"));
    // The pad reads what is saved, so Home has to be stored before the pad is made.
    ASSERT_TRUE(package->save(nullptr));
    auto pad = package->makeScratchPadAccountsPackage();
    QVTBudgetFeaturePackage *padBudgets = QVTAccountsPackageBudget::budgetFeaturePackage(*pad);
    ASSERT_NE(padBudgets, nullptr);
    ASSERT_NE(padBudgets, &budgets());
    const QList<QVTBudget *> padList = padBudgets->orderedBudgets();
    ASSERT_EQ(padList.size(), 1);
    EXPECT_EQ(padList.first()->managedObjectContext(), pad->managedObjectContext());
    budget(QStringLiteral("Car"));
    // Car was inserted into the document's context only and must not show up here.
    EXPECT_EQ(padBudgets->orderedBudgets(), padList);
    EXPECT_EQ(budgets().orderedBudgets().size(), 2);

    auto bare = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    // A package made from the model alone has no budget feature, so callers have to be ready for
    // null.
    EXPECT_EQ(QVTAccountsPackageBudget::budgetFeaturePackage(*bare), nullptr);
}

// The defaults give one payment per budget period. A budget of two weeks cannot use that as its
// item period, so its envelopes are paid every 2 weeks, which comes to the same cycle.
TEST_F(BudgetTest, NewEnvelopesArePaidOncePerBudgetPeriod)
{
    const struct
    {
        QVTFCalendarIntervalType budgetPeriod;
        QVTFCalendarIntervalType itemPeriod;
        qint64 frequency;
    } cases[] = {
        {QVTFCalendarIntervalWeek, QVTFCalendarIntervalWeek, 1},
        {QVTFCalendarIntervalTwoWeeks, QVTFCalendarIntervalWeek, 2},
        {QVTFCalendarIntervalMonth, QVTFCalendarIntervalMonth, 1},
        {QVTFCalendarIntervalQuarter, QVTFCalendarIntervalQuarter, 1},
        {QVTFCalendarIntervalYear, QVTFCalendarIntervalYear, 1},
    };
    for (const auto &c : cases) {
        // The same name every time, which is allowed; each pass gets a budget and a snapshot of
        // its own.
        QVTBudgetSnapshot *snapshot = budget(QStringLiteral("B"), c.budgetPeriod)->currentSnapShot();
        QVTBudgetItem *item = snapshot->insertNewBudgetItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->itemPeriod(), c.itemPeriod) << c.budgetPeriod;
        EXPECT_EQ(item->itemFrequency(), c.frequency) << c.budgetPeriod;
        EXPECT_EQ(item->paymentIntervalDue(), 0);
        EXPECT_TRUE(item->openingBalance().isZero());
        EXPECT_FALSE(item->uniqueID().isEmpty());
        // Until an account is set, the envelope counts as an uncategorized one.
        EXPECT_EQ(item->account(), nullptr);
        EXPECT_EQ(snapshot->budgetItems(), QList<QVTBudgetItem *>{item});
    }
}

// The last argument says whether a missing envelope may be made. An existing one is returned in
// either case, so repeated calls cannot give an account two envelopes in one snapshot.
TEST_F(BudgetTest, EnvelopeLookUpsFindBeforeTheyCreate)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTBudgetSnapshot *snapshot = budget(QStringLiteral("Home"))->currentSnapShot();
    // A look-up that may not create leaves the snapshot as it was and gives null.
    EXPECT_EQ(snapshot->budgetItemForAccount(food, false), nullptr);
    QVTBudgetItem *envelope = snapshot->budgetItemForAccount(food, true);
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->account(), food);
    EXPECT_EQ(snapshot->budgetItemForAccount(food, true), envelope);

    EXPECT_EQ(snapshot->budgetItemForUncategorizedExpesne(false, false), nullptr);
    QVTBudgetItem *income = snapshot->budgetItemForUncategorizedExpesne(false, true);
    EXPECT_EQ(snapshot->budgetItemForUncategorizedExpesne(false, true), income);
    QVTBudgetItem *spending = snapshot->budgetItemForUncategorizedExpesne(true, true);
    // Both have no account, so the expense flag alone keeps the two uncategorized envelopes apart.
    EXPECT_NE(spending, income);
    EXPECT_TRUE(spending->isExpense());
    EXPECT_FALSE(income->isExpense());
    // Food, income and spending: the repeated calls above have added nothing.
    EXPECT_EQ(snapshot->budgetItems().size(), 3);
}

// For a category its debit flag decides and the envelope's stored flag is ignored. For an account,
// or when there is none, the stored flag decides.
TEST_F(BudgetTest, WhatDecidesAnEnvelopesExpenseFlag)
{
    QVTCategory *salary = category(QStringLiteral("Salary"));
    QVTCategory *rent = category(QStringLiteral("Rent"));
    rent->setDebit(true);
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    QVTBudgetSnapshot *snapshot = budget(QStringLiteral("Home"))->currentSnapShot();

    QVTBudgetItem *income = snapshot->budgetItemForAccount(salary, true);
    // The setter takes the value, but the next line shows that reading it still follows Salary,
    // which is not a debit category.
    income->setExpense(true);
    EXPECT_FALSE(income->isExpense());
    QVTBudgetItem *spending = snapshot->budgetItemForAccount(rent, true);
    spending->setExpense(false);
    EXPECT_TRUE(spending->isExpense());
    QVTBudgetItem *saving = snapshot->budgetItemForAccount(savings, true);
    EXPECT_FALSE(saving->isExpense());
    saving->setExpense(true);
    EXPECT_TRUE(saving->isExpense());

    // An id that names nothing makes an uncategorized envelope of the stored flag.
    QVTBudgetItem *orphan = snapshot->insertNewBudgetItem();
    // Written by key, because the ordinary setter takes an account object and could not store an
    // id that names nothing.
    orphan->setStringValue(QStringLiteral("accountID"), QStringLiteral("no-such-account"));
    orphan->setExpense(true);
    EXPECT_EQ(orphan->account(), nullptr);
    EXPECT_TRUE(orphan->isExpense());
    // The look-up goes by the account found and not by the id, so this envelope already fills the
    // place of the uncategorized spending one and null is not returned.
    EXPECT_EQ(snapshot->budgetItemForUncategorizedExpesne(true, false), orphan);
}

// The envelope stores an id and looks the account up from it. Undo puts back the id without going
// through setAccount(), so an account remembered from before must not outlive it.
TEST_F(BudgetTest, TheEnvelopesAccountFollowsUndoAndDeletion)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *fuel = category(QStringLiteral("Fuel"));
    QVTBudgetItem *item = budget(QStringLiteral("Home"))->currentSnapShot()->budgetItemForAccount(food, true);
    ASSERT_TRUE(package->save(nullptr));
    // Reads the account once, so that a remembered value exists when the id changes below.
    EXPECT_EQ(item->account(), food);

    context->undoManager()->beginUndoGrouping();
    item->setAccount(fuel);
    context->undoManager()->endUndoGrouping();
    EXPECT_EQ(item->account(), fuel);
    EXPECT_EQ(item->accountID(), fuel->uniqueID());
    context->undoManager()->undo();
    EXPECT_EQ(item->account(), food);

    item->setAccount(nullptr);
    // Null clears the id itself instead of storing an empty string.
    EXPECT_TRUE(item->accountID().isNull());
    EXPECT_EQ(item->account(), nullptr);
}

// There are two questions here. A snapshot answers for itself and can count a budgeted ancestor;
// the feature package looks through every snapshot but takes only the category itself.
TEST_F(BudgetTest, WhetherAnAccountIsBudgeted)
{
    QVTCategory *food = package->insertNewCategoryWithFullName(QStringLiteral("Food"), true, true, nullptr);
    QVTCategory *bakery = childCategory(QStringLiteral("Bakery"), food);
    QVTCategory *bread = childCategory(QStringLiteral("Bread"), bakery);
    QVTCategory *fuel = category(QStringLiteral("Fuel"));
    QVTBudget *home = budget(QStringLiteral("Home"));
    QVTBudgetSnapshot *old = home->currentSnapShot();
    // The new snapshot becomes current and has no envelopes, so Food is budgeted only in the older
    // one.
    home->insertNewBudgetSnapshotWithPeriod(QVTFCalendarIntervalMonth, dayAt(2025, 1, 1, 0));
    old->budgetItemForAccount(food, true);

    EXPECT_TRUE(old->accountIsBudgeted(food, false));
    EXPECT_FALSE(old->accountIsBudgeted(bread, false));
    // Bread is two levels below Food, so the search has to climb past Bakery, which has no
    // envelope.
    EXPECT_TRUE(old->accountIsBudgeted(bread, true));
    EXPECT_FALSE(old->accountIsBudgeted(fuel, true));
    // Null is never budgeted, even when ancestors count.
    EXPECT_FALSE(old->accountIsBudgeted(nullptr, true));
    EXPECT_FALSE(home->currentSnapShot()->accountIsBudgeted(food, true));

    // Any snapshot of any budget counts; the category itself, not its parent.
    EXPECT_TRUE(budgets().isAccountBudgeted(food));
    EXPECT_FALSE(budgets().isAccountBudgeted(bakery));
    EXPECT_FALSE(budgets().isAccountBudgeted(fuel));
    budget(QStringLiteral("Car"))->currentSnapShot()->budgetItemForAccount(fuel, true);
    EXPECT_TRUE(budgets().isAccountBudgeted(fuel));
    EXPECT_FALSE(budgets().isAccountBudgeted(nullptr));
}

// A move holds at most one cash flow per envelope. Adding raises that flow, setting replaces its
// amount, and either makes it if it is missing. Flows that add up to zero mean the cash only
// changed places.
TEST_F(BudgetTest, CashMovesBetweenEnvelopes)
{
    QVTBudgetSnapshot *snapshot = budget(QStringLiteral("Home"))->currentSnapShot();
    QVTBudgetItem *food = snapshot->budgetItemForAccount(category(QStringLiteral("Food")), true);
    QVTBudgetItem *fuel = snapshot->budgetItemForAccount(category(QStringLiteral("Fuel")), true);
    QVTBudgetItem *income = snapshot->budgetItemForUncategorizedExpesne(false, true);
    // A second of slack, so that the default date of now passes even if it is stored with less
    // precision.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVTBudgetCashFlowTransaction *move = QVTBudgetCashFlowTransaction::insertNewBudgetCashFlowTransactionInManagedObjectContext(context);
    ASSERT_NE(move, nullptr);
    EXPECT_GE(move->date(), before);
    EXPECT_TRUE(move->budgetCashFlowItems().isEmpty());
    // Asking without permission to create must leave the new move empty.
    EXPECT_EQ(move->cashFlowForBudgetItem(food, false), nullptr);

    QVTBudgetCashFlow *foodFlow = move->addCashFlowAmount(D("-30"), food);
    ASSERT_NE(foodFlow, nullptr);
    EXPECT_EQ(foodFlow->budgetAccount(), food);
    EXPECT_EQ(food->cashFlowItems(), QList<QVTBudgetCashFlow *>{foodFlow});
    // The same flow comes back with the sum, -30 - 12.5 = -42.5, and not a second flow for Food.
    EXPECT_EQ(move->addCashFlowAmount(D("-12.5"), food), foodFlow);
    EXPECT_EQ(foodFlow->amount(), D("-42.5"));
    // Setting does not add: -40 replaces the -42.5.
    EXPECT_EQ(move->setCashFlowAmount(D("-40"), food), foodFlow);
    EXPECT_EQ(foodFlow->amount(), D("-40"));
    move->setCashFlowAmount(D("40"), income);
    EXPECT_TRUE(move->remainingBalance().isZero());

    // No amount: a zero cash flow, kept or made.
    move->setCashFlowAmount(std::nullopt, food);
    EXPECT_TRUE(foodFlow->amount().isZero());
    EXPECT_FALSE(foodFlow->isDeleted());
    QVTBudgetCashFlow *fuelFlow = move->addCashFlowAmount(std::nullopt, fuel);
    ASSERT_NE(fuelFlow, nullptr);
    EXPECT_TRUE(fuelFlow->amount().isZero());
    // 0 for Food, 0 for Fuel and 40 for income: the move no longer balances, and nothing prevents
    // that state while it is being edited.
    EXPECT_EQ(move->remainingBalance(), D("40"));

    // Ids are generated, so the expected order cannot be written down; the ids are sorted by plain
    // comparison and checked against the order the move gives. The income envelope has no account
    // and so no id.
    QStringList ids;
    for (const QVTBudgetCashFlow *flow : move->orderedCashFlows())
        ids.append(flow->budgetAccount()->accountID());
    QStringList sorted = ids;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
    EXPECT_EQ(ids, sorted);
    EXPECT_EQ(ids.size(), 3);

    move->removeCashFlowForBudgetItem(fuel);
    EXPECT_TRUE(fuelFlow->isDeleted());
    EXPECT_TRUE(fuel->cashFlowItems().isEmpty());
    EXPECT_EQ(move->budgetCashFlowItems().size(), 2);
    // Removing a flow that is already gone is allowed and changes nothing.
    move->removeCashFlowForBudgetItem(fuel);

    // The deletion takes the flows along but stops at the envelopes, which only lose their share.
    move->deleteObject();
    ASSERT_TRUE(package->save(nullptr));
    EXPECT_EQ(count("BudgetCashFlowTransaction"), 0);
    EXPECT_EQ(count("BudgetCashFlow"), 0);
    EXPECT_TRUE(food->cashFlowItems().isEmpty());
    EXPECT_FALSE(food->isDeleted());
}

// A move is deleted as a whole as soon as one of its envelopes goes. Taking out only that
// envelope's flow would leave the other side with cash that has no counterpart.
TEST_F(BudgetTest, DeletingAnEnvelopeTakesItsCashOutOfTheMoves)
{
    QVTBudgetSnapshot *snapshot = budget(QStringLiteral("Home"))->currentSnapShot();
    QVTBudgetItem *food = snapshot->budgetItemForAccount(category(QStringLiteral("Food")), true);
    QVTBudgetItem *income = snapshot->budgetItemForUncategorizedExpesne(false, true);
    QVTBudgetCashFlowTransaction *move = QVTBudgetCashFlowTransaction::insertNewBudgetCashFlowTransactionInManagedObjectContext(context);
    move->setCashFlowAmount(D("-25"), food);
    move->setCashFlowAmount(D("25"), income);
    ASSERT_TRUE(package->save(nullptr));

    // The control case: it shares the income envelope with the first move but has nothing to do
    // with Food.
    QVTBudgetCashFlowTransaction *other = QVTBudgetCashFlowTransaction::insertNewBudgetCashFlowTransactionInManagedObjectContext(context);
    other->setCashFlowAmount(D("-3"), income);
    other->setCashFlowAmount(D("3"), snapshot->budgetItemForUncategorizedExpesne(true, true));
    ASSERT_TRUE(package->save(nullptr));

    // The whole move goes, so the income envelope gets back what it gave;
    // moves the envelope was not in stay.
    context->deleteObject(food);
    ASSERT_TRUE(package->save(nullptr));
    EXPECT_TRUE(move->isDeleted());
    EXPECT_FALSE(other->isDeleted());
    // Income has lost its 25 and keeps only the -3 of the second move, whose two flows are the
    // ones counted below.
    EXPECT_EQ(income->cashFlowItems().size(), 1);
    EXPECT_EQ(count("BudgetCashFlow"), 2);
    EXPECT_EQ(count("BudgetCashFlowTransaction"), 1);
}

// Typed names are validated first and then set. Validation trims blanks, ignores case and writes
// the full name back; a blank text is accepted and means no account, and an unknown name is
// refused.
TEST_F(BudgetTest, TheEnvelopesAccountByDisplayName)
{
    QVTCategory *food = package->insertNewCategoryWithFullName(QStringLiteral("Food"), true, true, nullptr);
    QVTCategory *bakery = childCategory(QStringLiteral("Bakery"), food);
    QVTPrimaryAccount *checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, nullptr);
    ASSERT_TRUE(food && bakery && checking);
    QVTBudgetItem *item = budget(QStringLiteral("Home"))->currentSnapShot()->insertNewBudgetItem();

    const struct
    {
        const char *typed;
        bool accepted;
        // The name as validation leaves it: " food:bakery \n" becomes "Food:Bakery". For a refused
        // name it is not looked at.
        const char *validated;
        QVTAccount *account;
    } cases[] = {
        {" food:bakery \n", true, "Food:Bakery", bakery},
        {"Food", true, "Food", food},
        {"\u2022Checking", true, "\u2022Checking", checking},
        {" \t\n", true, "", nullptr},
        {"", true, "", nullptr},
        {"Food:Nothing", false, "", nullptr},
    };
    for (const auto &c : cases) {
        QString name = QString::fromUtf8(c.typed);
        Error error;
        EXPECT_EQ(QVTBudgetItemDisplay::validateFullyQualifiedAccountDisplayName(*item, &name, &error), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(name, QString::fromUtf8(c.validated)) << c.typed;
            // Blank input must come back as an empty string and not as a null one; comparing the
            // two as strings would not show the difference.
            EXPECT_FALSE(name.isNull()) << c.typed;
            EXPECT_TRUE(error.isNull());
        } else {
            EXPECT_EQ(error.domain(), QStringLiteral("QVT Internal Error Domain"));
            EXPECT_EQ(error.code(), 1000);
            EXPECT_TRUE(error.userInfo().isEmpty());
        }
        // Gives the envelope an account first, so that the rows expecting none show that the
        // setter cleared it and not merely that it was never set.
        item->setAccount(checking);
        // Called for refused names as well: the setter does not validate, and a name it cannot
        // find leaves the envelope without an account.
        QVTBudgetItemDisplay::setFullyQualifiedAccountDisplayName(*item, QString::fromUtf8(c.typed));
        EXPECT_EQ(item->account(), c.account) << c.typed;
        EXPECT_EQ(QVTBudgetItemDisplay::fullyQualifiedAccountDisplayName(*item),
                  c.account ? c.account->fullyQualifiedDisplayName() : QString())
            << c.typed;
    }
}

// An envelope is edited on a scratch pad and only its schedule settings are copied back. Account
// and opening balance are changed on the pad too, to show that they stay behind.
TEST_F(BudgetTest, CopyingAnEnvelopesSettingsBackFromAScratchPad)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    food->setDebit(true);
    QVTBudgetItem *original = budget(QStringLiteral("Home"))->currentSnapShot()->budgetItemForAccount(food, true);
    original->setOpeningBalance(D("-7"));
    // The pad can only find an envelope that has been saved.
    ASSERT_TRUE(package->save(nullptr));

    auto pad = package->makeScratchPadAccountsPackage();
    auto *copy = dynamic_cast<QVTBudgetItem *>(pad->objectForForeignObject(original));
    ASSERT_NE(copy, nullptr);
    copy->setPaymentAmount(D("-300"));
    // Period before frequency, since a change of period resets a frequency that does not fit; 4
    // divides 52 and stays.
    copy->setItemPeriod(QVTFCalendarIntervalWeek);
    copy->setItemFrequency(4);
    copy->setPaymentIntervalDue(3);
    copy->setSavingsScheduleType(2);
    copy->setAccumulatesBalance(true);
    copy->setOpeningBalance(D("-99"));
    copy->setAccount(nullptr);
    // By now the copy has no account, so its side would follow this stored flag.
    copy->setExpense(false);

    context->undoManager()->beginUndoGrouping();
    // Runs inside a group of its own, so all the copied fields form one undo step under the name
    // checked below.
    EXPECT_TRUE(QVTBudgetFeaturePackageContextCopying::copyBudgetItem(copy, original));
    context->undoManager()->endUndoGrouping();
    EXPECT_EQ(context->undoManager()->undoActionName(), QStringLiteral("Budget Item Change"));
    EXPECT_EQ(original->paymentAmount(), D("-300"));
    EXPECT_EQ(original->itemPeriod(), QVTFCalendarIntervalWeek);
    EXPECT_EQ(original->itemFrequency(), 4);
    EXPECT_EQ(original->storedPaymentIntervalDue(), 3);
    EXPECT_EQ(original->savingsScheduleType(), 2);
    EXPECT_TRUE(original->accumulatesBalance());
    // Read by key, because isExpense() would answer from Food's debit flag and hide that the
    // stored flag was copied.
    EXPECT_EQ(original->boolValue(QStringLiteral("expense")), std::optional<bool>(false));
    // The opening balance and the account stay the document's.
    EXPECT_EQ(original->openingBalance(), D("-7"));
    EXPECT_EQ(original->account(), food);
    // The stored flag now says false, but Food is a debit category and decides.
    EXPECT_TRUE(original->isExpense());
}

// The error builders work only from what they are given. They do not check the frequency again or
// work out the choices, so the list passed in appears in the text as it is.
TEST_F(BudgetTest, EnvelopeScheduleErrorsNameTheCountsAndChoices)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTBudgetItem *item = budget(QStringLiteral("Home"))->currentSnapShot()->budgetItemForAccount(food, true);
    const struct
    {
        QVTFCalendarIntervalType period;
        // On purpose not always the full list of divisors: 26 and 52 are missing for the week, and
        // the shorter list is what the suggestion must show. A single choice still gets its "or",
        // and an empty list leaves only the full stop.
        QList<qint64> valid;
        const char *reason;
        const char *suggestion;
    } cases[] = {
        {QVTFCalendarIntervalWeek, {1, 2, 4, 13}, "When 52 is divided by the frequency (5), the result must be a whole number.",
         "Please choose one of the following: 1,2,4,or 13."},
        {QVTFCalendarIntervalMonth, {1}, "When 12 is divided by the frequency (5), the result must be a whole number.",
         "Please choose one of the following: or 1."},
        {QVTFCalendarIntervalDay, {}, "When 12 is divided by the frequency (5), the result must be a whole number.",
         "Please choose one of the following: ."},
    };
    for (const auto &c : cases) {
        // The reason takes its yearly count from the item, 52 for weeks and 12 for months, so the
        // period has to be set before the error is built.
        item->setItemPeriod(c.period);
        const Error error = qvtMakeErrorInvalideBudgetItemFrequency(5, item, c.valid);
        EXPECT_EQ(error.domain(), QStringLiteral("kQVTBudgetModelErrorsDomain"));
        EXPECT_EQ(error.code(), 3);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Invalid frequency"));
        EXPECT_EQ(error.localizedFailureReason(), QString::fromUtf8(c.reason));
        EXPECT_EQ(error.localizedRecoverySuggestion(), QString::fromUtf8(c.suggestion));
        // In these errors the key holds the id of the envelope's account and not that of a budget.
        EXPECT_EQ(error.userInfo().value(QStringLiteral("kQVTBudgetModelErrorsBudgetKey")).toString(), food->uniqueID());
    }

    // The 9 is only passed in and never stored, so the message must quote the argument and not the
    // item's own period.
    const Error period = qvtMakeErrorInvalideBudgetItemPeriod(9, item);
    // Period and frequency errors share code 3; only their descriptions tell them apart.
    EXPECT_EQ(period.code(), 3);
    EXPECT_EQ(period.localizedDescription(), QStringLiteral("Invalid period"));
    EXPECT_EQ(period.localizedFailureReason(), QStringLiteral("Budget item period 9 is not supported at this time."));
    EXPECT_FALSE(period.userInfo().contains(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey)));
    // An envelope without an account names none.
    EXPECT_FALSE(qvtMakeErrorInvalideBudgetItemPeriod(9, item->budgetSnapshot()->insertNewBudgetItem())
                     .userInfo()
                     .contains(QStringLiteral("kQVTBudgetModelErrorsBudgetKey")));
}

// Without a stored start the snapshot counts from midnight on 1 January of the current year, in
// the package's calendar. The expected year is taken from the clock, so the test does not age.
TEST_F(BudgetTest, ASnapshotWithoutAStartDateStartsThisYear)
{
    QVTBudgetSnapshot *snapshot = budget(QStringLiteral("Home"), QVTFCalendarIntervalMonth, QDateTime())->currentSnapShot();
    // snapshotStartDate() fills in the missing date, whereas startDate() gives what is stored.
    const QDateTime start = snapshot->snapshotStartDate();
    // Taken apart with the package's calendar, because the same moment can fall on another day or
    // hour in a different time zone.
    const DateComponents parts =
        package->packageCalendar().components(CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Hour, start);
    EXPECT_EQ(parts.year, package->packageCalendar().components(CalendarUnit::Year, QDateTime::currentDateTime()).year);
    EXPECT_EQ(parts.month, 1);
    EXPECT_EQ(parts.day, 1);
    EXPECT_EQ(parts.hour, 0);
    snapshot->setStartDate(dayAt(2020, 6, 1));
    // A start that has been set is returned as it is and not moved back to the beginning of its
    // year.
    EXPECT_EQ(snapshot->snapshotStartDate(), dayAt(2020, 6, 1));
}

} // namespace
