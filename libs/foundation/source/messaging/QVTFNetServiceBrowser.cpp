/*
 * Watches for DNS-SD services of one type and reports those that appear or vanish.
 * searchForServices() starts an Avahi browser, whose callback leads to changed(), which emits the
 * signals from the event loop. Stopping or starting a new search changes m_browser, and events
 * queued for the old one are then dropped.
 */
#include "messaging/QVTFNetServiceBrowser.h"

#include "messaging/QVTFNetService.h"

#include <avahi-client/lookup.h>

#include <QTimer>

struct QVTFNetServiceBrowserCallbacks
{
    static void browser(AvahiServiceBrowser *browser, AvahiIfIndex interface, AvahiProtocol, AvahiBrowserEvent event,
                        const char *name, const char *type, const char *domain, AvahiLookupResultFlags,
                        void *userdata)
    {
        auto *self = static_cast<QVTFNetServiceBrowser *>(userdata);
        // Copies the strings into QStrings, as Avahi's are valid only during the callback.
        self->changed(browser, int(event), int(interface), QString::fromUtf8(name ? name : ""),
                      QString::fromUtf8(type ? type : ""), QString::fromUtf8(domain ? domain : ""));
    }
};

QVTFNetServiceBrowser::QVTFNetServiceBrowser(QObject *parent)
    : QObject(parent)
{
}

QVTFNetServiceBrowser::~QVTFNetServiceBrowser()
{
    stop();
}

bool QVTFNetServiceBrowser::searchForServices(const QString &type, const QString &domain)
{
    // One search at a time: a new one ends the previous, even if it then fails to start.
    stop();
    m_client = qvtfNewAvahiClient(nullptr);
    if (!m_client)
        return false;
    const QByteArray avahiType = qvtfAvahiServiceType(type);
    const QByteArray avahiDomain = qvtfAvahiDomain(domain);
    m_browser = avahi_service_browser_new(m_client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, avahiType.constData(),
                                          avahiDomain.isEmpty() ? nullptr : avahiDomain.constData(),
                                          AvahiLookupFlags(0), &QVTFNetServiceBrowserCallbacks::browser, this);
    if (!m_browser) {
        m_client.reset();
        return false;
    }
    return true;
}

void QVTFNetServiceBrowser::stop()
{
    if (m_browser) {
        // Freed before the client, which would otherwise free the browser itself and leave
        // m_browser dangling.
        avahi_service_browser_free(m_browser);
        m_browser = nullptr;
    }
    m_client.reset();
}

void QVTFNetServiceBrowser::changed(AvahiServiceBrowser *browser, int event, int interfaceIndex, const QString &name,
                                    const QString &type, const QString &domain)
{
    // Avahi also sends events that name no service, such as the end of the cached entries.
    if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
        return;
    // Reported from the event loop, never inside Avahi's own dispatch.
    QTimer::singleShot(0, this, [this, browser, event, interfaceIndex, name, type, domain] {
        if (m_browser != browser)
            return;
        // Has no parent and is not kept here, so it passes to the receiver. A removal brings a new
        // object too, which matches the found one by isSameService() and not by pointer.
        auto *service = new QVTFNetService(domain, type, name, interfaceIndex);
        if (event == AVAHI_BROWSER_NEW)
            Q_EMIT didFindService(service, false);
        else
            Q_EMIT didRemoveService(service, false);
    });
}
