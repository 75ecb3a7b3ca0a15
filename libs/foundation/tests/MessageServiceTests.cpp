/*
 * Runs message services and clients against each other in one thread, over loopback TCP and, for
 * the DNS-SD tests, through an Avahi daemon. TestService records requests and lets a test choose
 * the answers, while TestClient collects what is reported back. To see or send exact bytes,
 * rawExchange() stands in for the client and ManualServer for the service. As both ends live in
 * the test's own event loop, nothing moves unless a test spins it, so waiting goes through
 * spinUntil() and spinFor(). Tests that expect a single report spin on a little after the first,
 * to catch a second.
 */
#include "messaging/QVTFMessage.h"
#include "messaging/QVTFMessageBrowser.h"
#include "messaging/QVTFMessageClient.h"
#include "messaging/QVTFMessageFrame.h"
#include "messaging/QVTFMessageService.h"
#include "messaging/QVTFMessagingErrors.h"
#include "messaging/QVTFMessagingSettings.h"

#include "defaults/UserDefaults.h"
#include "messaging/QVTFAvahiPoll.h"
#include "messaging/QVTFNetService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);
const QString kKey = QStringLiteral("shared pairing key");

// Runs the event loop until the condition holds, or returns false when time is up. Sleeping
// instead would stall both ends of the connection, since they share this thread. The condition is
// tested before the deadline, so one that already holds succeeds without handling any event.
bool spinUntil(const std::function<bool()> &done, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Waits on a condition that cannot come true, so the loop keeps running for the whole time and
// late or repeated events get their chance to appear.
void spinFor(int milliseconds)
{
    spinUntil([] { return false; }, milliseconds);
}

// A service whose answers the test decides.
class TestService : public QVTFMessageService
{
public:
    using Handler = std::function<std::optional<QVTFMessage>(const QVTFMessage &, mirvo::Error *)>;

    // Listens on loopback and without advertising, so by default the service is not announced on
    // any network. The DNS-SD tests switch advertising on themselves before the start.
    explicit TestService(const QString &name = QStringLiteral("Test Service"))
        : QVTFMessageService(QStringLiteral("mirvotest"), name)
    {
        setBindAddress(kLoopback);
        setAdvertised(false);
    }

    // Records the request before answering, so an empty list proves that the service turned a
    // request away by itself. Without a handler the reply has the next type number and the same
    // parameters plus "served": a request of type 41 is answered with type 42.
    std::optional<QVTFMessage> processMessage(const QVTFMessage &request, mirvo::Error *error) override
    {
        requests.push_back(request);
        if (handler)
            return handler(request, error);
        QVTFMessage reply(qint16(request.messageType() + 1), request.parameters());
        reply.setParameter(QStringLiteral("served"), QStringLiteral("by"));
        return reply;
    }
    void serviceDidStart() override { ++started; }
    void serviceDidStop() override { ++stopped; }
    // Asked for another name when the current one is taken. Without a renamer the answer is a null
    // string, which offers no new name.
    QString serviceNameInUse(const QString &currentName) override
    {
        namesInUse << currentName;
        return renamer ? renamer(currentName) : QString();
    }

    Handler handler;
    std::function<QString(const QString &)> renamer;
    std::vector<QVTFMessage> requests;
    QStringList namesInUse;
    int started = 0;
    int stopped = 0;
};

// What one callback delivered to the client: the message, or the error when there is none.
struct Reply
{
    std::optional<QVTFMessage> message;
    mirvo::Error error;
};

class TestClient : public QVTFMessageClient
{
public:
    using QVTFMessageClient::QVTFMessageClient;
    // Appends instead of overwriting, so a request reported twice shows up as two entries.
    void processRetunMessage(const std::optional<QVTFMessage> &message, const mirvo::Error &error) override
    {
        replies.push_back({message, error});
    }
    std::vector<Reply> replies;
};

// Speaks raw bytes to a service, to see exactly what it sends.
struct RawExchange
{
    QByteArray reply;
    bool closed = false;
};

// Sends the chunks in order, calling between() after each, and then collects bytes until the
// service closes the connection. If the service leaves it open, the wait runs out after ten
// seconds and closed stays false.
RawExchange rawExchange(quint16 port, const QList<QByteArray> &chunks, const std::function<void()> &between = {})
{
    QTcpSocket socket;
    socket.connectToHost(kLoopback, port);
    EXPECT_TRUE(spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    for (const QByteArray &chunk : chunks) {
        socket.write(chunk);
        // Each chunk has left the socket's buffer before the next is written, so the service has a
        // chance to read them separately.
        spinUntil([&] { return socket.bytesToWrite() == 0; });
        if (between)
            between();
    }
    RawExchange exchange;
    spinUntil([&] {
        exchange.reply += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    exchange.reply += socket.readAll();
    exchange.closed = socket.state() == QAbstractSocket::UnconnectedState;
    return exchange;
}

QVariantMap sampleParameters()
{
    return {{QStringLiteral("account"), QStringLiteral("Savings")}, {QStringLiteral("n"), qint64(3)}};
}

// Sends one request through a real client and expects exactly one report. The client's key is
// passed separately from the service's, so a test can make them differ. If no report came, an
// empty Reply is returned, since front() on an empty vector is undefined.
Reply exchange(TestService &service, const QVTFMessage &request, const QString &clientKey)
{
    TestClient client(kLoopback, service.chosenPort());
    client.setEncyrptionKey(clientKey);
    client.sendMessage(request);
    EXPECT_TRUE(spinUntil([&] { return !client.replies.empty(); }));
    spinFor(20);
    EXPECT_EQ(client.replies.size(), 1u);
    return client.replies.empty() ? Reply{} : client.replies.front();
}

// A clear header of version 1 that may announce any length, with no payload attached.
QByteArray frameHeader(quint64 length)
{
    QByteArray bytes(10, '\0');
    bytes[0] = 1;
    qToBigEndian<quint64>(length, bytes.data() + 2);
    return bytes;
}

TEST(MessageServiceTest, ServiceTypeFromIdentifier)
{
    EXPECT_EQ(QVTFMessageService::serviceTypeForIdentifier(QStringLiteral("sync")), QStringLiteral("_sync._tcp."));
    TestService service;
    EXPECT_EQ(service.serviceIdentifyer(), QStringLiteral("_mirvotest._tcp."));
    EXPECT_EQ(QVTFMessageBrowser(QStringLiteral("sync"), {}).serviceIdentifyer(), QStringLiteral("_sync._tcp."));
}

TEST(MessageServiceTest, LoopbackRequestAndReply)
{
    for (const QString &key : {QString(), kKey}) {
        SCOPED_TRACE(key.toStdString());
        TestService service;
        service.setEncyrptionKey(key);
        service.startService();
        ASSERT_NE(service.listeningSocket(), nullptr);
        EXPECT_NE(service.chosenPort(), 0);
        // The chosen port has to be the one the socket really listens on, because clients connect
        // by that number.
        EXPECT_EQ(service.listeningSocket()->serverPort(), service.chosenPort());
        EXPECT_EQ(service.started, 1);

        const Reply reply = exchange(service, QVTFMessage(41, sampleParameters()), key);
        ASSERT_TRUE(reply.message) << reply.error.code();
        EXPECT_FALSE(reply.error);
        EXPECT_EQ(reply.message->messageType(), 42);
        EXPECT_EQ(reply.message->parameterForKey(QStringLiteral("account")).toString(), QStringLiteral("Savings"));
        ASSERT_EQ(service.requests.size(), 1u);
        EXPECT_EQ(service.requests[0].parameters(), sampleParameters());
    }
}

TEST(MessageServiceTest, EachSendUsesANewConnection)
{
    TestService service;
    service.startService();
    TestClient client(kLoopback, service.chosenPort());
    for (int i = 1; i <= 3; ++i) {
        client.sendMessage(QVTFMessage(qint16(i)));
        EXPECT_EQ(client.lastSentMessageType(), i);
        // Waits for this reply before the next send, as a new send drops a request that is still
        // open.
        ASSERT_TRUE(spinUntil([&] { return client.replies.size() == std::size_t(i); }));
        EXPECT_EQ(client.replies.back().message->messageType(), i + 1);
    }
    EXPECT_EQ(service.requests.size(), 3u);
}

TEST(MessageServiceTest, RequestInSeveralReadsIsAnsweredOnceAfterItsLastByte)
{
    TestService service;
    service.startService();
    const QByteArray frame = qvtfDataForMessage(QVTFMessage(5, sampleParameters()), QString());
    QList<QByteArray> chunks;
    // Slices of seven bytes also split the ten-byte header, so the service has to piece together
    // the length itself from two chunks.
    for (qsizetype at = 0; at < frame.size(); at += 7)
        chunks << frame.mid(at, 7);
    int chunksSent = 0;
    // Stays at -1 until a request has reached processMessage, then keeps the number of chunks sent
    // by that time. With a frame of 20 bytes in three chunks, an answer after the second would
    // leave 2 here and fail the comparison with 3.
    int answeredAfter = -1;
    const RawExchange raw = rawExchange(service.chosenPort(), chunks, [&] {
        ++chunksSent;
        // Gives the service time to handle this chunk alone, so that a premature answer would be
        // noticed now.
        spinFor(5);
        if (answeredAfter < 0 && !service.requests.empty())
            answeredAfter = chunksSent;
    });
    EXPECT_EQ(answeredAfter, int(chunks.size()));
    EXPECT_EQ(service.requests.size(), 1u);
    mirvo::Error error;
    const auto reply = qvtfMessageUsingEncyrptionKey(raw.reply, QString(), &error);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->messageType(), 6);
    EXPECT_TRUE(raw.closed);
}

TEST(MessageServiceTest, UnreadableRequestGetsAnErrorInClear)
{
    TestService service;
    service.setEncyrptionKey(kKey);
    service.startService();
    // Enciphered with a key the service does not have, so deciphering yields no readable archive.
    const QByteArray alien = qvtfDataForMessage(QVTFMessage(5, sampleParameters()), QStringLiteral("other key"));
    const RawExchange raw = rawExchange(service.chosenPort(), {alien});
    ASSERT_GE(raw.reply.size(), 12);
    // The keys of the two sides may differ, as they do here, so an enciphered explanation could be
    // unreadable to the peer. Read without a key, it still tells the reason.
    EXPECT_EQ(quint8(raw.reply[1]), 0) << "error replies travel in clear";
    mirvo::Error error;
    const auto reply = qvtfMessageUsingEncyrptionKey(raw.reply, QString(), &error);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->isErrorMessage());
    EXPECT_EQ(reply->error().code(), QVTFMessagingSecureConnectionFailed);
    EXPECT_TRUE(service.requests.empty());

    // A client with the other key reports the service's error.
    const Reply viaClient = exchange(service, QVTFMessage(5), QStringLiteral("other key"));
    EXPECT_FALSE(viaClient.message);
    EXPECT_EQ(viaClient.error.domain(), QStringLiteral("NSURLErrorDomain"));
    EXPECT_EQ(viaClient.error.code(), QVTFMessagingSecureConnectionFailed);
}

TEST(MessageServiceTest, HandlerAnswers)
{
    const mirvo::Error handlerError(QStringLiteral("SyncDomain"), 17, QStringLiteral("Not paired"));
    struct Case
    {
        const char *what;
        TestService::Handler handler;
        int expectedType;
        bool expectError;
    };
    // A message wins over an error set beside it. An error alone becomes an error message of type
    // -1, and with neither the service still sends a frame, of type 0 and without parameters.
    const Case cases[] = {
        {"message and error: the message goes",
         [&](const QVTFMessage &, mirvo::Error *error) {
             *error = handlerError;
             return std::optional<QVTFMessage>(QVTFMessage(9));
         },
         9, false},
        {"error only: an error message",
         [&](const QVTFMessage &, mirvo::Error *error) {
             *error = handlerError;
             return std::optional<QVTFMessage>();
         },
         -1, true},
        {"neither: a type-0 frame", [](const QVTFMessage &, mirvo::Error *) { return std::optional<QVTFMessage>(); },
         0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestService service;
        service.setEncyrptionKey(kKey);
        service.handler = c.handler;
        service.startService();

        // Each answer is checked twice: first as raw bytes, to see the flag and type on the wire,
        // then through a client, to see how it is reported.
        const QByteArray request = qvtfDataForMessage(QVTFMessage(1), kKey);
        const RawExchange raw = rawExchange(service.chosenPort(), {request});
        ASSERT_GE(raw.reply.size(), 12);
        // Unlike the reply to an unreadable request, an error from the handler is enciphered,
        // because the request has shown that both sides share the key.
        EXPECT_EQ(quint8(raw.reply[1]), 1) << "answers are enciphered with the key";
        mirvo::Error error;
        const auto frame = qvtfMessageUsingEncyrptionKey(raw.reply, kKey, &error);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->messageType(), c.expectedType);

        const Reply reply = exchange(service, QVTFMessage(1), kKey);
        if (c.expectError) {
            // The client turns a frame of type -1 back into an error and hands over no message.
            EXPECT_FALSE(reply.message);
            EXPECT_EQ(reply.error.domain(), handlerError.domain());
            EXPECT_EQ(reply.error.code(), handlerError.code());
        } else {
            // A reply of type 0 is an ordinary message to the client, not a failure.
            ASSERT_TRUE(reply.message);
            EXPECT_EQ(reply.message->messageType(), c.expectedType);
            EXPECT_TRUE(reply.message->parameters().isEmpty());
            EXPECT_FALSE(reply.error);
        }
    }
}

TEST(MessageServiceTest, OversizedRequestIsRefusedAtItsHeader)
{
    // One byte above the limit, and the largest length there is, which would wrap around if the
    // header size were added to it.
    for (const quint64 length : {quint64(1001), ~quint64(0)}) {
        TestService service;
        service.setMaximumFrameLength(1000);
        service.startService();
        // Only the header is sent: the answer must not wait for the rest.
        const RawExchange raw = rawExchange(service.chosenPort(), {frameHeader(length)});
        EXPECT_TRUE(raw.closed);
        mirvo::Error error;
        const auto reply = qvtfMessageUsingEncyrptionKey(raw.reply, QString(), &error);
        ASSERT_TRUE(reply);
        EXPECT_EQ(quint8(raw.reply[1]), 0);
        EXPECT_TRUE(reply->isErrorMessage());
        EXPECT_EQ(reply->error().code(), QVTFMessagingCannotDecodeRawData);
        EXPECT_TRUE(service.requests.empty());
    }
    // At the limit it is read as usual.
    TestService service;
    const QByteArray frame = qvtfDataForMessage(QVTFMessage(2, sampleParameters()), QString());
    // The limit counts the payload without the ten header bytes, so this is exactly the length of
    // the request sent below.
    service.setMaximumFrameLength(quint64(frame.size() - 10));
    service.startService();
    EXPECT_TRUE(exchange(service, QVTFMessage(2, sampleParameters()), QString()).message);
}

TEST(MessageServiceTest, SilentConnectionIsClosedWithoutReply)
{
    TestService service;
    service.setInactivityTimeout(150ms);
    service.startService();
    // Three bytes do not even make a header, so the service has no length to judge and just waits.
    // When the 150 ms run out it closes without an error message, unlike its answer to an
    // oversized request.
    const RawExchange raw = rawExchange(service.chosenPort(), {QByteArray("\x01\x00\x00", 3)});
    EXPECT_TRUE(raw.closed);
    EXPECT_TRUE(raw.reply.isEmpty());
    EXPECT_TRUE(service.requests.empty());
}

TEST(MessageServiceTest, PeerLeavingEarlyGetsNothingAndServiceGoesOn)
{
    TestService service;
    service.startService();
    {
        QTcpSocket socket;
        socket.connectToHost(kLoopback, service.chosenPort());
        ASSERT_TRUE(spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        // Announces 500 payload bytes that will not come, so the service is left holding an
        // unfinished request when the peer goes.
        socket.write(frameHeader(500));
        spinUntil([&] { return socket.bytesToWrite() == 0; });
        // Drops the connection at once, without the orderly close that disconnectFromHost would
        // make.
        socket.abort();
    }
    // Lets the service notice the loss before the next request shows that it still answers.
    spinFor(50);
    EXPECT_TRUE(service.requests.empty());
    EXPECT_TRUE(exchange(service, QVTFMessage(3), QString()).message);
}

TEST(MessageServiceTest, StartAndStopWithoutAdvertising)
{
    TestService service;
    service.startService();
    // Taken before the stop, because the client below has to try the port that was in use, not
    // that of a socket made later.
    const quint16 port = service.chosenPort();
    EXPECT_EQ(service.started, 1);
    service.stopService();
    EXPECT_EQ(service.stopped, 1);
    EXPECT_EQ(service.listeningSocket() != nullptr, true) << "a new socket is made on demand";
    // The check above has just asked for a new socket, so the service is stopped once more before
    // the old port is tried.
    service.stopService();

    TestClient client(kLoopback, port);
    client.sendMessage(QVTFMessage(1));
    ASSERT_TRUE(spinUntil([&] { return !client.replies.empty(); }));
    // A refused connection is reported as the system's errno in the POSIX domain, not as one of
    // the URL codes used for timeouts and bad frames.
    EXPECT_EQ(client.replies[0].error.domain(), QStringLiteral("NSPOSIXErrorDomain"));
    EXPECT_EQ(client.replies[0].error.code(), ECONNREFUSED);
}

TEST(MessageServiceTest, LimitsComeFromTheUserDefaults)
{
    // Declared before the guard below, and so destroyed after it: the folder still exists while
    // the guard removes the keys.
    QTemporaryDir dir;
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    const QString previousPath = defaults.persistentDomainPath();
    // The defaults object is shared by the whole process, so it is pointed at a temporary file
    // before anything is written to it.
    defaults.setPersistentDomainPath(dir.filePath(QStringLiteral("defaults.ini")));
    // Put back whatever happens, so later tests see the factory values.
    const std::unique_ptr<void, std::function<void(void *)>> restore(&defaults, [&](void *) {
        // The keys go before the path is put back. The other way round, they would be removed from
        // the file that was in use before the test.
        defaults.removeObjectForKey(QStringLiteral("QVTFMessageMaximumFrameLength"));
        defaults.removeObjectForKey(QStringLiteral("QVTFMessageInactivityTimeout"));
        defaults.setPersistentDomainPath(previousPath);
    });
    EXPECT_EQ(qvtfMessageMaximumFrameLength(), 64ull * 1024 * 1024);
    EXPECT_EQ(qvtfMessageInactivityTimeout(), 60s);
    // The factory value is also visible through the defaults object itself, although nothing has
    // been stored yet.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("QVTFMessageMaximumFrameLength")), 64ll * 1024 * 1024);

    defaults.setInteger(100, QStringLiteral("QVTFMessageMaximumFrameLength"));
    // The timeout is kept in seconds and may be a fraction: 0.25 becomes 250 ms.
    defaults.setDouble(0.25, QStringLiteral("QVTFMessageInactivityTimeout"));
    TestService service;
    EXPECT_EQ(service.maximumFrameLength(), 100u);
    EXPECT_EQ(service.inactivityTimeout(), 250ms);
    service.startService();
    // Announces one byte more than the 100 just stored, which shows that the service applies the
    // stored limit.
    const RawExchange raw = rawExchange(service.chosenPort(), {frameHeader(101)});
    mirvo::Error error;
    // The reply is read with a limit of its own, 1 MiB, so the small one set for the service plays
    // no part here.
    const auto reply = qvtfMessageUsingEncyrptionKey(raw.reply, QString(), &error, 1 << 20);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->error().code(), QVTFMessagingCannotDecodeRawData);

    // Nonsense values fall back to the factory ones.
    defaults.setInteger(-5, QStringLiteral("QVTFMessageMaximumFrameLength"));
    // Neither a negative length nor text that is no number is usable, so both settings return to
    // 64 MiB and 60 seconds.
    defaults.setString(QStringLiteral("soon"), QStringLiteral("QVTFMessageInactivityTimeout"));
    EXPECT_EQ(qvtfMessageMaximumFrameLength(), 64ull * 1024 * 1024);
    EXPECT_EQ(qvtfMessageInactivityTimeout(), 60s);
}

TEST(MessageClientTest, NoAddressReportsCannotConnectLater)
{
    TestClient client(QHostAddress(), 0);
    client.sendMessage(QVTFMessage(12));
    // The failure is known at once but is reported from the event loop, so a caller is not called
    // back before sendMessage has returned.
    EXPECT_TRUE(client.replies.empty()) << "never from inside sendMessage";
    // The type is remembered even though nothing could be sent.
    EXPECT_EQ(client.lastSentMessageType(), 12);
    ASSERT_TRUE(spinUntil([&] { return !client.replies.empty(); }));
    spinFor(20);
    ASSERT_EQ(client.replies.size(), 1u);
    EXPECT_FALSE(client.replies[0].message);
    EXPECT_EQ(client.replies[0].error.domain(), QStringLiteral("NSURLErrorDomain"));
    EXPECT_EQ(client.replies[0].error.code(), QVTFMessagingCannotConnectToHost);

    // An unresolved service has no address either.
    QVTFNetService unresolved(QString(), QStringLiteral("_mirvotest._tcp."), QStringLiteral("x"), -1);
    TestClient fromService(unresolved);
    fromService.sendMessage(QVTFMessage(1));
    ASSERT_TRUE(spinUntil([&] { return !fromService.replies.empty(); }));
    EXPECT_EQ(fromService.replies[0].error.code(), QVTFMessagingCannotConnectToHost);
}

// A server that accepts and holds connections; the test writes the replies.
struct ManualServer
{
    QTcpServer server;
    // The pointers turn null when a socket is deleted, so a test can ask whether a connection
    // still exists before it answers.
    std::vector<QPointer<QTcpSocket>> connections;
    // Port 0 lets the system pick a free one, which tests read from serverPort(). The lambda holds
    // this, so the object has to stay where it was built.
    ManualServer()
    {
        EXPECT_TRUE(server.listen(kLoopback, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                connections.emplace_back(socket);
        });
    }
    // Needs a connection that has been accepted and still exists; at() throws for an index not
    // reached yet. disconnectFromHost sends the pending bytes before it closes, so the peer gets
    // the whole answer and then the end of the stream.
    void answer(std::size_t index, const QByteArray &bytes)
    {
        connections.at(index)->write(bytes);
        connections.at(index)->disconnectFromHost();
    }
};

TEST(MessageClientTest, SecondSendAbandonsTheFirstWithoutReport)
{
    ManualServer manual;
    TestClient client(kLoopback, manual.server.serverPort());
    client.sendMessage(QVTFMessage(1));
    ASSERT_TRUE(spinUntil([&] { return manual.connections.size() == 1; }));
    client.sendMessage(QVTFMessage(2));
    ASSERT_TRUE(spinUntil([&] { return manual.connections.size() == 2; }));
    // The abandoned socket may be gone by now. If it is still there, it gets an answer of type
    // 100, which must not reach the client's callback.
    if (manual.connections[0])
        manual.answer(0, qvtfDataForMessage(QVTFMessage(100), QString()));
    manual.answer(1, qvtfDataForMessage(QVTFMessage(200), QString()));
    ASSERT_TRUE(spinUntil([&] { return !client.replies.empty(); }));
    spinFor(50);
    ASSERT_EQ(client.replies.size(), 1u);
    ASSERT_TRUE(client.replies[0].message);
    EXPECT_EQ(client.replies[0].message->messageType(), 200);
}

TEST(MessageClientTest, SilentServiceTimesOutOnce)
{
    ManualServer manual;
    TestClient client(kLoopback, manual.server.serverPort());
    client.setInactivityTimeout(150ms);
    client.sendMessage(QVTFMessage(1));
    ASSERT_TRUE(spinUntil([&] { return !client.replies.empty(); }));
    // Twice the timeout, so a timer that fired again would add a second report.
    spinFor(300);
    ASSERT_EQ(client.replies.size(), 1u);
    EXPECT_EQ(client.replies[0].error.domain(), QStringLiteral("NSURLErrorDomain"));
    EXPECT_EQ(client.replies[0].error.code(), QVTFMessagingTimedOut);
}

TEST(MessageClientTest, BadRepliesAreReported)
{
    struct Case
    {
        const char *what;
        QByteArray reply;
        int code;
    };
    const QByteArray good = qvtfDataForMessage(QVTFMessage(7, sampleParameters()), QString());
    // Five ways for a reply to be unusable. The first four have the wrong size: too long for the
    // limit, longer than announced, cut short or missing. The last is a complete frame whose two
    // type bytes and ten archive bytes are all 'z', so its shape passes and the unarchiving fails,
    // giving the same code as a wrong key.
    const Case cases[] = {
        {"announces more than the limit", frameHeader(5000) + QByteArray(20, 'x'), QVTFMessagingCannotDecodeRawData},
        {"runs past its announced end", good + QByteArray("tail"), QVTFMessagingCannotDecodeRawData},
        {"ends early", good.left(good.size() - 3), QVTFMessagingCannotDecodeRawData},
        {"nothing at all", QByteArray(), QVTFMessagingCannotDecodeRawData},
        {"garbage archive", frameHeader(12) + QByteArray(12, 'z'), QVTFMessagingSecureConnectionFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ManualServer manual;
        TestClient client(kLoopback, manual.server.serverPort());
        client.setMaximumFrameLength(1000);
        client.sendMessage(QVTFMessage(1));
        // The connection has to be accepted before answer() can look it up.
        ASSERT_TRUE(spinUntil([&] { return manual.connections.size() == 1; }));
        manual.answer(0, c.reply);
        ASSERT_TRUE(spinUntil([&] { return !client.replies.empty(); }));
        spinFor(20);
        ASSERT_EQ(client.replies.size(), 1u);
        EXPECT_FALSE(client.replies[0].message);
        EXPECT_EQ(client.replies[0].error.domain(), QStringLiteral("NSURLErrorDomain"));
        EXPECT_EQ(client.replies[0].error.code(), c.code);
    }
}

TEST(MessageServiceTest, AdvertisingWithoutADaemonPublishesNothing)
{
    int avahiError = 0;
    // Probes for a daemon first, since with one present the service would be published and the
    // expectations below would not hold.
    if (qvtfNewAvahiClient(&avahiError))
        GTEST_SKIP() << "An Avahi daemon answers here; this case needs none.";
    TestService service;
    service.setAdvertised(true);
    service.startService();
    // The service lets go of its net service once publishing has failed, which makes this the sign
    // that the attempt is over.
    ASSERT_TRUE(spinUntil([&] { return service.netService() == nullptr; }));
    spinFor(50);
    // With advertising on, the start is reported after publication, so it is not reported here
    // although startService was called.
    EXPECT_EQ(service.started, 0);
    EXPECT_FALSE(service.isPublished());
    EXPECT_TRUE(service.namesInUse.isEmpty()) << "only a name collision asks for a new name";
}

// DNS-SD against a real avahi-daemon: run_dnssd_tests.sh starts one in a
// private network namespace and sets MIRVO_DNSSD_TEST.
class DnsSdTest : public ::testing::Test
{
protected:
    // A skip raised in SetUp keeps the test body from running, so without the variable no DNS-SD
    // test gets as far as starting a service.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("MIRVO_DNSSD_TEST"))
            GTEST_SKIP() << "DNS-SD needs the private avahi-daemon of run_dnssd_tests.sh (ctest "
                            "foundation_message_dnssd); Avahi is never started on this machine's own network.";
    }
};

// Drives the browser from its own callbacks: a service that is added is resolved at once, and
// resolving delivers a ready client. Names are recorded instead of service pointers, so the lists
// stay valid after a service has gone.
class RecordingDelegate : public QVTFMessageBrowserDelegate
{
public:
    void messageBrowserDidAddService(QVTFMessageBrowser *, QVTFNetService *service, bool) override
    {
        added << service->name();
        if (resolveOnAdd)
            service->resolve();
    }
    void messageBrowserDidRemoveService(QVTFMessageBrowser *, QVTFNetService *service, bool) override
    {
        removed << service->name();
    }
    void messageBrowserDidResolveClient(QVTFMessageBrowser *, std::unique_ptr<QVTFMessageClient> client,
                                        QVTFNetService *service, const mirvo::Error *error) override
    {
        EXPECT_EQ(error, nullptr);
        resolvedNames << service->name();
        // The delegate takes ownership, so a client lives until the delegate is destroyed,
        // whatever the browser does with the service.
        clients.push_back(std::move(client));
    }
    bool resolveOnAdd = true;
    QStringList added;
    QStringList removed;
    QStringList resolvedNames;
    std::vector<std::unique_ptr<QVTFMessageClient>> clients;
};

TEST_F(DnsSdTest, PublishBrowseResolveAndExchange)
{
    TestService service(QStringLiteral("Mirvo Desktop"));
    // The client will connect to the address found by resolving, which need not be the loopback
    // one, so the service listens on all IPv4 interfaces.
    service.setBindAddress(QHostAddress::AnyIPv4);
    service.setAdvertised(true);
    service.setEncyrptionKey(kKey);
    service.startService();
    // Publishing takes several turns of the event loop, so unlike in the loopback tests the start
    // has to be waited for.
    ASSERT_TRUE(spinUntil([&] { return service.started == 1; }));
    EXPECT_TRUE(service.isPublished());

    // Declared before the browser and so destroyed after it, which keeps the pointer given to
    // setDelegate valid for the browser's whole life.
    RecordingDelegate delegate;
    QVTFMessageBrowser browser(QStringLiteral("mirvotest"), QVTFMessageBrowser::clientClass<TestClient>());
    browser.setDelegate(&delegate);
    QList<int> inserted;
    QList<int> removedIndexes;
    QObject::connect(&browser, &QVTFMessageBrowser::servicesInserted, [&](int index) { inserted << index; });
    QObject::connect(&browser, &QVTFMessageBrowser::servicesRemoved, [&](int index) { removedIndexes << index; });
    browser.startBrowsing();
    browser.startBrowsing(); // no second search
    ASSERT_TRUE(spinUntil([&] { return !delegate.clients.empty(); }));
    EXPECT_TRUE(delegate.added.contains(QStringLiteral("Mirvo Desktop")));
    EXPECT_EQ(inserted.value(0), 0);
    ASSERT_FALSE(browser.services().isEmpty());
    EXPECT_EQ(browser.services().first()->name(), QStringLiteral("Mirvo Desktop"));
    EXPECT_EQ(browser.services().first()->port(), service.chosenPort());

    // The cast holds because the browser was given TestClient as the class to create. The delegate
    // keeps ownership.
    auto *client = static_cast<TestClient *>(delegate.clients.front().get());
    // The key is set by hand here; without it the service's enciphered reply could not be read.
    client->setEncyrptionKey(kKey);
    client->sendMessage(QVTFMessage(20, sampleParameters()));
    ASSERT_TRUE(spinUntil([&] { return !client->replies.empty(); }));
    ASSERT_TRUE(client->replies[0].message) << client->replies[0].error.code();
    EXPECT_EQ(client->replies[0].message->messageType(), 21);

    // Counted before the stop, because the list is empty afterwards and the number of removal
    // signals has to match what was in it.
    const int listed = int(browser.services().size());
    service.stopService();
    ASSERT_TRUE(spinUntil([&] { return service.stopped == 1; }));
    // The browser learns of the withdrawal through DNS-SD, so its list empties some time after the
    // service has stopped.
    ASSERT_TRUE(spinUntil([&] { return browser.services().isEmpty(); }));
    EXPECT_EQ(removedIndexes.size(), listed);
    EXPECT_TRUE(delegate.removed.contains(QStringLiteral("Mirvo Desktop")));
    browser.stopBrowsing();
    EXPECT_FALSE(browser.isBrowsing());
}

TEST_F(DnsSdTest, NameCollisionAsksForANewName)
{
    TestService first(QStringLiteral("Shared Name"));
    first.setAdvertised(true);
    first.startService();
    // The first service has to hold the name before the second asks for it, otherwise it would be
    // open which of them meets the collision.
    ASSERT_TRUE(spinUntil([&] { return first.started == 1; }));

    TestService second(QStringLiteral("Shared Name"));
    second.setAdvertised(true);
    second.renamer = [](const QString &name) { return name + QStringLiteral(" (2)"); };
    second.startService();
    ASSERT_TRUE(spinUntil([&] { return second.started == 1; }));
    // One entry means one question: "Shared Name (2)" was accepted, so the renamer was not asked
    // again.
    EXPECT_EQ(second.namesInUse, QStringList{QStringLiteral("Shared Name")});
    EXPECT_EQ(second.serviceName(), QStringLiteral("Shared Name (2)"));
    EXPECT_TRUE(second.isPublished());
}

TEST_F(DnsSdTest, NameCollisionWithoutANewNameLeavesTheServiceUnpublished)
{
    TestService first(QStringLiteral("Taken"));
    first.setAdvertised(true);
    first.startService();
    ASSERT_TRUE(spinUntil([&] { return first.started == 1; }));

    // Two ways of offering no new name: giving back the one that is taken, and giving a null
    // string. Both must end the attempt.
    const std::function<QString(const QString &)> answers[] = {
        [](const QString &name) { return name; },
        [](const QString &) { return QString(); },
    };
    for (const auto &answer : answers) {
        TestService second(QStringLiteral("Taken"));
        second.setAdvertised(true);
        second.renamer = answer;
        second.startService();
        ASSERT_TRUE(spinUntil([&] { return !second.namesInUse.isEmpty(); }));
        // Time enough for an unwanted second attempt to show, either as another question about the
        // name or as a late start.
        spinFor(1500);
        EXPECT_EQ(second.namesInUse.size(), 1);
        EXPECT_EQ(second.started, 0);
        EXPECT_FALSE(second.isPublished());
        // A failed renaming leaves the service's own name as it was.
        EXPECT_EQ(second.serviceName(), QStringLiteral("Taken"));
    }
}

} // namespace
