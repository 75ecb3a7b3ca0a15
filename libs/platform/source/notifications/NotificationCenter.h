#pragma once

#include "notifications/ObserverList.h"
#include "notifications/ObserverToken.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QObject;

namespace mirvo {

// One announcement: a name, the identity of whoever sent it (compared by
// address only, never dereferenced by the center) and optional details.
struct Notification
{
    QString name;
    const void *object = nullptr;
    QVariantMap userInfo;
};

// Synchronous, in-process notifications. Observers are called on the posting
// thread, in the order they registered; an observer registered with a
// context object is called on that object's thread instead. An empty name
// or a null object in a registration matches any.
//
// Observers are removed by their token (RAII) or, when registered with an
// owner, by that owner. No lock is held while an observer runs.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    static NotificationCenter &defaultCenter();

    // Registration kept alive by the returned token.
    [[nodiscard]] ObserverToken addObserver(const QString &name, const void *object, Handler handler);
    [[nodiscard]] ObserverToken addObserver(const QString &name, const void *object, QObject *context,
                                            Handler handler);

    // Registration owned by `owner`, removed with removeObserver(owner, ...).
    void addObserver(const void *owner, const QString &name, const void *object, Handler handler);
    void addObserver(const void *owner, const QString &name, const void *object, QObject *context,
                     Handler handler);

    void removeObserver(ObserverToken &token);
    // Every registration of the owner, narrowed by name and object when given.
    void removeObserver(const void *owner, const QString &name = QString(), const void *object = nullptr);

    void postNotification(const Notification &notification) const;
    void postNotificationName(const QString &name, const void *object = nullptr,
                              const QVariantMap &userInfo = QVariantMap()) const;

    // Posts on the main thread; with waitUntilDone the caller blocks until
    // every direct observer has run. Posting from the main thread is direct.
    void postNotificationOnMainThread(const Notification &notification, bool waitUntilDone) const;

    bool hasObservers() const;

private:
    struct Key
    {
        QString name;
        const void *object = nullptr;
        const void *owner = nullptr;
        bool matches(const Notification &notification) const
        {
            return (name.isEmpty() || name == notification.name)
                && (!object || object == notification.object);
        }
    };
    using List = detail::ObserverList<Key, Notification>;

    std::shared_ptr<List> m_observers;
};

} // namespace mirvo
