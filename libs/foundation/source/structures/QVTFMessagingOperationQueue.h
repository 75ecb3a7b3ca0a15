#pragma once

#include "runloop/Operation.h"
#include "runloop/OperationQueue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QThread;

// An operation queue that tells a target, through a callback, when each of
// its operations has ended, always on one thread: the target thread (by
// default the thread that made the queue), which must run a Qt event loop.
// Each callback runs at most once, whether the operation finished, was
// cancelled, or was cancelled with all other operations of its target.
//
// Two callback forms:
// - CompletionCallback(operation, completed, contextInfo): called once, with
//   completed = false for a cancelled operation;
// - FinishCallback(operation, contextInfo): the older form, called only
//   for an operation that finished without being cancelled.
//
// Targets are identities (never dereferenced, never kept alive) and
// contextInfo is passed through untouched. A target that may go away before
// its operations end calls cancelAllOperationsForTarget() first. Pending
// callbacks keep the queue's bookkeeping alive past the queue itself;
// destroying the queue cancels what has not started and waits for what runs.
//
// Suspension is counted: suspendQueue() and resumeQueue() pair up, and the
// handlers given to suspendQueue() run once no operation is executing.
class QVTFMessagingOperationQueue
{
public:
    using CompletionCallback =
        std::function<void(const std::shared_ptr<mirvo::Operation> &operation, bool completed, void *contextInfo)>;
    using FinishCallback = std::function<void(const std::shared_ptr<mirvo::Operation> &operation, void *contextInfo)>;
    using SuspensionHandler = std::function<void()>;

    QVTFMessagingOperationQueue();
    // A null thread means the current one.
    explicit QVTFMessagingOperationQueue(QThread *targetThread);
    ~QVTFMessagingOperationQueue();
    QVTFMessagingOperationQueue(const QVTFMessagingOperationQueue &) = delete;
    QVTFMessagingOperationQueue &operator=(const QVTFMessagingOperationQueue &) = delete;

    QThread *targetThread() const;

    // A null operation is ignored. Without a target or a callback the
    // operation simply runs.
    void addOperation(const std::shared_ptr<mirvo::Operation> &operation, const void *target,
                      CompletionCallback callback, void *contextInfo);
    void addOperation(const std::shared_ptr<mirvo::Operation> &operation, const void *target,
                      FinishCallback callback, void *contextInfo);
    void addOperation(const std::shared_ptr<mirvo::Operation> &operation);

    // Cancels the target's operations and ends them at once (a completion
    // callback hears completed = false; a finish callback hears nothing).
    // Operations already running go on but call back no more. To be called
    // on the target thread.
    void cancelAllOperationsForTarget(const void *target);

    void suspendQueue(SuspensionHandler handler = {});
    void resumeQueue();
    // The platform switch is refused on this queue (an assertion failure):
    // suspension must go through suspendQueue() so that it is counted.
    void setSuspended(bool suspended);
    bool isSuspended() const;
    std::int64_t suspendCount() const;

    // True while any operation of the queue is executing (queued ones do
    // not count).
    bool isQueueBusy() const;

    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished() const;
    std::vector<std::shared_ptr<mirvo::Operation>> operations() const;
    int operationCount() const;
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    void setName(const QString &name);
    QString name() const;

private:
    class Core;
    template <typename Callback>
    void addWithCallback(const std::shared_ptr<mirvo::Operation> &operation, const void *target, Callback callback,
                         void *contextInfo);

    std::unique_ptr<mirvo::OperationQueue> m_queue;
    std::shared_ptr<Core> m_core;
};
