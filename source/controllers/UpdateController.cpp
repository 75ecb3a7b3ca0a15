/*
 * Fetches a small property list over https, reads one version string from it and, when that
 * differs from the running version, offers it in an alert. A check runs from checkForUpdate
 * through replyDidReceiveData, as bytes arrive, to replyDidFinish, which judges the answer and
 * emits checkDidEnd. m_reply doubles as the mark of a running check, and the received bytes and
 * the too-large flag belong to that check alone. The addresses are built from two server settings
 * at each call, so a changed setting applies to the next use.
 */
#include "UpdateController.h"

#include "AppController.h"
#include "MirvoVersion.h"

#include "archive/PropertyList.h"
#include "base/QVTFLogging.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSslConfiguration>

#include <algorithm>

namespace UpdateControllerDetail {

constexpr auto kDefaultUpdateServer = "https://mirvo.org";
constexpr auto kDefaultDownloadServer = "https://download.mirvo.org";

UpdateController *g_sharedUpdateController = nullptr;

// Only the path is replaced: scheme, host and port come from the setting, and a path written there
// is lost.
QUrl addressOnServer(const char *settingsKey, const QString &path)
{
    QUrl address(mirvo::UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(settingsKey)));
    address.setPath(path);
    return address;
}

// Compares against ASCII ranges on purpose: QChar's own letter and digit tests would also let in
// characters of other scripts.
bool isVersionCharacter(QChar character)
{
    return (character >= QLatin1Char('a') && character <= QLatin1Char('z'))
        || (character >= QLatin1Char('A') && character <= QLatin1Char('Z'))
        || (character >= QLatin1Char('0') && character <= QLatin1Char('9')) || character == QLatin1Char('.')
        || character == QLatin1Char('-');
}

} // namespace UpdateControllerDetail

using namespace UpdateControllerDetail;

// The result of new is not kept here because the constructor stores itself in the global. The
// application object is the parent and deletes the controller at its own end.
UpdateController *UpdateController::sharedUpdateController()
{
    if (!g_sharedUpdateController)
        new UpdateController(QCoreApplication::instance());
    return g_sharedUpdateController;
}

QVariantMap UpdateController::defaultSettings()
{
    return {
        {QString::fromLatin1(kQVTUpdateServerURLKey), QString::fromLatin1(kDefaultUpdateServer)},
        {QString::fromLatin1(kQVTUpdateDownloadServerURLKey), QString::fromLatin1(kDefaultDownloadServer)},
    };
}

QString UpdateController::versionNumber()
{
    return QString::fromLatin1(kMirvoVersion);
}

// Gives nullopt for every kind of unusable answer, so the caller need not tell a damaged list from
// one without the entry. The size is checked before parsing. The version is checked here because
// it is later put into the text of a message box, which would render markup.
std::optional<QString> UpdateController::offeredVersionFromVersionList(const QByteArray &versionList)
{
    if (versionList.size() > kQVTMaximumVersionListSize)
        return std::nullopt;
    mirvo::Error error;
    const QVariant list = mirvo::PropertyList::read(versionList, &error);
    if (list.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant offered = list.toMap().value(QString::fromLatin1(kQVTOfferedVersionKey));
    if (offered.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString version = offered.toString();
    if (version.isEmpty() || version.size() > kQVTMaximumVersionLength
        || !std::all_of(version.cbegin(), version.cend(), isVersionCharacter))
        return std::nullopt;
    return version;
}

// Compares only the leading number: "4.9" gives 4 and is free, "10.2" gives 10 and is paid,
// "004.1" skips two zeros and gives 4. A version without leading digits, such as "beta", leaves an
// empty range, which converts to 0 and counts as free.
bool UpdateController::isPaidUpgrade(const QString &offeredVersion)
{
    auto isDigit = [](QChar character) { return character >= QLatin1Char('0') && character <= QLatin1Char('9'); };
    // Leading zeros say nothing; more digits than an int holds are surely above.
    qsizetype start = 0;
    while (start < offeredVersion.size() && offeredVersion.at(start) == QLatin1Char('0'))
        ++start;
    qsizetype end = start;
    while (end < offeredVersion.size() && isDigit(offeredVersion.at(end)))
        ++end;
    // Nine digits fit in an int, so the conversion below cannot overflow.
    if (end - start > 9)
        return true;
    return QStringView(offeredVersion).mid(start, end - start).toInt() > kQVTProductLineMajorVersion;
}

UpdateController::UpdateController(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    g_sharedUpdateController = this;
}

// The alert has no parent widget, so it is deleted here. The global is cleared only when it still
// points to this object, since a controller made later may have taken its place.
UpdateController::~UpdateController()
{
    cancelCheck();
    delete m_alert;
    if (g_sharedUpdateController == this)
        g_sharedUpdateController = nullptr;
}

bool UpdateController::isChecking() const
{
    return !m_reply.isNull();
}

QMessageBox *UpdateController::alert() const
{
    return m_alert;
}

QUrl UpdateController::downloadURL() const
{
    return addressOnServer(kQVTUpdateServerURLKey, QStringLiteral("/versionlist.txt"));
}

QUrl UpdateController::versionChangesURL() const
{
    return addressOnServer(kQVTUpdateServerURLKey, QStringLiteral("/mirvo/version_changes_4.html"));
}

// The one address built on the download server's setting; the others use the update server's.
QUrl UpdateController::updateDownloadURL() const
{
    return addressOnServer(kQVTUpdateDownloadServerURLKey, QStringLiteral("/mirvo/Mirvo4_Update.dmg"));
}

QUrl UpdateController::productPageURL() const
{
    return addressOnServer(kQVTUpdateServerURLKey, QStringLiteral("/mirvo/"));
}

void UpdateController::downloadNow()
{
    QDesktopServices::openUrl(updateDownloadURL());
}

void UpdateController::visitSite()
{
    QDesktopServices::openUrl(productPageURL());
}

void UpdateController::checkForUpdate()
{
    // No check has begun at this point, so checkDidEnd is not emitted.
    if (versionNumber().isEmpty()) {
        qCInfo(qvtfLogCategory).noquote()
            << QStringLiteral("Couldn't get version number from plist, not going to check for update");
        return;
    }
    cancelCheck();
    const QUrl address = downloadURL();
    // The answer decides what the person is offered: only from a server
    // whose identity was verified.
    if (address.scheme() != QStringLiteral("https")) {
        connectionDidFail(QStringLiteral("The version list's address is not an https address."), address);
        emit checkDidEnd();
        return;
    }
    QNetworkRequest request(address);
    // Bypasses any cached copy, which could name an outdated version.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(kQVTUpdateRequestTimeoutMs);
    if (!m_additionalCaCertificates.isEmpty()) {
        // Works on a copy of the default configuration, so the added certificates count for this
        // request only.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(m_additionalCaCertificates);
        request.setSslConfiguration(configuration);
    }
    // Both are reset before the request starts, as the flag of an earlier oversized answer would
    // otherwise condemn this one.
    m_receivedData.clear();
    m_answerTooLarge = false;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateController::replyDidReceiveData);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateController::replyDidFinish);
}

// The order matters: abort emits finished, and replyDidFinish would then run with m_reply already
// null. Disconnecting first prevents that, and it is also why a cancelled check sends no
// checkDidEnd.
void UpdateController::cancelCheck()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_receivedData.clear();
}

void UpdateController::replyDidReceiveData()
{
    m_receivedData += m_reply->readAll();
    // The flag is set before abort, because abort emits finished at once and replyDidFinish runs
    // inside this call. When abort returns, m_reply is null and must not be used again here.
    if (m_receivedData.size() > kQVTMaximumVersionListSize) {
        // Kept in memory only, and only as much as a version list needs.
        m_answerTooLarge = true;
        m_receivedData.clear();
        m_reply->abort();
    }
}

void UpdateController::replyDidFinish()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const QUrl address = reply->request().url();
    // Bytes may still be unread when the reply finishes, so they are joined to those collected so
    // far. After an oversized answer the aborted reply is not read.
    const QByteArray answer = m_receivedData + (m_answerTooLarge ? QByteArray() : reply->readAll());
    m_receivedData.clear();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Size comes first: an aborted reply also carries a cancellation error, which would hide the
    // real reason in the log. The second test catches a last piece that pushes the total over
    // 65536 bytes.
    if (m_answerTooLarge || answer.size() > kQVTMaximumVersionListSize) {
        connectionDidFail(QStringLiteral("The version list is larger than %1 bytes.").arg(kQVTMaximumVersionListSize),
                          address);
    } else if (reply->error() != QNetworkReply::NoError) {
        connectionDidFail(reply->errorString(), address);
    } else if (status < 200 || status > 299) {
        connectionDidFail(QStringLiteral("The server answered with status %1.").arg(status), address);
    } else {
        // Any difference counts as new: versions have no order here.
        const std::optional<QString> offered = offeredVersionFromVersionList(answer);
        if (offered && *offered != versionNumber())
            showAlert(*offered);
    }
    emit checkDidEnd();
}

void UpdateController::connectionDidFail(const QString &description, const QUrl &url)
{
    qCInfo(qvtfLogCategory).noquote() << QStringLiteral("Connection failed to check for update! Error - %1 %2")
                                             .arg(description, url.toDisplayString());
}

void UpdateController::showAlert(const QString &offeredVersion)
{
    const bool paid = isPaidUpgrade(offeredVersion);
    const QString message =
        paid ? QStringLiteral("A new version of Mirvo (%@) is available for purchase from QVT Software. Do you want to "
                              "learn more?")
             : QStringLiteral("A new version of Mirvo (%@) is available from QVT Software. Do you want to upgrade your "
                              "copy?");
    // A newer answer replaces an alert still on screen.
    delete m_alert;
    // The version is filled in after translation, so the lookup sees the same text for every
    // version.
    auto *alert = new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                                  qvtLocalizedString(message).replace(QStringLiteral("%@"), offeredVersion),
                                  QMessageBox::NoButton);
    alert->setObjectName(QStringLiteral("UpdateAlert"));
    alert->setInformativeText(qvtLocalizedString(
        QStringLiteral("Mirvo can automatically check for new updates.  You can change how Mirvo checks for updates "
                       "in Mirvo Preferences.")));
    QPushButton *defaultButton = alert->addButton(
        qvtLocalizedString(paid ? QStringLiteral("Learn More...") : QStringLiteral("Download Now")),
        QMessageBox::AcceptRole);
    QPushButton *preferencesButton =
        alert->addButton(qvtLocalizedString(QStringLiteral("Change Preferences...")), QMessageBox::ActionRole);
    alert->addButton(qvtLocalizedString(QStringLiteral("Ask Again Later")), QMessageBox::RejectRole);
    alert->setDefaultButton(defaultButton);
    // Closing deletes the alert, and the QPointer m_alert then becomes null by itself, so alert()
    // never returns a closed one.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Modal to the whole application, without a nested event loop here.
    alert->setWindowModality(Qt::ApplicationModal);
    // Ask Again Later needs no branch, as closing is all it does. With this as context, the
    // connection ends with the controller.
    connect(alert, &QMessageBox::buttonClicked, this, [this, paid, defaultButton, preferencesButton](QAbstractButton *button) {
        if (button == defaultButton) {
            if (paid)
                visitSite();
            else
                downloadNow();
        } else if (button == preferencesButton) {
            AppController::sharedAppController()->performAction(QStringLiteral("openPreferences:"), nullptr);
        }
    });
    m_alert = alert;
    alert->show();
}
