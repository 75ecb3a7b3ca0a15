// Contexts on several threads, the coordinator's lock and moving the store.

#include "QtTestSupport.h"
#include "StoreTestModel.h"
#include "StoreIntegrity.h"

#include "store/StoreError.h"
#include "store/StoreFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace mirvo;
using namespace mirvo::storetest;

using StoreThreads = StoreFixture;

TEST_F(StoreThreads, BackgroundContextReadsWhileAWriteIsOpen)
{
    {
        ManagedObjectContext ctx(coordinator);
        book(ctx);
        ASSERT_TRUE(ctx.save(nullptr));
    }
    // Another writer holds the write lock with an uncommitted row.
    sqlite3 *writer = nullptr;
    // A plain SQLite connection goes round the coordinator, so the lock met by the contexts is the
    // database's own.
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO \"Tag\" (_pk, _ent, _ver, name) VALUES (100, 9, 1, 'x');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Starting at -1 keeps a fetch that never ran apart from one that found nothing, which matters
    // for the expected 0 tags.
    std::atomic<int> seenItems{-1}, seenTags{-1};
    std::thread background([&] {
        ManagedObjectContext ctx(coordinator);
        Error error;
        seenItems = int(ctx.executeFetchRequest(FetchRequest(QStringLiteral("LineItem")), &error).size());
        seenTags = int(ctx.executeFetchRequest(FetchRequest(QStringLiteral("Tag")), &error).size());
    });
    // Joined before the rollback, so both fetches happen while the write is still open.
    background.join();
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_EQ(seenItems, 2);
    EXPECT_EQ(seenTags, 0); // the uncommitted row is not seen
}

// A context made on the main thread and filled by a worker (an import into
// a scratch pad): the main thread's event loop keeps turning meanwhile, and
// must not process the context's changes while the worker writes them.
TEST_F(StoreThreads, AContextLentToAWorkerIsProcessedOnItsOwnThreadOnlyAfterwards)
{
    ManagedObjectContext ctx(coordinator);
    const Booking booking = book(ctx);
    struct Pass
    {
        QThread *thread;
        bool duringWork;
        qsizetype inserted;
    };
    // Has no lock of its own: the observer is expected to append on the main thread only, which
    // the checks on each pass confirm.
    std::vector<Pass> passes;
    std::atomic<bool> working{false};
    std::atomic<bool> done{false};
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification), &ctx, [&](const Notification &n) {
            passes.push_back({QThread::currentThread(), working.load(),
                              n.userInfo.value(QString::fromLatin1(kInsertedObjectsKey)).value<ManagedObjectList>().size()});
        });

    constexpr int kTransactions = 1500;
    std::thread worker([&] {
        {
            // The inner braces end the loan before done is set, so the context is back with its
            // own thread once the main thread sees done.
            ContextWorkerScope lent(ctx);
            working.store(true);
            for (int i = 0; i < kTransactions; ++i) {
                transactionIn(ctx, booking.account, booking.category, day(i % 300), i + 1);
                if (i % 100 == 0)
                    std::this_thread::yield();
            }
            // Cleared while the loan still lasts, so a pass that starts as soon as the loan ends
            // is not counted as one during the work.
            working.store(false);
        }
        done.store(true);
    });
    // The loop turns all along, as it does behind a progress sheet.
    ASSERT_TRUE(mirvo::testing::processEventsUntil([&] { return done.load(); }));
    worker.join();
    // The worker's changes are announced in a later turn of the loop. Each transaction brings
    // itself and two line items, so 1500 of them make 4500 inserted objects; the comparison is >=
    // because the objects from book() may be in the same pass.
    ASSERT_TRUE(mirvo::testing::processEventsUntil([&] {
        return !passes.empty() && passes.back().inserted >= kTransactions * 3;
    }));

    for (const Pass &pass : passes) {
        EXPECT_EQ(pass.thread, QCoreApplication::instance()->thread());
        EXPECT_FALSE(pass.duringWork);
    }
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    ManagedObjectContext reader(coordinator);
    // The 1500 of the worker and the one from book(), counted by a second context so that the
    // answer comes from the saved store.
    EXPECT_EQ(reader.countForFetchRequest(FetchRequest(QStringLiteral("Transaction")), &error), kTransactions + 1);
}

TEST_F(StoreThreads, ReadersOnAnotherThreadSeeWholeSavesOnly)
{
    ManagedObjectContext main(coordinator);
    std::atomic<bool> done{false};
    std::atomic<int> oddCounts{0}, errors{0}, reads{0};
    // The reader makes, uses and destroys its context on its own thread; only the coordinator is
    // shared with the writer.
    std::thread reader([&] {
        ManagedObjectContext ctx(coordinator);
        while (!done) {
            Error error;
            const auto n = ctx.executeFetchRequest(FetchRequest(QStringLiteral("LineItem")), &error).size();
            if (error)
                ++errors;
            if (n % 2 != 0)
                ++oddCounts; // a transaction's two line items always arrive together
            ++reads;
            // Drops the objects read so far, so each round starts from an empty context.
            ctx.reset();
        }
    });
    ManagedObject *account = main.insertNewObject(QStringLiteral("PrimaryAccount"));
    account->setStringValue(QStringLiteral("name"), QStringLiteral("A"));
    ManagedObject *category = main.insertNewObject(QStringLiteral("Category"));
    category->setStringValue(QStringLiteral("name"), QStringLiteral("C"));
    for (int i = 0; i < 40; ++i) {
        // Every save adds one transaction with two line items, so the reader may see 0, 2, 4 and
        // so on up to 80, but an odd count would mean half a save.
        transactionIn(main, account, category, day(i), 100 + i);
        Error error;
        ASSERT_TRUE(main.save(&error)) << error.localizedDescription().toStdString();
    }
    // Without this wait the saves could be over before the reader had fetched at all, and the zero
    // counts below would prove nothing.
    while (reads < 3)
        std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(oddCounts, 0);
}

TEST_F(StoreThreads, CoordinatorLockIsRecursiveAndHeldAgainstOtherThreads)
{
    coordinator->lock();
    coordinator->lock();
    bool otherGotIt = true;
    // The attempt needs another thread, because the owner would get a recursive lock again. It
    // uses tryLock(), since a blocking lock() would never let join() return.
    std::thread([&] { otherGotIt = coordinator->tryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    coordinator->unlock();
    // Two locks need two unlocks; after the first the lock is still held.
    coordinator->unlock();
    std::thread([&] {
        otherGotIt = coordinator->tryLock();
        // The thread that took the lock must give it back before it ends.
        if (otherGotIt)
            coordinator->unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

using testsupport::integrityOf;

// The folder of an open store renamed, then deleted: the coordinator finds
// it at its new place and follows it, every connection (and a new one) then
// reading and writing there; once gone, the store is copied whole through
// the connections that still hold it, and goes on in the copy.
TEST_F(StoreThreads, AStoreWhoseFolderIsRenamedOrDeletedWhileOpenIsFollowedOrCopiedWhole)
{
    // The store gets a folder of its own, so that renaming or deleting the folder takes the
    // database file and anything beside it along.
    const QString folder = path(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto store = open(QDir(folder).filePath(QStringLiteral("accountsData.mirvo")));
    ManagedObjectContext main(store);
    Booking b = book(main);
    ASSERT_TRUE(main.save(nullptr));
    auto background = std::make_unique<ManagedObjectContext>(store);
    // This fetch makes the background context open its connection by the old path, before the
    // folder is renamed.
    ASSERT_EQ(background->executeFetchRequest(FetchRequest(QStringLiteral("LineItem")), nullptr).size(), 2);
    EXPECT_EQ(store->placeOfStore(nullptr), FileWhereabouts::Place::Here);

    const QString moved = path(QStringLiteral("Moved.mirvo"));
    ASSERT_TRUE(QDir().rename(folder, moved));
    QString movedTo;
    ASSERT_EQ(store->placeOfStore(&movedTo), FileWhereabouts::Place::Moved);
    EXPECT_EQ(movedTo, QDir(moved).filePath(QStringLiteral("accountsData.mirvo")));
    Error error;
    // The flag is false here because the file already is at movedTo and only has to be followed;
    // the later call with true writes a copy to a new path.
    ASSERT_TRUE(store->moveStore(movedTo, false, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(store->placeOfStore(nullptr), FileWhereabouts::Place::Here);
    b.from->setStringValue(QStringLiteral("memo"), QStringLiteral("after rename"));
    ASSERT_TRUE(main.save(&error)) << error.localizedDescription().toStdString();
    const FetchRequest renamed(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("memo == 'after rename'")));
    // Shows that the connection opened before the rename reads what main has just saved at the new
    // place.
    EXPECT_EQ(background->executeFetchRequest(renamed, nullptr).size(), 1);
    ManagedObjectContext later(store); // a connection opened by the new path
    EXPECT_EQ(later.executeFetchRequest(renamed, nullptr).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing is made at the old place";
    EXPECT_EQ(integrityOf(movedTo), QStringLiteral("ok"));

    // Works where an open file may be deleted, as on Unix: its data stays readable through the
    // connections that hold it.
    ASSERT_TRUE(QDir(moved).removeRecursively());
    ASSERT_EQ(store->placeOfStore(nullptr), FileWhereabouts::Place::Gone);
    const QString rescued = path(QStringLiteral("rescued.mirvo"));
    ASSERT_TRUE(store->moveStore(rescued, true, &error)) << error.localizedDescription().toStdString();
    // Changes the other line item, so the rescued file must show both the edit saved before the
    // loss and this one.
    b.to->setStringValue(QStringLiteral("memo"), QStringLiteral("after loss"));
    ASSERT_TRUE(main.save(&error)) << error.localizedDescription().toStdString();
    // Ends the background context before the copy is checked and opened again.
    background.reset();
    EXPECT_EQ(integrityOf(rescued), QStringLiteral("ok"));
    // A second coordinator reads the file afresh, so the answers cannot come from objects main
    // still holds in memory.
    auto again = open(rescued);
    ManagedObjectContext reader(again);
    EXPECT_EQ(reader.executeFetchRequest(renamed, nullptr).size(), 1);
    EXPECT_EQ(reader.executeFetchRequest(FetchRequest(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("memo == 'after loss'"))),
                                         nullptr).size(),
              1);
}

TEST_F(StoreThreads, MovingTheStoreRepointsEveryContext)
{
    ManagedObjectContext main(coordinator);
    Booking b = book(main);
    ASSERT_TRUE(main.save(nullptr));
    // A background context with an open connection of its own.
    auto background = std::make_unique<ManagedObjectContext>(coordinator);
    // Without this fetch the context might not have a connection yet, and the move would have
    // nothing to repoint.
    ASSERT_EQ(background->executeFetchRequest(FetchRequest(QStringLiteral("LineItem")), nullptr).size(), 2);

    const QString copy = path(QStringLiteral("copy.mirvo"));
    Error error;
    ASSERT_TRUE(coordinator->moveStore(copy, true, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(coordinator->storePath(), copy);
    b.from->setStringValue(QStringLiteral("memo"), QStringLiteral("after move"));
    ASSERT_TRUE(main.save(&error)) << error.localizedDescription().toStdString();

    std::thread([&] {
        FetchRequest r(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("memo == 'after move'")));
        EXPECT_EQ(background->executeFetchRequest(r, nullptr).size(), 1);
        // The context is also destroyed on the thread that has just used it, while the main thread
        // waits in join().
        background.reset();
    }).join();
    // The old file keeps what it had; the copy has the new save.
    auto old = open(path());
    ManagedObjectContext oldCtx(old);
    FetchRequest r(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("memo == 'after move'")));
    EXPECT_TRUE(oldCtx.executeFetchRequest(r, nullptr).isEmpty());
    // The two line items from before the move are still in the old file, so the move copied them
    // rather than taking them away.
    EXPECT_EQ(oldCtx.executeFetchRequest(FetchRequest(QStringLiteral("LineItem")), nullptr).size(), 2);
    // Reads the identifier from the copied file itself: the copy keeps the identity of the store
    // it came from.
    EXPECT_EQ(PersistentStoreCoordinator::metadataForPersistentStore(copy, nullptr).value(QLatin1String(kStoreUUIDKey)),
              coordinator->metadata().value(QLatin1String(kStoreUUIDKey)));
}
