#include "QVTFThreading.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>
#include <optional>
#include <vector>

namespace {

using ReleaseList = std::vector<std::shared_ptr<const void>>;

// The queue exists exactly while a drain is scheduled.
struct ReleaseQueue
{
    std::mutex lock;
    std::optional<ReleaseList> objectsToRelease;
    bool postRoutineInstalled = false;
};

ReleaseQueue &releaseQueue()
{
    // Never destroyed: references still queued at exit are released by the
    // application's post routine, never by static destruction.
    static auto *queue = new ReleaseQueue;
    return *queue;
}

void drainAtApplicationExit()
{
    ReleaseQueue &queue = releaseQueue();
    {
        const std::lock_guard guard(queue.lock);
        queue.postRoutineInstalled = false;
    }
    // Destructors may hand further objects over; no event loop is left to
    // drain them, so keep going until the queue stays empty.
    while (qvtfObjectsToReleaseCount() > 0)
        qvtfReleaseObjects();
}

void releaseInOrder(ReleaseList &objects)
{
    for (auto &object : objects)
        object.reset();
}

} // namespace

void qvtfAddObjectToRelease(std::shared_ptr<const void> object)
{
    if (!object)
        return;

    ReleaseQueue &queue = releaseQueue();
    QCoreApplication *application = QCoreApplication::instance();
    bool scheduleDrain = false;
    {
        const std::lock_guard guard(queue.lock);
        if (!queue.objectsToRelease) {
            queue.objectsToRelease.emplace();
            scheduleDrain = true;
        }
        queue.objectsToRelease->push_back(std::move(object));
        if (application && !queue.postRoutineInstalled) {
            queue.postRoutineInstalled = true;
            qAddPostRoutine(drainAtApplicationExit);
        }
    }

    if (!scheduleDrain)
        return;
    if (!application) {
        qvtfReleaseObjects();
        return;
    }
    // Always queued, also on the main thread: the release waits for the next
    // pass of the event loop.
    QMetaObject::invokeMethod(application, &qvtfReleaseObjects, Qt::QueuedConnection);
}

void qvtfReleaseObjects()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        // Only the main thread drains.
        QMetaObject::invokeMethod(application, &qvtfReleaseObjects, Qt::QueuedConnection);
        return;
    }

    ReleaseQueue &queue = releaseQueue();
    std::optional<ReleaseList> objects;
    {
        const std::lock_guard guard(queue.lock);
        objects.swap(queue.objectsToRelease);
    }
    // Released outside the lock: a destructor may hand further objects over.
    if (objects)
        releaseInOrder(*objects);
}

std::size_t qvtfObjectsToReleaseCount()
{
    ReleaseQueue &queue = releaseQueue();
    const std::lock_guard guard(queue.lock);
    return queue.objectsToRelease ? queue.objectsToRelease->size() : 0;
}
