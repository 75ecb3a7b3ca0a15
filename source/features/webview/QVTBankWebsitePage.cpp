#include "QVTBankWebsitePage.h"

#include "QVTBankWebsitePolicy.h"

#include <QCoreApplication>
#include <QList>
#include <QWebEngineProfile>

namespace {
QString &standardAgentOfProfile()
{
    static QString agent;
    return agent;
}

// The live pages, released before their profile when the application ends.
QList<QPointer<QVTBankWebsitePage>> &livePages()
{
    static QList<QPointer<QVTBankWebsitePage>> pages;
    return pages;
}
} // namespace

QVTBankWebsitePage::QVTBankWebsitePage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    livePages().removeAll(nullptr);
    livePages().append(this);
}


QWebEngineProfile *QVTBankWebsitePage::sharedProfile()
{
    // Off the record (no storage name), owned by the application so it
    // outlives every page.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        standardAgentOfProfile() = profile->httpUserAgent();
        // A page must not outlive its profile; site entries may still hold
        // theirs when the application ends.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, profile,
                         &QVTBankWebsitePage::releaseAllPages);
    }
    return profile;
}

void QVTBankWebsitePage::releaseAllPages()
{
    for (const QPointer<QVTBankWebsitePage> &page : std::exchange(livePages(), {}))
        delete page.data();
}

QString QVTBankWebsitePage::standardUserAgent()
{
    sharedProfile();
    return standardAgentOfProfile();
}

bool QVTBankWebsitePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The engine shows text it can render, so a statement address whose
    // answer is plain text would be shown; it is downloaded instead.
    if (isMainFrame && url.scheme() != QLatin1String("data") && QVTBankWebsitePolicy::urlHasStatementExtension(url)) {
        QVTWebDownloadLog::log(QStringLiteral("download MIME type is %1 and URL is %2")
                                   .arg(QString(), url.toString(QUrl::FullyEncoded)));
        download(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage *QVTBankWebsitePage::createWindow(WebWindowType)
{
    emit newWindowRefused();
    return nullptr;
}

void QVTBankWebsitePage::javaScriptAlert(const QUrl &, const QString &msg)
{
    emit javaScriptAlertRequested(msg);
}

bool QVTBankWebsitePage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    bool accepted = false;
    emit javaScriptConfirmRequested(msg, &accepted);
    return accepted;
}
