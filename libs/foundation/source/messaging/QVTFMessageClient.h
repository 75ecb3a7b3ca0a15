#pragma once

#include "core/Error.h"
#include "messaging/QVTFMessage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

class QTcpSocket;
class QTimer;
class QVTFNetService;

// Sends one request per connection to a message service and reports its
// one reply through processRetunMessage(), which subclasses override.
// The reply is complete when the service closes the connection.
//
// Each exchange ends with exactly one report: the reply message, or no
// message and an error (the error of an error reply, a frame that cannot
// be read, a stream error, -1001 after the inactivity time-out, -1004 when
// the service has no address to connect to). A second sendMessage() during
// an exchange abandons the first without a report. Everything happens on
// the event loop of the client's thread, never inside sendMessage().
class QVTFMessageClient : public QObject
{
    Q_OBJECT

public:
    // A resolved service: its addresses and port are taken now.
    explicit QVTFMessageClient(const QVTFNetService &netService, QObject *parent = nullptr);
    // A service at a known address.
    QVTFMessageClient(const QHostAddress &address, quint16 port, QObject *parent = nullptr);
    ~QVTFMessageClient() override;

    void sendMessage(const QVTFMessage &message);

    // The reply hook: (reply, null error) or (nullopt, error). Empty here.
    virtual void processRetunMessage(const std::optional<QVTFMessage> &message, const mirvo::Error &error);

    std::int16_t lastSentMessageType() const { return m_lastSentMessageType; }
    QString encyrptionKey() const { return m_encyrptionKey; }
    void setEncyrptionKey(const QString &key) { m_encyrptionKey = key; }
    QString serviceName() const { return m_serviceName; }
    bool isExchanging() const { return m_socket != nullptr || m_pendingFailure; }

    // Unset, the user defaults decide.
    void setMaximumFrameLength(std::uint64_t length) { m_maximumFrameLength = length; }
    std::uint64_t maximumFrameLength() const;
    void setInactivityTimeout(std::chrono::milliseconds timeout) { m_inactivityTimeout = timeout; }
    std::chrono::milliseconds inactivityTimeout() const;

private:
    // The connection of one exchange, or null when the service has no
    // address to reach.
    QTcpSocket *goodGetInputStream();
    void closeStreams();
    void fillReadDataBuffer();
    void inputEnded();
    void closeStreamsWithError(const mirvo::Error &error);
    void finish(const std::optional<QVTFMessage> &message, const mirvo::Error &error);

    QString m_serviceName;
    QList<QHostAddress> m_addresses;
    quint16 m_port = 0;
    QString m_encyrptionKey;
    std::int16_t m_lastSentMessageType = 0;
    std::optional<std::uint64_t> m_maximumFrameLength;
    std::optional<std::chrono::milliseconds> m_inactivityTimeout;
    std::uint64_t m_exchangeFrameLimit = 0;

    QTcpSocket *m_socket = nullptr;
    QTimer *m_inactivity;
    QByteArray m_writeDataBuffer;
    QByteArray m_readDataBuffer;
    // Counts exchanges, so a report queued for an abandoned one is dropped.
    quint64 m_exchange = 0;
    bool m_pendingFailure = false;
};
