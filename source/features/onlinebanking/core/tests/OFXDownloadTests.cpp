/*
 * Runs the download controller against a local TLS bank and checks what goes out, what comes back
 * and in which order. Most tests follow one path: define the bank's answer, set up accounts, start
 * the download, wait until the controller is no longer busy, then compare its rows, the bank's
 * requests and the delegate's records. Connection limits and delays are written to the defaults
 * before the controller is made. Further tests cover building a request without sending it,
 * cancelling, reading the password from a real keyring, and what the debug log may contain.
 */
#include "OFXDownloadTestSupport.h"

#include "request/QVTOFXRequest.h"
#include "transport/QVTOFXConnect.h"

#include "SecretServiceSession.h"
#include "keychain/QVTFSecretServiceKeychainBackend.h"

#include <QLoggingCategory>

using namespace ofxdownloadtesting;
using mirvo::testing::TlsCannedServer;

namespace {

// The amounts have opposite signs and the payees differ, so a mapping that mixed up lines or lost
// a sign would show.
const QList<StatementLine> kTwoLines = {{"DEBIT", "20261201", "-42.10", "Grocer"},
                                        {"CREDIT", "20261205", "1000.00", "Payroll"}};

// Builds three requests and reads them without starting a download. The accounts differ in type
// and in clientIDRequired, which has three states here: not set, true and false.
TEST_F(OFXDownloadTest, RequestCarriesTheAccountsSetUpAndItsKeychainPassword)
{
    // Needed just for its URL; no answer matters, since the test starts no transfer.
    TlsCannedServer bank([](const QByteArray &) { return TlsCannedServer::dropped(); });
    // The password holds the three characters that markup must escape. It has to stay raw in info
    // and appear as p&lt;&amp;&gt;x in the body.
    QVTPrimaryAccount *checking = setUpAccount(QStringLiteral("Checking"), bank.url(QStringLiteral("/ofx")),
                                               QStringLiteral("00123"), QStringLiteral("p<&>x"));
    QVTPrimaryAccount *card = setUpAccount(QStringLiteral("Card"), bank.url(QStringLiteral("/ofx")),
                                           QStringLiteral("4111"), QStringLiteral("pw"), 2);
    QVTPrimaryAccount *retirement = setUpAccount(QStringLiteral("401K"), bank.url(QStringLiteral("/ofx")),
                                                 QStringLiteral("77"), QStringLiteral("pw"), 13);
    // Gives the card a start date of its own. The checking account has no import date and falls
    // back to 27 December 1989.
    card->setLastImportDate(QDateTime(QDate(2026, 11, 30), QTime(8, 0), QTimeZone::utc()));
    ASSERT_TRUE(AccountImportAttributes::recordForAccountCreatingIfNeeded(card)->updateSettingsDictionary(
        {{QStringLiteral("clientIDRequired"), true}}));
    ASSERT_TRUE(AccountImportAttributes::recordForAccountCreatingIfNeeded(retirement)
                    ->updateSettingsDictionary({{QStringLiteral("clientIDRequired"), false}}));
    auto controller = makeController();

    const auto checkingRequest = controller->requestForAccount(checking);
    const QVariantMap info = checkingRequest->info();
    EXPECT_EQ(info.value(QVTOFXPassword).toString(), QStringLiteral("p<&>x"));
    EXPECT_EQ(info.value(QVTOFXAccountNumber).toString(), QStringLiteral("00123"));
    EXPECT_EQ(info.value(QVTOFXAccountType).toString(), QStringLiteral("CHECKING"));
    EXPECT_EQ(info.value(QVTOFXUsername).toString(), QStringLiteral("user-Checking"));
    EXPECT_EQ(info.value(QVTOFXBankOrBrokerID).toString(), QStringLiteral("121000248"));
    EXPECT_EQ(info.value(QVTOFXFinancialOrganization).toString(), QStringLiteral("Test Bank"));
    EXPECT_EQ(info.value(QVTOFXFinancialInstitutionID).toString(), QStringLiteral("1001"));
    EXPECT_EQ(info.value(QVTOFXClientUID).toString(), QStringLiteral("client-uid-1"));
    EXPECT_EQ(info.value(QVTOFXStartDate).toDateTime(), QDateTime(QDate(1989, 12, 27), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(info.value(QVTOFXEndDate).toDateTime(), QDateTime(QDate(2026, 12, 17), QTime(12, 0), QTimeZone::utc()));
    EXPECT_FALSE(info.contains(QVTOFXServerRequiresClientUID)); // no import settings at all
    // The request type follows the account type: 1 for checking, 2 for the card (type 2) and 3 for
    // the retirement account (type 13).
    EXPECT_EQ(checkingRequest->requestTypesToInclude(), QList<int> {1});
    // The password goes escaped into the body.
    EXPECT_TRUE(checkingRequest->requestData().contains("<USERPASS>p&lt;&amp;&gt;x"));

    const auto cardRequest = controller->requestForAccount(card);
    EXPECT_EQ(cardRequest->requestTypesToInclude(), QList<int> {2});
    // The account type is a field of bank requests; a card request has to leave it out.
    EXPECT_FALSE(cardRequest->info().contains(QVTOFXAccountType));
    EXPECT_EQ(cardRequest->info().value(QVTOFXStartDate).toDateTime(), card->lastImportDate());
    // Requiring a client UID raises the version to 103 and puts the UID into the body. The
    // retirement request below, with the setting false, stays at the 102 header and carries no
    // UID.
    EXPECT_EQ(cardRequest->info().value(QVTOFXVersionNumber).toString(), QStringLiteral("103"));
    EXPECT_TRUE(cardRequest->requestData().contains("<CLIENTUID>client-uid-1"));

    const auto retirementRequest = controller->requestForAccount(retirement);
    EXPECT_EQ(retirementRequest->requestTypesToInclude(), QList<int> {3});
    // Presence is checked apart from the value, because toBool on a missing entry would give false
    // as well.
    EXPECT_TRUE(retirementRequest->info().contains(QVTOFXServerRequiresClientUID));
    EXPECT_FALSE(retirementRequest->info().value(QVTOFXServerRequiresClientUID).toBool());
    EXPECT_FALSE(retirementRequest->info().contains(QVTOFXVersionNumber));
    const QByteArray body = retirementRequest->requestData();
    EXPECT_FALSE(body.contains("CLIENTUID"));
    EXPECT_TRUE(body.startsWith("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n"));
}

// The bank holds each answer until release is called, so the test decides when a slot becomes free
// and can count the requests in between.
TEST_F(OFXDownloadTest, AtMostTheAllowedRequestsAreInFlightAndEachEndStartsTheNextInOrder)
{
    struct Case
    {
        int limit;
        int accounts;
    };
    // Three slots for five accounts test parallel starts; one slot for three accounts tests a
    // strict sequence.
    for (const Case c : {Case {3, 5}, Case {1, 3}}) {
        SCOPED_TRACE(c.limit);
        TlsCannedServer bank(
            [](const QByteArray &) { return TlsCannedServer::held(ofxResponse(statementAnswer(kTwoLines))); });
        defaults->setInteger(c.limit, QStringLiteral("maxNumberOFXConnections"));
        QList<QVTPrimaryAccount *> accounts;
        for (int i = 0; i < c.accounts; ++i)
            accounts.append(setUpAccount(QStringLiteral("Account %1 of %2").arg(i).arg(c.limit),
                                         bank.url(QStringLiteral("/ofx")), QString::number(100 + i)));
        auto controller = makeController();
        ASSERT_EQ(controller->numberOfAllowedConnections(), c.limit);
        controller->beginSheet();
        controller->getTransactionsForAccounts(accounts);
        // Rows exist for all accounts at once, including those whose request has not started.
        ASSERT_EQ(controller->connectionCount(), c.accounts);
        ASSERT_TRUE(waitFor([&] { return bank.heldCount() == c.limit; }));
        // An extra 100 ms in which a request beyond the limit would reach the bank. Without the
        // pause the count below could pass too early.
        waitFor([] { return false; }, 100);
        EXPECT_EQ(bank.requests().size(), c.limit);
        // Rows from index limit onwards are still queued. They already count as establishing a
        // connection and report 0 of 1 downloaded, so the maximum is not zero.
        for (int i = c.limit; i < c.accounts; ++i) {
            const QVTOFXConnect *queued = controller->connectionAt(i);
            EXPECT_TRUE(queued->waitingInQueue());
            EXPECT_TRUE(queued->establishingConnection());
            EXPECT_EQ(queued->downloadSize(), 0);
            EXPECT_EQ(queued->maxDownloadSize(), 1);
        }
        for (int answered = 0; answered < c.accounts; ++answered) {
            ASSERT_TRUE(bank.release());
            // Each release lets one more request start until the accounts run out. With limit 3
            // and 5 accounts the totals are 4, 5, 5, 5, 5; with limit 1 and 3 accounts they are 2,
            // 3, 3.
            const qsizetype expected = qMin(c.accounts, c.limit + answered + 1);
            ASSERT_TRUE(waitFor([&] { return bank.requests().size() == expected && delegate.deliveries.size() > 0; }));
            // Gives a wrongly started second request time to arrive before the count is compared.
            waitFor([] { return false; }, 30);
            EXPECT_EQ(bank.requests().size(), expected);
        }
        ASSERT_TRUE(waitFor([&] { return !controller->isBusy(); }));
        // The first ones race each other to the server; the queued ones
        // follow in the accounts' order.
        QStringList asked;
        for (const QByteArray &request : bank.requests())
            asked.append(requestedAccount(request));
        QStringList expectedOrder;
        for (int i = 0; i < c.accounts; ++i)
            expectedOrder.append(QString::number(100 + i));
        QStringList firstAsked = asked.mid(0, c.limit);
        // Sorting removes the race among the first requests. The numbers start at 100 and have
        // three digits, so text order equals number order.
        firstAsked.sort();
        EXPECT_EQ(firstAsked, expectedOrder.mid(0, c.limit));
        EXPECT_EQ(asked.mid(c.limit), expectedOrder.mid(c.limit));
        EXPECT_FALSE(controller->isSheetOpen());
        // Both passes share the delegate. Left over deliveries would satisfy the wait in the
        // second pass before its first answer had arrived.
        delegate.deliveries.clear();
    }
}

// Calls a static function, so it needs no fixture, bank or keychain.
TEST(OFXDownloadLimits, AllowedConnectionsComeFromTheDefaultsWithinOneToFifty)
{
    struct Case
    {
        QVariant value;
        qint64 allowed;
    };
    // Values outside 1 to 50 fall back to 3 and are not clamped: 51 gives 3, not 50. The bounds
    // themselves are accepted, and the text "7" and the double 2.0 are converted.
    const Case cases[] = {{QVariant(), 3},    {QVariant(0), 3},     {QVariant(-1), 3},
                          {QVariant(51), 3},  {QVariant("abc"), 3}, {QVariant(1), 1},
                          {QVariant(50), 50}, {QVariant("7"), 7},   {QVariant(2.0), 2}};
    for (const Case &c : cases)
        EXPECT_EQ(CVLOFXConnectController::allowedConnectionsFromDefaultsValue(c.value), c.allowed)
            << c.value.toString().toStdString();
}

// One connection at a time makes the second account wait for the first, so the gap between them
// shows the configured delay.
TEST_F(OFXDownloadTest, NextRequestWaitsForTheDelayAfterEachAnswer)
{
    // The clock and the list are declared before the bank because its handler refers to both.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    TlsCannedServer bank([&](const QByteArray &) {
        arrivals.append(clock.elapsed());
        return TlsCannedServer::reply(ofxResponse(statementAnswer(kTwoLines)));
    });
    defaults->setInteger(1, QStringLiteral("maxNumberOFXConnections"));
    defaults->setDouble(0.3, QStringLiteral("delayBetweenOFXConnections"));
    auto controller = makeController();
    controller->getTransactionsForAccounts(
        {setUpAccount(QStringLiteral("A"), bank.url(QStringLiteral("/")), QStringLiteral("1")),
         setUpAccount(QStringLiteral("B"), bank.url(QStringLiteral("/")), QStringLiteral("2"))});
    ASSERT_TRUE(waitFor([&] { return delegate.deliveries.size() == 1; }));
    // Taken once the delivery is visible, which can be slightly after the moment the delay began.
    const qint64 firstAnswered = clock.elapsed();
    ASSERT_TRUE(waitFor([&] { return arrivals.size() == 2; }));
    // The delay is 300 ms. The 50 ms of slack covers the time between the answer's arrival and the
    // test noticing it.
    EXPECT_GE(arrivals.at(1) - firstAnswered, 250);
    ASSERT_TRUE(waitFor([&] { return !controller->isBusy(); }));
    EXPECT_EQ(delegate.deliveries.size(), 2);
}

// Four accounts fail for different reasons before anything is sent, and the fifth must still
// download. Three of them lack a usable password and raise an alert; the one without a server
// address is left out silently.
TEST_F(OFXDownloadTest, AccountsThatCannotBeAskedAreLeftOutTheOthersGoOn)
{
    TlsCannedServer bank(
        [](const QByteArray &) { return TlsCannedServer::reply(ofxResponse(statementAnswer(kTwoLines))); });
    QVTPrimaryAccount *noServer = setUpAccount(QStringLiteral("No Server"), QUrl(), QStringLiteral("1"));
    QVTPrimaryAccount *noKey =
        setUpAccount(QStringLiteral("No Key"), bank.url(QStringLiteral("/")), QStringLiteral("2"), std::nullopt);
    // The item exists but its password is empty, which is refused just like a missing one.
    QVTPrimaryAccount *emptyPassword =
        setUpAccount(QStringLiteral("Empty"), bank.url(QStringLiteral("/")), QStringLiteral("3"), QString());
    QVTPrimaryAccount *missingItem =
        setUpAccount(QStringLiteral("Missing Item"), bank.url(QStringLiteral("/")), QStringLiteral("4"), std::nullopt);
    // A key is set although no item is stored under it, so the lookup itself has to fail.
    OFXSettings::recordForAccount(missingItem)->setKeychainKey(QStringLiteral("no such item"));
    QVTPrimaryAccount *good = setUpAccount(QStringLiteral("Good"), bank.url(QStringLiteral("/")), QStringLiteral("5"));

    auto controller = makeController();
    controller->beginSheet();
    controller->getTransactionsForAccounts({noServer, noKey, emptyPassword, missingItem, good});
    // Counts the accounts passed in, while connectionCount counts the rows that were really
    // created: 5 against 1.
    EXPECT_EQ(controller->numberOfAccountsToDownload(), 5);
    ASSERT_EQ(controller->connectionCount(), 1);
    EXPECT_EQ(controller->accountAt(0), good);
    ASSERT_EQ(alerts.size(), 3);
    const char *refused[] = {"No Key", "Empty", "Missing Item"};
    // Alerts come in the order the accounts were passed.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(alerts.at(i).title, QStringLiteral("Couldn't Get Password"));
        EXPECT_EQ(alerts.at(i).text,
                  QStringLiteral("Mirvo couldn't retrieve the password from the Keychain for %1. "
                                 "Please try setting up online access for this account again.")
                      .arg(QLatin1String(refused[i])));
    }
    ASSERT_TRUE(waitFor([&] { return !controller->isBusy(); }));
    ASSERT_EQ(delegate.deliveries.size(), 1);
    EXPECT_EQ(bank.requests().size(), 1);
    EXPECT_FALSE(controller->isSheetOpen());

    // Nobody left to ask: the sheet stays open, empty.
    alerts.clear();
    controller->beginSheet();
    // The second run on the same controller also shows that the finished row of the first run is
    // gone.
    controller->getTransactionsForAccounts({noKey});
    EXPECT_EQ(controller->connectionCount(), 0);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(controller->isSheetOpen());
}

// Two accounts get good answers, one with transactions and one without. Both are reported as
// information, but an empty statement makes no delivery.
TEST_F(OFXDownloadTest, StatementReachesTheDelegateMappedWithItsBalance)
{
    TlsCannedServer bank([](const QByteArray &request) {
        const QString account = requestedAccount(request);
        return TlsCannedServer::reply(
            ofxResponse(account == QLatin1String("2") ? statementAnswer({}) : statementAnswer(kTwoLines)));
    });
    auto controller = makeController();
    controller->beginSheet();
    controller->getTransactionsForAccounts(
        {setUpAccount(QStringLiteral("Full"), bank.url(QStringLiteral("/")), QStringLiteral("1")),
         setUpAccount(QStringLiteral("Quiet"), bank.url(QStringLiteral("/")), QStringLiteral("2"))});
    ASSERT_TRUE(waitFor([&] { return !controller->isBusy(); }));
    ASSERT_EQ(delegate.deliveries.size(), 1);
    const auto &delivery = delegate.deliveries.first();
    EXPECT_EQ(delivery.account, QStringLiteral("Full"));
    ASSERT_EQ(delivery.transactions.size(), 2);
    const QVariantMap first = delivery.transactions.first().toMap();
    EXPECT_EQ(first.value(QStringLiteral("payee")).toString(), QStringLiteral("Grocer"));
    // Compared as a decimal, so the sign and the cents must survive exactly.
    EXPECT_EQ(first.value(QStringLiteral("amount")).value<mirvo::Decimal>(), D("-42.10"));
    EXPECT_EQ(delivery.balance.value(QStringLiteral("balance")).value<mirvo::Decimal>(), D("100.00"));
    QStringList infos = delegate.infos;
    // The two downloads run side by side and may end in either order.
    infos.sort();
    EXPECT_EQ(infos, (QStringList {"Full", "Quiet"}));
    // The sheet closes by itself because no row ended in error.
    EXPECT_FALSE(controller->isSheetOpen());
    for (qsizetype i = 0; i < controller->connectionCount(); ++i) {
        EXPECT_TRUE(controller->connectionAt(i)->downloadComplete());
        EXPECT_FALSE(controller->connectionAt(i)->hadError());
    }
}

// Each answer fails at a different stage, from the HTTP status through the sign-on to the markup.
// The outcome must be the same: an error on the row, nothing for deliveries or infos, and the
// sheet left open so the error can be seen.
TEST_F(OFXDownloadTest, AnswersThatAreNoStatementFailTheirRowAndReachNobody)
{
    struct Case
    {
        const char *name;
        QByteArray answer;
        const char *message; // part of the row's error
    };
    // The expected text shows which source wins. A readable OFX message beats HTTP status 500 and
    // has its &amp; decoded. Without a message the code 15500 is shown, and without an OFX body
    // the HTTP status 503. The cut in the last case falls after the complete sign-on, so the
    // sign-on passes and reading the statement fails.
    const Case cases[] = {
        {"server error", ofxResponse(statementAnswer(kTwoLines, "2000", "ERROR", "Try again &amp; later"), 500),
         "Try again & later"},
        {"error severity", ofxResponse(statementAnswer(kTwoLines, "15500", "ERROR", "Signon invalid")),
         "Signon invalid"},
        {"error without message", ofxResponse(statementAnswer(kTwoLines, "15500", "ERROR")), "15500"},
        {"no sign-on code", ofxResponse(statementAnswer(kTwoLines, nullptr)), "sign-on"},
        {"status only", TlsCannedServer::response(503, "Service Unavailable", "try later"), "503"},
        {"web page", ofxResponse("<html><head><title>Maintenance</title></head><body>down</body></html>"), "read"},
        {"garbage", ofxResponse("\x01\x02 not OFX at all"), "sign-on"},
        {"cut markup", ofxResponse(statementAnswer(kTwoLines).left(420) + "</OFX><STMTTRN>"), "read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new bank for each case; the delegate is shared by the cases and has to be emptied.
        TlsCannedServer bank([&](const QByteArray &) { return TlsCannedServer::reply(c.answer); });
        delegate.deliveries.clear();
        delegate.infos.clear();
        auto controller = makeController();
        controller->beginSheet();
        controller->getTransactionsForAccounts(
            {setUpAccount(QString::fromLatin1(c.name), bank.url(QStringLiteral("/")), QStringLiteral("1"))});
        ASSERT_TRUE(waitFor([&] { return !controller->isBusy(); }));
        ASSERT_EQ(controller->connectionCount(), 1);
        const CVLOFXConnectionState row = controller->connectionState(0);
        // An error and completion exclude each other: a row that failed must not also count as
        // downloaded, although the transfer itself ended normally.
        EXPECT_TRUE(row.hadError);
        EXPECT_FALSE(row.downloadComplete);
        EXPECT_TRUE(row.errorMessage.contains(QString::fromLatin1(c.message))) << row.errorMessage.toStdString();
        EXPECT_EQ(row.buttonImage, QStringLiteral("warning_badge"));
        EXPECT_TRUE(delegate.deliveries.isEmpty());
        EXPECT_TRUE(delegate.infos.isEmpty());
        EXPECT_TRUE(controller->isSheetOpen());
    }
}

// The first account's connection is dropped without an answer. With a limit of one, the second can
// start only if the failure frees the slot.
TEST_F(OFXDownloadTest, TransferFailureKeepsTheSheetOpenAndStartsTheNextAccount)
{
    TlsCannedServer bank([](const QByteArray &request) {
        return requestedAccount(request) == QLatin1String("1")
            ? TlsCannedServer::dropped()
            : TlsCannedServer::reply(ofxResponse(statementAnswer(kTwoLines)));
    });
    defaults->setInteger(1, QStringLiteral("maxNumberOFXConnections"));
    auto controller = makeController();
    controller->beginSheet();
    controller->getTransactionsForAccounts(
        {setUpAccount(QStringLiteral("Broken"), bank.url(QStringLiteral("/")), QStringLiteral("1")),
         setUpAccount(QStringLiteral("Fine"), bank.url(QStringLiteral("/")), QStringLiteral("2"))});
    ASSERT_TRUE(waitFor([&] { return !controller->isBusy(); }));
    // Rows keep the order of the accounts, so index 0 is the broken one and index 1 the good one.
    EXPECT_TRUE(controller->connectionAt(0)->hadError());
    EXPECT_FALSE(controller->connectionAt(0)->errorMessage().isEmpty());
    EXPECT_TRUE(controller->connectionAt(1)->downloadComplete());
    ASSERT_EQ(delegate.deliveries.size(), 1);
    EXPECT_EQ(delegate.deliveries.first().account, QStringLiteral("Fine"));
    // One failed row is enough to keep the sheet open, even though the other succeeded.
    EXPECT_TRUE(controller->isSheetOpen());
}

// An http address must be refused before the password leaves the machine. The refusal happens
// without a transfer, yet it has to hand the single slot on to the queued account.
TEST_F(OFXDownloadTest, PlainServerGetsNothingAndTheQueuedAccountStillGoes)
{
    TlsCannedServer bank([](const QByteArray &) { return TlsCannedServer::reply(ofxResponse(statementAnswer(kTwoLines))); });
    QUrl plain = bank.url(QStringLiteral("/"));
    // Same host and port as the bank, so a request sent in spite of the scheme would go to this
    // very server.
    plain.setScheme(QStringLiteral("http"));
    defaults->setInteger(1, QStringLiteral("maxNumberOFXConnections"));
    auto controller = makeController();
    controller->beginSheet();
    controller->getTransactionsForAccounts({setUpAccount(QStringLiteral("Plain"), plain, QStringLiteral("1")),
                                            setUpAccount(QStringLiteral("Secure"), bank.url(QStringLiteral("/")),
                                                         QStringLiteral("2"))});
    ASSERT_TRUE(waitFor([&] { return !controller->isBusy(); }));
    const CVLOFXConnectionState refused = controller->connectionState(0);
    EXPECT_TRUE(refused.hadError);
    EXPECT_EQ(refused.errorMessage, QStringLiteral("The bank's server address is not secure."));
    // The one request carries account number 2, so nothing readable arrived for the plain address.
    ASSERT_EQ(bank.requests().size(), 1);
    EXPECT_EQ(requestedAccount(bank.requests().first()), QStringLiteral("2"));
    EXPECT_EQ(delegate.deliveries.size(), 1);
    EXPECT_TRUE(controller->isSheetOpen());
}

// Cancels while the first request is held and the second is queued. Neither the late answer nor
// the delayed start may bring a row back to life.
TEST_F(OFXDownloadTest, CancelDropsEveryRowAndAPacedStartAfterItFindsNothing)
{
    TlsCannedServer bank(
        [](const QByteArray &) { return TlsCannedServer::held(ofxResponse(statementAnswer(kTwoLines))); });
    defaults->setInteger(1, QStringLiteral("maxNumberOFXConnections"));
    defaults->setDouble(0.05, QStringLiteral("delayBetweenOFXConnections"));
    auto controller = makeController();
    controller->beginSheet();
    controller->getTransactionsForAccounts(
        {setUpAccount(QStringLiteral("A"), bank.url(QStringLiteral("/")), QStringLiteral("1")),
         setUpAccount(QStringLiteral("B"), bank.url(QStringLiteral("/")), QStringLiteral("2"))});
    // Makes sure the first request has reached the bank; cancelling earlier would test a different
    // state.
    ASSERT_TRUE(waitFor([&] { return bank.heldCount() == 1; }));
    controller->cancelConnection();
    EXPECT_EQ(controller->connectionCount(), 0);
    EXPECT_FALSE(controller->isSheetOpen());
    // The result is ignored, since the cancelled connection may no longer be there to receive the
    // answer.
    bank.release();
    // Four times the 50 ms delay, so a start that was still scheduled would have happened by now.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(bank.requests().size(), 1);
    EXPECT_TRUE(delegate.deliveries.isEmpty());
    EXPECT_FALSE(controller->isBusy());
}

// Stores the password with a separate program and lets the controller find it, which checks that
// both sides agree on the schema and the attribute names, not just that the backend can read its
// own items.
TEST_F(OFXDownloadTest, PasswordComesFromTheRealSecretServiceWhereAnotherProgramPutIt)
{
    // One private bus and keyring for the rest of the process: a bus that
    // goes away under a later test would end the process.
    static QString whyNot;
    // The initialiser runs once. If the session cannot start, the pointer stays null and whyNot,
    // static for the same reason, keeps the explanation for the skip below.
    static std::unique_ptr<mirvo::testing::SecretServiceSession> running = [] {
        auto session = std::make_unique<mirvo::testing::SecretServiceSession>();
        if (!session->start(&whyNot))
            session.reset();
        return session;
    }();
    if (!running)
        GTEST_SKIP() << "No Secret Service on this machine: " << whyNot.toStdString();
    mirvo::testing::SecretServiceSession &session = *running;
    // Replaces the in-memory backend installed by SetUp. TearDown puts back the one from before
    // SetUp, so nothing has to be undone here.
    qvtfSetKeychainBackend(std::make_shared<QVTFSecretServiceKeychainBackend>());

    TlsCannedServer bank(
        [](const QByteArray &) { return TlsCannedServer::reply(ofxResponse(statementAnswer(kTwoLines))); });
    // No password is passed, so setUpAccount stores no item and the one from secret-tool is the
    // sole source.
    QVTPrimaryAccount *checking =
        setUpAccount(QStringLiteral("Checking"), bank.url(QStringLiteral("/")), QStringLiteral("42"), std::nullopt);
    const QString key = QStringLiteral("2026-12-17 09:30:00 +0000");
    // The key must equal the account attribute given to secret-tool below, because the lookup goes
    // by it.
    OFXSettings::recordForAccount(checking)->setKeychainKey(key);
    // secret-tool, the Secret Service's own client, stores the item.
    int exitCode = -1;
    session.secretTool(
        {QStringLiteral("store"), QStringLiteral("--label=Mirvo OFX Password"), QStringLiteral("xdg:schema"),
         QString::fromLatin1(QVTFSecretServiceKeychainBackend::kGenericPasswordSchema), QStringLiteral("item"),
         QString::fromLatin1(kQVTOnlineBankingKeychainItem), QStringLiteral("kind"),
         QString::fromLatin1(kQVTOnlineBankingKeychainItemKind), QStringLiteral("account"), key},
        "From the keyring", &exitCode);
    ASSERT_EQ(exitCode, 0);

    auto controller = makeController();
    controller->getTransactionsForAccounts({checking});
    ASSERT_TRUE(waitFor([&] { return !controller->isBusy(); }));
    ASSERT_EQ(bank.requests().size(), 1);
    // The password in the sent body proves that it travelled from the keyring into the request.
    EXPECT_TRUE(bank.requests().first().contains("<USERPASS>From the keyring"));
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(delegate.deliveries.size(), 1);
}

// What the log received while a test ran.
QStringList *g_logLines = nullptr;
// Qt takes a plain function as its message handler, which cannot capture a local list; the global
// pointer tells it where to write. While the pointer is null, messages are dropped.
void recordLogLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_logLines)
        g_logLines->append(message);
}

// Turns on debug logging for one good statement and one web page, so both the success path and the
// failure path write to the log. The passwords and account numbers are unusual strings that would
// not turn up by chance.
TEST_F(OFXDownloadTest, DebugLogNamesNoPasswordRequestBodyOrAccountNumber)
{
    TlsCannedServer bank([](const QByteArray &request) {
        return TlsCannedServer::reply(ofxResponse(requestedAccount(request) == QLatin1String("8675309")
                                                      ? statementAnswer(kTwoLines)
                                                      : QByteArray("<html><head></head></html>")));
    });
    defaults->setBool(true, QStringLiteral("debugOFX"));
    QStringList lines;
    g_logLines = &lines;
    QLoggingCategory::setFilterRules(QStringLiteral("mirvo.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(recordLogLine);
    {
        // The inner block destroys the controller while the handler is still installed, so
        // messages from its destruction are recorded as well.
        auto controller = makeController();
        controller->getTransactionsForAccounts(
            {setUpAccount(QStringLiteral("Logged"), bank.url(QStringLiteral("/")), QStringLiteral("8675309"),
                          QStringLiteral("Sup3rSecret")),
             setUpAccount(QStringLiteral("Page"), bank.url(QStringLiteral("/")), QStringLiteral("5551212"),
                          QStringLiteral("0therSecret"))});
        // The result is not asserted here: a fatal failure would return at once and leave the
        // handler installed with g_logLines pointing at a dead list. The delivery count checked
        // after the clean-up reveals a timeout.
        waitFor([&] { return !controller->isBusy(); });
    }
    // The handler is put back before the pointer is cleared and before the list goes out of scope.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    g_logLines = nullptr;
    ASSERT_EQ(delegate.deliveries.size(), 1);
    // An empty log would pass the search below without proving anything.
    EXPECT_FALSE(lines.isEmpty());
    const QString all = lines.join(QLatin1Char('\n'));
    // Besides the passwords and account numbers, the password tag and the OFX header are searched
    // for, since either would mean that a request or answer body was logged.
    for (const char *secret : {"Sup3rSecret", "0therSecret", "8675309", "5551212", "<USERPASS>", "OFXHEADER"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret;
}

// A caller without the sheet learns of every failed account: the refused
// answer with its sign-on code and message, a transfer that broke off, and
// an account that could not be asked.
TEST_F(OFXDownloadTest, EveryFailedAccountIsReportedToTheDelegate)
{
    // The account number selects the outcome: 1 is refused with a code and message, 2 has no
    // sign-on code, 3 breaks off, and 5 reaches the last return with a good statement. Number 4
    // has no password and is never asked.
    TlsCannedServer bank([](const QByteArray &request) {
        const QString account = requestedAccount(request);
        if (account == QLatin1String("1"))
            return TlsCannedServer::reply(ofxResponse(statementAnswer({}, "15500", "ERROR", "Wrong PIN")));
        if (account == QLatin1String("2"))
            return TlsCannedServer::reply(ofxResponse(statementAnswer({}, nullptr)));
        // Announces 900 bytes but sends a body of three, so the transfer ends short and fails in
        // the network layer instead of the OFX reader.
        if (account == QLatin1String("3"))
            return TlsCannedServer::reply(TlsCannedServer::response(200, "OK", "OFX", {{"Content-Length", "900"}}, false));
        return TlsCannedServer::reply(ofxResponse(statementAnswer({{"DEBIT", "20261201", "-1.00", "Fine"}})));
    });
    // Created without setUpAccount, so it has no server address and fails before a connection is
    // made.
    QVTPrimaryAccount *unset = account(QStringLiteral("No Server"));
    auto controller = makeController();
    controller->getTransactionsForAccounts({
        setUpAccount(QStringLiteral("Refused"), bank.url(QStringLiteral("/")), QStringLiteral("1")),
        setUpAccount(QStringLiteral("No Status"), bank.url(QStringLiteral("/")), QStringLiteral("2")),
        setUpAccount(QStringLiteral("Broken Off"), bank.url(QStringLiteral("/")), QStringLiteral("3")),
        setUpAccount(QStringLiteral("No Password"), bank.url(QStringLiteral("/")), QStringLiteral("4"), std::nullopt),
        setUpAccount(QStringLiteral("Good"), bank.url(QStringLiteral("/")), QStringLiteral("5")),
        unset,
    });
    // Waits for the failure reports too, so the test does not depend on whether they arrive before
    // or after the controller stops being busy.
    ASSERT_TRUE(waitFor([&] { return !controller->isBusy() && delegate.failures.size() >= 5; }));
    // Keyed by name because failures found before sending and failures from the network arrive in
    // no fixed order. Repeated reports for one account would fold into one entry, so a size of 5
    // means five different accounts.
    QHash<QString, mirvo::Error> failures;
    for (const auto &[name, error] : std::as_const(delegate.failures))
        failures.insert(name, error);
    ASSERT_EQ(failures.size(), 5);
    // The domain tells the kinds of failure apart: an answer refused by the bank has the server
    // error domain and the bank's own code, while the broken transfer has the URL error domain.
    EXPECT_EQ(failures.value(QStringLiteral("Refused")).domain(), QString::fromLatin1(kCVLOFXServerErrorDomain));
    EXPECT_EQ(failures.value(QStringLiteral("Refused")).code(), 15500);
    EXPECT_EQ(failures.value(QStringLiteral("Refused")).userInfo().value(QStringLiteral("QVTOFXServerMessage")),
              QVariant(QStringLiteral("Wrong PIN")));
    EXPECT_EQ(failures.value(QStringLiteral("No Status")).code(), kCVLOFXMissingStatusCode);
    EXPECT_EQ(failures.value(QStringLiteral("Broken Off")).domain(), QStringLiteral("NSURLErrorDomain"));
    EXPECT_EQ(failures.value(QStringLiteral("No Password")).code(), int(CVLOFXNoPasswordError));
    EXPECT_EQ(failures.value(QStringLiteral("No Server")).code(), int(CVLOFXNoServerURLError));
    EXPECT_FALSE(failures.contains(QStringLiteral("Good")));
    // An account that failed must not also be reported as informed; the good one is the sole
    // entry.
    EXPECT_EQ(delegate.infos, QStringList {QStringLiteral("Good")});
}

} // namespace
