/*
 * Carries an operation from Pending through Executing to Finished, or straight to Finished when it
 * was cancelled before running. Either start() or a queue claims it through an atomic flag, and
 * run() then does the work and announces the result. Finishing, cancelling and removing a
 * dependency make the queues concerned look again for ready operations. The mutex guards the
 * dependency lists, queue link, completion block and name, while the state and flags are atomics
 * that can be read without it.
 */
#include "runloop/Operation.h"

#include "runloop/OperationQueueCore.h"
#include "runloop/ThreadCalls.h"

#include <algorithm>

namespace mirvo {

Operation::Operation()
    : m_observers(std::make_shared<detail::ObserverList<ObserverKey, Change>>())
{
}

Operation::~Operation() = default;

void Operation::start()
{
    if (m_enqueued.load() || !claimDispatch())
        return;
    run();
}

void Operation::cancel()
{
    // The exchange lets only the first call through, so Cancelled is announced once; a finished
    // operation is left alone.
    if (isFinished() || m_cancelled.exchange(true))
        return;
    notify(OperationEvent::Cancelled);
    // A cancelled operation is ready at once; let its queue finish it.
    std::shared_ptr<detail::OperationQueueCore> queue;
    {
        // Only the pointer is fetched under the lock: schedule() calls isReady(), which may lock
        // this same mutex.
        std::lock_guard lock(m_mutex);
        queue = m_queue.lock();
    }
    if (queue)
        queue->schedule();
}

bool Operation::isReady() const
{
    if (isCancelled())
        return true;
    std::lock_guard lock(m_mutex);
    return std::all_of(m_dependencies.begin(), m_dependencies.end(),
                       [](const std::shared_ptr<Operation> &dependency) { return dependency->isFinished(); });
}

bool Operation::dependsOn(const Operation *operation) const
{
    // Walks the dependency graph one lock at a time, never nesting them.
    std::vector<std::shared_ptr<Operation>> pending = dependencies();
    // Operations reached by several paths are expanded once: if A needs B and C, and both need D,
    // D's dependencies are read a single time.
    std::vector<const Operation *> seen;
    while (!pending.empty()) {
        std::shared_ptr<Operation> next = std::move(pending.back());
        pending.pop_back();
        if (next.get() == operation)
            return true;
        if (std::find(seen.begin(), seen.end(), next.get()) != seen.end())
            continue;
        seen.push_back(next.get());
        std::vector<std::shared_ptr<Operation>> more = next->dependencies();
        pending.insert(pending.end(), more.begin(), more.end());
    }
    return false;
}

bool Operation::addDependency(const std::shared_ptr<Operation> &operation)
{
    // The last test keeps the graph free of cycles: if B already depends on A, making A depend on
    // B is refused.
    if (!operation || operation.get() == this || operation->dependsOn(this))
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_dependencies.begin(), m_dependencies.end(), operation) != m_dependencies.end())
            return true;
        m_dependencies.push_back(operation);
    }
    {
        std::lock_guard lock(operation->m_mutex);
        operation->m_dependents.push_back(weak_from_this());
    }
    // It may have finished before it knew of us.
    if (operation->isFinished())
        dependencyFinished();
    return true;
}

void Operation::removeDependency(const std::shared_ptr<Operation> &operation)
{
    if (!operation)
        return;
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_dependencies, operation);
    }
    {
        std::lock_guard lock(operation->m_mutex);
        // Entries whose operation is gone are swept out along with this one.
        std::erase_if(operation->m_dependents, [this](const std::weak_ptr<Operation> &dependent) {
            const auto locked = dependent.lock();
            return !locked || locked.get() == this;
        });
    }
    // Losing a dependency can make this operation ready just as a finished one does, so its queue
    // is asked again.
    dependencyFinished();
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const
{
    std::lock_guard lock(m_mutex);
    return m_dependencies;
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_completionBlock = std::move(block);
}

ObserverToken Operation::addObserver(OperationEvent event, QObject *context, Observer observer)
{
    if (!observer)
        return {};
    return m_observers->addWithToken(ObserverKey{event}, context,
                                     [observer = std::move(observer)](const Change &change) {
                                         observer(change.operation);
                                     });
}

void Operation::waitUntilFinished() const
{
    waitServingBlockingCalls([this] { return m_state.load() == State::Finished; });
}

QString Operation::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void Operation::setName(const QString &name)
{
    std::lock_guard lock(m_mutex);
    m_name = name;
}

// The enqueued flag is never cleared, so an operation belongs to one queue at most and start()
// ignores it from then on.
bool Operation::claimForQueue(const std::shared_ptr<detail::OperationQueueCore> &queue)
{
    if (m_dispatched.load() || m_enqueued.exchange(true))
        return false;
    std::lock_guard lock(m_mutex);
    m_queue = queue;
    return true;
}

bool Operation::claimDispatch()
{
    // The exchange returns the earlier value, so just one of several racing callers gets true.
    return !m_dispatched.exchange(true);
}

void Operation::run()
{
    // Cancelling is looked at once here; a cancelled operation skips main() but still goes through
    // everything below, which releases its dependents.
    if (!isCancelled()) {
        m_state.store(State::Executing);
        notify(OperationEvent::Executing);
        main();
    }
    std::function<void()> completion;
    std::vector<std::weak_ptr<Operation>> dependents;
    {
        // Finished is stored and the dependents are copied under one lock. A dependent added
        // earlier is in the copy; one added later sees isFinished() in addDependency() and asks
        // its own queue.
        std::lock_guard lock(m_mutex);
        m_state.store(State::Finished);
        completion = std::move(m_completionBlock);
        m_completionBlock = nullptr;
        dependents = m_dependents;
    }
    // Comes after the state is stored, since waiters test it on waking. They may return before the
    // observers and the completion block have run.
    notifyBlockingWaiters();
    notify(OperationEvent::Finished);
    if (completion)
        completion();
    for (const auto &weakDependent : dependents) {
        if (auto dependent = weakDependent.lock())
            dependent->dependencyFinished();
    }
}

void Operation::notify(OperationEvent event)
{
    // Gives a null pointer when no shared_ptr owns the operation, where shared_from_this() would
    // throw.
    m_observers->post(Change{weak_from_this().lock(), event});
}

void Operation::dependencyFinished()
{
    std::shared_ptr<detail::OperationQueueCore> queue;
    {
        // Released before schedule(), which takes the queue's lock first and the operation's
        // second; holding this one would reverse that order.
        std::lock_guard lock(m_mutex);
        queue = m_queue.lock();
    }
    if (queue)
        queue->schedule();
}

BlockOperation::BlockOperation(std::function<void()> block)
{
    // An empty function is not wrapped, as the wrapper would look callable and throw when run;
    // main() then simply does nothing.
    if (block)
        m_block = [block = std::move(block)](Operation &) { block(); };
}

BlockOperation::BlockOperation(std::function<void(Operation &)> block)
    : m_block(std::move(block))
{
}

void BlockOperation::main()
{
    if (m_block)
        m_block(*this);
}

} // namespace mirvo
