#pragma once

#include "notifications/ObserverList.h"
#include "notifications/ObserverToken.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;

namespace mirvo {

namespace detail {
class OperationQueueCore;
}

enum class OperationEvent { Cancelled, Executing, Finished };

// A unit of work for an OperationQueue, always held by shared_ptr (make it
// with std::make_shared). Subclasses put the work in main() and check
// isCancelled() at sensible points; cancelling never interrupts by force.
//
// An operation is ready when every dependency has finished; a cancelled
// operation is ready at once and finishes without running main().
class Operation : public std::enable_shared_from_this<Operation>
{
public:
    using Observer = std::function<void(const std::shared_ptr<Operation> &)>;

    Operation();
    virtual ~Operation();
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;

    // Runs the operation on the calling thread, when it is outside a queue
    // and has not started yet.
    void start();
    void cancel();

    bool isCancelled() const { return m_cancelled.load(); }
    bool isExecuting() const { return m_state.load() == State::Executing; }
    bool isFinished() const { return m_state.load() == State::Finished; }
    bool isReady() const;

    // Refused (false) for itself, for a null operation, and for one that
    // already depends on this one, since such a cycle could never run.
    bool addDependency(const std::shared_ptr<Operation> &operation);
    void removeDependency(const std::shared_ptr<Operation> &operation);
    std::vector<std::shared_ptr<Operation>> dependencies() const;

    // Runs on the thread that finished the operation, after the Finished
    // observers.
    void setCompletionBlock(std::function<void()> block);

    // Called when the operation reaches `event`: on the thread that caused it
    // (the worker, or whoever cancelled) or, with a context, on the
    // context's thread. Observers registered after the event are not called.
    [[nodiscard]] ObserverToken addObserver(OperationEvent event, QObject *context, Observer observer);

    // Blocks until the operation has finished, asleep until then but for
    // the blocking calls aimed at this thread, which it serves, so an
    // operation that waits on it cannot deadlock.
    void waitUntilFinished() const;

    QString name() const;
    void setName(const QString &name);

protected:
    virtual void main() = 0;

private:
    friend class detail::OperationQueueCore;
    enum class State { Pending, Executing, Finished };

    struct Change
    {
        std::shared_ptr<Operation> operation;
        OperationEvent event;
    };
    struct ObserverKey
    {
        OperationEvent event;
        bool matches(const Change &change) const { return change.event == event; }
    };

    // The queue hands out each operation once.
    bool claimForQueue(const std::shared_ptr<detail::OperationQueueCore> &queue);
    bool claimDispatch();
    void run();
    void notify(OperationEvent event);
    bool dependsOn(const Operation *operation) const;
    void dependencyFinished();

    std::atomic<bool> m_cancelled{false};
    std::atomic<State> m_state{State::Pending};
    std::atomic<bool> m_dispatched{false};
    std::atomic<bool> m_enqueued{false};

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Operation>> m_dependencies;
    std::vector<std::weak_ptr<Operation>> m_dependents;
    std::weak_ptr<detail::OperationQueueCore> m_queue;
    std::function<void()> m_completionBlock;
    QString m_name;

    std::shared_ptr<detail::ObserverList<ObserverKey, Change>> m_observers;
};

// An operation whose work is a function. The function may take the
// operation itself, to look at isCancelled() while it works.
class BlockOperation : public Operation
{
public:
    explicit BlockOperation(std::function<void()> block);
    explicit BlockOperation(std::function<void(Operation &)> block);

protected:
    void main() override;

private:
    std::function<void(Operation &)> m_block;
};

} // namespace mirvo
