/*
 * Checks what is stored for a new account with direct download and how the account picker goes on
 * from there. The writer's tests read back the settings record, the import attributes, the
 * keychain item and the last import date. The picker's fixture builds on the writer's: choose()
 * sets up an account, a server, the offered accounts and a selected row, and next() then either
 * reports a type mismatch or fetches the first statement. The outcome arrives as an alert or a
 * step, after which the activity must have ended.
 */
#include "QVTNewAccountOFXAccountPickerController.h"
#include "QVTNewAccountOFXSettingsWriter.h"

#include "NewAccountTestSupport.h"
#include "OFXDownloadTestSupport.h"

#include "archive/KeyedArchiver.h"

#include <gtest/gtest.h>

using namespace newaccounttesting;
using mirvo::testing::TlsCannedServer;

namespace {

// The name and kind of the keychain item; together with the key from the settings they find a
// password.
const QString kItem = QString::fromLatin1(kQVTOnlineBankingKeychainItem);
const QString kKind = QString::fromLatin1(kQVTOnlineBankingKeychainItemKind);

class NewAccountOFXSave : public ofxdownloadtesting::OFXDownloadTest
{
protected:
    // The default address is for the tests that only save; the picker's tests pass an address of
    // their own.
    QVTNewAccountFIInfo institution(const QUrl &server = QUrl(QStringLiteral("https://ofx.acme.test/ofx"))) const
    {
        QVTNewAccountFIInfo info;
        info.name = QStringLiteral("Acme");
        info.bankName = QStringLiteral("Acme Bank");
        info.org = QStringLiteral("ACME");
        info.fid = QStringLiteral("1234");
        info.brokerId = QStringLiteral("acme.com");
        info.serverURL = server;
        info.clientIDRequired = true;
        return info;
    }
    // A null argument leaves its field null, which stands for no password or no routing number.
    static QVTOFXSetupInfo setup(const char *password, const char *routing = "121000248")
    {
        QVTOFXSetupInfo info;
        info.username = QStringLiteral("jane");
        info.password = password ? QString::fromLatin1(password) : QString();
        info.accountNumber = QStringLiteral("555");
        info.routingNumber = routing ? QString::fromLatin1(routing) : QString();
        return info;
    }
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(12, 0), QTimeZone::utc());
};

TEST_F(NewAccountOFXSave, SettingsAttributesAndKeychain)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    mirvo::Error error;
    ASSERT_TRUE(QVTNewAccountOFXSettingsWriter::saveOFXInfo(checking, institution(), setup("first"),
                                                            QStringLiteral("UID-1"), now, &error))
        << error.localizedDescription().toStdString();
    OFXSettings *settings = OFXSettings::recordForAccount(checking);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->bankID(), QStringLiteral("121000248"));
    EXPECT_EQ(settings->financialInstitutionID(), QStringLiteral("1234"));
    EXPECT_EQ(settings->financialOrganization(), QStringLiteral("ACME"));
    EXPECT_EQ(settings->username(), QStringLiteral("jane"));
    EXPECT_EQ(settings->accountNumber(), QStringLiteral("555"));
    EXPECT_EQ(settings->serverURL(), QUrl(QStringLiteral("https://ofx.acme.test/ofx")));
    EXPECT_EQ(settings->statementRequestType(), 1);
    EXPECT_TRUE(settings->validSetup());
    // The password goes to the keychain, and the settings keep a key to it instead.
    EXPECT_TRUE(settings->passwordData().isEmpty());
    const QString key = settings->keychainKey();
    // The key begins with the time of saving; what follows is needed to keep keys of the same
    // second apart.
    EXPECT_TRUE(key.startsWith(QStringLiteral("2026-12-17 12:00:00 +0000 "))) << key.toStdString();
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, key), QStringLiteral("first"));
    const QVariantMap attributes = AccountImportAttributes::recordForAccount(checking)->settingsDictionary();
    EXPECT_EQ(attributes.value(QStringLiteral("clientIDRequired")), QVariant(true));
    EXPECT_EQ(attributes.value(QStringLiteral("clientUID")), QVariant(QStringLiteral("UID-1")));
    // Three months before now: 17 December becomes 17 September.
    EXPECT_EQ(checking->lastImportDate(), QDateTime(QDate(2026, 9, 17), QTime(12, 0), QTimeZone::utc()));

    // Again: the key stays, the item's password is replaced.
    ASSERT_TRUE(QVTNewAccountOFXSettingsWriter::saveOFXInfo(checking, institution(), setup("second"),
                                                            QStringLiteral("UID-1"), now, &error));
    EXPECT_EQ(settings->keychainKey(), key);
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, key), QStringLiteral("second"));

    // Another account set up in the same second gets its own item.
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    // The same now gives the same beginning of the key, so only the remainder can tell the two
    // items apart. If the keys were equal, this save would replace the checking account's
    // password.
    ASSERT_TRUE(QVTNewAccountOFXSettingsWriter::saveOFXInfo(savings, institution(), setup("third"),
                                                            QStringLiteral("UID-1"), now, &error));
    EXPECT_NE(OFXSettings::recordForAccount(savings)->keychainKey(), key);
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(kItem, kKind, key), QStringLiteral("second"));
}

TEST_F(NewAccountOFXSave, BrokerIdStartDatesAndDamagedAttributes)
{
    struct Case
    {
        qint32 type;
        QDateTime now;
        QDateTime start;
        qint64 requestType;
    };
    // Types 4 and 13 start a year back, type 2 three months. Three months before 31 May would be
    // 31 February, a day that does not exist, so the last day of that month, 28 February 2026, is
    // used with the time unchanged.
    const QList<Case> cases = {
        {4, now, QDateTime(QDate(2025, 12, 17), QTime(12, 0), QTimeZone::utc()), 3},
        {13, now, QDateTime(QDate(2025, 12, 17), QTime(12, 0), QTimeZone::utc()), 3},
        {2, QDateTime(QDate(2026, 5, 31), QTime(9, 30), QTimeZone::utc()),
         QDateTime(QDate(2026, 2, 28), QTime(9, 30), QTimeZone::utc()), 2},
    };
    for (const Case &c : cases) {
        QVTPrimaryAccount *a = account(QStringLiteral("Account %1").arg(c.type), c.type);
        AccountImportAttributes *attributes = AccountImportAttributes::recordForAccountCreatingIfNeeded(a);
        // Bytes that cannot be read as an archive must not make the save fail; the attributes are
        // written anew and hold just the two entries checked below.
        attributes->setAttributes("not an archive");
        mirvo::Error error;
        ASSERT_TRUE(QVTNewAccountOFXSettingsWriter::saveOFXInfo(a, institution(), setup(nullptr, nullptr),
                                                                QStringLiteral("UID-2"), c.now, &error));
        const OFXSettings *settings = OFXSettings::recordForAccount(a);
        EXPECT_EQ(a->lastImportDate(), c.start) << c.type;
        // Without a routing number the broker ID takes its place as the bank ID.
        EXPECT_EQ(settings->bankID(), QStringLiteral("acme.com")) << c.type;
        EXPECT_EQ(settings->statementRequestType(), c.requestType) << c.type;
        // No password: no key, no item.
        EXPECT_TRUE(settings->keychainKey().isEmpty());
        EXPECT_EQ(attributes->settingsDictionary(),
                  (QVariantMap {{QStringLiteral("clientIDRequired"), true}, {QStringLiteral("clientUID"), "UID-2"}}));
    }
}

class NewAccountPicker : public NewAccountOFXSave
{
protected:
    void SetUp() override
    {
        NewAccountOFXSave::SetUp();
        setupInfo.clientOFXUID = QStringLiteral("UID-7");
        // Clock and time zone are both fixed, so the start date in the request does not depend on
        // the machine.
        picker.setClock([this] { return now; });
        picker.setLocalTimeZone(QTimeZone::utc());
        picker.setUserDefaults(defaults.get());
        picker.setAdditionalCaCertificates({mirvo::testing::TlsTestCertificates::shared().authority()});
        QObject::connect(&picker, &QVTNewAccountOFXAccountPickerController::alertRequested,
                         [this](const QVTNewAccountAlert &alert) { shown.append(alert); });
        QObject::connect(&picker, &QVTNewAccountOFXAccountPickerController::differentAccountTypes,
                         [this](const QVTNewAccountAlert &alert) { shown.append(alert); });
        QObject::connect(&picker, &QVTNewAccountOFXAccountPickerController::nextStepChosen,
                         [this](QVTNewAccountStep step) { steps.append(step); });
    }

    // Sets up a whole case. The credentials hold only the name and password: the account number
    // comes from the selected row, which is an index into the accounts given, so the selection
    // follows them.
    void choose(qint32 type, const QUrl &server, const QList<QVTOFXAvailableAccount> &accounts, int row)
    {
        setupInfo.scratchPadAccount = account(QStringLiteral("New"), type);
        picker.setFiInfo(institution(server));
        picker.setAvailableAccounts(accounts);
        QVTOFXSetupInfo credentials;
        credentials.username = QStringLiteral("jane");
        credentials.password = QStringLiteral("pw");
        picker.setSetupInfo(credentials);
        picker.selectionDidChange({row});
    }

    QVTNewAccountSetupInfo setupInfo;
    // Takes the address of the setup info, which is therefore declared first and destroyed after
    // the picker.
    QVTNewAccountOFXAccountPickerController picker {&setupInfo};
    QList<QVTNewAccountAlert> shown;
    QList<QVTNewAccountStep> steps;
};

// Rows 0, 1 and 2 are checking, savings and a type with no match among the new accounts tried
// here; the last also lacks a status and a routing number.
const QList<QVTOFXAvailableAccount> kOffered = {
    {QStringLiteral("Active"), QStringLiteral("111"), QStringLiteral("121000248"), QStringLiteral("CHECKING")},
    {QStringLiteral("Active"), QStringLiteral("222"), QStringLiteral("121000248"), QStringLiteral("SAVINGS")},
    {QString(), QStringLiteral("333"), QString(), QStringLiteral("CD")},
};

TEST_F(NewAccountPicker, AccountTypeMustMatchTheNewAccount)
{
    struct Case
    {
        qint32 type;
        int row;
        bool differs;
    };
    // The second row's savings for a checking account, a CD for any type.
    const QList<Case> cases = {{0, 1, true}, {0, 2, true}, {1, 1, false}, {13, 2, true}};
    for (const Case &c : cases) {
        shown.clear();
        // An unreachable server: a matching type goes on to the download.
        choose(c.type, QUrl(QStringLiteral("http://127.0.0.1:9/ofx")), kOffered, c.row);
        // A mismatch does not block going forward; it is found when next() is called.
        EXPECT_TRUE(picker.canGoForward());
        picker.next();
        // An alert comes in either case: the mismatch itself or the failed connection.
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); })) << c.type;
        EXPECT_EQ(shown.first().title == QStringLiteral("Different Account Types"), c.differs) << c.type << c.row;
        EXPECT_FALSE(picker.showActivity());
    }
    // An empty selection also clears the account number taken from the earlier row.
    picker.selectionDidChange({});
    EXPECT_FALSE(picker.canGoForward());
    EXPECT_TRUE(picker.setupInfo().accountNumber.isNull());
}

TEST_F(NewAccountPicker, FirstStatementFillsTheSetupInfoAndChoosesTheStep)
{
    struct Case
    {
        const char *balance;
        QVTNewAccountStep step;
    };
    // Both answers hold the same two transactions, so the balance alone decides: 250.10 leads to
    // inserting them, 0.00 to the opening-balance step.
    for (const Case &c : QList<Case> {{"250.10", QVTNewAccountStep::InsertLineItems}, {"0.00", QVTNewAccountStep::SetBalance}}) {
        steps.clear();
        TlsCannedServer bank([&](const QByteArray &) {
            return TlsCannedServer::reply(ofxdownloadtesting::ofxResponse(ofxdownloadtesting::statementAnswer(
                {{"DEBIT", "20261201", "-12.00", "Cafe"}, {"CREDIT", "20261202", "100.00", "Pay"}}, "0", "INFO",
                nullptr, c.balance)));
        });
        choose(0, bank.url(QStringLiteral("/ofx")), kOffered, 0);
        picker.next();
        EXPECT_TRUE(picker.showActivity());
        ASSERT_TRUE(waitUntil([&] { return !steps.isEmpty(); })) << c.balance;
        EXPECT_EQ(steps, QList<QVTNewAccountStep> {c.step});
        EXPECT_FALSE(picker.showActivity());
        // Two in the second round as well, so the setup info shared by the rounds is refilled, not
        // added to.
        EXPECT_EQ(setupInfo.importDictionaries.size(), 2);
        // A balance of 0.00 still counts as a value; this must hold before it is dereferenced.
        ASSERT_TRUE(setupInfo.accountBalance.has_value());
        EXPECT_EQ(*setupInfo.accountBalance, D(c.balance));
        ASSERT_EQ(bank.requests().size(), 1);
        const QByteArray request = TlsCannedServer::body(bank.requests().first());
        EXPECT_TRUE(request.contains("<ACCTID>111"));
        EXPECT_TRUE(request.contains("<CLIENTUID>UID-7"));
        // Three months before 17 December 2026, as for the saved import date.
        EXPECT_TRUE(request.contains("<DTSTART>20260917"));
        EXPECT_TRUE(shown.isEmpty());
    }
}

TEST_F(NewAccountPicker, RefusedOrFailedStatementShowsTheAlertAndStopsTheActivity)
{
    struct Case
    {
        const char *name;
        TlsCannedServer::Answer answer;
        QString title;
    };
    const QList<Case> cases = {
        {"refused", TlsCannedServer::reply(ofxdownloadtesting::ofxResponse(ofxdownloadtesting::statementAnswer(
                        {}, "15500", "ERROR", "Wrong PIN"))),
         QStringLiteral("Signon Error")},
        {"dropped", TlsCannedServer::dropped(), QString()},
    };
    for (const Case &c : cases) {
        shown.clear();
        steps.clear();
        TlsCannedServer bank([&](const QByteArray &) { return c.answer; });
        choose(0, bank.url(QStringLiteral("/ofx")), kOffered, 0);
        picker.next();
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); })) << c.name;
        EXPECT_FALSE(picker.showActivity()) << c.name;
        EXPECT_TRUE(steps.isEmpty()) << c.name;
        // The refused sign-on has a known title and the server's message at the end of the text;
        // the wording for a dropped connection is the connection error's own, so only its presence
        // is checked.
        if (!c.title.isEmpty()) {
            EXPECT_EQ(shown.first().title, c.title);
            EXPECT_TRUE(shown.first().text.endsWith(QStringLiteral("Server said, \"Wrong PIN\"")))
                << shown.first().text.toStdString();
        } else {
            EXPECT_FALSE(shown.first().title.isEmpty()) << c.name;
        }
        // Neither failure leaves a balance behind that could pass for a statement's.
        EXPECT_FALSE(setupInfo.accountBalance.has_value());
    }
}

} // namespace
