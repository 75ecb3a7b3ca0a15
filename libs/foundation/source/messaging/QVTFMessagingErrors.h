#pragma once

#include "core/Error.h"

#include <QString>

// The error codes the messaging layer reports: the platform's URL-loading
// and POSIX domains, so the device-sync side reads them as it always did.
inline constexpr auto kQVTFMessagingURLErrorDomain = "NSURLErrorDomain";
inline constexpr auto kQVTFMessagingPOSIXErrorDomain = "NSPOSIXErrorDomain";

enum QVTFMessagingURLErrorCode {
    QVTFMessagingTimedOut = -1001,
    QVTFMessagingCannotFindHost = -1003,
    QVTFMessagingCannotConnectToHost = -1004,
    QVTFMessagingNetworkConnectionLost = -1005,
    QVTFMessagingCannotDecodeRawData = -1015,
    QVTFMessagingSecureConnectionFailed = -1200,
};

inline mirvo::Error qvtfMessagingURLError(int code)
{
    return mirvo::Error(QString::fromLatin1(kQVTFMessagingURLErrorDomain), code);
}

// A socket failure as the stream error a peer of the platform would see:
// POSIX codes for resets, refusals and unreachable networks, URL codes for
// an unknown host and a time-out. The socket's own text becomes the
// description (it names no secrets, only addresses).
mirvo::Error qvtfMessagingSocketError(int socketError, const QString &description);
