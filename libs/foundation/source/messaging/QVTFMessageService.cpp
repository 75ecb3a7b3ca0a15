/*
 * Accepts TCP connections on a port the system picks and hands each one to a connection object
 * that reads a request and calls back processMessage(). startService() binds the socket first,
 * because the DNS-SD record needs its port, then either publishes or, when unadvertised, reports
 * the start at once. m_listeningSocket and m_netService are null while nothing is set up; the
 * release methods restore that state, so a later start builds both afresh.
 */
#include "messaging/QVTFMessageService.h"

#include "messaging/QVTFMessageServiceConnection.h"
#include "messaging/QVTFMessagingSettings.h"
#include "messaging/QVTFNetService.h"

#include <QTcpServer>
#include <QTcpSocket>

QVTFMessageService::QVTFMessageService(const QString &identifier, const QString &name, QObject *parent)
    : QObject(parent)
    , m_serviceIdentifyer(serviceTypeForIdentifier(identifier))
    , m_serviceName(name)
{
}

QVTFMessageService::~QVTFMessageService()
{
    // Neither release calls a virtual hook, so destruction does not lead to serviceDidStop().
    releaseNetService();
    releaseListeningSocket();
}

QString QVTFMessageService::serviceTypeForIdentifier(const QString &identifier)
{
    return QStringLiteral("_%1%2").arg(identifier, QStringLiteral("._tcp."));
}

std::uint64_t QVTFMessageService::maximumFrameLength() const
{
    // An explicit 0 counts as set and is not replaced by the user default.
    return m_maximumFrameLength ? *m_maximumFrameLength : qvtfMessageMaximumFrameLength();
}

std::chrono::milliseconds QVTFMessageService::inactivityTimeout() const
{
    return m_inactivityTimeout ? *m_inactivityTimeout : qvtfMessageInactivityTimeout();
}

QTcpServer *QVTFMessageService::listeningSocket()
{
    if (m_listeningSocket)
        return m_listeningSocket;
    auto server = std::make_unique<QTcpServer>();
    // One connection at a time is all the protocol needs.
    server->setListenBacklogSize(1);
    // Port 0 lets the system choose. On failure the unique_ptr deletes the server and the members
    // stay unchanged, so a later call tries again.
    if (!server->listen(m_bindAddress, 0))
        return nullptr;
    m_chosenPort = server->serverPort();
    m_listeningSocket = server.release();
    m_listeningSocket->setParent(this);
    return m_listeningSocket;
}

QVTFNetService *QVTFMessageService::netService()
{
    if (!m_netService && m_listeningSocket) {
        // m_chosenPort is a quint16, which selects the publishing constructor and not the one that
        // takes an int interface index.
        m_netService = new QVTFNetService(QString(), m_serviceIdentifyer, m_serviceName, m_chosenPort, this);
        connect(m_netService, &QVTFNetService::didPublish, this, &QVTFMessageService::netServiceDidPublish);
        connect(m_netService, &QVTFNetService::didNotPublish, this, &QVTFMessageService::netServiceDidNotPublish);
    }
    return m_netService;
}

void QVTFMessageService::startService()
{
    QTcpServer *server = listeningSocket();
    if (!server)
        return;
    // A repeated start finds the same server; without the unique connection, connectionReceived()
    // would then run twice per signal.
    connect(server, &QTcpServer::newConnection, this, &QVTFMessageService::connectionReceived,
            Qt::UniqueConnection);
    if (!m_advertised) {
        m_listeningUnadvertised = true;
        serviceDidStart();
        return;
    }
    if (QVTFNetService *service = netService())
        service->publish();
}

void QVTFMessageService::stopService()
{
    m_published = false;
    if (QVTFNetService *stopping = m_netService) {
        // Detached, so a start that follows at once gets a fresh service.
        m_netService = nullptr;
        // Must precede the connect below, or it would remove the didStop() handler as well.
        disconnect(stopping, nullptr, this, nullptr);
        if (stopping->isActive()) {
            connect(stopping, &QVTFNetService::didStop, this, [this, stopping] {
                stopping->deleteLater();
                serviceDidStop();
            });
            stopping->stop();
        } else {
            // An inactive service sends no didStop(), so there is nothing to wait for.
            stopping->deleteLater();
        }
    }
    releaseListeningSocket();
    if (m_listeningUnadvertised) {
        m_listeningUnadvertised = false;
        serviceDidStop();
    }
}

void QVTFMessageService::releaseListeningSocket()
{
    if (!m_listeningSocket)
        return;
    m_listeningSocket->close();
    disconnect(m_listeningSocket, nullptr, this, nullptr);
    m_listeningSocket->deleteLater();
    m_listeningSocket = nullptr;
}

void QVTFMessageService::releaseNetService()
{
    if (!m_netService)
        return;
    disconnect(m_netService, nullptr, this, nullptr);
    // It may be delivering the signal that brought us here.
    m_netService->deleteLater();
    m_netService = nullptr;
}

void QVTFMessageService::netServiceDidPublish()
{
    m_published = true;
    serviceDidStart();
}

// Only a collision can lead to a retry. If "Desk" is taken and serviceNameInUse() gives "Desk 2",
// the new name is stored, both objects are released and startService() binds a new socket, perhaps
// on another port. A null or unchanged name leaves the service stopped instead of retrying the
// same name forever.
void QVTFMessageService::netServiceDidNotPublish(int errorCode)
{
    bool restart = false;
    if (errorCode == QVTFNetServicesCollisionError) {
        const QString newName = serviceNameInUse(m_serviceName);
        if (!newName.isNull() && newName != m_serviceName) {
            m_serviceName = newName;
            restart = true;
        }
    }
    m_published = false;
    releaseListeningSocket();
    releaseNetService();
    if (restart)
        startService();
}

void QVTFMessageService::connectionReceived()
{
    if (!m_listeningSocket)
        return;
    while (QTcpSocket *socket = m_listeningSocket->nextPendingConnection()) {
        auto *connection = new QVTFMessageServiceConnection(socket, this);
        // Key and limits go in before readMessage(), which may handle a request that has already
        // arrived.
        connection->setEncyrptionKey(m_encyrptionKey);
        connection->setLimits(maximumFrameLength(), inactivityTimeout());
        connection->readMessage();
    }
}

std::optional<QVTFMessage> QVTFMessageService::processMessage(const QVTFMessage &, mirvo::Error *)
{
    return std::nullopt;
}

void QVTFMessageService::recievedError(const mirvo::Error &)
{
}

void QVTFMessageService::serviceDidStart()
{
}

void QVTFMessageService::serviceDidStop()
{
}

QString QVTFMessageService::serviceNameInUse(const QString &)
{
    return QString();
}
