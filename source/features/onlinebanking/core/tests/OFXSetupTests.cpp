/*
 * Checks the OFX set-up at two levels: the account writer and the document actions called
 * directly, and whole flows in which the controller talks to a local TLS server. Results are read
 * back from the account's OFXSettings and import attributes and from the keychain, whose backend a
 * KeychainGuard replaces before the first save. A flow test scripts the answers, starts a request,
 * spins the event loop until a pane or an alert appears, then compares what was sent, shown and
 * stored. Save times are passed in and the controller's clock is fixed, so values made from the
 * time can be foretold.
 */
#include "OFXSetupTestSupport.h"

#include "CVLOFXDocumentActions.h"
#include "CVLOFXSetupAccountWriter.h"
#include "import/settings/AccountImportAttributes.h"
#include "onlinebanking/settings/OFXSettings.h"
#include "primary/QVTAccountsPackageMigration.h"
#include "store/UndoManager.h"
#include "request/QVTOFXRequest.h"

#include "SecretServiceSession.h"
#include "keychain/QVTFMemoryKeychainBackend.h"
#include "keychain/QVTFSecretServiceKeychainBackend.h"
#include "keychain/QVTKeychain.h"

#include <QSignalSpy>

using namespace ofxsetuptesting;

namespace {

const QString kItem = QString::fromLatin1(kQVTOnlineBankingKeychainItem);
const QString kKind = QString::fromLatin1(kQVTOnlineBankingKeychainItemKind);

// One private bus and keyring for the rest of the process: a bus that goes
// away under a later test would end the process.
mirvo::testing::SecretServiceSession *secretService(QString *whyNot)
{
    // Static like the session, because the initialiser below runs once and later callers still
    // need its reason. A failed start is remembered too: running stays null, the start is not
    // tried again, and the caller gets null with the same text.
    static QString reason;
    static std::unique_ptr<mirvo::testing::SecretServiceSession> running = [] {
        auto session = std::make_unique<mirvo::testing::SecretServiceSession>();
        if (!session->start(&reason))
            session.reset();
        return session;
    }();
    *whyNot = reason;
    return running.get();
}

// Installs a backend for the length of a scope and puts the former one back at the end. Nested
// guards must therefore end in reverse order, or an outer backend would be restored too early.
class KeychainGuard
{
public:
    explicit KeychainGuard(std::shared_ptr<QVTFKeychainBackend> backend)
        : m_previous(qvtfSetKeychainBackend(std::move(backend)))
    {
    }
    ~KeychainGuard() { qvtfSetKeychainBackend(m_previous); }

private:
    std::shared_ptr<QVTFKeychainBackend> m_previous;
};

// What the writer is given about the institution. After a save, ProviderURL is what serverURL()
// returns.
const QVariantMap kDetails {{QStringLiteral("ProviderURL"), QStringLiteral("https://ofx.testbank.example/ofx")},
                            {QStringLiteral("FID"), QStringLiteral("1001")},
                            {QStringLiteral("Org"), QStringLiteral("TestBank")}};

// An invalid QVariant leaves the password key out of the map, which means "no password given" and
// is not the same as an empty password.
QVariantMap user(const QVariant &password, bool clientIDRequired = false)
{
    QVariantMap info {{QStringLiteral("username"), QStringLiteral("jane")},
                      {QStringLiteral("clientIDRequired"), clientIDRequired}};
    if (password.isValid())
        info.insert(QStringLiteral("password"), password);
    return info;
}

// Handed to the writer as the time of saving. The keychain key starts with it, as in "2026-12-17
// 10:00:00 +0000 ".
const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 0), QTimeZone::utc());

// A locked keychain: finds nothing and takes nothing.
class RefusingKeychainBackend final : public QVTFKeychainBackend
{
public:
    // Reports a status of its own, unlike the one the other four calls share, so a missing item
    // stays distinct from a refusal. The result list is left untouched.
    bool search(QVTFKeychainItemClass, const QVTFKeychainAttributes &, QList<QVTFKeychainItemRef> *, int *status) override
    {
        *status = -25300;
        return false;
    }
    bool add(QVTFKeychainItemClass, const QVTFKeychainAttributes &, const QString &, const QByteArray &,
             int *status) override
    {
        *status = -25308;
        return false;
    }
    bool replaceSecret(const QVTFKeychainItemRef &, const QByteArray &, int *status) override
    {
        *status = -25308;
        return false;
    }
    bool readSecret(const QVTFKeychainItemRef &, QByteArray *, int *status) override
    {
        *status = -25308;
        return false;
    }
    bool remove(const QVTFKeychainItemRef &, int *status) override
    {
        *status = -25308;
        return false;
    }
};

} // namespace

TEST_F(OFXSetupTest, RefusedPasswordFailsTheSaveAndChangesNoRecord)
{
    // The guard has to be in place before the save, since the writer is not handed a keychain.
    KeychainGuard keychain(std::make_shared<RefusingKeychainBackend>());
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    mirvo::Error error;
    // clientIDRequired is true on purpose: a save that succeeds with it also leaves import
    // attributes, as the next test shows. Both kinds of record can then be checked for absence,
    // and a refused password must not leave a half-made setup behind.
    EXPECT_FALSE(CVLOFXSetupAccountWriter::saveAccountInfo(checking, {{QStringLiteral("ACCTID"), QStringLiteral("1")}},
                                                           kDetails, user(QStringLiteral("pw"), true), kNow, &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(OFXSettings::recordForAccount(checking), nullptr);
    EXPECT_EQ(AccountImportAttributes::recordForAccount(checking), nullptr);
}

using OFXSetupSaveTest = OFXSetupTest;

// Follows one password through its life: stored, replaced under the same key, left alone by a save
// without a password, kept when online banking is switched off, and joined by a second item when
// the account is set up again.
TEST_F(OFXSetupSaveTest, PasswordGoesToTheRealSecretServiceAndASecondSaveReplacesIt)
{
    QString whyNot;
    mirvo::testing::SecretServiceSession *session = secretService(&whyNot);
    // GTEST_SKIP returns from the test body, so the null session is not used below and the
    // keychain backend is not replaced.
    if (!session)
        GTEST_SKIP() << "No Secret Service on this machine: " << whyNot.toStdString();
    KeychainGuard keychain(std::make_shared<QVTFSecretServiceKeychainBackend>());

    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    // An older document's password in the clear: never read, gone with the save.
    OFXSettings::recordForAccountCreatingIfNeeded(checking)->setDataValue(QStringLiteral("passwordData"), "old");
    mirvo::Error error;
    ASSERT_TRUE(CVLOFXSetupAccountWriter::saveAccountInfo(
        checking, {{QStringLiteral("ACCTID"), QStringLiteral("1111")}, {QStringLiteral("BANKID"), QStringLiteral("121")}},
        kDetails, user(QStringLiteral("first-pw"), true), kNow, &error))
        << error.localizedDescription().toStdString();
    // The pointer is kept across the next two saves, so the checks after them also show that the
    // same record was updated. Once disableOnlineBanking has removed the record, it has to be
    // fetched anew.
    OFXSettings *settings = OFXSettings::recordForAccount(checking);
    const QString key = settings->keychainKey();
    // Only the start of the key can be foretold. The rest differs between keys made for the same
    // second, as the end of this test shows.
    EXPECT_TRUE(key.startsWith(QStringLiteral("2026-12-17 10:00:00 +0000 "))) << key.toStdString();
    EXPECT_TRUE(settings->passwordData().isEmpty());
    EXPECT_TRUE(settings->validSetup());
    EXPECT_EQ(settings->accountNumber(), QStringLiteral("1111"));
    EXPECT_EQ(settings->bankID(), QStringLiteral("121"));
    EXPECT_EQ(settings->serverURL(), QUrl(QStringLiteral("https://ofx.testbank.example/ofx")));
    EXPECT_EQ(AccountImportAttributes::recordForAccount(checking)->settingsDictionary().value(QStringLiteral("clientIDRequired")),
              QVariant(true));

    // Another program, the Secret Service's own client, finds it.
    int exitCode = -1;
    const QByteArray found = session->secretTool(
        {QStringLiteral("lookup"), QStringLiteral("item"), kItem, QStringLiteral("kind"), kKind,
         QStringLiteral("account"), key},
        {}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // Trimmed so that a line end in the tool's output does not count as part of the password.
    EXPECT_EQ(found.trimmed(), QByteArray("first-pw"));

    // Saved five seconds later: a key made afresh would start with 10:00:05, so an unchanged key
    // shows that the stored one was used again. BANKID is left out to see that the earlier 121
    // survives.
    ASSERT_TRUE(CVLOFXSetupAccountWriter::saveAccountInfo(checking, {{QStringLiteral("ACCTID"), QStringLiteral("1111")}},
                                                          kDetails, user(QStringLiteral("second-pw")), kNow.addSecs(5),
                                                          &error));
    EXPECT_EQ(settings->keychainKey(), key);
    EXPECT_EQ(settings->bankID(), QStringLiteral("121")) << "no routing or broker id leaves the stored one";
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, key), QStringLiteral("second-pw"));
    // The tool prints a "secret = " line for an item it finds, so the count is the number of
    // items. The kind is left out of the search, so a second item under this key with another kind
    // would be counted as well.
    const QByteArray all = session->secretTool({QStringLiteral("search"), QStringLiteral("--all"),
                                                QStringLiteral("item"), kItem, QStringLiteral("account"), key});
    EXPECT_EQ(all.count("secret = "), 1) << "one item, its password replaced";

    // No password: the item and the key stay as they are.
    ASSERT_TRUE(CVLOFXSetupAccountWriter::saveAccountInfo(checking, {}, kDetails, user(QVariant()), kNow, &error));
    EXPECT_EQ(settings->keychainKey(), key);
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, key), QStringLiteral("second-pw"));

    // Switched off: the record goes, the item stays; set up again: a new item.
    EXPECT_TRUE(CVLOFXSetupAccountWriter::disableOnlineBanking(checking));
    EXPECT_EQ(OFXSettings::recordForAccount(checking), nullptr);
    // With the record gone there is nothing left to switch off, and the second call says so with
    // false.
    EXPECT_FALSE(CVLOFXSetupAccountWriter::disableOnlineBanking(checking));
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, key), QStringLiteral("second-pw"));
    ASSERT_TRUE(CVLOFXSetupAccountWriter::saveAccountInfo(checking, {}, kDetails, user(QStringLiteral("third-pw")),
                                                          kNow, &error));
    // This save uses the same kNow as the very first one, so the time alone would give both keys
    // the same start. A repeated key would have overwritten the password still kept under the old
    // one.
    const QString newKey = OFXSettings::recordForAccount(checking)->keychainKey();
    EXPECT_NE(newKey, key) << "same second, yet a key of its own";
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, newKey), QStringLiteral("third-pw"));
}

// The order is BANKID, then BROKERID, then INTU.BROKERID. With 121 and b.com both present the
// result is 121; without a BANKID, b.com wins over i.com.
TEST_F(OFXSetupSaveTest, BankIDComesFromTheFirstIdTheAccountNames)
{
    KeychainGuard keychain(std::make_shared<QVTFMemoryKeychainBackend>());
    struct Case
    {
        QVariantMap found;
        QString expected;
    };
    // The last row has a BANKID that is present but empty, and expects an empty bank id.
    const QList<Case> cases = {
        {{{QStringLiteral("BANKID"), QStringLiteral("121")}, {QStringLiteral("BROKERID"), QStringLiteral("b.com")}},
         QStringLiteral("121")},
        {{{QStringLiteral("BROKERID"), QStringLiteral("b.com")}, {QStringLiteral("INTU.BROKERID"), QStringLiteral("i.com")}},
         QStringLiteral("b.com")},
        {{{QStringLiteral("INTU.BROKERID"), QStringLiteral("i.com")}}, QStringLiteral("i.com")},
        {{{QStringLiteral("BANKID"), QString()}}, QString()},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A new account for each row: a save without an id leaves the stored one in place, so a
        // shared account could show the id of an earlier row. The names run from "Account 1" to
        // "Account 4".
        QVTPrimaryAccount *a = account(QStringLiteral("Account %1").arg(++n), 4);
        mirvo::Error error;
        ASSERT_TRUE(CVLOFXSetupAccountWriter::saveAccountInfo(a, c.found, kDetails, user(QVariant()), kNow, &error));
        OFXSettings *settings = OFXSettings::recordForAccount(a);
        EXPECT_EQ(settings->bankID(), c.expected) << n;
        // Account type 4, as created above, leads to statement request type 3; the two numberings
        // are not the same.
        EXPECT_EQ(settings->statementRequestType(), 3) << n;
        EXPECT_TRUE(settings->keychainKey().isEmpty()) << "no password, no key";
    }
}

// Four records are set against each other: two finished setups, one that was never marked valid,
// and one marked valid whose account does not exist. The first two alone may be downloaded.
TEST_F(OFXSetupSaveTest, DownloadOfAllTakesValidSetupsWhoseAccountsRemain)
{
    KeychainGuard keychain(std::make_shared<QVTFMemoryKeychainBackend>());
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    QVTPrimaryAccount *card = account(QStringLiteral("Card"), 2);
    QVTPrimaryAccount *half = account(QStringLiteral("Half"), 0);
    mirvo::Error error;
    ASSERT_TRUE(CVLOFXSetupAccountWriter::saveAccountInfo(checking, {}, kDetails, user(QVariant()), kNow, &error));
    ASSERT_TRUE(CVLOFXSetupAccountWriter::saveAccountInfo(card, {}, kDetails, user(QVariant()), kNow, &error));
    OFXSettings::recordForAccountCreatingIfNeeded(half); // never finished
    // Inserted straight into the context, because the other ways of making a record used here
    // start from an account, and this one must name an account that is not there.
    OFXSettings *orphan = OFXSettings::insertNewObject(context);
    orphan->setAccountID(QStringLiteral("no-such-account"));
    orphan->setValidSetup(true);

    QList<QVTPrimaryAccount *> accounts = CVLOFXDocumentActions::accountsForDownloadOfAll(context);
    // Sorted by name so that the comparison does not depend on the order in which the accounts are
    // returned: "Card" comes before "Checking".
    std::sort(accounts.begin(), accounts.end(), [](auto *a, auto *b) { return a->name() < b->name(); });
    EXPECT_EQ(accounts, (QList<QVTPrimaryAccount *> {card, checking}));
    // A record is enough for this question, even without a valid setup. That is a weaker condition
    // than the one for downloading, which leaves this account out.
    EXPECT_TRUE(CVLOFXDocumentActions::accountHasOnlineBanking(half));
    EXPECT_TRUE(CVLOFXDocumentActions::canDownloadAll(context));

    // Values entered earlier are carried over, but those that depend on the account are not: the
    // card gets request type 2, and the CHECKING left from another account is dropped.
    const QVariantMap info = CVLOFXDocumentActions::usersAccountInfoForSetup(
        *card, {{QStringLiteral("username"), QStringLiteral("kept")}, {QStringLiteral("accountTypeString"), QStringLiteral("CHECKING")}});
    EXPECT_EQ(info.value(QStringLiteral("requestType")), QVariant(2));
    EXPECT_FALSE(info.contains(QStringLiteral("accountTypeString")));
    EXPECT_EQ(info.value(QStringLiteral("username")), QVariant(QStringLiteral("kept")));
}

// The document's client id is the unique id of its attributes record: the
// same at every ask and in the document read back from disk. A document
// whose settings hold the id an earlier build made goes on sending that
// one, which its banks know.
TEST_F(OFXSetupTest, TheDocumentsClientIdIsTheUniqueIdOfItsAttributesRecord)
{
    const QString id = CVLOFXDocumentActions::clientUIDForPackage(package.get());
    ASSERT_FALSE(id.isEmpty());
    // Asked twice before the save, so the single record found after reading back also shows that a
    // second ask adds none.
    EXPECT_EQ(CVLOFXDocumentActions::clientUIDForPackage(package.get()), id);
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    auto readBack = makeDocumentPackage();
    ASSERT_TRUE(readBack->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
    const QList<mirvo::ManagedObject *> attributes = qvtAllDocumentAttributes(readBack.get());
    ASSERT_EQ(attributes.size(), 1);
    EXPECT_EQ(attributes.first()->stringValue(QStringLiteral("uniqueID")), id);
    EXPECT_EQ(CVLOFXDocumentActions::clientUIDForPackage(readBack.get()), id);

    // From here both ids exist in the same document, the record's and the one in the settings, and
    // the settings take precedence.
    readBack->setSettingsObject(QStringLiteral("EARLIER-BUILD-ID"), QStringLiteral("OFXClientUID"));
    EXPECT_EQ(CVLOFXDocumentActions::clientUIDForPackage(readBack.get()), QStringLiteral("EARLIER-BUILD-ID"));
}

// A document an earlier build left without the record gets it at the first
// look-up, on disk at once and on its own: a change not yet saved stays
// unsaved, and the look-up is no step for Undo to take back.
TEST_F(OFXSetupTest, AMissingClientIdIsSavedOnItsOwnAtOnceAndIsNoStepOfUndo)
{
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    // The premise of the test: a plain save does not create the attributes record, so the look-up
    // below has to.
    ASSERT_TRUE(qvtAllDocumentAttributes(package.get()).isEmpty());
    account(QStringLiteral("Not Saved Yet"));
    // The new account's changes are processed first and their undo steps then removed. Left
    // pending, they could register a step later that would be mistaken for one made by the
    // look-up.
    context->processPendingChanges();
    mirvo::UndoManager *undo = context->undoManager();
    ASSERT_TRUE(undo);
    undo->removeAllActions();

    const QString id = CVLOFXDocumentActions::clientUIDForPackage(package.get());
    ASSERT_FALSE(id.isEmpty());
    // Processed again before asking, so that a change made by the look-up would have had its
    // chance to register an undo step.
    context->processPendingChanges();
    EXPECT_FALSE(undo->canUndo()) << "the look-up left a step to undo";
    EXPECT_TRUE(context->hasChanges()) << "the unsaved account is still to be saved";
    EXPECT_EQ(qvtAllDocumentAttributes(package.get()).size(), 1);

    // Read from disk into a second package while the first stays open with its unsaved account, so
    // this one shows what was really written.
    auto readBack = makeDocumentPackage();
    ASSERT_TRUE(readBack->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
    const QList<mirvo::ManagedObject *> saved = qvtAllDocumentAttributes(readBack.get());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first()->stringValue(QStringLiteral("uniqueID")), id);
    EXPECT_EQ(readBack->primaryAccountForName(QStringLiteral("Not Saved Yet")), nullptr) << "only the record was saved";
    EXPECT_EQ(CVLOFXDocumentActions::clientUIDForPackage(package.get()), id) << "one id, asked again";
}

// The whole sign-on against an HTTPS bank on 127.0.0.1.
class OFXSetupFlowTest : public OFXSetupTest
{
protected:
    // The memory keychain goes in after the base set-up and before the test body, so passwords
    // saved by a flow do not reach the user's own keyring.
    void SetUp() override
    {
        OFXSetupTest::SetUp();
        keychain = std::make_unique<KeychainGuard>(memory);
    }
    void TearDown() override
    {
        // The former backend is put back before the base class tears down.
        keychain.reset();
        OFXSetupTest::TearDown();
    }

    // GoogleTest builds a new fixture for each test, so the keychain starts empty and no password
    // carries over from one flow to the next.
    std::shared_ptr<QVTFMemoryKeychainBackend> memory = std::make_shared<QVTFMemoryKeychainBackend>();
    std::unique_ptr<KeychainGuard> keychain;
};

// Follows a setup with a choice to make: profile, account list, the user's pick, save and
// download. The account answer carries sign-on code 15510, yet its accounts are accepted and no
// alert is shown.
TEST_F(OFXSetupFlowTest, ClientIdFromTheProfileGoesIntoTheAccountRequestAndTheSavedSetup)
{
    TlsCannedServer bank([](const QByteArray &request) {
        switch (requestKind(TlsCannedServer::body(request))) {
        case 5:
            return TlsCannedServer::reply(profileAnswer(true));
        case 6:
            return TlsCannedServer::reply(accountsAnswer("15510", {{"1111", "121"}, {"2222", "UNAVAILABLE"}}));
        default:
            // A request of some other kind gets a 400, so an unexpected one would not pass as a
            // good answer.
            return TlsCannedServer::reply(TlsCannedServer::response(400, "Bad Request"));
        }
    });
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    auto controller = makeController(checking, bank.url(QStringLiteral("/ofx")));
    controller->beginConnectionRoutine();
    // Checked without running the event loop: the activity pane and its title are set by the call
    // itself, before an answer can arrive.
    EXPECT_EQ(controller->currentPane(), QVTOFXSetupPane::Activity);
    EXPECT_EQ(controller->activityInfo().value(QStringLiteral("messageTitle")), QVariant(QStringLiteral("Connecting to Test Bank")));
    ASSERT_TRUE(waitFor([&] { return controller->currentPane() == QVTOFXSetupPane::FoundAccounts; }));

    // One profile and one account request, in that order, which the two fixed positions below rely
    // on.
    ASSERT_EQ(bank.requests().size(), 2);
    const QByteArray profile = TlsCannedServer::body(bank.requests().at(0));
    const QByteArray accountInfo = TlsCannedServer::body(bank.requests().at(1));
    EXPECT_FALSE(profile.contains("old-pw")) << "the profile signs on anonymously";
    // The Y in the profile answer puts the client id into the next request. Its header then says
    // 103, since CLIENTUID belongs to that version of OFX.
    EXPECT_TRUE(accountInfo.contains("<CLIENTUID>CLIENT-UID-1"));
    EXPECT_TRUE(accountInfo.contains("VERSION:103"));
    EXPECT_TRUE(accountInfo.contains("<USERPASS>old-pw"));
    ASSERT_EQ(controller->foundAccounts().size(), 2);
    // The bank sent UNAVAILABLE as the second account's bank id; the list shows "Unknown" in its
    // place.
    EXPECT_EQ(controller->foundAccounts().at(1).toMap().value(QStringLiteral("BANKID")), QVariant(QStringLiteral("Unknown")));
    EXPECT_EQ(OFXSettings::recordForAccount(checking), nullptr) << "nothing saved before the user picks";

    // No row chosen: a beep and nothing more. The next call picks row 0, account 1111, and saves
    // it.
    controller->linkAccountWithSelected(std::nullopt);
    EXPECT_EQ(beeps, 1);
    controller->linkAccountWithSelected(0);
    EXPECT_EQ(controller->currentPane(), QVTOFXSetupPane::SetupOK);
    OFXSettings *settings = OFXSettings::recordForAccount(checking);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->accountNumber(), QStringLiteral("1111"));
    EXPECT_EQ(settings->serverURL(), bank.url(QStringLiteral("/ofx")));
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, settings->keychainKey()), QStringLiteral("old-pw"));
    // The bank's demand for a client id is stored with the account, so it outlasts this
    // controller.
    EXPECT_EQ(AccountImportAttributes::recordForAccount(checking)->settingsDictionary().value(QStringLiteral("clientIDRequired")),
              QVariant(true));
    EXPECT_TRUE(alerts.isEmpty());

    QList<QVTPrimaryAccount *> downloads;
    QObject::connect(controller.get(), &CVLOFXSetupController::downloadRequested,
                     [&](QVTPrimaryAccount *a) { downloads.append(a); });
    QSignalSpy closed(controller.get(), &QVTOFXSetupController::closeRequested);
    // Closing and asking for the download both happen within the call, so the checks need no wait.
    // The controller merely names the account; whoever listens to downloadRequested does the
    // download.
    controller->downloadTransactionsNow();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(downloads, QList<QVTPrimaryAccount *> {checking});
}

// With a single account there is nothing to pick, so the flow goes from the activity pane to
// SetupOK and saves without linkAccountWithSelected being called.
TEST_F(OFXSetupFlowTest, FailedProfileGoesOnAndOneAccountIsSavedAtOnce)
{
    TlsCannedServer bank([](const QByteArray &request) {
        if (requestKind(TlsCannedServer::body(request)) == 5)
            return TlsCannedServer::dropped();
        return TlsCannedServer::reply(accountsAnswer("0", {{"7777", "021000021"}}));
    });
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    auto controller = makeController(savings, bank.url(QStringLiteral("/ofx")));
    controller->beginConnectionRoutine();
    ASSERT_TRUE(waitFor([&] { return controller->currentPane() == QVTOFXSetupPane::SetupOK; }));
    // The network layer may try the dropped profile once more by itself.
    QList<int> kinds;
    // The number of requests is not fixed: the kinds may be 5, 6 or 5, 5, 6. The checks therefore
    // look at the first, the last and the count of account requests, and not at positions.
    for (const QByteArray &request : bank.requests())
        kinds.append(requestKind(TlsCannedServer::body(request)));
    EXPECT_EQ(kinds.count(6), 1);
    EXPECT_EQ(kinds.first(), 5);
    EXPECT_EQ(kinds.last(), 6);
    EXPECT_TRUE(alerts.isEmpty()) << "a failed profile is no error for the user";
    ASSERT_NE(OFXSettings::recordForAccount(savings), nullptr);
    EXPECT_EQ(OFXSettings::recordForAccount(savings)->bankID(), QStringLiteral("021000021"));
}

// Leads through the longest path: the bank demands a new password, the account list then comes
// back empty, and the user types the numbers, which a statement request proves before they are
// saved.
TEST_F(OFXSetupFlowTest, ForcedPasswordChangeThenNoAccountsThenATestDownloadFinishes)
{
    // Kept outside the callback so that it lasts from one request to the next. The first account
    // request gets sign-on code 15000, which demands a new password; later ones get an accepted
    // sign-on with no accounts.
    int accountInfoAnswers = 0;
    TlsCannedServer bank([&](const QByteArray &request) {
        switch (requestKind(TlsCannedServer::body(request))) {
        case 5:
            return TlsCannedServer::reply(profileAnswer(false));
        case 6:
            return TlsCannedServer::reply(++accountInfoAnswers == 1 ? ofx(signOn("15000")) : accountsAnswer("0", {}));
        case 7:
            // A plain sign-on with code 0 is enough for the password change to count as done.
            return TlsCannedServer::reply(ofx(signOn("0")));
        default:
            return TlsCannedServer::reply(emptyStatementAnswer("0"));
        }
    });
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    auto controller = makeController(checking, bank.url(QStringLiteral("/ofx")));
    controller->beginConnectionRoutine();
    ASSERT_TRUE(waitFor([&] { return controller->currentPane() == QVTOFXSetupPane::NewPassword; }));
    // The profile answered N, yet the flag is on once the bank has demanded a new password. The
    // statement request checked further down carries the client id accordingly.
    EXPECT_TRUE(controller->usersAccountInfo().value(QStringLiteral("clientIDRequired")).toBool());

    controller->changePassword(QStringLiteral("new-1"), QStringLiteral("new-2"));
    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().alert.title, QStringLiteral("Passwords Do Not Match"));
    // Still the profile and the first account request: the two entries are compared before
    // anything goes to the bank.
    EXPECT_EQ(bank.requests().size(), 2) << "nothing sent for mismatched passwords";

    controller->changePassword(QStringLiteral("new-pw"), QStringLiteral("new-pw"));
    ASSERT_TRUE(waitFor([&] { return controller->currentPane() == QVTOFXSetupPane::AdvancedSetup; }));
    // Two earlier requests, the password change, and an account request that follows by itself and
    // already signs on with the new password. An empty list then leads to the advanced pane
    // instead of an error.
    ASSERT_EQ(bank.requests().size(), 4);
    EXPECT_TRUE(TlsCannedServer::body(bank.requests().at(2)).contains("<NEWUSERPASS>new-pw"));
    EXPECT_TRUE(TlsCannedServer::body(bank.requests().at(3)).contains("<USERPASS>new-pw"));
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.at(1).alert.title, QStringLiteral("Password Changed Successfully"));
    EXPECT_FALSE(alerts.at(1).critical);
    EXPECT_EQ(controller->accountNumberLabel(), QStringLiteral("Account #"));
    EXPECT_TRUE(controller->currentRequestUsesRoutingNumber());

    // The user's own entries stand in for the accounts the bank did not list, and they come back
    // in the statement request as ACCTID and BANKID.
    controller->setUsersAccountInfoValue(QStringLiteral("accountNumber"), QStringLiteral("5555"));
    controller->setUsersAccountInfoValue(QStringLiteral("routingNumber"), QStringLiteral("021000021"));
    controller->beginStatementRequestToTestSetup();
    // A statement without transactions is still proof enough: status 0 ends in SetupOK.
    ASSERT_TRUE(waitFor([&] { return controller->currentPane() == QVTOFXSetupPane::SetupOK; }));
    const QByteArray statement = TlsCannedServer::body(bank.requests().last());
    EXPECT_TRUE(statement.contains("<ACCTID>5555"));
    EXPECT_TRUE(statement.contains("<BANKID>021000021"));
    EXPECT_TRUE(statement.contains("<ACCTTYPE>CHECKING"));
    EXPECT_TRUE(statement.contains("<CLIENTUID>CLIENT-UID-1"));
    OFXSettings *settings = OFXSettings::recordForAccount(checking);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->accountNumber(), QStringLiteral("5555"));
    EXPECT_EQ(settings->bankID(), QStringLiteral("021000021"));
    // The changed password is what gets stored, not the old-pw the controller began with.
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, settings->keychainKey()), QStringLiteral("new-pw"));
}

// Covers two refusals that must leave no record: sign-on code 15500, which sends the user back to
// the credentials, and statement code 2003, where the sign-on is fine but the account is unknown
// to the bank.
TEST_F(OFXSetupFlowTest, RefusedSignOnReturnsToTheSignOnAndAFailedTestDownloadClearsTheNumbers)
{
    TlsCannedServer bank([](const QByteArray &request) {
        switch (requestKind(TlsCannedServer::body(request))) {
        case 5:
            return TlsCannedServer::reply(profileAnswer(false));
        case 6:
            return TlsCannedServer::reply(ofx(signOn("15500")));
        default:
            return TlsCannedServer::reply(emptyStatementAnswer("2003"));
        }
    });
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    auto controller = makeController(checking, bank.url(QStringLiteral("/ofx")));
    controller->beginConnectionRoutine();
    ASSERT_TRUE(waitFor([&] { return controller->currentPane() == QVTOFXSetupPane::Credentials; }));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().alert.title, QStringLiteral("Signon Error"));
    EXPECT_TRUE(alerts.first().critical);

    // With true the advanced pane is reached directly, without another sign-on.
    controller->advanceFromFIPane(true);
    EXPECT_EQ(controller->currentPane(), QVTOFXSetupPane::AdvancedSetup);
    controller->setUsersAccountInfoValue(QStringLiteral("accountNumber"), QStringLiteral("9"));
    controller->beginStatementRequestToTestSetup();
    // Waits for the second alert and not for the pane, because the pane before and after this
    // request is the same one.
    ASSERT_TRUE(waitFor([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts.at(1).alert.title, QStringLiteral("Account Not Found"));
    EXPECT_EQ(controller->currentPane(), QVTOFXSetupPane::AdvancedSetup);
    // The refused number is cleared, so the user has to type one again and it cannot slip into a
    // later attempt.
    EXPECT_FALSE(controller->usersAccountInfo().contains(QStringLiteral("accountNumber")));
    EXPECT_EQ(OFXSettings::recordForAccount(checking), nullptr);
}

TEST_F(OFXSetupFlowTest, WithoutAServerAddressNothingIsSentAndTheWindowStays)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    // An empty QUrl becomes an empty ProviderURL, so there is nowhere to send to and no server is
    // started for this test.
    auto controller = makeController(checking, QUrl());
    // Tag 1 is the credentials pane. Neither call below may leave it, or the window would show
    // activity for a request that was never made.
    controller->showPaneMatchingTag(1);
    controller->beginConnectionRoutine();
    controller->beginStatementRequestToTestSetup();
    EXPECT_EQ(controller->currentPane(), QVTOFXSetupPane::Credentials);
    // The request type is still 0, so neither call got as far as choosing a request.
    EXPECT_EQ(controller->requestType(), 0);
}

TEST_F(OFXSetupFlowTest, CancellingTheListLoadClosesWhenTheOverviewIsOff)
{
    // The answer is held back, which keeps the list load running until the test cancels it.
    TlsCannedServer directory([](const QByteArray &) { return TlsCannedServer::held(QByteArray()); });
    // With the overview switched off, the first pane is the activity pane and loading starts at
    // once. A cancel then has no overview to go back to, so it closes the window.
    defaults->setBool(true, QStringLiteral("doNotShowOFXOverview"));
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    auto controller = makeController(checking, QUrl());
    controller->setDirectoryConfiguration({directory.url(QStringLiteral("/")), QStringLiteral("u"), QStringLiteral("p")});
    QSignalSpy closed(controller.get(), &QVTOFXSetupController::closeRequested);
    controller->showAppropriateFirstPane();
    EXPECT_EQ(controller->currentPane(), QVTOFXSetupPane::Activity);
    EXPECT_EQ(controller->activityInfo().value(QStringLiteral("additionalInfo")), QVariant(QStringLiteral("1 of 3 bank lists downloading")));
    controller->cancelConnection();
    EXPECT_EQ(closed.size(), 1);

    // Lists already there: straight to the list, nothing loaded.
    controller->setFinancialInstitutions({{{QStringLiteral("name"), QStringLiteral("b")}},
                                          {{QStringLiteral("name"), QStringLiteral("a")}}});
    // The records were handed over as b, a and come back as a, b, so the setter sorts by name.
    EXPECT_EQ(controller->financialInstitutions().first().value(QStringLiteral("name")), QVariant(QStringLiteral("a")));
    controller->getAvailableOFXServers();
    EXPECT_EQ(controller->currentPane(), QVTOFXSetupPane::FinancialInstitutions);
}

TEST_F(OFXSetupFlowTest, UnsupportedHeaderVersionWarnsAndTheSetupGoesOn)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    auto controller = makeController(checking, QUrl());
    // makeController has already chosen an institution; clearing here makes the counts below
    // belong to this test's own choices.
    alerts.clear();
    controller->setSelectedFinancialInstitutionInfo({{QStringLiteral("OFXHeaderVer"), QStringLiteral("102")}});
    EXPECT_TRUE(alerts.isEmpty());
    // Version 102 passed in silence, while 200 brings one alert. The warning does not stop the
    // choice: the new details are in place afterwards.
    controller->setSelectedFinancialInstitutionInfo({{QStringLiteral("OFXHeaderVer"), QStringLiteral("200")},
                                                     {QStringLiteral("Name"), QStringLiteral("New Bank")}});
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().alert.title, QStringLiteral("Unsupported Bank"));
    EXPECT_EQ(controller->selectedFinancialInstitutionInfo().value(QStringLiteral("Name")), QVariant(QStringLiteral("New Bank")));
}

// Runs the directory from start to end: three lists are fetched and merged into one, and a pick
// from it fetches that institution's own document by its guid.
TEST_F(OFXSetupFlowTest, ListsLoadFromTheDirectorySortedAndAChosenInstitutionBringsItsDetails)
{
    const auto list = [](const QByteArray &records) {
        return TlsCannedServer::reply(TlsCannedServer::response(
            200, "OK", "<?xml version=\"1.0\"?><institutions>" + records + "</institutions>",
            {{"Content-Type", "text/xml"}}));
    };
    const auto prov = [](const QByteArray &name, const QByteArray &guid) {
        return "<prov><name>" + name + "</name><guid>" + guid + "</guid><type>1</type></prov>";
    };
    TlsCannedServer directory([&](const QByteArray &request) {
        const QByteArray path = TlsCannedServer::path(request);
        // The bank list is sent out of order, Zeta before Acme, so the order expected below cannot
        // come from the answers.
        if (path.endsWith("/bank.xml"))
            return list(prov("Zeta Bank", "z1") + prov("Acme Bank", "a1"));
        if (path.endsWith("/brokerage.xml"))
            return list(prov("Harbor Brokerage", "h1"));
        if (path.endsWith("/creditcard.xml"))
            return list(prov("Card Co", "c1"));
        // The guid from the list names the document: "h1" leads to /fi/h1.xml.
        if (path.endsWith("/fi/h1.xml"))
            return TlsCannedServer::reply(TlsCannedServer::response(
                200, "OK",
                "<?xml version=\"1.0\"?><institution><Name>Harbor Brokerage</Name><OFXHeaderVer>200</OFXHeaderVer>"
                "<profile><Org>HARBOR</Org><FID>77</FID><ProviderURL>https://ofx.harbor.example/ofx</ProviderURL>"
                "<BrokerID>harbor.example</BrokerID></profile></institution>",
                {{"Content-Type", "text/xml"}}));
        return TlsCannedServer::reply(TlsCannedServer::response(404, "Not Found"));
    });
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    auto controller = makeController(brokerage, QUrl());
    controller->setDirectoryConfiguration({directory.url(QStringLiteral("/")), QStringLiteral("u"), QStringLiteral("p")});
    controller->getAvailableOFXServers();
    ASSERT_TRUE(waitFor([&] { return controller->currentPane() == QVTOFXSetupPane::FinancialInstitutions; }));
    QStringList names;
    for (const QVariantMap &record : controller->financialInstitutions())
        names.append(record.value(QStringLiteral("name")).toString());
    // Sorted across the lists and not list by list: Card Co, from the credit card list, stands
    // between names from the other two.
    EXPECT_EQ(names, (QStringList {QStringLiteral("Acme Bank"), QStringLiteral("Card Co"),
                                   QStringLiteral("Harbor Brokerage"), QStringLiteral("Zeta Bank")}));
    // The progress text is taken away once the last list is in, so it cannot reappear with a later
    // activity.
    EXPECT_FALSE(controller->activityInfo().contains(QStringLiteral("additionalInfo")));

    // Row 2 counts in the sorted list, Acme, Card Co, Harbor, so it is Harbor Brokerage with guid
    // h1.
    controller->selectFinancialInstitution(2);
    EXPECT_TRUE(controller->selectedFinancialInstitutionInfo().isEmpty()) << "cleared until the details arrive";
    EXPECT_TRUE(controller->activityInfo().value(QStringLiteral("gettingBankInfo")).toBool());
    // Waits for the details themselves, since selecting starts the request and returns before they
    // arrive.
    ASSERT_TRUE(waitFor([&] { return !controller->selectedFinancialInstitutionInfo().isEmpty(); }));
    EXPECT_FALSE(controller->activityInfo().value(QStringLiteral("gettingBankInfo")).toBool());
    // ProviderURL sits inside <profile> in the answer, a level below Name, and still ends up as
    // the server address.
    EXPECT_EQ(controller->serverURL(), QUrl(QStringLiteral("https://ofx.harbor.example/ofx")));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().alert.title, QStringLiteral("Unsupported Bank"));
    // The header version 200 in the details warns here too, and as a notice, not a critical alert.
    EXPECT_FALSE(alerts.first().critical);
    // The broker id of the details goes into a test download's request.
    EXPECT_EQ(controller->testDownloadRequestInfo().value(QVTOFXBankOrBrokerID), QVariant(QStringLiteral("harbor.example")));
    EXPECT_FALSE(controller->testDownloadRequestInfo().contains(QVTOFXRoutingNumber)) << "investment: no routing number";
}
