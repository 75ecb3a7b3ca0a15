// The WebDAV client against a real Apache on 127.0.0.1 (started by the
// tests), and against a canned server for replies Apache does not give.

#include "webdav/QVTFWebDAVOperation.h"
#include "webdav/QVTFAuthenticationChallenge.h"
#include "webdav/QVTFWebDAVOperationListParser.h"
#include "webdav/URLLoadingErrors.h"

#include "CannedHttpServer.h"
#include "LocalApacheServer.h"
#include "../../platform/tests/QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

using mirvo::testing::CannedHttpServer;
using mirvo::testing::LocalApacheServer;
using mirvo::testing::processEventsUntil;

namespace {

// Built once for all the tests below, so the error domain and the userInfo key can be compared
// with QString values directly.
const QString kDomain = QString::fromLatin1(kQVTFURLErrorDomain);
const QString kFailingURLKey = QString::fromLatin1(kQVTFURLErrorFailingURLStringErrorKey);

// Records every callback; answers challenges with the configured credential.
class Recorder : public QVTFWebDAVOperationDelegate
{
public:
    // The payload is stored before done() runs. done() appends to calls, which is what ends a
    // wait, and may run next, which can start another request. The rename, list and info callbacks
    // keep the same order.
    void getDidFinishWithData(QVTFWebDAVOperation &op, const QByteArray &bytes, const mirvo::Error &e) override
    {
        data = bytes;
        done(op, "get", e);
    }
    void putDidFinishWithError(QVTFWebDAVOperation &op, const mirvo::Error &e) override { done(op, "put", e); }
    void deleteDidFinishWithError(QVTFWebDAVOperation &op, const mirvo::Error &e) override { done(op, "delete", e); }
    void renameDidFinish(QVTFWebDAVOperation &op, const QUrl &from, const QUrl &to, const mirvo::Error &e) override
    {
        oldURL = from;
        newURL = to;
        done(op, "rename", e);
    }
    void createDirectoryDidFinishWithError(QVTFWebDAVOperation &op, const mirvo::Error &e) override
    {
        done(op, "mkcol", e);
    }
    void listDidFinishWithFileInfos(QVTFWebDAVOperation &op, const QList<QVTFRemoteFileInfo> &entries,
                                    const mirvo::Error &e) override
    {
        fileInfos = entries;
        done(op, "list", e);
    }
    void infoDidFinish(QVTFWebDAVOperation &op, const std::optional<QVTFRemoteFileInfo> &entry,
                       const mirvo::Error &e) override
    {
        info = entry;
        done(op, "info", e);
    }
    // Each challenge is recorded before it is decided, so refused ones show up in the lists too.
    // The return value tells the operation whether the challenge was answered, and is separate
    // from handing over a credential.
    bool didReceiveAuthenticationChallenge(QVTFWebDAVOperation &, QVTFAuthenticationChallenge &challenge) override
    {
        challengeFailureCounts.append(challenge.previousFailureCount());
        challengeUrls.append(challenge.url());
        challengeRealms.append(challenge.realm());
        // Like device sync: answer once, refuse a repeated challenge.
        if (!answerChallenges || challenge.previousFailureCount() > 0)
            return false;
        // With claimAnswered false the credential is supplied but the method still returns false,
        // which lets a test check that the return value decides.
        challenge.useCredential(user, password);
        return claimAnswered;
    }

    // Waits for the n-th callback in all.
    bool waitForCalls(int n) { return processEventsUntil([&] { return int(calls.size()) >= n; }, 30000); }

    // One entry per callback, never cleared. Waits therefore count from the recorder's creation,
    // not from the latest request.
    QStringList calls;
    // Holds the outcome of the latest callback only and is null after a success. The errors list
    // keeps every outcome, at the same index as its entry in calls.
    mirvo::Error error;
    QList<mirvo::Error> errors;
    // Written by the get callback alone, so it keeps the bytes of the last get while other kinds
    // of request finish. The fileInfos, info and URL fields likewise change only with their own
    // callback.
    QByteArray data;
    QList<QVTFRemoteFileInfo> fileInfos;
    std::optional<QVTFRemoteFileInfo> info;
    QUrl oldURL;
    QUrl newURL;
    bool answerChallenges = true;
    QString user = LocalApacheServer::user();
    QString password = LocalApacheServer::password();
    // The three challenge lists grow together, so one index describes one challenge. They stay
    // empty when the delegate was never asked.
    QList<int> challengeFailureCounts;
    QList<QUrl> challengeUrls;
    QStringList challengeRealms;
    bool claimAnswered = true;
    // Runs after each callback, to start the next request from it.
    std::function<void(QVTFWebDAVOperation &, const QString &)> next;

private:
    // Common end of every callback. The bookkeeping comes first and the hook last, because next
    // may issue a new request on the same operation and has to find this result already recorded.
    void done(QVTFWebDAVOperation &op, const char *kind, const mirvo::Error &e)
    {
        calls.append(QString::fromLatin1(kind));
        error = e;
        errors.append(e);
        if (next)
            next(op, QString::fromLatin1(kind));
    }
};

// One Apache per test process; ctest runs each test in its own process.
LocalApacheServer *sharedApache(QString *whyNot)
{
    // Function-local statics keep the server alive from the first test that needs it until the
    // process exits. A process that runs no Apache test never starts one.
    static std::unique_ptr<LocalApacheServer> server;
    static QString failure;
    static bool tried = false;
    // The start is attempted once only. After a failure the saved text is handed to every later
    // caller, so each of those tests skips with the same reason and does not try again.
    if (!tried) {
        tried = true;
        server = std::make_unique<LocalApacheServer>();
        if (!server->start(&failure))
            server.reset();
    }
    *whyNot = failure;
    // Null means that Apache could not be started. The pointer stays owned by the static, so
    // callers must not delete it.
    return server.get();
}

// Fixture for tests that talk to the shared Apache. Each test works in a folder of its own, so
// files left by one test cannot change the listings of another.
class WebDavApacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString whyNot;
        apache = sharedApache(&whyNot);
        // Skipping in SetUp also keeps the test body from running, so the tests can use apache
        // without a null check.
        if (!apache)
            GTEST_SKIP() << "Apache cannot run here: " << whyNot.toStdString();
        // The random part makes the folder unique on the shared server. The trailing slash belongs
        // to the value: tests append a file name directly, and as a URL it names the folder in the
        // form the listing tests rely on.
        folder = QStringLiteral("t-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/');
        ASSERT_TRUE(QDir(apache->davFolder()).mkdir(folder));
        // Grants read, write and execute to owner, user, group and others, so that a server
        // process under another account can create and remove files here.
        QFile::setPermissions(QDir(apache->davFolder()).filePath(folder), QFileDevice::Permissions(0x7777));
    }

    // Runs one request on a fresh operation and waits for its callback.
    template <typename Start>
    void run(const QUrl &url, Recorder &recorder, Start start)
    {
        // The operation lives only for this call. A test that needs its state afterwards, or
        // several requests on one operation, creates the operation itself.
        QVTFWebDAVOperation operation(url);
        operation.setDelegate(&recorder);
        // The recorder may have been used before, so the wait is for one callback more than it
        // already holds. If the assertion fails it leaves only this function, and the calling test
        // goes on with the recorder's earlier values.
        const int before = int(recorder.calls.size());
        start(operation);
        ASSERT_TRUE(recorder.waitForCalls(before + 1)) << "no callback for " << url.toString().toStdString();
        lastUrl = operation.url();
    }

    // The file-system view of what davUrl(folder + path) addresses over HTTP, used to check the
    // server's effect without going through the client.
    QString onDisk(const QString &path) const { return QDir(apache->davFolder()).filePath(folder + path); }

    LocalApacheServer *apache = nullptr;
    QString folder;
    QUrl lastUrl;
};

// Uses one URL for the whole life of a file: stored, read back, deleted, then missing for both get
// and delete.
TEST_F(WebDavApacheTest, PutGetDeleteRoundTrip)
{
    // The length is given because the literal holds a NUL, where a plain conversion would stop. 13
    // letters and a space-free line break make 14, the NUL is byte 15 and the last 10 make 25;
    // repeated 200 times that is 5000 bytes.
    const QByteArray payload = QByteArray("exchange file\n\0with a NUL", 25).repeated(200);
    const QUrl url = apache->davUrl(folder + QStringLiteral("1.sync"));
    Recorder recorder;
    run(url, recorder, [&](QVTFWebDAVOperation &op) { op.put(payload); });
    EXPECT_TRUE(recorder.error.isNull()) << recorder.error.localizedDescription().toStdString();
    // Reading the file from disk checks the upload on its own, so a put and a get that altered the
    // bytes in matching ways would not pass.
    QFile stored(onDisk(QStringLiteral("1.sync")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), payload);

    run(url, recorder, [](QVTFWebDAVOperation &op) { op.get(); });
    EXPECT_TRUE(recorder.error.isNull());
    EXPECT_EQ(recorder.data, payload);

    run(url, recorder, [](QVTFWebDAVOperation &op) { op.deleteResource(); });
    EXPECT_TRUE(recorder.error.isNull());
    EXPECT_FALSE(QFile::exists(onDisk(QStringLiteral("1.sync"))));

    // A missing file: -1100, the failing URL, and the server's page.
    run(url, recorder, [](QVTFWebDAVOperation &op) { op.get(); });
    EXPECT_EQ(recorder.error.domain(), kDomain);
    EXPECT_EQ(recorder.error.code(), -1100);
    EXPECT_EQ(recorder.error.userInfo().value(kFailingURLKey).toString(), url.toString());
    EXPECT_EQ(recorder.error.localizedDescription(), QStringLiteral("Not Found"));
    // The get callback delivers the reply's body together with the error, so the text of an error
    // page is not lost.
    EXPECT_TRUE(recorder.data.contains("Not Found")) << recorder.data.constData();

    run(url, recorder, [](QVTFWebDAVOperation &op) { op.deleteResource(); });
    EXPECT_EQ(recorder.error.code(), -1100);
    EXPECT_EQ(recorder.calls, (QStringList{"put", "get", "delete", "get", "delete"}));
}

TEST_F(WebDavApacheTest, ListsAFolder)
{
    Recorder recorder;
    run(apache->davUrl(folder + QStringLiteral("sub")), recorder, [](QVTFWebDAVOperation &op) { op.createDirectory(); });
    ASSERT_TRUE(recorder.error.isNull()) << recorder.error.localizedDescription().toStdString();
    EXPECT_TRUE(QFileInfo(onDisk(QStringLiteral("sub"))).isDir());
    // The names are chosen for the checks below: 9 and 10 tell numeric order from character order,
    // the spaces need escaping in a URL, and the accented letter needs UTF-8.
    const QStringList files = {QStringLiteral("file 10.txt"), QStringLiteral("file 9.txt"),
                               QString::fromUtf8("caf\u00e9.txt")};
    for (const QString &file : files) {
        QUrl url = apache->davUrl(folder);
        // setPath() takes the name in decoded form and QUrl does the escaping, so the space and
        // the accented letter can be passed as they are.
        url.setPath(url.path() + file);
        run(url, recorder, [](QVTFWebDAVOperation &op) { op.put("x"); });
        ASSERT_TRUE(recorder.error.isNull());
    }

    const QUrl folderUrl = apache->davUrl(folder);
    run(folderUrl, recorder, [](QVTFWebDAVOperation &op) { op.list(); });
    ASSERT_TRUE(recorder.error.isNull()) << recorder.error.localizedDescription().toStdString();
    QList<QVTFRemoteFileInfo> entries = recorder.fileInfos;
    // The server may list entries in any order. Sorting makes the comparison stable and also fixes
    // the indexes used further down, where entries[2] is "file 10.txt".
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return a.displayCompare(b) < 0; });
    QStringList names;
    for (const auto &entry : entries)
        names.append(entry.name());
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("caf\u00e9.txt"), QStringLiteral("file 9.txt"),
                                  QStringLiteral("file 10.txt"), QStringLiteral("sub")}));
    for (const auto &entry : entries) {
        EXPECT_EQ(entry.directory(), entry.name() == QStringLiteral("sub")) << entry.description().toStdString();
        EXPECT_TRUE(entry.creationDate().isValid()) << entry.description().toStdString();
        // Apache sends getlastmodified, never modificationdate.
        EXPECT_FALSE(entry.modificationDate().isValid());
        EXPECT_EQ(entry.url().host(), QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(entry.url().toString().startsWith(folderUrl.toString())) << entry.url().toString().toStdString();
    }
    // Checks the escaped form: the space in the name comes back as %20 in the entry's URL, while
    // name() above is decoded.
    EXPECT_EQ(entries[2].url().toString(QUrl::FullyEncoded), folderUrl.toString() + QStringLiteral("file%2010.txt"));

    // Without the trailing slash the folder's own entry does not match the
    // request and stays in the list.
    QUrl bare = folderUrl;
    // The folder's path ends in a slash, so dropping one character gives the same folder without
    // it.
    bare.setPath(bare.path().chopped(1));
    run(bare, recorder, [](QVTFWebDAVOperation &op) { op.list(); });
    ASSERT_TRUE(recorder.error.isNull());
    // The three files and "sub" make four; the folder's own entry is the fifth.
    EXPECT_EQ(recorder.fileInfos.size(), 5);

    // Unlike list, info must report the requested resource itself, so here the folder's own entry
    // is kept and becomes the result.
    run(folderUrl, recorder, [](QVTFWebDAVOperation &op) { op.info(); });
    ASSERT_TRUE(recorder.info.has_value());
    EXPECT_TRUE(recorder.info->directory());
    EXPECT_EQ(recorder.info->url(), folderUrl);

    QUrl fileUrl = folderUrl;
    fileUrl.setPath(fileUrl.path() + QStringLiteral("file 9.txt"));
    run(fileUrl, recorder, [](QVTFWebDAVOperation &op) { op.info(); });
    ASSERT_TRUE(recorder.info.has_value());
    EXPECT_FALSE(recorder.info->directory());
    EXPECT_EQ(recorder.info->name(), QStringLiteral("file 9.txt"));

    // A folder that exists already cannot be made again.
    run(apache->davUrl(folder + QStringLiteral("sub")), recorder, [](QVTFWebDAVOperation &op) { op.createDirectory(); });
    // The server answers 405 here. Like other failures apart from 404 it gets the general code -1,
    // so the description is what tells the cause.
    EXPECT_EQ(recorder.error.code(), -1);
    EXPECT_EQ(recorder.error.localizedDescription(), QStringLiteral("Method Not Allowed"));
}

// Drives one operation through a whole set-up from inside its own callbacks, so the operation has
// to accept a new request while it is still reporting the previous one.
TEST_F(WebDavApacheTest, DeviceSetUpChainsRequestsFromCallbacks)
{
    const QUrl url = apache->davUrl(folder + QStringLiteral("exchange/"));
    Recorder recorder;
    // The first info ends in 404 and leads to createDirectory, mkcol leads to a second info, and
    // that one leads to list. The 404 branch must come before the plain info branch, or the
    // missing folder would be listed instead of created. No branch matches list, which ends the
    // chain.
    recorder.next = [](QVTFWebDAVOperation &op, const QString &kind) {
        if (kind == QStringLiteral("info") && op.response().statusCode == 404)
            op.createDirectory();
        else if (kind == QStringLiteral("mkcol"))
            op.info();
        else if (kind == QStringLiteral("info"))
            op.list();
    };
    QVTFWebDAVOperation operation(url);
    operation.setDelegate(&recorder);
    operation.info();
    ASSERT_TRUE(recorder.waitForCalls(4));
    EXPECT_EQ(recorder.calls, (QStringList{"info", "mkcol", "info", "list"}));
    EXPECT_EQ(recorder.errors[0].code(), -1100);
    EXPECT_TRUE(recorder.errors[1].isNull());
    EXPECT_TRUE(recorder.errors[2].isNull());
    EXPECT_TRUE(recorder.errors[3].isNull());
    // The new folder is empty, and its own entry is left out because the request URL ends in a
    // slash like the server's href.
    EXPECT_TRUE(recorder.fileInfos.isEmpty());
    // The selector names the latest request, so after the chain it stands at List and not at the
    // Info it began with.
    EXPECT_EQ(operation.notiflySelector(), QVTFWebDAVOperation::Completion::List);
}

TEST_F(WebDavApacheTest, RenameFollowsTheServersLocation)
{
    Recorder recorder;
    const QUrl source = apache->davUrl(folder + QStringLiteral("a.sync"));
    run(source, recorder, [](QVTFWebDAVOperation &op) { op.put("A"); });
    run(apache->davUrl(folder + QStringLiteral("other")), recorder, [](QVTFWebDAVOperation &op) { op.createDirectory(); });
    ASSERT_TRUE(recorder.error.isNull());

    // The same operation serves all three renames, because each successful one moves its URL and
    // the next destination is resolved from there.
    QVTFWebDAVOperation operation(source);
    operation.setDelegate(&recorder);
    operation.rename(QStringLiteral("b.sync"));
    // The put and the mkcol above were callbacks one and two on this recorder, so the rename is
    // the third.
    ASSERT_TRUE(recorder.waitForCalls(3));
    EXPECT_TRUE(recorder.error.isNull()) << recorder.error.localizedDescription().toStdString();
    EXPECT_EQ(recorder.oldURL, source);
    EXPECT_EQ(recorder.newURL, apache->davUrl(folder + QStringLiteral("b.sync")));
    EXPECT_EQ(operation.url(), recorder.newURL);
    EXPECT_TRUE(QFile::exists(onDisk(QStringLiteral("b.sync"))));

    // An absolute destination moves it to another folder.
    const QUrl target = apache->davUrl(folder + QStringLiteral("other/c.sync"));
    operation.rename(target.toString());
    ASSERT_TRUE(recorder.waitForCalls(4));
    EXPECT_TRUE(recorder.error.isNull());
    EXPECT_EQ(operation.url(), target);
    EXPECT_TRUE(QFile::exists(onDisk(QStringLiteral("other/c.sync"))));

    // Onto an existing file: the server's default (overwrite) and no
    // Location, so the URL becomes empty.
    run(apache->davUrl(folder + QStringLiteral("d.sync")), recorder, [](QVTFWebDAVOperation &op) { op.put("D"); });
    // The operation now points at other/c.sync, so the relative name climbs one level and means
    // d.sync in the test's folder.
    operation.rename(QStringLiteral("../d.sync"));
    // Callback five belongs to the put of d.sync just above, which makes this rename the sixth.
    ASSERT_TRUE(recorder.waitForCalls(6));
    EXPECT_TRUE(recorder.error.isNull());
    EXPECT_TRUE(recorder.newURL.isEmpty());
    EXPECT_TRUE(operation.url().isEmpty());
    // The content "A" shows that the renamed file replaced the one holding "D", and that the
    // server did not merely report success.
    QFile moved(onDisk(QStringLiteral("d.sync")));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("A"));
}

TEST_F(WebDavApacheTest, CredentialsAreGivenOnlyWhenAskedAndOnlyToTheOrigin)
{
    const QUrl url = apache->davUrl(folder + QStringLiteral("secret.sync"));
    // A null password keeps the recorder's default, the correct one. The counts are the
    // previousFailureCount values expected at each challenge: {0, 1} means asked once, rejected
    // and asked again, while {0} means a single challenge.
    struct Case { const char *name; bool answer; bool claim; const char *password; int code; QList<int> counts; };
    const Case cases[] = {
        {"refused challenge", false, true, "", -1, {0}},
        {"credential given but the answer denied", true, false, nullptr, -1, {0}},
        {"wrong password, asked again once", true, true, "wrong", -1, {0, 1}},
        {"right password", true, true, nullptr, 0, {0}},
    };
    for (const Case &c : cases) {
        // A fresh recorder per case keeps the challenge lists from running together, since they
        // are never cleared.
        Recorder recorder;
        recorder.answerChallenges = c.answer;
        recorder.claimAnswered = c.claim;
        if (c.password)
            recorder.password = QString::fromLatin1(c.password);
        run(url, recorder, [](QVTFWebDAVOperation &op) { op.put("s"); });
        EXPECT_EQ(recorder.error.code(), c.code) << c.name;
        if (c.code == -1) {
            EXPECT_EQ(recorder.error.localizedDescription(), QStringLiteral("Unauthorized")) << c.name;
        }
        // With the wrong password the second challenge arrives with a count of 1. The recorder
        // refuses it, so the request ends as Unauthorized instead of looping.
        EXPECT_EQ(recorder.challengeFailureCounts, c.counts) << c.name;
        EXPECT_EQ(recorder.challengeRealms.value(0), QStringLiteral("Mirvo test folder")) << c.name;
        EXPECT_EQ(recorder.challengeUrls.value(0), url) << c.name;
    }

    // "/moved" sends the request to another port, which asks for credentials:
    // the delegate never hears of it.
    Recorder recorder;
    run(apache->url(QStringLiteral("/moved")), recorder, [](QVTFWebDAVOperation &op) { op.get(); });
    EXPECT_TRUE(recorder.challengeUrls.isEmpty());
    EXPECT_EQ(recorder.error.code(), -1);
    // The error names the URL that refused the request, which is the redirect's target and not the
    // address first asked for.
    EXPECT_EQ(recorder.error.userInfo().value(kFailingURLKey).toString(), apache->otherOriginDavUrl().toString());
}

// --- replies Apache does not give ------------------------------------------

TEST(WebDavStatus, MapsStatusesToErrors)
{
    // A null phrase marks a status that must count as success. The code is then 0 and is not
    // compared.
    struct Case { int status; int code; const char *phrase; };
    // The table covers both edges of the success range, 299 and 300. In it 404 alone has its own
    // code, and 499 and 599 get a general phrase for their class of status.
    const Case cases[] = {
        {200, 0, nullptr}, {207, 0, nullptr}, {299, 0, nullptr}, {300, -1, "Multiple Choices"},
        {301, -1, "Moved Permanently"}, {304, -1, "Not Modified"}, {401, -1, "Unauthorized"},
        {404, -1100, "Not Found"}, {409, -1, "Conflict"}, {423, -1, "Locked"},
        {500, -1, "Internal Server Error"}, {507, -1, "Insufficient Storage"}, {599, -1, "Server Error"},
        {499, -1, "Client Error"},
    };
    for (const Case &c : cases) {
        QVTFHTTPResponse response;
        response.statusCode = c.status;
        response.url = QUrl(QStringLiteral("https://dav.example.test/a%20b"));
        const mirvo::Error error = QVTFWebDAVOperation::errorForResponse(response);
        if (!c.phrase) {
            EXPECT_TRUE(error.isNull()) << c.status;
            continue;
        }
        EXPECT_EQ(error.domain(), kDomain) << c.status;
        EXPECT_EQ(error.code(), c.code) << c.status;
        EXPECT_EQ(error.localizedDescription(), QString::fromLatin1(c.phrase)) << c.status;
        // The escaped space has to stay escaped in the error's URL string. QUrl's default
        // toString() would turn %20 into a space.
        EXPECT_EQ(error.userInfo().value(kFailingURLKey).toString(), QStringLiteral("https://dav.example.test/a%20b"));
    }
}

TEST(WebDavStatus, EveryReplyWithAStatusIsChecked)
{
    // Statuses Qt does not count as failures (3xx without a Location) and
    // ones it does; the error comes from the status check either way.
    struct Case { int status; int code; };
    const Case cases[] = {{204, 0}, {299, 0}, {300, -1}, {301, -1}, {403, -1}, {404, -1100}, {502, -1}};
    for (const Case &c : cases) {
        // Each status gets its own server, which answers any request with it. A 204 is sent
        // without a body because HTTP allows none there.
        CannedHttpServer server([&](const QByteArray &) {
            return CannedHttpServer::response(c.status, "Whatever", c.status == 204 ? QByteArray() : "page");
        });
        ASSERT_TRUE(server.isListening());
        Recorder recorder;
        QVTFWebDAVOperation operation(server.url(QStringLiteral("/x")));
        operation.setDelegate(&recorder);
        operation.deleteResource();
        ASSERT_TRUE(recorder.waitForCalls(1)) << c.status;
        EXPECT_EQ(recorder.error.code(), c.code) << c.status;
        // The response stays available on the operation after failures as well as successes, which
        // is what lets a callback branch on the status.
        EXPECT_EQ(operation.response().statusCode, c.status);
    }
}

TEST(WebDavRequests, HaveTheExpectedForm)
{
    // Replies by method, with the least that lets each request succeed. The empty multistatus is a
    // valid document, so list and info both finish without an error although there is no entry to
    // report.
    CannedHttpServer server([](const QByteArray &request) {
        if (request.startsWith("MOVE"))
            return CannedHttpServer::response(201, "Created", {}, {{"Location", "/folder/moved.sync"}});
        if (request.startsWith("PROPFIND"))
            return CannedHttpServer::response(207, "Multi-Status",
                                              "<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\"/>");
        return CannedHttpServer::response(200, "OK");
    });
    ASSERT_TRUE(server.isListening());
    Recorder recorder;
    QVTFWebDAVOperation operation(server.url(QStringLiteral("/folder/file.sync")));
    operation.setDelegate(&recorder);
    // Each request is awaited before the next is sent, so the server's list of requests has the
    // same order as these calls and can be checked by index.
    operation.put("12345");
    ASSERT_TRUE(recorder.waitForCalls(1));
    operation.list();
    ASSERT_TRUE(recorder.waitForCalls(2));
    operation.info();
    ASSERT_TRUE(recorder.waitForCalls(3));
    operation.get();
    ASSERT_TRUE(recorder.waitForCalls(4));
    operation.createDirectory();
    ASSERT_TRUE(recorder.waitForCalls(5));
    operation.rename(QStringLiteral("sub/new name.sync"));
    ASSERT_TRUE(recorder.waitForCalls(6));
    operation.deleteResource();
    ASSERT_TRUE(recorder.waitForCalls(7));
    for (const mirvo::Error &error : std::as_const(recorder.errors))
        EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();

    const QList<QByteArray> &requests = server.requests();
    ASSERT_EQ(requests.size(), 7);
    // The last line differs in its path: the MOVE reply's Location changed the operation's URL, so
    // DELETE goes to moved.sync.
    const QByteArray firstLines[] = {"PUT /folder/file.sync", "PROPFIND /folder/file.sync", "PROPFIND /folder/file.sync",
                                     "GET /folder/file.sync", "MKCOL /folder/file.sync", "MOVE /folder/file.sync",
                                     "DELETE /folder/moved.sync"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(requests[i].startsWith(firstLines[i] + " HTTP/1.1")) << requests[i].constData();
        // The client sends no Overwrite header, which leaves the choice to the protocol's default.
        // A null value means the header is absent, not merely empty.
        EXPECT_TRUE(CannedHttpServer::header(requests[i], "Overwrite").isNull()) << requests[i].constData();
    }
    EXPECT_EQ(CannedHttpServer::header(requests[0], "Content-Type"), "application/octet-stream");
    EXPECT_EQ(CannedHttpServer::header(requests[0], "Content-Length"), "5");
    EXPECT_EQ(CannedHttpServer::body(requests[0]), "12345");
    const QByteArray propfindBody = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                                    "<D:propfind xmlns:D=\"DAV:\"><D:allprop/></D:propfind>";
    // The declaration with its line break takes 40 bytes and the propfind element 52. This ties
    // the text to the Content-Length of 92 checked below; a change to the body must change both.
    EXPECT_EQ(propfindBody.size(), 92);
    for (int i : {1, 2}) {
        // Request 1 is list, which needs the folder and its direct members; request 2 is info,
        // which asks about the resource alone.
        EXPECT_EQ(CannedHttpServer::header(requests[i], "Depth"), i == 1 ? "1" : "0");
        EXPECT_EQ(CannedHttpServer::header(requests[i], "Content-Type"), "application/xml");
        EXPECT_EQ(CannedHttpServer::header(requests[i], "Content-Length"), "92");
        EXPECT_EQ(CannedHttpServer::body(requests[i]), propfindBody);
    }
    // The header carries an absolute URL: the relative name is resolved against /folder/file.sync,
    // and its space is escaped.
    EXPECT_EQ(CannedHttpServer::header(requests[5], "Destination"),
              server.url(QStringLiteral("/folder/sub/new%20name.sync")).toEncoded());
    // A relative Location is taken against the old URL.
    EXPECT_EQ(recorder.newURL, server.url(QStringLiteral("/folder/moved.sync")));

    // A depth of 7 is sent as "infinity", since the protocol knows only 0, 1 and infinity.
    EXPECT_EQ(QVTFWebDAVOperation(QUrl()).propFindRequestWithDepth(7).request.rawHeader("Depth"), "infinity");
    const QVTFWebDAVRequest base = operation.request();
    // The default time-out in milliseconds, which is two minutes. setTimeoutInterval() replaces
    // it, as the transport test does.
    EXPECT_EQ(base.request.transferTimeout(), 120000);
    // Redirects are followed, except from https down to http. The cache setting below makes each
    // request go to the server, so a get or list cannot return an older stored reply.
    EXPECT_EQ(base.request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              int(QNetworkRequest::NoLessSafeRedirectPolicy));
    EXPECT_EQ(base.request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
              int(QNetworkRequest::AlwaysNetwork));
}

TEST(WebDavReplies, ARequestOutlivesItsOperation)
{
    // Declared before the server because the server's handler writes to it through a reference.
    bool answered = false;
    CannedHttpServer server([&](const QByteArray &) {
        answered = true;
        return CannedHttpServer::response(201, "Created");
    });
    Recorder recorder;
    {
        // The block ends before any events are processed, so the operation is destroyed while its
        // request has only been started. The recorder lives on and would notice a late callback.
        QVTFWebDAVOperation operation(server.url(QStringLiteral("/orphan.sync")));
        operation.setDelegate(&recorder);
        operation.put("orphan");
    }
    ASSERT_TRUE(processEventsUntil([&] { return answered; }));
    EXPECT_EQ(CannedHttpServer::body(server.requests().first()), QByteArray("orphan"));
    // Let the reply arrive; nobody hears of it.
    processEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST(WebDavReplies, ErrorPagesAndMissingLocations)
{
    CannedHttpServer server([](const QByteArray &request) {
        if (request.startsWith("MOVE"))
            return CannedHttpServer::response(204, "No Content");
        // The server's own reason phrase differs from the standard one on purpose of the check
        // below: the error text must come from the status code.
        return CannedHttpServer::response(503, "Busy", "come back later");
    });
    Recorder recorder;
    QVTFWebDAVOperation operation(server.url(QStringLiteral("/f")));
    operation.setDelegate(&recorder);
    operation.get();
    ASSERT_TRUE(recorder.waitForCalls(1));
    EXPECT_EQ(recorder.error.code(), -1);
    EXPECT_EQ(recorder.error.localizedDescription(), QStringLiteral("Service Unavailable"));
    // The body reaches both the delegate and the operation's data(), even though the request
    // failed.
    EXPECT_EQ(recorder.data, QByteArray("come back later"));
    EXPECT_EQ(operation.data(), QByteArray("come back later"));

    operation.rename(QStringLiteral("g"));
    ASSERT_TRUE(recorder.waitForCalls(2));
    EXPECT_TRUE(recorder.error.isNull());
    // The old URL is still reported in full, although the operation's own URL is empty by now. A
    // caller that wants to retry has to take the address from here.
    EXPECT_EQ(recorder.oldURL, server.url(QStringLiteral("/f")));
    EXPECT_TRUE(recorder.newURL.isEmpty());
    EXPECT_TRUE(operation.url().isEmpty());
    // The page from the earlier get must not linger: a new request clears the data, and a reply
    // without a body leaves it null.
    EXPECT_TRUE(operation.data().isNull()) << "no body, no data";
}

TEST(WebDavReplies, TransportFailuresKeepTheirCodes)
{
    // Listening on port 0 makes the system pick a free port. The probe closes at the end of the
    // block, so a connection to that number is then refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    CannedHttpServer hangsUp([](const QByteArray &) { return CannedHttpServer::closeWithoutReply(); });
    CannedHttpServer silent([](const QByteArray &) { return CannedHttpServer::withhold(); });
    // A reply that stops halfway through its body.
    CannedHttpServer truncated([](const QByteArray &) {
        // The header promises 100 bytes but only the 9 of "only part" follow, so the reply fails
        // although its status is 200.
        return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
    });

    struct Case { const char *name; QUrl url; int code; };
    const Case cases[] = {
        {"refused", QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)), -1004},
        {"closed without a reply", hangsUp.url(QStringLiteral("/x")), -1005},
        {"no answer within the time-out", silent.url(QStringLiteral("/x")), -1001},
        {"body cut short", truncated.url(QStringLiteral("/x")), -1005},
    };
    for (const Case &c : cases) {
        Recorder recorder;
        QVTFWebDAVOperation operation(c.url);
        operation.setDelegate(&recorder);
        // Set before get() so that it applies to this request. Half a second keeps the silent
        // server's case short.
        operation.setTimeoutInterval(std::chrono::milliseconds(500));
        operation.get();
        ASSERT_TRUE(recorder.waitForCalls(1)) << c.name;
        // Keeps processing events a little longer, so that a second callback for the same failure
        // would be counted by the next check.
        processEventsUntil([] { return false; }, 50);
        EXPECT_EQ(recorder.calls.size(), 1) << c.name;
        EXPECT_EQ(recorder.error.domain(), kDomain) << c.name;
        EXPECT_EQ(recorder.error.code(), c.code) << c.name << ": " << recorder.error.localizedDescription().toStdString();
        EXPECT_EQ(recorder.error.userInfo().value(kFailingURLKey).toString(), c.url.toString()) << c.name;
    }

    struct Mapping { QNetworkReply::NetworkError error; int code; };
    // A transfer time-out in Qt can surface as a cancelled operation, so that error shares -1001
    // with TimeoutError. The last pair shows the general code for an error without a more exact
    // match.
    const Mapping mappings[] = {
        {QNetworkReply::HostNotFoundError, -1003}, {QNetworkReply::ConnectionRefusedError, -1004},
        {QNetworkReply::RemoteHostClosedError, -1005}, {QNetworkReply::TimeoutError, -1001},
        {QNetworkReply::OperationCanceledError, -1001}, {QNetworkReply::SslHandshakeFailedError, -1200},
        {QNetworkReply::TooManyRedirectsError, -1007}, {QNetworkReply::UnknownNetworkError, -1},
    };
    for (const Mapping &m : mappings)
        EXPECT_EQ(qvtfURLErrorCodeForNetworkError(m.error), m.code) << int(m.error);
}

// --- listing replies -----------------------------------------------------------

TEST(WebDavListing, ReadsOnlyTheDocumentedProperties)
{
    // The four responses vary the prefix, the default namespace and the form of href. The first is
    // the requested folder itself, the second a file with both dates, the third an absolute URL on
    // another host, and the fourth a near miss for a collection.
    const QByteArray reply = R"(<?xml version="1.0" encoding="utf-8"?>
<lp:multistatus xmlns:lp="DAV:" xmlns:x="urn:other">
 <lp:response>
  <lp:href>/dav/folder/</lp:href>
  <lp:propstat><lp:prop><lp:resourcetype><lp:collection/></lp:resourcetype></lp:prop></lp:propstat>
 </lp:response>
 <response xmlns="DAV:">
  <href>/dav/folder/file%2010.sync</href>
  <propstat><prop>
   <creationdate>2012-05-01T10:00:00+0200</creationdate>
   <modificationdate>2012-05-02T08:30:00Z</modificationdate>
   <getlastmodified>Wed, 02 May 2012 09:00:00 GMT</getlastmodified>
   <resourcetype/>
  </prop></propstat>
 </response>
 <lp:response>
  <lp:href>http://elsewhere.example.test/other/sub/</lp:href>
  <lp:propstat><lp:prop><lp:resourcetype><lp:collection/></lp:resourcetype>
   <x:creationdate>not a date</x:creationdate></lp:prop></lp:propstat>
 </lp:response>
 <lp:response>
  <lp:href>/dav/folder/Collection.txt</lp:href>
  <lp:propstat><lp:prop><lp:resourcetype><x:Collection/></lp:resourcetype></lp:prop></lp:propstat>
 </lp:response>
</lp:multistatus>)";
    const QUrl folder(QStringLiteral("https://dav.example.test/dav/folder/"));
    mirvo::Error error;
    // The false leaves out the entry that matches the folder's URL, so four responses give three
    // entries.
    const auto entries = QVTFWebDAVOperation::processPropFindXML(reply, folder, false, &error);
    ASSERT_TRUE(entries.has_value()) << error.localizedDescription().toStdString();
    ASSERT_EQ(entries->size(), 3);

    const QVTFRemoteFileInfo &file = entries->at(0);
    EXPECT_FALSE(file.directory());
    EXPECT_EQ(file.name(), QStringLiteral("file 10.sync"));
    EXPECT_EQ(file.url(), QUrl(QStringLiteral("https://dav.example.test/dav/folder/file%2010.sync")));
    // The reply says 10:00 at two hours ahead of UTC, which is 08:00 UTC.
    EXPECT_EQ(file.creationDate(), QDateTime(QDate(2012, 5, 1), QTime(8, 0), QTimeZone::utc()));
    // The value is 08:30 from modificationdate. getlastmodified says 09:00 in the same entry, so
    // the check would fail if that property were read instead.
    EXPECT_EQ(file.modificationDate(), QDateTime(QDate(2012, 5, 2), QTime(8, 30), QTimeZone::utc()));
    EXPECT_EQ(file.description(), QStringLiteral("d:N n:\"file 10.sync\" c:2012-05-01 08:00:00 +0000 "
                                                 "m:2012-05-02 08:30:00 +0000 "
                                                 "url:https://dav.example.test/dav/folder/file%2010.sync"));

    const QVTFRemoteFileInfo &elsewhere = entries->at(1);
    EXPECT_TRUE(elsewhere.directory());
    EXPECT_EQ(elsewhere.name(), QStringLiteral("sub"));
    // An absolute href keeps its own scheme and host; only relative ones are resolved against the
    // requested folder.
    EXPECT_EQ(elsewhere.url(), QUrl(QStringLiteral("http://elsewhere.example.test/other/sub/")));
    // Any element named creationdate counts, whatever its namespace; text
    // that is no date leaves the date empty.
    EXPECT_FALSE(elsewhere.creationDate().isValid());

    // Names are compared exactly: "Collection" is not "collection".
    EXPECT_FALSE(entries->at(2).directory());
    EXPECT_EQ(entries->at(2).description(),
              QStringLiteral("d:N n:\"Collection.txt\" c:(null) m:(null) url:https://dav.example.test/dav/folder/Collection.txt"));

    // With the folder itself, the last entry is what info reports.
    const auto withSelf = QVTFWebDAVOperation::processPropFindXML(reply, folder, true, nullptr);
    ASSERT_TRUE(withSelf.has_value());
    EXPECT_EQ(withSelf->size(), 4);
    EXPECT_TRUE(withSelf->first().directory());
    // The name comes from the href with its trailing slash dropped, so a folder does not end up
    // with an empty name.
    EXPECT_EQ(withSelf->first().name(), QStringLiteral("folder"));
}

TEST(WebDavListing, BrokenRepliesGiveTheParserError)
{
    struct Case { const char *name; QByteArray reply; int code; };
    // In the last case each entity repeats the one before ten times: a is 10 characters, b 100,
    // and so on up to f with a million. The href uses f ten times, which would make ten million
    // characters, and the parse has to end in an error.
    const Case cases[] = {
        {"empty", QByteArray(), 4},
        {"plain text", "Service Unavailable", 4},
        {"cut short", "<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\"><response><href>/a", 5},
        {"mismatched tags", "<multistatus><response></multistatus>", 1},
        {"entity bomb", "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                        "<m><response><href>&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;</href></response></m>", 1},
    };
    for (const Case &c : cases) {
        mirvo::Error error;
        const auto entries = QVTFWebDAVOperation::processPropFindXML(c.reply, QUrl(QStringLiteral("http://h/")), false, &error);
        // A failed parse gives no value at all, which callers can tell apart from the empty list
        // of a folder without entries.
        EXPECT_FALSE(entries.has_value()) << c.name;
        EXPECT_EQ(error.domain(), QString::fromLatin1(QVTFWebDAVOperation::kXMLParserErrorDomain)) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name << ": " << error.localizedDescription().toStdString();
    }
    // A document without responses is a listing without entries.
    const auto none = QVTFWebDAVOperation::processPropFindXML("<multistatus xmlns=\"DAV:\"/>", QUrl(), false, nullptr);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
}

TEST(WebDavListing, NamesFromHrefs)
{
    struct Case { const char *href; const char *name; };
    // The name is the last path segment, taken before decoding: %2F does not split "x/y", and %25
    // becomes a plain percent sign. Trailing slashes are dropped first, except that a lone "/"
    // stays as it is.
    const Case cases[] = {
        {"/dav/a%20b.txt", "a b.txt"},
        {"/dav/folder/", "folder"},
        {"/dav/folder//", "folder"},
        {"/dav/caf%C3%A9", "caf\u00e9"},
        {"http://host/dav/x%2Fy", "x/y"},
        {"plain", "plain"},
        {"/", "/"},
        {"/dav/100%25", "100%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTFWebDAVOperationListParser::nameFromHref(QString::fromUtf8(c.href)), QString::fromUtf8(c.name)) << c.href;
    // The byte FF cannot occur in UTF-8, so the decoding fails and the result is a null string
    // rather than a name with replacement characters.
    EXPECT_TRUE(QVTFWebDAVOperationListParser::nameFromHref(QStringLiteral("/dav/bad%FF")).isNull());
}

TEST(WebDavListing, DisplayOrder)
{
    struct Case { const char *a; const char *b; int order; };
    // Runs of digits compare by value, so 9 comes before 10. Equal values such as 01 and 1 still
    // get a fixed order, and swapping the two flips the sign. Upper case sorts before lower case,
    // as "B" before "a" shows.
    const Case cases[] = {
        {"file 9", "file 10", -1}, {"file 10", "file 9", 1}, {"10.sync", "9.sync", 1},
        {"a", "a", 0}, {"file01", "file1", -1}, {"file1", "file01", 1},
        {"B", "a", -1}, {"abc", "ab", 1}, {"x2y10", "x2y9", 1}, {"", "a", -1},
    };
    for (const Case &c : cases) {
        QVTFRemoteFileInfo a;
        // Only the name is set, so the result depends on nothing else. The comparison is against
        // exactly -1, 0 or 1, not just the sign.
        a.setName(QString::fromUtf8(c.a));
        QVTFRemoteFileInfo b;
        b.setName(QString::fromUtf8(c.b));
        EXPECT_EQ(a.displayCompare(b), c.order) << c.a << " vs " << c.b;
    }
}

} // namespace
