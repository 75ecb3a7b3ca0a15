/*
 * Runs WebDAV requests over Qt's network classes and reports each result to a delegate. A public
 * verb builds a request and passes it with a completion kind to the shared State, which drops the
 * previous request, collects status, headers and body from the reply's signals, and on the
 * finished signal works out one error and calls the matching delegate method. The State outlives
 * the operation while a reply still refers to it, and a cleared owner silences the callbacks.
 * Listings are parsed from the PROPFIND reply just before they are reported.
 */
#include "webdav/QVTFWebDAVOperation.h"

#include "base/QVTFLogging.h"
#include "webdav/QVTFAuthenticationChallenge.h"
#include "webdav/QVTFWebDAVOperationListParser.h"
#include "webdav/URLLoadingErrors.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QXmlStreamReader>

namespace {

// The manager may be dropped from inside one of its replies' signals.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.port(scheme == QLatin1String("https") ? 443 : (scheme == QLatin1String("http") ? 80 : -1));
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && effectivePort(a) == effectivePort(b);
}

// Failures below HTTP: they win over a status that had already arrived
// (a body cut short is no success). Any other failure of a reply with a
// status is the status's to describe.
bool brokeBelowHTTP(QNetworkReply::NetworkError error)
{
    // The range covers connection failures such as a refused connection or a closed socket.
    // Content errors like the one Qt reports for a 404 lie above it, so they are left to the
    // status.
    return (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError)
        || error == QNetworkReply::ProtocolFailure;
}

} // namespace

// Returns the first match when a header is repeated, and a null array when there is none, which
// lets a caller tell a missing header from an empty one.
QByteArray QVTFHTTPResponse::headerValue(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

QVTFWebDAVOperationDelegate::~QVTFWebDAVOperationDelegate() = default;
void QVTFWebDAVOperationDelegate::getDidFinishWithData(QVTFWebDAVOperation &, const QByteArray &, const mirvo::Error &) {}
void QVTFWebDAVOperationDelegate::putDidFinishWithError(QVTFWebDAVOperation &, const mirvo::Error &) {}
void QVTFWebDAVOperationDelegate::deleteDidFinishWithError(QVTFWebDAVOperation &, const mirvo::Error &) {}
void QVTFWebDAVOperationDelegate::renameDidFinish(QVTFWebDAVOperation &, const QUrl &, const QUrl &,
                                                  const mirvo::Error &)
{
}
void QVTFWebDAVOperationDelegate::createDirectoryDidFinishWithError(QVTFWebDAVOperation &, const mirvo::Error &) {}
void QVTFWebDAVOperationDelegate::listDidFinishWithFileInfos(QVTFWebDAVOperation &, const QList<QVTFRemoteFileInfo> &,
                                                             const mirvo::Error &)
{
}
void QVTFWebDAVOperationDelegate::infoDidFinish(QVTFWebDAVOperation &, const std::optional<QVTFRemoteFileInfo> &,
                                                const mirvo::Error &)
{
}
bool QVTFWebDAVOperationDelegate::didReceiveAuthenticationChallenge(QVTFWebDAVOperation &,
                                                                    QVTFAuthenticationChallenge &)
{
    // Without an override the challenge is declined and the request ends with the server's
    // refusal.
    return false;
}

// What a request in flight needs; its reply's handlers keep it alive until
// the request ends, whatever happens to the operation.
class QVTFWebDAVOperation::State : public std::enable_shared_from_this<State>
{
public:
    QUrl url;
    QVTFWebDAVOperationDelegate *delegate = nullptr;
    // Not owned. Null once the operation is destroyed; it is tested before the delegate is called.
    QVTFWebDAVOperation *owner = nullptr;
    std::chrono::milliseconds timeout = kDefaultTimeout;
    QVTFHTTPResponse response;
    QByteArray data;
    // Chooses the delegate method that complete calls.
    Completion completion = Completion::None;

    void send(const QVTFWebDAVRequest &request, Completion routine);

private:
    void reset();
    QNetworkAccessManager *manager();
    void captureResponse(QNetworkReply *reply);
    void authenticate(QNetworkReply *reply, QAuthenticator *authenticator);
    void finish(QNetworkReply *reply);
    void complete(const mirvo::Error &transportError);

    std::unique_ptr<QNetworkAccessManager, DeleteLater> m_manager;
    // The current request's reply. Handlers compare their reply with it, so signals from a
    // replaced request are ignored.
    QPointer<QNetworkReply> m_reply;
    QUrl m_requestURL;
    // Counts the challenges put to the delegate for the current request; send sets it back to 0.
    int m_authenticationAttempts = 0;
};

QNetworkAccessManager *QVTFWebDAVOperation::State::manager()
{
    // A network access manager may be used only on the thread it belongs to, so a request sent
    // from another thread gets a new one.
    if (m_manager && m_manager->thread() == QThread::currentThread())
        return m_manager.get();
    m_manager.reset(new QNetworkAccessManager);
    // Credentials are answered per request, so nothing is shared across
    // operations.
    std::weak_ptr<State> weak = weak_from_this();
    // The handler holds a weak reference because the State owns the manager; a strong one would
    // form a cycle and neither would be freed. The credentials must be set before the signal
    // returns.
    QObject::connect(m_manager.get(), &QNetworkAccessManager::authenticationRequired, m_manager.get(),
                     [weak](QNetworkReply *reply, QAuthenticator *authenticator) {
                         if (const auto self = weak.lock())
                             self->authenticate(reply, authenticator);
                     });
    return m_manager.get();
}

void QVTFWebDAVOperation::State::reset()
{
    response = QVTFHTTPResponse();
    data = QByteArray();
    if (m_reply) {
        // The order matters: abort emits finished, so the handlers are disconnected first.
        // Otherwise the dropped request would still run them and could add its old bytes to the
        // data cleared above.
        QNetworkReply *previous = m_reply;
        m_reply = nullptr;
        previous->disconnect();
        previous->abort();
        previous->deleteLater();
    }
}

void QVTFWebDAVOperation::State::send(const QVTFWebDAVRequest &request, Completion routine)
{
    // Sending drops whatever request is in flight, and its completion is not reported.
    reset();
    completion = routine;
    m_requestURL = request.request.url();
    m_authenticationAttempts = 0;

    QNetworkReply *reply = request.method == "GET" ? manager()->get(request.request)
                                                    : manager()->sendCustomRequest(request.request, request.method,
                                                                                   request.body);
    m_reply = reply;
    // The handlers' strong references form a cycle through the reply, the manager and the State.
    // It is broken when finish or reset disconnects the reply.
    const std::shared_ptr<State> self = shared_from_this();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [self, reply] { self->captureResponse(reply); });
    // Takes the body in pieces as it arrives, so data() can return part of it while the request is
    // running.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [self, reply] {
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty())
            self->data.append(chunk);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [self, reply] { self->finish(reply); });
}

void QVTFWebDAVOperation::State::captureResponse(QNetworkReply *reply)
{
    // The attribute is invalid until an HTTP status has arrived. After a failed connection the
    // response therefore stays as reset left it.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    // After redirects this is the URL finally reached, which can differ from the one requested.
    response.url = reply->url();
    response.statusCode = status.toInt();
    response.headers = reply->rawHeaderPairs();
}

void QVTFWebDAVOperation::State::authenticate(QNetworkReply *reply, QAuthenticator *authenticator)
{
    if (reply != m_reply)
        return;
    // A redirect may lead elsewhere; credentials stay with the origin asked.
    if (!sameOrigin(reply->url(), m_requestURL))
        return;
    // The count is passed before it is raised: the first challenge reports 0 earlier failures, the
    // next one, after a refused answer, reports 1.
    QVTFAuthenticationChallenge challenge(reply->url(), authenticator->realm(), m_authenticationAttempts++);
    // Keeps the State alive if the delegate destroys the operation from inside the callback.
    const std::shared_ptr<State> self = shared_from_this();
    const bool answered = owner && delegate && delegate->didReceiveAuthenticationChallenge(*owner, challenge);
    if (!answered || !challenge.hasCredential()) {
        // An authenticator left untouched refuses the challenge: Qt ends the
        // request with the server's 401 reply. (Clearing it would count as
        // an answer and cost another round.)
        return;
    }
    authenticator->setUser(challenge.user());
    authenticator->setPassword(challenge.password());
}

void QVTFWebDAVOperation::State::finish(QNetworkReply *reply)
{
    // The disconnect below gives up the handlers' references and the delegate may destroy the
    // operation, so this one keeps the State valid until complete returns.
    const std::shared_ptr<State> self = shared_from_this();
    if (reply != m_reply)
        return;
    captureResponse(reply);
    // Collects bytes that no readyRead announced. An aborted reply may already be closed, and a
    // closed device cannot be read.
    if (reply->isOpen()) {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty())
            data.append(rest);
    }
    const QNetworkReply::NetworkError networkError = reply->error();
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    mirvo::Error transportError;
    // A 404 has a status and a content error, so no transport error is made and the status
    // describes it. An unknown host has no status, and a connection lost during a 200 body is a
    // failure below HTTP; both give a transport error.
    if (networkError != QNetworkReply::NoError && (!hasStatus || brokeBelowHTTP(networkError)))
        transportError = qvtfURLErrorForNetworkError(networkError, reply->url(), reply->errorString());
    // Cleared before complete runs, so a request started by the delegate does not find this
    // finished reply and abort it.
    m_reply = nullptr;
    reply->disconnect();
    reply->deleteLater();
    complete(transportError);
}

void QVTFWebDAVOperation::State::complete(const mirvo::Error &transportError)
{
    // A transport error wins over the status; the status is judged when there is none.
    const mirvo::Error error = transportError ? transportError : errorForResponse(response);
    // Copies: the delegate may start the next request from its callback.
    QVTFWebDAVOperation *const operation = owner;
    QVTFWebDAVOperationDelegate *const target = owner ? delegate : nullptr;
    const QByteArray bytes = data;
    switch (completion) {
    case Completion::None:
        break;
    case Completion::Get:
        if (target)
            target->getDidFinishWithData(*operation, bytes, error);
        break;
    case Completion::Put:
        if (target)
            target->putDidFinishWithError(*operation, error);
        break;
    case Completion::Delete:
        if (target)
            target->deleteDidFinishWithError(*operation, error);
        break;
    case Completion::CreateDirectory:
        if (target)
            target->createDirectoryDidFinishWithError(*operation, error);
        break;
    // On failure the operation keeps its URL and the delegate gets an empty new URL. On success
    // the URL is changed before the delegate is told, so a callback that sends another request
    // uses the new one.
    case Completion::Rename: {
        const QUrl oldURL = url;
        QUrl newURL;
        if (!error) {
            const QByteArray location = response.headerValue("Location");
            // A relative location is taken against the resource it moved from.
            if (!location.isNull())
                newURL = oldURL.resolved(QUrl::fromEncoded(location));
            url = newURL;
        }
        if (target)
            target->renameDidFinish(*operation, oldURL, newURL, error);
        break;
    }
    case Completion::List:
    case Completion::Info: {
        const bool isList = completion == Completion::List;
        mirvo::Error result = error;
        QList<QVTFRemoteFileInfo> entries;
        // The body is parsed only if the request succeeded. A parse failure is written into result
        // and so reaches the delegate like any other error.
        if (!result) {
            if (auto parsed = processPropFindXML(bytes, url, !isList, &result))
                entries = std::move(*parsed);
        }
        if (!target)
            break;
        if (isList) {
            target->listDidFinishWithFileInfos(*operation, entries, result);
        } else {
            // Stays empty when the request or the parse failed, or when the reply held no entry.
            std::optional<QVTFRemoteFileInfo> own;
            if (!entries.isEmpty())
                own = entries.last();
            target->infoDidFinish(*operation, own, result);
        }
        break;
    }
    }
}

QVTFWebDAVOperation::QVTFWebDAVOperation(const QUrl &url)
    : m_state(std::make_shared<State>())
{
    m_state->url = url;
    m_state->owner = this;
}

QVTFWebDAVOperation::~QVTFWebDAVOperation()
{
    // A request in flight runs on and reports to nobody.
    m_state->owner = nullptr;
    m_state->delegate = nullptr;
}

QUrl QVTFWebDAVOperation::url() const
{
    return m_state->url;
}

QVTFWebDAVOperationDelegate *QVTFWebDAVOperation::delegate() const
{
    return m_state->delegate;
}

// Also applies to a request in flight, because the delegate is looked up at the time of each
// callback.
void QVTFWebDAVOperation::setDelegate(QVTFWebDAVOperationDelegate *delegate)
{
    m_state->delegate = delegate;
}

std::chrono::milliseconds QVTFWebDAVOperation::timeoutInterval() const
{
    return m_state->timeout;
}

// Applies to requests built afterwards; one already sent keeps the interval copied into it.
void QVTFWebDAVOperation::setTimeoutInterval(std::chrono::milliseconds interval)
{
    m_state->timeout = interval;
}

QVTFHTTPResponse QVTFWebDAVOperation::response() const
{
    return m_state->response;
}

QByteArray QVTFWebDAVOperation::data() const
{
    return m_state->data;
}

// Keeps its value after the request has finished, until the next one is sent.
QVTFWebDAVOperation::Completion QVTFWebDAVOperation::notiflySelector() const
{
    return m_state->completion;
}

// The common base of the verbs, which replace the method and add a body or headers. It bypasses
// the cache in both directions, so a listing reflects the server's present state, and it follows
// redirects from http to https but not from https to http.
QVTFWebDAVRequest QVTFWebDAVOperation::request() const
{
    QNetworkRequest request(m_state->url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The limit is on time without any data moving, not on the whole request, so a long transfer
    // that keeps progressing is not cut off.
    request.setTransferTimeout(int(m_state->timeout.count()));
    return {request, QByteArray("GET"), QByteArray()};
}

QByteArray QVTFWebDAVOperation::propFindBody()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                             "<D:propfind xmlns:D=\"DAV:\"><D:allprop/></D:propfind>");
}

QVTFWebDAVRequest QVTFWebDAVOperation::propFindRequestWithDepth(int depth) const
{
    QVTFWebDAVRequest result = request();
    result.method = "PROPFIND";
    result.body = propFindBody();
    result.request.setRawHeader("Content-Type", "application/xml");
    // Values other than 0 and 1, such as 2 or -1, ask for the whole tree.
    result.request.setRawHeader("Depth", depth == 0 ? "0" : (depth == 1 ? "1" : "infinity"));
    // Taken from the body, so the body must be set before this line.
    result.request.setRawHeader("Content-Length", QByteArray::number(result.body.size()));
    return result;
}

void QVTFWebDAVOperation::sendRequest(const QVTFWebDAVRequest &request, Completion completion)
{
    m_state->send(request, completion);
}

void QVTFWebDAVOperation::get()
{
    sendRequest(request(), Completion::Get);
}

void QVTFWebDAVOperation::put(const QByteArray &data)
{
    QVTFWebDAVRequest put = request();
    put.method = "PUT";
    put.body = data;
    put.request.setRawHeader("Content-Type", "application/octet-stream");
    put.request.setRawHeader("Content-Length", QByteArray::number(data.size()));
    sendRequest(put, Completion::Put);
}

void QVTFWebDAVOperation::deleteResource()
{
    QVTFWebDAVRequest remove = request();
    remove.method = "DELETE";
    sendRequest(remove, Completion::Delete);
}

void QVTFWebDAVOperation::rename(const QString &destination)
{
    QVTFWebDAVRequest move = request();
    move.method = "MOVE";
    move.request.setRawHeader("Destination", m_state->url.resolved(QUrl(destination)).toEncoded());
    sendRequest(move, Completion::Rename);
}

void QVTFWebDAVOperation::createDirectory()
{
    QVTFWebDAVRequest mkcol = request();
    mkcol.method = "MKCOL";
    sendRequest(mkcol, Completion::CreateDirectory);
}

void QVTFWebDAVOperation::list()
{
    // Depth 1 asks for the folder and its direct children; the parser is then told to leave out
    // the folder itself.
    sendRequest(propFindRequestWithDepth(1), Completion::List);
}

void QVTFWebDAVOperation::info()
{
    // Depth 0 asks for the resource alone, and here the parser is told to keep it.
    sendRequest(propFindRequestWithDepth(0), Completion::Info);
}

mirvo::Error QVTFWebDAVOperation::errorForResponse(const QVTFHTTPResponse &response)
{
    // A WebDAV 207 passes as success. A redirect that was not followed, such as 304, counts as an
    // error and gets the unknown code, as does a 500; 404 has a code of its own.
    if (response.statusCode < 300)
        return mirvo::Error();
    const int code = response.statusCode == 404 ? int(QVTFURLErrorFileDoesNotExist) : int(QVTFURLErrorUnknown);
    return mirvo::Error(QString::fromLatin1(kQVTFURLErrorDomain), code,
                        QVariantMap{
                            {QString::fromLatin1(kQVTFURLErrorFailingURLStringErrorKey),
                             response.url.toString(QUrl::FullyEncoded)},
                            {QString::fromLatin1(mirvo::kLocalizedDescriptionKey),
                             qvtfLocalizedStringForStatusCode(response.statusCode)},
                        });
}

// Returns entries from a complete document or nothing at all. The error may be null, in which case
// the failure is neither described nor logged.
std::optional<QList<QVTFRemoteFileInfo>> QVTFWebDAVOperation::processPropFindXML(const QByteArray &data,
                                                                                 const QUrl &url, bool includeSelf,
                                                                                 mirvo::Error *error)
{
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(true);
    QVTFWebDAVOperationListParser parser(url, includeSelf);
    // Tells a document without any element from one that broke off later.
    bool sawElement = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            sawElement = true;
            // With namespace processing on, this is the name without its prefix, so "D:href" and
            // "a:href" both arrive as "href".
            parser.didStartElement(reader.name());
            break;
        case QXmlStreamReader::EndElement:
            parser.didEndElement(reader.name());
            break;
        case QXmlStreamReader::Characters:
            parser.foundCharacters(reader.text());
            break;
        default:
            break;
        }
    }
    // A reader error discards the entries gathered so far, so a truncated listing is not mistaken
    // for a short folder.
    if (!reader.hasError() && sawElement)
        return parser.fileInfos();

    if (error) {
        QVTFDebugLog(QString::fromUtf8(data));
        int code = XMLParserInternalError;
        QString description = reader.errorString();
        // Tested before the reader's own error, because an empty body also counts as a premature
        // end; it is reported as an empty document instead.
        if (!sawElement) {
            code = XMLParserEmptyDocumentError;
            if (description.isEmpty())
                description = QStringLiteral("The document has no root element.");
        } else if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
            code = XMLParserPrematureDocumentEndError;
        }
        *error = mirvo::Error(QString::fromLatin1(kXMLParserErrorDomain), code,
                              QStringLiteral("%1 (line %2, column %3)")
                                  .arg(description)
                                  .arg(reader.lineNumber())
                                  .arg(reader.columnNumber()));
    }
    return std::nullopt;
}
