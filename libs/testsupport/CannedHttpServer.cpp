/*
 * Answers HTTP requests on the loopback address from a function the test supplies. Each new
 * socket's readyRead leads to read(), which gathers bytes per socket until a request is whole,
 * records it and sends the answer. All of it runs from Qt signals, so nothing is served unless the
 * event loop turns.
 */
#include "CannedHttpServer.h"

#include <QTimer>

namespace mirvo::testing {

CannedHttpServer::CannedHttpServer(Answer answer)
    : m_answer(std::move(answer))
{
    // Port 0 lets the system pick a free port, which url() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        // One signal may stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QByteArray CannedHttpServer::target(const QByteArray &request)
{
    const QByteArray line = request.left(request.indexOf("\r\n"));
    const QList<QByteArray> parts = line.split(' ');
    return parts.size() >= 2 ? parts.at(1) : QByteArray();
}

QStringList CannedHttpServer::queryValues(const QByteArray &request, const QString &key)
{
    const QByteArray whole = target(request);
    const qsizetype mark = whole.indexOf('?');
    if (mark < 0)
        return {};
    // Split by hand: QUrlQuery would fold "+" and decode before splitting.
    QStringList values;
    // Splitting comes before decoding, so "s=a%26b" stays one pair and gives "a&b".
    for (const QByteArray &pair : whole.mid(mark + 1).split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(name)) != key)
            continue;
        // A key without "=" still counts, as a null string.
        values.append(equals < 0 ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1))));
    }
    return values;
}

void CannedHttpServer::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QByteArray length = header(buffer, "Content-Length");
    // Without a Content-Length the value converts to 0, so the request is whole at the blank line,
    // whose 4 bytes are added here. Until then the bytes wait in the buffer for the next
    // readyRead.
    if (buffer.size() < headEnd + 4 + length.toLongLong())
        return;
    const QByteArray request = buffer;
    buffer.clear();
    m_requests.append(request);
    const QByteArray answer = m_answer(request);
    if (answer == withhold()) {
        // The socket is the timer's context, so nothing fires if it is deleted first.
        if (m_withholdTimeoutMs >= 0)
            QTimer::singleShot(m_withholdTimeoutMs, socket, [socket] { socket->abort(); });
        return;
    }
    if (answer != closeWithoutReply())
        socket->write(answer);
    // Closes only after the bytes already queued by write() have gone out.
    socket->disconnectFromHost();
}

} // namespace mirvo::testing
