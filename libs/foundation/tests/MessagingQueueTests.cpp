/*
 * Exercises an operation queue that reports the end of an operation to a target on a chosen
 * thread, and the cancelling, suspending and destroying of that queue. Blocks run on worker
 * threads, while reports meant for the test thread arrive only when its event loop runs, so tests
 * alternate between adding work and pumping events through spinUntil. Recorder gathers the
 * reports, and Gate holds a block inside a worker until the test lets it go. Where a count must be
 * final, the queue is drained first and events are processed after, so that a surplus report would
 * show up before the check.
 */
#include "structures/QVTFMessagingOperationQueue.h"

#include "base/QVTFAssertionHandler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace {

using mirvo::BlockOperation;
using mirvo::Operation;

// Spins the calling thread's event loop until `done` holds (bounded, so a
// broken queue fails the test instead of hanging it).
bool spinUntil(const std::function<bool()> &done)
{
    // The ten seconds cover the whole wait, not one pass. The condition is tested before the
    // deadline, so one that already holds succeeds without processing any event.
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Without WaitForMoreEvents this returns once nothing is pending, so the loop polls. That
        // way it also notices an atomic flag that a worker sets without posting an event.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A gate an operation waits on, so tests decide when it may finish.
class Gate
{
public:
    void open()
    {
        // Setting the flag under the lock closes the gap between a waiter testing it and going to
        // sleep; otherwise the notification could fall into that gap and be lost.
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        // The predicate lets a wait that starts after open() pass at once and sends spurious
        // wake-ups back to sleep. Nothing sets the flag back to false, so a gate opens for good.
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

struct Call
{
    // Kept for comparing identity only: the raw pointer does not keep the operation alive, so the
    // test must hold its own shared_ptr if it wants to compare.
    const Operation *operation = nullptr;
    bool completed = false;
    void *context = nullptr;
    QThread *thread = nullptr;
};

// Records the callbacks it hears, in order.
struct Recorder
{
    // Appended to without a lock, so a Recorder fits queues whose callbacks come on the thread
    // that reads the list. The test with another target thread uses atomics instead.
    std::vector<Call> calls;
    // The returned function holds a pointer to this Recorder, which must therefore outlive the
    // last callback.
    QVTFMessagingOperationQueue::CompletionCallback completion()
    {
        return [this](const std::shared_ptr<Operation> &operation, bool completed, void *context) {
            calls.push_back({operation.get(), completed, context, QThread::currentThread()});
        };
    }
    QVTFMessagingOperationQueue::FinishCallback finish()
    {
        // This callback form has no completed argument, so true is filled in. In a Call made here
        // the flag says only that the callback came.
        return [this](const std::shared_ptr<Operation> &operation, void *context) {
            calls.push_back({operation.get(), true, context, QThread::currentThread()});
        };
    }
};

// Collects the library's log lines while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        // Qt takes a plain function pointer, so the lambda can capture nothing and its state has
        // to be static. It runs on whichever thread logs, hence the mutex. Two captures alive
        // together would share one list, and the second would empty it.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            QMutexLocker lock(&s_mutex);
            s_lines << message;
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const
    {
        // The copy is made before the lock is released, so callers can walk the result while other
        // threads go on logging.
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    bool contains(const QString &text) const
    {
        const QStringList all = lines();
        return std::any_of(all.begin(), all.end(), [&](const QString &line) { return line.contains(text); });
    }

private:
    QtMessageHandler m_previous;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

// Only its address matters: a recognisable non-null pointer that shows the context comes back as
// it was passed in.
int g_context = 0;

TEST(MessagingQueueTest, FinishedOperationCallsBackOnceOnTheTargetThread)
{
    QVTFMessagingOperationQueue queue;
    EXPECT_EQ(queue.targetThread(), QThread::currentThread());
    Recorder completion;
    Recorder finish;
    auto first = std::make_shared<BlockOperation>([] {});
    auto second = std::make_shared<BlockOperation>([] {});
    queue.addOperation(first, &completion, completion.completion(), &g_context);
    queue.addOperation(second, &finish, finish.finish(), &g_context);

    ASSERT_TRUE(spinUntil([&] { return completion.calls.size() == 1 && finish.calls.size() == 1; }));
    // Later passes of the loop bring nothing more.
    QCoreApplication::processEvents();
    // Workers are drained before the last pass of the loop; the other way round, a report posted
    // by a late worker would escape the counts below.
    queue.waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    ASSERT_EQ(completion.calls.size(), 1u);
    EXPECT_EQ(completion.calls[0].operation, first.get());
    EXPECT_TRUE(completion.calls[0].completed);
    EXPECT_EQ(completion.calls[0].context, &g_context);
    EXPECT_EQ(completion.calls[0].thread, QThread::currentThread());
    ASSERT_EQ(finish.calls.size(), 1u);
    EXPECT_EQ(finish.calls[0].operation, second.get());
    EXPECT_EQ(finish.calls[0].context, &g_context);
}

TEST(MessagingQueueTest, OldFormLogsItsRegistration)
{
    LogCapture log;
    QVTFMessagingOperationQueue queue;
    Recorder finish;
    queue.addOperation(std::make_shared<BlockOperation>([] {}), &finish, finish.finish(), nullptr);
    // Looked for before the loop is pumped, because the line belongs to the registration and not
    // to the callback.
    EXPECT_TRUE(log.contains(QStringLiteral("This is the old school call back please fix")));
    // The callback has to be heard before the test returns, since finish is destroyed ahead of the
    // queue.
    ASSERT_TRUE(spinUntil([&] { return finish.calls.size() == 1; }));
}

TEST(MessagingQueueTest, CallbacksGoToAnotherTargetThread)
{
    QThread target;
    target.start();
    // Atomic because the callback writes on the target thread while this one polls.
    std::atomic<QThread *> heardOn{nullptr};
    std::atomic<int> calls{0};
    {
        QVTFMessagingOperationQueue queue(&target);
        EXPECT_EQ(queue.targetThread(), &target);
        // The target is the address of a plain atomic: any address can serve, not just a QObject.
        queue.addOperation(
            std::make_shared<BlockOperation>([] {}), &heardOn,
            [&](const std::shared_ptr<Operation> &, bool completed, void *) {
                // The thread is stored before the count goes up, so once the test sees a count of
                // 1 the thread is known. A cancelled report would leave heardOn null and fail the
                // last check.
                if (completed)
                    heardOn = QThread::currentThread();
                ++calls;
            },
            nullptr);
        ASSERT_TRUE(spinUntil([&] { return calls.load() == 1; }));
    }
    // The inner scope has destroyed the queue while its target thread was still running. The
    // thread must then stop before its QThread object goes, and after wait() no further callback
    // can change the count.
    target.quit();
    target.wait();
    EXPECT_EQ(heardOn.load(), &target);
    EXPECT_EQ(calls.load(), 1);
}

TEST(MessagingQueueTest, OperationWithoutTargetJustRuns)
{
    QVTFMessagingOperationQueue queue;
    std::atomic<bool> ran{false};
    Recorder recorder;
    queue.addOperation(std::make_shared<BlockOperation>([&] { ran = true; }));
    // Two incomplete registrations follow, a callback without a target and a target without a
    // callback. Both operations must run and finish in silence, or the wait below would not end.
    queue.addOperation(std::make_shared<BlockOperation>([] {}), nullptr, recorder.completion(), nullptr);
    // The empty callback is given a type to pick the completion form, as a bare null would not
    // tell the two forms apart.
    queue.addOperation(std::make_shared<BlockOperation>([] {}), &recorder,
                       QVTFMessagingOperationQueue::CompletionCallback(), nullptr);
    // A null operation is dropped even though its target and callback are complete.
    queue.addOperation(nullptr, &recorder, recorder.completion(), nullptr);
    queue.waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(MessagingQueueTest, CancelledOperationOnlyTellsTheCompletionForm)
{
    QVTFMessagingOperationQueue queue;
    // Suspended before anything is added, so neither block can finish before it is cancelled.
    queue.suspendQueue();
    Recorder completion;
    Recorder finish;
    auto a = std::make_shared<BlockOperation>([] {});
    auto b = std::make_shared<BlockOperation>([] {});
    queue.addOperation(a, &completion, completion.completion(), &g_context);
    queue.addOperation(b, &finish, finish.finish(), &g_context);
    a->cancel();
    b->cancel();
    // Cancelled on the target thread: reported at once.
    ASSERT_EQ(completion.calls.size(), 1u);
    EXPECT_FALSE(completion.calls[0].completed);
    EXPECT_EQ(completion.calls[0].context, &g_context);

    // Lets the cancelled operations run out. Although a now also becomes finished, its
    // cancellation was already reported, so the counts must stay at one and zero.
    queue.resumeQueue();
    queue.waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->isFinished());
    EXPECT_EQ(completion.calls.size(), 1u);
    EXPECT_TRUE(finish.calls.empty());
}

TEST(MessagingQueueTest, CancelAllForTargetEndsItsOperationsOnce)
{
    QVTFMessagingOperationQueue queue;
    Gate gate;
    std::atomic<bool> started{false};
    Recorder doomed;
    Recorder doomedOld;
    Recorder other;
    auto running = std::make_shared<BlockOperation>([&] {
        started = true;
        gate.wait();
    });
    queue.addOperation(running, &doomed, doomed.completion(), &g_context);
    // The block must be inside the worker before the queue is suspended; otherwise it would be
    // held back like the others and no executing operation would be cancelled.
    ASSERT_TRUE(spinUntil([&] { return started.load(); }));
    queue.suspendQueue();
    auto waiting = std::make_shared<BlockOperation>([] {});
    auto waitingOld = std::make_shared<BlockOperation>([] {});
    auto unrelated = std::make_shared<BlockOperation>([] {});
    queue.addOperation(waiting, &doomed, doomed.completion(), nullptr);
    queue.addOperation(waitingOld, &doomedOld, doomedOld.finish(), nullptr);
    queue.addOperation(unrelated, &other, other.completion(), nullptr);

    queue.cancelAllOperationsForTarget(&doomed);
    queue.cancelAllOperationsForTarget(&doomedOld);
    EXPECT_TRUE(running->isCancelled());
    EXPECT_TRUE(waiting->isCancelled());
    EXPECT_FALSE(unrelated->isCancelled());
    // No event has been processed since the cancellation, so both reports were made directly: one
    // for the running operation and one for the waiting one, which share the target.
    ASSERT_EQ(doomed.calls.size(), 2u);
    EXPECT_FALSE(doomed.calls[0].completed);
    EXPECT_FALSE(doomed.calls[1].completed);
    EXPECT_TRUE(doomedOld.calls.empty());

    // The running one finishes later without a further word.
    gate.open();
    queue.resumeQueue();
    ASSERT_TRUE(spinUntil([&] { return other.calls.size() == 1; }));
    queue.waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    EXPECT_TRUE(running->isFinished());
    // The running block has really ended by now, but its one report was spent on the cancellation,
    // so the count stays at 2.
    EXPECT_EQ(doomed.calls.size(), 2u);
    EXPECT_TRUE(doomedOld.calls.empty());
    EXPECT_TRUE(other.calls[0].completed);
}

TEST(MessagingQueueTest, CancelAllFromAnotherThreadLogsAndStillCancels)
{
    LogCapture log;
    QVTFMessagingOperationQueue queue;
    queue.suspendQueue();
    Recorder recorder;
    auto operation = std::make_shared<BlockOperation>([] {});
    queue.addOperation(operation, &recorder, recorder.completion(), nullptr);
    std::unique_ptr<QThread> other(QThread::create([&] { queue.cancelAllOperationsForTarget(&recorder); }));
    other->start();
    // Joining the thread first means the checks below do not race with its use of the queue and
    // the recorder.
    other->wait();
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_TRUE(log.contains(QStringLiteral("This should only be called on the thread that we use for the callback")));
    queue.resumeQueue();
    queue.waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    // Ended exactly once, whichever report came first.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_FALSE(recorder.calls[0].completed);
}

TEST(MessagingQueueTest, SuspensionHandlersWaitForExecutingOperations)
{
    QVTFMessagingOperationQueue queue;
    int idleRuns = 0;
    queue.suspendQueue([&] { ++idleRuns; });
    EXPECT_EQ(idleRuns, 1); // nothing executing: at once
    queue.resumeQueue();

    Gate gate;
    std::atomic<bool> started{false};
    // The callback and both handlers append here without a lock, which relies on them all arriving
    // on this thread.
    std::vector<QString> order;
    auto operation = std::make_shared<BlockOperation>([&] {
        started = true;
        gate.wait();
    });
    queue.addOperation(
        operation, &order,
        QVTFMessagingOperationQueue::CompletionCallback(
            [&](const std::shared_ptr<Operation> &, bool, void *) { order.push_back(QStringLiteral("callback")); }),
        nullptr);
    ASSERT_TRUE(spinUntil([&] { return started.load(); }));
    EXPECT_TRUE(queue.isQueueBusy());
    // Both handlers are kept back while the gate holds the block. Once it ends they run in the
    // order they were added, after the operation's own callback.
    queue.suspendQueue([&] { order.push_back(QStringLiteral("first")); });
    queue.suspendQueue([&] { order.push_back(QStringLiteral("second")); });
    EXPECT_TRUE(order.empty());
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("callback"), QStringLiteral("first"),
                                           QStringLiteral("second")}));
    EXPECT_FALSE(queue.isQueueBusy());
    // Each handler ran once and the list is empty now.
    queue.suspendQueue();
    // With nothing executing, a handler left in the list would have run at once and made this 4 or
    // more.
    EXPECT_EQ(order.size(), 3u);
}

TEST(MessagingQueueTest, SuspensionIsCounted)
{
    QVTFMessagingOperationQueue queue;
    // A resume without a suspend leaves the count at 0. If it fell to -1, the next suspend would
    // only bring it back to 0 and not hold the queue.
    queue.resumeQueue();
    EXPECT_EQ(queue.suspendCount(), 0);
    EXPECT_FALSE(queue.isSuspended());

    queue.suspendQueue();
    queue.suspendQueue();
    // The count goes 0, 1, 2 and back to 1, so one resume does not release a queue suspended
    // twice.
    queue.resumeQueue();
    EXPECT_EQ(queue.suspendCount(), 1);
    EXPECT_TRUE(queue.isSuspended());
    std::atomic<bool> ran{false};
    queue.addOperation(std::make_shared<BlockOperation>([&] { ran = true; }));
    // Gives a worker time to start the block wrongly. The block needs no event loop here, so
    // sleeping is enough.
    QThread::msleep(50);
    EXPECT_FALSE(ran.load());
    queue.resumeQueue();
    EXPECT_EQ(queue.suspendCount(), 0);
    EXPECT_FALSE(queue.isSuspended());
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ran.load());
}

class RecordingHandler : public QVTFAssertionHandler
{
public:
    void handleFailure(const QString &assertion, const QString &contextLine) override
    {
        // Joins both parts into one string, so a test can search a single entry for the message
        // and for its context.
        failures << assertion + QLatin1Char('|') + contextLine;
    }
    QStringList failures;
};

TEST(MessagingQueueTest, PlatformSuspensionSwitchIsRefused)
{
    RecordingHandler handler;
    QVTFAssertionHandler::setCurrentThreadHandler(&handler);
    QVTFMessagingOperationQueue queue;
    queue.setSuspended(true);
    // Taken out before the first ASSERT, which may return early; the thread must not keep a
    // pointer to a handler on this stack frame.
    QVTFAssertionHandler::setCurrentThreadHandler(nullptr);
    ASSERT_EQ(handler.failures.size(), 1);
    EXPECT_TRUE(handler.failures[0].contains(QStringLiteral("Client must use suspendQueue on this type of queue")));
    EXPECT_TRUE(handler.failures[0].contains(QStringLiteral("QVTFMessagingOperationQueue")));
    // The refused call leaves both the flag and the count as they were.
    EXPECT_FALSE(queue.isSuspended());
    EXPECT_EQ(queue.suspendCount(), 0);
}

TEST(MessagingQueueTest, PendingCallbackOutlivesTheQueue)
{
    // Destroying the queue cancels what it holds; when that happens off the
    // target thread the reports arrive later, after the queue is gone.
    Recorder recorder;
    auto queue = std::make_unique<QVTFMessagingOperationQueue>();
    // Keeps the operation waiting, so it is the destructor that ends it.
    queue->suspendQueue();
    auto operation = std::make_shared<BlockOperation>([] {});
    queue->addOperation(operation, &recorder, recorder.completion(), &g_context);
    std::unique_ptr<QThread> destroyer(QThread::create([&] { queue.reset(); }));
    destroyer->start();
    destroyer->wait();
    // The queue is gone, but this thread has not processed events since, so the report is still
    // pending. The recorder was declared before the queue and is there to receive it.
    EXPECT_TRUE(recorder.calls.empty());
    ASSERT_TRUE(spinUntil([&] { return recorder.calls.size() == 1; }));
    EXPECT_FALSE(recorder.calls[0].completed);
    EXPECT_EQ(recorder.calls[0].context, &g_context);
    EXPECT_EQ(recorder.calls[0].thread, QThread::currentThread());
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.calls.size(), 1u);
}

} // namespace
