/*
 * Shows one bank site in a view with a navigation bar and a pop-up for the account that receives
 * downloads. A site arrives through setRepresentedObject, either directly or from the resolver
 * that makeView schedules. Its web view is kept by the site entry and only borrowed here, so it is
 * taken out and its page disconnected before this view lets go of it. Downloads come from a
 * profile shared by the bank pages, are filtered by page, and reach the delegate on completion
 * with the account selected at that moment.
 */
#include "QVTBankWebsiteViewController.h"

#include "QVTBankWebsiteAccounts.h"
#include "QVTBankWebsiteDownload.h"
#include "QVTBankWebsitePage.h"
#include "QVTBankWebsitePolicy.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTWebsiteInfo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSslCertificate>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Gives one line per certificate in chain order, with ISO dates and the digest as hex pairs parted
// by colons: the bytes AB 01 would read ab:01. An empty chain gives an empty string.
QString certificateSummary(const QList<QSslCertificate> &chain)
{
    QStringList lines;
    for (const QSslCertificate &certificate : chain)
        lines << QStringLiteral("%1 (issued by %2, valid %3 to %4, SHA-256 %5)")
                     .arg(certificate.subjectDisplayName(), certificate.issuerDisplayName(),
                          certificate.effectiveDate().date().toString(Qt::ISODate),
                          certificate.expiryDate().date().toString(Qt::ISODate),
                          QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':')));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The profile is shared, so this signal also brings downloads started by other controllers' pages;
// downloadRequested sorts them out.
QVTBankWebsiteViewController::QVTBankWebsiteViewController()
{
    connect(QVTBankWebsitePage::sharedProfile(), &QWebEngineProfile::downloadRequested, this,
            &QVTBankWebsiteViewController::downloadRequested);
}

QVTBankWebsiteViewController::~QVTBankWebsiteViewController()
{
    releaseViews();
    m_selectedAccount = nullptr;
    m_accounts.clear();
    m_delegate = {};
}

void QVTBankWebsiteViewController::releaseViews()
{
    // The page can live on with the site entry, so its signals must stop reaching this controller
    // first.
    detachPage();
    // The page view goes back to the site entry, not down with this view.
    if (m_webView) {
        // Qt deletes child widgets with their parent. The web view must be out of the box before
        // the base class releases the widgets, or the site entry would lose its page.
        m_webView->hide();
        m_webView->setParent(nullptr);
    }
    m_webView.clear();
    if (m_sheet)
        m_sheet->deleteLater();
    QVTAccountsViewControllerBase::releaseViews();
}

// Builds the bar and an empty box; setRepresentedObject puts the web view into the box. The
// accounts, the selection and the pop-up's visibility may have been set before these widgets
// existed, so they are applied here from the fields.
QWidget *QVTBankWebsiteViewController::makeView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTBankWebsiteView"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(view);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 4, 6, 4);
    auto button = [bar, barLayout](QStyle::StandardPixmap icon, const QString &tip, const char *name) {
        auto *made = new QToolButton(bar);
        made->setIcon(bar->style()->standardIcon(icon));
        made->setToolTip(tip);
        made->setObjectName(QString::fromLatin1(name));
        barLayout->addWidget(made);
        return made;
    };
    m_backButton = button(QStyle::SP_ArrowBack, qvtLocalizedString(QStringLiteral("Back")), "backButton");
    m_forwardButton = button(QStyle::SP_ArrowForward, qvtLocalizedString(QStringLiteral("Forward")), "forwardButton");
    QToolButton *reloadButton =
        button(QStyle::SP_BrowserReload, qvtLocalizedString(QStringLiteral("Reload")), "reloadButton");
    connect(m_backButton, &QToolButton::clicked, this, &QVTBankWebsiteViewController::goBack);
    connect(m_forwardButton, &QToolButton::clicked, this, &QVTBankWebsiteViewController::goForward);
    connect(reloadButton, &QToolButton::clicked, this, &QVTBankWebsiteViewController::reload);
    barLayout->addStretch(1);
    auto *label = new QLabel(qvtLocalizedString(QStringLiteral("Import downloads into:")), bar);
    label->setObjectName(QStringLiteral("accountsPopUpLabel"));
    barLayout->addWidget(label);
    m_accountsPopUp = new QComboBox(bar);
    m_accountsPopUp->setObjectName(QStringLiteral("accountsPopUp"));
    m_accountsPopUp->setMinimumContentsLength(18);
    barLayout->addWidget(m_accountsPopUp);
    // Each row carries an index into m_accounts, with -1 for "No Account". With two accounts the
    // rows hold -1, 0 and 1, so choosing row 2 reads 1 and selects the second account. The range
    // check turns -1 or an index beyond the list into no selection.
    connect(m_accountsPopUp, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_accountsPopUp->itemData(index);
        const int at = data.isValid() ? data.toInt() : -1;
        m_selectedAccount = at >= 0 && at < m_accounts.size() ? m_accounts.at(at) : nullptr;
    });
    label->setVisible(m_showAccountsPopUp);
    m_accountsPopUp->setVisible(m_showAccountsPopUp);
    layout->addWidget(bar);

    m_webViewBox = new QWidget(view);
    m_webViewBox->setObjectName(QStringLiteral("webViewBox"));
    m_boxLayout = new QVBoxLayout(m_webViewBox);
    m_boxLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch factor gives the page the height that the bar leaves over.
    layout->addWidget(m_webViewBox, 1);
    fillAccountsPopUp();
    if (m_resolveSite) {
        // The window gives the package after making the controller; the
        // site is looked up once the view is in place.
        QTimer::singleShot(0, this, [this] {
            // A site set directly before the timer fires wins over the pending one. The resolver
            // is moved out of its field before it is called, so it runs at most once, and a null
            // result leaves the view empty.
            if (!m_resolveSite || m_site)
                return;
            const SiteResolver resolve = std::exchange(m_resolveSite, {});
            if (auto site = resolve(this))
                setRepresentedObject(site);
        });
    }
    return view;
}

// Must be called before the view is made: makeView schedules the lookup only if a resolver is
// already there.
void QVTBankWebsiteViewController::setPendingWebsiteURL(const QString &url, SiteResolver resolve)
{
    m_pendingWebsiteURL = url;
    m_resolveSite = std::move(resolve);
}

// Swaps the shown site. The old page is disconnected and its web view unparented, not deleted, so
// that returning to that entry finds the page as it was left. A null site just empties the view.
void QVTBankWebsiteViewController::setRepresentedObject(const std::shared_ptr<QVTWebsiteInfo> &site)
{
    detachPage();
    if (m_webView) {
        m_webView->hide();
        m_webView->setParent(nullptr);
        m_webView.clear();
    }
    m_site = site;
    if (!m_site)
        return;
    // Makes sure the widgets exist, since m_webViewBox and m_boxLayout are used below and are set
    // in makeView.
    view();
    bool load = false;
    // An entry shown before brings its own web view, which is reused without loading again unless
    // the user agent has changed.
    auto *web = qobject_cast<QWebEngineView *>(m_site->webView());
    if (!web) {
        web = new QWebEngineView(m_webViewBox);
        web->setPage(new QVTBankWebsitePage(QVTBankWebsitePage::sharedProfile(), web));
        m_site->setWebView(web);
        load = true;
    }
    m_webView = web;
    // Called even when a load is already due: the agent has to be set before the first request
    // goes out.
    if (updateUserAgentString())
        load = true;
    if (load)
        web->load(m_site->websiteURL());
    m_boxLayout->addWidget(web);
    web->show();
    // Comes after m_webView is set, because attachPage takes the page from it.
    attachPage();
    // An account already chosen is kept when the site changes; the best match only fills an empty
    // selection.
    if (!m_selectedAccount)
        setSelectedAccount(bestMatchingPrimaryAccount());
}

// Connects the current page to this controller and records each connection for detachPage. A web
// view whose page is not a QVTBankWebsitePage gets no connections.
void QVTBankWebsiteViewController::attachPage()
{
    auto *page = m_webView ? qobject_cast<QVTBankWebsitePage *>(m_webView->page()) : nullptr;
    if (!page)
        return;
    m_pageConnections << connect(page, &QVTBankWebsitePage::newWindowRefused, this,
                                 &QVTBankWebsiteViewController::showNewWindowRefused);
    m_pageConnections << connect(page, &QVTBankWebsitePage::javaScriptAlertRequested, this,
                                 &QVTBankWebsiteViewController::showJavaScriptAlert);
    // The page reads the answer as soon as its emit returns, so the slot must run directly and
    // write it before returning.
    m_pageConnections << connect(page, &QVTBankWebsitePage::javaScriptConfirmRequested, this,
                                 [this](const QString &message, bool *accepted) { *accepted = showJavaScriptConfirm(message); });
    m_pageConnections << connect(page, &QWebEnginePage::certificateError, this,
                                 &QVTBankWebsiteViewController::certificateError);
    auto updateButtons = [this] {
        if (m_webView && m_backButton && m_forwardButton) {
            m_backButton->setEnabled(m_webView->history()->canGoBack());
            m_forwardButton->setEnabled(m_webView->history()->canGoForward());
        }
    };
    m_pageConnections << connect(page, &QWebEnginePage::loadFinished, this, updateButtons);
    m_pageConnections << connect(page, &QWebEnginePage::urlChanged, this, updateButtons);
    // A reused page may already have history, so the buttons are set now and not only at the next
    // load.
    updateButtons();
}

// Cuts just the recorded page connections; the profile's download connection stays. Calling it
// with none recorded does nothing.
void QVTBankWebsiteViewController::detachPage()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_pageConnections))
        disconnect(connection);
    m_pageConnections.clear();
}

QString QVTBankWebsiteViewController::windowTitleDisplayName() const
{
    return m_site ? m_site->name() : QString();
}

// The site's address identifies the content; without a site the id is empty.
QString QVTBankWebsiteViewController::childWindowContentId() const
{
    return m_site ? m_site->websiteURLText() : QString();
}

std::unique_ptr<QVTAccountsViewControllerBase> QVTBankWebsiteViewController::viewControllerForChildWindow() const
{
    // A fresh view on a copy of the entry: the child window has its own page.
    auto child = std::make_unique<QVTBankWebsiteViewController>();
    // The package and accounts go in before the site, because setRepresentedObject picks the best
    // matching account from the package. The current selection is not passed on, so the child
    // makes its own match.
    child->setAccountsPackage(accountsPackageShared());
    child->setAccounts(m_accounts);
    child->setDelegate(m_delegate);
    if (m_site)
        child->setRepresentedObject(m_site->copy());
    return child;
}

QWebEngineView *QVTBankWebsiteViewController::webView() const
{
    return m_webView;
}

// Returns true only if the profile's agent had to change, which tells setRepresentedObject to
// load. The string is built from the engine's standard agent each time, so repeated calls do not
// append the name twice. The profile is shared, so a change applies to the other bank pages too.
bool QVTBankWebsiteViewController::updateUserAgentString()
{
    QWebEngineProfile *profile = QVTBankWebsitePage::sharedProfile();
    const QString agent = QVTBankWebsitePage::standardUserAgent() + QLatin1Char(' ') + QVTBankWebsite::applicationName();
    if (profile->httpUserAgent() == agent)
        return false;
    profile->setHttpUserAgent(agent);
    return true;
}

// The result of the agent update is not needed here or in goForward and reload, as each goes on to
// navigate anyway.
void QVTBankWebsiteViewController::goBack()
{
    updateUserAgentString();
    if (m_webView)
        m_webView->back();
}

void QVTBankWebsiteViewController::goForward()
{
    updateUserAgentString();
    if (m_webView)
        m_webView->forward();
}

void QVTBankWebsiteViewController::reload()
{
    updateUserAgentString();
    if (m_webView)
        m_webView->reload();
}

// Gives null without a package. The candidates come from the package's active source accounts, not
// from m_accounts.
QVTPrimaryAccount *QVTBankWebsiteViewController::bestMatchingPrimaryAccount() const
{
    QVTAccountsPackage *package = accountsPackage();
    return package ? QVTBankWebsite::bestMatchingPrimaryAccount(m_site.get(), package->orderedActiveSourceAccounts())
                   : nullptr;
}

// May be called before the view exists: the flag is kept and makeView applies it. The label has no
// field of its own and is found by its object name, which must match the one given in makeView.
void QVTBankWebsiteViewController::setShowAccountsPopUp(bool show)
{
    m_showAccountsPopUp = show;
    if (m_accountsPopUp) {
        m_accountsPopUp->setVisible(show);
        if (QWidget *label = view()->findChild<QWidget *>(QStringLiteral("accountsPopUpLabel")))
            label->setVisible(show);
    }
}

// Null means "No Account". The pop-up is refilled so that its current row follows the selection.
void QVTBankWebsiteViewController::setSelectedAccount(QVTPrimaryAccount *account)
{
    m_selectedAccount = account;
    fillAccountsPopUp();
}

void QVTBankWebsiteViewController::setAccounts(const QList<QVTPrimaryAccount *> &accounts)
{
    m_accounts = accounts;
    fillAccountsPopUp();
}

// Rebuilds the rows from m_accounts and does nothing before makeView has made the pop-up. Row 0 is
// "No Account", so account i sits in row i + 1, while its item data stays i.
void QVTBankWebsiteViewController::fillAccountsPopUp()
{
    if (!m_accountsPopUp)
        return;
    // Clearing and adding rows change the current index; the blocker keeps the pop-up from
    // signalling this.
    const QSignalBlocker quiet(m_accountsPopUp);
    m_accountsPopUp->clear();
    m_accountsPopUp->addItem(qvtLocalizedString(QStringLiteral("No Account")), -1);
    for (int i = 0; i < m_accounts.size(); ++i) {
        m_accountsPopUp->addItem(m_accounts.at(i)->name(), i);
        if (m_accounts.at(i) == m_selectedAccount)
            m_accountsPopUp->setCurrentIndex(i + 1);
    }
    if (!m_selectedAccount)
        m_accountsPopUp->setCurrentIndex(0);
}

// Takes only downloads of the page shown here and leaves others untouched for the controller that
// shows their page. The checks on m_webView also cover a view that has no site yet.
void QVTBankWebsiteViewController::downloadRequested(QWebEngineDownloadRequest *request)
{
    if (!request || !m_webView || request->page() != m_webView->page())
        return;
    // The engine gives no header fields; its suggested name is the one the
    // response's Content-Disposition gave, and is mended like it.
    QVTWebDownloadLog::log(QStringLiteral("download MIME type is %1 and URL is %2")
                               .arg(request->mimeType(), request->url().toString(QUrl::FullyEncoded)));
    const QString filename = QVTBankWebsitePolicy::downloadFilename(std::nullopt, request->suggestedFileName());
    QVTWebDownloadLog::log(QStringLiteral("suggested filename is %1").arg(filename));
    auto download = std::make_unique<QVTBankWebsiteDownload>(filename);
    if (!download->isValid()) {
        // Cancelled before stateChanged is connected, so downloadStateChanged does not report the
        // same failure again.
        request->cancel();
        emit downloadFailed(qvtLocalizedString(QStringLiteral("The download folder could not be made.")));
        return;
    }
    // Directory and name can only be changed while the request is not yet accepted.
    request->setDownloadDirectory(download->directory());
    request->setDownloadFileName(download->filename());
    QVTWebDownloadLog::log(QStringLiteral("created download path %1").arg(download->filePath()));
    // The record is stored and the handlers connected before accept(), so no state change can
    // arrive without its entry.
    m_downloads[request] = std::move(download);
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, [this, request] { downloadStateChanged(request); });
    // The map is keyed by the raw pointer, so the entry must go with the request. Erasing an entry
    // that downloadStateChanged has already removed does nothing.
    connect(request, &QObject::destroyed, this, [this, request] { m_downloads.erase(request); });
    QVTWebDownloadLog::log(QStringLiteral("will begin download %1").arg(request->url().toString(QUrl::FullyEncoded)));
    request->accept();
}

// Handles the end of a download. Its entry is removed on completion or failure, so a later state
// change finds nothing and returns.
void QVTBankWebsiteViewController::downloadStateChanged(QWebEngineDownloadRequest *request)
{
    const auto found = m_downloads.find(request);
    if (found == m_downloads.end())
        return;
    switch (request->state()) {
    case QWebEngineDownloadRequest::DownloadRequested:
    case QWebEngineDownloadRequest::DownloadInProgress:
        return;
    case QWebEngineDownloadRequest::DownloadCompleted: {
        // The folder goes after the delegate has read the file.
        const std::unique_ptr<QVTBankWebsiteDownload> download = std::move(found->second);
        // The record now lives in the local variable until the case ends, so its path stays usable
        // through both the delegate call and the downloadFinished signal.
        m_downloads.erase(found);
        const QString path = download->filePath();
        QVTWebDownloadLog::log(QStringLiteral("download finished, path is %1").arg(path));
        // The account is the one selected now, not when the download began, and may be null.
        // Without a delegate only the signal is sent.
        if (m_delegate)
            m_delegate(this, path, m_selectedAccount);
        emit downloadFinished(path);
        return;
    }
    case QWebEngineDownloadRequest::DownloadCancelled:
    case QWebEngineDownloadRequest::DownloadInterrupted: {
        // Drops the record first; the alert and the signal need only the reason, which comes from
        // the request.
        m_downloads.erase(found);
        const QString reason = request->interruptReasonString();
        auto *alert = new QMessageBox(QMessageBox::Warning, qvtLocalizedString(QStringLiteral("The download failed.")),
                                      reason, QMessageBox::Ok);
        alert->setTextFormat(Qt::PlainText);
        showSheet(alert);
        emit downloadFailed(reason);
        return;
    }
    }
}

// Refuses the certificate at once and then explains it in a sheet, so the engine does not wait for
// the user.
void QVTBankWebsiteViewController::certificateError(const QWebEngineCertificateError &error)
{
    // Never accepted here: the request fails, and the user may look at the
    // certificate and try again under the normal checks.
    QWebEngineCertificateError refused = error;
    refused.rejectCertificate();
    const QString title = qvtLocalizedString(QStringLiteral("Untrusted Certificate"));
    auto *sheet = new QMessageBox(QMessageBox::Warning, title, title);
    sheet->setObjectName(QStringLiteral("untrustedCertificateSheet"));
    sheet->setTextFormat(Qt::PlainText);
    sheet->setInformativeText(error.description() + QStringLiteral("\n\n") + error.url().toString());
    sheet->setDetailedText(certificateSummary(error.certificateChain()));
    QPushButton *tryAgain =
        sheet->addButton(qvtLocalizedString(QStringLiteral("Try Again")), QMessageBox::AcceptRole);
    sheet->addButton(qvtLocalizedString(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    sheet->setDefaultButton(tryAgain);
    // Copied for the handler below, which runs after this call has returned and can no longer use
    // the error reference.
    const QUrl url = error.url();
    // Only "Try Again" loads the address again. If the certificate is still bad, the new load
    // comes back through this method with a new sheet. With no web view left, the button does
    // nothing.
    connect(sheet, &QMessageBox::finished, this, [this, sheet, tryAgain, url] {
        if (sheet->clickedButton() == static_cast<QAbstractButton *>(tryAgain) && m_webView)
            m_webView->load(url);
    });
    showSheet(sheet);
}

// Shows a sheet on the view without blocking, one at a time: a new sheet replaces one still open.
// The caller must allocate it with new, as it deletes itself on closing.
void QVTBankWebsiteViewController::showSheet(QMessageBox *sheet)
{
    if (m_sheet)
        m_sheet->deleteLater();
    m_sheet = sheet;
    // setParent with flags replaces the window flags, so the sheet type is given here, before
    // open().
    sheet->setParent(view(), Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// The page has already refused the window by the time this runs; the sheet only tells the user.
void QVTBankWebsiteViewController::showNewWindowRefused()
{
    auto *sheet = new QMessageBox(QMessageBox::Warning, qvtLocalizedString(QStringLiteral("Can Not Make New Browser Window")),
                                  qvtLocalizedString(QStringLiteral("Can Not Make New Browser Window")), QMessageBox::Ok);
    sheet->setObjectName(QStringLiteral("newWindowSheet"));
    sheet->setInformativeText(qvtLocalizedString(
        QStringLiteral("Mirvo doesn't support requests to make new windows while browsing.  If this is critical to "
                       "getting data from your bank, please use Safari or another browser.")));
    showSheet(sheet);
}

// Runs a modal box and returns when it is closed, so the script's alert call waits for the user.
// The message comes from the site, and plain text keeps any markup in it from being rendered.
void QVTBankWebsiteViewController::showJavaScriptAlert(const QString &message)
{
    QMessageBox alert(QMessageBox::NoIcon, QStringLiteral("Javascript"), message, QMessageBox::Ok, view());
    alert.setObjectName(QStringLiteral("javascriptAlert"));
    alert.setTextFormat(Qt::PlainText);
    alert.exec();
}

// Must block, since the script needs the answer as a return value. Anything but OK, including
// closing the box, counts as false.
bool QVTBankWebsiteViewController::showJavaScriptConfirm(const QString &message)
{
    QMessageBox confirm(QMessageBox::NoIcon, QStringLiteral("Javascript"), message, QMessageBox::Ok | QMessageBox::Cancel,
                        view());
    confirm.setObjectName(QStringLiteral("javascriptConfirm"));
    confirm.setTextFormat(Qt::PlainText);
    return confirm.exec() == QMessageBox::Ok;
}
