/*
 * Carries out one request and reply over a TCP connection. sendMessage() drops any exchange under
 * way, opens a socket and writes the framed request once connected; incoming bytes gather in a
 * buffer until the peer disconnects, and then the whole buffer is decoded. Outcomes pass through
 * finish() to the overridable hook, after the exchange state has been cleared, so the hook may
 * call sendMessage() again. One inactivity timer covers connecting, writing and reading.
 */
#include "messaging/QVTFMessageClient.h"

#include "messaging/QVTFMessageFrame.h"
#include "messaging/QVTFMessagingErrors.h"
#include "messaging/QVTFMessagingSettings.h"
#include "messaging/QVTFNetService.h"

#include <QTcpSocket>
#include <QTimer>

QVTFMessageClient::QVTFMessageClient(const QVTFNetService &netService, QObject *parent)
    : QObject(parent)
    , m_serviceName(netService.name())
    , m_addresses(netService.addresses())
    , m_port(netService.port())
    , m_inactivity(new QTimer(this))
{
    m_inactivity->setSingleShot(true);
    connect(m_inactivity, &QTimer::timeout, this,
            [this] { closeStreamsWithError(qvtfMessagingURLError(QVTFMessagingTimedOut)); });
}

QVTFMessageClient::QVTFMessageClient(const QHostAddress &address, quint16 port, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_inactivity(new QTimer(this))
{
    if (!address.isNull())
        m_addresses.append(address);
    m_inactivity->setSingleShot(true);
    connect(m_inactivity, &QTimer::timeout, this,
            [this] { closeStreamsWithError(qvtfMessagingURLError(QVTFMessagingTimedOut)); });
}

QVTFMessageClient::~QVTFMessageClient()
{
    closeStreams();
}

std::uint64_t QVTFMessageClient::maximumFrameLength() const
{
    // A length set on the client wins, even 0; only an unset one falls back to the defaults.
    return m_maximumFrameLength ? *m_maximumFrameLength : qvtfMessageMaximumFrameLength();
}

std::chrono::milliseconds QVTFMessageClient::inactivityTimeout() const
{
    return m_inactivityTimeout ? *m_inactivityTimeout : qvtfMessageInactivityTimeout();
}

QTcpSocket *QVTFMessageClient::goodGetInputStream()
{
    if (m_addresses.isEmpty() || m_port == 0)
        return nullptr;
    auto *socket = new QTcpSocket(this);
    // Returns before the connection is made; success or failure arrives later as a signal. Only
    // the first address is tried.
    socket->connectToHost(m_addresses.constFirst(), m_port);
    return socket;
}

void QVTFMessageClient::closeStreams()
{
    // Outdates a failure report still queued by sendMessage(): one queued as exchange 5 finds 6
    // here and does nothing.
    ++m_exchange;
    m_pendingFailure = false;
    m_inactivity->stop();
    m_writeDataBuffer.clear();
    m_readDataBuffer.clear();
    if (!m_socket)
        return;
    // Must come before abort(), which can emit disconnected() at once and would lead back into
    // inputEnded().
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    // Deferred because this often runs inside one of the socket's own signals.
    m_socket->deleteLater();
    m_socket = nullptr;
}

void QVTFMessageClient::sendMessage(const QVTFMessage &message)
{
    closeStreams();
    m_lastSentMessageType = message.messageType();
    // Fixed for the whole exchange, so a later change of the setting affects only the next one.
    m_exchangeFrameLimit = maximumFrameLength();

    m_socket = goodGetInputStream();
    if (!m_socket) {
        // Reported from the event loop, never from inside this call.
        m_pendingFailure = true;
        QTimer::singleShot(0, this, [this, exchange = m_exchange] {
            if (exchange != m_exchange)
                return;
            m_pendingFailure = false;
            finish(std::nullopt, qvtfMessagingURLError(QVTFMessagingCannotConnectToHost));
        });
        return;
    }

    m_writeDataBuffer = qvtfDataForMessage(message, m_encyrptionKey);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_inactivity->start();
        m_socket->write(m_writeDataBuffer);
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 written) {
        // Progress restarts the countdown, so a long transfer is cut off only when it stalls.
        m_inactivity->start();
        // What stays in the buffer is what the socket has not yet passed on: after 60 of 100
        // bytes, 40 remain. inputEnded() uses this to tell whether the whole request went out.
        m_writeDataBuffer.remove(0, qsizetype(std::min<qint64>(written, m_writeDataBuffer.size())));
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &QVTFMessageClient::fillReadDataBuffer);
    connect(m_socket, &QTcpSocket::disconnected, this, &QVTFMessageClient::inputEnded);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The service closing its end is how a reply ends.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        closeStreamsWithError(qvtfMessagingSocketError(error, m_socket->errorString()));
    });
    m_inactivity->setInterval(inactivityTimeout());
    // Started before the connection exists, so a peer that never accepts also times out.
    m_inactivity->start();
}

void QVTFMessageClient::fillReadDataBuffer()
{
    if (!m_socket)
        return;
    m_readDataBuffer.append(m_socket->readAll());
    m_inactivity->start();
    // A reply can announce its size at its 10th byte: refuse one too large
    // to hold, and stop at the end it announced.
    const auto header = qvtfMessageFrameHeader(m_readDataBuffer);
    // With an announced payload of 20 bytes, a buffer of 30 is accepted and one of 31 is refused.
    // The subtraction cannot go negative, since a header exists only from 10 bytes on.
    if (header
        && (header->payloadLength > m_exchangeFrameLimit
            || quint64(m_readDataBuffer.size() - kQVTFMessageFrameHeaderLength) > header->payloadLength)) {
        closeStreamsWithError(qvtfMessagingURLError(QVTFMessagingCannotDecodeRawData));
    }
}

void QVTFMessageClient::inputEnded()
{
    if (!m_socket)
        return;
    // Collects bytes that arrived along with the disconnect. This may refuse the reply and close
    // the socket, hence the second check.
    fillReadDataBuffer();
    if (!m_socket)
        return;
    if (m_readDataBuffer.isEmpty() && !m_writeDataBuffer.isEmpty()) {
        // Closed before taking the whole request, without a word.
        closeStreamsWithError(qvtfMessagingSocketError(QAbstractSocket::RemoteHostClosedError,
                                                       m_socket->errorString()));
        return;
    }
    // Copied first, because closeStreams() clears the read buffer.
    const QByteArray reply = m_readDataBuffer;
    closeStreams();
    mirvo::Error error;
    // The key is read at this moment, so one set during the exchange already applies to the reply.
    std::optional<QVTFMessage> message = qvtfMessageUsingEncyrptionKey(reply, m_encyrptionKey, &error,
                                                                       m_exchangeFrameLimit);
    if (!message) {
        finish(std::nullopt, error);
    } else if (message->isErrorMessage()) {
        const mirvo::Error carried = message->error();
        // An error message that carries no readable error must still be reported as a failure.
        finish(std::nullopt, carried ? carried : qvtfMessagingURLError(QVTFMessagingCannotDecodeRawData));
    } else {
        finish(message, mirvo::Error());
    }
}

void QVTFMessageClient::closeStreamsWithError(const mirvo::Error &error)
{
    // Without a socket there is no open exchange to fail, which keeps an exchange from being
    // reported twice.
    if (!m_socket)
        return;
    closeStreams();
    finish(std::nullopt, error);
}

void QVTFMessageClient::finish(const std::optional<QVTFMessage> &message, const mirvo::Error &error)
{
    processRetunMessage(message, error);
}

void QVTFMessageClient::processRetunMessage(const std::optional<QVTFMessage> &, const mirvo::Error &)
{
}
