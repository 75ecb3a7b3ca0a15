#pragma once

#include "runloop/Operation.h"

#include <functional>
#include <memory>
#include <vector>

namespace mirvo {

namespace detail {
class OperationQueueCore;
}

// Runs operations on worker threads of its own pool, as many at a time as
// maxConcurrentOperationCount allows, each once its dependencies (in this
// queue or another) have finished. Operations are started in the order they
// were added among those that are ready.
//
// Destroying the queue cancels what has not started and waits for what is
// running; blocking calls of those operations onto the destroying thread
// are served meanwhile, so that wait cannot deadlock.
class OperationQueue
{
public:
    // The platform's "as many as the system sees fit".
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    // Refused (false) for a null operation and one already given to a queue
    // or started.
    bool addOperation(const std::shared_ptr<Operation> &operation);
    std::shared_ptr<Operation> addOperation(std::function<void()> block);

    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished() const;

    // Operations given to the queue that have not finished yet.
    std::vector<std::shared_ptr<Operation>> operations() const;
    int operationCount() const;
    // Operations running now.
    int executingOperationCount() const;

    // A suspended queue starts nothing new; running operations go on.
    void setSuspended(bool suspended);
    bool isSuspended() const;

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    void setName(const QString &name);
    QString name() const;

private:
    std::shared_ptr<detail::OperationQueueCore> m_core;
};

} // namespace mirvo
