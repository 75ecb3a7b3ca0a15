#pragma once

// An HTTPS server on 127.0.0.1 for the download and directory tests, on the
// certificates of OFXTestServer.h: each complete request (head and
// Content-Length body) is recorded and answered with what the responder
// gives. An answer may come in timed pieces, be held back until released
// (to keep requests in flight), or be no answer at all.

#include "OFXTestServer.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace mirvo::testing {

// The online-banking tests' certificate authority and the server
// certificate it signed for 127.0.0.1 (OFXTestServer.h makes them once per
// process), with a guard that makes the process trust the authority.
class TlsTestCertificates
{
public:
    static const TlsTestCertificates &shared()
    {
        static const TlsTestCertificates certificates;
        return certificates;
    }

    bool isValid() const { return m_made.made; }
    QSslCertificate authority() const { return m_made.authority; }
    QString authorityFile() const { return m_made.authorityFile; }
    QSslCertificate certificate() const { return m_made.server; }
    QSslKey key() const { return m_made.serverKey; }

    // Makes the process trust the test authority besides the system's; the
    // previous configuration comes back when the guard goes.
    class TrustGuard
    {
    public:
        explicit TrustGuard(const QSslCertificate &ca)
            : m_previous(QSslConfiguration::defaultConfiguration())
        {
            QSslConfiguration trusting = m_previous;
            trusting.addCaCertificate(ca);
            QSslConfiguration::setDefaultConfiguration(trusting);
        }
        ~TrustGuard() { QSslConfiguration::setDefaultConfiguration(m_previous); }
        TrustGuard(const TrustGuard &) = delete;
        TrustGuard &operator=(const TrustGuard &) = delete;

    private:
        QSslConfiguration m_previous;
    };
    std::unique_ptr<TrustGuard> trust() const { return std::make_unique<TrustGuard>(m_made.authority); }

private:
    TlsTestCertificates()
        : m_made(ofxTestCertificates())
    {
    }

    OFXTestCertificates m_made;
};

class TlsCannedServer
{
public:
    // One answer: its pieces, sent `pieceDelayMs` apart; `close` drops the
    // connection after them (also when there are none), `hold` keeps the
    // answer back until release().
    struct Answer
    {
        QList<QByteArray> pieces;
        int pieceDelayMs = 0;
        bool hold = false;
        bool keepOpen = false;
    };
    using Responder = std::function<Answer(const QByteArray &request)>;

    static Answer reply(const QByteArray &bytes) { return Answer {{bytes}}; }
    static Answer held(const QByteArray &bytes) { return Answer {{bytes}, 0, true}; }
    static Answer dropped() { return Answer {}; }

    // A whole HTTP/1.1 response; no Content-Length when `withLength` is false.
    static QByteArray response(int status, const QByteArray &reason, const QByteArray &body = {},
                               const QList<QPair<QByteArray, QByteArray>> &headers = {}, bool withLength = true)
    {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        for (const auto &header : headers)
            text += header.first + ": " + header.second + "\r\n";
        if (withLength)
            text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return text + "Connection: close\r\n\r\n" + body;
    }

    explicit TlsCannedServer(Responder responder)
        : m_responder(std::move(responder))
    {
        const TlsTestCertificates &certificates = TlsTestCertificates::shared();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificates.certificate());
        configuration.setPrivateKey(certificates.key());
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    const QList<QByteArray> &requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    // Answers still held back.
    qsizetype heldCount() const { return m_held.size(); }

    // Sends the oldest held answer (or the one at `index`).
    bool release(qsizetype index = 0)
    {
        if (index < 0 || index >= m_held.size())
            return false;
        Held held = m_held.takeAt(index);
        if (held.socket)
            send(held.socket, held.answer);
        return true;
    }

    static QByteArray header(const QByteArray &request, const QByteArray &name)
    {
        const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
    static QByteArray body(const QByteArray &request) { return request.mid(request.indexOf("\r\n\r\n") + 4); }
    static QByteArray path(const QByteArray &request)
    {
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        return words.size() > 1 ? words.at(1) : QByteArray();
    }

private:
    struct Held
    {
        QPointer<QTcpSocket> socket;
        Answer answer;
    };

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        if (buffer.size() < headEnd + 4 + header(buffer, "Content-Length").toLongLong())
            return;
        const QByteArray request = buffer;
        buffer.clear();
        m_requests.append(request);
        Answer answer = m_responder(request);
        if (answer.hold) {
            answer.hold = false;
            m_held.append({socket, answer});
            return;
        }
        send(socket, answer);
    }

    void send(QTcpSocket *socket, const Answer &answer)
    {
        if (answer.pieceDelayMs <= 0) {
            for (const QByteArray &piece : answer.pieces)
                socket->write(piece);
            if (!answer.keepOpen)
                socket->disconnectFromHost();
            return;
        }
        auto remaining = std::make_shared<QList<QByteArray>>(answer.pieces);
        auto timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, remaining, keepOpen = answer.keepOpen] {
            if (remaining->isEmpty()) {
                timer->stop();
                if (!keepOpen)
                    socket->disconnectFromHost();
                return;
            }
            socket->write(remaining->takeFirst());
        });
        timer->start(answer.pieceDelayMs);
    }

    Responder m_responder;
    QSslServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
    QList<Held> m_held;
    int m_connections = 0;
};

} // namespace mirvo::testing
