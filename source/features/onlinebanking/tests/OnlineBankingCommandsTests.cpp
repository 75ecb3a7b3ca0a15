/*
 * Drives the online-banking commands against a saved document and checks which of them are
 * enabled, what the set-up sheet shows and what a download delivers. The fixture opens the
 * document, selects a checking account and gives the commands a callback that records what they
 * hand over for review. Tests that need a configured account first store bank settings for it,
 * pointing at a server address. Downloads run against a local TLS server with a fixed statement,
 * so the certificate trust and the in-memory keychain are put in place before a command runs.
 */
#include "CVLOnlineBankingCommands.h"

#include "DocumentTestSupport.h"
#include "TlsCannedServer.h"

#include "CVLOFXSetupAccountWriter.h"
#include "CVLOFXSetupController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTOFXSetupSheet.h"
#include "onlinebanking/settings/OFXSettings.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/ManagedObjectContext.h"

#include "keychain/QVTFMemoryKeychainBackend.h"
#include "keychain/QVTKeychain.h"

#include <QApplication>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using mirvo::testing::TlsCannedServer;

// The bank's reply in the tagged text form of OFX, where a value such as CODE has no closing tag
// and a blank line ends the header. Its bank and account numbers are the ones setUp stores. It
// holds one debit of 12.50 and a ledger balance of 250.00; the tests rely on the single
// transaction and on that balance.
const QByteArray kStatement =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO"
    "</STATUS><DTSERVER>20261217</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0"
    "<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>121000248<ACCTID>1111<ACCTTYPE>CHECKING"
    "</BANKACCTFROM><BANKTRANLIST><DTSTART>20261101<DTEND>20261217<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261201"
    "<TRNAMT>-12.50<FITID>1<NAME>Grocer</STMTTRN></BANKTRANLIST><LEDGERBAL><BALAMT>250.00<DTASOF>20261217"
    "</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";

// One call of the review callback. The transactions and balance are copies, so a test can read
// them after the call has returned; the account is a borrowed pointer that tests compare by
// address.
struct Review
{
    QList<QVariantMap> transactions;
    QVariantMap balance;
    QVTPrimaryAccount *account = nullptr;
};

// A saved document with a checking account selected in its main window, and
// its online-banking commands handing downloads to a recording review.
class OnlineBankingCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mirvo::testing::TlsTestCertificates::shared().isValid());
        trust = mirvo::testing::TlsTestCertificates::shared().trust();
        // The backend in use before is kept so that TearDown can put it back. Until then,
        // passwords saved by a test go to this fixture's memory backend.
        previousKeychain = qvtfSetKeychainBackend(keychain);
        const QString path = makeDocumentPackage(home.path(QStringLiteral("Banking.mirvo")));
        mirvo::Error error;
        document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        auto *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"),
                                                   QStringLiteral("$"), document->managedObjectContext(), &error);
        checking = document->accountsPackage()->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, &error);
        ASSERT_TRUE(checking);
        ASSERT_TRUE(document->saveDocument(&error));
        // The account was inserted straight into the package, so the source list is reloaded
        // before the row is selected. The assertion below confirms that the selection reached the
        // document, which the later tests depend on.
        document->mainAccountsWindowController()->reloadSourceList();
        document->mainAccountsWindowController()->selectPrimaryAccount(checking);
        ASSERT_EQ(document->selectedAccount(), checking);
        commands = std::make_unique<CVLOnlineBankingCommands>(
            document, [this](const QList<QVariantMap> &transactions, const QVariantMap &balance,
                             QVTPrimaryAccount *account) { reviews.append({transactions, balance, account}); });
        QObject::connect(commands.get(), &CVLOnlineBankingCommands::beeped, [this] { ++beeps; });
    }
    // Members are destroyed in reverse order of declaration, so without this reset the commands
    // would outlive the reviews list and the beep counter that their lambdas write to.
    void TearDown() override
    {
        commands.reset();
        qvtfSetKeychainBackend(previousKeychain);
    }

    // Gives the checking account stored bank settings without going through the sheet. It differs
    // from the framework's SetUp only in case and runs only when a test calls it. The password
    // "pw" given here is the value later looked for in the keychain and in the request.
    void setUp(const QUrl &server)
    {
        mirvo::Error error;
        ASSERT_TRUE(CVLOFXSetupAccountWriter::saveAccountInfo(
            checking, {{QStringLiteral("ACCTID"), QStringLiteral("1111")}, {QStringLiteral("BANKID"), QStringLiteral("121000248")}},
            {{QStringLiteral("ProviderURL"), server.toString()}, {QStringLiteral("FID"), QStringLiteral("1001")},
             {QStringLiteral("Org"), QStringLiteral("TestBank")}},
            {{QStringLiteral("username"), QStringLiteral("jane")}, {QStringLiteral("password"), QStringLiteral("pw")}},
            QDateTime::currentDateTimeUtc(), &error));
    }

    // Declared first and therefore destroyed last, after the other members of the fixture.
    TempHome home;
    // Held as a member so that the guard lasts through the test body instead of ending with SetUp.
    std::unique_ptr<mirvo::testing::TlsTestCertificates::TrustGuard> trust;
    std::shared_ptr<QVTFMemoryKeychainBackend> keychain = std::make_shared<QVTFMemoryKeychainBackend>();
    std::shared_ptr<QVTFKeychainBackend> previousKeychain;
    AccountsDocument *document = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    std::unique_ptr<CVLOnlineBankingCommands> commands;
    QList<Review> reviews;
    int beeps = 0;
};

// Takes one account from not set up, through set up, to switched off. Only the set-up command
// validates at first; the others follow the stored settings.
TEST_F(OnlineBankingCommandsTest, CommandsAreEnabledByTheSelectedAccountsSetup)
{
    EXPECT_TRUE(commands->respondsToAction(QStringLiteral("setupOnlineBanking:")));
    EXPECT_FALSE(commands->respondsToAction(QStringLiteral("import:")));
    EXPECT_TRUE(commands->validateAction(QStringLiteral("setupOnlineBanking:"), false));
    EXPECT_FALSE(commands->validateAction(QStringLiteral("disableOnlineBanking:"), false));
    EXPECT_FALSE(commands->validateAction(QStringLiteral("downloadTransactionsForAccount:"), false));
    EXPECT_FALSE(commands->validateAction(QStringLiteral("directDownloadTransactions:"), true));
    commands->performAction(QStringLiteral("directDownloadTransactions:"), nullptr);
    EXPECT_EQ(beeps, 1) << "nothing set up: a beep, no sheet";

    setUp(QUrl(QStringLiteral("https://ofx.testbank.example/ofx")));
    EXPECT_TRUE(commands->validateAction(QStringLiteral("disableOnlineBanking:"), false));
    EXPECT_TRUE(commands->validateAction(QStringLiteral("downloadTransactionsForAccount:"), false));
    EXPECT_TRUE(commands->validateAction(QStringLiteral("directDownloadTransactions:"), true));

    // The key is read before the settings are switched off, because the record that supplies it is
    // gone afterwards and the password could no longer be looked up.
    const QString key = OFXSettings::recordForAccount(checking)->keychainKey();
    commands->performAction(QStringLiteral("disableOnlineBanking:"), nullptr);
    EXPECT_EQ(OFXSettings::recordForAccount(checking), nullptr);
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(QString::fromLatin1(kQVTOnlineBankingKeychainItem),
                                                       QString::fromLatin1(kQVTOnlineBankingKeychainItemKind), key),
              QStringLiteral("pw"))
        << "switching off leaves the keychain item";
    EXPECT_FALSE(commands->validateAction(QStringLiteral("disableOnlineBanking:"), false));
}

TEST_F(OnlineBankingCommandsTest, SetupOpensTheSheetForTheSelectedAccountAndKeepsItsController)
{
    commands->performAction(QStringLiteral("setupOnlineBanking:"), nullptr);
    CVLOFXSetupController *controller = commands->setupController();
    ASSERT_NE(commands->setupSheet(), nullptr);
    EXPECT_TRUE(commands->setupSheet()->isVisible());
    EXPECT_EQ(controller->currentMirvoAccount(), checking);
    EXPECT_EQ(controller->accountName(), QStringLiteral("Checking"));
    EXPECT_EQ(controller->usersAccountInfo().value(QStringLiteral("requestType")), QVariant(1));
    EXPECT_EQ(controller->usersAccountInfo().value(QStringLiteral("accountTypeString")), QVariant(QStringLiteral("CHECKING")));
    EXPECT_EQ(commands->setupSheet()->panes()->currentIndex(), 5) << "the overview first";
    // The name is entered and the set-up then cancelled, so finding it again below shows that
    // cancelling keeps what was entered. The second opening uses the same controller object, which
    // is why the value survives.
    controller->setUsersAccountInfoValue(QStringLiteral("username"), QStringLiteral("jane"));
    controller->cancel();
    EXPECT_FALSE(commands->setupSheet()->isVisible());

    // The next set-up of the document finds the user name again.
    commands->performAction(QStringLiteral("setupOnlineBanking:"), nullptr);
    EXPECT_EQ(commands->setupController(), controller);
    EXPECT_EQ(controller->usersAccountInfo().value(QStringLiteral("username")), QVariant(QStringLiteral("jane")));
    controller->cancel();
}

TEST_F(OnlineBankingCommandsTest, DownloadOfTheSelectedAccountReachesTheReviewWithItsBalance)
{
    // The handler ignores what was asked and gives the same statement to each request, so the
    // request itself has to be checked separately at the end.
    TlsCannedServer bank([](const QByteArray &) {
        return TlsCannedServer::reply(
            TlsCannedServer::response(200, "OK", kStatement, {{"Content-Type", "application/x-ofx"}}));
    });
    setUp(bank.url(QStringLiteral("/ofx")));
    commands->performAction(QStringLiteral("downloadTransactionsForAccount:"), nullptr);
    // The reply comes over a network connection, so the test waits for the callback before it
    // reads the first review.
    ASSERT_TRUE(waitFor([&] { return !reviews.isEmpty(); }));
    ASSERT_EQ(reviews.size(), 1);
    EXPECT_EQ(reviews.first().account, checking);
    ASSERT_EQ(reviews.first().transactions.size(), 1);
    EXPECT_EQ(reviews.first().balance.value(QStringLiteral("balance")).value<mirvo::Decimal>(),
              mirvo::Decimal::fromString(u"250.00"));
    // A single request is enough for a download, and it carries the password that setUp stored.
    ASSERT_EQ(bank.requests().size(), 1);
    EXPECT_TRUE(bank.requests().first().contains("<USERPASS>pw"));
}

} // namespace

namespace {

TEST_F(OnlineBankingCommandsTest, DocumentHandsTheCommandsOnToTheInstalledResponder)
{
    // Without one the document keeps them, disabled.
    EXPECT_TRUE(document->respondsToAction(QStringLiteral("setupOnlineBanking:")));
    EXPECT_FALSE(document->validateAction(QStringLiteral("setupOnlineBanking:"), false));

    // The factory is static and would outlast this document. It is emptied as soon as the
    // responder has been fetched, so documents opened by later tests start without one, while the
    // responder already made stays in place.
    AccountsDocument::setOnlineBankingResponderFactory([this](AccountsDocument *owner) {
        return std::make_unique<CVLOnlineBankingCommands>(
            owner, [this](const QList<QVariantMap> &transactions, const QVariantMap &balance,
                          QVTPrimaryAccount *account) { reviews.append({transactions, balance, account}); });
    });
    auto *installed = dynamic_cast<CVLOnlineBankingCommands *>(document->onlineBankingResponder());
    AccountsDocument::setOnlineBankingResponderFactory({});
    ASSERT_NE(installed, nullptr);
    // Once a responder is installed, the document stops answering for the command and the
    // responder comes next in the chain. The commands object made by the fixture is not used in
    // this test, so a review can only come from the installed one.
    EXPECT_EQ(document->nextResponder(), installed);
    EXPECT_FALSE(document->respondsToAction(QStringLiteral("setupOnlineBanking:")));
    EXPECT_TRUE(installed->validateAction(QStringLiteral("setupOnlineBanking:"), false));

    // The main window's download of the chosen account goes through it.
    QVTMainAccountsWindowController *window = document->mainAccountsWindowController();
    const QString download = QStringLiteral("directDownloadTransactionsForSelectedAccount:");
    EXPECT_FALSE(window->validateAction(download, false)) << "not set up yet";
    TlsCannedServer bank([](const QByteArray &) {
        return TlsCannedServer::reply(
            TlsCannedServer::response(200, "OK", kStatement, {{"Content-Type", "application/x-ofx"}}));
    });
    // Only the account's stored settings change between the two validations, so they alone turn
    // the window's command from disabled to enabled.
    setUp(bank.url(QStringLiteral("/ofx")));
    EXPECT_TRUE(window->validateAction(download, false));
    window->performAction(download, nullptr);
    ASSERT_TRUE(waitFor([&] { return !reviews.isEmpty(); }));
    EXPECT_EQ(reviews.first().account, checking);
}

} // namespace
