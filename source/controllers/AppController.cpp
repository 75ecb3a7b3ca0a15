#include "AppController.h"

#include "QVTNewDocumentAssistant.h" // -- setup assistants

#include "AccountsDocument.h"
#include "QVTHelpSearch.h"
#include "QVTOnlineServiceSettings.h" // -- online services
#include "CVLDocumentController.h"
#include "Preferences.h"
#include "QVTInterAppServices.h" // -- ipc
#include "QVTHelpBook.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTUserInteraction.h"
#include "UpdateController.h" // update check
#include "entrypoints/QVTDocumentImporter.h" // -- import entry points
#ifdef MIRVO_HAVE_WEBENGINE
#include "QVTBankWebsiteContentView.h" // bank web sites
#include "QVTBankWebsiteViewController.h" // -- setup assistants: the new account's bank window
#include "QVTNewAccountWebImportViewController.h"
#include "primary/QVTWebsiteInfo.h"
#endif
#include "entrypoints/QVTQIFImport.h" // qif: the QIF reader
#include "entrypoints/QVTTCFImport.h" // one-line bank text
#include "entrypoints/QVTQFXImport.h" // QFX and OFX statement files
#include "review/QVTDocumentImportWindows.h" // -- import windows
#include "CVLOnlineBankingCommands.h" // -- online banking
#include "review/MultiViewImportController.h" // -- online banking: downloads to the review

#include "archive/AtomicFile.h"
#include "archive/PropertyList.h"
#include "base/QVTFAssertionHandler.h"
#include "base/QVTFCalendarInterval.h"
#include "base/QVTFLogging.h"
#include "calendar/Calendar.h"
#include "defaults/UserDefaults.h"
#include "locale/Locale.h"
#include "localization/QVTMenuMnemonics.h"
#include "primary/QVTAccountModelErrors.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include "securities/QVTQuoteService.h"

#include <QScopedValueRollback>
#include <QSessionManager>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolBar>
#include <QUrlQuery>

using namespace mirvo;

namespace {

constexpr auto kHelpListResource = ":/controllers/QVTAdditionalHelpMenuItemsV1.plist";
constexpr auto kBundleIdentifier = "org.mirvo.Mirvo";
constexpr auto kDefaultHelpServer = "https://mirvo.org";

UserDefaults &defaults() { return UserDefaults::standardUserDefaults(); }

AppController *g_shared = nullptr;

QVariant readPropertyListFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Error error;
    return PropertyList::read(file.readAll(), &error);
}

} // namespace

void AppController::initialize()
{
    QVariantMap registered = Preferences::defaultPreferences();
    // The source list's own key, registered here until the source list is.
    registered.insert(QStringLiteral("QVTAccountsSelectionListCellStyle"), 1);
    registered.insert(QString::fromLatin1(kHelpMenuServerURLKey), QString::fromLatin1(kDefaultHelpServer));
    registered.insert(UpdateController::defaultSettings()); // update check: the servers' addresses
    // The quote service ships without an address: downloads wait for the user's.
    registered.insert(QVTQuoteServiceAddresses::defaultSettings());
    defaults().registerDefaults(registered);
    // -- online services: a command that misses an address opens the page where it is set.
    QVTOnlineServiceSettings::setPreferencesOpener([] {
        Preferences *preferences = Preferences::sharedPreferences();
        preferences->showWindow();
        preferences->showPane(Preferences::OnlinePane);
    });
}

AppController *AppController::sharedAppController()
{
    if (!g_shared)
        g_shared = new AppController;
    return g_shared;
}

bool AppController::currentLocaleSupportsOFX()
{
    const QString region = QLocale::system().territoryToCode(QLocale::system().territory());
    return region == QStringLiteral("US") || region == QStringLiteral("CA");
}

AppController::AppController() : m_router(new QVTActionRouter(this))
{
    connect(&CVLDocumentController::sharedDocumentController(), &CVLDocumentController::documentAdded, this,
            [this](AccountsDocument *document) {
                // A document opened after a quit has ended the run starts another.
                m_quitting = false;
                connect(document, &AccountsDocument::passwordDeclined, this, [this] { m_passwordDeclined = true; });
                documentsChanged();
            });
    connect(&CVLDocumentController::sharedDocumentController(), &CVLDocumentController::documentRemoved, this,
            [this] {
                if (!CVLDocumentController::sharedDocumentController().documents().isEmpty())
                    m_passwordDeclined = false; // others stay: nothing to offer
                documentsChanged();
            });
    connect(&CVLDocumentController::sharedDocumentController(), &CVLDocumentController::documentFileChanged, this,
            [this] { documentsChanged(); });
    g_shared = this;
    // Sheets' Help buttons search the same help as the Help menu.
    QVTHelpSearch::setHandler([this](const QString &topic) { additionalMenuItemAction(topic); });
    QVTResponderChain::setApplicationResponder(this);
    qvtRegisterNewDocumentAssistant(); // -- setup assistants: new documents start the assistant
    QVTMainAccountsWindowController::setWindowDecorator(
        [this](QMainWindow *window, QVTMainAccountsWindowController *controller) { decorateWindow(window, controller); });
    // -- import entry points: every document answers the import commands.
    AccountsDocument::setImportResponderFactory([](AccountsDocument *document) {
        QVTDocumentImporter::Readers readers;
        QVTQIFImport::joinReader(readers); // qif: the QIF reader
        QVTQIFImport::joinDateFormatGuessing(readers); // qif: CSV date columns
        QVTTCFImport::joinReader(readers); // one-line bank text
        // A statement file of one account is handled as that account's download.
        QVTQFXImport::joinReader(readers, [](QVTDocumentImporter &importer, const QVariantList &transactions,
                                             const QVariantMap &ledgerBalanceInfo, QVTPrimaryAccount *account) {
            AccountsDocument *document = importer.document();
            if (auto *commands = document ? dynamic_cast<CVLOnlineBankingCommands *>(document->onlineBankingResponder())
                                          : nullptr)
                commands->deliverDownloadedTransactions(transactions, ledgerBalanceInfo, account);
        });
        auto importer = std::make_unique<QVTDocumentImporter>(document, std::move(readers));
        QVTDocumentImportWindows::install(*importer); // -- import windows: review, CSV columns, date format
        return importer;
    });
    // -- online banking: set-up, switch-off and downloads; each account's
    // downloaded transactions open a tab of the document's import review.
    AccountsDocument::setOnlineBankingResponderFactory([](AccountsDocument *document) {
        return std::make_unique<CVLOnlineBankingCommands>(
            document, [document](const QList<QVariantMap> &transactions, const QVariantMap &balance,
                                 QVTPrimaryAccount *account) {
                auto *importer = dynamic_cast<QVTDocumentImporter *>(document->importResponder());
                auto *windows = importer ? importer->findChild<QVTDocumentImportWindows *>() : nullptr;
                if (!windows)
                    return;
                MultiViewImportController *review = windows->multiViewImportController();
                const QVariantList downloaded(transactions.cbegin(), transactions.cend());
                for (const QVTImportFileSteps::StatementReview &route :
                     QVTImportFileSteps::reviewsForDownload(downloaded, balance, account))
                    review->showImportPaneForStatement(route);
                if (QWidget *window = review->window()) {
                    window->show();
                    window->raise();
                    window->activateWindow();
                }
            });
    });
#ifdef MIRVO_HAVE_WEBENGINE
    qvtRegisterBankWebsiteContentView(); // web-site rows open the bank browser
    // -- setup assistants: a new account's statement downloaded in a bank window.
    QVTNewAccountWebImportViewController::setBankWindowFactory(
        [](const QUrl &site, QVTPrimaryAccount *account,
           std::function<void(const QString &)> downloaded) -> std::unique_ptr<QVTAccountsViewControllerBase> {
            auto browser = std::make_unique<QVTBankWebsiteViewController>();
            browser->setShowAccountsPopUp(false);
            browser->setSelectedAccount(account);
            browser->setRepresentedObject(std::make_shared<QVTWebsiteInfo>(site.toString()));
            browser->setDelegate([downloaded](QVTBankWebsiteViewController *, const QString &path, QVTPrimaryAccount *) {
                downloaded(path);
            });
            return browser;
        });
#endif
    // A failed assertion asks the person whether to go on.
    QVTFAssertionHandler::setAlertPresenter([](const Error &error) -> QVTFAssertionHandler::AlertAnswer {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), error.localizedDescription(),
                        QMessageBox::NoButton);
        box.setInformativeText(error.localizedRecoverySuggestion());
        QAbstractButton *quit = box.addButton(qvtLocalizedString(QStringLiteral("Quit")), QMessageBox::DestructiveRole);
        box.addButton(qvtLocalizedString(QStringLiteral("Continue")), QMessageBox::AcceptRole);
        box.exec();
        return box.clickedButton() == quit ? QVTFAssertionHandler::AlertAnswer::Quit
                                           : QVTFAssertionHandler::AlertAnswer::Continue;
    });
    // -- ipc: the bus services run while the user allows them, and tell
    // siblings when the application stops.
    const QString interAppKey = QString::fromLatin1(QVTInterAppCommunicationEnabled);
    m_interAppServices = std::make_unique<QVTInterAppServices>();
    m_interAppServices->setEnabled(defaults().boolForKey(interAppKey));
    m_interAppObserver = defaults().observeKey(interAppKey, [this](const QString &, const QVariant &value) {
        QMetaObject::invokeMethod(this, [this, on = userDefaultsBoolValue(value)] { m_interAppServices->setEnabled(on); });
    });
    connect(this, &AppController::willTerminate, this, [this] { m_interAppServices->applicationWillTerminate(); });
    // -- ipc end
}

AppController::~AppController()
{
    cancelHelpMenuDownload();
    if (QVTResponderChain::applicationResponder() == this)
        QVTResponderChain::setApplicationResponder(nullptr);
    QVTMainAccountsWindowController::setWindowDecorator({});
    AccountsDocument::setImportResponderFactory({}); // -- import entry points
    AccountsDocument::setOnlineBankingResponderFactory({}); // -- online banking
    if (g_shared == this)
        g_shared = nullptr;
}

// --- launching -----------------------------------------------------------------

void AppController::applicationDidFinishLaunching(const QStringList &files)
{
    // 1. Crash reports: no reporter is bundled; nothing to look for.
    // 2. and 3. The Help menu from the cached list, then its refresh.
    setupAdditionalHelpMenuItems();
    downloadHelpMenuItemResource();
    // 4. There is no Save As item to remove: documents save themselves.
    // 5. The update check, only when asked for with exactly 1.
    const QVariant check = defaults().objectForKey(QStringLiteral("checkForUpdate"));
    if (check.isValid() && userDefaultsIntegerValue(check) == 1)
        UpdateController::sharedUpdateController()->checkForUpdate(); // update check

    bool opened = false;
    for (const QString &file : files)
        opened = openFile(file) || opened;
    if (!files.isEmpty()) {
        if (!opened && CVLDocumentController::sharedDocumentController().documents().isEmpty())
            runOpenPanel();
        return;
    }
    if (applicationShouldOpenUntitledFile()) {
        Error error;
        if (!CVLDocumentController::sharedDocumentController().openUntitledDocumentAndDisplay(true, &error)) {
            QVTUserInteraction::current().presentError(error, nullptr);
            runOpenPanel();
        }
    }
}

bool AppController::reopenSession()
{
    CVLDocumentController &controller = CVLDocumentController::sharedDocumentController();
    const QStringList session = defaults().stringArrayForKey(QString::fromLatin1(kSessionDocumentsKey));
    bool opened = false;
    {
        // The list stays whole while it is being reopened: a run ended half
        // way through still finds every document at the next start.
        const QScopedValueRollback hold(m_holdingSession, true);
        for (const QString &path : session) {
            Error error;
            if (controller.openDocumentWithContentsOfURL(path, true, &error))
                opened = true;
            else if (!error.isNull())
                QVTUserInteraction::current().presentError(error, nullptr);
        }
    }
    if (opened)
        recordSession();
    return opened;
}

void AppController::documentsChanged()
{
    if (!m_terminating && !m_holdingSession && !m_quitting)
        recordSession();
}

void AppController::recordSession()
{
    CVLDocumentController &controller = CVLDocumentController::sharedDocumentController();
    QStringList open;
    for (AccountsDocument *document : controller.documents()) {
        // One whose folder went away is where it was, while that is still there.
        const QString path = document->hasLostItsPlace() ? document->lostPath() : document->fileURL();
        if (!path.isEmpty() && !controller.isUntitledDocument(document) && !open.contains(path)
            && (!document->hasLostItsPlace() || QFileInfo::exists(path)))
            open.append(path);
    }
    if (open.isEmpty())
        defaults().removeObjectForKey(QString::fromLatin1(kSessionDocumentsKey));
    else
        defaults().setObject(open, QString::fromLatin1(kSessionDocumentsKey));
    defaults().synchronize();
}

bool AppController::applicationShouldOpenUntitledFile()
{
    CVLDocumentController &controller = CVLDocumentController::sharedDocumentController();
    // The documents open when the application last quit come back, each
    // with its window's frame (kept in the document); none of the others.
    const bool hadSession = !defaults().stringArrayForKey(QString::fromLatin1(kSessionDocumentsKey)).isEmpty();
    if (reopenSession())
        return false;
    const QStringList recent = controller.recentDocumentURLs();
    if (recent.isEmpty()) {
        // Documents were open when it last ran, so this is no first start:
        // their errors have been shown, and the person chooses another.
        if (hadSession && controller.documents().isEmpty()) {
            runOpenPanel();
            return false;
        }
        return true;
    }
    const QString last = recent.constFirst();
    Error error;
    if (!controller.openDocumentWithContentsOfURL(last, true, &error)) {
        if (!error.isNull()) {
            QVTUserInteraction::current().presentError(error, nullptr);
        } else {
            qCWarning(qvtfLogCategory).noquote()
                << QStringLiteral("Couldn't open file. The user might need to choose File>Open and open the file "
                                  "at %1. Exception is %2.")
                       .arg(last, QStringLiteral("(none)"));
            QVTUserInteraction::current().runAlert(
                qvtLocalizedString(QStringLiteral("Last Used Document")),
                qvtLocalizedString(QStringLiteral("Mirvo could not open the last used document at %1. Please choose "
                                                  "File>Open... and navigate to your document to open it."))
                    .arg(last));
        }
        // Never left without a window: the open panel, whose cancel quits.
        if (controller.documents().isEmpty())
            runOpenPanel();
    }
    return false;
}

bool AppController::applicationShouldHandleReopen()
{
    if (QApplication::activeModalWidget())
        return false;
    if (applicationShouldOpenUntitledFile()) {
        Error error;
        if (!CVLDocumentController::sharedDocumentController().openUntitledDocumentAndDisplay(true, &error))
            QVTUserInteraction::current().presentError(error, nullptr);
    }
    return true;
}

bool AppController::openFile(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == QStringLiteral("mirvo") || suffix == QStringLiteral("mirvoxml") || info.isDir())
        return openFileAtURL(path);
    // Any other file goes to the import of the document in front.
    AccountsDocument *front = CVLDocumentController::sharedDocumentController().frontmostDocument();
    if (!front) {
        // Nothing to import into: a QIF file becomes a new document through the assistant.
        if (CVLDocumentController::isFileForConversion(path))
            return openFileAtURL(path);
        QVTUserInteraction::current().beep();
        return false;
    }
    // -- import entry points: a file of a kind the importer knows is its;
    // any other is tried as a document.
    if (auto *importer = dynamic_cast<QVTDocumentImporter *>(front->importResponder());
        importer && importer->importFileAtPath(path))
        return true;
    return openFileAtURL(path);
}

bool AppController::openFileAtURL(const QString &path, Error *error)
{
    Error openError;
    if (CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &openError))
        return true;
    QVTUserInteraction::current().presentError(openError, nullptr);
    setError(error, openError);
    return false;
}

AccountsDocument *AppController::activeDocument() const
{
    return CVLDocumentController::sharedDocumentController().frontmostDocument();
}

void AppController::runOpenPanel()
{
    for (;;) {
        const QString path = QVTUserInteraction::current().runOpenPanel(nullptr);
        if (path.isEmpty()) {
            if (CVLDocumentController::sharedDocumentController().documents().isEmpty())
                quitApplication();
            return;
        }
        if (openFileAtURL(path))
            return;
    }
}

// --- quitting ------------------------------------------------------------------

void AppController::terminate()
{
    // Once every document has closed for the quit, the session stands as
    // it was recorded when the quit began.
    if (m_terminating || m_quitting)
        return;
    CVLDocumentController &controller = CVLDocumentController::sharedDocumentController();
    recordSession();
    if (controller.documents().isEmpty()) {
        quitApplication();
        return;
    }
    m_terminating = true;
    const bool reissue = defaults().boolForKey(QStringLiteral("autoSync")) || defaults().boolForKey(QStringLiteral("backupOnQuit"));
    controller.closeAllDocuments([this, reissue](bool allClosed) { documentsDidClose(allClosed, reissue); });
}

void AppController::lastDocumentClosed()
{
    if (!m_passwordDeclined) {
        terminate();
        return;
    }
    m_passwordDeclined = false;
    runOpenPanel();
}

void AppController::documentsDidClose(bool allClosed, bool reissue)
{
    m_terminating = false;
    if (!allClosed) {
        // Some document stayed open: the application stays up, with fewer.
        recordSession();
        return;
    }
    if (reissue) {
        // The first request was cancelled; the new one finds no document.
        terminate();
        return;
    }
    quitApplication();
}

void AppController::quitApplication()
{
    m_quitting = true;
    emit willTerminate();
    QCoreApplication::quit();
}

void AppController::commitDataRequest(QSessionManager &manager)
{
    CVLDocumentController &controller = CVLDocumentController::sharedDocumentController();
    recordSession();
    if (controller.documents().isEmpty())
        return;
    if (manager.allowsInteraction()) {
        // The session ends the way quitting does: every document goes
        // through its close sequence, and a refusal keeps the session.
        bool done = false;
        bool allClosed = false;
        {
            const QScopedValueRollback hold(m_holdingSession, true);
            QEventLoop loop;
            controller.closeAllDocuments([&](bool all) {
                allClosed = all;
                done = true;
                loop.quit();
            });
            if (!done)
                loop.exec();
        }
        if (!allClosed)
            recordSession();
        manager.release();
        if (!allClosed)
            manager.cancel();
        return;
    }
    // No questions may be asked: every window commits its editing and
    // every document saves.
    for (AccountsDocument *document : controller.documents()) {
        for (QVTWindowController *window : document->windowControllers())
            window->commitEditing();
        Error error;
        document->saveInPlace(&error);
    }
}

// --- the Help menu -------------------------------------------------------------

QString AppController::localCachedPathForMenuItemPlist() const
{
    QString folder = m_cacheDirectory;
    if (folder.isEmpty())
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                     .filePath(QString::fromLatin1(kBundleIdentifier));
    return QDir(folder).filePath(serverHelpFileName());
}

QUrl AppController::helpMenuServerURL() const
{
    QUrl base(defaults().stringForKey(QString::fromLatin1(kHelpMenuServerURLKey)));
    base.setPath(QStringLiteral("/") + serverHelpFileName() + QStringLiteral(".plist"));
    return base;
}

void AppController::setupAdditionalHelpMenuItems()
{
    const QString cached = localCachedPathForMenuItemPlist();
    QDir().mkpath(QFileInfo(cached).path());
    const QString path = QFileInfo::exists(cached) ? cached : QString::fromLatin1(kHelpListResource);
    if (!QFileInfo::exists(path))
        return; // the menu keeps what it has
    const QVariant list = readPropertyListFile(path);
    m_helpItems = list.metaType().id() == QMetaType::QVariantList ? list.toList() : QVariantList();
    m_helpMenus.removeAll(nullptr);
    for (const QPointer<QMenu> &menu : std::as_const(m_helpMenus))
        rebuildHelpMenu(menu);
    emit helpMenuRebuilt();
}

void AppController::rebuildHelpMenu(QMenu *menu) const
{
    const QList<QAction *> actions = menu->actions();
    for (qsizetype i = 1; i < actions.size(); ++i) {
        menu->removeAction(actions.at(i));
        delete actions.at(i);
    }
    for (const QVariant &entry : m_helpItems)
        menuItemFromAdditionalHelpMenuItemInfo(entry.toMap(), menu, true);
}

QAction *AppController::menuItemFromAdditionalHelpMenuItemInfo(const QVariantMap &info, QMenu *menu,
                                                               bool allowSubmenu) const
{
    const int type = info.value(QStringLiteral("type")).toInt();
    const QString title = qvtLocalizedString(info.value(QStringLiteral("title")).toString());
    switch (type) {
    case 0:
        return menu->addSeparator();
    case 1:
    case 2: {
        QAction *action = nullptr;
        if (type == 2 && allowSubmenu) {
            QMenu *submenu = menu->addMenu(title);
            for (const QVariant &sub : info.value(QStringLiteral("subItems")).toList())
                menuItemFromAdditionalHelpMenuItemInfo(sub.toMap(), submenu, false);
            action = submenu->menuAction();
        } else {
            action = menu->addAction(title);
        }
        QVariant target;
        const QString url = info.value(QStringLiteral("url")).toString();
        if (type == 1 && !url.isEmpty())
            target = QUrl(url);
        else
            target = info.value(QStringLiteral("searchString")).toString();
        action->setData(target);
        if (type == 1)
            connect(action, &QAction::triggered, this, [this, target] { additionalMenuItemAction(target); });
        return action;
    }
    case 3: {
        QAction *action = menu->addAction(title);
        action->setEnabled(false);
        return action;
    }
    default:
        return nullptr;
    }
}

void AppController::additionalMenuItemAction(const QVariant &target) const
{
    if (target.metaType() == QMetaType::fromType<QUrl>()) {
        QDesktopServices::openUrl(target.toUrl());
        return;
    }
    QVTHelpBook::search(target.toString());
}

bool AppController::downloadHelpMenuItemResource()
{
    const QString cached = localCachedPathForMenuItemPlist();
    const QFileInfo info(cached);
    if (info.exists()
        && numberOfIntervals(Calendar::current(), QVTFCalendarIntervalDay, info.lastModified(),
                             QDateTime::currentDateTime())
            == 0)
        return false;
    cancelHelpMenuDownload();
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(helpMenuServerURL());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(kHelpMenuTimeoutMs);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { helpDownloadFinished(reply); });
    return true;
}

void AppController::cancelHelpMenuDownload()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void AppController::helpDownloadFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (m_reply == reply)
        m_reply = nullptr;
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool replaced = false;
    QString failure;
    if (reply->error() != QNetworkReply::NoError) {
        failure = reply->errorString();
    } else if (status < 200 || status > 299) {
        failure = QStringLiteral("HTTP status %1").arg(status);
    } else {
        // Only a real list replaces the cached copy: an error page or a
        // captive portal's answer would empty the Help menu.
        Error parseError;
        const QVariant list = PropertyList::read(body, &parseError);
        if (list.metaType().id() != QMetaType::QVariantList) {
            failure = parseError.isNull() ? QStringLiteral("the list is not an array") : parseError.localizedDescription();
        } else {
            Error writeError;
            const QString cached = localCachedPathForMenuItemPlist();
            QDir().mkpath(QFileInfo(cached).path());
            replaced = writeFileAtomically(cached, body, &writeError);
            if (!replaced)
                failure = writeError.localizedDescription();
        }
    }
    if (!failure.isEmpty())
        qCWarning(qvtfLogCategory).noquote() << QStringLiteral("Connection failed to check for help menu items! Error - %1 %2")
                                                    .arg(failure, reply->url().toString());
    setupAdditionalHelpMenuItems();
    emit helpMenuDownloadFinished(replaced);
}

// --- menus ---------------------------------------------------------------------

QList<QMenu *> AppController::helpMenus() const
{
    QList<QMenu *> menus;
    for (const QPointer<QMenu> &menu : m_helpMenus) {
        if (menu)
            menus.append(menu);
    }
    return menus;
}

void AppController::decorateWindow(QMainWindow *window, QVTMainAccountsWindowController *controller)
{
    if (controller)
        connect(controller, &QVTMainAccountsWindowController::selectionChanged, m_router,
                &QVTActionRouter::noteSelectionChanged);
    QMenuBar *bar = window->menuBar();
    auto add = [this](QMenu *menu, const char *title, const char *selector, QKeySequence shortcut = {}) {
        // The titles are UTF-8 ("Open…"). -- interface localisation
        QAction *action = m_router->addAction(menu, qvtLocalizedString(QString::fromUtf8(title)), QString::fromLatin1(selector));
        action->setShortcut(shortcut);
        return action;
    };

    QMenu *file = bar->addMenu(qvtLocalizedString(QStringLiteral("&File")));
    add(file, "New Document", "newDocument:", QKeySequence::New);
    add(file, "Open…", "openDocument:", QKeySequence::Open);
    QMenu *recent = file->addMenu(qvtLocalizedString(QStringLiteral("Open Recent")));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { populateRecentMenu(recent); });
    file->addSeparator();
    // Every binding of the platform (Ctrl+W and Ctrl+F4), not only its first.
    add(file, "Close", "performClose:")->setShortcuts(QKeySequence::Close);
    add(file, "Save", "saveDocument:", QKeySequence::Save);
    file->addSeparator();
    add(file, "Set Password…", "changePassword:");
    file->addSeparator();
    // -- import entry points
    add(file, "Import…", "import:");
    add(file, "Show Import Window", "showImportWindow:");
    add(file, "Export…", "export:"); // -- export
    file->addSeparator();
    // -- page margins
    add(file, "Page Setup…", "runPageLayout:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    add(file, "Page Margins…", "pageMargins:");
    add(file, "Print…", "printDocument:", QKeySequence::Print)->setObjectName(QStringLiteral("printDocument"));
    add(file, "Export as PDF…", "exportDocumentAsPDF:")->setObjectName(QStringLiteral("exportDocumentAsPDF"));
    file->addSeparator();
    // Ctrl+Q also where the platform's key scheme binds no key to quitting.
    QAction *quit = add(file, "Quit", "terminate:", QKeySequence::Quit);
    if (quit->shortcuts().isEmpty())
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *edit = bar->addMenu(qvtLocalizedString(QStringLiteral("&Edit")));
    add(edit, "Undo", "undo:", QKeySequence::Undo);
    // Every binding the desktop has for Redo: a key sequence made of the
    // standard key keeps only the first, Ctrl+Y on some desktops, and
    // Ctrl+Shift+Z would redo nothing there.
    add(edit, "Redo", "redo:")->setShortcuts(QKeySequence::Redo);
    edit->addSeparator();
    // A text field with the focus takes these keys first (it accepts their
    // shortcut override), so the register's commands never steal its text.
    add(edit, "Cut", "cut:", QKeySequence::Cut);
    add(edit, "Copy", "copy:", QKeySequence::Copy);
    add(edit, "Paste", "paste:", QKeySequence::Paste);
    add(edit, "Delete", "delete:");
    edit->addSeparator();
    // Into the toolbar's search field, with what it holds chosen.
    add(edit, "Find", "performFindPanelAction:", QKeySequence::Find);
    edit->addSeparator();
    add(edit, "Preferences…", "openPreferences:", QKeySequence::Preferences);

    QMenu *view = bar->addMenu(qvtLocalizedString(QStringLiteral("&View")));
    add(view, "Show or Hide Summary", "toggleAuxiliaryViewVisible:");
    // The chosen account's register or its reconcile view, ticked while reconciling.
    add(view, "Reconcile View", "toggleReconcileView:", QKeySequence(Qt::CTRL | Qt::Key_R));
    // The register's sort orders; the register answers them while it has the focus.
    QMenu *sortBy = view->addMenu(qvtLocalizedString(QStringLiteral("Sort By")));
    for (const auto &[title, selector] : std::initializer_list<std::pair<const char *, const char *>>{
             {"Date", "toggleSortByDate:"},
             {"Payee", "toggleSortByPayee:"},
             {"Withdrawal", "toggleSortByAccountDebitAmount:"},
             {"Deposit", "toggleSortByAccountDepositAmount:"},
             {"Category", "toggleSortByCategory:"},
             {"Type", "toggleSortByTransactionType:"},
             {"Check Number", "toggleSortByTransactionNumber:"},
             {"Cleared", "toggleSortByCleared:"},
             {"Memo", "toggleSortByTransactionNote:"},
             {"Balance", "toggleSortByBalance:"},
             {"Exchange Rate", "toggleSortByExchangeRate:"},
             {"Foreign Amount", "toggleSortByTransactionAmount:"},
             {"Security", "toggleSortBySecurity:"},
             {"Price per Share", "toggleSortByPricePerShare:"},
             {"Commission", "toggleSortByCommission:"},
             {"Shares In", "toggleSortBySharesIn:"},
             {"Shares Out", "toggleSortBySharesOut:"},
             {"Income", "toggleSortByIncome:"},
             {"Account", "toggleSortByAccount:"}})
        add(sortBy, title, selector);

    QMenu *accounts = bar->addMenu(qvtLocalizedString(QStringLiteral("&Accounts")));
    add(accounts, "New Account…", "makeNewAccount:");
    add(accounts, "New Account Group…", "makeNewAccountGroup:");
    add(accounts, "New Smart Account…", "makeNewSmartAccount:");
    accounts->addSeparator();
    add(accounts, "Edit Account…", "showAccountEditor:", QKeySequence(Qt::CTRL | Qt::Key_I));
    add(accounts, "Open in New Window", "showChildAccountWindow:");
    add(accounts, "Delete Account…", "deleteSelectedAccounts:");
    add(accounts, "Account Manager…", "showAccountManagerWindow:");
    add(accounts, "Tax Codes", "showTaxItemsWindow:");
    add(accounts, "Currencies…", "showCurrenciesWindow:"); // -- currencies window
    add(accounts, "Import Settings…", "showImportAttributes:"); // -- import settings
    accounts->addSeparator();
    add(accounts, "Adjust Balance…", "adjustBalance:");
    add(accounts, "Include in Total", "toggleIncludeInTotal:")->setObjectName(QStringLiteral("toggleIncludeInTotalAction"));
    add(accounts, "Edit Loan…", "editLoan:"); // -- loans
    add(accounts, "Delete Loan…", "deleteLoan:")->setObjectName(QStringLiteral("deleteLoanAction"));
    add(accounts, "Set Up Check Printing…", "showCheckPrintingSetupWindow:");
    add(accounts, "Print Checks…", "printCheck:"); // -- check printing

    QMenu *transactions = bar->addMenu(qvtLocalizedString(QStringLiteral("&Transactions")));
    add(transactions, "New Transaction", "makeNewTransaction:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    add(transactions, "Delete Transaction", "deleteTransaction:");
    // The editor's splits; the item says whether it shows or hides them.
    add(transactions, "Show Transaction Splits", "makeSplitTransaction:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    transactions->addSeparator();
    // Their submenus are made fresh by the account view each time the menu opens.
    add(transactions, "Change Category", "defaultChangeCategoryAction:");
    add(transactions, "Change Transaction Type", "defaultChangeTransactionTypeAction:");
    add(transactions, "Change Security", "defaultChangeSecurityAction:");
    add(transactions, "Mark as Cleared", "markAsCleared:");
    add(transactions, "Mark as Uncleared", "markAsUncleared:");
    add(transactions, "Go to Transfer", "goToCategoryOfSelectedTransaction:");
    transactions->addSeparator();
    add(transactions, "New Statement…", "makeNewStatement:");
    add(transactions, "Memorize Transactions", "memorizeSelectedTransactions:");
    add(transactions, "Make Scheduled Transactions", "makeScheduledTransactionsFromSelection:");
    add(transactions, "Confirm Scheduled Transactions…", "showScheduledTransactionsConfirmationWindow:");
    add(transactions, "Reset Excluded Payees", "resetExcludedPayees:")->setObjectName(QStringLiteral("resetExcludedPayeesAction"));

    QMenu *online = bar->addMenu(qvtLocalizedString(QStringLiteral("&Online")));
    add(online, "Set Up Online Banking…", "setupOnlineBanking:");
    add(online, "Turn Off Online Banking", "disableOnlineBanking:")
        ->setObjectName(QStringLiteral("disableOnlineBankingMenuItem"));
    add(online, "Download Transactions", "directDownloadTransactionsForSelectedAccount:");
    add(online, "Show Bank Web Site", "importFromWebsite:"); // -- bank web sites
    add(online, "Update Exchange Rates", "updateCurrencyExchangeRates:");
    add(online, "Download Security Prices", "downloadSecurityPrices:")
        ->setObjectName(QStringLiteral("downloadSecurityPricesMenuItem"));

    QMenu *reports = bar->addMenu(qvtLocalizedString(QStringLiteral("&Reports")));
    add(reports, "New Report…", "makeNewReport:")->setObjectName(QStringLiteral("makeNewReport"));
    add(reports, "New Budget…", "makeNewBudget:")->setObjectName(QStringLiteral("newBudgetAction"));
    // The budget view answers it for the envelopes chosen: a drag of their cash by keys
    // (the envelope's context menu shows the same keys).
    add(reports, "Move Cash…", "moveCash:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M))
        ->setObjectName(QStringLiteral("moveCashAction"));

    QMenu *windowMenu = bar->addMenu(qvtLocalizedString(QStringLiteral("&Window")));
    windowMenu->setObjectName(QStringLiteral("windowMenu"));
    add(windowMenu, "Minimize", "performMiniaturize:", QKeySequence(Qt::CTRL | Qt::Key_M))
        ->setObjectName(QStringLiteral("performMiniaturizeAction"));
    add(windowMenu, "Zoom", "performZoom:")->setObjectName(QStringLiteral("performZoomAction"));
    windowMenu->addSeparator();
    add(windowMenu, "Calculator", "launchCalculator:")->setObjectName(QStringLiteral("launchCalculatorAction"));
    windowMenu->addSeparator();
    // The open documents' windows, each document's main window first.
    connect(windowMenu, &QMenu::aboutToShow, this, [this, windowMenu] { populateWindowMenu(windowMenu); });

    // The ninth menu: its first item stays, the list's entries follow.
    QMenu *help = bar->addMenu(qvtLocalizedString(QStringLiteral("&Help")));
    help->setObjectName(QStringLiteral("helpMenu"));
    add(help, "Mirvo Help", "showHelp:", QKeySequence::HelpContents);
    m_helpMenus.append(help);
    rebuildHelpMenu(help);

    // The "+" under the source list holds the menu bar's own New commands,
    // the same actions, so both roads run one command.
    if (QMenu *addMenu = controller ? controller->addPopUpMenu() : nullptr) {
        const auto menuBarAction = [bar](const QString &selector) -> QAction * {
            for (QAction *menu : bar->actions())
                for (QAction *item : menu->menu() ? menu->menu()->actions() : QList<QAction *>())
                    if (QVTActionRouter::selectorOf(item) == selector)
                        return item;
            return nullptr;
        };
        for (const char *selector : {"makeNewAccount:", "makeNewAccountGroup:", "makeNewSmartAccount:", "", "makeNewReport:",
                                     "makeNewBudget:"}) {
            if (!*selector)
                addMenu->addSeparator();
            else if (QAction *item = menuBarAction(QString::fromLatin1(selector)))
                addMenu->addAction(item);
        }
        m_router->watchMenu(addMenu);
    }

    if (auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("mainToolbar"))) {
        QAction *first = toolbar->actions().value(0);
        auto *newAccount = new QAction(qvtLocalizedString(QStringLiteral("New Account")), toolbar);
        auto *download = new QAction(qvtLocalizedString(QStringLiteral("Download")), toolbar);
        toolbar->insertAction(first, newAccount);
        toolbar->insertAction(first, download);
        m_router->routeAction(newAccount, QStringLiteral("makeNewAccount:"), true);
        m_router->routeAction(download, QStringLiteral("directDownloadTransactions:"), true);
        // A toolbar's buttons take no keys of their own; these are reached by Tab.
        for (QAction *item : {newAccount, download})
            if (QWidget *button = toolbar->widgetForAction(item))
                button->setFocusPolicy(Qt::TabFocus);
    }

    // Each menu's titles get mnemonics of their own in the language they are shown in.
    QVTMenuMnemonics::keepAssigned(bar);
    QVTMenuMnemonics::assignInEveryMenu();
    // F10 opens the menu bar, as in the desktops' own applications.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), window);
    menuKey->setObjectName(QStringLiteral("openMenuBarShortcut"));
    connect(menuKey, &QShortcut::activated, bar, [bar] {
        if (QAction *first = bar->actions().value(0))
            bar->setActiveAction(first);
    });
}

void AppController::populateWindowMenu(QMenu *menu)
{
    static constexpr auto kEntryProperty = "qvtWindowListEntry";
    for (QAction *action : menu->actions()) {
        if (action->property(kEntryProperty).toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    QWidget *front = QApplication::activeWindow();
    const auto addEntry = [&](QWidget *window, const QString &title) {
        QAction *entry = menu->addAction(title);
        entry->setObjectName(QStringLiteral("windowListEntry"));
        entry->setProperty(kEntryProperty, true);
        entry->setCheckable(true);
        entry->setChecked(window == front);
        const QPointer<QWidget> target(window);
        connect(entry, &QAction::triggered, this, [target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            target->show();
            target->raise();
            target->activateWindow();
        });
    };
    for (AccountsDocument *document : CVLDocumentController::sharedDocumentController().documents()) {
        QVTMainAccountsWindowController *main = document->mainAccountsWindowController();
        if (main && main->isWindowLoaded())
            addEntry(main->window(), main->window()->windowTitle());
        for (QVTWindowController *controller : document->windowControllers()) {
            if (controller == main || !controller->isWindowLoaded() || !controller->window()->isVisible())
                continue;
            // A document's other windows sit under its main window.
            addEntry(controller->window(), QStringLiteral("    ") + controller->window()->windowTitle());
        }
        // The import window is the document's too.
        auto *importer = dynamic_cast<QVTDocumentImporter *>(document->importResponder());
        auto *imports = importer ? importer->findChild<QVTDocumentImportWindows *>() : nullptr;
        if (QWidget *window = imports ? imports->visibleImportWindow() : nullptr)
            addEntry(window, QStringLiteral("    ") + window->windowTitle());
    }
}

void AppController::populateRecentMenu(QMenu *menu)
{
    menu->clear();
    for (const QString &path : CVLDocumentController::sharedDocumentController().recentDocumentURLs()) {
        QAction *action = menu->addAction(QFileInfo(path).completeBaseName());
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, path] { openFileAtURL(path); });
    }
    menu->addSeparator();
    QAction *clear = menu->addAction(qvtLocalizedString(QStringLiteral("Clear Menu")));
    connect(clear, &QAction::triggered, this, [] { CVLDocumentController::sharedDocumentController().clearRecentDocuments(); });
}

// --- application commands ------------------------------------------------------

bool AppController::respondsToAction(const QString &action) const
{
    static const QStringList actions = {
        QStringLiteral("newDocument:"),   QStringLiteral("openDocument:"),  QStringLiteral("openPreferences:"),
        QStringLiteral("terminate:"),     QStringLiteral("showHelp:"),      QStringLiteral("performMiniaturize:"),
        QStringLiteral("downloadSecurityPrices:"),
        QStringLiteral("performZoom:"),
    };
    return actions.contains(action);
}

bool AppController::validateAction(const QString &action, bool)
{
    if (action == QStringLiteral("performMiniaturize:") || action == QStringLiteral("performZoom:"))
        return QApplication::activeWindow() != nullptr;
    if (action == QStringLiteral("downloadSecurityPrices:")) // every open document's prices
        return !CVLDocumentController::sharedDocumentController().documents().isEmpty();
    return true;
}

void AppController::performAction(const QString &action, QObject *)
{
    if (action == QStringLiteral("newDocument:")) {
        Error error;
        if (!CVLDocumentController::sharedDocumentController().openUntitledDocumentAndDisplay(true, &error))
            QVTUserInteraction::current().presentError(error, nullptr);
    } else if (action == QStringLiteral("openDocument:")) {
        const QString path = QVTUserInteraction::current().runOpenPanel(QApplication::activeWindow());
        if (!path.isEmpty())
            openFileAtURL(path);
    } else if (action == QStringLiteral("openPreferences:")) {
        Preferences::sharedPreferences()->showWindow();
    } else if (action == QStringLiteral("terminate:")) {
        terminate();
    } else if (action == QStringLiteral("showHelp:")) {
        additionalMenuItemAction(QString());
    } else if (action == QStringLiteral("performMiniaturize:")) {
        if (QWidget *window = QApplication::activeWindow())
            window->showMinimized();
    } else if (action == QStringLiteral("downloadSecurityPrices:")) {
        for (AccountsDocument *document : CVLDocumentController::sharedDocumentController().documents())
            document->downloadSecurityPrices();
    } else if (action == QStringLiteral("performZoom:")) {
        // Zoom toggles between the window's own frame and the whole screen.
        if (QWidget *window = QApplication::activeWindow())
            window->isMaximized() ? window->showNormal() : window->showMaximized();
    }
}
