/*
 * Collects the bytes of one request, has the service answer it and closes after the reply is
 * written. readMessage() wires up the socket, readSomeData() gathers and decodes, and both good
 * and failed requests end in replyWithFrame(). m_done marks that an outcome is settled, so later
 * socket events only clean up. The object has no parent, so each ending must reach deleteLater().
 */
#include "messaging/QVTFMessageServiceConnection.h"

#include "messaging/QVTFMessageFrame.h"
#include "messaging/QVTFMessageService.h"
#include "messaging/QVTFMessagingErrors.h"

#include <QTcpSocket>
#include <QTimer>

QVTFMessageServiceConnection::QVTFMessageServiceConnection(QTcpSocket *connection, QVTFMessageService *service)
    : m_service(service)
    , m_connection(connection)
    , m_inactivity(new QTimer(this))
{
    // Not a child of the service: a handler may stop or even drop the
    // service while this connection is answering.
    connection->setParent(this);
    m_inactivity->setSingleShot(true);
    connect(m_inactivity, &QTimer::timeout, this, &QVTFMessageServiceConnection::close);
}

QVTFMessageServiceConnection::~QVTFMessageServiceConnection() = default;

void QVTFMessageServiceConnection::setLimits(std::uint64_t maximumFrameLength,
                                              std::chrono::milliseconds inactivityTimeout)
{
    m_maximumFrameLength = maximumFrameLength;
    // Takes effect when readMessage() starts the timer, so the limits belong before that call.
    m_inactivity->setInterval(inactivityTimeout);
}

void QVTFMessageServiceConnection::readMessage()
{
    connect(m_connection, &QTcpSocket::readyRead, this, &QVTFMessageServiceConnection::readSomeData);
    connect(m_connection, &QTcpSocket::disconnected, this, [this] {
        // The peer left before a whole request (or after our reply).
        if (!m_done)
            close();
        else
            deleteLater();
    });
    connect(m_connection, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A peer closing its end also raises disconnected(), which does the clean-up; after a
        // reply, errors no longer matter.
        if (m_done || error == QAbstractSocket::RemoteHostClosedError)
            return;
        failWithError(qvtfMessagingSocketError(error, m_connection->errorString()));
    });
    // Progress in sending counts as activity, so a slow peer that keeps taking the reply is not
    // cut off.
    connect(m_connection, &QTcpSocket::bytesWritten, this, [this] { m_inactivity->start(); });
    m_inactivity->start();
    // Bytes that came in before the connects above raise no new readyRead(), so they are fetched
    // here.
    readSomeData();
}

void QVTFMessageServiceConnection::readSomeData()
{
    if (m_done)
        return;
    m_data.append(m_connection->readAll());
    m_inactivity->start();

    const auto header = qvtfMessageFrameHeader(m_data);
    // Checked before the frame is complete, so an oversized payload is not buffered. With a limit
    // of 67108864, a declared 67108864 passes and 67108865 is refused.
    if (header && header->payloadLength > m_maximumFrameLength) {
        failWithError(qvtfMessagingURLError(QVTFMessagingCannotDecodeRawData));
        return;
    }
    if (!qvtfIsMessageComplete(m_data))
        return;

    // One request per connection: if the handler runs an event loop, further bytes must not start
    // a second round.
    disconnect(m_connection, &QTcpSocket::readyRead, this, &QVTFMessageServiceConnection::readSomeData);
    mirvo::Error error;
    const std::optional<QVTFMessage> request =
        qvtfMessageUsingEncyrptionKey(m_data, m_encyrptionKey, &error, m_maximumFrameLength);
    m_data.clear();
    if (!request) {
        failWithError(error);
        return;
    }

    const QPointer<QVTFMessageService> service = m_service;
    if (!service) {
        close();
        return;
    }
    mirvo::Error handlerError;
    const std::optional<QVTFMessage> reply = service->processMessage(*request, &handlerError);
    if (reply)
        replyWithFrame(qvtfDataForMessage(*reply, m_encyrptionKey));
    else if (handlerError)
        replyWithFrame(qvtfDataForMessage(QVTFMessage::messageWithError(handlerError), m_encyrptionKey));
    else
        replyWithFrame(qvtfDataForMessage(nullptr, m_encyrptionKey));
}

void QVTFMessageServiceConnection::failWithError(const mirvo::Error &error)
{
    // In clear whatever the key: the peer may not share it.
    replyWithFrame(qvtfDataForMessage(QVTFMessage::messageWithError(error), QString()));
}

void QVTFMessageServiceConnection::replyWithFrame(const QByteArray &frame)
{
    m_done = true;
    // Still connected when a failure comes before a whole frame was read.
    disconnect(m_connection, &QTcpSocket::readyRead, this, &QVTFMessageServiceConnection::readSomeData);
    m_inactivity->start();
    m_connection->write(frame);
    // Closes once the reply is out; a peer that never takes it is dropped
    // by the inactivity timer.
    m_connection->disconnectFromHost();
    // An already closed socket sends no further disconnected(), so the deletion has to be asked
    // for here.
    if (m_connection->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

void QVTFMessageServiceConnection::close()
{
    // Set before abort(), whose disconnected() signal would otherwise call close() again.
    m_done = true;
    m_inactivity->stop();
    m_connection->abort();
    // Deferred because close() runs from signals of the timer and the socket, which are children
    // of this object.
    deleteLater();
}
