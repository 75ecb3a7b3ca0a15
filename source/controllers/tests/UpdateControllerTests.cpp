/*
 * Tests the update check from reading a version list to the alert it leads to. The lists come from
 * a local HTTPS server whose certificate is signed by an authority made for the run, and server
 * and controller share one event loop, so the tests must wait by running that loop and not by
 * blocking it. The fixture trusts the authority, counts finished checks and catches addresses that
 * would open in a browser. A test usually points the stored server address at its own server,
 * calls check(), and then looks at the alert, the log or the recorded requests.
 */
#include "DocumentTestSupport.h"

#include "AppController.h"
#include "CannedHttpServer.h"
#include "Preferences.h"
#include "UpdateController.h"
#include "UrlOpenRecorder.h"

#include "archive/PropertyList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <deque>

using mirvo::UserDefaults;
using mirvo::testing::CannedHttpServer;

namespace {

// An upper limit only: each wait ends as soon as its condition holds, so a generous value costs
// time just when something fails.
constexpr int kNetworkTimeoutMs = 20000;

// A certificate authority and a server certificate for 127.0.0.1 signed by
// it, made once per run with the openssl command.
struct TestCertificates
{
    // The directory is deleted with this object, and the keys and certificates written by openssl
    // go with it.
    QTemporaryDir folder;
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;
};

bool runOpenssl(const QString &folder, const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    // With no input to read, openssl cannot stop at a prompt and hang the run. A missing program,
    // a crash, a timeout and a non-zero exit code all come back as false.
    openssl.setStandardInputFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, from which a null certificate or key is
    // then built.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const TestCertificates &testCertificates()
{
    // The static is initialised on the first call, so the three openssl runs happen once and only
    // if a test needs them. Later callers share the result until the process ends.
    static const std::unique_ptr<TestCertificates> certificates = [] {
        auto made = std::make_unique<TestCertificates>();
        const QString folder = made->folder.path();
        // -nodes leaves the private keys unencrypted, so that both openssl and QSslKey can read
        // them without a passphrase.
        const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        QFile extensions(made->folder.filePath(QStringLiteral("server.ext")));
        extensions.open(QIODevice::WriteOnly);
        extensions.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n");
        extensions.close();
        // The order matters, as each step reads files left by the one before: first the
        // self-signed authority, then the server's key and signing request, then the server
        // certificate signed with the authority's key. The && chain stops at the first failure.
        // File names are relative because runOpenssl() works inside the folder.
        const bool made_ok =
            runOpenssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                                   + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                                 QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                                 QStringLiteral("-subj"), QStringLiteral("/CN=Mirvo Test Authority"),
                                                 QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                                 QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
            && runOpenssl(folder, QStringList{QStringLiteral("req")} + ecKey
                                      + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                                    QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
            && runOpenssl(folder, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                                   QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                                   QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")});
        EXPECT_TRUE(made_ok) << "openssl could not make the test certificates";
        made->authority = QSslCertificate(fileContents(made->folder.filePath(QStringLiteral("ca.pem"))));
        made->server = QSslCertificate(fileContents(made->folder.filePath(QStringLiteral("server.pem"))));
        made->serverKey = QSslKey(fileContents(made->folder.filePath(QStringLiteral("server.key"))), QSsl::Ec);
        return made;
    }();
    return *certificates;
}

// An HTTPS server on 127.0.0.1 in this thread's event loop. Each request
// (its head) is recorded and answered with what the answer function gives
// for its index; no answer withholds it until reply() is called.
class VersionListServer
{
public:
    using Answer = std::function<std::optional<QByteArray>(int index)>;

    // Builds a complete answer whose Content-Length is taken from the body, so an empty body gives
    // 0. Connection: close matches reply(), which ends the connection after each answer.
    static QByteArray response(int status, const QByteArray &reason, const QByteArray &body = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
             + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
             + "\r\nConnection: close\r\n\r\n" + body;
    }

    explicit VersionListServer(Answer answer)
        : m_answer(std::move(answer))
    {
        const TestCertificates &certificates = testCertificates();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificates.server);
        configuration.setPrivateKey(certificates.serverKey);
        // This concerns only the client's certificate, which the server does not ask for. The
        // client still verifies the server, and the test with an unknown authority relies on that.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        // Port 0 lets the system choose a free port, so servers never compete for a fixed one.
        // address() reports the port actually chosen.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        // For a QSslServer this signal comes after the TLS handshake, so a client that rejects the
        // certificate is never recorded as a request. The loop takes every connection that is
        // waiting, since there may be more than one.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    int requestCount() const { return int(m_requests.size()); }
    // Like isClosed() and reply(), this uses at(), so asking for a request that has not arrived
    // throws instead of reading past the end. Wait on requestCount() first.
    QByteArray head(int index) const { return m_requests.at(index).head; }
    bool isClosed(int index) const { return m_requests.at(index).closed; }
    // Answers a recorded request, either straight from accept() or later from a test. The QPointer
    // is null once the socket has been deleted, and the call then does nothing.
    // disconnectFromHost() sends the pending bytes before it closes.
    void reply(int index, const QByteArray &bytes)
    {
        if (QTcpSocket *socket = m_requests.at(index).socket) {
            socket->write(bytes);
            socket->disconnectFromHost();
        }
    }

private:
    struct Request
    {
        QByteArray head;
        QPointer<QTcpSocket> socket;
        bool closed = false;
    };

    void accept(QTcpSocket *socket)
    {
        // A request may arrive in several pieces, so the bytes are collected until the blank line
        // that ends the head. The buffer is shared with the handler and lives as long as the
        // connection does.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // The property marks a socket whose request is already recorded. Without it, more data
            // on the same connection would count as a second request.
            if (end < 0 || socket->property("requestIndex").isValid())
                return;
            // The index is the position the request is about to take in m_requests. Entries are
            // never removed, so it stays valid for the disconnect handler and for the tests.
            const int index = int(m_requests.size());
            socket->setProperty("requestIndex", index);
            // The blank line is cut off, but the line ends between the header lines remain, so a
            // test can compare the request line with its "\r\n".
            m_requests.push_back({buffer->left(end), socket});
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, index] { m_requests[index].closed = true; });
            if (const std::optional<QByteArray> answer = m_answer(index))
                reply(index, *answer);
        });
    }

    Answer m_answer;
    QSslServer m_server;
    std::deque<Request> m_requests;
};

// The list also names a version for Mirvo3, so a reader that took just any entry would be noticed.
QByteArray versionList(const QString &version)
{
    mirvo::Error error;
    return mirvo::PropertyList::write(
        QVariantMap{{QString::fromLatin1(UpdateController::kQVTOfferedVersionKey), version},
                    {QStringLiteral("Mirvo3"), QStringLiteral("3.9")}},
        mirvo::PropertyList::Format::Xml, &error);
}

QByteArray okWith(const QByteArray &body) { return VersionListServer::response(200, "OK", body); }

// The lines written to the application's log while it lives.
class LogCapture
{
public:
    // Clearing the lines first means that a capture sees only what is logged during its own life.
    // The destructor gives the log back to the previous handler.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : s_lines)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Only messages of the application's own category are kept; everything else, such as Qt's
        // own warnings, is dropped while the capture is installed.
        if (context.category && qstrcmp(context.category, "mirvo") == 0)
            s_lines.append(message);
    }
    // A message handler is a plain function without an object, so the lines have to be static.
    // They are therefore shared, and two captures must not overlap.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

const QString kFailurePrefix = QStringLiteral("Connection failed to check for update! Error - ");

class UpdateCheckTest : public ::testing::Test
{
protected:
    // Settings are initialised after m_home exists, because members are built before this body
    // runs. The test authority is trusted for all tests of the fixture unless one replaces the
    // list, and opened https addresses go to m_browser instead of a real browser.
    UpdateCheckTest()
    {
        AppController::initialize();
        m_controller.setAdditionalCaCertificates({testCertificates().authority});
        QObject::connect(&m_controller, &UpdateController::checkDidEnd, [this] { ++m_ends; });
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "openUrl");
    }
    // The handler is registered for the whole process and points to a member that is about to be
    // destroyed, so it must be taken out here.
    ~UpdateCheckTest() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void useServer(const QString &address)
    {
        // The controller reads this setting when it needs the address, so the server can be
        // changed between two checks of the same controller.
        UserDefaults::standardUserDefaults().setString(address, QString::fromLatin1(UpdateController::kQVTUpdateServerURLKey));
    }
    // Runs one check to its end; false when it never ended.
    bool check()
    {
        // The count is taken before the check starts, so an end reported during checkForUpdate()
        // itself is not missed. The wait runs the event loop, which the server in this thread
        // needs in order to answer.
        const int before = m_ends;
        m_controller.checkForUpdate();
        return QTest::qWaitFor([&] { return m_ends > before; }, kNetworkTimeoutMs);
    }
    QAbstractButton *alertButton(const QString &text) const
    {
        // Callers must have made sure that an alert is showing. Buttons are found by their visible
        // text, and a text that no button has gives nullptr.
        for (QAbstractButton *button : m_controller.alert()->buttons())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // The home is declared first, so it is made before the controller and the recorder and removed
    // after them.
    TempHome m_home;
    UpdateController m_controller;
    UrlOpenRecorder m_browser;
    int m_ends = 0;
};

TEST(UpdateVersionListTest, OnlyAWellFormedOfferedVersionIsRead)
{
    // As long as the limit by itself, so any list it is added to goes over. The list in front of
    // it is a good one, which leaves the size as the reason for refusal.
    const QByteArray padding(UpdateController::kQVTMaximumVersionListSize, ' ');
    // The same offer in the brace form of property lists, with a second key that must be passed
    // over.
    const QByteArray openStep = "{ \"Mirvo4-10_6+\" = \"4.3.1\"; Other = \"9\"; }";
    const struct
    {
        const char *label;
        QByteArray list;
        std::optional<QString> expected;
    } cases[] = {
        {"xml", versionList(QStringLiteral("4.3.1")), QStringLiteral("4.3.1")},
        {"text form", openStep, QStringLiteral("4.3.1")},
        {"letters and dashes", versionList(QStringLiteral("5.0-beta2")), QStringLiteral("5.0-beta2")},
        {"32 characters", versionList(QString(32, QLatin1Char('9'))), QString(32, QLatin1Char('9'))},
        {"33 characters", versionList(QString(33, QLatin1Char('9'))), std::nullopt},
        {"empty", versionList(QString()), std::nullopt},
        {"blank inside", versionList(QStringLiteral("5.0 final")), std::nullopt},
        {"markup", versionList(QStringLiteral("<b>5</b>")), std::nullopt},
        {"no such key", "{ Mirvo3 = \"3.9\"; }", std::nullopt},
        {"a number, not a string", "<plist><dict><key>Mirvo4-10_6+</key><integer>5</integer></dict></plist>", std::nullopt},
        {"an array", "( \"4.3.1\" )", std::nullopt},
        {"no property list", "<html>moved</html>", std::nullopt},
        {"over 64 KiB", versionList(QStringLiteral("4.3.1")) + padding, std::nullopt},
    };
    // The accepted length ends at 32 characters: 32 nines are read and 33 are not. Blanks and
    // markup are refused because the text ends up in an alert. A value of the wrong type is not
    // converted, so the integer 5 gives no version rather than "5".
    for (const auto &c : cases)
        EXPECT_EQ(UpdateController::offeredVersionFromVersionList(c.list), c.expected) << c.label;
}

TEST(UpdateVersionListTest, ALeadingNumberAboveFourIsAPaidUpgrade)
{
    // The number before the first dot is compared as a number, not as text: "0005" is 5 and paid,
    // "04.1" is 4 and free. "99999999999" does not fit a 32-bit integer and must still count as
    // above four. Without a leading number, as in "beta" or the empty string, nothing is paid.
    const std::pair<const char *, bool> cases[] = {
        {"5", true},     {"5.0.1", true},  {"10.0", true}, {"0005", true}, {"99999999999.1", true},
        {"4.9.9", false}, {"04.1", false}, {"0.1.0", false}, {"beta", false}, {"", false},
    };
    for (const auto &[version, paid] : cases)
        EXPECT_EQ(UpdateController::isPaidUpgrade(QString::fromLatin1(version)), paid) << version;
}

TEST(UpdateAddressesTest, HostsAreSettingsAndPathsFixed)
{
    TempHome home;
    AppController::initialize();
    UpdateController controller;
    EXPECT_EQ(controller.downloadURL(), QUrl(QStringLiteral("https://mirvo.org/versionlist.txt")));
    EXPECT_EQ(controller.productPageURL(), QUrl(QStringLiteral("https://mirvo.org/mirvo/")));
    EXPECT_EQ(controller.versionChangesURL(), QUrl(QStringLiteral("https://mirvo.org/mirvo/version_changes_4.html")));
    EXPECT_EQ(controller.updateDownloadURL(), QUrl(QStringLiteral("https://download.mirvo.org/mirvo/Mirvo4_Update.dmg")));
    // Scheme, host and port come from the setting and the fixed path is added to them. The
    // controller already exists at this point, so the new address must take effect without making
    // another one.
    UserDefaults::standardUserDefaults().setString(QStringLiteral("https://mirror.example:8443"),
                                                   QString::fromLatin1(UpdateController::kQVTUpdateServerURLKey));
    EXPECT_EQ(controller.downloadURL(), QUrl(QStringLiteral("https://mirror.example:8443/versionlist.txt")));
    // The controller built here is the one handed out as shared. That is how the Preferences
    // window and AppController reach m_controller in the later tests.
    EXPECT_EQ(UpdateController::sharedUpdateController(), &controller);
}

TEST_F(UpdateCheckTest, TheRunningVersionOfferedShowsNothing)
{
    VersionListServer server([](int) { return okWith(versionList(UpdateController::versionNumber())); });
    useServer(server.address());
    LogCapture log;
    ASSERT_TRUE(check());
    // Shows that the silence comes from comparing versions and not from a check that never asked
    // the server.
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.head(0).startsWith("GET /versionlist.txt HTTP/1.1\r\n")) << server.head(0).toStdString();
    EXPECT_EQ(m_controller.alert(), nullptr);
    EXPECT_FALSE(m_controller.isChecking());
    EXPECT_TRUE(log.linesStartingWith(kFailurePrefix).isEmpty());
    // Parsed in memory: no copy in the shared temporary folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(QStringLiteral("mirvo update info.plist"))));
}

TEST_F(UpdateCheckTest, TheAlertOffersAFreeUpdateOrAPaidUpgrade)
{
    const QString informative = QStringLiteral(
        "Mirvo can automatically check for new updates.  You can change how Mirvo checks for updates in Mirvo "
        "Preferences.");
    const struct
    {
        const char *offered;
        QString message;
        QString defaultButton;
        QUrl opened;
        const char *screenshot;
    } cases[] = {
        // Any difference counts: an older version too.
        {"0.0.9",
         QStringLiteral("A new version of Mirvo (0.0.9) is available from QVT Software. Do you want to upgrade your copy?"),
         QStringLiteral("Download Now"), QUrl(QStringLiteral("https://downloads.example.test/mirvo/Mirvo4_Update.dmg")),
         "update-alert-free-update"},
        {"5.0",
         QStringLiteral("A new version of Mirvo (5.0) is available for purchase from QVT Software. Do you want to learn "
                        "more?"),
         QStringLiteral("Learn More..."), QUrl(), "update-alert-paid-upgrade"},
    };
    // Only the download host is replaced. The expected address below still ends in the fixed path
    // /mirvo/Mirvo4_Update.dmg.
    UserDefaults::standardUserDefaults().setString(QStringLiteral("https://downloads.example.test"),
                                                   QString::fromLatin1(UpdateController::kQVTUpdateDownloadServerURLKey));
    for (const auto &c : cases) {
        // Each round has its own server on its own port, so the stored address has to be set again
        // every time.
        VersionListServer server([&](int) { return okWith(versionList(QString::fromLatin1(c.offered))); });
        useServer(server.address());
        m_browser.urls.clear();
        ASSERT_TRUE(check()) << c.offered;
        QMessageBox *alert = m_controller.alert();
        ASSERT_NE(alert, nullptr) << c.offered;
        EXPECT_TRUE(alert->isVisible());
        // The alert is modal, yet check() has returned while it is still open. It must not block
        // in a loop of its own, or the test could never reach its buttons.
        EXPECT_EQ(QApplication::activeModalWidget(), alert);
        EXPECT_EQ(alert->icon(), QMessageBox::Critical);
        EXPECT_EQ(alert->text(), c.message);
        EXPECT_EQ(alert->informativeText(), informative);
        ASSERT_NE(alert->defaultButton(), nullptr);
        EXPECT_EQ(alert->defaultButton()->text(), c.defaultButton);
        QStringList texts;
        for (QAbstractButton *button : alert->buttons())
            texts << button->text();
        // Sorting makes the comparison independent of the platform's button order. Both "Download
        // Now" and "Learn More..." sort after the other two texts, so the default button comes
        // last in the expected list.
        texts.sort();
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Ask Again Later"), QStringLiteral("Change Preferences..."), c.defaultButton}));
        saveScreenshot(alert, QString::fromLatin1(c.screenshot));

        alert->defaultButton()->click();
        // An empty address in the table stands for the product page, which is where a paid upgrade
        // leads.
        const QUrl expected = c.opened.isEmpty() ? m_controller.productPageURL() : c.opened;
        EXPECT_EQ(m_browser.urls, QList<QUrl>{expected}) << c.offered;
        // The alert goes away some time after the click. The next round must not begin before
        // that, or it could examine the old alert.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_controller.alert() == nullptr; }, kNetworkTimeoutMs));
    }
}

TEST_F(UpdateCheckTest, TheOtherButtonsOpenThePreferencesOrNothing)
{
    VersionListServer server([](int) { return okWith(versionList(QStringLiteral("4.9"))); });
    useServer(server.address());
    // The window is shared with other tests, so it is hidden first; otherwise the check that it
    // stayed hidden could fail for a reason outside this test.
    Preferences::sharedPreferences()->hide();

    ASSERT_TRUE(check());
    ASSERT_NE(m_controller.alert(), nullptr);
    alertButton(QStringLiteral("Ask Again Later"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_controller.alert() == nullptr; }, kNetworkTimeoutMs));
    EXPECT_TRUE(m_browser.urls.isEmpty());
    EXPECT_FALSE(Preferences::sharedPreferences()->isVisible());

    ASSERT_TRUE(check());
    ASSERT_NE(m_controller.alert(), nullptr);
    alertButton(QStringLiteral("Change Preferences..."))->click();
    EXPECT_TRUE(Preferences::sharedPreferences()->isVisible());
    EXPECT_TRUE(m_browser.urls.isEmpty());
    Preferences::sharedPreferences()->hide();
}

TEST_F(UpdateCheckTest, ASecondCheckCancelsTheFirst)
{
    // The index tells the two requests apart: number 0 is left open without an answer, and every
    // later one is offered 5.1.
    VersionListServer server([](int index) -> std::optional<QByteArray> {
        if (index == 0)
            return std::nullopt; // slow: not answered while the test runs
        return okWith(versionList(QStringLiteral("5.1")));
    });
    useServer(server.address());
    m_controller.checkForUpdate();
    // The first request must have reached the server before the second check starts. Only then is
    // it certain to have index 0 and to be a request in progress that has to be dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 1; }, kNetworkTimeoutMs));
    ASSERT_TRUE(check());
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.isClosed(0); }, kNetworkTimeoutMs)) << "the first request was dropped";
    ASSERT_NE(m_controller.alert(), nullptr);
    EXPECT_TRUE(m_controller.alert()->text().contains(QStringLiteral("(5.1)")));
    // The first request's late answer finds nobody listening.
    server.reply(0, okWith(versionList(QStringLiteral("4.2"))));
    QTest::qWait(300);
    // One end in total: the cancelled check reports none, and its late answer adds none. The short
    // wait before this gives a stray answer time to show itself.
    EXPECT_EQ(m_ends, 1);
    EXPECT_TRUE(m_controller.alert()->text().contains(QStringLiteral("(5.1)")));
}

TEST_F(UpdateCheckTest, AFailedCheckOnlyWritesALogLine)
{
    // Readable, were it not so large.
    QByteArray padded = versionList(QStringLiteral("5.0"));
    // White space between XML elements has no meaning, so the list stays well formed while it
    // grows past the limit. Reading it below proves that, which leaves the size as the only cause
    // of the later failure.
    padded.insert(padded.indexOf("<dict>"), QByteArray(UpdateController::kQVTMaximumVersionListSize, ' '));
    mirvo::Error error;
    ASSERT_EQ(mirvo::PropertyList::read(padded, &error).toMap().value(QString::fromLatin1(UpdateController::kQVTOfferedVersionKey)),
              QStringLiteral("5.0"));
    const struct
    {
        const char *label;
        QByteArray answer;
        bool trustTheServer;
    } cases[] = {
        {"not found", VersionListServer::response(404, "Not Found", versionList(QStringLiteral("5.0"))), true},
        {"server error", VersionListServer::response(500, "Internal Server Error"), true},
        {"answer over 64 KiB", okWith(padded), true},
        {"certificate of an unknown authority", okWith(versionList(QStringLiteral("5.0"))), false},
    };
    for (const auto &c : cases) {
        VersionListServer server([&](int) { return c.answer; });
        useServer(server.address());
        // The controller is kept for all rounds, so the list is set every time; an empty one takes
        // back the trust given by the fixture.
        m_controller.setAdditionalCaCertificates(c.trustTheServer ? QList<QSslCertificate>{testCertificates().authority}
                                                                  : QList<QSslCertificate>{});
        LogCapture log;
        ASSERT_TRUE(check()) << c.label;
        const QStringList failures = log.linesStartingWith(kFailurePrefix);
        ASSERT_EQ(failures.size(), 1) << c.label << " " << log.lines().join(QLatin1Char('\n')).toStdString();
        // A failure is one line made of the prefix, a description, a space and the address that
        // was asked. The size check below shows that the description is not empty: the line must
        // be longer than the prefix, the address and that one space together.
        EXPECT_TRUE(failures.first().endsWith(QStringLiteral(" ") + m_controller.downloadURL().toDisplayString()))
            << failures.first().toStdString();
        EXPECT_GT(failures.first().size(), kFailurePrefix.size() + m_controller.downloadURL().toDisplayString().size() + 1)
            << "the failure is described";
        EXPECT_EQ(m_controller.alert(), nullptr) << c.label;
        EXPECT_FALSE(m_controller.isChecking());
    }
}

TEST_F(UpdateCheckTest, AnAddressThatIsNotHttpsIsNotAsked)
{
    CannedHttpServer plain([](const QByteArray &) { return okWith(versionList(QStringLiteral("5.0"))); });
    useServer(plain.url(QString()).toString());
    LogCapture log;
    // check() is not used because the refusal is immediate: the controller must already be idle
    // when the call returns. The wait that follows would let a request reach the plain server if
    // one had been sent.
    m_controller.checkForUpdate();
    EXPECT_FALSE(m_controller.isChecking());
    QTest::qWait(200);
    EXPECT_TRUE(plain.requests().isEmpty());
    EXPECT_EQ(log.linesStartingWith(kFailurePrefix).size(), 1);
    EXPECT_EQ(m_controller.alert(), nullptr);
}

TEST_F(UpdateCheckTest, ThePreferencesCheckNowOrAFewSecondsAfterTheSwitchIsTurnedOn)
{
    VersionListServer server([](int) { return okWith(versionList(UpdateController::versionNumber())); });
    useServer(server.address());
    Preferences *preferences = Preferences::sharedPreferences();
    preferences->showPane(Preferences::GeneralPane);
    preferences->showWindow();
    saveScreenshot(preferences, QStringLiteral("preferences-general-update-check"));

    auto *checkNow = preferences->findChild<QPushButton *>(QStringLiteral("checkForUpdatesNow"));
    ASSERT_NE(checkNow, nullptr);
    checkNow->click();
    EXPECT_TRUE(m_controller.isChecking());
    // Waiting for the check to finish as well as for the request keeps the two parts apart, so the
    // second request can only come from the switch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 1 && !m_controller.isChecking(); }, kNetworkTimeoutMs));

    auto *checkBox = preferences->findChild<QCheckBox *>(QStringLiteral("checkForUpdate"));
    ASSERT_NE(checkBox, nullptr);
    // A check box signals only a change of state, so it is switched off first to make sure that
    // switching it on is one.
    checkBox->setChecked(false);
    checkBox->setChecked(true);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("checkForUpdate")), 1);
    EXPECT_FALSE(m_controller.isChecking()) << "not at once";
    // The limit adds the deliberate delay to the network allowance, since the check starts only
    // after that delay has passed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 2; },
                                Preferences::kCheckForUpdateDelayMs + kNetworkTimeoutMs));
    checkBox->setChecked(false);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("checkForUpdate")), 0);
    preferences->hide();
}

TEST_F(UpdateCheckTest, LaunchingChecksOnlyWhenTheDefaultIsOne)
{
    ScriptedInteraction interaction;
    // Launching also asks for the help menu. This server never answers, so that download stays
    // pending until it is cancelled below and cannot disturb the check.
    CannedHttpServer help([](const QByteArray &) { return CannedHttpServer::withhold(); });
    VersionListServer server([](int) { return okWith(versionList(UpdateController::versionNumber())); });
    AppController *app = AppController::sharedAppController();
    app->setCacheDirectory(m_home.path(QStringLiteral("cache")));
    // The invalid QVariant stands for a key that is not stored at all. The 2 shows that only
    // exactly 1 starts a check, not just any value other than zero.
    const std::pair<QVariant, bool> cases[] = {{QVariant(), false}, {QVariant(0), false}, {QVariant(2), false}, {QVariant(1), true}};
    for (const auto &[value, checks] : cases) {
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        defaults.setString(help.url(QString()).toString(), QString::fromLatin1(AppController::kHelpMenuServerURLKey));
        useServer(server.address());
        if (value.isValid())
            defaults.setObject(value, QStringLiteral("checkForUpdate"));
        else
            defaults.removeObjectForKey(QStringLiteral("checkForUpdate"));
        app->applicationDidFinishLaunching({});
        EXPECT_EQ(m_controller.isChecking(), checks) << value.toString().toStdString();
        app->cancelHelpMenuDownload();
        // The controller must be idle before the next launch, or a check still running from this
        // round would be taken for one of the next.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_controller.isChecking(); }, kNetworkTimeoutMs));
    }
    // Four launches gave one request, the one made with the value 1.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(interaction.errors.empty());
}

} // namespace
