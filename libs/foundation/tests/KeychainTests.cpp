// The keychain functions against the real Secret Service (a private bus and
// keyring started by the tests) and against the in-memory store, which must
// behave the same for the callers tested with it.

#include "keychain/QVTKeychain.h"
#include "keychain/QVTFMemoryKeychainBackend.h"
#include "keychain/QVTFSecretServiceKeychainBackend.h"

#include "SecretServiceSession.h"

#include <QMutex>
#include <QMutexLocker>
#include <QUuid>

#include <gtest/gtest.h>

using mirvo::testing::SecretServiceSession;

namespace {

// A user name no other test touches.
QString uniqueUser()
{
    // Tests share one keyring in the real service, and items are not cleaned up afterwards. A
    // random name for each call keeps leftovers from matching a later search.
    return QStringLiteral("user-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Starts the session on first use and hands the same one to every later caller. The static pointer
// keeps ownership, so callers must not delete the result. It is null when the start failed, with
// the reason in whyNot.
SecretServiceSession *sharedSession(QString *whyNot)
{
    static std::unique_ptr<SecretServiceSession> session;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed start is not tried again: later tests skip at once
        // with the reason kept from the first time.
        tried = true;
        session = std::make_unique<SecretServiceSession>();
        if (!session->start(&failure))
            session.reset();
    }
    *whyNot = failure;
    return session.get();
}

enum class Store { SecretService, Memory };

// Runs each test body once for each store, so a difference between the in-memory store and the
// real one shows up as a failure in just one of the two.
class KeychainTest : public ::testing::TestWithParam<Store>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Store::Memory) {
            // A new and therefore empty store for each test, unlike the shared keyring of the
            // other branch.
            memory = std::make_shared<QVTFMemoryKeychainBackend>();
            // The backend is global to the process. The setter returns the one it replaces, which
            // is kept for TearDown.
            previous = qvtfSetKeychainBackend(memory);
            return;
        }
        QString whyNot;
        session = sharedSession(&whyNot);
        if (!session)
            GTEST_SKIP() << "No Secret Service on this machine: " << whyNot.toStdString();
        previous = qvtfSetKeychainBackend(std::make_shared<QVTFSecretServiceKeychainBackend>());
    }
    void TearDown() override { qvtfSetKeychainBackend(previous); }

    std::shared_ptr<QVTFKeychainBackend> previous;
    std::shared_ptr<QVTFMemoryKeychainBackend> memory;
    SecretServiceSession *session = nullptr;
};

const QString kItem = QString::fromUtf8(kQVTOnlineBankingKeychainItem);
const QString kKind = QString::fromUtf8(kQVTOnlineBankingKeychainItemKind);

TEST_P(KeychainTest, InternetItemRoundTripAndIsolation)
{
    const QString user = uniqueUser();
    const QUrl url(QStringLiteral("https://dav.example.test/sync/folder/"));
    // Proves that the item is absent first, so the later hits can come only from the add. A
    // missing internet password is nullopt, while the plain getter for generic items returns an
    // empty string.
    EXPECT_FALSE(QVTKeychain::checkForExistanceOfInternetPasswordItem(url, user));
    EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(url, user), std::nullopt);

    ASSERT_TRUE(QVTKeychain::addInternetPasswordItem(url, user, QStringLiteral("s3cret")));
    EXPECT_TRUE(QVTKeychain::checkForExistanceOfInternetPasswordItem(url, user));
    EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(url, user), QStringLiteral("s3cret"));
    // The folder URL without its slash names the same item.
    EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(QUrl(QStringLiteral("https://dav.example.test/sync/folder")), user),
              QStringLiteral("s3cret"));

    struct Other { const char *url; const char *why; };
    // Each entry differs from the stored URL in one part only, so a wrong hit tells which part the
    // search ignored. The first entry is used again below and has to stay the plain-http one.
    const Other others[] = {
        {"http://dav.example.test/sync/folder/", "plain http is another protocol"},
        {"https://other.example.test/sync/folder/", "another server"},
        {"https://dav.example.test/sync/", "another path"},
        {"https://dav.example.test", "no path"},
    };
    for (const Other &other : others) {
        const QUrl otherUrl(QString::fromUtf8(other.url));
        EXPECT_FALSE(QVTKeychain::checkForExistanceOfInternetPasswordItem(otherUrl, user)) << other.why;
        EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(otherUrl, user), std::nullopt) << other.why;
    }
    // The account is part of the match as well; server, path and protocol alone are not enough.
    EXPECT_FALSE(QVTKeychain::checkForExistanceOfInternetPasswordItem(url, user + QStringLiteral("x")));

    // Server, path and account are the same as in the first item, so only the protocol keeps the
    // two apart. The reads below would show it if this add had overwritten the https password.
    ASSERT_TRUE(QVTKeychain::addInternetPasswordItem(QUrl(QString::fromUtf8(others[0].url)), user,
                                                     QStringLiteral("plain")));
    EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(QUrl(QString::fromUtf8(others[0].url)), user),
              QStringLiteral("plain"));
    // Schemes are case-insensitive: capitals name the plain-http item.
    const QUrl capitals(QStringLiteral("HTTP://dav.example.test/sync/folder/"));
    EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(capitals, user), QStringLiteral("plain"));
    EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(url, user), QStringLiteral("s3cret"));
}

TEST_P(KeychainTest, GenericItemWriterSequenceAndMissingItems)
{
    const QString user = uniqueUser();
    EXPECT_FALSE(QVTKeychain::checkForExistanceOfKeychainItem(kItem, kKind, user));
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, user), QString());
    // A null QString compares equal to an empty one, so the comparison above cannot tell them
    // apart. This line makes sure that callers get an empty string and not a null one.
    EXPECT_FALSE(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, user).isNull());
    // The call for callers who must tell a missing item from an empty password.
    EXPECT_EQ(QVTKeychain::findPasswordFromKeychainItem(kItem, kKind, user), std::nullopt);
    EXPECT_FALSE(QVTKeychain::modifyKeychainItem(kItem, kKind, user, QStringLiteral("x")));
    EXPECT_FALSE(QVTKeychain::checkForExistanceOfKeychainItem(kItem, kKind, user)) << "modify must not create";

    // What every writer does: test, then add or modify.
    for (const char *password : {"first", "second"}) {
        // The first pass finds nothing and adds "first"; the second finds that item and modifies
        // it to "second". Both branches are thus taken, in this order.
        const QString text = QString::fromUtf8(password);
        if (QVTKeychain::checkForExistanceOfKeychainItem(kItem, kKind, user))
            ASSERT_TRUE(QVTKeychain::modifyKeychainItem(kItem, kKind, user, text));
        else
            ASSERT_TRUE(QVTKeychain::addKeychainItem(kItem, kKind, user, text));
        EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, user), text);
    }
    // Another kind or item name is another item.
    EXPECT_FALSE(QVTKeychain::checkForExistanceOfKeychainItem(kItem, QString::fromUtf8(kQVTSyncedDeviceKeychainItemKind), user));
    EXPECT_FALSE(QVTKeychain::checkForExistanceOfKeychainItem(QString::fromUtf8(kQVTSyncedDeviceKeychainItem), kKind, user));
}

TEST_P(KeychainTest, EmptyPasswordIsNotAMissingOne)
{
    const QString user = uniqueUser();
    // Even a null string must be stored as a real item with no bytes in its secret.
    ASSERT_TRUE(QVTKeychain::addKeychainItem(kItem, kKind, user, QString()));
    const auto found = QVTKeychain::findPasswordFromKeychainItem(kItem, kKind, user);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->isEmpty());
    // This getter gives the same answer as for a missing item, so only the find call above can
    // confirm that the item is there.
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, user), QString());
}

TEST_P(KeychainTest, PasswordsComeBackWhole)
{
    struct Case { const char *name; QString password; };
    // The long case has 600 letters of two UTF-8 bytes each plus four for "tail", 1204 bytes in
    // all, so a read cut at 1023 would lose the end. With the embedded NUL, code that treats the
    // secret as a C string would return just "a".
    const Case cases[] = {
        {"outside ASCII", QString::fromUtf8("pässwörd €uro \xF0\x9F\x94\x91")},
        {"leading byte-order mark", QString::fromUtf8("\xEF\xBB\xBFmark")},
        {"longer than 1023 bytes", QString(600, QChar(0x00E9)) + QStringLiteral("tail")},
        {"embedded NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
    };
    for (const Case &c : cases) {
        // A new user for each case, so a lookup cannot return the password stored by the case
        // before.
        const QString user = uniqueUser();
        ASSERT_TRUE(QVTKeychain::addKeychainItem(kItem, kKind, user, c.password)) << c.name;
        EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, user), c.password) << c.name;
        const QUrl url(QStringLiteral("https://dav.example.test/") + user);
        // Each password goes through the internet functions too, since they add and read items by
        // calls of their own.
        ASSERT_TRUE(QVTKeychain::addInternetPasswordItem(url, user, c.password)) << c.name;
        EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(url, user), c.password) << c.name;
    }
}

TEST_P(KeychainTest, DeletesRemoveOneGenericAndEveryInternetMatch)
{
    const QString user = uniqueUser();
    // Deleting something that is not there reports failure, not success.
    EXPECT_FALSE(QVTKeychain::deleteKeychainItem(kItem, kKind, user));
    ASSERT_TRUE(QVTKeychain::addKeychainItem(kItem, kKind, user, QStringLiteral("one")));
    // Adding with the same attributes makes a second item and does not overwrite the first. That
    // is why writers test for an item before they choose between add and modify.
    ASSERT_TRUE(QVTKeychain::addKeychainItem(kItem, kKind, user, QStringLiteral("two")));
    ASSERT_TRUE(QVTKeychain::deleteKeychainItem(kItem, kKind, user));
    // One delete took away one of the two items. The second delete is needed before the search
    // comes back empty.
    EXPECT_TRUE(QVTKeychain::checkForExistanceOfKeychainItem(kItem, kKind, user));
    ASSERT_TRUE(QVTKeychain::deleteKeychainItem(kItem, kKind, user));
    EXPECT_FALSE(QVTKeychain::checkForExistanceOfKeychainItem(kItem, kKind, user));

    const QUrl url(QStringLiteral("https://dav.example.test/folder"));
    EXPECT_FALSE(QVTKeychain::deleteInternetPasswordItem(url, user));
    ASSERT_TRUE(QVTKeychain::addInternetPasswordItem(url, user, QStringLiteral("one")));
    ASSERT_TRUE(QVTKeychain::addInternetPasswordItem(url, user, QStringLiteral("two")));
    // Same server, path and account, but another protocol. It has to survive the delete below,
    // which removes both https items in one call.
    const QUrl plain(QStringLiteral("http://dav.example.test/folder"));
    ASSERT_TRUE(QVTKeychain::addInternetPasswordItem(plain, user, QStringLiteral("kept")));
    ASSERT_TRUE(QVTKeychain::deleteInternetPasswordItem(url, user));
    EXPECT_FALSE(QVTKeychain::checkForExistanceOfInternetPasswordItem(url, user));
    EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(plain, user), QStringLiteral("kept"));
}

TEST_P(KeychainTest, ModifyChangesOnlyTheFirstMatch)
{
    const QString user = uniqueUser();
    ASSERT_TRUE(QVTKeychain::addKeychainItem(kItem, kKind, user, QStringLiteral("one")));
    ASSERT_TRUE(QVTKeychain::addKeychainItem(kItem, kKind, user, QStringLiteral("two")));
    // The keychain calls report a single password even when several items match, so the test asks
    // the backend directly to see them all.
    const auto backend = qvtfKeychainBackend();
    // Collects the secrets of all matching items, sorted so that the comparison does not depend on
    // the search order. An unreadable secret becomes "?", which makes the comparison fail where a
    // skipped item would only shorten the list.
    const auto secrets = [&] {
        QList<QVTFKeychainItemRef> items;
        int status = 0;
        EXPECT_TRUE(backend->search(QVTFKeychainItemClass::GenericPassword,
                                    QVTKeychain::genericPasswordAttributes(kItem, kKind, user), &items, &status));
        QStringList result;
        for (const auto &item : items)
            result.append(QVTKeychain::getPasswordFromSecKeychainItemRef(item).value_or(QStringLiteral("?")));
        std::sort(result.begin(), result.end());
        return result;
    };
    ASSERT_EQ(secrets(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    ASSERT_TRUE(QVTKeychain::modifyKeychainItem(kItem, kKind, user, QStringLiteral("new")));
    // The getter must read the very item that modify changed, so both have to agree on which match
    // comes first.
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, user), QStringLiteral("new"));
    const QStringList after = secrets();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.count(QStringLiteral("new")), 1);
    // Exactly one old password may be left. If "one" was replaced, the list is "new", "two" and
    // the two sides are false and true. Which item is first is left open, as the stores may order
    // them differently.
    EXPECT_TRUE(after.contains(QStringLiteral("one")) != after.contains(QStringLiteral("two")));
}

// The lambda names the runs after the store in place of a bare index, so a failure report says
// which one was in use.
INSTANTIATE_TEST_SUITE_P(Stores, KeychainTest, ::testing::Values(Store::SecretService, Store::Memory),
                         [](const ::testing::TestParamInfo<Store> &info) {
                             return info.param == Store::Memory ? "Memory" : "SecretService";
                         });

// What other programs see of the items, and items they wrote.
class SecretServiceKeychainTest : public ::testing::Test
{
protected:
    // Same set-up as the Secret Service half of KeychainTest, but without a parameter: these tests
    // look at the items from a separate program, which cannot see the in-memory store.
    void SetUp() override
    {
        QString whyNot;
        session = sharedSession(&whyNot);
        if (!session)
            GTEST_SKIP() << "No Secret Service on this machine: " << whyNot.toStdString();
        previous = qvtfSetKeychainBackend(std::make_shared<QVTFSecretServiceKeychainBackend>());
    }
    void TearDown() override { qvtfSetKeychainBackend(previous); }

    std::shared_ptr<QVTFKeychainBackend> previous;
    SecretServiceSession *session = nullptr;
};

TEST_F(SecretServiceKeychainTest, SecretToolSeesTheAttributes)
{
    const QString user = uniqueUser();
    ASSERT_TRUE(QVTKeychain::addInternetPasswordItem(QUrl(QStringLiteral("https://dav.example.test/a%20b/")), user,
                                                     QStringLiteral("web-pw")));
    ASSERT_TRUE(QVTKeychain::addKeychainItem(kItem, kKind, user, QStringLiteral("ofx-pw")));

    // Starts at a failing value, so the zero checked later must have been set by the tool run.
    int exitCode = -1;
    // Looks the item up by the attributes another program would use. The URL path "/a%20b/" is
    // stored decoded and without its last slash, as "/a b", and https is stored as the four
    // letters "htps".
    const QByteArray internet = session->secretTool(
        {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("dav.example.test"), QStringLiteral("account"),
         user, QStringLiteral("path"), QStringLiteral("/a b"), QStringLiteral("protocol"), QStringLiteral("htps")},
        {}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(internet, QByteArray("web-pw"));

    // The names are spelled out here instead of using kItem and kKind. A change to those constants
    // would stop existing items from being found, and this check makes it visible.
    const QByteArray generic = session->secretTool(
        {QStringLiteral("lookup"), QStringLiteral("item"), QStringLiteral("Mirvo Security Keychain Item"),
         QStringLiteral("kind"), QStringLiteral("Mirvo OFX Password"), QStringLiteral("account"), user},
        {}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(generic, QByteArray("ofx-pw"));

    const QByteArray listing = session->secretTool(
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("account"), user}, {}, &exitCode);
    // One internet and one generic item were stored for this user, so the account has to turn up
    // twice.
    EXPECT_EQ(listing.count("attribute.account = " + user.toUtf8()), 2) << listing.constData();
    for (const char *line : {"attribute.item = Mirvo Security Keychain Item", "attribute.kind = Mirvo OFX Password",
                             "attribute.server = dav.example.test", "attribute.path = /a b",
                             "attribute.protocol = htps", "secret = web-pw"})
        EXPECT_TRUE(listing.contains(line)) << line << " not in " << listing.constData();
}

TEST_F(SecretServiceKeychainTest, ReadsItemsOtherProgramsStored)
{
    struct Case { const char *name; QByteArray secret; std::optional<QString> expected; };
    // The second secret is not valid UTF-8 and cannot become text. Its length is given explicitly,
    // so exactly these three bytes are stored.
    const Case cases[] = {
        {"text", QByteArray("from-tool"), QStringLiteral("from-tool")},
        {"not UTF-8", QByteArray("\xff\xfe\x80", 3), std::nullopt},
    };
    for (const Case &c : cases) {
        const QString user = uniqueUser();
        int exitCode = -1;
        // Writes an item from outside with the schema name and the three attributes that the
        // generic search uses. The secret is passed as the tool's input and not among its
        // arguments.
        session->secretTool({QStringLiteral("store"), QStringLiteral("--label=external"), QStringLiteral("xdg:schema"),
                             QString::fromUtf8(QVTFSecretServiceKeychainBackend::kGenericPasswordSchema),
                             QStringLiteral("item"), kItem, QStringLiteral("kind"), kKind, QStringLiteral("account"), user},
                            c.secret, &exitCode);
        ASSERT_EQ(exitCode, 0) << c.name;
        // An item with an undecodable secret still counts as existing, so a writer that tests
        // first will modify it and not add a second one. Reading it gives nullopt from find and an
        // empty string from the plain getter.
        EXPECT_TRUE(QVTKeychain::checkForExistanceOfKeychainItem(kItem, kKind, user)) << c.name;
        EXPECT_EQ(QVTKeychain::findPasswordFromKeychainItem(kItem, kKind, user), c.expected) << c.name;
        EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, user), c.expected.value_or(QString()))
            << c.name;
    }
}

// A store that refuses everything, to see what the keychain logs.
class RefusingBackend final : public QVTFKeychainBackend
{
public:
    // Fails with 42 until searchWorks is set, then reports one made-up item. Modify, read and
    // delete search first, so without that item their own failures could not be reached. Each
    // operation has its own status, which ties a logged number to the call that failed.
    bool search(QVTFKeychainItemClass, const QVTFKeychainAttributes &, QList<QVTFKeychainItemRef> *items,
                int *status) override
    {
        if (searchWorks) {
            *items = {QVTFKeychainItemRef{QStringLiteral("1")}};
            *status = 0;
            return true;
        }
        *status = 42;
        return false;
    }
    bool add(QVTFKeychainItemClass, const QVTFKeychainAttributes &, const QString &, const QByteArray &,
             int *status) override
    {
        *status = 43;
        return false;
    }
    bool replaceSecret(const QVTFKeychainItemRef &, const QByteArray &, int *status) override
    {
        *status = 44;
        return false;
    }
    bool readSecret(const QVTFKeychainItemRef &, QByteArray *, int *status) override
    {
        *status = 45;
        return false;
    }
    bool remove(const QVTFKeychainItemRef &, int *status) override
    {
        *status = 46;
        return false;
    }
    bool searchWorks = false;
};

// Qt may call a message handler from any thread, so the captured lines are guarded.
QMutex logMutex;
QStringList logLines;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    logLines.append(message);
}

TEST(KeychainFailures, AreLoggedWithTheStatusAndNeverTheSecret)
{
    auto refusing = std::make_shared<RefusingBackend>();
    auto previous = qvtfSetKeychainBackend(refusing);
    // Emptied before the handler goes in, so the list holds nothing but the messages of this test.
    logLines.clear();
    const auto oldHandler = qInstallMessageHandler(captureMessage);

    const QString secret = QStringLiteral("do-not-log-me");
    const QUrl url(QStringLiteral("https://dav.example.test/"));
    // While the search fails, the lookups end with status 42 and must answer "not there" or give
    // no password. The two adds further down still reach the backend's add and log 43.
    EXPECT_FALSE(QVTKeychain::checkForExistanceOfInternetPasswordItem(url, QStringLiteral("u")));
    EXPECT_EQ(QVTKeychain::getPasswordFromInternetPasswordItem(url, QStringLiteral("u")), std::nullopt);
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, QStringLiteral("u")), QString());
    EXPECT_FALSE(QVTKeychain::addKeychainItem(kItem, kKind, QStringLiteral("u"), secret));
    EXPECT_FALSE(QVTKeychain::addInternetPasswordItem(url, QStringLiteral("u"), secret));
    // From here on the search finds its item, so the calls below get as far as replacing (44),
    // reading (45) and removing (46).
    refusing->searchWorks = true;
    EXPECT_FALSE(QVTKeychain::modifyKeychainItem(kItem, kKind, QStringLiteral("u"), secret));
    EXPECT_EQ(QVTKeychain::findPasswordFromKeychainItem(kItem, kKind, QStringLiteral("u")), std::nullopt);
    EXPECT_FALSE(QVTKeychain::deleteKeychainItem(kItem, kKind, QStringLiteral("u")));
    EXPECT_FALSE(QVTKeychain::deleteInternetPasswordItem(url, QStringLiteral("u")));

    // Put back before the results are checked, so that the list no longer grows while it is read.
    // The checks above are non-fatal, so both the handler and the backend are restored even when
    // one of them fails.
    qInstallMessageHandler(oldHandler);
    qvtfSetKeychainBackend(previous);

    // These are compared as whole messages, so the wording is fixed along with the number: extra
    // text in a logged line would count as missing.
    const QStringList expected = {
        QStringLiteral("status 42 from SecKeychainSearchCreateFromAttributes"),
        QStringLiteral("Error creating new item: 43"),
        QStringLiteral("Error modifying item: 44"),
        QStringLiteral("Error = 45"),
        QStringLiteral("Error deleting item: 46"),
    };
    for (const QString &line : expected)
        EXPECT_TRUE(logLines.contains(line)) << line.toStdString() << " missing from " << logLines.join(u'|').toStdString();
    // Searches inside each line, so the secret is caught even as part of a longer message.
    for (const QString &line : std::as_const(logLines))
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

TEST(KeychainAttributes, FollowTheUrlAndNames)
{
    struct Case { const char *url; const char *server; const char *path; const char *protocol; };
    // A trailing slash is dropped from "/sync/", but a lone "/" stays and a URL without a path
    // gives an empty one. The host is stored in lower case. The port appears in no attribute, so
    // two ports on one host lead to the same item.
    const Case cases[] = {
        {"https://dav.example.test/sync/", "dav.example.test", "/sync", "htps"},
        {"http://dav.example.test/sync", "dav.example.test", "/sync", "http"},
        {"HTTP://dav.example.test/", "dav.example.test", "/", "http"},
        {"HTTPS://DAV.Example.test/", "dav.example.test", "/", "htps"},
        {"webdavs://dav.example.test", "dav.example.test", "", "htps"},
        {"https://dav.example.test:8443/a%20b/c", "dav.example.test", "/a b/c", "htps"},
    };
    for (const Case &c : cases) {
        const auto attributes = QVTKeychain::internetPasswordAttributes(QUrl(QString::fromUtf8(c.url)), QStringLiteral("me"));
        EXPECT_EQ(attributes.value(QStringLiteral("server")), QString::fromUtf8(c.server)) << c.url;
        EXPECT_EQ(attributes.value(QStringLiteral("path")), QString::fromUtf8(c.path)) << c.url;
        EXPECT_EQ(attributes.value(QStringLiteral("protocol")), QString::fromUtf8(c.protocol)) << c.url;
        EXPECT_EQ(attributes.value(QStringLiteral("account")), QStringLiteral("me")) << c.url;
        // Catches an additional attribute, which would take part in the match and hide items
        // stored without it.
        EXPECT_EQ(attributes.size(), 4) << c.url;
    }
    const auto generic = QVTKeychain::genericPasswordAttributes(kItem, kKind, QStringLiteral("acct"));
    // Compares the complete map, so an extra attribute fails here just as a wrong value does.
    EXPECT_EQ(generic, (QVTFKeychainAttributes{{QStringLiteral("item"), kItem},
                                               {QStringLiteral("kind"), kKind},
                                               {QStringLiteral("account"), QStringLiteral("acct")}}));
}

} // namespace
