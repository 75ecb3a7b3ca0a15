#pragma once

// One OFX request posted to one institution's server over HTTPS: the answer
// gathered, parsed and handed to the delegate, and the display state of the
// download (bank name, progress, error text, its button's picture) that the
// download sheet's list shows. Only https addresses are posted to, the
// server's certificate is always verified, and an answer that stalls or
// grows past a limit fails instead of hanging or filling memory.

#include "core/Error.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QVTAccount;
class QVTOFXConnect;
class QVTOFXParser;

namespace mirvo {
class UserDefaults;
}

// User defaults: seconds without any traffic before a request fails
// (NSURLErrorDomain -1001), and the largest answer accepted (-1103).
inline const QString QVTOFXRequestTimeoutDefaultsKey = QStringLiteral("OFXRequestTimeout");
inline const QString QVTOFXMaxResponseBytesDefaultsKey = QStringLiteral("maxOFXResponseBytes");
inline constexpr int kQVTOFXDefaultRequestTimeoutSeconds = 60;
inline constexpr qint64 kQVTOFXDefaultMaxResponseBytes = 64 * 1024 * 1024;

// NSURLErrorDomain codes of the transport's own failures.
inline constexpr int kQVTOFXInsecureURLErrorCode = -1022;
inline constexpr int kQVTOFXResponseTooLargeErrorCode = -1103;

// The pictures of a download's stop button: application resources.
inline const QString QVTOFXWarningBadgeImage = QStringLiteral("warning_badge");
inline const QString QVTOFXStopImage = QStringLiteral("Activity_Stop.tif");
inline const QString QVTOFXStopPressedImage = QStringLiteral("Activity_StopPressed.tif");

class QVTOFXConnectDelegate
{
public:
    virtual ~QVTOFXConnectDelegate() = default;
    virtual void OFXConnectWillTryToConnect(QVTOFXConnect &) {}
    virtual void OFXConnectWillLoadDataOfSize(QVTOFXConnect &connect, qint64 expectedLength) = 0;
    virtual void OFXConnectDidLoadDataOfSize(QVTOFXConnect &connect, qint64 length) = 0;
    // Once, after the whole answer arrived: the parser (for the key mapping)
    // and its result, or nothing for a web page or broken markup.
    virtual void OFXConnectOFXParserDidFinishParsingOFXResponse(QVTOFXConnect &, QVTOFXParser &,
                                                                const std::optional<QVariantMap> &)
    {
    }
    virtual void OFXConnectConnectionDidFailWithError(QVTOFXConnect &, const mirvo::Error &) {}
};

class QVTOFXConnect : public QObject
{
    Q_OBJECT

public:
    explicit QVTOFXConnect(QObject *parent = nullptr);
    ~QVTOFXConnect() override;

    QVTOFXConnectDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTOFXConnectDelegate *delegate) { m_delegate = delegate; } // not owned

    QUrl serverURL() const { return m_serverURL; }
    void setServerURL(const QUrl &url) { m_serverURL = url; }
    QByteArray OFXBodyData() const { return m_body; }
    void setOFXBodyData(const QByteArray &body) { m_body = body; }
    QVTAccount *account() const { return m_account; } // owned by its context
    void setAccount(QVTAccount *account) { m_account = account; }
    QString bankName() const { return m_bankName; }
    void setBankName(const QString &name);

    QString errorMessage() const { return m_errorMessage; }
    QString responseStringEncoding() const { return m_responseStringEncoding; }
    QString URLResponseMIMEType() const { return m_mimeType; }
    // The HTTP status of the last answer; 0 before one came.
    int statusCode() const { return m_statusCode; }

    bool establishingConnection() const { return m_establishingConnection; }
    bool connectionEstablished() const { return m_connectionEstablished; }
    bool downloadComplete() const { return m_downloadComplete; }
    bool hadError() const { return m_hadError; }
    bool waitingInQueue() const { return m_waitingInQueue; }
    qint64 maxDownloadSize() const { return m_maxDownloadSize; }
    qint64 downloadSize() const { return m_downloadSize; }
    void setEstablishingConnection(bool value);
    void setHadError(bool value);
    void setWaitingInQueue(bool value);
    void setMaxDownloadSize(qint64 size);
    void setDownloadSize(qint64 size);

    QString buttonImage() const;
    QString alternateButtonImage() const;

    void postOFXRequest();
    void cancelRequest();

    // Where the limits are read and which connections carry the request;
    // the process's own unless set.
    void setUserDefaults(mirvo::UserDefaults *defaults) { m_defaults = defaults; } // not owned
    void setNetworkAccessManager(QNetworkAccessManager *manager) { m_manager = manager; } // not owned
    // Certificate authorities trusted besides the system's (tests' own CA).
    void setAdditionalCaCertificates(const QList<QSslCertificate> &certificates) { m_caCertificates = certificates; }

signals:
    // Any property the download list shows changed; buttonImageChanged
    // whenever hadError or downloadComplete did.
    void stateChanged();
    void buttonImageChanged();

private:
    void didReceiveResponse();
    void didReceiveData();
    void didFinishLoading();
    void didFail(const mirvo::Error &error);
    void failSoon(const mirvo::Error &error);
    void releaseReply();
    void setDownloadComplete(bool value);
    void setConnectionEstablished(bool value);
    bool debugging() const;
    mirvo::UserDefaults &defaults() const;
    qint64 maxResponseBytes() const;
    mirvo::Error urlError(int code, const QString &description) const;

    QVTOFXConnectDelegate *m_delegate = nullptr;
    QUrl m_serverURL;
    QByteArray m_body;
    QVTAccount *m_account = nullptr;
    QString m_bankName;
    QString m_errorMessage;
    QString m_responseStringEncoding;
    QString m_mimeType;
    int m_statusCode = 0;
    bool m_establishingConnection = false;
    bool m_connectionEstablished = false;
    bool m_downloadComplete = false;
    bool m_hadError = false;
    bool m_waitingInQueue = false;
    qint64 m_maxDownloadSize = 0;
    qint64 m_downloadSize = 0;
    qint64 m_expectedLength = -1;

    QByteArray m_buffer;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QNetworkAccessManager> m_ownManager;
    QNetworkAccessManager *m_manager = nullptr;
    std::unique_ptr<QVTOFXParser> m_parser;
    QTimer m_inactivity;
    QList<QSslCertificate> m_caCertificates;
    mirvo::UserDefaults *m_defaults = nullptr;
};
