/*
 * Runs the shared application controller through launch, the Help list's refresh, opening files,
 * quitting and the building of menus. An AppHome comes first in each test and gives it its own
 * folder, settings and cache, which the one controller of the process is then pointed at. Where
 * the network matters, a CannedHttpServer on this machine answers or withholds the reply. Where a
 * person would be asked, a scripted interaction answers and counts the errors, panels and
 * questions, which the tests then check. Many steps finish on the event loop, so the tests wait
 * for a condition before they compare.
 */
#include "DocumentTestSupport.h"

#include "AppController.h"
#include "CannedHttpServer.h"
#include "QVTImportReviewController.h"
#include "QVTAssistantWindowController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTNewDocumentAssistantViewControllerBase.h"
#include "entrypoints/QVTDocumentImporter.h"
#include "review/ImportController.h"
#include "review/MultiViewImportController.h"
#include "review/QVTDocumentImportWindows.h"

#include "archive/PropertyList.h"
#include "primary/QVTCurrency.h"

#include <QMainWindow>
#include <QPushButton>
#include <QMenu>
#include <QTest>

#include "QVTResponderMenus.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewController.h"
#include "primary/QVTAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include <QMenuBar>

using namespace mirvo;
using mirvo::testing::CannedHttpServer;

namespace {

// The static makes initialize run once before the shared controller is first fetched through this
// helper. AppHome calls initialize again for each home, so it has to bear repeated calls.
AppController *appController()
{
    static bool initialized = [] {
        AppController::initialize();
        return true;
    }();
    Q_UNUSED(initialized);
    return AppController::sharedAppController();
}

// The user defaults and the Help-list cache of one test in a temp folder.
struct AppHome : TempHome
{
    // The controller outlives the test, so its cache folder must be moved into each new home;
    // otherwise a test would read the list left by the one before.
    AppHome()
    {
        AppController::initialize();
        appController()->setCacheDirectory(path(QStringLiteral("cache")));
    }
    // Several tests withhold the server's reply, which leaves a download open; it is cancelled
    // here so that it does not run on into the next test.
    ~AppHome() { appController()->cancelHelpMenuDownload(); }
    // Goes through the same setting the controller reads, so a test must call it before it starts
    // a launch or a download.
    void setServer(const CannedHttpServer &server)
    {
        UserDefaults::standardUserDefaults().setString(server.url(QString()).toString(),
                                                       QString::fromLatin1(AppController::kHelpMenuServerURLKey));
    }
};

// Builds the XML bytes of a list of plain items, used both as a cached copy and as a server's
// reply. The title "Fresh" becomes an entry of type 1 whose address ends in "Fresh".
QByteArray helpList(const QStringList &titles)
{
    QVariantList entries;
    for (const QString &title : titles)
        entries.append(QVariantMap{{QStringLiteral("type"), 1},
                                   {QStringLiteral("title"), title},
                                   {QStringLiteral("url"), QStringLiteral("https://example.invalid/") + title}});
    Error error;
    return PropertyList::write(entries, PropertyList::Format::Xml, &error);
}

// Writes a cached copy that seems ageSeconds old by setting its modification time back; 25 * 3600
// makes it look 25 hours old. A failed ASSERT_TRUE leaves only this helper, not the test that
// called it.
void writeCache(const QString &path, const QByteArray &bytes, qint64 ageSeconds)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Buffered bytes must reach the file before its time is changed, since a later write, even the
    // one on closing, would set the time to now.
    file.flush();
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

// A file that is missing reads as empty bytes, so a cache that does not exist can be compared
// before and after a download like any other.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A one-account QFX statement of a checking account with its ledger
// balance of 42.10, holding the given STMTTRN records.
QString writeStatement(const QString &path, const QByteArray &transactions)
{
    // The records are placed unchanged inside BANKTRANLIST. Opening is checked with EXPECT_TRUE
    // because the ASSERT macros cannot be used in a function that returns a value.
    QFile statement(path);
    EXPECT_TRUE(statement.open(QIODevice::WriteOnly));
    statement.write("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0"
                    "<SEVERITY>INFO</STATUS></SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD"
                    "<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
                    + transactions
                    + "</BANKTRANLIST><LEDGERBAL><BALAMT>42.10<DTASOF>20240105</LEDGERBAL></STMTRS></STMTTRNRS>"
                      "</BANKMSGSRSV1></OFX>");
    return path;
}

// An entry without a title, such as a separator, gives an empty string, so the lists compared with
// this result keep one place for each entry.
QStringList titlesOf(const QVariantList &items)
{
    QStringList titles;
    for (const QVariant &item : items)
        titles.append(item.toMap().value(QStringLiteral("title")).toString());
    return titles;
}

} // namespace

TEST(AppLaunchTest, TheHelpMenuAndItsRefreshComeBeforeTheMostRecentDocumentIsReopened)
{
    AppHome home;
    ScriptedInteraction interaction;
    // The reply never comes, so the refresh is still running when the document opens, and what the
    // menu shows can only come from the list that was there before.
    CannedHttpServer server([](const QByteArray &) { return CannedHttpServer::withhold(); });
    home.setServer(server);
    const QString older = makeDocumentPackage(home.path(QStringLiteral("Older.mirvo")));
    const QString recent = makeDocumentPackage(home.path(QStringLiteral("Recent.mirvo")));
    // Two documents are noted, the newer one last, so that the test can tell the most recent from
    // just any recent one.
    CVLDocumentController::sharedDocumentController().noteNewRecentDocumentURL(older);
    CVLDocumentController::sharedDocumentController().noteNewRecentDocumentURL(recent);

    AppController *controller = appController();
    QStringList helpAtOpen;
    bool downloadingAtOpen = false;
    // The lambda runs while applicationDidFinishLaunching is still at work, at the moment the
    // document is added. Looking at the controller only afterwards would not show which of the two
    // came first.
    auto connection = QObject::connect(&CVLDocumentController::sharedDocumentController(),
                                       &CVLDocumentController::documentAdded, [&](AccountsDocument *) {
        helpAtOpen = titlesOf(controller->additionalHelpMenuItems());
        downloadingAtOpen = controller->isDownloadingHelpMenuItems();
    });
    controller->applicationDidFinishLaunching({});
    // The connection has no context object and the lambda holds references to local variables, so
    // it must be cut before they go away.
    QObject::disconnect(connection);

    const QList<AccountsDocument *> documents = CVLDocumentController::sharedDocumentController().documents();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.first()->fileURL(), QDir::cleanPath(recent));
    // The list among the resources was in place, and its refresh under way.
    EXPECT_EQ(helpAtOpen, (QStringList{QString(), QStringLiteral("Getting Started"), QStringLiteral("Mirvo on the Web")}));
    EXPECT_TRUE(downloadingAtOpen);
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    EXPECT_TRUE(server.requests().first().startsWith("GET /QVTAdditionalHelpMenuItemsV1.plist "));

    // The window's ninth menu is Help: its own first item, then the list.
    auto *window = qobject_cast<QMainWindow *>(documents.first()->mainAccountsWindowController()->window());
    ASSERT_TRUE(window);
    const QList<QAction *> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 9);
    QMenu *help = menus.at(8)->menu();
    ASSERT_TRUE(help);
    // Four actions: the menu's own item, the separator, Getting Started and Mirvo on the Web. The
    // last, at index 3, carries its web address as data.
    ASSERT_EQ(help->actions().size(), 4);
    EXPECT_TRUE(help->actions().at(1)->isSeparator());
    EXPECT_EQ(help->actions().at(3)->data().toUrl(), QUrl(QStringLiteral("https://mirvo.org/")));
    EXPECT_TRUE(interaction.errors.empty());
    saveScreenshot(window, QStringLiteral("document-window-with-menus"));
}

// Three launches, each in its own block so that its home, interaction and server are gone before
// the next begins. The first has no recent document, the second has a missing one and a panel that
// gets answers, the third has a missing one and a panel that is cancelled.
TEST(AppLaunchTest, AnEmptyRecentListMakesANewDocumentAndAMissingLastOneLeadsToTheOpenPanel)
{
    {
        AppHome home;
        ScriptedInteraction interaction;
        CannedHttpServer server([](const QByteArray &) { return CannedHttpServer::withhold(); });
        home.setServer(server);
        appController()->applicationDidFinishLaunching({});
        const QList<AccountsDocument *> documents = CVLDocumentController::sharedDocumentController().documents();
        ASSERT_EQ(documents.size(), 1);
        EXPECT_TRUE(QFileInfo(documents.first()->fileURL()).isDir());
        EXPECT_EQ(interaction.openPanels, 0);
    }
    {
        AppHome home;
        ScriptedInteraction interaction;
        CannedHttpServer server([](const QByteArray &) { return CannedHttpServer::withhold(); });
        home.setServer(server);
        const QString chosen = makeDocumentPackage(home.path(QStringLiteral("Chosen.mirvo")));
        CVLDocumentController::sharedDocumentController().noteNewRecentDocumentURL(home.path(QStringLiteral("Gone.mirvo")));
        // The panel first returns a text file that is no document and then a real package, which
        // shows that a wrong choice brings the panel back instead of ending the launch.
        interaction.openPanelAnswers = {home.path(QStringLiteral("Picture.txt")), chosen};
        // The temporary QFile is closed at the end of the statement and leaves an empty file
        // behind, so the choice fails for what it is and not because it is missing.
        QFile(home.path(QStringLiteral("Picture.txt"))).open(QIODevice::WriteOnly);
        int quits = 0;
        auto connection = QObject::connect(appController(), &AppController::willTerminate, [&] { ++quits; });
        appController()->applicationDidFinishLaunching({});
        QObject::disconnect(connection);
        // The controller's error, then the panel until a document opens.
        ASSERT_EQ(interaction.errors.size(), 2u);
        EXPECT_EQ(interaction.errors.at(0).code(), QVTAppErrorNotADocument);
        EXPECT_EQ(interaction.openPanels, 2);
        EXPECT_EQ(quits, 0);
        ASSERT_EQ(CVLDocumentController::sharedDocumentController().documents().size(), 1);
        EXPECT_EQ(CVLDocumentController::sharedDocumentController().documents().first()->fileURL(), QDir::cleanPath(chosen));
    }
    {
        AppHome home;
        ScriptedInteraction interaction;
        CannedHttpServer server([](const QByteArray &) { return CannedHttpServer::withhold(); });
        home.setServer(server);
        // No answer is scripted for the panel this time, which stands for a person who cancels it.
        CVLDocumentController::sharedDocumentController().noteNewRecentDocumentURL(home.path(QStringLiteral("Gone.mirvo")));
        int quits = 0;
        auto connection = QObject::connect(appController(), &AppController::willTerminate, [&] { ++quits; });
        appController()->applicationDidFinishLaunching({});
        QObject::disconnect(connection);
        EXPECT_EQ(interaction.openPanels, 1);
        EXPECT_EQ(quits, 1) << "cancelling the panel with no window quits";
        EXPECT_TRUE(CVLDocumentController::sharedDocumentController().documents().isEmpty());
    }
}

// Each row gives the age of the cached copy and the server's reply, then what must follow: whether
// a download starts, whether the cached file is replaced and which titles the menu list holds. The
// ages lie on both sides of a day: 23 hours are 82800 seconds and 25 hours are 90000, against
// 86400. The refused replies vary one thing at a time, such as a good list with status 500 or a
// valid property list that is a dictionary.
TEST(HelpMenuListTest, FetchedOnlyWhenADayOldAndReplacedOnlyByA2xxPropertyListArray)
{
    const QByteArray cachedList = helpList({QStringLiteral("Cached")});
    const QByteArray serverList = helpList({QStringLiteral("Fresh"), QStringLiteral("Fresher")});
    const struct
    {
        const char *name;
        qint64 cacheAge; // seconds; -1: no cached copy
        QByteArray reply;
        bool fetches;
        bool replaced;
        QStringList titles;
    } cases[] = {
        {"23 hours old", 23 * 3600, {}, false, false, {"Cached"}},
        {"25 hours old, a list", 25 * 3600, CannedHttpServer::response(200, "OK", serverList), true, true,
         {"Fresh", "Fresher"}},
        {"no cached copy, a list", -1, CannedHttpServer::response(200, "OK", serverList), true, true,
         {"Fresh", "Fresher"}},
        {"an error page with 200", 25 * 3600, CannedHttpServer::response(200, "OK", "<html>portal</html>"), true, false,
         {"Cached"}},
        {"a dictionary", 25 * 3600,
         CannedHttpServer::response(200, "OK", PropertyList::write(QVariantMap{{QStringLiteral("a"), 1}},
                                                                   PropertyList::Format::Xml, nullptr)),
         true, false, {"Cached"}},
        {"a list with status 500", 25 * 3600, CannedHttpServer::response(500, "Server Error", serverList), true, false,
         {"Cached"}},
        {"not found", 25 * 3600, CannedHttpServer::response(404, "Not Found", serverList), true, false, {"Cached"}},
        {"connection dropped", 25 * 3600, CannedHttpServer::closeWithoutReply(), true, false, {"Cached"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppHome home;
        CannedHttpServer server([&](const QByteArray &) { return c.reply; });
        home.setServer(server);
        AppController *controller = appController();
        const QString cache = controller->localCachedPathForMenuItemPlist();
        if (c.cacheAge >= 0)
            writeCache(cache, cachedList, c.cacheAge);
        const QByteArray before = readFile(cache);
        // Stays without a value until the signal comes, so a download that never ends is not
        // mistaken for one that ended without replacing the list.
        std::optional<bool> replaced;
        auto connection = QObject::connect(controller, &AppController::helpMenuDownloadFinished,
                                           [&](bool r) { replaced = r; });
        EXPECT_EQ(controller->downloadHelpMenuItemResource(), c.fetches);
        if (c.fetches) {
            ASSERT_TRUE(waitFor([&] { return replaced.has_value(); }));
            EXPECT_EQ(*replaced, c.replaced);
            ASSERT_GE(server.requests().size(), 1); // a dropped connection is tried once more
            // The Host header must name the test server with its port, which shows that the
            // address in the setting was the one used.
            EXPECT_EQ(CannedHttpServer::header(server.requests().first(), "Host"),
                      QByteArray("127.0.0.1:") + QByteArray::number(server.url(QString()).port()));
        } else {
            // A short wait gives a request that should not be made the time to reach the server
            // before its absence is checked.
            QTest::qWait(50);
            EXPECT_TRUE(server.requests().isEmpty());
            // Without a download nothing in this test has built the list from the cache yet, so it
            // is asked for here. The rows that do fetch must have their titles without this call.
            controller->setupAdditionalHelpMenuItems();
        }
        QObject::disconnect(connection);
        // Compares the whole file: after a refused reply the cached copy must be the same byte for
        // byte, not merely still readable.
        EXPECT_EQ(readFile(cache), c.replaced ? serverList : before);
        QStringList expected;
        for (const auto &t : c.titles)
            expected.append(t);
        if (c.cacheAge < 0 && !c.replaced)
            expected = {QString(), QStringLiteral("Getting Started"), QStringLiteral("Mirvo on the Web")};
        EXPECT_EQ(titlesOf(controller->additionalHelpMenuItems()), expected);
    }
}

// Each row sets whether the document has unsaved changes and whether autoSync is on, and says
// whether the application may end. In the row that refuses, the document must still be open
// afterwards; in the others the list of documents must be empty.
TEST(AppQuitTest, QuittingClosesEveryDocumentAndStaysUpWhenOneRefuses)
{
    const struct
    {
        const char *name;
        bool edited;
        bool autoSync;
        bool quits;
    } cases[] = {
        {"nothing to ask", false, false, true},
        {"the save question is cancelled", true, false, false},
        {"with autoSync the sync runs first", false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppHome home;
        ScriptedInteraction interaction;
        // Only a document with changes leads to the save question, so this answer decides the
        // second row and plays no part in the others.
        interaction.saveAnswer = QVTUserInteraction::SaveChangesAnswer::Cancel;
        UserDefaults::standardUserDefaults().setBool(c.autoSync, QStringLiteral("autoSync"));
        Error error;
        AccountsDocument *document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(
            makeDocumentPackage(home.path(QStringLiteral("Quit.mirvo"))), true, &error);
        ASSERT_TRUE(document);
        // Opening may start a sync of its own. It has to be over before the counter is connected,
        // so that the count covers only what quitting starts.
        ASSERT_TRUE(waitFor([&] { return !document->isSyncing(); }));
        int syncs = 0;
        QObject::connect(document, &AccountsDocument::deviceSyncStarted, [&] { ++syncs; });
        if (c.edited) {
            // Inserting a currency without saving is what makes the document count as edited.
            ASSERT_TRUE(QVTCurrency::insertNewCurrency(QStringLiteral("SEK"), QStringLiteral("Krona"), QStringLiteral("kr"),
                                                       document->managedObjectContext(), &error));
        }
        int quits = 0;
        auto connection = QObject::connect(appController(), &AppController::willTerminate, [&] { ++quits; });
        appController()->terminate();
        // Quitting either ends with willTerminate or is given up, and both end the wait. Its
        // result is not checked, because the row decides below which outcome is right.
        waitFor([&] { return quits > 0 || !appController()->isTerminating(); }, 2000);
        // Leaves time for a willTerminate that comes twice or too late, so that the exact counts
        // below mean something.
        QTest::qWait(20);
        QObject::disconnect(connection);
        EXPECT_EQ(quits, c.quits ? 1 : 0);
        EXPECT_EQ(CVLDocumentController::sharedDocumentController().documents().isEmpty(), c.quits);
        EXPECT_EQ(syncs, c.autoSync ? 1 : 0);
    }
}

// A plain window without a document is enough, as the menus are put on it by decorateWindow. The
// list mixes the known entry types with an unknown one, a submenu inside a submenu, and items with
// both or neither of an address and a search text.
TEST(HelpMenuListTest, EntriesBecomeSeparatorsItemsSubmenusAndTitlesAndABrokenListLeavesTheFirstItemOnly)
{
    AppHome home;
    AppController *controller = appController();
    QMainWindow window;
    controller->decorateWindow(&window, nullptr);
    QMenu *help = window.menuBar()->actions().at(8)->menu();
    ASSERT_TRUE(help);

    const QVariantMap webAndSearch{{QStringLiteral("type"), 1},
                                   {QStringLiteral("title"), QStringLiteral("Both")},
                                   {QStringLiteral("url"), QStringLiteral("https://example.invalid/both")},
                                   {QStringLiteral("searchString"), QStringLiteral("both")}};
    const QVariantMap neither{{QStringLiteral("type"), 1}, {QStringLiteral("title"), QStringLiteral("Neither")}};
    // A submenu inside a submenu: the inner one must come out as an item without a menu of its
    // own.
    const QVariantMap nested{{QStringLiteral("type"), 2},
                             {QStringLiteral("title"), QStringLiteral("Inner")},
                             {QStringLiteral("subItems"), QVariantList{neither}}};
    const QVariantMap submenu{{QStringLiteral("type"), 2},
                              {QStringLiteral("title"), QStringLiteral("Topics")},
                              {QStringLiteral("searchString"), QStringLiteral("topics")},
                              {QStringLiteral("subItems"), QVariantList{webAndSearch, nested}}};
    const QVariantList list{QVariantMap{{QStringLiteral("type"), 0}}, webAndSearch, neither, submenu,
                            QVariantMap{{QStringLiteral("type"), 3}, {QStringLiteral("title"), QStringLiteral("Heading")}},
                            QVariantMap{{QStringLiteral("type"), 9}, {QStringLiteral("title"), QStringLiteral("Unknown")}}};
    Error error;
    // Written in the binary format, where the lists of the download test are XML, so both formats
    // are read from the cache.
    writeCache(controller->localCachedPathForMenuItemPlist(), PropertyList::write(list, PropertyList::Format::Binary, &error), 0);
    controller->setupAdditionalHelpMenuItems();

    const QList<QAction *> items = help->actions();
    ASSERT_EQ(items.size(), 6); // the menu's own item and five entries; the unknown type is left out
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Mirvo Help"));
    EXPECT_TRUE(items.at(1)->isSeparator());
    // The entry has an address and a search text, and the address wins.
    EXPECT_EQ(items.at(2)->data().toUrl(), QUrl(QStringLiteral("https://example.invalid/both")));
    EXPECT_EQ(items.at(3)->data().toString(), QString());
    // An empty text alone would not be enough, since a QVariant that was never set also reads as
    // one; the type shows that an empty search text was really stored.
    EXPECT_EQ(items.at(3)->data().metaType().id(), QMetaType::QString);
    ASSERT_TRUE(items.at(4)->menu());
    EXPECT_EQ(items.at(4)->data().toString(), QStringLiteral("topics"));
    const QList<QAction *> sub = items.at(4)->menu()->actions();
    ASSERT_EQ(sub.size(), 2);
    EXPECT_FALSE(sub.at(1)->menu()) << "no third level";
    EXPECT_FALSE(items.at(5)->isEnabled());
    EXPECT_EQ(items.at(5)->text(), QStringLiteral("Heading"));

    // The list built before must go as well: the menu falls back to its own single item instead of
    // keeping the old entries.
    writeCache(controller->localCachedPathForMenuItemPlist(), "not a property list", 0);
    controller->setupAdditionalHelpMenuItems();
    ASSERT_EQ(help->actions().size(), 1);
    EXPECT_EQ(help->actions().at(0)->text(), QStringLiteral("Mirvo Help"));
}

// Opens the same two files first with no document and then with one open, because the outcome
// differs. The receipt first gives only a beep and later an error; the statement first starts a
// new document and later goes into the open one.
TEST(AppOpenFileTest, OtherFilesNeedAnOpenDocumentAndDocumentsOpenOnce)
{
    AppHome home;
    ScriptedInteraction interaction;
    AppController *controller = appController();
    QFile(home.path(QStringLiteral("statement.qif"))).open(QIODevice::WriteOnly);
    QFile(home.path(QStringLiteral("receipt.pdf"))).open(QIODevice::WriteOnly);
    EXPECT_FALSE(controller->openFile(home.path(QStringLiteral("receipt.pdf"))));
    EXPECT_EQ(interaction.beeps, 1);
    EXPECT_TRUE(interaction.errors.empty());
    // With nothing to import into, a QIF file (from the command line or the
    // file manager) becomes a new document: the assistant at its save location.
    EXPECT_TRUE(controller->openFile(home.path(QStringLiteral("statement.qif"))));
    ASSERT_EQ(CVLDocumentController::sharedDocumentController().documents().size(), 1);
    // A QPointer, because cancelling the assistant destroys the document and the test recognises
    // this by the pointer turning null.
    QPointer<AccountsDocument> untitled = CVLDocumentController::sharedDocumentController().documents().constFirst();
    QVTAssistantWindowController *sheet = untitled->windowForSheet()->findChild<QVTAssistantWindowController *>();
    ASSERT_TRUE(sheet && sheet->isVisible());
    auto *save = dynamic_cast<QVTNewDocumentAssistantViewControllerBase *>(sheet->currentViewController());
    ASSERT_TRUE(save);
    EXPECT_EQ(save->setupInfo().sourceFileOption, 5);
    EXPECT_EQ(save->setupInfo().sourceFilePath, QFileInfo(home.path(QStringLiteral("statement.qif"))).absoluteFilePath());
    QPushButton *cancel = sheet->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_TRUE(cancel);
    // The click is sent to a real window, so the sheet has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The document is deleted some time after the click, so the test keeps the event loop running
    // for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return untitled.isNull(); }, 10000));
    EXPECT_TRUE(CVLDocumentController::sharedDocumentController().documents().isEmpty());

    const QString path = makeDocumentPackage(home.path(QStringLiteral("Open.mirvo")));
    EXPECT_TRUE(controller->openFile(path));
    // A path to the data file inside the package leads to the package's document, which is already
    // open, so the number of documents stays at one.
    EXPECT_TRUE(controller->openFile(QDir(path).filePath(QStringLiteral("accountsData.mirvo"))));
    EXPECT_EQ(CVLDocumentController::sharedDocumentController().documents().size(), 1);
    EXPECT_EQ(controller->activeDocument()->fileURL(), QDir::cleanPath(path));

    // -- import entry points: with a document open, a statement goes to its
    // import; a file no reader takes is tried as a document and refused clearly.
    EXPECT_TRUE(controller->openFile(home.path(QStringLiteral("statement.qif"))));
    EXPECT_TRUE(interaction.errors.empty());
    EXPECT_EQ(CVLDocumentController::sharedDocumentController().documents().size(), 1) << "imported, not a new document";
    EXPECT_FALSE(controller->openFile(home.path(QStringLiteral("receipt.pdf"))));
    ASSERT_EQ(interaction.errors.size(), 1u);
}

// -- import entry points: a statement file of one account opens the review
// the way that account's download does, with the statement's balance.
TEST(AppOpenFileTest, AStatementFileOfOneAccountOpensTheReviewOfADownload)
{
    AppHome home;
    ScriptedInteraction interaction;
    AppController *controller = appController();
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Statement.mirvo")));
    ASSERT_TRUE(controller->openFile(path));
    AccountsDocument *document = controller->activeDocument();
    ASSERT_TRUE(document);

    // A single debit of 7.25, so that one pane with one transaction is expected. The balance of
    // 42.10 is fixed in the helper and cannot be worked out from this amount.
    const QString statement = writeStatement(home.path(QStringLiteral("statement.qfx")),
                                             "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>-7.25<FITID>1<NAME>Baker</STMTTRN>");
    EXPECT_TRUE(controller->openFile(statement));
    EXPECT_TRUE(interaction.errors.empty());

    // The document hands out its importer only through the responder interface, and the import
    // windows are then found among the importer's children.
    auto *importer = dynamic_cast<QVTDocumentImporter *>(document->importResponder());
    ASSERT_TRUE(importer);
    auto *windows = importer->findChild<QVTDocumentImportWindows *>();
    ASSERT_TRUE(windows);
    const QList<ImportController *> &panes = windows->multiViewImportController()->importControllers();
    ASSERT_EQ(panes.size(), 1);
    const QList<QVariantMap> &items = panes.first()->review().importTransactions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().value(QStringLiteral("payee")).toString(), QStringLiteral("Baker"));
    // The value must be the one stated in the file's LEDGERBAL and is compared as a Decimal, so no
    // rounding can hide a difference.
    EXPECT_EQ(panes.first()->review().onlineLedgerBalance(), Decimal::fromString(u"42.10"));
    document->close();
}

// -- import entry points: the import window carries the application's
// menus; in front, the Transactions menu's pending-item commands work on
// the highlighted pending rows.
TEST(AppOpenFileTest, TheImportWindowInFrontAnswersTheTransactionsMenu)
{
    AppHome home;
    ConfirmingInteraction interaction;
    AppController *controller = appController();
    ASSERT_TRUE(controller->openFile(makeDocumentPackage(home.path(QStringLiteral("Menus.mirvo")))));
    AccountsDocument *document = controller->activeDocument();
    ASSERT_TRUE(document);
    const QString statement = writeStatement(
        home.path(QStringLiteral("two.qfx")),
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>-7.25<FITID>1<NAME>Baker</STMTTRN>"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240103<TRNAMT>-9.50<FITID>2<NAME>Butcher</STMTTRN>");
    Error error;
    // The document may already have the currency, so it is inserted only when the lookup finds
    // none.
    QVTCurrency *usd = document->accountsPackage()->currencyForCurrencyCode(QStringLiteral("USD"));
    if (!usd)
        usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                             document->managedObjectContext(), &error);
    QVTPrimaryAccount *checking = document->accountsPackage()->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, &error);
    ASSERT_TRUE(checking);
    ASSERT_TRUE(document->accountsPackage()->insertNewCategory(QStringLiteral("Groceries"), nullptr, &error));
    ASSERT_TRUE(document->saveDocument(&error));
    document->mainAccountsWindowController()->reloadSourceList();
    document->mainAccountsWindowController()->selectPrimaryAccount(checking);
    ASSERT_TRUE(controller->openFile(statement));

    auto *importer = dynamic_cast<QVTDocumentImporter *>(document->importResponder());
    ASSERT_TRUE(importer);
    auto *windows = importer->findChild<QVTDocumentImportWindows *>();
    ASSERT_TRUE(windows);
    MultiViewImportController *multiView = windows->multiViewImportController();
    ImportController *pane = multiView->currentImportController();
    ASSERT_TRUE(pane);
    // The commands below need an account in the pane; one that the import has already chosen is
    // left alone.
    if (!pane->selectedAccount())
        pane->setSelectedAccount(checking);
    const QList<QVTLineItem *> pending = pane->review().pendingLineItems();
    ASSERT_EQ(pending.size(), 2);
    auto *window = qobject_cast<QMainWindow *>(multiView->window());
    ASSERT_TRUE(window) << "the import window is a main window";
    window->show();
    window->activateWindow();
    // Keyboard focus, and with it the target of the menu commands, counts only in the active
    // window, so the test waits until the window is in front.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QMenu *transactions = nullptr;
    // Titles may hold an ampersand that marks the shortcut key, so it is removed before comparing.
    for (QAction *menu : window->menuBar()->actions())
        if (menu->menu() && menu->text().remove(QLatin1Char('&')) == QStringLiteral("Transactions"))
            transactions = menu->menu();
    ASSERT_TRUE(transactions) << "the application's menus are on the import window";
    // Sending aboutToShow does what opening the menu would do and brings the items up to date, so
    // each state has to be asked for anew through this helper. It returns null when no item has
    // the title, which is why its result is checked before use.
    const auto itemTitled = [&](const QString &title) -> QAction * {
        emit transactions->aboutToShow();
        for (QAction *item : transactions->actions())
            if (item->text().remove(QLatin1Char('&')) == title)
                return item;
        return nullptr;
    };
    pane->pendingTableViewController()->lineItemTableView()->setFocus();
    ASSERT_TRUE(itemTitled(QStringLiteral("Mark as Uncleared")));
    // The table has the focus but no row is highlighted: focus alone must not enable the command.
    EXPECT_FALSE(itemTitled(QStringLiteral("Mark as Uncleared"))->isEnabled()) << "no pending row highlighted";
    ASSERT_TRUE(pane->pendingTableViewController()->selectLineItems({pending.first()}));
    pane->pendingTableViewController()->lineItemTableView()->setFocus();
    QAction *uncleared = itemTitled(QStringLiteral("Mark as Uncleared"));
    ASSERT_TRUE(uncleared->isEnabled());
    uncleared->trigger();
    // Of the two pending rows only the first was highlighted. It goes to state 0, while the last
    // must keep another state, so a command that works on all rows would fail here.
    EXPECT_EQ(pending.first()->reconciledState(), 0);
    EXPECT_NE(pending.last()->reconciledState(), 0);
    QAction *category = itemTitled(QStringLiteral("Change Category"));
    ASSERT_TRUE(category && category->isEnabled());
    ASSERT_TRUE(category->menu());
    QAction *groceries = nullptr;
    // The account behind each choice is compared by its full name, not by pointer or menu text;
    // choices that stand for no account are passed over.
    for (QAction *choice : category->menu()->actions())
        if (auto *chosen = dynamic_cast<QVTAccount *>(QVTResponderMenus::representedObject(choice));
            chosen && chosen->fullName() == QStringLiteral("Groceries"))
            groceries = choice;
    ASSERT_TRUE(groceries) << "the scratch pad's categories";
    groceries->trigger();
    // The category is not held by the highlighted line item itself but by the other side of the
    // same transaction, so the siblings are looked at.
    const QList<QVTLineItem *> others = pending.first()->orderedSiblingLineItems();
    ASSERT_FALSE(others.isEmpty());
    ASSERT_TRUE(others.last()->account());
    EXPECT_EQ(others.last()->account()->fullName(), QStringLiteral("Groceries"));
    saveScreenshot(window, QStringLiteral("import-window-with-menus"));

    // File > Close in front of it closes the import window, not the document.
    QMenu *file = window->menuBar()->actions().first()->menu();
    ASSERT_TRUE(file);
    // The File menu too is brought up to date as if it were opened, so that Close is judged with
    // the import window in front.
    emit file->aboutToShow();
    QAction *close = nullptr;
    for (QAction *item : file->actions())
        if (item->text() == QStringLiteral("Close"))
            close = item;
    ASSERT_TRUE(close && close->isEnabled());
    close->trigger();
    // Its two items wait: asked first, and answered Close.
    EXPECT_EQ(interaction.questions, std::vector<QString>{QStringLiteral("Close the import window?")});
    // The import window is hidden, while the document stays in the controller's list and its main
    // window stays visible; a Close that went to the document would fail the two checks after this
    // one.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(CVLDocumentController::sharedDocumentController().documents().contains(document));
    EXPECT_TRUE(document->mainAccountsWindowController()->window()->isVisible());
    document->close();
}

// -- interface localisation: menu titles read as written, so their keys match the translations.
TEST(MenuTitlesTest, TitlesWithAnEllipsisKeepIt)
{
    AppHome home;
    QMainWindow window;
    appController()->decorateWindow(&window, nullptr);
    QStringList titles;
    for (QAction *menu : window.menuBar()->actions()) {
        for (QAction *item : menu->menu()->actions())
            titles.append(item->text());
    }
    for (const QString &title : {QStringLiteral("Open…"), QStringLiteral("Preferences…"), QStringLiteral("New Account…")})
        EXPECT_TRUE(titles.contains(title)) << title.toStdString();
}

// The loan, total, payee-memory and calculator commands sit in the menus a
// person looks in, each under its stable name.
TEST(MenuTitlesTest, TheLoanTotalPayeeAndCalculatorCommandsSitInTheirMenus)
{
    AppHome home;
    QMainWindow window;
    appController()->decorateWindow(&window, nullptr);
    // Ties an action's object name to its visible title and to the menu it sits in. The menu
    // titles are compared with their ampersand, so a changed shortcut letter also shows here.
    struct Place
    {
        const char *name;
        const char *title;
        const char *menu;
    };
    const Place places[] = {
        {"deleteLoanAction", "Delete Loan…", "&Accounts"},
        {"toggleIncludeInTotalAction", "Include in Total", "&Accounts"},
        {"resetExcludedPayeesAction", "Reset Excluded Payees", "&Transactions"},
        {"launchCalculatorAction", "Calculator", "&Window"},
    };
    // Searches every menu by object name instead of title, so a failure tells a command that is
    // missing from one that has another title or sits in the wrong menu.
    for (const Place &place : places) {
        QString menuTitle;
        QAction *found = nullptr;
        for (QAction *menu : window.menuBar()->actions())
            for (QAction *item : menu->menu()->actions())
                if (item->objectName() == QLatin1String(place.name)) {
                    found = item;
                    menuTitle = menu->text();
                }
        ASSERT_TRUE(found) << place.name;
        // Read as UTF-8 because "Delete Loan…" holds an ellipsis, which Latin-1 cannot express.
        EXPECT_EQ(found->text(), QString::fromUtf8(place.title)) << place.name;
        EXPECT_EQ(menuTitle, QString::fromUtf8(place.menu)) << place.name;
    }
}
