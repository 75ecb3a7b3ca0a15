#pragma once

// An HTTPS server on 127.0.0.1 for the online-banking tests and benches,
// with a certificate authority and a server certificate made by the openssl
// command once per run. Each complete request (head and Content-Length
// body) is recorded and handed to the answer function with its socket, which
// writes what the case needs: a whole answer, a part of one, nothing yet.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QUrl>

#include <functional>

namespace mirvo::testing {

struct OFXTestCertificates
{
    bool made = false;
    QString authorityFile; // PEM
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;
};

// Made on first use; `made` false when openssl failed.
const OFXTestCertificates &ofxTestCertificates();

class OFXTestServer
{
public:
    using Answer = std::function<void(QSslSocket *socket, const QByteArray &request)>;

    explicit OFXTestServer(Answer answer);

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path = QStringLiteral("/ofx")) const;
    const QList<QByteArray> &requests() const { return m_requests; }

    // An HTTP/1.1 answer; without `withLength` the end of the connection ends the body.
    static QByteArray response(int status, const QByteArray &reason, const QByteArray &body,
                               const QByteArray &contentType = "application/x-ofx", bool withLength = true);
    // Writes the bytes and closes the connection once they are out.
    static void send(QSslSocket *socket, const QByteArray &bytes);

private:
    void read(QSslSocket *socket);

    Answer m_answer;
    QSslServer m_server;
    QList<QByteArray> m_requests;
};

} // namespace mirvo::testing
