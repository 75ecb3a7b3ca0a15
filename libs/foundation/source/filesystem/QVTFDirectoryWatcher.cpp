#include "QVTFDirectoryWatcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaObject>

QVTFDirectoryWatcher::QVTFDirectoryWatcher()
    : m_self(std::make_shared<QVTFDirectoryWatcher *>(this))
{
}

QVTFDirectoryWatcher::~QVTFDirectoryWatcher()
{
    invalidate();
    *m_self = nullptr;
}

std::unique_ptr<QVTFDirectoryWatcher> QVTFDirectoryWatcher::watchFolderWithPath(const QString &path,
                                                                                QObject *target, Action action)
{
    if (!target || path.isEmpty() || !action)
        return nullptr;
    auto watcher = std::make_unique<QVTFDirectoryWatcher>();
    if (!watcher->startMonitoringDirectory(path))
        return nullptr;
    watcher->setTarget(target);
    watcher->setAction(std::move(action));
    return watcher;
}

bool QVTFDirectoryWatcher::startMonitoringDirectory(const QString &path)
{
    if (m_watcher || path.isEmpty() || !QFileInfo(path).isDir())
        return false;

    auto watcher = std::make_unique<QFileSystemWatcher>();
    if (!watcher->addPath(path))
        return false;
    QObject::connect(watcher.get(), &QFileSystemWatcher::directoryChanged, watcher.get(),
                     [this](const QString &) { folderChanged(); });
    m_watcher = std::move(watcher);
    m_path = path;
    return true;
}

void QVTFDirectoryWatcher::invalidate()
{
    if (m_watcher) {
        m_watcher->disconnect();
        if (m_delivering > 0)
            m_watcher.release()->deleteLater(); // the target may stop us from inside the action
        else
            m_watcher.reset();
    }
    m_path.clear();
    m_deliveryPending = false;
}

// Changes are collected until the event loop turns, then reported once, as
// a kernel event that is cleared when it is delivered.
void QVTFDirectoryWatcher::folderChanged()
{
    if (m_deliveryPending)
        return;
    m_deliveryPending = true;
    // Destroying the file-system watcher drops the call; the token covers a
    // watcher that goes while its file-system watcher waits for deletion.
    QMetaObject::invokeMethod(
        m_watcher.get(),
        [self = std::weak_ptr<QVTFDirectoryWatcher *>(m_self)] {
            if (const auto alive = self.lock(); alive && *alive)
                (*alive)->deliver();
        },
        Qt::QueuedConnection);
}

void QVTFDirectoryWatcher::deliver()
{
    if (!m_deliveryPending)
        return; // invalidated since
    m_deliveryPending = false;
    if (!m_target || !m_action)
        return;
    // The action may invalidate or even destroy this watcher.
    const Action action = m_action;
    const std::weak_ptr<QVTFDirectoryWatcher *> self = m_self;
    ++m_delivering;
    action(m_target.data(), this);
    if (const auto alive = self.lock(); alive && *alive)
        --m_delivering;
}
