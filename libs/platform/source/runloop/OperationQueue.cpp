#include "runloop/OperationQueue.h"

#include "runloop/OperationQueueCore.h"
#include "runloop/ThreadCalls.h"

#include <QThread>

#include <algorithm>

namespace mirvo {

namespace detail {

OperationQueueCore::OperationQueueCore()
{
    m_pool.setMaxThreadCount(effectiveLimit());
}

OperationQueueCore::~OperationQueueCore()
{
    m_pool.waitForDone();
}

int OperationQueueCore::effectiveLimit() const
{
    return m_maxCount > 0 ? m_maxCount : std::max(2, QThread::idealThreadCount());
}

bool OperationQueueCore::add(const std::shared_ptr<Operation> &operation)
{
    if (!operation)
        return false;
    {
        // Claimed under the queue's lock, so a queue shutting down either
        // sees the operation or refuses it.
        std::lock_guard lock(m_mutex);
        if (m_closing || !operation->claimForQueue(shared_from_this()))
            return false;
        m_operations.push_back(operation);
    }
    schedule();
    return true;
}

void OperationQueueCore::schedule()
{
    // Plain pointers, here and in the tasks: the queue's list keeps each
    // operation alive until its task is done, which cannot be before it is
    // started, and no other reference may outlive the wait for the queue
    // (the pool keeps finished tasks, and this may run on a worker thread
    // while the operations it starts finish on others).
    std::vector<Operation *> toStart;
    {
        std::lock_guard lock(m_mutex);
        if (m_suspended)
            return;
        const int limit = effectiveLimit();
        for (const auto &operation : m_operations) {
            if (m_dispatched >= limit)
                break;
            if (operation->m_dispatched.load() || !operation->isReady())
                continue;
            if (!operation->claimDispatch())
                continue;
            ++m_dispatched;
            toStart.push_back(operation.get());
        }
    }
    // The queue's owner waits for every operation before the core goes, so
    // the tasks may refer to it directly.
    for (Operation *running : toStart) {
        m_pool.start([this, running] {
            running->run();
            operationDone(running);
        });
    }
}

void OperationQueueCore::operationDone(Operation *operation)
{
    std::shared_ptr<Operation> last;
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_operations.begin(), m_operations.end(),
                                     [operation](const std::shared_ptr<Operation> &o) { return o.get() == operation; });
        if (it != m_operations.end()) {
            last = std::move(*it);
            m_operations.erase(it);
        }
        // Whoever waits for the queue may expect to hold the last reference.
        last.reset();
        --m_dispatched;
    }
    // Outside the lock: a waiter asks the list under it.
    notifyBlockingWaiters();
    schedule();
}

void OperationQueueCore::waitUntilEmpty() const
{
    waitServingBlockingCalls([this] {
        std::lock_guard lock(m_mutex);
        return m_operations.empty();
    });
}

void OperationQueueCore::shutDown()
{
    std::vector<std::shared_ptr<Operation>> operations;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_suspended = false;
        operations = m_operations;
    }
    for (const auto &operation : operations)
        operation->cancel();
    schedule();
    waitUntilEmpty();
    m_pool.waitForDone();
}

std::vector<std::shared_ptr<Operation>> OperationQueueCore::operations() const
{
    std::lock_guard lock(m_mutex);
    return m_operations;
}

int OperationQueueCore::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_operations.size());
}

void OperationQueueCore::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closing)
            return;
        m_suspended = suspended;
    }
    if (!suspended)
        schedule();
}

bool OperationQueueCore::isSuspended() const
{
    std::lock_guard lock(m_mutex);
    return m_suspended;
}

void OperationQueueCore::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(m_mutex);
        m_maxCount = count > 0 ? count : -1;
        m_pool.setMaxThreadCount(effectiveLimit());
    }
    schedule();
}

int OperationQueueCore::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxCount;
}

void OperationQueueCore::setName(const QString &name)
{
    std::lock_guard lock(m_mutex);
    m_name = name;
    m_pool.setObjectName(name);
}

QString OperationQueueCore::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

} // namespace detail

OperationQueue::OperationQueue()
    : m_core(std::make_shared<detail::OperationQueueCore>())
{
}

OperationQueue::~OperationQueue()
{
    m_core->shutDown();
}

bool OperationQueue::addOperation(const std::shared_ptr<Operation> &operation)
{
    return m_core->add(operation);
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> block)
{
    auto operation = std::make_shared<BlockOperation>(std::move(block));
    return m_core->add(operation) ? operation : nullptr;
}

void OperationQueue::cancelAllOperations()
{
    for (const auto &operation : m_core->operations())
        operation->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished() const
{
    m_core->waitUntilEmpty();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    return m_core->operations();
}

int OperationQueue::operationCount() const
{
    return m_core->operationCount();
}

int OperationQueue::executingOperationCount() const
{
    const auto operations = m_core->operations();
    return int(std::count_if(operations.begin(), operations.end(),
                             [](const std::shared_ptr<Operation> &operation) { return operation->isExecuting(); }));
}

void OperationQueue::setSuspended(bool suspended)
{
    m_core->setSuspended(suspended);
}

bool OperationQueue::isSuspended() const
{
    return m_core->isSuspended();
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    m_core->setMaxConcurrentOperationCount(count);
}

int OperationQueue::maxConcurrentOperationCount() const
{
    const int count = m_core->maxConcurrentOperationCount();
    return count > 0 ? count : kDefaultMaxConcurrentOperationCount;
}

void OperationQueue::setName(const QString &name)
{
    m_core->setName(name);
}

QString OperationQueue::name() const
{
    return m_core->name();
}

} // namespace mirvo
