#pragma once

#include "core/Error.h"
#include "webdav/QVTFRemoteFileInfo.h"
#include "webdav/QVTFWebDAVOperationDelegate.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// The last HTTP response of a request: where it came from, its status and
// its headers. Null before any response arrived.
struct QVTFHTTPResponse
{
    QUrl url;
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;

    bool isNull() const { return statusCode == 0; }
    // The first header of that name (case-insensitive); null when absent.
    QByteArray headerValue(QByteArrayView name) const;
};

// A request as it goes out: the URL request, the method and the body.
struct QVTFWebDAVRequest
{
    QNetworkRequest request;
    QByteArray method;
    QByteArray body;
};

// Single WebDAV requests on one resource URL: read, write, delete, move,
// make a folder, list a folder or describe a resource. Each runs on the
// event loop of the thread that starts it and reports to the delegate on
// that thread. One request at a time: the next one is started from the
// previous one's callback (starting one while another runs drops the
// earlier one without a report).
//
// There is no cancel: a request outlives its operation, runs to its end
// and then reports to nobody. The delegate is not owned; an owner clears
// it (or destroys the operation) before the delegate goes away.
//
// Redirects that are no less safe than the request are followed; TLS
// certificates are always verified; credentials go only to the scheme, host
// and port that were asked.
class QVTFWebDAVOperation
{
public:
    // Completion routines, one per request kind.
    enum class Completion { None, Get, Put, Delete, Rename, CreateDirectory, List, Info };

    static constexpr std::chrono::seconds kDefaultTimeout{120};

    explicit QVTFWebDAVOperation(const QUrl &url);
    ~QVTFWebDAVOperation();
    QVTFWebDAVOperation(const QVTFWebDAVOperation &) = delete;
    QVTFWebDAVOperation &operator=(const QVTFWebDAVOperation &) = delete;

    // The resource; replaced by the server's new location after a move.
    QUrl url() const;

    QVTFWebDAVOperationDelegate *delegate() const;
    void setDelegate(QVTFWebDAVOperationDelegate *delegate);

    // How long a request may go without any traffic before it fails with
    // the time-out error.
    std::chrono::milliseconds timeoutInterval() const;
    void setTimeoutInterval(std::chrono::milliseconds interval);

    // The last response and the bytes received for the request in flight
    // (or the last one); the data is null when no bytes came.
    QVTFHTTPResponse response() const;
    QByteArray data() const;
    Completion notiflySelector() const;

    void get();
    void put(const QByteArray &data);
    void deleteResource();
    // Moves to the destination, resolved against url(): a bare name moves
    // within the folder, an absolute URL moves there. No Overwrite header.
    void rename(const QString &destination);
    void createDirectory();
    void list();
    void info();

    // The base request: no caches, the time-out, the safe redirect policy.
    QVTFWebDAVRequest request() const;
    // PROPFIND with "Depth" "0", "1" or (any other depth) "infinity".
    QVTFWebDAVRequest propFindRequestWithDepth(int depth) const;
    // The allprop body every PROPFIND sends.
    static QByteArray propFindBody();

    // Null for a status below 300; otherwise an error of the URL domain:
    // -1100 for 404, -1 for any other status (300 included: a listing or a
    // file is never among several choices), with the response's URL and the
    // status's phrase.
    static mirvo::Error errorForResponse(const QVTFHTTPResponse &response);

    // The entries of a PROPFIND reply; nullopt, with the parser's error,
    // when the reply is no well-formed XML.
    static std::optional<QList<QVTFRemoteFileInfo>> processPropFindXML(const QByteArray &data, const QUrl &url,
                                                                       bool includeSelf, mirvo::Error *error);

    // Domain of the errors processPropFindXML reports.
    static constexpr auto kXMLParserErrorDomain = "NSXMLParserErrorDomain";
    enum XMLParserErrorCode { XMLParserInternalError = 1, XMLParserEmptyDocumentError = 4,
                              XMLParserPrematureDocumentEndError = 5 };

private:
    class State;

    void sendRequest(const QVTFWebDAVRequest &request, Completion completion);

    std::shared_ptr<State> m_state;
};
