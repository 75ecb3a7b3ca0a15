#pragma once

#include "QVTAccountsViewControllerBase.h"

#include <QComboBox>
#include <QList>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QWebEngineCertificateError;
class QWebEngineDownloadRequest;
class QWebEngineView;
class QVTBankWebsiteDownload;
class QVTBankWebsitePage;
class QVTPrimaryAccount;
class QVTWebsiteInfo;

// The embedded browser of one bank site: the user signs in to the bank and
// downloads statements, which go with the chosen account to the delegate
// (the document's import). The page view belongs to the site entry, so it
// keeps its page and history when the site is shown again.
//
// Each download is saved in a folder of its own under its mended name and
// that folder goes once the delegate has had the file. A server
// certificate that is not trusted is never accepted: the user sees it and
// may only try again under the normal checks.
class QVTBankWebsiteViewController : public QObject, public QVTAccountsViewControllerBase
{
    Q_OBJECT

public:
    // bankWebsiteViewController:didDownloadFileAtPath:forAccount: (the
    // account may be none: the document then uses its selected one).
    using DownloadDelegate = std::function<void(QVTBankWebsiteViewController *, const QString &, QVTPrimaryAccount *)>;

    QVTBankWebsiteViewController();
    ~QVTBankWebsiteViewController() override;

    // Shows the site (none: shows nothing).
    void setRepresentedObject(const std::shared_ptr<QVTWebsiteInfo> &site);
    const std::shared_ptr<QVTWebsiteInfo> &websiteInfo() const { return m_site; }

    QString windowTitleDisplayName() const override;
    QString childWindowContentId() const override;
    std::unique_ptr<QVTAccountsViewControllerBase> viewControllerForChildWindow() const override;
    void releaseViews() override;

    void goBack();
    void goForward();
    void reload();
    // Sets the engine's user agent from WebBrowserIdentifierType; whether it changed.
    bool updateUserAgentString();
    QVTPrimaryAccount *bestMatchingPrimaryAccount() const;

    bool showAccountsPopUp() const { return m_showAccountsPopUp; }
    void setShowAccountsPopUp(bool show);
    QVTPrimaryAccount *selectedAccount() const { return m_selectedAccount; }
    void setSelectedAccount(QVTPrimaryAccount *account);
    const QList<QVTPrimaryAccount *> &accounts() const { return m_accounts; }
    void setAccounts(const QList<QVTPrimaryAccount *> &accounts);
    void setDelegate(DownloadDelegate delegate) { m_delegate = std::move(delegate); }

    // A view made before it has its package (the main window's rows):
    // once its view is made, `resolve` gives the site to show.
    using SiteResolver = std::function<std::shared_ptr<QVTWebsiteInfo>(QVTBankWebsiteViewController *)>;
    void setPendingWebsiteURL(const QString &url, SiteResolver resolve);
    const QString &pendingWebsiteURL() const { return m_pendingWebsiteURL; }

    // For tests and the window: the page view now shown, the account
    // pop-up and the sheet open on the view.
    QWebEngineView *webView() const;
    QComboBox *accountsPopUp() const { return m_accountsPopUp; }
    QMessageBox *openSheet() const { return m_sheet; }
    // Downloads in flight.
    int downloadsInProgress() const { return int(m_downloads.size()); }

signals:
    void downloadFinished(const QString &path);
    void downloadFailed(const QString &reason);

protected:
    QWidget *makeView() override;

private:
    void attachPage();
    void detachPage();
    void fillAccountsPopUp();
    void downloadRequested(QWebEngineDownloadRequest *request);
    void downloadStateChanged(QWebEngineDownloadRequest *request);
    void certificateError(const QWebEngineCertificateError &error);
    void showSheet(QMessageBox *sheet);
    void showNewWindowRefused();
    void showJavaScriptAlert(const QString &message);
    bool showJavaScriptConfirm(const QString &message);

    std::shared_ptr<QVTWebsiteInfo> m_site;
    QPointer<QWebEngineView> m_webView;
    QPointer<QWidget> m_webViewBox;
    QPointer<QVBoxLayout> m_boxLayout;
    QPointer<QComboBox> m_accountsPopUp;
    QPointer<QToolButton> m_backButton;
    QPointer<QToolButton> m_forwardButton;
    QPointer<QMessageBox> m_sheet;
    bool m_showAccountsPopUp = true;
    QVTPrimaryAccount *m_selectedAccount = nullptr;
    QList<QVTPrimaryAccount *> m_accounts;
    DownloadDelegate m_delegate;
    // The downloads by their request, each with its own folder.
    std::map<QWebEngineDownloadRequest *, std::unique_ptr<QVTBankWebsiteDownload>> m_downloads;
    QList<QMetaObject::Connection> m_pageConnections;
    QString m_pendingWebsiteURL;
    SiteResolver m_resolveSite;
};
