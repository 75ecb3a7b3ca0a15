/*
 * Registers observers by name, sender and owner, and passes posted notifications to a shared
 * ObserverList that does the matching, locking and delivery. Registrations end either through a
 * token or through their owner's address.
 */
#include "notifications/NotificationCenter.h"

#include "runloop/ThreadCalls.h"

namespace mirvo {

// The list must be held by a shared_ptr, because the tokens it hands out refer to it through
// weak_from_this.
NotificationCenter::NotificationCenter()
    : m_observers(std::make_shared<List>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Never destroyed: observers in other static objects may still remove
    // themselves while the process exits.
    static NotificationCenter *center = new NotificationCenter;
    return *center;
}

ObserverToken NotificationCenter::addObserver(const QString &name, const void *object, Handler handler)
{
    return m_observers->addWithToken(Key{name, object, nullptr}, nullptr, std::move(handler));
}

ObserverToken NotificationCenter::addObserver(const QString &name, const void *object, QObject *context,
                                              Handler handler)
{
    return m_observers->addWithToken(Key{name, object, nullptr}, context, std::move(handler));
}

// Returns no token, so the registration stays until removeObserver is called with this owner;
// destroying the owner does not end it.
void NotificationCenter::addObserver(const void *owner, const QString &name, const void *object, Handler handler)
{
    m_observers->add(Key{name, object, owner}, nullptr, std::move(handler));
}

void NotificationCenter::addObserver(const void *owner, const QString &name, const void *object, QObject *context,
                                     Handler handler)
{
    m_observers->add(Key{name, object, owner}, context, std::move(handler));
}

void NotificationCenter::removeObserver(ObserverToken &token)
{
    // The token knows its own list, so this also works for a token from another center.
    token.reset();
}

void NotificationCenter::removeObserver(const void *owner, const QString &name, const void *object)
{
    // Token registrations are stored with a null owner, so without this check a null owner would
    // remove them.
    if (!owner)
        return;
    // The predicate runs under the list's lock and must not call back into the center.
    m_observers->removeIf([&](quint64, const Key &key) {
        return key.owner == owner && (name.isEmpty() || key.name == name) && (!object || key.object == object);
    });
}

void NotificationCenter::postNotification(const Notification &notification) const
{
    m_observers->post(notification);
}

void NotificationCenter::postNotificationName(const QString &name, const void *object,
                                              const QVariantMap &userInfo) const
{
    m_observers->post(Notification{name, object, userInfo});
}

void NotificationCenter::postNotificationOnMainThread(const Notification &notification, bool waitUntilDone) const
{
    // The list is shared so a center destroyed before a queued post runs
    // does not leave it dangling.
    std::shared_ptr<List> observers = m_observers;
    performOnMainThread([observers, notification] { observers->post(notification); }, waitUntilDone);
}

bool NotificationCenter::hasObservers() const
{
    // Observers whose context object is gone still count until they are removed.
    return !m_observers->isEmpty();
}

} // namespace mirvo
