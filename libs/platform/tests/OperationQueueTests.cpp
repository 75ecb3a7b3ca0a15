/*
 * Exercises operations and the queue that runs them on worker threads: concurrency limits,
 * dependencies, cancellation, suspension, observers, shutdown and waiting. Work is given as a
 * lambda or as an Operation subclass, and its results come back through atomics or a mutex-guarded
 * recorder because it runs off the test's thread. The gate and the polling helper bring a worker
 * to a known point before the test looks, and both give up after ten seconds. Captured locals must
 * outlive the work, so tests wait for the queue, or let its destructor wait, before those locals
 * go.
 */
#include "runloop/OperationQueue.h"
#include "runloop/ThreadCalls.h"

#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using mirvo::BlockOperation;
using mirvo::Operation;
using mirvo::OperationEvent;
using mirvo::OperationQueue;
using mirvo::ObserverToken;
using mirvo::testing::processEventsUntil;

namespace {

// A gate the test opens; operations wait on it with a limit so a broken
// test fails instead of hanging.
class Gate
{
public:
    // Wakes all waiters. The gate never closes again, so a wait that begins later returns at once.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Returns false if the gate is still shut after ten seconds. The predicate handles both
    // spurious wakeups and a gate opened before the wait began.
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Collects values from several workers in the order in which their add calls obtain the lock.
class Recorder
{
public:
    void add(int value)
    {
        std::lock_guard lock(m_mutex);
        m_values.push_back(value);
    }
    // Returns a copy taken under the lock, so the caller can compare it while workers go on
    // adding.
    std::vector<int> values() const
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_values;
};

// Polls the condition every millisecond and returns false after ten seconds. It processes no Qt
// events, so it suits only conditions that another thread makes true; processEventsUntil serves
// for calls queued onto this one.
template <typename Pred>
bool spinUntil(Pred done)
{
    // A steady clock keeps changes of the system time from stretching or cutting the limit.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A subclass operation, the other way of giving work.
class SumOperation : public Operation
{
public:
    explicit SumOperation(int upTo) : m_upTo(upTo) {}
    int sum() const { return m_sum.load(); }

protected:
    void main() override
    {
        int sum = 0;
        // Looking at isCancelled on each step lets a cancel end the loop early, in which case the
        // stored sum is a partial one.
        for (int i = 1; i <= m_upTo && !isCancelled(); ++i)
            sum += i;
        m_sum.store(sum);
    }

private:
    int m_upTo;
    // Written once, when main ends, so sum() gives 0 until then.
    std::atomic<int> m_sum{0};
};

TEST(OperationQueue, RunsSubclassAndBlockOperationsOnWorkerThreads)
{
    OperationQueue queue;
    auto sum = std::make_shared<SumOperation>(100);
    std::atomic<QThread *> blockThread{nullptr};
    EXPECT_TRUE(queue.addOperation(sum));
    auto block = queue.addOperation([&] { blockThread.store(QThread::currentThread()); });
    ASSERT_TRUE(block);
    queue.waitUntilAllOperationsAreFinished();
    // The numbers 1 to 100 add up to 100 * 101 / 2 = 5050.
    EXPECT_EQ(sum->sum(), 5050);
    EXPECT_TRUE(sum->isFinished());
    EXPECT_FALSE(sum->isExecuting());
    EXPECT_TRUE(block->isFinished());
    // The test thread was blocked in the wait, yet the block ran on a thread other than this one.
    EXPECT_NE(blockThread.load(), QThread::currentThread());
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, RefusesNullRepeatedAndStartedOperations)
{
    OperationQueue queue;
    OperationQueue other;
    auto operation = std::make_shared<BlockOperation>([] {});
    EXPECT_FALSE(queue.addOperation(std::shared_ptr<Operation>()));
    // An operation can be queued once. Adding it again is refused by the same queue and by another
    // one, whether or not it has already run by then.
    EXPECT_TRUE(queue.addOperation(operation));
    EXPECT_FALSE(queue.addOperation(operation));
    EXPECT_FALSE(other.addOperation(operation));

    auto started = std::make_shared<BlockOperation>([] {});
    // start runs the operation without a queue and has finished it on return. After that no queue
    // takes it any more.
    started->start();
    EXPECT_TRUE(started->isFinished());
    EXPECT_FALSE(queue.addOperation(started));
    queue.waitUntilAllOperationsAreFinished();
}

TEST(OperationQueue, NeverRunsMoreThanTheMaximumAtOnce)
{
    struct Case
    {
        int maximum;
        int operations;
    };
    const Case cases[] = {{1, 6}, {3, 9}};
    for (const Case &c : cases) {
        OperationQueue queue;
        queue.setMaxConcurrentOperationCount(c.maximum);
        EXPECT_EQ(queue.maxConcurrentOperationCount(), c.maximum);
        std::atomic<int> running{0};
        // Lets the last operations go: when fewer than the maximum are left, running can no longer
        // reach the limit, and the total number of starts ends their wait instead.
        std::atomic<int> startedCount{0};
        std::atomic<int> peak{0};
        Recorder order;
        for (int i = 0; i < c.operations; ++i) {
            queue.addOperation([&, i] {
                startedCount.fetch_add(1);
                const int now = running.fetch_add(1) + 1;
                // Raises peak to now unless another thread has already stored a higher value. A
                // failed exchange reloads seen, so the loop ends once seen is at least now.
                int seen = peak.load();
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                order.add(i);
                // Hold the slot until the others had every chance to start.
                spinUntil([&] { return running.load() >= c.maximum || startedCount.load() == c.operations; });
                // Keeps the slot a little longer, so that an operation started beyond the limit
                // would still overlap and raise peak.
                std::this_thread::sleep_for(2ms);
                running.fetch_sub(1);
            });
        }
        queue.waitUntilAllOperationsAreFinished();
        // Equality checks both directions: never more than the maximum at once, and with 3 all
        // three slots really in use.
        EXPECT_EQ(peak.load(), c.maximum) << "maximum " << c.maximum;
        // Only a single slot fixes the order; with three, the order of the add calls is up to the
        // scheduler.
        if (c.maximum == 1) {
            EXPECT_EQ(order.values(), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "a serial queue keeps the order";
        }
    }
}

TEST(OperationQueue, DependenciesOrderWorkAcrossQueues)
{
    OperationQueue first;
    OperationQueue second;
    Recorder order;
    Gate gate;
    // Held at the gate, this operation keeps the other two waiting, although they sit in a
    // different queue and were added before it.
    auto a = std::make_shared<BlockOperation>([&] {
        gate.wait();
        order.add(1);
    });
    auto b = std::make_shared<BlockOperation>([&] { order.add(2); });
    auto c = std::make_shared<BlockOperation>([&] { order.add(3); });
    EXPECT_TRUE(b->addDependency(a));
    EXPECT_TRUE(c->addDependency(b));
    // The first operation is now reachable twice, directly and through b. That is not a cycle, so
    // it is accepted.
    EXPECT_TRUE(c->addDependency(a));
    EXPECT_FALSE(c->isReady());
    second.addOperation(c);
    second.addOperation(b);
    first.addOperation(a);
    // Gives a queue that ignored dependencies time to run something, which the empty list below
    // would then reveal.
    std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(order.values().empty());
    gate.open();
    // Waiting for the second queue is enough, because its last operation cannot start before the
    // one in the first queue has finished.
    second.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order.values(), (std::vector<int>{1, 2, 3}));
}

TEST(OperationQueue, RefusesDependencyCycles)
{
    auto a = std::make_shared<BlockOperation>([] {});
    auto b = std::make_shared<BlockOperation>([] {});
    auto c = std::make_shared<BlockOperation>([] {});
    EXPECT_FALSE(a->addDependency(a));
    EXPECT_FALSE(a->addDependency(nullptr));
    EXPECT_TRUE(b->addDependency(a));
    EXPECT_TRUE(c->addDependency(b));
    // b waits for a and c waits for b, so this would close the ring and none of the three could
    // ever start. The refusal leaves a's dependency list empty.
    EXPECT_FALSE(a->addDependency(c));
    EXPECT_EQ(a->dependencies().size(), 0u);
    b->removeDependency(a);
    EXPECT_TRUE(a->addDependency(c)) << "without b's dependency there is no cycle";
}

TEST(OperationQueue, CancelledBeforeStartFinishesWithoutRunning)
{
    OperationQueue queue;
    // Suspending first makes sure that the cancel comes before the start; otherwise a worker might
    // already have run the block.
    queue.setSuspended(true);
    std::atomic<bool> ran{false};
    auto operation = std::make_shared<BlockOperation>([&] { ran.store(true); });
    std::atomic<int> cancelledEvents{0};
    std::atomic<int> finishedEvents{0};
    ObserverToken onCancel = operation->addObserver(OperationEvent::Cancelled, nullptr,
                                                    [&](const std::shared_ptr<Operation> &op) {
                                                        EXPECT_EQ(op, operation);
                                                        cancelledEvents.fetch_add(1);
                                                    });
    ObserverToken onFinish = operation->addObserver(OperationEvent::Finished, nullptr,
                                                    [&](const std::shared_ptr<Operation> &op) {
                                                        EXPECT_TRUE(op->isCancelled());
                                                        // Both flags are already set when the observers of
                                                        // the Finished event are called.
                                                        EXPECT_TRUE(op->isFinished());
                                                        finishedEvents.fetch_add(1);
                                                    });
    queue.addOperation(operation);
    operation->cancel();
    // A second cancel sends no second event. The count can be read right away because the observer
    // has run by the time cancel returns.
    operation->cancel();
    EXPECT_EQ(cancelledEvents.load(), 1);
    EXPECT_FALSE(operation->isFinished()) << "a suspended queue finishes nothing";
    queue.setSuspended(false);
    // Once resumed, the queue still takes the cancelled operation to its finished state, without
    // calling the block, so this wait can end.
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(finishedEvents.load(), 1);
}

TEST(OperationQueue, RunningWorkSeesCancellation)
{
    OperationQueue queue;
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    // This form of block is handed its own operation. Capturing the shared pointer instead would
    // make the operation hold itself alive.
    auto operation = std::make_shared<BlockOperation>([&](Operation &self) {
        started.store(true);
        // Cancelling does not interrupt running work; the block has to look at the flag itself.
        // Without a cancel this would store false after ten seconds.
        sawCancel.store(spinUntil([&] { return self.isCancelled(); }));
    });
    queue.addOperation(operation);
    // A cancel that came before the block had begun would keep it from running at all, so the test
    // first waits for the start.
    ASSERT_TRUE(spinUntil([&] { return started.load(); }));
    EXPECT_TRUE(operation->isExecuting());
    queue.cancelAllOperations();
    operation->waitUntilFinished();
    EXPECT_TRUE(sawCancel.load());
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_TRUE(operation->isFinished());
}

TEST(OperationQueue, SuspendedQueueStartsNothingUntilResumed)
{
    OperationQueue queue;
    queue.setSuspended(true);
    EXPECT_TRUE(queue.isSuspended());
    std::atomic<int> runs{0};
    for (int i = 0; i < 3; ++i)
        queue.addOperation([&] { runs.fetch_add(1); });
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(runs.load(), 0);
    // The count includes operations that are still waiting, not just running ones.
    EXPECT_EQ(queue.operationCount(), 3);
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(runs.load(), 3);
}

TEST(OperationQueue, ObserversWithAContextAreCalledOnItsThread)
{
    OperationQueue queue;
    QObject context;
    // These two need no lock, since the observer with a context fills them on the thread that
    // reads them. The results from worker threads go through the atomics below.
    std::vector<QThread *> finishedOn;
    std::vector<std::shared_ptr<Operation>> finished;
    std::atomic<QThread *> workerObserverThread{nullptr};
    std::atomic<QThread *> completionThread{nullptr};
    auto operation = std::make_shared<BlockOperation>([] {});
    ObserverToken onMain = operation->addObserver(OperationEvent::Finished, &context,
                                                  [&](const std::shared_ptr<Operation> &op) {
                                                      finishedOn.push_back(QThread::currentThread());
                                                      finished.push_back(op);
                                                  });
    ObserverToken onWorker = operation->addObserver(OperationEvent::Finished, nullptr,
                                                    [&](const std::shared_ptr<Operation> &) {
                                                        workerObserverThread.store(QThread::currentThread());
                                                    });
    operation->setCompletionBlock([&] { completionThread.store(QThread::currentThread()); });
    queue.addOperation(operation);
    std::weak_ptr<Operation> weak = operation;
    // Gives up the test's own reference, so that it cannot be what keeps the operation alive until
    // the queued observer call arrives.
    operation.reset();
    queue.waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(processEventsUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finishedOn, (std::vector<QThread *>{QThread::currentThread()}));
    EXPECT_TRUE(finished.front()->isFinished()) << "the queued call keeps the operation alive";
    EXPECT_NE(workerObserverThread.load(), QThread::currentThread());
    // The completion block and the observer without a context run on the same worker thread.
    EXPECT_EQ(completionThread.load(), workerObserverThread.load());
    // The list holds the last reference, so clearing it must destroy the operation; weak would
    // show any other that remained.
    finished.clear();
    EXPECT_TRUE(weak.expired());
}

TEST(OperationQueue, DestroyingCancelsPendingAndWaitsForRunningWork)
{
    std::atomic<bool> runningFinished{false};
    std::atomic<int> pendingRuns{0};
    std::shared_ptr<Operation> pending;
    std::atomic<bool> started{false};
    {
        OperationQueue queue;
        // A single slot keeps the four later operations pending behind the sleeping one.
        queue.setMaxConcurrentOperationCount(1);
        queue.addOperation([&] {
            started.store(true);
            std::this_thread::sleep_for(20ms);
            runningFinished.store(true);
        });
        for (int i = 0; i < 4; ++i)
            queue.addOperation([&] { pendingRuns.fetch_add(1); });
        // Keeps the last pending operation reachable, so that its flags can be read after the
        // queue is gone.
        pending = queue.operations().back();
        // Without this wait the destructor might cancel the first operation before it began, and
        // runningFinished would stay false.
        ASSERT_TRUE(spinUntil([&] { return started.load(); }));
    }
    EXPECT_TRUE(runningFinished.load());
    EXPECT_EQ(pendingRuns.load(), 0);
    EXPECT_TRUE(pending->isCancelled());
    EXPECT_TRUE(pending->isFinished());
}

TEST(OperationQueue, DestroyingOnTheMainThreadServesAWorkerBlockedOnIt)
{
    std::atomic<bool> delivered{false};
    std::atomic<bool> started{false};
    {
        OperationQueue queue;
        queue.addOperation([&] {
            started.store(true);
            // Gives the main thread time to reach the destructor before the blocking call is made.
            std::this_thread::sleep_for(5ms);
            // The worker waits for the main thread here, while that thread waits for the worker in
            // the destructor. Unless the destructor serves the call, neither could go on.
            mirvo::performOnMainThread([&] { delivered.store(true); }, true);
        });
        ASSERT_TRUE(spinUntil([&] { return started.load(); }));
        // The main thread waits in the destructor, not in its event loop.
    }
    EXPECT_TRUE(delivered.load());
    // Clears the event still queued for the call already served, so that it does not carry over
    // into a later test.
    QCoreApplication::processEvents();
}

TEST(OperationQueue, WaitingForOneOperation)
{
    OperationQueue queue;
    Gate gate;
    // Held at the gate so that both operations are still in the queue when they are counted.
    auto slow = queue.addOperation([&] { gate.wait(); });
    auto after = std::make_shared<SumOperation>(4);
    after->addDependency(slow);
    queue.addOperation(after);
    EXPECT_EQ(queue.operationCount(), 2);
    // The gate needs another thread to open it, because this one is about to block in
    // waitUntilFinished.
    std::thread opener([&] {
        std::this_thread::sleep_for(5ms);
        gate.open();
    });
    after->waitUntilFinished();
    opener.join();
    EXPECT_TRUE(slow->isFinished());
    // 1 + 2 + 3 + 4 = 10.
    EXPECT_EQ(after->sum(), 10);
}

// Times the calling thread gave up the processor of its own accord.
long voluntarySwitchesOfThisThread()
{
    rusage usage{};
    // RUSAGE_THREAD, a Linux extension, limits the figures to the calling thread, so the switches
    // of the workers do not count.
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// Waiting threads sleep until something concerns them: the end of what
// they wait for, or a blocking call aimed at them, which they serve at once.
// A wait that looked every few milliseconds would wake some sixty times here.
TEST(OperationQueue, WaitsSleepUntilTheEndOrACallWakesThem)
{
    OperationQueue queue;
    // Goes up only for calls that really ran on the main thread, so 3 also proves where they ran.
    std::atomic<int> servedOnMain{0};
    auto caller = queue.addOperation([&] {
        // The pauses add up to about 100 + 3 * 20 + 100 + 50 = 310 ms of waiting, which a look
        // every 5 ms would turn into some 62 wakeups.
        std::this_thread::sleep_for(100ms);
        for (int i = 0; i < 3; ++i) {
            // Each waits on the main thread, itself asleep until woken here.
            mirvo::performOnMainThread([&] { servedOnMain += mirvo::isMainThread() ? 1 : 0; }, true);
            std::this_thread::sleep_for(20ms);
        }
        std::this_thread::sleep_for(100ms);
    });
    auto last = std::make_shared<BlockOperation>([] { std::this_thread::sleep_for(50ms); });
    // Because this one starts only after the caller has ended, the second wait below still has
    // something to sleep through.
    ASSERT_TRUE(last->addDependency(caller));
    ASSERT_TRUE(queue.addOperation(last));

    const long before = voluntarySwitchesOfThisThread();
    caller->waitUntilFinished();
    queue.waitUntilAllOperationsAreFinished();
    const long switches = voluntarySwitchesOfThisThread() - before;

    EXPECT_EQ(servedOnMain.load(), 3);
    EXPECT_TRUE(last->isFinished());
    // The limit leaves room for several switches per wait and per served call, yet stays far below
    // what polling would cause.
    EXPECT_LT(switches, 20);
    // The queued events of the served calls find nothing left to do.
    QCoreApplication::processEvents();
}

} // namespace

// A waiter may rely on holding the last reference once the queue is empty:
// an operation released later, on a worker thread, would outlive whatever
// the waiter tears down next (at exit, the process's shared objects).
TEST(OperationQueue, AfterTheWaitTheQueueHoldsNoReferenceToAFinishedOperation)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(4);
    // A reference released late is a race between worker and waiter that may show only now and
    // then, hence the many rounds.
    for (int round = 0; round < 200; ++round) {
        std::vector<std::weak_ptr<Operation>> finished;
        for (int i = 0; i < 4; ++i) {
            // The local reference ends with each pass, so after the wait only the queue or its
            // workers could still hold the operation. The weak pointers watch it without keeping
            // it alive.
            auto operation = std::make_shared<BlockOperation>([] {});
            finished.push_back(operation);
            ASSERT_TRUE(queue.addOperation(operation));
        }
        queue.waitUntilAllOperationsAreFinished();
        for (const auto &operation : finished)
            ASSERT_TRUE(operation.expired()) << "round " << round;
    }
}
