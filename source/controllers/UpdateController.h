#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class QMessageBox;
class QNetworkAccessManager;
class QNetworkReply;

// Finds out whether the maker's version list offers a version other than
// the running one and, when it does, offers it in one alert. Everything
// happens on the main event loop; a failed check only writes a log line.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    // The servers' addresses are settings, so that a mirror or a test
    // server can stand in.
    static constexpr auto kQVTUpdateServerURLKey = "QVTUpdateServerURL";
    static constexpr auto kQVTUpdateDownloadServerURLKey = "QVTUpdateDownloadServerURL";
    // The entry of the version list naming this product line's version.
    static constexpr auto kQVTOfferedVersionKey = "Mirvo4-10_6+";
    // Offered versions whose leading number is above it are paid upgrades.
    static constexpr int kQVTProductLineMajorVersion = 4;
    static constexpr qint64 kQVTMaximumVersionListSize = 64 * 1024;
    static constexpr int kQVTMaximumVersionLength = 32;
    static constexpr int kQVTUpdateRequestTimeoutMs = 30000;

    // The shared controller, made on first use; the one made last is shared.
    static UpdateController *sharedUpdateController();
    // The registered defaults of the two server addresses.
    static QVariantMap defaultSettings();
    // The running version: the build's project version.
    static QString versionNumber();

    // The offered version of a version list (a property-list dictionary),
    // when it is one: 1 to 32 letters, digits, "." and "-".
    static std::optional<QString> offeredVersionFromVersionList(const QByteArray &versionList);
    static bool isPaidUpgrade(const QString &offeredVersion);

    explicit UpdateController(QObject *parent = nullptr);
    ~UpdateController() override;

    // Starts a check, cancelling one still running.
    void checkForUpdate();
    bool isChecking() const;

    // Open the download and the product page in the user's browser.
    void downloadNow();
    void visitSite();

    QUrl downloadURL() const;
    QUrl versionChangesURL() const;
    QUrl updateDownloadURL() const;
    QUrl productPageURL() const;

    // The alert on screen, if any.
    QMessageBox *alert() const;

    // Certificates trusted beside the system's, for a test server's own
    // authority; verification itself always stays on.
    void setAdditionalCaCertificates(const QList<QSslCertificate> &certificates) { m_additionalCaCertificates = certificates; }

signals:
    // A check ended (answered, silently or with the alert, or failed); a
    // check replaced by a newer one does not end.
    void checkDidEnd();

private:
    void cancelCheck();
    void replyDidReceiveData();
    void replyDidFinish();
    void connectionDidFail(const QString &description, const QUrl &url);
    void showAlert(const QString &offeredVersion);

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_receivedData;
    bool m_answerTooLarge = false;
    QPointer<QMessageBox> m_alert;
    QList<QSslCertificate> m_additionalCaCertificates;
};
