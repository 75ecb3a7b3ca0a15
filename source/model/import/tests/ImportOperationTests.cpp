// The import operation on a real queue, with a scratch pad of a document on
// disk, its callbacks answered by the main thread.
#include "LedgerTestSupport.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLineItemsOperation.h"

#include "runloop/OperationQueue.h"
#include "runloop/ThreadCalls.h"
#include "store/FetchRequest.h"
#include "store/UndoManager.h"

#include "notifications/NotificationCenter.h"
#include "store/ManagedObjectContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <stdexcept>

using mirvo::Decimal;
namespace K = QVTImportKey;

namespace {

// Counts the callbacks and runs a hook in the per-item one.
class RecordingDelegate : public QVTNewAccountInsertLineItemsOperationDelegate
{
public:
    // The count goes up before the hook runs, so a hook reading processed already finds its own
    // item included: 1 in the first callback.
    void insertLineItemsOperationDidProcess(QVTImportLineItemsOperation &operation) override
    {
        EXPECT_TRUE(mirvo::isMainThread());
        ++processed;
        if (onProcess)
            onProcess(operation);
    }
    void insertLineItemsOperationDidFinish(QVTImportLineItemsOperation &) override
    {
        EXPECT_TRUE(mirvo::isMainThread());
        ++finished;
    }

    int processed = 0;
    int finished = 0;
    // Left empty, callbacks are only counted. Tests set it before queueing the operation, because
    // the run may call back as soon as it is queued.
    std::function<void(QVTImportLineItemsOperation &)> onProcess;
};

// Inserts slowly, notes how many runs insert at once, and can cancel itself
// or fail at a given item.
class InstrumentedOperation : public QVTImportLineItemsOperation
{
public:
    // Both item numbers are compared with m_index, which starts at 0, so -1 never matches and
    // turns the behaviour off.
    int cancelAtItem = -1;
    int failAtItem = -1;
    bool slow = false;
    // Static, so that all instances share one count and two operations inserting at the same time
    // show up as 2. The values outlive a test, which is why tests relying on them reset them
    // first.
    static inline std::atomic<int> inserting{0};
    static inline std::atomic<int> mostAtOnce{0};

protected:
    // Wraps the inherited insertion between a raise and a drop of the shared counter. The failure
    // comes before the inherited call and the cancel after it: a failing item creates nothing of
    // its own, while a cancelling item is already in the scratch pad when the cancel is seen.
    QVTLineItem *insertItem(const QVariantMap &item) override
    {
        const int now = ++inserting;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        if (m_index == failAtItem) {
            // The throw skips the decrement at the end, so the count is dropped here; otherwise
            // later runs would seem to overlap with this one.
            --inserting;
            throw std::runtime_error("disk full");
        }
        QVTLineItem *root = QVTImportLineItemsOperation::insertItem(item);
        if (slow)
            QThread::msleep(2);
        if (m_index == cancelAtItem)
            cancel();
        ++m_index;
        --inserting;
        return root;
    }

private:
    int m_index = 0;
};

class ImportOperationTest : public LedgerTest
{
protected:
    // The account is saved before the scratch pad is made, since the pad is looked up by account
    // name for what the document on disk holds. Four operations may run at once, so a second run
    // that waits for the first does so for another reason than a full queue.
    void SetUp() override
    {
        LedgerTest::SetUp();
        account(QStringLiteral("Checking"));
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        freshScratchPad();
        queue.setMaxConcurrentOperationCount(4);
    }

    // A scratch pad of the saved document, nothing imported yet.
    void freshScratchPad()
    {
        // The account pointer belongs to the old scratch pad, which the next assignment lets go
        // of. Clearing it first means a failed assertion leaves null behind and not a stale
        // pointer.
        checking = nullptr;
        scratchPad = package->makeScratchPadAccountsPackage();
        ASSERT_TRUE(scratchPad);
        checking = scratchPad->primaryAccountForName(QStringLiteral("Checking"));
        ASSERT_TRUE(checking);
    }

    // Turns the main thread's event loop until the condition holds (or ten
    // seconds have passed).
    template <typename Condition>
    static bool spinEventLoopUntil(Condition condition)
    {
        QElapsedTimer clock;
        clock.start();
        // Each pass handles events for up to 5 ms and then sleeps briefly, leaving processor time
        // for the worker. The condition is evaluated once more on return, so running out of time
        // yields false unless it has come true by then.
        while (!condition() && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
        return condition();
    }

    // Item i has the amount -(i + 1), so n items add up to -n(n + 1)/2: five give -15. Days wrap
    // after 28 to stay valid in any month, which puts item 28 on the 1st again.
    static QList<QVariantMap> items(int count, const QString &category = QStringLiteral("Travel:Hotel"))
    {
        QList<QVariantMap> list;
        for (int i = 0; i < count; ++i)
            list.append({{K::date, dayAt(2024, 1, 1 + i % 28)},
                         {K::payee, QStringLiteral("Payee %1").arg(i)},
                         {K::amount, QVariant::fromValue(Decimal(-(i + 1)))},
                         {K::category, category}});
        return list;
    }

    // T lets a test put InstrumentedOperation in place of the plain one. Account, items and
    // delegate are all set before the caller queues the operation; switches such as failAtItem
    // also have to be set in that gap.
    template <typename T = QVTImportLineItemsOperation>
    std::shared_ptr<T> operation(QList<QVariantMap> list, const std::shared_ptr<RecordingDelegate> &delegate)
    {
        auto op = std::make_shared<T>();
        op->setAccount(checking);
        op->setItemsToImport(std::move(list));
        op->setDelegate(delegate);
        return op;
    }

    qsizetype countOf(const char *entity)
    {
        mirvo::Error error;
        return scratchPad->managedObjectContext()->countForFetchRequest(
            mirvo::FetchRequest(QString::fromLatin1(entity)), &error);
    }

    std::shared_ptr<QVTAccountsPackage> scratchPad;
    QVTPrimaryAccount *checking = nullptr;
    // Declared after scratchPad, so it is destroyed before the scratch pad its operations write
    // into.
    mirvo::OperationQueue queue;
};

TEST_F(ImportOperationTest, InsertsEveryItemWithOneCallbackEachAndBalancesOnce)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto op = operation(items(5), delegate);
    ASSERT_TRUE(queue.addOperation(op));
    // The callbacks have to run on the main thread, the very thread that waits here, so this wait
    // answers them itself; the counts below rely on it.
    op->waitUntilFinishedServingCallbacks();

    EXPECT_EQ(delegate->processed, 5);
    EXPECT_EQ(delegate->finished, 1);
    ASSERT_EQ(op->newInsertedLineItems().size(), 5);
    EXPECT_FALSE(op->error());
    for (qsizetype i = 0; i < 5; ++i) {
        // Results keep the order of the input, and the map leads from the unique ID of each
        // inserted line item back to the dictionary it came from.
        const QVTLineItem *root = op->newInsertedLineItems()[i];
        EXPECT_EQ(root->account(), checking);
        EXPECT_EQ(op->pendingLineItemsToImportDictionaryMap().value(root->uniqueID()), op->itemsToImport()[i]);
    }
    // Two dictionaries naming the same new category make it once.
    EXPECT_EQ(op->cachedAccounts().madeCategories().size(), 2);
    // "Travel:Hotel" makes one category per level, so the five items leave two categories and not
    // ten.
    EXPECT_EQ(countOf("Category"), 2);
    // Balances were brought up to date when the batch closed: -1 … -5.
    EXPECT_EQ(checking->orderedLineItems().last()->runningBalance(), std::optional<Decimal>(Decimal(-15)));
    // Nothing to undo in the scratch pad.
    ASSERT_TRUE(scratchPad->managedObjectContext()->undoManager());
    EXPECT_FALSE(scratchPad->managedObjectContext()->undoManager()->canUndo());
}

// Three runs that differ in what they report: one without items still sends its finish, one
// cancelled before it was queued sends nothing and inserts nothing, and one without a delegate
// inserts both its items silently.
TEST_F(ImportOperationTest, EmptyAndCancelledRuns)
{
    auto emptyDelegate = std::make_shared<RecordingDelegate>();
    auto empty = operation({}, emptyDelegate);
    auto cancelledDelegate = std::make_shared<RecordingDelegate>();
    auto cancelled = operation(items(3), cancelledDelegate);
    cancelled->cancel();
    auto detachedDelegate = std::make_shared<RecordingDelegate>();
    auto detached = operation(items(2), detachedDelegate);
    // The helper has already set the delegate; taking it away again is what keeps its counts at
    // zero.
    detached->setDelegate(nullptr);
    for (const auto &op : {empty, cancelled, detached})
        ASSERT_TRUE(queue.addOperation(op));
    // The serving wait also returns for a run that never started.
    for (const auto &op : {empty, cancelled, detached})
        op->waitUntilFinishedServingCallbacks();

    EXPECT_EQ(emptyDelegate->processed, 0);
    EXPECT_EQ(emptyDelegate->finished, 1);
    EXPECT_TRUE(empty->newInsertedLineItems().isEmpty());
    EXPECT_TRUE(empty->pendingLineItemsToImportDictionaryMap().isEmpty());

    EXPECT_EQ(cancelledDelegate->processed + cancelledDelegate->finished, 0);
    EXPECT_TRUE(cancelled->newInsertedLineItems().isEmpty());

    EXPECT_EQ(detachedDelegate->processed + detachedDelegate->finished, 0);
    EXPECT_EQ(detached->newInsertedLineItems().size(), 2);
}

TEST_F(ImportOperationTest, ACancelWithinAnItemKeepsItWithoutItsCallback)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto op = operation<InstrumentedOperation>(items(6), delegate);
    // Index 2 is the third item. It is inserted before the cancel is noticed, so three items stay,
    // but only the first two get their callback. The finish is still sent.
    op->cancelAtItem = 2;
    ASSERT_TRUE(queue.addOperation(op));
    op->waitUntilFinished();

    EXPECT_EQ(op->newInsertedLineItems().size(), 3);
    EXPECT_EQ(delegate->processed, 2);
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(countOf("Transaction"), 3);
}

TEST_F(ImportOperationTest, AFailedItemTakesBackTheWholeRun)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto op = operation<InstrumentedOperation>(items(5, QStringLiteral("Fees:Bank")), delegate);
    // Items 0 to 2 are in the scratch pad, with the categories Fees and Bank, when item 3 throws.
    // The exception ends up as the operation's error, and the zero counts below show that those
    // three items and both categories were removed again.
    op->failAtItem = 3;
    ASSERT_TRUE(queue.addOperation(op));
    op->waitUntilFinished();

    EXPECT_TRUE(op->error());
    EXPECT_EQ(op->error().domain(), QString::fromLatin1(kQVTImportErrorDomain));
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_TRUE(op->newInsertedLineItems().isEmpty());
    EXPECT_TRUE(op->pendingLineItemsToImportDictionaryMap().isEmpty());
    EXPECT_EQ(countOf("Transaction"), 0);
    EXPECT_EQ(countOf("Category"), 0);
    EXPECT_TRUE(checking->orderedLineItems().isEmpty());
}

TEST_F(ImportOperationTest, ANewRunWaitsForTheCancelledOneInTheSameScratchPad)
{
    InstrumentedOperation::inserting = 0;
    InstrumentedOperation::mostAtOnce = 0;
    auto firstDelegate = std::make_shared<RecordingDelegate>();
    auto first = operation<InstrumentedOperation>(items(200), firstDelegate);
    // Two milliseconds per item stretch the run, giving an overlap with the second one time to
    // show.
    first->slow = true;
    auto secondDelegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<InstrumentedOperation> second;
    // As a review refreshes: detach and cancel the running one, queue the next.
    firstDelegate->onProcess = [&](QVTImportLineItemsOperation &running) {
        // Detaching comes before cancelling so that the old delegate hears nothing more. A
        // cancelled run that keeps its delegate still sends the finish, as the other cancel tests
        // expect.
        running.setDelegate(nullptr);
        running.cancel();
        second = operation<InstrumentedOperation>(items(30, QStringLiteral("Food")), secondDelegate);
        second->slow = true;
        ASSERT_TRUE(queue.addOperation(second));
    };
    ASSERT_TRUE(queue.addOperation(first));
    first->waitUntilFinished();
    // The hook fills this in during the first callback, so null means no callback came. Without
    // the check the next line would call through a null pointer.
    ASSERT_TRUE(second);
    second->waitUntilFinished();

    EXPECT_EQ(firstDelegate->processed, 1);
    EXPECT_EQ(firstDelegate->finished, 0);
    // The cancel came in the callback for item 1, and one further item is kept, hence 2. With the
    // 30 of the second run that makes the 32 transactions counted at the end.
    EXPECT_EQ(first->newInsertedLineItems().size(), 2);
    EXPECT_EQ(secondDelegate->processed, 30);
    EXPECT_EQ(secondDelegate->finished, 1);
    EXPECT_EQ(InstrumentedOperation::mostAtOnce.load(), 1);
    EXPECT_EQ(countOf("Transaction"), 32);
}

// Hand-overs serve many callbacks at once; each still sees the results up
// to its own item, and a cancel in one keeps exactly the next item, as if
// the run had just inserted it, with nothing the later items made.
TEST_F(ImportOperationTest, ACancelInALaterCallbackKeepsOneMoreItemAndTakesBackTheRest)
{
    struct Case
    {
        int items;
        int cancelInCallback; // 1-based
    };
    // The kept count is the callback number plus one: cancelling in callback 7 of 40 keeps 8. The
    // last two cases cancel in the next-to-last callback, where the one extra item is also the
    // final one and nothing is left to take back.
    for (const Case &c : {Case{40, 1}, Case{40, 7}, Case{40, 39}, Case{3, 2}}) {
        SCOPED_TRACE(c.cancelInCallback);
        // Every case counts objects in the whole scratch pad, so leftovers of the previous case
        // would spoil its numbers.
        freshScratchPad();
        QList<QVariantMap> list;
        // Each item names a parent and a child category of its own, two new ones per item. Any
        // category left behind by a removed item therefore shows in the count.
        for (int i = 0; i < c.items; ++i)
            list.append({{K::date, dayAt(2024, 2, 1 + i % 28)},
                         {K::amount, QVariant::fromValue(Decimal(-(i + 1)))},
                         {K::category, QStringLiteral("Made %1:Sub").arg(i)}});
        auto delegate = std::make_shared<RecordingDelegate>();
        std::vector<qsizetype> seen;
        delegate->onProcess = [&](QVTImportLineItemsOperation &running) {
            // Noted before a possible cancel: the first callback must see one item, the second
            // two, even when later ones are already inserted.
            seen.push_back(running.newInsertedLineItems().size());
            if (delegate->processed == c.cancelInCallback)
                running.cancel();
        };
        auto op = operation(list, delegate);
        ASSERT_TRUE(queue.addOperation(op));
        op->waitUntilFinishedServingCallbacks();

        const int kept = c.cancelInCallback + 1;
        EXPECT_EQ(delegate->processed, c.cancelInCallback);
        EXPECT_EQ(delegate->finished, 1);
        for (qsizetype i = 0; i < qsizetype(seen.size()); ++i)
            EXPECT_EQ(seen[i], i + 1);
        ASSERT_EQ(op->newInsertedLineItems().size(), kept);
        EXPECT_EQ(op->pendingLineItemsToImportDictionaryMap().size(), kept);
        EXPECT_EQ(countOf("Transaction"), kept);
        EXPECT_EQ(op->cachedAccounts().madeCategories().size(), 2 * kept);
        EXPECT_EQ(countOf("Category"), 2 * kept);
        const QList<QVTLineItem *> lineItems = checking->orderedLineItems();
        ASSERT_EQ(lineItems.size(), kept);
        // For 8 kept items the balance is -(8 × 9 / 2) = -36; an amount left over from a removed
        // item would change it.
        EXPECT_EQ(lineItems.last()->runningBalance(), std::optional<Decimal>(Decimal(-(kept * (kept + 1) / 2))));
    }
}

// The main thread's event loop turns while the run writes into the scratch
// pad (its callbacks come through the loop); the scratch pad's changes are
// not processed there meanwhile, only once the run is done with them.
TEST_F(ImportOperationTest, TheMainLoopDoesNotProcessTheScratchPadWhileTheRunWrites)
{
    InstrumentedOperation::inserting = 0;
    // Atomic, because the main thread polls it while the observer may set it from another thread.
    std::atomic<bool> finished{false};
    int passesWhileInserting = 0;
    int passesOffMain = 0;
    qsizetype insertedSeen = 0;
    // Observes only this scratch pad's context. Each change notification records whether an
    // insertion was under way, whether it came off the main thread, and how many objects it
    // announced.
    const mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(mirvo::ManagedObjectContextObjectsDidChangeNotification), scratchPad->managedObjectContext(),
        [&](const mirvo::Notification &n) {
            passesWhileInserting += InstrumentedOperation::inserting.load() > 0 ? 1 : 0;
            passesOffMain += mirvo::isMainThread() ? 0 : 1;
            insertedSeen += n.userInfo.value(QString::fromLatin1(mirvo::kInsertedObjectsKey))
                                .value<mirvo::ManagedObjectList>()
                                .size();
        });
    auto delegate = std::make_shared<RecordingDelegate>();
    auto op = operation<InstrumentedOperation>(items(400, QStringLiteral("Food")), delegate);
    const mirvo::ObserverToken finishedToken =
        op->addObserver(mirvo::OperationEvent::Finished, nullptr, [&](const auto &) { finished.store(true); });
    ASSERT_TRUE(queue.addOperation(op));
    // Spinning the loop, where a plain wait would do for other tests, gives the main thread every
    // chance to process the changes too early.
    ASSERT_TRUE(spinEventLoopUntil([&] { return finished.load(); }));
    // The notification may follow the finish, so the loop keeps turning until 400 × 3 = 1200
    // inserted objects were announced. Without this the two zeros below could hold merely because
    // no notification had arrived.
    ASSERT_TRUE(spinEventLoopUntil([&] { return insertedSeen >= 400 * 3; }));

    EXPECT_EQ(delegate->processed, 400);
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(passesWhileInserting, 0);
    EXPECT_EQ(passesOffMain, 0);
}

} // namespace
