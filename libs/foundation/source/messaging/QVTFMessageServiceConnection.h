#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>

class QTcpSocket;
class QTimer;
class QVTFMessageService;

namespace mirvo {
class Error;
}

// One accepted connection of a QVTFMessageService: reads one request
// frame, asks the service for the reply, writes it and closes. It lives
// until then (a child of the service) and deletes itself afterwards.
class QVTFMessageServiceConnection : public QObject
{
    Q_OBJECT

public:
    QVTFMessageServiceConnection(QTcpSocket *connection, QVTFMessageService *service);
    ~QVTFMessageServiceConnection() override;

    QString encyrptionKey() const { return m_encyrptionKey; }
    void setEncyrptionKey(const QString &key) { m_encyrptionKey = key; }
    void setLimits(std::uint64_t maximumFrameLength, std::chrono::milliseconds inactivityTimeout);

    void readMessage();

private:
    void readSomeData();
    void replyWithFrame(const QByteArray &frame);
    void failWithError(const mirvo::Error &error);
    void close();

    QString m_encyrptionKey;
    QPointer<QVTFMessageService> m_service;
    QByteArray m_data;
    QTcpSocket *m_connection;
    QTimer *m_inactivity;
    std::uint64_t m_maximumFrameLength = 0;
    bool m_done = false;
};
