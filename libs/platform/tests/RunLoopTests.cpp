/*
 * Checks two ways of running a callable later or elsewhere: requests queued on the calling
 * thread's event loop under a target, selector and argument, and calls sent to the main thread or
 * to the thread of a context object. The tests run on the thread that owns the QCoreApplication,
 * so a queued callable gets its turn only while a test spins processEventsUntil, calls
 * processEvents or serves blocking calls itself. Callables capture locals of the test by
 * reference, so those locals must outlive the callables. Results written on another thread go
 * through atomics.
 */
#include "runloop/DelayedPerform.h"
#include "runloop/ThreadCalls.h"

#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using mirvo::testing::processEventsUntil;

namespace {

QThread *mainThread()
{
    // The application object lives on the thread that built it, so the answer is the same
    // whichever thread asks.
    return QCoreApplication::instance()->thread();
}

TEST(DelayedPerform, RunsLaterOnTheCallingThreadsEventLoop)
{
    const int target = 0;
    QThread *ranOn = nullptr;
    int runs = 0;
    mirvo::performAfterDelay(&target, QStringLiteral("refresh"), QVariant(), 0ms, [&] {
        ranOn = QThread::currentThread();
        ++runs;
    });
    EXPECT_EQ(runs, 0) << "never runs inside the call";
    // Even a delay of 0 ms waits for the loop, so the request counts as pending until
    // processEventsUntil turns it.
    EXPECT_EQ(mirvo::pendingPerformRequestCount(&target), 1);
    ASSERT_TRUE(processEventsUntil([&] { return runs == 1; }));
    EXPECT_EQ(ranOn, mainThread());
    EXPECT_EQ(mirvo::pendingPerformRequestCount(&target), 0);
}

TEST(DelayedPerform, CancelThenAskAgainCoalescesABurstIntoOneRun)
{
    const int target = 0;
    std::vector<int> runs;
    for (int i = 0; i < 5; ++i) {
        // The first pass finds nothing to cancel; each later one removes the request of the pass
        // before, so only i = 4 is left.
        mirvo::cancelPreviousPerformRequests(&target, QStringLiteral("reload"), QVariant());
        mirvo::performAfterDelay(&target, QStringLiteral("reload"), QVariant(), 1ms, [&runs, i] { runs.push_back(i); });
    }
    ASSERT_TRUE(processEventsUntil([&] { return !runs.empty(); }));
    // Give any stray request the chance to run too.
    const int sentinel = 0;
    bool sentinelRan = false;
    // The sentinel has a target of its own and comes due at 20 ms, well after any leftover 1 ms
    // request would have added to runs.
    mirvo::performAfterDelay(&sentinel, QStringLiteral("s"), QVariant(), 20ms, [&] { sentinelRan = true; });
    ASSERT_TRUE(processEventsUntil([&] { return sentinelRan; }));
    EXPECT_EQ(runs, (std::vector<int>{4}));
}

TEST(DelayedPerform, CancelMatchesTargetSelectorAndArgument)
{
    const int target = 0;
    const int otherTarget = 0;
    struct Request
    {
        const char *label;
        const void *target;
        QString selector;
        QVariant argument;
    };
    // The cases aim at a1, and each other row differs from it in one part: argument, selector or
    // target. aText holds the text "1", so a match that converted text to a number would wrongly
    // cancel it together with a1.
    const Request requests[] = {
        {"a1", &target, QStringLiteral("a"), QVariant(1)},
        {"a2", &target, QStringLiteral("a"), QVariant(2)},
        {"aText", &target, QStringLiteral("a"), QVariant(QStringLiteral("1"))},
        {"b1", &target, QStringLiteral("b"), QVariant(1)},
        {"other", &otherTarget, QStringLiteral("a"), QVariant(1)},
    };
    struct Case
    {
        const char *name;
        // Chooses the overload that takes the target alone; selector and argument are then not
        // used.
        bool wholeTarget;
        QString selector;
        QVariant argument;
        std::vector<std::string> survivors;
    };
    // Survivors are listed in the order of the requests, since all are queued with the same delay
    // and must run in that order.
    const Case cases[] = {
        {"selector and argument", false, QStringLiteral("a"), QVariant(1), {"a2", "aText", "b1", "other"}},
        {"argument must be equal", false, QStringLiteral("a"), QVariant(3), {"a1", "a2", "aText", "b1", "other"}},
        {"selector must match", false, QStringLiteral("c"), QVariant(1), {"a1", "a2", "aText", "b1", "other"}},
        {"whole target", true, QString(), QVariant(), {"other"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> ran;
        for (const Request &r : requests) {
            mirvo::performAfterDelay(r.target, r.selector, r.argument, 0ms,
                                     [&ran, label = r.label] { ran.emplace_back(label); });
        }
        if (c.wholeTarget)
            mirvo::cancelPreviousPerformRequests(&target);
        else
            mirvo::cancelPreviousPerformRequests(&target, c.selector, c.argument);
        ASSERT_TRUE(processEventsUntil([&] { return ran.size() >= c.survivors.size(); }));
        // The wait above stops as soon as enough requests have run. One more turn lets a request
        // that should have been cancelled show up and make ran too long.
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, c.survivors) << c.name;
    }
}

TEST(DelayedPerform, CancellingOnAnotherThreadLeavesThisThreadsRequests)
{
    const int target = 0;
    bool ran = false;
    mirvo::performAfterDelay(&target, QStringLiteral("x"), QVariant(), 0ms, [&] { ran = true; });
    std::thread other([&] { mirvo::cancelPreviousPerformRequests(&target); });
    // Joining before the loop turns makes sure the foreign cancel is over while the request is
    // still pending; otherwise the request could simply have run first.
    other.join();
    EXPECT_TRUE(processEventsUntil([&] { return ran; }));
}

TEST(DelayedPerform, WorksOnAWorkerThreadsOwnLoop)
{
    QThread worker;
    worker.start();
    // Gives invokeMethod a receiver living on the worker, so that the lambda runs there and its
    // requests belong to that thread's loop.
    QObject inWorker;
    inWorker.moveToThread(&worker);
    const int target = 0;
    std::atomic<QThread *> ranOn{nullptr};
    std::atomic<int> runs{0};
    QMetaObject::invokeMethod(&inWorker, [&] {
        mirvo::performAfterDelay(&target, QStringLiteral("a"), QVariant(), 1ms, [&] {
            ranOn.store(QThread::currentThread());
            runs.fetch_add(1);
        });
        // Adds 100 where the other adds 1, so a total of 1 proves that only "a" ran.
        mirvo::performAfterDelay(&target, QStringLiteral("b"), QVariant(), 1ms, [&] { runs.fetch_add(100); });
        mirvo::cancelPreviousPerformRequests(&target, QStringLiteral("b"), QVariant());
    });
    // EXPECT rather than ASSERT, so that a failure still reaches quit() and wait(); a QThread must
    // not be destroyed while it runs.
    EXPECT_TRUE(processEventsUntil([&] { return runs.load() >= 1; }));
    worker.quit();
    worker.wait();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(ranOn.load(), &worker);
}

TEST(ThreadCalls, BlockingCallFromAWorkerRunsOnTheMainThreadBeforeReturning)
{
    std::atomic<QThread *> ranOn{nullptr};
    std::atomic<bool> returnedAfterRun{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::atomic<bool> ran{false};
        const bool ok = mirvo::performOnMainThread(
            [&] {
                ranOn.store(QThread::currentThread());
                ran.store(true);
            },
            true);
        // Read on the worker right after the call returns: ran is already true only if the call
        // really waited for the main thread.
        returnedAfterRun.store(ok && ran.load());
        done.store(true);
    });
    // The loop has to turn before join(): the worker is blocked until this thread runs its call,
    // so joining first would deadlock.
    ASSERT_TRUE(processEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(returnedAfterRun.load());
    EXPECT_EQ(ranOn.load(), mainThread());
}

TEST(ThreadCalls, CallOnTheTargetThreadRunsDirectly)
{
    bool ran = false;
    // The call asks not to wait, yet on the target thread the callable has run by the time it
    // returns, without a turn of the loop.
    EXPECT_TRUE(mirvo::performOnMainThread([&] { ran = true; }, false));
    EXPECT_TRUE(ran);
}

TEST(ThreadCalls, BlockingCallIsReleasedWhenItsContextIsDestroyed)
{
    auto context = std::make_unique<QObject>();
    std::atomic<bool> posted{false};
    // -1 means the call has not returned; 1 and 0 stand for its answers true and false.
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    QObject *raw = context.get();
    std::thread worker([&] {
        posted.store(true);
        result.store(mirvo::performInContext(raw, [&] { ran.store(true); }, true) ? 1 : 0);
    });
    // Destroy the context before the main loop ever serves the call.
    while (!posted.load())
        std::this_thread::yield();
    // posted is set just before the call, so this pause lets the worker get into it. The loop does
    // not turn meanwhile, so the call stays unserved.
    std::this_thread::sleep_for(20ms);
    // Destroying the context is what frees the worker; join() would otherwise wait forever.
    context.reset();
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(ran.load());
}

TEST(ThreadCalls, AThreadWaitingInAServeLoopRunsCallsAimedAtIt)
{
    // The main thread never returns to its event loop here; it only serves
    // blocking calls, as long waits do.
    std::atomic<bool> done{false};
    std::atomic<bool> ranOnMain{false};
    std::thread worker([&] {
        mirvo::performOnMainThread([&] { ranOnMain.store(QThread::currentThread() == mainThread()); }, true);
        done.store(true);
    });
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done.load() && std::chrono::steady_clock::now() < limit) {
        // Serves only what has arrived so far, hence the repetition: the worker may post its call
        // at any moment.
        mirvo::runPendingBlockingCalls();
        std::this_thread::sleep_for(1ms);
    }
    worker.join();
    EXPECT_TRUE(ranOnMain.load());
    // The queued event of the served call finds nothing left to do.
    QCoreApplication::processEvents();
}

} // namespace
