#pragma once

#include "QVTHelpBook.h"
#include "QVTResponder.h"
#include "core/Error.h"
#include "notifications/ObserverToken.h" // -- ipc

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <memory> // -- ipc

class AccountsDocument;
class QMainWindow;
class QMenu;
class QMenuBar;
class QNetworkAccessManager;
#include <QNetworkReply>
class QSessionManager;
class QVTMainAccountsWindowController;
class QVTInterAppServices; // -- ipc

// The application's own delegate: it registers the defaults, decorates the
// menus once launching has finished, reopens the last document, takes the
// files handed to the application and coordinates quitting with the close
// sequence of the open documents. It ends every responder chain.
class AppController : public QObject, public QVTResponder
{
    Q_OBJECT

public:
    static constexpr auto kHelpMenuServerURLKey = QVTHelpBook::kServerURLKey;
    static constexpr int kHelpMenuTimeoutMs = 30000;
    // The documents open when the application last ran, in the order opened.
    static constexpr auto kSessionDocumentsKey = "QVTSessionDocumentURLs";

    // Registers the defaults before anything reads them.
    static void initialize();
    static AppController *sharedAppController();
    static bool currentLocaleSupportsOFX();

    ~AppController() override;

    // The steps once the event loop runs, in order: crash logs, the Help
    // menu from the cached list, its refresh when due, the update check;
    // then the given files, or the last document.
    void applicationDidFinishLaunching(const QStringList &files);
    // The documents open at the last quit when any still opens. Else, with
    // an empty recent list: a new document. Otherwise the most recent one,
    // with the open panel when it cannot be opened.
    bool applicationShouldOpenUntitledFile();
    // Asked to come forward with no window open: nothing while a modal
    // window is up, else the start-up road (last document or a new one).
    bool applicationShouldHandleReopen();
    // A document (opened) or another file (offered for import to the
    // document in front).
    bool openFile(const QString &path);
    // Opens and shows the document, presenting the error when it can't.
    bool openFileAtURL(const QString &path, mirvo::Error *error = nullptr);
    AccountsDocument *activeDocument() const;
    // The open panel; cancelling it with no document open quits.
    void runOpenPanel();

    // Quitting through the documents' close sequence; quits only when every
    // document has closed.
    void terminate();
    // The last document has closed: the application quits, unless that
    // document's password was declined, which closes only it — the open
    // panel then offers another (and quits when cancelled).
    void lastDocumentClosed();
    void commitDataRequest(QSessionManager &manager);
    bool isTerminating() const { return m_terminating || m_quitting; }

    // The Help menu's extra items.
    QString serverHelpFileName() const { return QStringLiteral("QVTAdditionalHelpMenuItemsV1"); }
    QString localCachedPathForMenuItemPlist() const;
    void setCacheDirectory(const QString &directory) { m_cacheDirectory = directory; }
    QUrl helpMenuServerURL() const;
    void setupAdditionalHelpMenuItems();
    // Fetches the list again when the cached copy is a whole day old or
    // missing; answers whether a request went out.
    bool downloadHelpMenuItemResource();
    QVariantList additionalHelpMenuItems() const { return m_helpItems; }
    bool isDownloadingHelpMenuItems() const { return m_reply != nullptr; }
    void cancelHelpMenuDownload();

    // Menus and toolbar of a new document window.
    void decorateWindow(QMainWindow *window, QVTMainAccountsWindowController *controller);
    QVTActionRouter *actionRouter() const { return m_router; }
    QList<QMenu *> helpMenus() const;

    // -- ipc: the session-bus services, running while their user default is on.
    QVTInterAppServices *interAppServices() const { return m_interAppServices.get(); }

    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;

signals:
    void helpMenuRebuilt();
    void helpMenuDownloadFinished(bool replacedCache);
    void willTerminate();

private:
    AppController();
    void rebuildHelpMenu(QMenu *menu) const;
    QAction *menuItemFromAdditionalHelpMenuItemInfo(const QVariantMap &info, QMenu *menu, bool allowSubmenu) const;
    void additionalMenuItemAction(const QVariant &target) const;
    void helpDownloadFinished(QNetworkReply *reply);
    void populateRecentMenu(QMenu *menu);
    void populateWindowMenu(QMenu *menu);
    // The session: the documents open now, written whenever one opens or
    // closes (not while quitting closes them), so that the next start
    // finds them however this run ends; read at the next start.
    void recordSession();
    void documentsChanged();
    bool reopenSession();
    void documentsDidClose(bool allClosed, bool reissue);
    void quitApplication();

    QVTActionRouter *m_router;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QVariantList m_helpItems;
    QList<QPointer<QMenu>> m_helpMenus;
    QString m_cacheDirectory;
    bool m_terminating = false;
    // Set while the documents open or close as a whole (the start's
    // reopening, the session manager's close): the session is written after.
    bool m_holdingSession = false;
    bool m_passwordDeclined = false;
    // A quit has closed every document: the session stands as it was
    // recorded when the quit began.
    bool m_quitting = false;
    // -- ipc
    std::unique_ptr<QVTInterAppServices> m_interAppServices;
    mirvo::ObserverToken m_interAppObserver;
};
