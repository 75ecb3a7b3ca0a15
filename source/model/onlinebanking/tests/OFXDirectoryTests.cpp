/*
 * Drives the OFX directory client against a local TLS server that answers from an in-memory map,
 * and checks what reaches the delegate and what the server was asked. A fixture test fills the map
 * by request path, starts a fetch, then pumps the Qt event loop until the recording delegate holds
 * lists or an error. The recorded results are then compared with the server's own request log,
 * which shows order, repeats and whether a credential was sent. The last two tests fetch nothing:
 * one checks how settings and password pass between user defaults and a memory keychain, the other
 * how guids become addresses.
 */
#include "onlinebanking/directory/QVTOFXAvailableServers.h"

#include "TlsCannedServer.h"

#include "defaults/UserDefaults.h"
#include "keychain/QVTFMemoryKeychainBackend.h"
#include "keychain/QVTKeychain.h"
#include "webdav/URLLoadingErrors.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

using mirvo::Error;
using mirvo::testing::TlsCannedServer;
using mirvo::testing::TlsTestCertificates;

namespace {

// Runs the event loop in slices of up to 20 ms until the condition holds or the time is up.
// Network replies need this loop to be handled, so a plain sleep would see nothing arrive.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more so that a condition met in the very last slice still counts as success.
    return done();
}

// Values go in unescaped, so a caller must pass text that is already valid markup. The type is a
// string, which lets tests send non-numbers such as "web" or a padded " 2".
QByteArray prov(const char *name, const char *guid, const char *type)
{
    return QByteArray("<prov><name>") + name + "</name><guid>" + guid + "</guid><type>" + type + "</type></prov>";
}

QByteArray list(const QList<QByteArray> &records)
{
    return "<?xml version=\"1.0\"?>\n<institutions>\n" + records.join("\n") + "\n</institutions>\n";
}

const QByteArray kUser = "dir-user";
// Holds an ampersand and a colon on purpose. Basic authentication splits at the first colon, so
// one inside the password has to survive, while the user name must have none.
const QByteArray kPassword = "s3cr&t:pw";

// The directory's server: basic authentication, then the file its path names.
class DirectoryServer
{
public:
    // Keyed by the path as the request carries it, still percent-encoded. A file whose name needs
    // escaping must be inserted under its escaped form.
    QHash<QByteArray, QByteArray> files;
    // The whole header value, compared byte for byte. Tests replace it to make the server accept
    // another password, or none that a client would send.
    QByteArray acceptedAuthorization = "Basic " + (kUser + ':' + kPassword).toBase64();

    // The handler keeps a pointer to this object and reads the members at each request, so tests
    // may change files between fetches. The object must stay where it was built.
    DirectoryServer()
        : server([this](const QByteArray &request) { return answer(request); })
    {
    }

    TlsCannedServer::Answer answer(const QByteArray &request)
    {
        // Checked before the path is looked up, so a request without a valid credential gets 401
        // even for a path that has no file. A 404 therefore implies that the credential was
        // accepted.
        if (TlsCannedServer::header(request, "Authorization") != acceptedAuthorization)
            return TlsCannedServer::reply(
                TlsCannedServer::response(401, "Unauthorized", "no", {{"WWW-Authenticate", "Basic realm=\"fis\""}}));
        const QByteArray path = TlsCannedServer::path(request);
        if (!files.contains(path))
            return TlsCannedServer::reply(TlsCannedServer::response(404, "Not Found", "<html>gone</html>"));
        return TlsCannedServer::reply(
            TlsCannedServer::response(200, "OK", files.value(path), {{"Content-Type", "text/xml"}}));
    }

    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const QByteArray &request : server.requests())
            out.append(TlsCannedServer::path(request));
        return out;
    }
    // Counts requests that carried any Authorization header, right or wrong, so a rejected
    // password offered twice would give 2.
    int credentialsSent() const
    {
        int count = 0;
        for (const QByteArray &request : server.requests())
            count += TlsCannedServer::header(request, "Authorization").isEmpty() ? 0 : 1;
        return count;
    }

    // Declared last, so it is built after the map and the accepted value that its handler reads,
    // and destroyed before them.
    TlsCannedServer server;
};

// Keeps the arguments of each callback in arrival order for later comparison. The directory is
// given its plain address, so a recorder has to be declared before the directory that reports to
// it.
class RecordingDelegate : public QVTOFXServerInfoDelegate
{
public:
    void downloadingDataOfLength(QVTOFXAvailableServers &, qint64 length) override { lengths.append(length); }
    void didLoadFinancialInstitutions(QVTOFXAvailableServers &directory, const QList<QVariantMap> &records) override
    {
        delivered.append(records);
        // Read inside the callback, not afterwards, to show that the counter already includes the
        // list being delivered: 1 during the first delivery, not 0.
        countsSeen.append(directory.numberOfDownloadedFiles());
    }
    void connectionDidFailWithError(QVTOFXAvailableServers &, const Error &error) override { errors.append(error); }
    void didGetFinancialInsitutionInfo(QVTOFXServerInfo &, const QVariantMap &fields) override
    {
        details.append(fields);
    }

    QList<qint64> lengths;
    QList<QList<QVariantMap>> delivered;
    QList<qint64> countsSeen;
    QList<Error> errors;
    QList<QVariantMap> details;
};

// A record without a name yields an empty string instead of being skipped, so the result keeps one
// entry per record and positions still match.
QStringList names(const QList<QVariantMap> &records)
{
    QStringList out;
    for (const QVariantMap &record : records)
        out.append(record.value(QStringLiteral("name")).toString());
    return out;
}

// GoogleTest builds a new fixture for each test, so the file map, the request log and the recorded
// callbacks start empty every time.
class OFXDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without
        // certificates or a listening server.
        ASSERT_TRUE(TlsTestCertificates::shared().isValid()) << "openssl made no test certificates";
        trust = TlsTestCertificates::shared().trust();
        ASSERT_TRUE(server.server.isListening());
    }

    QVTOFXDirectoryConfiguration configuration(const QByteArray &password = kPassword) const
    {
        return {server.server.url(QStringLiteral("/")), QString::fromLatin1(kUser), QString::fromLatin1(password)};
    }

    // Held as a member so that it lasts for the whole test, and declared first so that it goes
    // only after the server has been destroyed.
    std::unique_ptr<TlsTestCertificates::TrustGuard> trust;
    DirectoryServer server;
    RecordingDelegate delegate;
};

// Types 1 and 2 are kept, while 0, 3 and the text "web" are dropped. A guid already delivered is
// dropped from later lists even under another name, as "First Bank Card" with g1 shows.
TEST_F(OFXDirectoryTest, ListsArriveInOrderWithOnlyDirectConnectInstitutionsOnce)
{
    server.files.insert(
        "/mirvo/fis/bank.xml",
        list({prov("Zero Bank", "g0", "0"), prov("First Bank", "g1", "1"), prov("Second Bank", "g2", "2"),
              prov("Third Bank", "g3", "3"), prov("Text Type", "gx", "web")}));
    // The leading space is deliberate: " 2" must still be read as the number 2, which is checked
    // on the merged list below.
    server.files.insert("/mirvo/fis/brokerage.xml", list({prov("Broker", "b1", " 2")}));
    server.files.insert("/mirvo/fis/creditcard.xml",
                        list({prov("First Bank Card", "g1", "1"), prov("Card Co", "c1", "1")}));

    QVTOFXAvailableServers directory(configuration());
    directory.setDelegate(&delegate);
    directory.getFinancialInstitutionInfo();
    // The wait also ends on an error, so a failed fetch is reported at once with its description
    // instead of after the full timeout.
    ASSERT_TRUE(waitFor([&] { return delegate.delivered.size() == 3 || !delegate.errors.isEmpty(); }));
    ASSERT_TRUE(delegate.errors.isEmpty()) << delegate.errors.first().localizedDescription().toStdString();

    EXPECT_EQ(names(delegate.delivered.at(0)), (QStringList {"First Bank", "Second Bank"}));
    EXPECT_EQ(names(delegate.delivered.at(1)), QStringList {"Broker"});
    EXPECT_EQ(names(delegate.delivered.at(2)), QStringList {"Card Co"}); // g1 came with the bank list
    EXPECT_EQ(delegate.countsSeen, (QList<qint64> {1, 2, 3}));
    EXPECT_EQ(names(directory.financialInstitutions()),
              (QStringList {"First Bank", "Second Bank", "Broker", "Card Co"}));
    for (const QVariantMap &record : directory.financialInstitutions()) {
        EXPECT_EQ(record.value(QStringLiteral("supportsOFX")), QVariant(true));
        // The type must be stored as an integer and not as the text from the file, since readers
        // compare it as a number.
        EXPECT_EQ(record.value(QStringLiteral("type")).metaType().id(), QMetaType::LongLong);
    }
    EXPECT_EQ(directory.financialInstitutions().at(2).value(QStringLiteral("type")).toLongLong(), 2);

    // Every file asked once with the credential, after one challenge each.
    QList<QByteArray> answered;
    for (const QByteArray &request : server.server.requests())
        if (!TlsCannedServer::header(request, "Authorization").isEmpty())
            answered.append(TlsCannedServer::path(request));
    EXPECT_EQ(answered,
              (QList<QByteArray> {"/mirvo/fis/bank.xml", "/mirvo/fis/brokerage.xml", "/mirvo/fis/creditcard.xml"}));
    EXPECT_FALSE(directory.fetchingDataFromURL());
}

// With the flag set, types 0, 3 and "web" are delivered too, and supportsOFX tells them apart from
// type 1. An empty prov element gives no record, and an element outside prov must not leak into
// one.
TEST_F(OFXDirectoryTest, AllInstitutionsWhenAskedWithTheirDirectConnectFlag)
{
    server.files.insert("/mirvo/fis/bank.xml",
                        list({prov("Zero", "g0", "0"), prov("One", "g1", "1"), prov("Three", "g3", "3"),
                              prov("Text", "gx", "web"), "<prov></prov>", "<note>outside</note>"}));
    QVTOFXAvailableServers directory(configuration());
    directory.setDelegate(&delegate);
    directory.setIncludeNonOFXFIs(true);
    directory.getBankingFinancialInstitutions();
    ASSERT_TRUE(waitFor([&] { return !delegate.delivered.isEmpty() || !delegate.errors.isEmpty(); }));
    ASSERT_EQ(delegate.delivered.size(), 1);
    const QList<QVariantMap> &records = delegate.delivered.first();
    ASSERT_EQ(names(records), (QStringList {"Zero", "One", "Three", "Text"}));
    const bool expected[] = {false, true, false, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(records.at(i).value(QStringLiteral("supportsOFX")).toBool(), expected[i]) << i;
    // Text that is no number is stored as 0, so type 0 alone doesn't show what the file said.
    EXPECT_EQ(records.at(3).value(QStringLiteral("type")).toLongLong(), 0);
    EXPECT_FALSE(records.first().contains(QStringLiteral("note")));
}

// The sample has a bare ampersand, an unclosed b element and no closing institutions tag. Strict
// XML parsing would reject all of it, yet both institutions must come through.
TEST_F(OFXDirectoryTest, MalformedListIsTidiedBeforeItIsRead)
{
    server.files.insert("/mirvo/fis/bank.xml",
                        "<institutions><prov><name>AT&T Credit Union</name><guid>g1</guid><type>1</type></prov>"
                        "<prov><name>Open <b>Bank</name><guid>g2</guid><type>2</type>");
    QVTOFXAvailableServers directory(configuration());
    directory.setDelegate(&delegate);
    directory.getBankingFinancialInstitutions();
    ASSERT_TRUE(waitFor([&] { return !delegate.delivered.isEmpty() || !delegate.errors.isEmpty(); }));
    ASSERT_EQ(delegate.delivered.size(), 1);
    const QList<QVariantMap> &records = delegate.delivered.first();
    // Only the first name and the last guid are pinned. How the repair renders the name with the
    // stray tag is left open, so a change there doesn't fail this test.
    ASSERT_GE(records.size(), 1);
    EXPECT_EQ(records.first().value(QStringLiteral("name")).toString(), QStringLiteral("AT&T Credit Union"));
    EXPECT_EQ(records.last().value(QStringLiteral("guid")).toString(), QStringLiteral("g2"));
}

TEST_F(OFXDirectoryTest, RefusedCredentialIsOfferedOnceAndStopsTheQueue)
{
    server.files.insert("/mirvo/fis/bank.xml", list({prov("One", "g1", "1")}));
    QVTOFXAvailableServers directory(configuration("wrong"));
    directory.setDelegate(&delegate);
    directory.getFinancialInstitutionInfo();
    ASSERT_TRUE(waitFor([&] { return !delegate.errors.isEmpty(); }));
    // The condition is never true, so this simply pumps events for 150 ms and its result is
    // ignored. A second error or a further request would show up in that time.
    waitFor([] { return false; }, 150); // nothing further may come
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors.first().domain(), QString::fromLatin1(kQVTFURLErrorDomain));
    EXPECT_EQ(delegate.errors.first().code(), QVTFURLErrorUserAuthenticationRequired);
    EXPECT_EQ(server.credentialsSent(), 1);
    EXPECT_TRUE(delegate.delivered.isEmpty());
    // The path may appear more than once, first without and then with the credential. What matters
    // is that the brokerage and card lists were not requested after the refusal.
    for (const QByteArray &path : server.paths())
        EXPECT_EQ(path, QByteArray("/mirvo/fis/bank.xml"));
    EXPECT_EQ(directory.numberOfDownloadedFiles(), 0);

    // The lists still queued go first at the next start.
    server.acceptedAuthorization = "Basic " + (kUser + ":wrong").toBase64();
    server.files.insert("/mirvo/fis/brokerage.xml", list({prov("Broker", "b1", "2")}));
    server.files.insert("/mirvo/fis/creditcard.xml", list({prov("Card", "c1", "1")}));
    // Must be emptied before the next wait, whose condition would otherwise be met at once by the
    // old error.
    delegate.errors.clear();
    const qsizetype before = server.server.requests().size();
    directory.getBankingFinancialInstitutions();
    ASSERT_TRUE(waitFor([&] { return delegate.delivered.size() == 3 || !delegate.errors.isEmpty(); }));
    EXPECT_TRUE(delegate.errors.isEmpty());
    EXPECT_EQ(names(delegate.delivered.at(0)), QStringList {"Broker"});
    EXPECT_EQ(names(delegate.delivered.at(1)), QStringList {"Card"});
    // The refused bank request had left the queue, with brokerage and card still in it. Asking for
    // the bank list again puts it behind them, hence the order Broker, Card, One.
    EXPECT_EQ(names(delegate.delivered.at(2)), QStringList {"One"});
    EXPECT_EQ(TlsCannedServer::path(server.server.requests().at(before)), QByteArray("/mirvo/fis/brokerage.xml"));
}

// One server redirects each request to a second one, which answers 401 whatever it is sent. The
// client follows the redirect once without a credential and must fail rather than answer the
// challenge from there.
TEST_F(OFXDirectoryTest, CredentialIsNeverOfferedToAnotherServer)
{
    DirectoryServer elsewhere;
    elsewhere.acceptedAuthorization = "never";
    server.files.clear();
    TlsCannedServer redirecting([&](const QByteArray &) {
        return TlsCannedServer::reply(TlsCannedServer::response(
            302, "Found", {}, {{"Location", elsewhere.server.url(QStringLiteral("/mirvo/fis/bank.xml")).toEncoded()}}));
    });
    QVTOFXAvailableServers directory(
        {redirecting.url(QStringLiteral("/")), QString::fromLatin1(kUser), QString::fromLatin1(kPassword)});
    directory.setDelegate(&delegate);
    directory.getBankingFinancialInstitutions();
    ASSERT_TRUE(waitFor([&] { return !delegate.errors.isEmpty() || !delegate.delivered.isEmpty(); }));
    EXPECT_EQ(elsewhere.server.requests().size(), 1);
    EXPECT_EQ(elsewhere.credentialsSent(), 0);
    ASSERT_EQ(delegate.errors.size(), 1);
}

TEST_F(OFXDirectoryTest, AddressesThatCannotBeUsedFailBeforeAnythingIsSent)
{
    struct Case
    {
        QUrl base;
        int code;
    };
    // Points at the port where the test server really listens, so a connection attempt would be
    // counted. A closed port could not tell "not tried" from "tried and failed".
    const QUrl plain(QStringLiteral("http://127.0.0.1:%1/").arg(server.server.port()));
    const Case cases[] = {
        {plain, -1022}, {QUrl(), QVTFURLErrorBadURL}, {QUrl(QStringLiteral("ftp://127.0.0.1/")), -1022}};
    for (const Case &c : cases) {
        RecordingDelegate recorder;
        QVTOFXAvailableServers directory({c.base, QString::fromLatin1(kUser), QString::fromLatin1(kPassword)});
        directory.setDelegate(&recorder);
        directory.getBankingFinancialInstitutions();
        // No event loop runs between the call and this check, so the error has to be reported
        // before getBankingFinancialInstitutions returns.
        ASSERT_EQ(recorder.errors.size(), 1) << c.base.toString().toStdString();
        EXPECT_EQ(recorder.errors.first().code(), c.code) << c.base.toString().toStdString();
    }
    EXPECT_EQ(server.server.connectionCount(), 0);
}

// A file that can't be read as a list is no error: it delivers nothing, the queue goes on, and it
// still counts as downloaded. That gives 2 at the end, the text and the brokerage list, while the
// 404 isn't counted.
TEST_F(OFXDirectoryTest, ErrorPagesFailAndUnreadableFilesBringNothing)
{
    server.files.insert("/mirvo/fis/bank.xml", "this is not markup at all");
    server.files.insert("/mirvo/fis/brokerage.xml", list({prov("Broker", "b1", "2")}));
    QVTOFXAvailableServers directory(configuration());
    directory.setDelegate(&delegate);
    directory.getFinancialInstitutionInfo();
    ASSERT_TRUE(waitFor([&] { return !delegate.errors.isEmpty(); }));
    // Nothing for the text, the brokerage list, then the missing card list fails.
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors.first().code(), QVTFURLErrorBadServerResponse);
    EXPECT_TRUE(delegate.errors.first().localizedDescription().contains(QLatin1String("404")));
    ASSERT_EQ(delegate.delivered.size(), 1);
    EXPECT_EQ(names(delegate.delivered.at(0)), QStringList {"Broker"});
    EXPECT_EQ(directory.numberOfDownloadedFiles(), 2);
}

// Nested elements are lifted to the top level, so Org and FID inside profile become plain keys. Of
// two Name elements the later one wins, and the empty Phone element leaves no key at all.
TEST_F(OFXDirectoryTest, DetailFileIsOneFlatDictionaryLaterNamesWinning)
{
    // The escaped form of the guid abc?x=1#y, where ? becomes %3F, = becomes %3D and # becomes
    // %23. Unescaped, the ? would start a query and the request would name another file.
    server.files.insert("/mirvo/fis/fi/abc%3Fx%3D1%23y.xml",
                        "<?xml version=\"1.0\"?><institution><Name>Old Name</Name><profile><Org>BANK</Org>"
                        "<FID>1234</FID><ProviderURL>https://ofx.bank.test/ofx</ProviderURL></profile>"
                        "<Phone/><Name>New Name</Name></institution>");
    QVTOFXAvailableServers directory(configuration());
    Error error;
    const std::optional<QUrl> url = directory.detailURLForGuid(QStringLiteral("abc?x=1#y"), &error);
    ASSERT_TRUE(url) << error.localizedDescription().toStdString();
    directory.loadAndParseBankInfoXMLFileAtURL(*url, &delegate);
    ASSERT_TRUE(waitFor([&] { return !delegate.details.isEmpty() || !delegate.errors.isEmpty(); }));
    ASSERT_EQ(delegate.details.size(), 1);
    const QVariantMap &fields = delegate.details.first();
    EXPECT_EQ(fields.value(QStringLiteral("Name")).toString(), QStringLiteral("New Name"));
    EXPECT_EQ(fields.value(QStringLiteral("Org")).toString(), QStringLiteral("BANK"));
    EXPECT_EQ(fields.value(QStringLiteral("FID")).toString(), QStringLiteral("1234"));
    EXPECT_EQ(fields.value(QStringLiteral("ProviderURL")).toString(), QStringLiteral("https://ofx.bank.test/ofx"));
    EXPECT_FALSE(fields.contains(QStringLiteral("Phone")));
    EXPECT_EQ(directory.serverInfo(), directory.serverInfo());
}

// Registered values for the length of a test, the earlier ones back after it.
class RegisteredDefaults
{
public:
    // Lays the given values over a copy of the earlier ones, so other registered keys keep their
    // values meanwhile. The object needs a name, because a temporary would be undone at the end of
    // its own statement.
    explicit RegisteredDefaults(const QVariantMap &values)
        : m_previous(mirvo::UserDefaults::standardUserDefaults().registeredDefaults())
    {
        QVariantMap merged = m_previous;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            merged.insert(it.key(), it.value());
        mirvo::UserDefaults::standardUserDefaults().registerDefaults(merged);
    }
    ~RegisteredDefaults() { mirvo::UserDefaults::standardUserDefaults().registerDefaults(m_previous); }

private:
    QVariantMap m_previous;
};

TEST_F(OFXDirectoryTest, OversizedFileFailsInsteadOfFillingMemory)
{
    // Each record below takes 65 or 66 bytes, so 40 of them come to 2630 bytes before the wrapper,
    // about five times this limit.
    const RegisteredDefaults limit({{QStringLiteral("maxOFXResponseBytes"), 512}});
    QList<QByteArray> many;
    for (int i = 0; i < 40; ++i)
        many.append(prov("Institution", QByteArray::number(i).constData(), "1"));
    server.files.insert("/mirvo/fis/bank.xml", list(many));
    QVTOFXAvailableServers directory(configuration());
    directory.setDelegate(&delegate);
    directory.getBankingFinancialInstitutions();
    ASSERT_TRUE(waitFor([&] { return !delegate.errors.isEmpty() || !delegate.delivered.isEmpty(); }));
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors.first().code(), -1103);
    EXPECT_TRUE(delegate.delivered.isEmpty());
    // The failure must also end the fetch, so that the directory doesn't go on reporting itself as
    // busy.
    EXPECT_FALSE(directory.fetchingDataFromURL());
}

TEST(OFXDirectoryConfiguration, ComesFromTheUserDefaultsWithNothingBuiltIn)
{
    // The keychain is a memory one, and the settings go however the test ends.
    struct Restored
    {
        // Swaps in the memory backend as the object is built and keeps the one it replaced.
        // Cleanup sits in the destructor because a failed ASSERT returns from the test early.
        std::shared_ptr<QVTFKeychainBackend> previous = qvtfSetKeychainBackend(std::make_shared<QVTFMemoryKeychainBackend>());
        ~Restored()
        {
            for (const char *key : {kQVTOFXDirectoryBaseURLKey, kQVTOFXDirectoryUsernameKey, kQVTOFXDirectoryLegacyPasswordKey})
                mirvo::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
            qvtfSetKeychainBackend(previous);
        }
    } restored;
    {
        // Registers nothing new and lives only in this block. The checks here have to run before
        // any setting is written, as they expect each field to be empty.
        const RegisteredDefaults none({});
        const QVTOFXDirectoryConfiguration empty = QVTOFXDirectoryConfiguration::fromUserDefaults();
        EXPECT_TRUE(empty.baseURL.isEmpty());
        EXPECT_TRUE(empty.username.isEmpty());
        EXPECT_TRUE(empty.password.isEmpty());
        EXPECT_FALSE(QVTOFXDirectoryConfiguration::storePassword(QStringLiteral("p"))) << "no address to keep it for";
    }
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    const QString urlKey = QString::fromLatin1(kQVTOFXDirectoryBaseURLKey);
    const QString userKey = QString::fromLatin1(kQVTOFXDirectoryUsernameKey);
    const QString legacyKey = QString::fromLatin1(kQVTOFXDirectoryLegacyPasswordKey);
    // The value comes first and the key second. Address and user name must both be set before
    // storePassword, since the password is kept under them.
    defaults.setString(QStringLiteral("https://fis.example.test/dir"), urlKey);
    defaults.setString(QStringLiteral("issued"), userKey);
    ASSERT_TRUE(QVTOFXDirectoryConfiguration::storePassword(QStringLiteral("s3cret!")));
    EXPECT_FALSE(defaults.objectForKey(legacyKey).isValid()) << "the password is never a user default";
    const QVTOFXDirectoryConfiguration configuration = QVTOFXDirectoryConfiguration::fromUserDefaults();
    EXPECT_EQ(configuration.baseURL, QUrl(QStringLiteral("https://fis.example.test/dir")));
    EXPECT_EQ(configuration.username, QStringLiteral("issued"));
    EXPECT_EQ(configuration.password, QStringLiteral("s3cret!"));
    // Reads the keychain directly to prove where the password lies: under the directory's address
    // and user name, not merely somewhere fromUserDefaults can find it.
    EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(configuration.baseURL, QStringLiteral("issued")),
              std::optional<QString>(QStringLiteral("s3cret!")));
    const QVTOFXAvailableServers directory(configuration);
    // The base has no trailing slash, and its last segment must still be kept. Plain relative
    // resolution would drop "dir" and give /mirvo/fis/bank.xml.
    EXPECT_EQ(directory.listURL(QVTOFXAvailableServers::kBankListPath),
              QUrl(QStringLiteral("https://fis.example.test/dir/mirvo/fis/bank.xml")));

    // An earlier build's password in the clear moves into the keychain.
    defaults.setString(QStringLiteral("older!"), legacyKey);
    // The old password replaces the one stored above. This read also removes the old key, so the
    // repeated read below can only get its answer from the keychain.
    EXPECT_EQ(QVTOFXDirectoryConfiguration::fromUserDefaults().password, QStringLiteral("older!"));
    EXPECT_FALSE(defaults.objectForKey(legacyKey).isValid());
    EXPECT_EQ(QVTOFXDirectoryConfiguration::fromUserDefaults().password, QStringLiteral("older!"));
    // An empty password removes the item.
    ASSERT_TRUE(QVTOFXDirectoryConfiguration::storePassword(QString()));
    EXPECT_TRUE(QVTOFXDirectoryConfiguration::fromUserDefaults().password.isEmpty());
}

// Characters with a meaning in addresses are escaped, so "x?y#z" becomes x%3Fy%23z. Guids that are
// empty, are "..", or contain a slash, backslash or newline are refused, so no guid can leave the
// fi folder.
TEST(OFXDirectoryAddresses, GuidsNameExactlyOneFileUnderTheDirectory)
{
    // The trailing slash must not be doubled when the path is appended, and the port must carry
    // over into the result.
    QVTOFXAvailableServers directory(
        {QUrl(QStringLiteral("https://dir.test:8443/base/")), QStringLiteral("u"), QStringLiteral("p")});
    struct Case
    {
        const char *guid;
        const char *path; // null: refused
    };
    const Case cases[] = {
        {"12345", "/base/mirvo/fis/fi/12345.xml"},
        {"a b", "/base/mirvo/fis/fi/a%20b.xml"},
        {"x?y#z", "/base/mirvo/fis/fi/x%3Fy%23z.xml"},
        {"100%", "/base/mirvo/fis/fi/100%25.xml"},
        {"", nullptr},
        {"..", nullptr},
        {"../bank", nullptr},
        {"a/b", nullptr},
        {"a\\b", nullptr},
        {"a\nb", nullptr},
    };
    for (const Case &c : cases) {
        Error error;
        const std::optional<QUrl> url = directory.detailURLForGuid(QString::fromUtf8(c.guid), &error);
        if (!c.path) {
            EXPECT_FALSE(url) << c.guid;
            EXPECT_EQ(error.code(), QVTFURLErrorBadURL) << c.guid;
            continue;
        }
        ASSERT_TRUE(url) << c.guid;
        EXPECT_EQ(url->host(), QStringLiteral("dir.test"));
        EXPECT_EQ(url->port(), 8443);
        // Compared in encoded form, because a decoded path would look the same whether or not the
        // ? had been escaped.
        EXPECT_EQ(url->path(QUrl::FullyEncoded), QString::fromLatin1(c.path)) << c.guid;
        EXPECT_FALSE(url->hasQuery()) << c.guid;
        EXPECT_FALSE(url->hasFragment()) << c.guid;
    }
}

} // namespace
