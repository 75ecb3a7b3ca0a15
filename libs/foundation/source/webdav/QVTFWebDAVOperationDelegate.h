#pragma once

#include "core/Error.h"
#include "webdav/QVTFRemoteFileInfo.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>

class QVTFAuthenticationChallenge;
class QVTFWebDAVOperation;

// What a WebDAV operation reports, on the thread that started the request.
// Every callback is optional: the defaults do nothing. A null error means
// success.
class QVTFWebDAVOperationDelegate
{
public:
    virtual ~QVTFWebDAVOperationDelegate();

    // The received bytes (null when the reply had none) come also with an
    // error, so an error page's body reaches the delegate.
    virtual void getDidFinishWithData(QVTFWebDAVOperation &operation, const QByteArray &data,
                                      const mirvo::Error &error);
    virtual void putDidFinishWithError(QVTFWebDAVOperation &operation, const mirvo::Error &error);
    virtual void deleteDidFinishWithError(QVTFWebDAVOperation &operation, const mirvo::Error &error);
    // The URL before the move, and where the resource went (empty on error
    // or when the server did not say).
    virtual void renameDidFinish(QVTFWebDAVOperation &operation, const QUrl &oldURL, const QUrl &newURL,
                                 const mirvo::Error &error);
    virtual void createDirectoryDidFinishWithError(QVTFWebDAVOperation &operation, const mirvo::Error &error);
    // The folder's entries without the folder itself (empty on error).
    virtual void listDidFinishWithFileInfos(QVTFWebDAVOperation &operation, const QList<QVTFRemoteFileInfo> &fileInfos,
                                            const mirvo::Error &error);
    // The entry of the URL itself.
    virtual void infoDidFinish(QVTFWebDAVOperation &operation, const std::optional<QVTFRemoteFileInfo> &info,
                               const mirvo::Error &error);
    // True when the delegate answered the challenge itself (gave it a
    // credential); otherwise the challenge is refused and the request ends
    // with the server's reply. Asked only for the scheme, host and port the
    // request went to, never for where a redirect led.
    virtual bool didReceiveAuthenticationChallenge(QVTFWebDAVOperation &operation,
                                                   QVTFAuthenticationChallenge &challenge);
};
