/*
 * Turns the results of a network service search into an ordered list, signals and delegate calls.
 * Starting creates a QVTFNetServiceBrowser whose found and removed signals maintain the list; when
 * a listed service resolves, the factory makes a client that goes to the delegate. Services are
 * reparented to this object on arrival and released with deleteLater, so a pointer passed to the
 * delegate outlasts the call it came in.
 */
#include "messaging/QVTFMessageBrowser.h"

#include "messaging/QVTFMessageClient.h"
#include "messaging/QVTFMessageService.h"
#include "messaging/QVTFNetService.h"
#include "messaging/QVTFNetServiceBrowser.h"

QVTFMessageBrowser::QVTFMessageBrowser(const QString &identifier, ClientFactory clientClass, QObject *parent)
    : QObject(parent)
    , m_serviceIdentifyer(QVTFMessageService::serviceTypeForIdentifier(identifier))
    , m_clientClass(std::move(clientClass))
{
}

QVTFMessageBrowser::~QVTFMessageBrowser()
{
    stopBrowsing();
}

bool QVTFMessageBrowser::isBrowsing() const
{
    return m_browser != nullptr;
}

void QVTFMessageBrowser::startBrowsing()
{
    if (m_browser)
        return;
    m_browser = new QVTFNetServiceBrowser(this);
    connect(m_browser, &QVTFNetServiceBrowser::didFindService, this, &QVTFMessageBrowser::serviceFound);
    connect(m_browser, &QVTFNetServiceBrowser::didRemoveService, this, &QVTFMessageBrowser::serviceRemoved);
    m_browser->searchForServices(m_serviceIdentifyer, QString());
}

void QVTFMessageBrowser::stopBrowsing()
{
    if (m_browser) {
        m_browser->stop();
        // Cut off before the deferred deletion, so a late signal cannot add services after the
        // stop.
        disconnect(m_browser, nullptr, this, nullptr);
        m_browser->deleteLater();
        m_browser = nullptr;
    }
    // The member list is emptied first, so services() no longer shows objects that are about to
    // go.
    const QList<QVTFNetService *> services = std::exchange(m_services, {});
    for (QVTFNetService *service : services) {
        disconnect(service, nullptr, this, nullptr);
        service->deleteLater();
    }
}

void QVTFMessageBrowser::serviceFound(QVTFNetService *service, bool moreComing)
{
    service->setParent(this);
    connect(service, &QVTFNetService::didResolveAddress, this, [this, service] { serviceResolved(service); });
    m_services.append(service);
    Q_EMIT servicesInserted(int(m_services.size() - 1));
    if (m_delegate)
        m_delegate->messageBrowserDidAddService(this, service, moreComing);
}

void QVTFMessageBrowser::serviceRemoved(QVTFNetService *removed, bool moreComing)
{
    removed->setParent(this);
    const auto found = std::find_if(m_services.begin(), m_services.end(),
                                    [removed](const QVTFNetService *service) { return service->isSameService(*removed); });
    // The removal signal may bring a different object for the same service. The delegate is then
    // given the listed one, the pointer it knows from the add call, and the newcomer is discarded;
    // an unlisted service is reported as it came.
    QVTFNetService *reported = removed;
    if (found != m_services.end()) {
        reported = *found;
        disconnect(reported, nullptr, this, nullptr);
        const int index = int(found - m_services.begin());
        m_services.removeAt(index);
        Q_EMIT servicesRemoved(index);
        removed->deleteLater();
    }
    if (m_delegate)
        m_delegate->messageBrowserDidRemoveService(this, reported, moreComing);
    // Deferred, so the object is still valid for the delegate call above and until control returns
    // to the event loop.
    reported->deleteLater();
}

void QVTFMessageBrowser::serviceResolved(QVTFNetService *service)
{
    if (!m_clientClass)
        return;
    // Only the first resolved address makes a client; further addresses of the same service would
    // otherwise produce one each.
    disconnect(service, &QVTFNetService::didResolveAddress, this, nullptr);
    std::unique_ptr<QVTFMessageClient> client = m_clientClass(*service);
    if (m_delegate)
        m_delegate->messageBrowserDidResolveClient(this, std::move(client), service, nullptr);
}
