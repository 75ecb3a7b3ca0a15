#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QStringList>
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
// connection instead; withhold() never answers, or, with a withhold
// time-out set, drops the connection once that time has passed.
class CannedHttpServer
{
public:
    using Answer = std::function<QByteArray(const QByteArray &request)>;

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

    // The answers quote and rate downloads meet: a 200 with a CSV or an
    // HTML body, and a bare status page.
    static QByteArray csv(const QByteArray &body)
    {
        return response(200, "OK", body, {{"Content-Type", "text/csv"}});
    }
    static QByteArray html(const QByteArray &body)
    {
        return response(200, "OK", body, {{"Content-Type", "text/html"}});
    }
    static QByteArray status(int status, const QByteArray &reason)
    {
        return response(status, reason, "<html><body>" + reason + "</body></html>", {{"Content-Type", "text/html"}});
    }

    explicit CannedHttpServer(Answer answer);

    // Negative (the default): a withheld request is held until the server goes.
    void setWithholdTimeout(int milliseconds) { m_withholdTimeoutMs = milliseconds; }

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    const QList<QByteArray> &requests() const { return m_requests; }
    // The request line's target ("/d/quotes.csv?s=IBM&…") of a recorded request.
    static QByteArray target(const QByteArray &request);
    // Every value of one query key in the request's target, percent-decoded,
    // in order; a key sent twice gives two values.
    static QStringList queryValues(const QByteArray &request, const QString &key);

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
    void read(QTcpSocket *socket);

    Answer m_answer;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
    int m_withholdTimeoutMs = -1;
};

} // namespace mirvo::testing
