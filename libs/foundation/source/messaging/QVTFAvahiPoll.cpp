/*
 * Runs the Avahi client library on a Qt event loop. Avahi calls the plain functions of one table
 * to create, change and free watches and timeouts; behind them stand QSocketNotifier and QTimer
 * objects whose signals call back into Avahi. The client factory hands that table to
 * avahi_client_new, and two helpers convert Qt strings to UTF-8 names. Notifiers and timers work
 * only on the thread that made them, so that thread needs a running event loop and must also free
 * the client.
 */
#include "messaging/QVTFAvahiPoll.h"

#include <avahi-client/client.h>
#include <avahi-common/timeval.h>
#include <avahi-common/watch.h>

#include <QSocketNotifier>
#include <QTimer>

struct AvahiWatch
{
    int fd = -1;
    AvahiWatchEvent wanted = AvahiWatchEvent(0);
    // Set just before a callback runs, so Avahi can ask for it from inside that callback.
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void *userdata = nullptr;
    QSocketNotifier *read = nullptr;
    QSocketNotifier *write = nullptr;
};

struct AvahiTimeout
{
    QTimer *timer = nullptr;
    AvahiTimeoutCallback callback = nullptr;
    void *userdata = nullptr;
};

namespace {

void dropNotifier(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    // Disabling and disconnecting silence the notifier at once, although the object itself lives
    // until the event loop deletes it.
    notifier->setEnabled(false);
    QObject::disconnect(notifier, nullptr, nullptr, nullptr);
    // It may be the one whose signal is being delivered right now.
    notifier->deleteLater();
    notifier = nullptr;
}

void fire(AvahiWatch *watch, AvahiWatchEvent event)
{
    watch->happened = event;
    // The callback may free the watch: touch nothing afterwards.
    watch->callback(watch, watch->fd, event, watch->userdata);
}

void applyEvents(AvahiWatch *watch, AvahiWatchEvent events)
{
    watch->wanted = events;
    // A notifier is made the first time its direction is wanted and afterwards only switched on or
    // off. Going from IN|OUT to IN keeps the write notifier, disabled, for the next request.
    if (events & AVAHI_WATCH_IN) {
        if (!watch->read) {
            watch->read = new QSocketNotifier(watch->fd, QSocketNotifier::Read);
            QObject::connect(watch->read, &QSocketNotifier::activated, [watch] { fire(watch, AVAHI_WATCH_IN); });
        }
        watch->read->setEnabled(true);
    } else if (watch->read) {
        watch->read->setEnabled(false);
    }
    if (events & AVAHI_WATCH_OUT) {
        if (!watch->write) {
            watch->write = new QSocketNotifier(watch->fd, QSocketNotifier::Write);
            QObject::connect(watch->write, &QSocketNotifier::activated, [watch] { fire(watch, AVAHI_WATCH_OUT); });
        }
        watch->write->setEnabled(true);
    } else if (watch->write) {
        watch->write->setEnabled(false);
    }
}

AvahiWatch *watchNew(const AvahiPoll *, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void *userdata)
{
    auto *watch = new AvahiWatch;
    watch->fd = fd;
    watch->callback = callback;
    watch->userdata = userdata;
    applyEvents(watch, events);
    return watch;
}

void watchUpdate(AvahiWatch *watch, AvahiWatchEvent events)
{
    applyEvents(watch, events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch *watch)
{
    return watch->happened;
}

void watchFree(AvahiWatch *watch)
{
    // Both notifiers must be disconnected before the delete, because their lambdas hold the raw
    // watch pointer.
    dropNotifier(watch->read);
    dropNotifier(watch->write);
    delete watch;
}

void armTimeout(AvahiTimeout *timeout, const struct timeval *when)
{
    // A null time disarms the timeout but keeps it, ready for a later update to arm it again.
    if (!when) {
        timeout->timer->stop();
        return;
    }
    // avahi_age is positive for instants in the past.
    const AvahiUsec age = avahi_age(when);
    // Microseconds are rounded up to milliseconds so the timer is not set short: 1500 µs ahead
    // gives an age of -1500 and a delay of 2 ms. A past instant gives 0, which fires on the next
    // pass of the event loop.
    const qint64 delay = age >= 0 ? 0 : qint64((-age + 999) / 1000);
    timeout->timer->start(int(std::min<qint64>(delay, std::numeric_limits<int>::max())));
}

AvahiTimeout *timeoutNew(const AvahiPoll *, const struct timeval *when, AvahiTimeoutCallback callback, void *userdata)
{
    auto *timeout = new AvahiTimeout;
    timeout->timer = new QTimer;
    timeout->timer->setSingleShot(true);
    timeout->callback = callback;
    timeout->userdata = userdata;
    QObject::connect(timeout->timer, &QTimer::timeout,
                     [timeout] { timeout->callback(timeout, timeout->userdata); });
    armTimeout(timeout, when);
    return timeout;
}

void timeoutUpdate(AvahiTimeout *timeout, const struct timeval *when)
{
    armTimeout(timeout, when);
}

void timeoutFree(AvahiTimeout *timeout)
{
    // Avahi may free a timeout from its own callback, while the timer is still emitting, so the
    // timer is deleted later. The struct can go now, as the lambda reads nothing from it after the
    // callback.
    timeout->timer->stop();
    QObject::disconnect(timeout->timer, nullptr, nullptr, nullptr);
    timeout->timer->deleteLater();
    delete timeout;
}

// The entries are positional and must follow the field order of AvahiPoll. The leading null is its
// userdata, which these functions do not need.
const AvahiPoll kQtPoll = {
    nullptr, watchNew, watchUpdate, watchGetEvents, watchFree, timeoutNew, timeoutUpdate, timeoutFree,
};

} // namespace

const AvahiPoll *qvtfAvahiQtPoll()
{
    return &kQtPoll;
}

void QVTFAvahiClientDeleter::operator()(AvahiClient *client) const
{
    if (client)
        avahi_client_free(client);
}

QVTFAvahiClientPointer qvtfNewAvahiClient(int *avahiError)
{
    int error = 0;
    // Without the NO_FAIL flag, creation fails when no daemon is running instead of waiting for
    // one.
    AvahiClient *client = avahi_client_new(qvtfAvahiQtPoll(), AvahiClientFlags(0), nullptr, nullptr, &error);
    if (avahiError)
        *avahiError = client ? 0 : error;
    return QVTFAvahiClientPointer(client);
}

// Strips every trailing dot, so "_http._tcp." and "_http._tcp.." both become "_http._tcp".
QByteArray qvtfAvahiServiceType(const QString &type)
{
    QByteArray bytes = type.toUtf8();
    while (bytes.endsWith('.'))
        bytes.chop(1);
    return bytes;
}

QByteArray qvtfAvahiDomain(const QString &domain)
{
    QByteArray bytes = domain.toUtf8();
    while (bytes.endsWith('.'))
        bytes.chop(1);
    return bytes;
}
