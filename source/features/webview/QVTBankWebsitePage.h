#pragma once

#include <QPointer>
#include <QWebEnginePage>

class QWebEngineProfile;

// The page of one bank site. It asks its browser view about what it must
// not decide alone: statement addresses are downloaded rather than shown,
// new windows are refused, and the page's alerts and questions are shown
// as plain text.
class QVTBankWebsitePage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit QVTBankWebsitePage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // The one profile of the bank browser: kept in memory only, so no
    // cookie or cache of a bank session is written to disk.
    static QWebEngineProfile *sharedProfile();
    // Deletes every bank page, ahead of the profile at the application's end.
    static void releaseAllPages();
    // The engine's own user agent, before the application name is added.
    static QString standardUserAgent();

signals:
    void newWindowRefused();
    // The alert's and the question's texts; the handler answers `accepted`.
    void javaScriptAlertRequested(const QString &message);
    void javaScriptConfirmRequested(const QString &message, bool *accepted);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
};
