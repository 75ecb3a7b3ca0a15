#pragma once

#include "runloop/Operation.h"

#include <QString>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <vector>

namespace mirvo::detail {

// The shared state of one queue. Operations hold it weakly, so a dependency
// finishing in another queue can still ask this one to start what became
// ready, and a queue that is gone is simply not asked.
class OperationQueueCore : public std::enable_shared_from_this<OperationQueueCore>
{
public:
    OperationQueueCore();
    ~OperationQueueCore();

    bool add(const std::shared_ptr<Operation> &operation);
    // Starts as many ready operations as the limit allows.
    void schedule();
    void waitUntilEmpty() const;
    // Cancels everything, lets the cancelled ones drain and waits for the rest.
    void shutDown();

    std::vector<std::shared_ptr<Operation>> operations() const;
    int operationCount() const;

    void setSuspended(bool suspended);
    bool isSuspended() const;
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    void setName(const QString &name);
    QString name() const;

private:
    void operationDone(Operation *operation);
    int effectiveLimit() const;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Operation>> m_operations;
    int m_dispatched = 0;
    int m_maxCount = -1;
    bool m_suspended = false;
    bool m_closing = false;
    QString m_name;
    QThreadPool m_pool;
};

} // namespace mirvo::detail
