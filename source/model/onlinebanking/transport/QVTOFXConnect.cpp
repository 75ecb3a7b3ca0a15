/*
 * Carries one request through QNetworkReply's signals: postOFXRequest checks the input, resets the
 * state and posts, didReceiveResponse reads status and headers, didReceiveData collects the body
 * in m_buffer, and didFinishLoading parses it and calls the delegate. Network, size and timeout
 * failures go through didFail instead. m_reply doubles as the sign that a request is live:
 * releaseReply clears it, and the three reply slots return at once when it is null. URL and body
 * must be set before posting, and hadError must be false, which after a failure takes a
 * setHadError(false).
 */
#include "transport/QVTOFXConnect.h"

#include "QVTOFXLogging.h"
#include "parser/QVTOFXParser.h"
#include "request/QVTOFXRequest.h"

#include "defaults/UserDefaults.h"
#include "webdav/URLLoadingErrors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace ofx_connect_detail {

// Failures below HTTP: the connection, TLS, redirects, proxies. Any other
// error of a reply that carries a status is the server's answer.
bool isTransferFailure(QNetworkReply::NetworkError error)
{
    // Qt numbers connection, TLS and redirect errors below 100 and proxy errors below 200.
    // HostNotFoundError (3) is a transfer failure; ContentNotFoundError (203), an HTTP 404, is
    // not, so its body still goes to the parser.
    return error != QNetworkReply::NoError && int(error) < 200;
}

QString charsetOf(const QString &contentType)
{
    // For text/html; Charset="utf-8" the second part is trimmed, matched in any case, cut after
    // the 8 characters of the prefix and stripped of its quotes, giving utf-8. Without such a part
    // the result is a null string.
    for (const QString &part : contentType.split(QLatin1Char(';'))) {
        const QString trimmed = part.trimmed();
        if (trimmed.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            return trimmed.mid(8).remove(QLatin1Char('"'));
    }
    return QString();
}

} // namespace ofx_connect_detail

QVTOFXConnect::QVTOFXConnect(QObject *parent)
    : QObject(parent)
{
    // Measures silence, not total time: upload progress and each step of the answer start it
    // again, so a slow but steady transfer doesn't run out.
    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, [this] {
        qCWarning(qvtOFXLog).noquote() << "the bank's server sent nothing for" << m_inactivity.interval() / 1000 << "s";
        didFail(urlError(QVTFURLErrorTimedOut, tr("The request timed out.")));
    });
}

QVTOFXConnect::~QVTOFXConnect()
{
    releaseReply();
}

void QVTOFXConnect::setBankName(const QString &name)
{
    m_bankName = name;
    emit stateChanged();
}

void QVTOFXConnect::setEstablishingConnection(bool value)
{
    m_establishingConnection = value;
    emit stateChanged();
}

void QVTOFXConnect::setConnectionEstablished(bool value)
{
    m_connectionEstablished = value;
    emit stateChanged();
}

void QVTOFXConnect::setHadError(bool value)
{
    // An unchanged value emits nothing, so callers that changed other fields as well emit
    // stateChanged themselves.
    if (m_hadError == value)
        return;
    m_hadError = value;
    emit stateChanged();
    emit buttonImageChanged();
}

void QVTOFXConnect::setDownloadComplete(bool value)
{
    if (m_downloadComplete == value)
        return;
    m_downloadComplete = value;
    emit stateChanged();
    emit buttonImageChanged();
}

void QVTOFXConnect::setWaitingInQueue(bool value)
{
    m_waitingInQueue = value;
    emit stateChanged();
}

void QVTOFXConnect::setMaxDownloadSize(qint64 size)
{
    m_maxDownloadSize = size;
    emit stateChanged();
}

void QVTOFXConnect::setDownloadSize(qint64 size)
{
    m_downloadSize = size;
    emit stateChanged();
}

QString QVTOFXConnect::buttonImage() const
{
    // An error outranks completion; the empty name is left for a download that completed without
    // one.
    if (m_hadError)
        return QVTOFXWarningBadgeImage;
    return m_downloadComplete ? QString() : QVTOFXStopImage;
}

QString QVTOFXConnect::alternateButtonImage() const
{
    if (m_hadError)
        return QVTOFXWarningBadgeImage;
    return m_downloadComplete ? QString() : QVTOFXStopPressedImage;
}

mirvo::UserDefaults &QVTOFXConnect::defaults() const
{
    return m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
}

bool QVTOFXConnect::debugging() const
{
    return defaults().boolForKey(QVTOFXDebugDefaultsKey);
}

qint64 QVTOFXConnect::maxResponseBytes() const
{
    // A missing, zero or negative setting gives the default, so the limit can't be switched off.
    const QVariant value = defaults().objectForKey(QVTOFXMaxResponseBytesDefaultsKey);
    const qint64 limit = value.isValid() ? mirvo::userDefaultsIntegerValue(value) : kQVTOFXDefaultMaxResponseBytes;
    return limit > 0 ? limit : kQVTOFXDefaultMaxResponseBytes;
}

mirvo::Error QVTOFXConnect::urlError(int code, const QString &description) const
{
    mirvo::Error error(QString::fromLatin1(kQVTFURLErrorDomain), code, description);
    error.setUserInfoValue(QString::fromLatin1(kQVTFURLErrorFailingURLStringErrorKey), m_serverURL.toString());
    return error;
}

void QVTOFXConnect::postOFXRequest()
{
    // Neither this refusal nor the one for an empty body reaches the delegate, so a caller waiting
    // for a callback gets none.
    if (m_hadError) {
        qCWarning(qvtOFXLog) << "QVTOFXConnect can't post a request, we had an error.";
        return;
    }
    m_errorMessage.clear();
    if (m_body.isEmpty()) {
        qCWarning(qvtOFXLog) << "we don't have any body data to post request, try setting data by calling "
                                "setOFXBodyData and try again.";
        return;
    }
    qCInfo(qvtOFXLog).noquote() << QStringLiteral("going to post a request to %1...").arg(m_bankName);
    m_waitingInQueue = false;
    m_establishingConnection = true;
    m_connectionEstablished = false;
    m_downloadSize = 0; // of this request's answer
    m_statusCode = 0;
    setDownloadComplete(false); // tells the button too
    emit stateChanged();

    // The password travels in the body: never to a server that is not
    // reached over TLS.
    if (m_serverURL.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || m_serverURL.host().isEmpty()) {
        // Goes through the event loop, so the delegate isn't called while the caller is still
        // inside postOFXRequest.
        failSoon(urlError(kQVTOFXInsecureURLErrorCode, tr("The bank's server address is not secure.")));
        return;
    }

    QNetworkRequest request(m_serverURL);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-ofx"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, m_body.size());
    // A redirect from https to http ends the reply with InsecureRedirectError, which
    // didFinishLoading reports with the same code as an insecure address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!m_caCertificates.isEmpty()) {
        // Works on a copy, so the extra authorities count for this request only and the process's
        // default stays as it was.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(m_caCertificates);
        request.setSslConfiguration(configuration);
    }

    releaseReply();
    m_parser.reset();
    if (m_delegate)
        m_delegate->OFXConnectWillTryToConnect(*this);
    if (!m_manager) {
        if (!m_ownManager)
            m_ownManager = std::make_unique<QNetworkAccessManager>();
        m_manager = m_ownManager.get();
    }
    m_buffer.clear();
    // -1 stands for a length the server didn't give; it passes the size check on the headers and
    // skips the completeness check at the end.
    m_expectedLength = -1;
    m_reply = m_manager->post(request, m_body);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &QVTOFXConnect::didReceiveResponse);
    connect(m_reply, &QNetworkReply::readyRead, this, &QVTOFXConnect::didReceiveData);
    connect(m_reply, &QNetworkReply::finished, this, &QVTOFXConnect::didFinishLoading);
    connect(m_reply, &QNetworkReply::uploadProgress, &m_inactivity, qOverload<>(&QTimer::start));

    const QVariant timeout = defaults().objectForKey(QVTOFXRequestTimeoutDefaultsKey);
    const double seconds = timeout.isValid() ? mirvo::userDefaultsDoubleValue(timeout) : kQVTOFXDefaultRequestTimeoutSeconds;
    // Zero or negative seconds fall back to the default before the bounds apply: 0 gives 60000 ms,
    // 0.01 is raised to 50 ms, and the upper bound of one day, 86400000 ms, still fits an int.
    m_inactivity.setInterval(int(qBound(0.05, seconds > 0 ? seconds : kQVTOFXDefaultRequestTimeoutSeconds, 86400.0) * 1000));
    m_inactivity.start();
}

void QVTOFXConnect::didReceiveResponse()
{
    if (!m_reply)
        return;
    m_inactivity.start();
    m_buffer.clear(); // an answer that begins again starts from nothing
    m_statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toString();
    m_mimeType = contentType.section(QLatin1Char(';'), 0, 0).trimmed();
    m_responseStringEncoding = ofx_connect_detail::charsetOf(contentType);
    if (debugging())
        qCInfo(qvtOFXLog).noquote() << "encoding of response string is" << m_responseStringEncoding;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_expectedLength = length.isValid() ? length.toLongLong() : -1;
    m_establishingConnection = false;
    m_connectionEstablished = true;
    emit stateChanged();
    // Refuses by the announced length before any of the body is kept; didReceiveData repeats the
    // check on the real bytes for answers that announce none.
    if (m_expectedLength > maxResponseBytes()) {
        didFail(urlError(kQVTOFXResponseTooLargeErrorCode, tr("The bank's answer is too large.")));
        return;
    }
    if (m_delegate)
        m_delegate->OFXConnectWillLoadDataOfSize(*this, m_expectedLength);
    setMaxDownloadSize(m_expectedLength);
    if (debugging())
        qCInfo(qvtOFXLog).noquote() << "URL Response MIME-type is" << m_mimeType;
}

void QVTOFXConnect::didReceiveData()
{
    if (!m_reply)
        return;
    m_inactivity.start();
    const QByteArray piece = m_reply->readAll();
    if (piece.isEmpty())
        return;
    if (debugging())
        qCInfo(qvtOFXLog).noquote() << QStringLiteral("receiving data from %1...data size is %2").arg(m_bankName).arg(piece.size());
    m_establishingConnection = false;
    m_connectionEstablished = true;
    // Checked before appending, so the buffer never exceeds the limit. With a limit of 10 and 8
    // bytes held, a piece of 2 is taken and a piece of 3 fails.
    if (m_buffer.size() + piece.size() > maxResponseBytes()) {
        didFail(urlError(kQVTOFXResponseTooLargeErrorCode, tr("The bank's answer is too large.")));
        return;
    }
    m_buffer += piece;
    setDownloadSize(m_downloadSize + piece.size());
    if (m_delegate)
        m_delegate->OFXConnectDidLoadDataOfSize(*this, piece.size());
}

void QVTOFXConnect::didFinishLoading()
{
    if (!m_reply)
        return;
    didReceiveData(); // whatever is still waiting to be read
    // The last piece may have broken the size limit; didFail has then released the reply and
    // reported, and going on would use a null reply.
    if (!m_reply)
        return;
    const QNetworkReply::NetworkError networkError = m_reply->error();
    const QString detail = m_reply->errorString();
    if (ofx_connect_detail::isTransferFailure(networkError)) {
        mirvo::Error error = networkError == QNetworkReply::InsecureRedirectError
            ? urlError(kQVTOFXInsecureURLErrorCode, tr("The bank's server address is not secure."))
            : qvtfURLErrorForNetworkError(networkError, m_serverURL, detail);
        didFail(error);
        return;
    }
    // A body shorter than announced, say 600 of 1000 bytes, must not be parsed as if it were
    // whole.
    if (m_expectedLength >= 0 && m_buffer.size() < m_expectedLength) {
        didFail(urlError(QVTFURLErrorNetworkConnectionLost, tr("The network connection was lost.")));
        return;
    }
    m_inactivity.stop();
    releaseReply();

    m_establishingConnection = false;
    m_connectionEstablished = false;
    setDownloadComplete(true);
    if (debugging())
        qCInfo(qvtOFXLog).noquote() << QStringLiteral("we've received total data of length %1...").arg(m_buffer.size());

    // Kept as a member because the delegate receives a reference to it; the next postOFXRequest
    // that gets as far as sending destroys it.
    m_parser = std::make_unique<QVTOFXParser>(m_buffer);
    m_buffer.clear();
    // Stays empty for both markup that isn't OFX and a parse error. Neither goes through didFail:
    // the download counts as complete, and the delegate learns of the problem from the missing
    // result.
    std::optional<QVariantMap> result;
    if (m_parser->isValidOFX()) {
        m_parser->parse();
        if (m_parser->parseError().isNull())
            result = m_parser->parsedOFXInfo();
        else
            qCWarning(qvtOFXLog) << "(QVTOFXConnect coulnd't parse OFX response";
    } else {
        qCWarning(qvtOFXLog) << "server sent us HTML";
    }
    if (m_delegate)
        m_delegate->OFXConnectOFXParserDidFinishParsingOFXResponse(*this, *m_parser, result);
}

void QVTOFXConnect::failSoon(const mirvo::Error &error)
{
    // With this object as context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, error] { didFail(error); });
}

void QVTOFXConnect::didFail(const mirvo::Error &error)
{
    // The reply is released and the fields are settled before any signal goes out, and the
    // delegate comes last, so listeners see the final state.
    m_inactivity.stop();
    releaseReply();
    m_buffer.clear();
    m_establishingConnection = false;
    m_connectionEstablished = false;
    m_downloadSize = 0;
    m_maxDownloadSize = 0;
    m_errorMessage = error.localizedDescription();
    setDownloadComplete(false);
    setHadError(true);
    emit stateChanged();
    qCWarning(qvtOFXLog).noquote() << "the OFX request failed:" << error.domain() << error.code();
    if (m_delegate)
        m_delegate->OFXConnectConnectionDidFailWithError(*this, error);
}

void QVTOFXConnect::cancelRequest()
{
    // Must be read before the flags are cleared. Cancelling once the answer has begun marks an
    // error and blocks another post; cancelling earlier leaves hadError alone. The delegate isn't
    // told in either case.
    if (m_connectionEstablished)
        setHadError(true);
    m_inactivity.stop();
    releaseReply();
    m_buffer.clear();
    m_establishingConnection = false;
    m_connectionEstablished = false;
    setDownloadComplete(false);
    emit stateChanged();
}

void QVTOFXConnect::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Cleared and disconnected before abort(), which emits finished at once; otherwise
    // didFinishLoading would report our own abort as a failure.
    m_reply = nullptr;
    reply->disconnect(this);
    // The upload progress connection has the timer as its receiver, so disconnecting this object
    // doesn't cut it.
    disconnect(reply, nullptr, &m_inactivity, nullptr);
    if (reply->isRunning())
        reply->abort();
    // Not deleted directly, since this often runs inside one of the reply's own signals.
    reply->deleteLater();
}
