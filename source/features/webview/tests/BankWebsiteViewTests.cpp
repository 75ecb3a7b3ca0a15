// The bank browser against a bank site served by Python on 127.0.0.1: the
// page, its statement downloads into the chosen account's import review,
// refused windows, the page's alerts, the user agent, and an untrusted
// certificate that is never accepted. Grabs to build/screenshots.
#include "QVTBankWebsiteContentView.h"
#include "QVTBankWebsiteViewController.h"
#include "QVTBankWebsitePage.h"

#include "DocumentTestSupport.h"

#include "QVTContentViewControllers.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceListModel.h"
#include "entrypoints/QVTDocumentImporter.h"
#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"
#include "review/MultiViewImportController.h"
#include "review/QVTDocumentImportWindows.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTWebsiteInfoPackage.h"
#include "store/ManagedObjectContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// One checking statement with two entries whose sum equals the ledger balance: -42.10 + 1500.00 =
// 1457.90. The tests compare the downloaded bytes with this constant, so its CRLF line ends and
// header count as much as its figures. The two FITID values differ, which keeps the entries
// distinct.
const QByteArray kStatement =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
    "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
    "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20261201120000<LANGUAGE>ENG"
    "</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
    "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>121000248<ACCTID>4455<ACCTTYPE>CHECKING</BANKACCTFROM>"
    "<BANKTRANLIST><DTSTART>20261101<DTEND>20261130"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261105<TRNAMT>-42.10<FITID>1001<NAME>Corner Grocery</STMTTRN>"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20261115<TRNAMT>1500.00<FITID>1002<NAME>Payroll</STMTTRN>"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>1457.90<DTASOF>20261130</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";

// Gives the full path for a grab and makes the folder first, since saving an image does not create
// missing folders. The name "bank-website" becomes "bank-website.png" in that folder.
QString screenshotPath(const QString &name)
{
    const QString dir = QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

// The Python bank site; its request lines are read as they come.
class BankSite
{
public:
    // Returns only once the site has told its port, which the script prints as its first line of
    // output. The arguments are the script, the statement to serve and, for HTTPS, the certificate
    // and key in tls. The result is false if Python does not start within 5 seconds, prints
    // nothing within 10, or prints a first line that is not a positive number.
    bool start(const QString &qfxPath, const QStringList &tls = {})
    {
        m_process.setProgram(QStandardPaths::findExecutable(QStringLiteral("python3")));
        m_process.setArguments(QStringList{QStringLiteral(MIRVO_BANK_SITE_SCRIPT), qfxPath} + tls);
        m_process.start();
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(10000))
            return false;
        // This line is taken before the handler below is connected; otherwise the handler would
        // consume the port as just another line of output. Text that is no number gives 0, which
        // the return value reports as a failure.
        m_port = m_process.readLine().trimmed().toInt();
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            // One signal may bring several lines or only part of one. The loop takes the whole
            // lines and leaves an unfinished one in the buffer for the next signal.
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine().trimmed());
                // Other output of the script is dropped, so the size of the list counts GET
                // requests only.
                if (line.startsWith(QLatin1String("GET ")))
                    m_requests << line;
            }
        });
        return m_port > 0;
    }
    // Ends the script with the test, even after a failed assertion. The wait runs in the
    // destructor's body, where the request list still exists, because waiting can deliver the last
    // output to the handler.
    ~BankSite()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    int port() const { return m_port; }
    // Grows only while the event loop runs, so a request just made by the page may not be listed
    // yet. Tests wait for the line they need.
    const QStringList &requests() const { return m_requests; }

private:
    QProcess m_process;
    int m_port = 0;
    QStringList m_requests;
};

// Call it right after the step that starts the load, with no event loop in between, because a
// loadFinished sent earlier is missed and the wait then runs into its timeout. A failed load also
// ends the wait with true, as the signal's argument is not looked at; the callers check the title
// or the content.
bool waitForLoad(QWebEngineView *view, int timeout = 15000)
{
    bool finished = false;
    const auto connection = QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&finished] { finished = true; });
    const bool done = QTest::qWaitFor([&finished] { return finished; }, timeout);
    // The handler writes to a local variable, so it must be gone before this function returns,
    // also after a timeout.
    QObject::disconnect(connection);
    return done;
}

// Turns the engine's asynchronous answer into a return value by running the event loop until the
// callback comes, for at most 10 seconds. Without an answer the result is an invalid QVariant,
// which reads as false or as an empty string. A script that opens a box is held up until the box
// is answered, so the answer must be arranged before the call.
QVariant runScript(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    QTest::qWaitFor([&done] { return done; }, 10000);
    return result;
}

// Gives each test its own document with two accounts, Checking and Savings, that name the same
// bank and the same local site. Downloads take the real path: the controller's delegate records
// the file and hands it to the importer, whose reader parses it and opens a review tab for the
// account.
class BankWebsiteViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The defaults go to a file in the temporary folder, so the tests neither read nor change
        // the settings of the user who runs them. Removing the key makes the browser start with
        // its default user agent.
        mirvo::UserDefaults::standardUserDefaults().setPersistentDomainPath(m_home.filePath(QStringLiteral("defaults.plist")));
        mirvo::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("WebBrowserIdentifierType"));
        m_qfxPath = m_home.filePath(QStringLiteral("statement.qfx"));
        QFile qfx(m_qfxPath);
        ASSERT_TRUE(qfx.open(QIODevice::WriteOnly));
        qfx.write(kStatement);
        qfx.close();

        const QString path = makeDocumentPackage(m_home.filePath(QStringLiteral("Bank.mirvo")));
        mirvo::Error error;
        m_document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
        ASSERT_TRUE(m_document) << error.localizedDescription().toStdString();
        QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"),
                                                          QStringLiteral("$"), m_document->managedObjectContext(), &error);
        ASSERT_TRUE(usd);
        QVTAccountsPackage *package = m_document->accountsPackage();
        m_checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, &error);
        m_savings = package->insertNewPrimaryAccount(QStringLiteral("Savings"), 1, usd, &error);
        ASSERT_TRUE(m_checking && m_savings);
        ASSERT_TRUE(m_site.start(m_qfxPath));
        // The port is known only once the site runs, so the accounts get their address after the
        // start. Both get the same one, which is why the document has a single site entry for
        // them.
        m_url = QStringLiteral("http://127.0.0.1:%1/").arg(m_site.port());
        m_checking->setBankWebSiteURLText(m_url);
        m_checking->setBankName(QStringLiteral("Test Bank"));
        m_savings->setBankName(QStringLiteral("Test Bank"));
        m_savings->setBankWebSiteURLText(m_url);
        ASSERT_TRUE(m_document->saveDocument(&error));
        // A downloaded statement goes to the document's import, which reads
        // QFX through the OFX parser and opens the account's review tab.
        QVTDocumentImporter::Readers readers;
        // The reader uses m_windows through this when a statement arrives, not when the lambda is
        // made. That is why it can be written before the windows are installed below, which in
        // turn need the finished importer.
        readers.importQFXData = [this](QVTDocumentImporter &, const QByteArray &data, auto, QVTPrimaryAccount *account) {
            QVTOFXParser parser(data);
            parser.parse();
            parser.convertParsedOFXInfoUsingKeyMappingDictionary(QVTOFXKeyMapping::builtIn());
            QList<QVariantMap> items;
            for (const QVariant &item : parser.finalParsedOFXInfo().value(QStringLiteral("transactions")).toList())
                items << item.toMap();
            m_windows->multiViewImportController()->showImportPaneForLineItems(items, std::nullopt, account);
        };
        m_importer = std::make_unique<QVTDocumentImporter>(m_document, readers);
        m_windows = QVTDocumentImportWindows::install(*m_importer);
    }

    void TearDown() override
    {
        // The controller goes first because its delegate calls the importer; the other order would
        // leave a delegate that could reach a deleted object.
        m_controller.reset();
        m_importer.reset();
    }

    // The view on the document's one site, in a window of its own.
    void openSite()
    {
        auto sites = qvtWebsiteInfoPackage(m_document->accountsPackage());
        ASSERT_TRUE(sites);
        m_info = sites->websiteInfoForURL(m_url);
        ASSERT_TRUE(m_info);
        m_controller = std::make_unique<QVTBankWebsiteViewController>();
        m_controller->setAccountsPackage(m_document->accountsPackage()->shared_from_this());
        m_controller->setAccounts(m_document->accountsPackage()->orderedActiveSourceAccounts());
        // Set before the represented object, so that the delegate is in place before the site is
        // shown. It looks at the file and its folder before the import, because the folder is
        // removed once the import is done and the tests could no longer inspect either.
        m_controller->setDelegate([this](QVTBankWebsiteViewController *, const QString &path, QVTPrimaryAccount *account) {
            // Recorded before the import runs, so a grown count means that the file has arrived,
            // not that its review tab is open.
            m_downloaded << path;
            m_downloadedFolderPermissions = QFileInfo(QFileInfo(path).path()).permissions();
            QFile file(path);
            m_downloadedBytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            m_importer->importFileAtPath(path, account);
        });
        m_controller->view()->resize(900, 640);
        m_controller->setRepresentedObject(m_info);
        m_controller->view()->show();
        ASSERT_TRUE(waitForLoad(m_controller->webView()));
    }

    // The count is the total since the start of the test, not the number of new files: after two
    // downloads, the next one is awaited with 3. It returns at once if that many have already
    // arrived.
    bool waitForDownloads(int count) { return QTest::qWaitFor([&] { return m_downloaded.size() >= count; }, 15000); }

    // Declared first and so destroyed last: the site serves a statement that lies in this folder,
    // and its process is stopped before the folder is deleted.
    QTemporaryDir m_home;
    QString m_qfxPath;
    BankSite m_site;
    QString m_url;
    AccountsDocument *m_document = nullptr;
    QVTPrimaryAccount *m_checking = nullptr;
    QVTPrimaryAccount *m_savings = nullptr;
    std::unique_ptr<QVTDocumentImporter> m_importer;
    QVTDocumentImportWindows *m_windows = nullptr;
    std::shared_ptr<QVTWebsiteInfo> m_info;
    std::unique_ptr<QVTBankWebsiteViewController> m_controller;
    QStringList m_downloaded;
    // This and the bytes below describe the latest download only, while the list of paths above
    // keeps them all.
    QFile::Permissions m_downloadedFolderPermissions;
    QByteArray m_downloadedBytes;
};

TEST_F(BankWebsiteViewTest, ShowsTheBankPageWithTheBestMatchingAccount)
{
    openSite();
    QWebEnginePage *page = m_controller->webView()->page();
    EXPECT_EQ(page->title(), QStringLiteral("Test Bank"));
    // The computed style shows that the page was really laid out. The colour is the one looked for
    // in the grab below, in decimal: 31, 111, 74 are 1f, 6f, 4a in hexadecimal.
    EXPECT_EQ(runScript(page, QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
              QStringLiteral("rgb(31, 111, 74)"));
    EXPECT_EQ(m_controller->windowTitleDisplayName(), QStringLiteral("Test Bank"));
    // Savings has the same bank name and address, so the name alone does not separate the two; the
    // expected choice is the account inserted first.
    EXPECT_EQ(m_controller->selectedAccount(), m_checking) << "the account whose bank name names the site";
    EXPECT_EQ(m_controller->accountsPopUp()->currentText(), QStringLiteral("Checking"));
    // The request line comes through the script's output pipe, separately from the page, so it can
    // arrive after the load has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_site.requests().isEmpty(); }, 5000));
    EXPECT_TRUE(m_site.requests().first().startsWith(QLatin1String("GET / ")));
    // The site's request lines end with the user agent. This ending belongs to the unset default,
    // as SetUp removed the key.
    EXPECT_TRUE(m_site.requests().first().endsWith(QStringLiteral("Version/5 Safari/533.16")))
        << m_site.requests().first().toStdString();
    // Let the compositor put the page on screen before the grab.
    QTest::qWait(200);
    const QImage grab = m_controller->view()->grab().toImage();
    EXPECT_TRUE(grab.save(screenshotPath(QStringLiteral("bank-website"))));
    // The page itself is in the grab, not an empty box.
    EXPECT_EQ(grab.pixelColor(grab.width() / 2, grab.height() - 40).name(), QStringLiteral("#1f6f4a"));

    // Shown again, the site keeps its page view and does not load again.
    const int requests = int(m_site.requests().size());
    QWebEngineView *web = m_controller->webView();
    // Clearing the represented object must not throw away the site's view. The same pointer and an
    // unchanged request count together show that the old page came back; the short wait lets a
    // late request show itself.
    m_controller->setRepresentedObject(nullptr);
    m_controller->setRepresentedObject(m_info);
    EXPECT_EQ(m_controller->webView(), web);
    QTest::qWait(300);
    EXPECT_EQ(m_site.requests().size(), requests);
}

TEST_F(BankWebsiteViewTest, StatementDownloadsReachTheChosenAccountsReviewAndLeaveNothingBehind)
{
    openSite();
    // The user picks Savings in the pop-up.
    QComboBox *popUp = m_controller->accountsPopUp();
    const int savingsRow = popUp->findText(QStringLiteral("Savings"));
    ASSERT_GE(savingsRow, 0);
    popUp->setCurrentIndex(savingsRow);
    // Setting the index from code does not send activated, which QComboBox keeps for a choice made
    // by the user. The test sends it by hand to play the user's part.
    emit popUp->activated(savingsRow);
    ASSERT_EQ(m_controller->selectedAccount(), m_savings);

    QWebEnginePage *page = m_controller->webView()->page();
    page->runJavaScript(QStringLiteral("document.getElementById('qfx').click()"));
    // The click only starts the download; its result arrives through the delegate while this wait
    // runs the event loop.
    ASSERT_TRUE(waitForDownloads(1));
    EXPECT_EQ(QFileInfo(m_downloaded.at(0)).fileName(), QStringLiteral("Statement.QFX"));
    EXPECT_EQ(m_downloadedBytes, kStatement);
    // The mask keeps the three bits that would let the group list the folder or others list or
    // enter it, and all three must be off. The value was saved in the delegate, since the folder
    // no longer exists here.
    EXPECT_EQ(m_downloadedFolderPermissions & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_downloaded.at(0)).path())) << "the folder goes after the import";

    MultiViewImportController *review = m_windows->multiViewImportController();
    // One download has opened one tab, and its label shows that the account picked in the pop-up
    // went along with the file.
    ASSERT_EQ(review->importControllers().size(), 1);
    EXPECT_EQ(review->tabLabelOf(review->importControllers().first()), QStringLiteral("Savings"));

    // The same name again: its own folder, nothing overwritten or left.
    page->runJavaScript(QStringLiteral("document.getElementById('qfx').click()"));
    ASSERT_TRUE(waitForDownloads(2));
    // Both files are called Statement.QFX, so only separate folders keep the second from meeting
    // the first.
    EXPECT_NE(QFileInfo(m_downloaded.at(1)).path(), QFileInfo(m_downloaded.at(0)).path());

    // An OFX MIME type, a URL ending in .OFX served as text, a ZIP, and a
    // name that tries to leave its folder.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_site.port());
    // Two downloads are already counted. Each load waits for its own file before the next begins,
    // so the loop awaits 3, 4, 5 and 6 and a missing file is reported with its path.
    int expected = 2;
    for (const QString &path : {QStringLiteral("/download?kind=ofx"), QStringLiteral("/files/May.OFX"),
                                QStringLiteral("/files/archive.zip"), QStringLiteral("/traversal")}) {
        m_controller->webView()->load(QUrl(base + path));
        ASSERT_TRUE(waitForDownloads(++expected)) << path.toStdString();
    }
    QStringList names;
    // Skips the two Statement.QFX files. The names that remain show how each is found:
    // "/download?kind=ofx" gives "download" without the query, and the name that tries to leave
    // its folder is cut down to "x.qfx".
    for (const QString &path : m_downloaded.mid(2))
        names << QFileInfo(path).fileName();
    // The sort is case-sensitive, so the capital M puts May.OFX before archive.zip.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("May.OFX"), QStringLiteral("archive.zip"), QStringLiteral("download"),
                                  QStringLiteral("x.qfx")}));
    // Checks all six paths, including the ZIP, so files of every kind tried here are removed after
    // they were handed over.
    for (const QString &path : std::as_const(m_downloaded))
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(m_controller->webView()->page()->title(), QStringLiteral("Test Bank")) << "downloads leave the page";

    // As the new-account assistant shows it: no pop-up, a preset account.
    m_controller->setShowAccountsPopUp(false);
    // Replaces Savings, which the pop-up had chosen earlier, so the next statement must land under
    // the other account.
    m_controller->setSelectedAccount(m_checking);
    EXPECT_FALSE(m_controller->accountsPopUp()->isVisible());
    // Taken as a baseline because the downloads above may have opened tabs of their own; only the
    // growth matters.
    const int tabs = int(review->importControllers().size());
    m_controller->webView()->load(QUrl(base + QStringLiteral("/statement")));
    // Six files came before this one. The tab gets its own wait below, because the path is
    // recorded before the import starts.
    ASSERT_TRUE(waitForDownloads(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(review->importControllers().size()) > tabs; }, 5000));
    EXPECT_EQ(review->tabLabelOf(review->importControllers().last()), QStringLiteral("Checking"));
}

TEST_F(BankWebsiteViewTest, NewWindowsAreRefusedAndThePagesQuestionsAreShownAsPlainText)
{
    openSite();
    QWebEnginePage *page = m_controller->webView()->page();
    // Counted before anything is opened, as the baseline for the check at the end that no browser
    // window was added.
    const int windows = int(QApplication::topLevelWidgets().size());
    page->runJavaScript(QStringLiteral("document.getElementById('popup').click()"));
    // The script runs in the page's process and the refusal comes back later, so the sheet is not
    // there yet when the call returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_controller->openSheet() != nullptr; }, 10000));
    EXPECT_EQ(m_controller->openSheet()->text(), QStringLiteral("Can Not Make New Browser Window"));
    EXPECT_TRUE(m_controller->openSheet()->informativeText().startsWith(QStringLiteral("Mirvo doesn't support")));
    m_controller->openSheet()->close();

    // The page's alert and confirm: answered by the user, shown as written.
    QStringList seen;
    // Answers the next "Javascript" box as soon as it shows.
    auto answer = [&seen](QMessageBox::StandardButton button) {
        // A timer is needed because the box holds up the script and the test waits inside
        // runScript; timers still fire in the event loop that runs meanwhile. It lives on the heap
        // since answer returns before the box appears, and it deletes itself after the click.
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, button] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(widget);
                    box && box->isVisible() && box->windowTitle() == QStringLiteral("Javascript")) {
                    // Noted before the click, as the box may be gone afterwards. The format is
                    // added as a number: Qt::PlainText is 0, so a box showing its text literally
                    // gives "<b>%@ 100%</b>|0".
                    seen << box->text() + QLatin1Char('|') + QString::number(box->textFormat());
                    // Stopped before the click, so that this timer cannot also answer the next
                    // box, which has its own.
                    poll->stop();
                    poll->deleteLater();
                    box->button(button)->click();
                    return;
                }
        });
        poll->start(50);
    };
    // Armed before the script starts, because runScript does not come back until the box is
    // answered. Each box needs a new call, as one timer answers one box.
    answer(QMessageBox::Ok);
    runScript(page, QStringLiteral("alert('<b>%@ 100%</b>')"));
    answer(QMessageBox::Ok);
    EXPECT_EQ(runScript(page, QStringLiteral("confirm('Delete payee?')")).toBool(), true);
    answer(QMessageBox::Cancel);
    // A timeout would also read as false, so the list below matters: its three entries show that
    // each box was really on screen.
    EXPECT_EQ(runScript(page, QStringLiteral("confirm('Delete payee?')")).toBool(), false);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("<b>%@ 100%</b>|0"), QStringLiteral("Delete payee?|0"),
                                 QStringLiteral("Delete payee?|0")}));
    // The margin of four covers the boxes this test opens, one sheet and three page boxes, which
    // may still await deletion after they close.
    EXPECT_LE(int(QApplication::topLevelWidgets().size()), windows + 4) << "no browser window was made";
    EXPECT_EQ(page->title(), QStringLiteral("Test Bank"));
}

TEST_F(BankWebsiteViewTest, ReloadSendsTheUserAgentOfTheDefaultNow)
{
    openSite();
    // Changed while the page is already open, so the new agent can only reach the site if reload()
    // looks at the default again.
    mirvo::UserDefaults::standardUserDefaults().setInteger(0, QStringLiteral("WebBrowserIdentifierType"));
    // Lines up to this count carry the old user agent and are skipped in the search below.
    const int before = int(m_site.requests().size());
    m_controller->reload();
    ASSERT_TRUE(waitForLoad(m_controller->webView()));
    // The page's request after the reload (the icon's may come in between).
    QString pageRequest;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QString &line : m_site.requests().mid(before))
            if (line.startsWith(QLatin1String("GET / ")))
                pageRequest = line;
        // The search runs again on each poll, until the page's own line has come through the pipe.
        return !pageRequest.isEmpty();
    }, 5000));
    EXPECT_TRUE(pageRequest.endsWith(QStringLiteral("Version/4 Mirvo/533.16"))) << pageRequest.toStdString();
    mirvo::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("WebBrowserIdentifierType"));
}

TEST_F(BankWebsiteViewTest, AnUntrustedCertificateIsShownAndNeverAccepted)
{
    // A self-signed certificate made now.
    const QString cert = m_home.filePath(QStringLiteral("bank.pem"));
    const QString key = m_home.filePath(QStringLiteral("bank.key"));
    QProcess openssl;
    // The option -nodes leaves the key without a passphrase, so the script can load it without
    // asking. The address stands in the subject, where the sheet's details are later searched for
    // it. The wait also fails if openssl cannot be started.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1/O=Test Bank"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
    // A second site beside the fixture's, with a request list of its own, so plain HTTP requests
    // cannot blur the check that nothing got through.
    BankSite secure;
    ASSERT_TRUE(secure.start(m_qfxPath, {cert, key}));
    const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(secure.port());
    // Only Checking moves to the HTTPS address; Savings stays with the plain site from SetUp.
    m_checking->setBankWebSiteURLText(url);
    m_checking->setBankName(QString());
    mirvo::Error error;
    ASSERT_TRUE(m_document->saveDocument(&error));
    m_url = url;

    auto sites = qvtWebsiteInfoPackage(m_document->accountsPackage());
    m_info = sites->websiteInfoForURL(url);
    ASSERT_TRUE(m_info);
    // Built here and not through openSite(), which waits for a finished load; the event to wait
    // for in this test is the sheet. No delegate is set, as no download is expected.
    m_controller = std::make_unique<QVTBankWebsiteViewController>();
    m_controller->setAccountsPackage(m_document->accountsPackage()->shared_from_this());
    m_controller->view()->resize(900, 640);
    m_controller->view()->show();
    m_controller->setRepresentedObject(m_info);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_controller->openSheet() != nullptr; }, 15000));
    QMessageBox *sheet = m_controller->openSheet();
    EXPECT_EQ(sheet->text(), QStringLiteral("Untrusted Certificate"));
    EXPECT_TRUE(sheet->detailedText().contains(QStringLiteral("127.0.0.1"))) << sheet->detailedText().toStdString();
    EXPECT_NE(m_controller->webView()->page()->title(), QStringLiteral("Test Bank"));
    QTest::qWait(200);
    EXPECT_TRUE(sheet->grab().save(screenshotPath(QStringLiteral("bank-website-untrusted"))));
    // The waits above ran the event loop, so a line printed by the site would have been read by
    // now. An empty list therefore means that the connection ended before any GET was served.
    EXPECT_TRUE(secure.requests().isEmpty()) << "no request went through the untrusted connection";

    // Try Again asks again under the same checks: the sheet comes back.
    QAbstractButton *tryAgain = nullptr;
    for (QAbstractButton *button : sheet->buttons())
        if (button->text() == QStringLiteral("Try Again"))
            tryAgain = button;
    ASSERT_TRUE(tryAgain);
    // The first sheet is deleted once closed, and the next may be made at
    // its address: it is another sheet when the first is gone or differs.
    const QPointer<QMessageBox> first(sheet);
    // Starts a second attempt. The checks after the wait repeat the earlier ones, since a retry
    // must not count as consent to the certificate.
    tryAgain->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_controller->openSheet() && (first.isNull() || m_controller->openSheet() != first.data()); }, 15000));
    EXPECT_TRUE(secure.requests().isEmpty());
    EXPECT_NE(m_controller->webView()->page()->title(), QStringLiteral("Test Bank"));
}

TEST_F(BankWebsiteViewTest, AWebSiteRowOfTheMainWindowOpensTheBrowserOnItsSite)
{
    qvtRegisterBankWebsiteContentView();
    QVTSourceListItem row;
    row.kind = QVTSourceListItemKind::Website;
    // A website row carries the address of its site as its identifier, and the browser finds its
    // entry by it.
    row.uniqueId = m_url;
    row.title = QStringLiteral("Test Bank");
    std::unique_ptr<QVTAccountsViewControllerBase> content = qvtMakeContentViewController(row);
    // The factory is shared by the whole process, so it is emptied again for the tests that
    // follow. The controller made above is not affected.
    qvtSetWebsiteContentViewFactory({});
    // A plain view of the object that content still owns; a null result means that the row led to
    // some other controller.
    auto *browser = dynamic_cast<QVTBankWebsiteViewController *>(content.get());
    ASSERT_TRUE(browser);
    // As the main window does: the package after the controller, then the view.
    browser->setAccountsPackage(m_document->accountsPackage()->shared_from_this());
    browser->view()->resize(800, 600);
    browser->view()->show();
    // The web view may not exist until the browser has its package and has found the entry, so it
    // must be awaited before its page can be used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->webView() != nullptr; }, 5000));
    ASSERT_TRUE(waitForLoad(browser->webView()));
    EXPECT_EQ(browser->webView()->page()->title(), QStringLiteral("Test Bank"));
    // The test sets no accounts here, unlike openSite(), so the browser must have taken them from
    // the package by itself.
    EXPECT_EQ(browser->accounts(), m_document->accountsPackage()->orderedActiveSourceAccounts());
    EXPECT_EQ(browser->selectedAccount(), m_checking);
    EXPECT_EQ(browser->windowTitleDisplayName(), QStringLiteral("Test Bank"));
    // A child window gets its own page on a copy of the entry.
    const auto child = browser->viewControllerForChildWindow();
    auto *childBrowser = dynamic_cast<QVTBankWebsiteViewController *>(child.get());
    ASSERT_TRUE(childBrowser);
    // Compares the entries by value, as the child works on a copy; the pointers below must differ,
    // since each window needs its own web view.
    EXPECT_TRUE(*childBrowser->websiteInfo() == *browser->websiteInfo());
    EXPECT_NE(childBrowser->webView(), browser->webView());
}

} // namespace
