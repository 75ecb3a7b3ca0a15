/*
 * Runs a small HTTPS server on the loopback address, so that requests can be tested over a real
 * TLS connection. The certificates are made once per process with the openssl command and shared
 * by every server. Incoming bytes are gathered per socket until a request is complete; it is then
 * recorded and handed to the answer function given at construction, which can reply with
 * response() and send(). Everything after listening happens in signal handlers, so the thread that
 * owns the server has to run an event loop.
 */
#include "OFXTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace mirvo::testing {

namespace {

// The file names in the arguments are relative to the folder. A program that cannot be started,
// takes over a minute, crashes or returns an error code gives false.
bool runOpensslCommand(const QString &folder, const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    // With no input to read, a prompt from openssl ends at once and does not hold up the test run.
    openssl.setStandardInputFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

QByteArray contentsOfFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, from which a null certificate or key is made.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

const OFXTestCertificates &ofxTestCertificates()
{
    // Static, because authorityFile points into this folder and must stay readable for the rest of
    // the process. The certificates are made on the first call only.
    static QTemporaryDir folder;
    static const OFXTestCertificates certificates = [] {
        OFXTestCertificates made;
        const QString path = folder.path();
        // The -nodes option leaves the private keys unencrypted, so no passphrase is asked for.
        // The key type has to match QSsl::Ec, with which the server key is read below.
        const QStringList ecKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        QFile extensions(folder.filePath(QStringLiteral("server.ext")));
        if (!extensions.open(QIODevice::WriteOnly))
            return made;
        extensions.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n");
        extensions.close();
        // The order matters: signing needs the authority's key and the server's signing request
        // from the first two commands. The chain stops at the first failure.
        made.made = runOpensslCommand(path, QStringList{"req", "-x509"} + ecKey
                                                + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                                              "/CN=Mirvo OFX Test Authority", "-addext",
                                                              "basicConstraints=critical,CA:TRUE", "-addext",
                                                              "keyUsage=critical,keyCertSign,cRLSign"})
            && runOpensslCommand(path, QStringList{"req"} + ecKey
                                           + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"})
            && runOpensslCommand(path, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
        made.authorityFile = folder.filePath(QStringLiteral("ca.pem"));
        made.authority = QSslCertificate(contentsOfFile(made.authorityFile));
        made.server = QSslCertificate(contentsOfFile(folder.filePath(QStringLiteral("server.pem"))));
        made.serverKey = QSslKey(contentsOfFile(folder.filePath(QStringLiteral("server.key"))), QSsl::Ec);
        // Success of the commands is not enough: Qt must also have been able to read the authority
        // and the key.
        made.made = made.made && !made.authority.isNull() && !made.serverKey.isNull();
        return made;
    }();
    return certificates;
}

OFXTestServer::OFXTestServer(Answer answer)
    : m_answer(std::move(answer))
{
    const OFXTestCertificates &certificates = ofxTestCertificates();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificates.server);
    configuration.setPrivateKey(certificates.serverKey);
    // The server asks the client for no certificate. The client's check of the server is not
    // affected.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    // Port 0 lets the system choose a free port, so several servers can run at once. url() reads
    // the chosen port back.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *tls = static_cast<QSslSocket *>(socket);
            QObject::connect(tls, &QSslSocket::readyRead, tls, [this, tls] { read(tls); });
            QObject::connect(tls, &QSslSocket::disconnected, tls, &QObject::deleteLater);
        }
    });
}

QUrl OFXTestServer::url(const QString &path) const
{
    // The path goes in last, so percent escapes in it are not mistaken for place markers. It has
    // to begin with a slash.
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QByteArray OFXTestServer::response(int status, const QByteArray &reason, const QByteArray &body,
                                   const QByteArray &contentType, bool withLength)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType + "\r\n";
    // Without a length the client can tell the end of the body only by the connection closing,
    // which send() brings about.
    if (withLength)
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "Connection: close\r\n\r\n" + body;
}

void OFXTestServer::send(QSslSocket *socket, const QByteArray &bytes)
{
    socket->write(bytes);
    // Closing waits until the bytes still queued have been written.
    socket->disconnectFromHost();
}

void OFXTestServer::read(QSslSocket *socket)
{
    // A request may arrive in pieces. What has come so far is kept as a property of the socket, so
    // connections do not mix and the buffer goes away with its socket.
    QByteArray buffer = socket->property("ofxBuffer").toByteArray() + socket->readAll();
    socket->setProperty("ofxBuffer", buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0 || socket->property("ofxAnswered").toBool())
        return;
    qsizetype length = 0;
    // The name with its colon is 15 characters long, and trimming removes the CR left by the
    // split. Without this header the length stays 0 and the request ends with its head.
    for (const QByteArray &line : buffer.left(headEnd).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    // With a head of 100 bytes and a length of 50, nothing happens until 154 bytes are there.
    if (buffer.size() < headEnd + 4 + length)
        return;
    // Set before the answer function runs, so bytes that arrive during or after it do not cause a
    // second answer.
    socket->setProperty("ofxAnswered", true);
    m_requests.append(buffer);
    m_answer(socket, buffer);
}

} // namespace mirvo::testing
