/*
 * Puts failed requests into words and codes. HTTP statuses are looked up in a phrase table, with a
 * phrase for the whole class as fallback. Failures below HTTP go through a switch that folds Qt's
 * many network errors into a few URL-loading codes, and the error builder then picks its
 * description from that code, not from the Qt error. The functions share no state.
 */
#include "webdav/URLLoadingErrors.h"

#include <QCoreApplication>

QString qvtfLocalizedStringForStatusCode(int statusCode)
{
    struct Phrase { int code; const char *text; };
    static constexpr Phrase phrases[] = {
        {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"},
        {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"},
        {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"},
        {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
        {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
        {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
        {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
        {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Content Too Large"},
        {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"}, {421, "Misdirected Request"}, {422, "Unprocessable Content"},
        {423, "Locked"}, {424, "Failed Dependency"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
        {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
        {507, "Insufficient Storage"}, {511, "Network Authentication Required"},
    };
    for (const Phrase &phrase : phrases) {
        if (phrase.code == statusCode)
            return QCoreApplication::translate("HTTP", phrase.text);
    }
    // Reached only by codes that are not in the table. 418 fails the tests up to 400, passes the
    // one for 500 and gives "Client Error"; 500 and above pass none and keep "Server Error". There
    // is no lower bound, so 0 counts as "Informational".
    const char *classPhrase = "Server Error";
    if (statusCode < 200)
        classPhrase = "Informational";
    else if (statusCode < 300)
        classPhrase = "Success";
    else if (statusCode < 400)
        classPhrase = "Redirection";
    else if (statusCode < 500)
        classPhrase = "Client Error";
    return QCoreApplication::translate("HTTP", classPhrase);
}

int qvtfURLErrorCodeForNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return 0;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    // A proxy that cannot be found counts as a failed connection, not as an unknown host, because
    // the host-not-found text speaks of the server's hostname.
    case QNetworkReply::ProxyNotFoundError:
        return QVTFURLErrorCannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QVTFURLErrorNetworkConnectionLost;
    case QNetworkReply::HostNotFoundError:
        return QVTFURLErrorCannotFindHost;
    // The only requests this client aborts are those past their time-out.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QVTFURLErrorTimedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return QVTFURLErrorSecureConnectionFailed;
    case QNetworkReply::TooManyRedirectsError:
        return QVTFURLErrorHTTPTooManyRedirects;
    case QNetworkReply::ProtocolUnknownError:
        return QVTFURLErrorUnsupportedURL;
    case QNetworkReply::ProtocolFailure:
        return QVTFURLErrorBadServerResponse;
    case QNetworkReply::ContentNotFoundError:
        // The same code, -1100, that the WebDAV operation documents for a 404 status, so callers
        // can test for a missing resource in one way.
        return QVTFURLErrorFileDoesNotExist;
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QVTFURLErrorUserAuthenticationRequired;
    // Takes in every Qt error without a case above, so a new enum value still gets a valid code.
    default:
        return QVTFURLErrorUnknown;
    }
}

// Expects a real failure: NoError is not filtered out and would give an error object with code 0.
mirvo::Error qvtfURLErrorForNetworkError(QNetworkReply::NetworkError error, const QUrl &url, const QString &detail)
{
    const int code = qvtfURLErrorCodeForNetworkError(error);
    QString description;
    switch (code) {
    case QVTFURLErrorTimedOut:
        description = QCoreApplication::translate("URL", "The request timed out.");
        break;
    case QVTFURLErrorCannotFindHost:
        description = QCoreApplication::translate("URL", "A server with the specified hostname could not be found.");
        break;
    case QVTFURLErrorCannotConnectToHost:
        description = QCoreApplication::translate("URL", "Could not connect to the server.");
        break;
    case QVTFURLErrorNetworkConnectionLost:
        description = QCoreApplication::translate("URL", "The network connection was lost.");
        break;
    case QVTFURLErrorSecureConnectionFailed:
        description = QCoreApplication::translate("URL", "A secure connection to the server could not be made.");
        break;
    case QVTFURLErrorHTTPTooManyRedirects:
        description = QCoreApplication::translate("URL", "Too many redirects occurred.");
        break;
    // Codes without a sentence of their own use the caller's detail. AuthenticationRequiredError,
    // for example, becomes -1013 and shows the detail, or "The request failed." when that is
    // empty. For the codes handled above the detail is ignored.
    default:
        description = detail.isEmpty() ? QCoreApplication::translate("URL", "The request failed.") : detail;
        break;
    }
    // The failing URL is stored as percent-encoded text, not as a QUrl; a space in its path
    // appears as %20.
    return mirvo::Error(QString::fromLatin1(kQVTFURLErrorDomain), code,
                        QVariantMap{
                            {QString::fromLatin1(mirvo::kLocalizedDescriptionKey), description},
                            {QString::fromLatin1(kQVTFURLErrorFailingURLStringErrorKey),
                             url.toString(QUrl::FullyEncoded)},
                        });
}
