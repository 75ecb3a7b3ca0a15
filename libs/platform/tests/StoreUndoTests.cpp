// Undo and redo of object changes, and the undo manager's own rules.

#include "StoreTestModel.h"
#include "QtTestSupport.h"

#include "store/UndoManager.h"

#include <QCoreApplication>

#include <algorithm>

using namespace mirvo;
using namespace mirvo::storetest;

namespace {
const QString kMemo = QStringLiteral("memo");
const QString kAccount = QStringLiteral("account");
const QString kLineItems = QStringLiteral("lineItems");

// Lets the undo manager end the group it opened for the current event pass. No event loop runs in
// these tests, so without this call later changes would join the same step.
void endPass()
{
    QCoreApplication::processEvents();
}
} // namespace

TEST(UndoManager, GroupsNestLimitAndName)
{
    UndoManager undo;
    // With grouping by event off, groups are those the test opens itself, and a change registered
    // outside a group is a step of its own.
    undo.setGroupsByEvent(false);
    int value = 0;
    // Each call registers a call with the old value, and undoing runs set again, which registers
    // the way back for redo. old is captured by copy because value will have changed by then. The
    // std::function lets the lambda call itself.
    std::function<void(int)> set = [&](int v) {
        const int old = value;
        value = v;
        undo.registerUndo(&value, [&, old] { set(old); });
    };
    undo.beginUndoGrouping();
    set(1);
    undo.beginUndoGrouping();
    set(2);
    undo.endUndoGrouping();
    undo.setActionName(QStringLiteral("Two Steps"));
    undo.endUndoGrouping();
    // The inner group closed into the outer one and is no step of its own. One undo therefore runs
    // 2 to 1 to 0.
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Two Steps"));
    undo.undo();
    EXPECT_EQ(value, 0);
    // The name moves with the step from the undo side to the redo side.
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Two Steps"));
    undo.redo();
    EXPECT_EQ(value, 2);
    undo.undo();

    // A new action clears redo; disabled registration records nothing.
    set(5);
    EXPECT_FALSE(undo.canRedo());
    undo.disableUndoRegistration();
    set(6);
    undo.enableUndoRegistration();
    undo.undo();
    EXPECT_EQ(value, 0); // back before 0 -> 5; the unrecorded 5 -> 6 left no step
    EXPECT_EQ(undo.undoCount(), 0);

    // From 0 the loop makes five steps: to 11, 12, 13, 14 and 15. The newest three stay, and
    // undoing them goes 15, 14, 13, 12.
    undo.setLevelsOfUndo(3);
    for (int i = 1; i <= 5; ++i)
        set(10 + i);
    EXPECT_EQ(undo.undoCount(), 3);
    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(value, 12); // the two oldest steps were dropped
    // The loop above left three steps on the redo side, so this shows that redo is emptied too.
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, RevertingAnOpenGroupLeavesTheOuterOneAndNoRedo)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    int value = 0;
    std::function<void(int)> set = [&](int v) {
        const int old = value;
        value = v;
        undo.registerUndo(&value, [&, old] { set(old); });
    };
    undo.beginUndoGrouping();
    set(1);
    undo.beginUndoGrouping();
    set(2);
    set(3);
    // Runs the open group's steps backwards, 3 to 2 to 1, and closes it. No endUndoGrouping
    // follows for the inner group; the one below belongs to the outer.
    undo.revertOpenGroup();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(value, 0); // the outer group kept only its own step
    EXPECT_FALSE(undo.canUndo());
}

// A step reopened while it is still the last one takes what follows into
// itself; once another step came after it, or it was undone, it stays shut.
TEST(UndoManager, AStepReopenedWhileLastTakesWhatFollowsIntoItself)
{
    UndoManager undo;
    int value = 0;
    std::function<void(int)> set = [&](int v) {
        const int old = value;
        value = v;
        undo.registerUndo(&value, [&, old] { set(old); });
    };
    // 0 stands for no open step, so it can never be a real serial.
    EXPECT_EQ(undo.openStepSerial(), 0u);
    set(1); // this event pass's step
    // The serial has to be taken while the step is open. It stays good after the step closes, as
    // the later reopening shows.
    const quint64 inserted = undo.openStepSerial();
    ASSERT_NE(inserted, 0u);

    // Reopened in its own pass: the pass no longer closes it.
    ASSERT_TRUE(undo.reopenStep(inserted));
    endPass();
    // Once reopened, the step is the caller's to close: the end of the pass left it open, and
    // endUndoGrouping or revertOpenGroup has to follow.
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoCount(), 1);

    // Reopened in a later pass, after a pass of its own.
    ASSERT_TRUE(undo.reopenStep(inserted));
    set(2);
    undo.setActionName(QStringLiteral("Both"));
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Both"));
    // The step now holds 0 to 1 and 1 to 2, made in different passes, and undoes them in reverse.
    undo.undo();
    EXPECT_EQ(value, 0) << "one Undo takes back both";
    EXPECT_FALSE(undo.canUndo());
    // The step lies on the redo side now, so its serial no longer names the last undo step.
    EXPECT_FALSE(undo.reopenStep(inserted)) << "an undone step is not the last one";
    undo.redo();
    EXPECT_EQ(value, 2) << "one Redo puts both again";

    // Another step after it: it stays shut, and so does a step of no serial.
    undo.removeAllActions();
    set(3);
    const quint64 first = undo.openStepSerial();
    endPass();
    set(4);
    const quint64 second = undo.openStepSerial();
    EXPECT_NE(first, second);
    // The second step is still open in its pass and already counts as the later one, so the first
    // stays shut.
    EXPECT_FALSE(undo.reopenStep(first));
    EXPECT_FALSE(undo.reopenStep(0));
    // The later one, still open in its pass, reopens after the pass ends too.
    endPass();
    ASSERT_TRUE(undo.reopenStep(second));
    // Takes 4 back to 3 and drops the step, leaving only the one that set 3.
    undo.revertOpenGroup();
    EXPECT_EQ(value, 3) << "a reopened step taken back leaves the one before";
    EXPECT_FALSE(undo.canRedo()) << "and no Redo of itself";
    EXPECT_EQ(undo.undoCount(), 1);
}

// A step taken back whole (an entry abandoned) leaves Redo as it found it;
// a step that stays, or one after it, clears Redo for good.
TEST(UndoManager, AStepTakenBackWholeGivesBackTheRedoItCleared)
{
    UndoManager undo;
    int value = 0;
    std::function<void(int)> set = [&](int v) {
        const int old = value;
        value = v;
        undo.registerUndo(&value, [&, old] { set(old); });
    };
    set(1);
    endPass();
    // The pass has ended, yet the name still goes to the step it closed, as the redo names below
    // show.
    undo.setActionName(QStringLiteral("First"));
    set(2);
    endPass();
    undo.setActionName(QStringLiteral("Second"));
    undo.undo();
    undo.undo();
    // The step undone last is offered first: "First" is on top with "Second" beneath it.
    ASSERT_EQ(undo.redoCount(), 2);

    const struct
    {
        const char *name;
        bool laterPass; // reopened after its own event pass ended
    } cases[] = {{"in its own pass", false}, {"in a later pass", true}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        set(7);
        const quint64 step = undo.openStepSerial();
        EXPECT_FALSE(undo.canRedo()) << "a new step clears Redo while it lasts";
        if (each.laterPass)
            endPass();
        ASSERT_TRUE(undo.reopenStep(step));
        undo.revertOpenGroup();
        // One more pass, to show that nothing left over from the automatic group changes the
        // result afterwards.
        endPass();
        EXPECT_EQ(value, 0);
        EXPECT_EQ(undo.redoCount(), 2) << "Redo offered as before";
        EXPECT_EQ(undo.redoActionName(), QStringLiteral("First"));
        EXPECT_FALSE(undo.canUndo()) << "and Undo as before";
    }
    // Only an undo step that came back whole can do this: value goes to 1, and "Second" is next in
    // line.
    undo.redo();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Second"));

    // A half step reverted inside the step that cleared Redo is no step taken back.
    set(8);
    const quint64 kept = undo.openStepSerial();
    ASSERT_TRUE(undo.reopenStep(kept));
    // The nested group takes 9 back to 8, but the step around it, which set 8 and cleared "Second"
    // from redo, is closed normally and stays.
    undo.beginUndoGrouping();
    set(9);
    undo.revertOpenGroup();
    undo.endUndoGrouping();
    endPass();
    EXPECT_EQ(value, 8);
    EXPECT_FALSE(undo.canRedo()) << "a step that stays keeps Redo cleared";

    // The step after the one that cleared Redo: taking it back gives nothing back.
    set(10);
    const quint64 later = undo.openStepSerial();
    endPass();
    ASSERT_TRUE(undo.reopenStep(later));
    // Redo was already empty when this step began, so there is nothing to restore; "Second",
    // cleared by the step before, must not return.
    undo.revertOpenGroup();
    EXPECT_EQ(value, 8);
    EXPECT_FALSE(undo.canRedo());
}

using StoreUndo = StoreFixture;

TEST_F(StoreUndo, OneEventIsOneStepAndRelationshipsComeBack)
{
    ManagedObjectContext ctx(coordinator);
    UndoManager *undo = ctx.undoManager();
    ASSERT_NE(undo, nullptr);
    undo->setLevelsOfUndo(100);
    Booking b = book(ctx);
    // The set-up's group has to close before the actions are removed, so that the steps counted
    // below start from none.
    endPass();
    ASSERT_TRUE(ctx.save(nullptr));
    undo->removeAllActions();

    b.from->setStringValue(kMemo, QStringLiteral("one"));
    b.from->setStringValue(kMemo, QStringLiteral("two"));
    undo->setActionName(QStringLiteral("Transaction Change"));
    endPass();
    EXPECT_EQ(undo->undoCount(), 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Transaction Change"));
    undo->undo();
    // Both changes fell into one pass, so the undo goes back past "one" to the memo before them.
    EXPECT_EQ(b.from->stringValue(kMemo), QString());
    // The memo is back at its saved value, so it must no longer be listed as changed.
    EXPECT_FALSE(b.from->hasChanges() && b.from->changedKeys().contains(kMemo));
    undo->redo();
    EXPECT_EQ(b.from->stringValue(kMemo), QStringLiteral("two"));
    endPass();

    // Moving a line item and deleting a transaction undo with their inverses.
    ManagedObject *savings = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
    savings->setStringValue(QStringLiteral("name"), QStringLiteral("Savings"));
    endPass();
    b.from->setToOne(kAccount, savings);
    endPass();
    ctx.deleteObject(b.transaction);
    endPass();
    // The item had already moved to savings, so the account is empty whatever the delete does.
    EXPECT_TRUE(b.account->toMany(kLineItems).empty());
    undo->undo(); // the delete
    EXPECT_FALSE(b.transaction->isDeleted());
    EXPECT_FALSE(b.to->isDeleted());
    EXPECT_EQ(b.transaction->toMany(kLineItems).size(), 2u);
    EXPECT_EQ(b.category->toMany(kLineItems), std::vector<ManagedObject *>{b.to});
    // Only the delete is undone so far, so the item belongs to savings again and not yet to the
    // first account.
    EXPECT_EQ(savings->toMany(kLineItems), std::vector<ManagedObject *>{b.from});
    undo->undo(); // the move
    EXPECT_EQ(b.from->toOne(kAccount), b.account);
    EXPECT_TRUE(savings->toMany(kLineItems).empty());
    undo->undo(); // the insert
    // The account was never saved, so taking back its insert may leave it either deleted or
    // invalid; both are accepted.
    EXPECT_TRUE(savings->isDeleted() || savings->isInvalid());
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    ManagedObjectContext check(coordinator);
    FetchRequest accounts(QStringLiteral("PrimaryAccount"));
    // Read through a second context, the store holds the first account alone: the undone insert
    // was not written. The fetch below finds the redone memo "two" there as well.
    EXPECT_EQ(check.executeFetchRequest(accounts, nullptr).size(), 1);
    FetchRequest items(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("memo == 'two'")));
    EXPECT_EQ(check.executeFetchRequest(items, nullptr).size(), 1);
}

TEST_F(StoreUndo, TypedSettersKeepNilApartFromEmptyAndZeroAndUndoEachStep)
{
    ManagedObjectContext ctx(coordinator);
    UndoManager *undo = ctx.undoManager();
    ASSERT_NE(undo, nullptr);
    undo->setLevelsOfUndo(100);
    // Steps are made by explicit groups or single calls here, so this test needs no endPass.
    undo->setGroupsByEvent(false);
    Booking b = book(ctx);
    ASSERT_TRUE(ctx.save(nullptr));
    undo->removeAllActions();
    const QString kCleared = QStringLiteral("cleared"), kIndex = QStringLiteral("intraDaySortIndex"),
                  kCreated = QStringLiteral("creationTime");
    ManagedObject *item = b.from;
    // Nil first, then the value that is "nothing" but a value.
    item->setStringValue(kMemo, QString());
    item->setBoolValue(kCleared, std::nullopt);
    // Of these four, this is the one that changes something: transactionIn had set the index to 0.
    item->setIntegerValue(kIndex, std::nullopt);
    item->setDateValue(kCreated, QDateTime());
    auto value = [&](const QString &key) { return item->value(item->entity()->propertyNamed(key)); };
    auto state = [&] { return QVariantList{value(kMemo), value(kCleared), value(kIndex), value(kCreated)}; };
    // Taken as raw values rather than through the typed getters, and compared again after the
    // undo.
    const QVariantList nil = state();
    EXPECT_TRUE(std::all_of(nil.begin(), nil.end(), [](const QVariant &v) { return !v.isValid() || v.isNull(); }));
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // The group makes four changes one step, so a single undo has to restore all four nils.
    undo->beginUndoGrouping();
    item->setStringValue(kMemo, QStringLiteral(""));
    item->setBoolValue(kCleared, false);
    item->setIntegerValue(kIndex, 0);
    item->setDateValue(kCreated, epoch);
    undo->endUndoGrouping();
    // Checked with isNull because == would call a nil string and an empty one equal.
    EXPECT_FALSE(item->stringValue(kMemo).isNull());
    EXPECT_EQ(item->boolValue(kCleared), std::optional<bool>(false));
    EXPECT_EQ(item->integerValue(kIndex), std::optional<qint64>(0));
    EXPECT_EQ(item->dateMilliseconds(item->entity()->propertyNamed(kCreated)), std::optional<qint64>(0));
    // The same values again are no change and no step.
    const qsizetype steps = undo->undoCount();
    // Each of these would be a step of its own if it registered anything, so an unchanged count
    // shows that setting an equal value registers nothing.
    item->setStringValue(kMemo, QStringLiteral(""));
    item->setBoolValue(kCleared, false);
    item->setIntegerValue(kIndex, 0);
    EXPECT_EQ(undo->undoCount(), steps);
    ASSERT_TRUE(ctx.save(nullptr));
    {
        // A second context reads what was stored, so the difference between nil and empty, false
        // or 0 has to survive in the file and not only in memory.
        ManagedObjectContext reader(coordinator);
        ManagedObject *stored = reader.objectWithID(item->objectID());
        EXPECT_FALSE(stored->stringValue(kMemo).isNull());
        EXPECT_EQ(stored->boolValue(kCleared), std::optional<bool>(false));
        EXPECT_EQ(stored->integerValue(kIndex), std::optional<qint64>(0));
        EXPECT_EQ(stored->dateValue(kCreated), epoch);
    }
    // The save in between does not empty the undo side. The group is still the last step, because
    // the repeated setters added none.
    undo->undo();
    EXPECT_EQ(state(), nil);
    undo->redo();
    EXPECT_EQ(item->dateValue(kCreated), epoch);
    EXPECT_EQ(item->stringValue(kMemo), QStringLiteral(""));
}

TEST_F(StoreUndo, UndoAfterASavedDeleteInsertsTheRowAgain)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    endPass();
    ASSERT_TRUE(ctx.save(nullptr));
    ctx.undoManager()->removeAllActions();
    ctx.deleteObject(b.transaction);
    endPass();
    // The rows are gone from the store after this save, so the undo cannot simply lift a pending
    // delete.
    ASSERT_TRUE(ctx.save(nullptr));
    ctx.undoManager()->undo();
    // The object counts as inserted again because the store has no row for it; the next save
    // writes it anew.
    EXPECT_TRUE(b.transaction->isInserted());
    ASSERT_TRUE(ctx.save(nullptr));
    ManagedObjectContext check(coordinator);
    FetchRequest items(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("transaction != nil AND account != nil")));
    // Both line items must return with both links, to the transaction and to the account or
    // category.
    EXPECT_EQ(check.executeFetchRequest(items, nullptr).size(), 2);
}

// Each object that comes back is found among the context's gone rows by
// a look-up, so undoing a large saved deletion stays linear.
TEST_F(StoreUndo, UndoingALargeSavedDeleteBringsEveryRowBack)
{
    constexpr int kTransactions = 400;
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    std::vector<ManagedObject *> transactions{b.transaction};
    // Starts at 1 because book already made the first transaction, which gives 400 in all.
    for (int i = 1; i < kTransactions; ++i)
        transactions.push_back(transactionIn(ctx, b.account, b.category, day(i % 30), 100 + i));
    endPass();
    ASSERT_TRUE(ctx.save(nullptr));
    ctx.undoManager()->removeAllActions();
    // The deletes share one pass and so one step; the single undo below brings back all 400
    // transactions.
    for (ManagedObject *t : transactions)
        ctx.deleteObject(t); // their line items go with them
    endPass();
    ASSERT_TRUE(ctx.save(nullptr));
    // After the saved delete the old pointer still answers, as invalid. The undo revives these
    // same objects, so the loop below can go on using the pointers it has.
    EXPECT_TRUE(b.from->isInvalid());
    ctx.undoManager()->undo();
    for (ManagedObject *t : transactions) {
        EXPECT_TRUE(t->isInserted());
        EXPECT_EQ(t->toMany(kLineItems).size(), 2u);
    }
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    ManagedObjectContext check(coordinator);
    FetchRequest items(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("transaction != nil AND account != nil")));
    // Two items for each transaction, 800 rows, with both links set again.
    EXPECT_EQ(check.executeFetchRequest(items, nullptr).size(), 2 * kTransactions);
    EXPECT_EQ(check.executeFetchRequest(FetchRequest(QStringLiteral("Transaction")), nullptr).size(), kTransactions);
}

TEST_F(StoreUndo, TransientValuesAndMergesAreNotUndoSteps)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    endPass();
    ASSERT_TRUE(ctx.save(nullptr));
    ctx.undoManager()->removeAllActions();
    // Sets the transient attribute and nothing else, so the context must stay without changes as
    // well as without an undo step.
    b.from->setDecimalValue(QStringLiteral("runningCache"), Decimal(5));
    endPass();
    EXPECT_FALSE(ctx.undoManager()->canUndo());
    EXPECT_FALSE(ctx.hasChanges());

    ManagedObjectContext other(coordinator);
    QList<Notification> saves;
    // Listens only to saves of the other context. The notification is kept in the list so that it
    // can be merged after the save has returned.
    ObserverToken t = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(ManagedObjectContextDidSaveNotification), &other, [&](const Notification &n) { saves.append(n); });
    other.objectWithID(b.from->objectID())->setStringValue(kMemo, QStringLiteral("elsewhere"));
    ASSERT_TRUE(other.save(nullptr));
    // The other context saved once, so its notification is the first entry; the save above must
    // have posted it before this line.
    ctx.mergeChangesFromContextDidSave(saves.at(0));
    endPass();
    EXPECT_EQ(b.from->stringValue(kMemo), QStringLiteral("elsewhere"));
    // The merged memo is visible in this context, but it is neither a step to undo nor an unsaved
    // change.
    EXPECT_FALSE(ctx.undoManager()->canUndo());
    EXPECT_FALSE(ctx.hasChanges());
}
