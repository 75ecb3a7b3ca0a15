/*
 * Runs operations on a platform queue and reports their ends to callbacks on one thread. Adding an
 * operation with a target and a callback files an entry in the shared core and observes the
 * operation's finish and cancellation. The first end report to reach the target thread takes the
 * entry out and runs its callback; later reports find no entry and call nothing. One recursive
 * mutex guards the table, the suspension count, the waiting handlers and the core's pointer to the
 * queue. The public methods mostly forward, either to the core or straight to the platform queue.
 */
#include "structures/QVTFMessagingOperationQueue.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "runloop/ThreadCalls.h"

#include <QObject>
#include <QThread>

#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>

namespace {

const char *const kTargetThreadMessage = "This should only be called on the thread that we use for the callback";
const char *const kOperationClassMessage = "The operation sould be a subclass of NSOperation";
const char *const kFinishedMessage = "This should only be called if the operation is finished";

} // namespace

// The bookkeeping that outlives the queue while callbacks are pending: the
// in-flight table, the suspension count and handlers, and the object whose
// thread callbacks are sent to.
class QVTFMessagingOperationQueue::Core : public std::enable_shared_from_this<Core>
{
public:
    using Callback = std::variant<CompletionCallback, FinishCallback>;

    // The record of one operation whose end has not been handled yet. It leaves the table as a
    // whole, and whoever moves it out is the one to run the callback.
    struct Pending
    {
        const void *target = nullptr;
        Callback callback;
        void *contextInfo = nullptr;
        // Weak, so the table does not keep the operation alive; it has to be locked before use.
        std::weak_ptr<mirvo::Operation> operation;
        // One hold per pending callback, given up at the first end report.
        std::shared_ptr<Core> hold;
        // Kept in the entry so that take() can give up both observations together with it.
        mirvo::ObserverToken finishedObservation;
        mirvo::ObserverToken cancelledObservation;
    };

    Core(QThread *targetThread, mirvo::OperationQueue *queue)
        : m_targetThread(targetThread)
        , m_context(new QObject)
        , m_queue(queue)
    {
        // A QObject can only be moved away by the thread it lives in. The context was made just
        // now on this thread, so this is the place to do it.
        if (m_context->thread() != targetThread)
            m_context->moveToThread(targetThread);
    }

    ~Core()
    {
        // The context lives on the target thread; it may be mid-delivery.
        m_context->deleteLater();
    }

    QThread *targetThread() const { return m_targetThread; }

    // The core can outlive the queue, so its plain pointer is cleared under the lock. The methods
    // that use the pointer test it under the same lock and treat null as a queue with nothing
    // executing.
    void queueWillGo()
    {
        std::lock_guard lock(m_mutex);
        m_queue = nullptr;
    }

    void add(const std::shared_ptr<mirvo::Operation> &operation, const void *target, Callback callback,
             void *contextInfo)
    {
        Pending pending;
        pending.target = target;
        pending.callback = std::move(callback);
        pending.contextInfo = contextInfo;
        pending.operation = operation;
        // A deliberate cycle: the core owns the table and the entry owns the core. It is broken
        // when take() removes the entry, so each entry has to be taken or the core is never freed.
        pending.hold = shared_from_this();

        // Observers reach the core weakly: an observation racing the end of
        // the last callback finds nothing to do.
        const std::weak_ptr<Core> weak = weak_from_this();
        auto observer = [weak](const std::shared_ptr<mirvo::Operation> &changed) {
            if (const auto core = weak.lock())
                core->observe(changed);
        };
        std::lock_guard lock(m_mutex);
        // Registered under the lock so an end report cannot find the entry
        // without its observations.
        pending.finishedObservation = operation->addObserver(mirvo::OperationEvent::Finished, nullptr, observer);
        pending.cancelledObservation = operation->addObserver(mirvo::OperationEvent::Cancelled, nullptr, observer);
        m_inflightOpertaions[operation.get()] = std::move(pending);
    }

    // The queue refused the operation: it will never end here.
    void forget(const mirvo::Operation *operation)
    {
        // The entry is destroyed on return, which drops its callback uncalled and gives up its
        // hold on the core.
        std::optional<Pending> taken = take(operation);
        Q_UNUSED(taken);
    }

    // Runs on whichever thread changed the operation, and can run twice for one operation, once
    // for each observed event. Both reports are passed on; take() lets only one of them through.
    void observe(const std::shared_ptr<mirvo::Operation> &operation)
    {
        if (!QVTFCheck(operation != nullptr, QString::fromLatin1(kOperationClassMessage)))
            return;
        if (!operation->isFinished() && !operation->isCancelled())
            return;
        // At once when the change happens on the target thread, otherwise
        // from that thread's event loop.
        auto self = shared_from_this();
        // The closure owns the core and the operation, so both are still alive when a queued
        // delivery runs, even if the queue has gone by then.
        mirvo::performInContext(
            m_context, [self, operation] { self->didFinishOrCancelOperation(operation); },
            QThread::currentThread() == m_targetThread);
    }

    void didFinishOrCancelOperation(const std::shared_ptr<mirvo::Operation> &operation)
    {
        // Cancellation wins: an operation that is both finished and cancelled is reported with
        // completed = false. The state is read at delivery, not when the observer fired.
        didEndOperation(operation, !operation->isCancelled());
    }

    // The common end of both paths, observed ends and cancelAllOperationsForTarget(). The caller
    // decides `completed`, because the second path reports false even for an operation that has
    // already finished.
    void didEndOperation(const std::shared_ptr<mirvo::Operation> &operation, bool completed)
    {
        QVTFCheck(QThread::currentThread() == m_targetThread, QString::fromLatin1(kTargetThreadMessage));
        if (!QVTFCheck(operation != nullptr, QString::fromLatin1(kOperationClassMessage)))
            return;
        QVTFCheck(operation->isFinished() || operation->isCancelled(), QString::fromLatin1(kFinishedMessage));

        // Dropped after the callback, so the core outlives this call.
        std::shared_ptr<Core> hold;
        // Taken out before the callback runs, so a callback that calls back into the queue no
        // longer finds this entry. Locals are destroyed in reverse order, so the callback and what
        // it captured go before `hold` does.
        std::optional<Pending> pending = take(operation.get());
        if (pending) {
            hold = std::move(pending->hold);
            if (auto *completion = std::get_if<CompletionCallback>(&pending->callback)) {
                if (completed)
                    QVTFCheck(operation->isFinished(), QString::fromLatin1(kFinishedMessage));
                (*completion)(operation, completed, pending->contextInfo);
            } else if (completed) {
                std::get<FinishCallback>(pending->callback)(operation, pending->contextInfo);
            }
        }
        // The operation that ended may have been the last one executing, so waiting handlers are
        // checked again, also when the entry had already been taken.
        performSuspensionHandlersIfNeeded();
    }

    void cancelAllOperationsForTarget(const void *target)
    {
        QVTFCheck(QThread::currentThread() == m_targetThread, QString::fromLatin1(kTargetThreadMessage));
        // Held through the whole loop, so completion callbacks called from here run with the lock
        // held. They can still use the queue from this thread because the mutex is recursive.
        std::lock_guard lock(m_mutex);
        // Collected first because ending an operation erases its entry, which would invalidate the
        // iterator of a loop running over the table.
        std::vector<std::weak_ptr<mirvo::Operation>> matching;
        for (const auto &[key, pending] : m_inflightOpertaions) {
            if (pending.target == target)
                matching.push_back(pending.operation);
        }
        for (const auto &weak : matching) {
            const std::shared_ptr<mirvo::Operation> operation = weak.lock();
            if (!QVTFCheck(operation != nullptr, QStringLiteral("We should always get an operation back here")))
                continue;
            operation->cancel();
            // If cancel() already reported the end through the observer, this finds no entry and
            // calls nothing. If the operation had finished and its report is still queued, this
            // call takes the entry with completed = false and the queued report finds none.
            didEndOperation(operation, false);
        }
    }

    void suspendQueue(SuspensionHandler handler)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_queue)
                m_queue->setSuspended(true);
            ++m_suspendCount;
            if (handler)
                m_suspensionHandlers.push_back(std::move(handler));
        }
        // Outside the scope above, so its lock is released before handlers run. When nothing is
        // executing, the handler just given runs here, on the calling thread, before
        // suspendQueue() returns.
        performSuspensionHandlersIfNeeded();
    }

    void resumeQueue()
    {
        std::lock_guard lock(m_mutex);
        // A resume without a matching suspend leaves the count at 0. After two suspends, the first
        // resume brings it to 1 and the queue stays suspended; the second brings it to 0 and
        // starts it. Handlers still waiting are kept and run at a later check.
        if (m_suspendCount > 0)
            --m_suspendCount;
        if (m_suspendCount == 0 && m_queue)
            m_queue->setSuspended(false);
    }

    std::int64_t suspendCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_suspendCount;
    }

    bool isQueueBusy() const
    {
        std::lock_guard lock(m_mutex);
        return m_queue && m_queue->executingOperationCount() > 0;
    }

    void performSuspensionHandlersIfNeeded()
    {
        std::vector<SuspensionHandler> due;
        {
            std::lock_guard lock(m_mutex);
            if (m_suspensionHandlers.empty() || (m_queue && m_queue->executingOperationCount() > 0))
                return;
            // Swapping empties the shared list, so each handler runs once, and a handler that
            // calls suspendQueue() adds to the new list without disturbing the loop below.
            due.swap(m_suspensionHandlers);
        }
        for (const SuspensionHandler &handler : due)
            handler();
    }

private:
    std::optional<Pending> take(const mirvo::Operation *operation)
    {
        // Finding and erasing the entry under one lock is what limits a callback to one run: of
        // two racing reports, only one gets the entry.
        std::lock_guard lock(m_mutex);
        const auto found = m_inflightOpertaions.find(operation);
        if (found == m_inflightOpertaions.end())
            return std::nullopt;
        std::optional<Pending> pending(std::move(found->second));
        m_inflightOpertaions.erase(found);
        pending->finishedObservation.reset();
        pending->cancelledObservation.reset();
        return pending;
    }

    QThread *const m_targetThread;
    QObject *const m_context;
    // Re-entrant: cancelling ends operations while holding it.
    mutable std::recursive_mutex m_mutex;
    // Not owned; null once the queue's destructor has begun.
    mirvo::OperationQueue *m_queue;
    // Keyed by the operation's address. An entry means that no end report has been handled yet.
    std::unordered_map<const mirvo::Operation *, Pending> m_inflightOpertaions;
    std::vector<SuspensionHandler> m_suspensionHandlers;
    std::int64_t m_suspendCount = 0;
};

QVTFMessagingOperationQueue::QVTFMessagingOperationQueue()
    : QVTFMessagingOperationQueue(nullptr)
{
}

// The core is given the raw queue pointer, so m_queue has to stay declared before m_core.
QVTFMessagingOperationQueue::QVTFMessagingOperationQueue(QThread *targetThread)
    : m_queue(std::make_unique<mirvo::OperationQueue>())
    , m_core(std::make_shared<Core>(targetThread ? targetThread : QThread::currentThread(), m_queue.get()))
{
}

QVTFMessagingOperationQueue::~QVTFMessagingOperationQueue()
{
    // Runs before the members are destroyed, so the core stops using the pointer while the queue
    // behind it still exists. Entries stay in the core, and operations that end later still find
    // them.
    m_core->queueWillGo();
}

QThread *QVTFMessagingOperationQueue::targetThread() const
{
    return m_core->targetThread();
}

template <typename Callback>
void QVTFMessagingOperationQueue::addWithCallback(const std::shared_ptr<mirvo::Operation> &operation,
                                                  const void *target, Callback callback, void *contextInfo)
{
    if (!operation)
        return;
    const bool callsBack = target && callback;
    // Filed before the queue gets the operation, which could otherwise start and end on another
    // thread before anyone observes it. If the queue then refuses it, the entry is withdrawn.
    if (callsBack)
        m_core->add(operation, target, std::move(callback), contextInfo);
    if (!m_queue->addOperation(operation) && callsBack)
        m_core->forget(operation.get());
}

void QVTFMessagingOperationQueue::addOperation(const std::shared_ptr<mirvo::Operation> &operation,
                                               const void *target, CompletionCallback callback, void *contextInfo)
{
    addWithCallback(operation, target, std::move(callback), contextInfo);
}

void QVTFMessagingOperationQueue::addOperation(const std::shared_ptr<mirvo::Operation> &operation,
                                               const void *target, FinishCallback callback, void *contextInfo)
{
    if (target && callback)
        qCWarning(qvtfLogCategory, "This is the old school call back please fix");
    addWithCallback(operation, target, std::move(callback), contextInfo);
}

void QVTFMessagingOperationQueue::addOperation(const std::shared_ptr<mirvo::Operation> &operation)
{
    // The empty callback only selects a form of the template; with no target, no entry is filed.
    addWithCallback(operation, nullptr, CompletionCallback(), nullptr);
}

void QVTFMessagingOperationQueue::cancelAllOperationsForTarget(const void *target)
{
    m_core->cancelAllOperationsForTarget(target);
}

void QVTFMessagingOperationQueue::suspendQueue(SuspensionHandler handler)
{
    m_core->suspendQueue(std::move(handler));
}

void QVTFMessagingOperationQueue::resumeQueue()
{
    m_core->resumeQueue();
}

void QVTFMessagingOperationQueue::setSuspended(bool suspended)
{
    Q_UNUSED(suspended);
    QVTFAssert(false, QStringLiteral("Client must use suspendQueue on this type of queue"));
}

bool QVTFMessagingOperationQueue::isSuspended() const
{
    // Asks the platform queue itself, not the suspension count.
    return m_queue->isSuspended();
}

std::int64_t QVTFMessagingOperationQueue::suspendCount() const
{
    return m_core->suspendCount();
}

bool QVTFMessagingOperationQueue::isQueueBusy() const
{
    return m_core->isQueueBusy();
}

void QVTFMessagingOperationQueue::cancelAllOperations()
{
    // Goes to the platform queue only. Entries stay in the core until an end report takes them,
    // whereas cancelAllOperationsForTarget() ends them itself.
    m_queue->cancelAllOperations();
}

void QVTFMessagingOperationQueue::waitUntilAllOperationsAreFinished() const
{
    // Waits for the operations, not for their callbacks: ends observed on other threads are
    // delivered once the target thread is back in its event loop.
    m_queue->waitUntilAllOperationsAreFinished();
}

std::vector<std::shared_ptr<mirvo::Operation>> QVTFMessagingOperationQueue::operations() const
{
    return m_queue->operations();
}

int QVTFMessagingOperationQueue::operationCount() const
{
    return m_queue->operationCount();
}

void QVTFMessagingOperationQueue::setMaxConcurrentOperationCount(int count)
{
    m_queue->setMaxConcurrentOperationCount(count);
}

int QVTFMessagingOperationQueue::maxConcurrentOperationCount() const
{
    return m_queue->maxConcurrentOperationCount();
}

void QVTFMessagingOperationQueue::setName(const QString &name)
{
    m_queue->setName(name);
}

QString QVTFMessagingOperationQueue::name() const
{
    return m_queue->name();
}
