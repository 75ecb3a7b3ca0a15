/*
 * Translates Qt socket errors into the domain and code pairs that the messaging layer reports.
 */
#include "messaging/QVTFMessagingErrors.h"

#include <QAbstractSocket>

#include <cerrno>

// Takes the error as a plain int, so the header needs no Qt network types. Each result keeps the
// caller's description; just the domain and code depend on the case. Values without a case of
// their own, such as a failed SSL handshake, become EIO.
mirvo::Error qvtfMessagingSocketError(int socketError, const QString &description)
{
    const QString posix = QString::fromLatin1(kQVTFMessagingPOSIXErrorDomain);
    const QString url = QString::fromLatin1(kQVTFMessagingURLErrorDomain);
    switch (QAbstractSocket::SocketError(socketError)) {
    case QAbstractSocket::ConnectionRefusedError:
        return mirvo::Error(posix, ECONNREFUSED, description);
    case QAbstractSocket::RemoteHostClosedError:
        return mirvo::Error(posix, ECONNRESET, description);
    case QAbstractSocket::HostNotFoundError:
        return mirvo::Error(url, QVTFMessagingCannotFindHost, description);
    case QAbstractSocket::SocketTimeoutError:
        return mirvo::Error(url, QVTFMessagingTimedOut, description);
    case QAbstractSocket::NetworkError:
        return mirvo::Error(posix, ENETUNREACH, description);
    case QAbstractSocket::SocketAccessError:
        return mirvo::Error(posix, EACCES, description);
    case QAbstractSocket::SocketResourceError:
        return mirvo::Error(posix, ENOBUFS, description);
    default:
        return mirvo::Error(posix, EIO, description);
    }
}
