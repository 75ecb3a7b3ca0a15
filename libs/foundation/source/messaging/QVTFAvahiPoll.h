#pragma once

#include <QString>

#include <memory>

struct AvahiClient;
struct AvahiPoll;

// The Avahi main-loop interface served by the Qt event loop of the calling
// thread: watches become socket notifiers, timeouts single-shot timers. All
// Avahi callbacks therefore arrive on the thread that made the client.
const AvahiPoll *qvtfAvahiQtPoll();

// One connection to the Avahi daemon, made on the calling thread. Null
// when no daemon answers (DNS-SD is then simply unavailable).
struct QVTFAvahiClientDeleter
{
    void operator()(AvahiClient *client) const;
};
using QVTFAvahiClientPointer = std::unique_ptr<AvahiClient, QVTFAvahiClientDeleter>;
QVTFAvahiClientPointer qvtfNewAvahiClient(int *avahiError);

// Avahi's names of a service type and domain: no trailing dot, and no
// domain (null) for the default one.
QByteArray qvtfAvahiServiceType(const QString &type);
QByteArray qvtfAvahiDomain(const QString &domain);
