#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QFileSystemWatcher;

// Reports changes of a folder's entries (files added, removed, renamed) to a
// target, on the event loop of the thread that started watching. Changes
// that happen before that loop turns are reported once.
//
// The target is not owned; a target that is destroyed is simply not called.
// A watcher must be started, used and destroyed on one thread.
class QVTFDirectoryWatcher
{
public:
    // Sent to the target with the watcher that fired.
    using Action = std::function<void(QObject *target, QVTFDirectoryWatcher *watcher)>;

    // A new watcher watches nothing and has no target or action.
    QVTFDirectoryWatcher();
    ~QVTFDirectoryWatcher(); // invalidates
    QVTFDirectoryWatcher(const QVTFDirectoryWatcher &) = delete;
    QVTFDirectoryWatcher &operator=(const QVTFDirectoryWatcher &) = delete;

    // A started watcher on the folder at `path`, or null when the target,
    // the path or the action is missing, or the folder cannot be watched
    // (it does not exist, or is not a folder).
    static std::unique_ptr<QVTFDirectoryWatcher> watchFolderWithPath(const QString &path, QObject *target,
                                                                     Action action);
    template <typename T>
    static std::unique_ptr<QVTFDirectoryWatcher> watchFolderWithPath(const QString &path, T *target,
                                                                     void (T::*method)(QVTFDirectoryWatcher *))
    {
        if (!method)
            return nullptr;
        return watchFolderWithPath(path, target, [method](QObject *receiver, QVTFDirectoryWatcher *watcher) {
            (static_cast<T *>(receiver)->*method)(watcher);
        });
    }

    // Starts watching the folder; only a watcher that watches nothing yet
    // can start. False when it is already watching or the folder cannot be
    // watched.
    bool startMonitoringDirectory(const QString &path);

    // Stops watching. Safe to call more than once.
    void invalidate();

    bool isWatching() const { return m_watcher != nullptr; }
    QString path() const { return m_path; }

    QObject *target() const { return m_target.data(); }
    void setTarget(QObject *target) { m_target = target; }
    const Action &action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }

private:
    void folderChanged();
    void deliver();

    QPointer<QObject> m_target;
    Action m_action;
    QString m_path;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    bool m_deliveryPending = false;
    int m_delivering = 0;
    // Lets a queued delivery find out that this watcher is gone.
    std::shared_ptr<QVTFDirectoryWatcher *> m_self;
};
