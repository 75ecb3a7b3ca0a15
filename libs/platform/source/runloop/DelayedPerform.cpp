/*
 * Defers functions on the calling thread's event loop by splitting each request in two: a registry
 * shared by all threads holds the action, while a single-shot timer carries only the request's
 * number. When the timer fires, it takes the action out of the registry and runs it, so cancelling
 * is just removing the entry. Cancelling and counting look only at entries made by the calling
 * thread, and a thread's remaining entries go when it finishes. One mutex guards the registry, and
 * actions run outside it.
 */
#include "runloop/DelayedPerform.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <map>
#include <mutex>

namespace mirvo {

namespace {

struct PerformRequest
{
    const void *target = nullptr;
    QString selector;
    QVariant argument;
    QThread *thread = nullptr;
    std::function<void()> action;
};

// Requests waiting for their timer. A cancelled request leaves its timer
// running; when it fires it finds nothing and does nothing.
class PerformRegistry
{
public:
    static PerformRegistry &instance()
    {
        // Never deleted, so threads that end during program exit can still reach it.
        static PerformRegistry *registry = new PerformRegistry;
        return *registry;
    }

    quint64 add(PerformRequest request)
    {
        std::lock_guard lock(m_mutex);
        // Numbers are not reused: when request 1 is cancelled and asked again as 2, timer 1 finds
        // nothing and only timer 2 runs an action.
        const quint64 id = ++m_lastId;
        m_requests.emplace(id, std::move(request));
        return id;
    }

    std::function<void()> take(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_requests.find(id);
        if (found == m_requests.end())
            return {};
        // Moved out so the caller runs it after the lock is released; the action may then schedule
        // or cancel without deadlocking.
        std::function<void()> action = std::move(found->second.action);
        m_requests.erase(found);
        return action;
    }

    template <typename Pred>
    void cancelIf(Pred pred)
    {
        // Actions are destroyed outside the lock: their captures may post,
        // schedule or cancel in turn.
        std::vector<std::function<void()>> dropped;
        {
            std::lock_guard lock(m_mutex);
            QThread *current = QThread::currentThread();
            for (auto it = m_requests.begin(); it != m_requests.end();) {
                if (it->second.thread == current && pred(it->second)) {
                    dropped.push_back(std::move(it->second.action));
                    it = m_requests.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    // A thread that ends takes its requests with it: their timers will
    // never fire.
    void dropThread(QThread *thread)
    {
        // Declared before the lock, so the actions are destroyed after it is released.
        std::vector<std::function<void()>> dropped;
        std::lock_guard lock(m_mutex);
        for (auto it = m_requests.begin(); it != m_requests.end();) {
            if (it->second.thread == thread) {
                dropped.push_back(std::move(it->second.action));
                it = m_requests.erase(it);
            } else {
                ++it;
            }
        }
    }

    int count(const void *target)
    {
        std::lock_guard lock(m_mutex);
        QThread *current = QThread::currentThread();
        // An entry is taken before its action runs, so a running action does not count itself.
        return int(std::count_if(m_requests.begin(), m_requests.end(), [&](const auto &entry) {
            return entry.second.thread == current && entry.second.target == target;
        }));
    }

private:
    std::mutex m_mutex;
    quint64 m_lastId = 0;
    std::map<quint64, PerformRequest> m_requests;
};

// Arguments are the same when they are of one type and equal: 1 and "1"
// are different requests.
bool sameArgument(const QVariant &a, const QVariant &b)
{
    // Two invalid arguments match each other; an invalid one matches no valid one.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.metaType() == b.metaType() && a == b;
}

} // namespace

void performAfterDelay(const void *target, const QString &selector, const QVariant &argument,
                       std::chrono::milliseconds delay, std::function<void()> action)
{
    if (!action)
        return;
    thread_local bool watchingThread = false;
    if (!watchingThread) {
        watchingThread = true;
        QThread *thread = QThread::currentThread();
        // Direct, so the cleanup runs on the ending thread itself; the QThread object usually
        // lives in another thread, and an automatic connection would queue the call there.
        QObject::connect(thread, &QThread::finished, thread,
                         [thread] { PerformRegistry::instance().dropThread(thread); }, Qt::DirectConnection);
    }
    const quint64 id = PerformRegistry::instance().add(
        PerformRequest{target, selector, argument, QThread::currentThread(), std::move(action)});
    // A negative delay counts as zero, and even then the action waits for the event loop instead
    // of running inside this call.
    QTimer::singleShot(std::max(delay, std::chrono::milliseconds(0)), Qt::PreciseTimer, [id] {
        if (std::function<void()> run = PerformRegistry::instance().take(id))
            run();
    });
}

void cancelPreviousPerformRequests(const void *target)
{
    PerformRegistry::instance().cancelIf([target](const PerformRequest &r) { return r.target == target; });
}

void cancelPreviousPerformRequests(const void *target, const QString &selector, const QVariant &argument)
{
    PerformRegistry::instance().cancelIf([&](const PerformRequest &r) {
        return r.target == target && r.selector == selector && sameArgument(r.argument, argument);
    });
}

int pendingPerformRequestCount(const void *target)
{
    return PerformRegistry::instance().count(target);
}

} // namespace mirvo
