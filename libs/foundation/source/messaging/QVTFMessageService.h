#pragma once

#include "core/Error.h"
#include "messaging/QVTFMessage.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class QTcpServer;
class QVTFNetService;

// A request/reply service over TCP, advertised through DNS-SD. Every
// accepted connection carries exactly one request frame and gets exactly
// one reply frame, after which the connection is closed. Frames are written
// with the service's key when it has one (error replies to unreadable
// requests always in clear).
//
// Subclasses answer requests in processMessage() and hear about the
// publication through the other virtual functions. Everything runs on the
// event loop of the thread that owns the service.
//
// Mended against a bare socket loop: a request that announces more than the
// frame-length limit is refused at its 10th byte with an error reply (-1015)
// and the connection closed; a connection that stays silent for the
// inactivity time-out is closed without a reply.
class QVTFMessageService : public QObject
{
    Q_OBJECT

public:
    // `identifier` without underscore or protocol: "sync" gives "_sync._tcp.".
    QVTFMessageService(const QString &identifier, const QString &name, QObject *parent = nullptr);
    ~QVTFMessageService() override;

    static QString serviceTypeForIdentifier(const QString &identifier);

    void startService();
    void stopService();

    // The listening server, made on first use; null when the socket could
    // not be bound or put to listen.
    QTcpServer *listeningSocket();
    // The DNS-SD service, made on first use once the socket exists.
    QVTFNetService *netService();
    // The port the system picked at bind time, in host order (0 before).
    quint16 chosenPort() const { return m_chosenPort; }

    QString serviceIdentifyer() const { return m_serviceIdentifyer; }
    QString serviceName() const { return m_serviceName; }
    QString encyrptionKey() const { return m_encyrptionKey; }
    void setEncyrptionKey(const QString &key) { m_encyrptionKey = key; }

    // Where the socket listens: any IPv4 address unless set before the
    // socket is made (tests use 127.0.0.1).
    void setBindAddress(const QHostAddress &address) { m_bindAddress = address; }
    QHostAddress bindAddress() const { return m_bindAddress; }
    // Whether startService() publishes through DNS-SD (the default). When
    // off, the service is started as soon as it listens.
    void setAdvertised(bool advertised) { m_advertised = advertised; }
    bool isAdvertised() const { return m_advertised; }
    bool isPublished() const { return m_published; }

    // The limits of new connections; unset, the user defaults decide.
    void setMaximumFrameLength(std::uint64_t length) { m_maximumFrameLength = length; }
    std::uint64_t maximumFrameLength() const;
    void setInactivityTimeout(std::chrono::milliseconds timeout) { m_inactivityTimeout = timeout; }
    std::chrono::milliseconds inactivityTimeout() const;

    // The reply to `request`; the base class answers nothing. Returning a
    // message sends it (whatever `error` says); returning none with an
    // error sends an error message; none without an error sends a type-0
    // frame without parameters.
    virtual std::optional<QVTFMessage> processMessage(const QVTFMessage &request, mirvo::Error *error);
    // Not called by this class; kept for subclasses' own use.
    virtual void recievedError(const mirvo::Error &error);
    virtual void serviceDidStart();
    virtual void serviceDidStop();
    // A new name after a name collision, or a null string to give up.
    virtual QString serviceNameInUse(const QString &currentName);

private:
    void connectionReceived();
    void netServiceDidPublish();
    void netServiceDidNotPublish(int errorCode);
    void releaseListeningSocket();
    void releaseNetService();

    QString m_serviceIdentifyer;
    QString m_serviceName;
    QString m_encyrptionKey;
    QHostAddress m_bindAddress{QHostAddress::AnyIPv4};
    bool m_advertised = true;
    bool m_published = false;
    bool m_listeningUnadvertised = false;
    quint16 m_chosenPort = 0;
    std::optional<std::uint64_t> m_maximumFrameLength;
    std::optional<std::chrono::milliseconds> m_inactivityTimeout;
    QTcpServer *m_listeningSocket = nullptr;
    QVTFNetService *m_netService = nullptr;
};
