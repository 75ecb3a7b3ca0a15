/*
 * Stands in for a web server in tests. The constructor starts listening, and each accepted socket
 * feeds its bytes to read(), which gathers them per socket until a request is complete, records it
 * and passes it to the answer function. Nothing moves unless the constructing thread's event loop
 * runs, so a test that blocks without processing events gets no reply. Tests then examine
 * requests() with header() and body().
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

namespace mirvo::testing {

// A one-trick HTTP server on 127.0.0.1 in this thread's event loop: each
// complete request it reads (head and Content-Length body) is recorded and
// answered with the bytes the answer function gives, after which the
// connection closes. Answering with closeWithoutReply() drops the
// connection instead; withhold() never answers.
class CannedHttpServer
{
public:
    using Answer = std::function<QByteArray(const QByteArray &request)>;

    // Both markers start with a control byte, which no HTTP status line does, so read() can tell
    // them from a real answer by comparing the whole value.
    static QByteArray closeWithoutReply() { return QByteArrayLiteral("\x01close"); }
    static QByteArray withhold() { return QByteArrayLiteral("\x01withhold"); }

    // A whole HTTP/1.1 response with a Content-Length.
    static QByteArray response(int status, const QByteArray &reason, const QByteArray &body = {},
                               const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        for (const auto &header : headers)
            text += header.first + ": " + header.second + "\r\n";
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        return text;
    }

    explicit CannedHttpServer(Answer answer)
        : m_answer(std::move(answer))
    {
        // Port 0 has the system pick a free port, which url() reads back; a failed listen shows
        // only in isListening().
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the loop drains them all.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    const QList<QByteArray> &requests() const { return m_requests; }

    // The value of a header in a recorded request; null when absent.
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

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray length = header(buffer, "Content-Length");
        // With headEnd 60 and a Content-Length of 5, 69 bytes are needed. An absent header
        // converts to 0, so the request ends at the blank line.
        if (buffer.size() < headEnd + 4 + length.toLongLong())
            return;
        const QByteArray request = buffer;
        buffer.clear();
        m_requests.append(request);
        const QByteArray answer = m_answer(request);
        if (answer == withhold())
            return;
        if (answer != closeWithoutReply())
            socket->write(answer);
        // Qt sends bytes still waiting to be written before it closes, so the answer is not cut
        // off.
        socket->disconnectFromHost();
    }

    Answer m_answer;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
};

} // namespace mirvo::testing
