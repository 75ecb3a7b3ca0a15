#pragma once

#include "core/Error.h"

#include <QNetworkReply>
#include <QString>
#include <QUrl>

// The error domain, user-info key and codes of URL loading, with the values
// the rest of the system (and archived errors) know them by.
inline constexpr auto kQVTFURLErrorDomain = "NSURLErrorDomain";
inline constexpr auto kQVTFURLErrorFailingURLStringErrorKey = "NSURLErrorFailingURLStringErrorKey";

enum QVTFURLErrorCode : int {
    QVTFURLErrorUnknown = -1,
    QVTFURLErrorCancelled = -999,
    QVTFURLErrorBadURL = -1000,
    QVTFURLErrorTimedOut = -1001,
    QVTFURLErrorUnsupportedURL = -1002,
    QVTFURLErrorCannotFindHost = -1003,
    QVTFURLErrorCannotConnectToHost = -1004,
    QVTFURLErrorNetworkConnectionLost = -1005,
    QVTFURLErrorHTTPTooManyRedirects = -1007,
    QVTFURLErrorResourceUnavailable = -1008,
    QVTFURLErrorNotConnectedToInternet = -1009,
    QVTFURLErrorBadServerResponse = -1011,
    QVTFURLErrorUserAuthenticationRequired = -1013,
    QVTFURLErrorFileDoesNotExist = -1100,
    QVTFURLErrorSecureConnectionFailed = -1200,
    QVTFURLErrorServerCertificateUntrusted = -1202,
};

// The reason phrase of an HTTP status ("Not Found"); a class phrase
// ("Client Error") for codes without one of their own.
QString qvtfLocalizedStringForStatusCode(int statusCode);

// The URL-loading code for a failure that happened below HTTP (no status
// came, or the connection broke off).
int qvtfURLErrorCodeForNetworkError(QNetworkReply::NetworkError error);

// The error for such a failure: its code, the failing URL and a description.
mirvo::Error qvtfURLErrorForNetworkError(QNetworkReply::NetworkError error, const QUrl &url,
                                         const QString &detail = QString());
