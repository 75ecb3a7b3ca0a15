// OFX requests posted to a real HTTPS server on 127.0.0.1: what the
// delegate hears for each kind of answer, failures, cancelling, and what
// reaches the log.
#include "OFXTestServer.h"
#include "OFXTestSupport.h"

#include "parser/QVTOFXParser.h"
#include "request/QVTOFXRequest.h"
#include "transport/QVTOFXConnect.h"

#include "defaults/UserDefaults.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using mirvo::testing::OFXTestServer;

namespace {

// An SGML answer in which leaf elements such as CODE have no end tag. Its sign-on code is 0, and
// its size is the length the tests expect to be announced and loaded.
const QByteArray kStatement =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
    "</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT<TRNAMT>-5"
    "<NAME>Shop</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";

// What the delegate heard, in order.
class Recorder : public QVTOFXConnectDelegate
{
public:
    void OFXConnectWillTryToConnect(QVTOFXConnect &) override { events << "willTryToConnect"; }
    // The size is the announced length; the case without a Content-Length expects -1 here.
    void OFXConnectWillLoadDataOfSize(QVTOFXConnect &, qint64 size) override
    {
        events << "willLoadDataOfSize";
        expected = size;
    }
    void OFXConnectDidLoadDataOfSize(QVTOFXConnect &connect, qint64 size) override
    {
        // Data may arrive in one piece or several, so calls in a row count as one event and the
        // event list stays the same on each run. `loaded` still adds up the pieces.
        if (events.isEmpty() || events.last() != "didLoadDataOfSize")
            events << "didLoadDataOfSize";
        loaded += size;
        // Runs inside the callback, after counting, so a test can act on the connection in the
        // middle of a transfer.
        if (onData)
            onData(connect);
    }
    void OFXConnectOFXParserDidFinishParsingOFXResponse(QVTOFXConnect &, QVTOFXParser &,
                                                        const std::optional<QVariantMap> &parsed) override
    {
        events << "didFinishParsing";
        // No value means the answer could not be read as OFX; an empty map is a result.
        result = parsed;
        done = true;
    }
    void OFXConnectConnectionDidFailWithError(QVTOFXConnect &, const mirvo::Error &failure) override
    {
        events << "connectionDidFail";
        error = failure;
        done = true;
    }

    QStringList events;
    qint64 expected = 0;
    qint64 loaded = 0;
    std::optional<QVariantMap> result;
    mirvo::Error error;
    // Set by the two closing callbacks alone, success or failure. A cancelled request calls
    // neither, so it stays false.
    bool done = false;
    std::function<void(QVTOFXConnect &)> onData;
};

// Log lines of online banking while it lives.
class OFXLogCapture
{
public:
    // Qt takes a plain function as message handler, so the lines are static and are cleared for
    // each capture. Two captures must not overlap, as they would share the lines. While one lives,
    // messages do not reach the previous handler.
    OFXLogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&OFXLogCapture::handle); }
    ~OFXLogCapture() { qInstallMessageHandler(m_previous); }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // The category may be null, so it is tested before the comparison. Messages of other
        // categories are dropped.
        if (context.category && qstrcmp(context.category, "mirvo.ofx") == 0)
            s_lines.append(message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// GoogleTest builds a new fixture for each test, so recorder and defaults start fresh. Tests with
// several cases reset them by hand.
class OFXConnectTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so missing certificates show as
    // this one message and not as a row of connection errors.
    void SetUp() override { ASSERT_TRUE(mirvo::testing::ofxTestCertificates().made) << "openssl made no certificates"; }

    // Hands over the addresses of the fixture's recorder and defaults. The added authority is what
    // lets the local server's certificate pass; TransferFailures takes it away again for one case.
    void prepare(QVTOFXConnect &connect, const QUrl &url, const QByteArray &body = "<OFX>request</OFX>")
    {
        connect.setDelegate(&recorder);
        connect.setUserDefaults(&defaults);
        connect.setServerURL(url);
        connect.setOFXBodyData(body);
        connect.setBankName(QStringLiteral("Town Bank"));
        connect.setAdditionalCaCertificates({mirvo::testing::ofxTestCertificates().authority});
    }

    // Runs an event loop, in which the callbacks arrive, and looks at `done` every 5 ms. Reaching
    // the time limit is no failure in itself; the checks after the call have to notice it.
    void waitUntilDone(int milliseconds = 10000)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (recorder.done)
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Declared before `defaults`, whose file path is made from it; members are built in this order
    // and destroyed in reverse, so the folder outlives the defaults.
    QTemporaryDir folder;
    mirvo::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    Recorder recorder;
};

// The plain successful run: callbacks in order, the counters and state afterwards, the bytes the
// server received, and a second post from the same object.
TEST_F(OFXConnectTest, PostsTheRequestAndParsesTheAnswer)
{
    OFXTestServer server([](QSslSocket *socket, const QByteArray &) {
        OFXTestServer::send(socket, OFXTestServer::response(200, "OK", kStatement));
    });
    QVTOFXConnect connect;
    prepare(connect, server.url(), "OFXHEADER:100\r\n\r\n<OFX>body</OFX>");
    connect.postOFXRequest();
    // Holds as soon as the post returns, before an event loop has run.
    EXPECT_TRUE(connect.establishingConnection());
    waitUntilDone();

    EXPECT_EQ(recorder.events, (QStringList{"willTryToConnect", "willLoadDataOfSize", "didLoadDataOfSize", "didFinishParsing"}));
    EXPECT_EQ(recorder.expected, kStatement.size());
    EXPECT_EQ(recorder.loaded, kStatement.size());
    ASSERT_TRUE(recorder.result);
    EXPECT_EQ(recorder.result->value(QVTOFXSignOnInfo).toMap().value("CODE"), "0");
    EXPECT_TRUE(connect.downloadComplete());
    EXPECT_FALSE(connect.hadError());
    EXPECT_FALSE(connect.connectionEstablished());
    EXPECT_EQ(connect.downloadSize(), kStatement.size());
    EXPECT_EQ(connect.maxDownloadSize(), kStatement.size());
    EXPECT_EQ(connect.statusCode(), 200);
    EXPECT_EQ(connect.URLResponseMIMEType(), "application/x-ofx");
    EXPECT_EQ(connect.buttonImage(), QString());

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray request = server.requests().first();
    EXPECT_TRUE(request.startsWith("POST /ofx HTTP/1.1\r\n"));
    // Header names ignore case in HTTP, so the request is lowered before the search.
    EXPECT_TRUE(request.toLower().contains("content-type: application/x-ofx\r\n"));
    // The body counts 13 bytes of header, 4 of line ends and 15 of OFX element, 32 in all.
    EXPECT_TRUE(request.toLower().contains("content-length: 32\r\n"));
    // The blank line closes the HTTP head; what follows must be the body byte for byte.
    EXPECT_TRUE(request.endsWith("\r\n\r\nOFXHEADER:100\r\n\r\n<OFX>body</OFX>"));

    // From complete, the same object posts again.
    recorder = Recorder();
    // The recorder had to be replaced first: a `done` left over from the first run would end the
    // wait at its first poll.
    connect.postOFXRequest();
    waitUntilDone();
    EXPECT_TRUE(recorder.result);
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(connect.downloadSize(), kStatement.size()); // counted afresh
}

struct ServerCase
{
    const char *name;
    QByteArray answer;
    bool parsed;          // a result reaches the delegate
    // -2 leaves the length unchecked; -1 is the value expected when the answer names none.
    qint64 expectedLength;
    // Left empty, it asks for more: the whole result must then be an empty map.
    QVariantMap signOn;   // of the result
};

// An answer that arrives whole ends in didFinishParsing whatever its HTTP status: 401 and 500 give
// a result here. The body decides whether there is one: the empty body gives an empty map, the web
// page and the wrongly nested elements give none.
TEST_F(OFXConnectTest, ServerBehaviours)
{
    const QByteArray page = "<html><head><title>Maintenance</title></head><body>back soon</body></html>";
    const ServerCase cases[] = {
        {"xml form", OFXTestServer::response(200, "OK", "<?xml version=\"1.0\"?><OFX><SIGNONMSGSRSV1><SONRS><STATUS>"
                                                        "<CODE>0</CODE></STATUS></SONRS></SIGNONMSGSRSV1></OFX>"),
         true, -2, {{"CODE", "0"}}},
        {"server error with an OFX body", OFXTestServer::response(500, "Internal Server Error",
                                                                  "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>15500"
                                                                  "<SEVERITY>ERROR</STATUS></SONRS></SIGNONMSGSRSV1></OFX>"),
         true, -2, {{"CODE", "15500"}, {"SEVERITY", "ERROR"}}},
        {"unauthorized, empty", OFXTestServer::response(401, "Unauthorized", ""), true, 0, {}},
        {"web page", OFXTestServer::response(503, "Service Unavailable", page, "text/html"), false, -2, {}},
        {"html without a head", OFXTestServer::response(200, "OK", "<html><OFX><SIGNONMSGSRSV1><CODE>0</SIGNONMSGSRSV1></OFX></html>"),
         true, -2, {{"CODE", "0"}}},
        {"no length", OFXTestServer::response(200, "OK", kStatement, "application/x-ofx", false), true, -1,
         {{"CODE", "0"}, {"SEVERITY", "INFO"}}},
        {"garbage after the first element", OFXTestServer::response(200, "OK", "<OFX><SONRS></OFX></SONRS>"), false, -2, {}},
    };
    for (const ServerCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since both the events and `done` would otherwise carry over.
        recorder = Recorder();
        OFXTestServer server([&](QSslSocket *socket, const QByteArray &) { OFXTestServer::send(socket, c.answer); });
        QVTOFXConnect connect;
        prepare(connect, server.url());
        connect.postOFXRequest();
        waitUntilDone();
        EXPECT_EQ(recorder.events.last(), "didFinishParsing");
        EXPECT_EQ(recorder.result.has_value(), c.parsed);
        if (c.expectedLength != -2) {
            EXPECT_EQ(recorder.expected, c.expectedLength);
            EXPECT_EQ(connect.maxDownloadSize(), c.expectedLength);
        }
        if (recorder.result) {
            EXPECT_EQ(recorder.result->value(QVTOFXSignOnInfo).toMap(), c.signOn);
            // A missing sign-on entry also reads as an empty map, so the whole result is compared
            // as well.
            if (c.signOn.isEmpty())
                EXPECT_EQ(*recorder.result, QVariantMap());
        }
        // Even a body that gave no result counts as a complete download; errors are kept for the
        // transfer itself.
        EXPECT_TRUE(connect.downloadComplete());
        EXPECT_FALSE(connect.hadError());
    }
}

struct FailureCase
{
    const char *name;
    std::function<void(QSslSocket *)> answer;
    // Set for this case only and removed after it.
    QVariantMap defaults;
    // False withholds the test authority, so the server's certificate cannot be verified.
    bool trusted;
    // The code expected in NSURLErrorDomain.
    int code;
};

// Each way a transfer can break here must end in the same state: one closing failure callback, no
// parsing, counters at zero and the warning badge. Only the error code differs.
TEST_F(OFXConnectTest, TransferFailures)
{
    const FailureCase cases[] = {
        {"body short of its length",
         [](QSslSocket *socket) {
             // Cuts the last 20 bytes but keeps the head, so the connection closes before the
             // announced length is reached.
             OFXTestServer::send(socket, OFXTestServer::response(200, "OK", kStatement).chopped(20));
         },
         {}, true, -1005},
        {"oversized by its length",
         [](QSslSocket *socket) { OFXTestServer::send(socket, OFXTestServer::response(200, "OK", kStatement)); },
         {{QVTOFXMaxResponseBytesDefaultsKey, 100}}, true, -1103},
        {"oversized without a length",
         [](QSslSocket *socket) {
             // The last argument leaves out the length, so the limit of 100 bytes can only be met
             // by counting what arrives, not by reading the head.
             OFXTestServer::send(socket, OFXTestServer::response(200, "OK", kStatement, "application/x-ofx", false));
         },
         {{QVTOFXMaxResponseBytesDefaultsKey, 100}}, true, -1103},
        {"stalls after the head",
         [](QSslSocket *socket) { socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<OFX>"); },
         {{QVTOFXRequestTimeoutDefaultsKey, 0.2}}, true, -1001},
        {"never answers", [](QSslSocket *) {}, {{QVTOFXRequestTimeoutDefaultsKey, 0.2}}, true, -1001},
        {"untrusted certificate",
         [](QSslSocket *socket) { OFXTestServer::send(socket, OFXTestServer::response(200, "OK", kStatement)); },
         {}, false, -1200},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder();
        // In place before the request is posted. The timeouts of 0.2 seconds stay far below the 10
        // seconds that waitUntilDone() allows.
        for (auto it = c.defaults.begin(); it != c.defaults.end(); ++it)
            defaults.setObject(it.value(), it.key());
        OFXTestServer server([&](QSslSocket *socket, const QByteArray &) { c.answer(socket); });
        QVTOFXConnect connect;
        prepare(connect, server.url());
        // Replaces the authority that prepare() added with an empty list.
        if (!c.trusted)
            connect.setAdditionalCaCertificates({});
        connect.postOFXRequest();
        waitUntilDone();
        // Removed at once, or the limit of 100 bytes would also apply to the cases that follow.
        for (auto it = c.defaults.begin(); it != c.defaults.end(); ++it)
            defaults.removeObjectForKey(it.key());

        // Fatal, because last() must not be called on an empty list.
        ASSERT_FALSE(recorder.events.isEmpty());
        EXPECT_EQ(recorder.events.last(), "connectionDidFail");
        EXPECT_FALSE(recorder.events.contains("didFinishParsing"));
        EXPECT_EQ(recorder.error.domain(), "NSURLErrorDomain");
        EXPECT_EQ(recorder.error.code(), c.code);
        EXPECT_TRUE(connect.hadError());
        EXPECT_FALSE(connect.downloadComplete());
        // Back to zero even where bytes had arrived, as in the case of the short body.
        EXPECT_EQ(connect.downloadSize(), 0);
        EXPECT_EQ(connect.maxDownloadSize(), 0);
        EXPECT_EQ(connect.errorMessage(), recorder.error.localizedDescription());
        EXPECT_EQ(connect.buttonImage(), QVTOFXWarningBadgeImage);

        // Refused until the caller clears the error.
        recorder = Recorder();
        connect.postOFXRequest();
        EXPECT_TRUE(recorder.events.isEmpty());
    }
}

// An http address is refused before a connection is tried, and an empty body is not posted at all.
TEST_F(OFXConnectTest, PlainServerGetsNothing)
{
    OFXTestServer server([](QSslSocket *socket, const QByteArray &) {
        OFXTestServer::send(socket, OFXTestServer::response(200, "OK", kStatement));
    });
    QUrl plain = server.url();
    // Only the scheme changes, so the refusal comes from the scheme and not from an unknown host.
    plain.setScheme(QStringLiteral("http"));
    QVTOFXConnect connect;
    prepare(connect, plain, "<OFX><USERPASS>secret</OFX>");
    connect.postOFXRequest();
    waitUntilDone();
    // The failure is the only event: willTryToConnect is not sent for a refused address.
    EXPECT_EQ(recorder.events, QStringList{"connectionDidFail"});
    EXPECT_EQ(recorder.error.code(), -1022);
    EXPECT_EQ(recorder.error.localizedDescription(), "The bank's server address is not secure.");
    EXPECT_TRUE(server.requests().isEmpty());

    QVTOFXConnect empty;
    recorder = Recorder();
    prepare(empty, server.url(), QByteArray());
    empty.postOFXRequest();
    // With no body the post does nothing: not even a failure is reported.
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_FALSE(empty.establishingConnection());
}

// The server answers by path: /ofx leads to /moved on the same server, /moved gives the statement,
// and another path leads to the http address. Status 307 obliges the client to repeat the same
// method and body.
TEST_F(OFXConnectTest, RedirectsOnlyToHTTPS)
{
    // Captured by reference and filled in later, as the address is known only once the server
    // exists. It must be set before /downgrade is requested.
    QUrl plainTarget;
    OFXTestServer server([&](QSslSocket *socket, const QByteArray &request) {
        if (request.startsWith("POST /ofx "))
            OFXTestServer::send(socket, "HTTP/1.1 307 Temporary Redirect\r\nLocation: /moved\r\nContent-Length: 0\r\n"
                                        "Connection: close\r\n\r\n");
        else if (request.startsWith("POST /moved "))
            OFXTestServer::send(socket, OFXTestServer::response(200, "OK", kStatement));
        else
            OFXTestServer::send(socket, "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + plainTarget.toEncoded()
                                            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    QVTOFXConnect connect;
    prepare(connect, server.url());
    connect.postOFXRequest();
    waitUntilDone();
    ASSERT_TRUE(recorder.result);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().at(1).endsWith("\r\n\r\n<OFX>request</OFX>")); // the body went along

    plainTarget = server.url(QStringLiteral("/plain"));
    plainTarget.setScheme(QStringLiteral("http"));
    recorder = Recorder();
    QVTOFXConnect downgraded;
    prepare(downgraded, server.url(QStringLiteral("/downgrade")));
    downgraded.postOFXRequest();
    waitUntilDone();
    EXPECT_EQ(recorder.events.last(), "connectionDidFail");
    // The same code as for a server address that is http from the start.
    EXPECT_EQ(recorder.error.code(), -1022);
    // Two requests from the first run, /ofx and /moved, and one for /downgrade.
    EXPECT_EQ(server.requests().size(), 3); // nothing reached the plain address
}

// What cancelling leaves behind depends on how far the request got: no error before data has come,
// an error once it has.
TEST_F(OFXConnectTest, Cancelling)
{
    // While connecting: nothing came yet, so no error.
    OFXTestServer silent([](QSslSocket *, const QByteArray &) {});
    QVTOFXConnect connecting;
    prepare(connecting, silent.url());
    connecting.postOFXRequest();
    // No event loop has run since the post, so nothing can have been received yet.
    connecting.cancelRequest();
    EXPECT_FALSE(connecting.hadError());
    EXPECT_FALSE(connecting.establishingConnection());
    EXPECT_EQ(connecting.buttonImage(), QVTOFXStopImage);
    EXPECT_EQ(connecting.alternateButtonImage(), QVTOFXStopPressedImage);

    // While receiving: the download failed.
    OFXTestServer trickling([](QSslSocket *socket, const QByteArray &) {
        // Promises 5000 bytes, sends a few and leaves the socket open, so the request is still
        // receiving when it is cancelled.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<OFX><SIGNONMSGSRSV1>");
    });
    QVTOFXConnect receiving;
    prepare(receiving, trickling.url());
    int buttonChanges = 0;
    QObject::connect(&receiving, &QVTOFXConnect::buttonImageChanged, [&] { ++buttonChanges; });
    // Cancels from inside the data callback, so the connection has to bear being stopped while it
    // is calling its delegate.
    recorder.onData = [](QVTOFXConnect &connect) { connect.cancelRequest(); };
    receiving.postOFXRequest();
    QEventLoop loop;
    // A fixed wait, because waitUntilDone() would run its full 10 seconds when no closing callback
    // comes. It leaves 300 ms for a late one to show up.
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(receiving.hadError());
    EXPECT_EQ(receiving.buttonImage(), QVTOFXWarningBadgeImage);
    // One signal for the whole run, from the post to the cancelled state.
    EXPECT_EQ(buttonChanges, 1);
    EXPECT_FALSE(recorder.done); // no further callbacks
}

TEST_F(OFXConnectTest, NoSecretReachesTheLog)
{
    // With the debug lines on, the log is at its fullest.
    defaults.setBool(true, QVTOFXDebugDefaultsKey);
    OFXTestServer server([](QSslSocket *socket, const QByteArray &) {
        // The answer repeats the account number, so logging the received text would be caught as
        // well as logging the request.
        OFXTestServer::send(socket, OFXTestServer::response(200, "OK", "<OFX><BANKACCTFROM><ACCTID>99887766</BANKACCTFROM>"
                                                                       "<BANKTRANLIST><STMTTRN><NAME>x</STMTTRN>"
                                                                       "</BANKTRANLIST></OFX>"));
    });
    // Starts before requestData(), so lines written while the request is built are captured too.
    OFXLogCapture log;
    QVTOFXRequest request;
    request.setUserDefaults(&defaults);
    request.info() = {{QVTOFXUsername, "jane.doe"}, {QVTOFXPassword, "hunter2-secret"},
                      {QVTOFXAccountNumber, "99887766"},
                      {QVTOFXStartDate, QDateTime::currentDateTimeUtc().addDays(-30)}};
    request.addRequestType(QVTOFXBankStatementRequest);
    QVTOFXConnect connect;
    prepare(connect, server.url(), request.requestData());
    connect.postOFXRequest();
    waitUntilDone();
    ASSERT_TRUE(recorder.result);

    const QString lines = log.text();
    // These lines must be there: without them an empty log would pass the checks below.
    EXPECT_TRUE(lines.contains("going to post a request to Town Bank...")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("Requesting transactions between"));
    // Besides the three values, "<OFX>" and "USERPASS" stand for raw request or answer text, which
    // must not be logged either.
    for (const char *secret : {"hunter2-secret", "99887766", "jane.doe", "<OFX>", "USERPASS"})
        EXPECT_FALSE(lines.contains(QLatin1String(secret))) << secret;
}

} // namespace
