#pragma once

#include "notifications/ObserverToken.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace mirvo::detail {

quint64 nextObserverId();

// A thread-safe list of observers, called in registration order. Posting
// takes a snapshot under the lock and calls out without it, so handlers may
// add or remove observers (themselves included) and other threads may post
// at the same time. An observer removed during a delivery is not called by
// the rest of that delivery; a call already running on another thread is
// not waited for (waiting could deadlock against that thread).
//
// Key decides which payloads an observer wants: bool Key::matches(const Payload &).
template <typename Key, typename Payload>
class ObserverList final : public ObserverRemover,
                           public std::enable_shared_from_this<ObserverList<Key, Payload>>
{
public:
    using Handler = std::function<void(const Payload &)>;

    // With a context, the handler runs on the context's thread: directly when
    // posted there, otherwise queued onto its event loop. A context that is
    // gone by then gets nothing.
    quint64 add(Key key, QObject *context, Handler handler)
    {
        auto entry = std::make_shared<Entry>();
        entry->id = nextObserverId();
        entry->key = std::move(key);
        entry->handler = std::move(handler);
        entry->hasContext = context != nullptr;
        entry->context = context;
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
        return entry->id;
    }

    ObserverToken addWithToken(Key key, QObject *context, Handler handler)
    {
        const quint64 id = add(std::move(key), context, std::move(handler));
        return ObserverToken(this->weak_from_this(), id);
    }

    void removeObserver(quint64 id) override
    {
        removeIf([id](quint64 entryId, const Key &) { return entryId == id; });
    }

    // Removes every observer for which pred(id, key) holds.
    template <typename Pred>
    void removeIf(Pred pred)
    {
        // Handlers are destroyed after the lock is let go: what they capture
        // (tokens, say) may call back into this list as it goes.
        std::vector<std::shared_ptr<Entry>> removed;
        std::lock_guard lock(m_mutex);
        std::erase_if(m_entries, [&](const std::shared_ptr<Entry> &entry) {
            if (!pred(entry->id, entry->key))
                return false;
            entry->removed.store(true);
            removed.push_back(entry);
            return true;
        });
    }

    void post(const Payload &payload) const
    {
        std::vector<std::shared_ptr<Entry>> targets;
        {
            std::lock_guard lock(m_mutex);
            targets.reserve(m_entries.size());
            for (const auto &entry : m_entries) {
                if (entry->key.matches(payload))
                    targets.push_back(entry);
            }
        }
        for (const auto &entry : targets)
            deliver(entry, payload);
    }

    bool isEmpty() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.empty();
    }

    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

private:
    struct Entry
    {
        quint64 id = 0;
        Key key;
        Handler handler;
        bool hasContext = false;
        QPointer<QObject> context;
        std::atomic<bool> removed{false};
    };

    static void deliver(const std::shared_ptr<Entry> &entry, const Payload &payload)
    {
        if (entry->removed.load())
            return;
        if (!entry->hasContext) {
            entry->handler(payload);
            return;
        }
        QObject *context = entry->context.data();
        if (!context)
            return;
        if (context->thread() == QThread::currentThread()) {
            entry->handler(payload);
            return;
        }
        QMetaObject::invokeMethod(
            context,
            [entry, payload] {
                if (!entry->removed.load())
                    entry->handler(payload);
            },
            Qt::QueuedConnection);
    }

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace mirvo::detail
