/*
 * Checks the sign-on conversation with an institution, where request type 5 asks for the profile,
 * 6 for the accounts and 7 changes the password. The first tests pass single answers to
 * QVTNewAccountOFXAnswer and compare the outcome: an action, an optional alert and the type to
 * send next. The fixture tests then run QVTNewAccountOFXSetupController against a scripted server.
 * The plain course is 5, 6 and the account picker; when the server demands a new PIN it becomes 5,
 * 6, 7, 6. A profile that cannot be had is passed over, but a refused sign-on ends the course.
 */
#include "QVTNewAccountOFXAnswer.h"
#include "QVTNewAccountOFXSetupController.h"

#include "NewAccountTestSupport.h"
#include "OFXTestSupport.h"

#include "parser/QVTOFXParser.h"

#include <gtest/gtest.h>

using namespace newaccounttesting;
using Outcome = QVTNewAccountOFXAnswerOutcome;
using mirvo::testing::TlsCannedServer;

namespace {

// The answer as the transport hands it on: no result for a web page or
// broken markup.
QVTNewAccountOFXAnswer::Answer answerFor(int requestType, const QByteArray &body)
{
    QVTOFXParser parser(body);
    std::optional<QVariantMap> result;
    if (parser.isValidOFX()) {
        parser.parse();
        if (parser.parseError().isNull())
            result = parser.parsedOFXInfo();
    }
    // The raw text goes along even without a result, because the alert for a web page quotes it.
    return {requestType, result, parser.isValidOFX(), parser.rawString()};
}

// The two names differ so that the alerts show which one is used, the bank name. Its %d must come
// out unchanged: it would be garbled if the name were taken as a format string.
QVTNewAccountFIInfo bank()
{
    QVTNewAccountFIInfo info;
    info.name = QStringLiteral("Acme");
    info.bankName = QStringLiteral("Acme %d Bank");
    return info;
}

const QString kUsernameHelp = QStringLiteral(
    "Please make sure your username and password are correct.  The username may be your SS# or an account # or "
    "something assigned to you by your financial institution. Your password might be the same as a password you use "
    "to log into your bank's website or it may be assigned to you.");

TEST(NewAccountOFXAnswer, AnswersOfTheThreeRequests)
{
    // The sign-on itself succeeds with code 0, and the demand for a new PIN, 15000, stands only in
    // the investment statement's status. This shows that the statement's status is looked at as
    // well.
    const QByteArray investmentPinDemand = ofxHeader() + "<OFX>" + signOn("0")
        + "<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>15000<SEVERITY>ERROR</STATUS>"
          "</INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>";
    const QByteArray investmentError = QByteArray(investmentPinDemand).replace("15000", "2003");
    struct Case
    {
        const char *name;
        int requestType;
        QByteArray body;
        Outcome::Action action;
        // Empty where the conversation stops: at an error or at the list of accounts.
        std::optional<int> next;
        // Title and text are compared only where an alert is due. There an empty string is a real
        // expectation, as for "locked out", whose alert has no title.
        QString title;
        QString text;
    };
    // The same status means different things by request type. Code 1 is a success for accounts (6)
    // but an error for a password change (7). A missing status is accepted for a profile (5) and
    // reported as code 2000 for 6 and 7. Code 15000 leads from 6 to a password change, but during
    // 7 the statement's demand is an error, so one change does not lead straight to another.
    const QList<Case> cases = {
        {"profile", 5, profileAnswer("N"), Outcome::RequestAccountInfo, 6, {}, {}},
        {"profile without status", 5, ofxHeader() + "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><SEVERITY>INFO</STATUS>"
                                                    "</SONRS></SIGNONMSGSRSV1></OFX>",
         Outcome::RequestAccountInfo, 6, {}, {}},
        {"profile as a web page", 5, "<html><head><title>Down</title></head></html>", Outcome::RequestAccountInfo, 6,
         {}, {}},
        {"profile refused", 5, ofxHeader() + "<OFX>" + signOn("15500") + "</OFX>", Outcome::ShowError, std::nullopt,
         QStringLiteral("Signon Error"), QStringLiteral("Mirvo could not signon to Acme %d Bank.  ") + kUsernameHelp},
        {"accounts, code 1", 6, accountsAnswer({}, "1"), Outcome::ShowAccounts, std::nullopt, {}, {}},
        {"accounts without status", 6, accountsAnswer({}, nullptr), Outcome::ShowError, std::nullopt,
         QStringLiteral("Error Occurred"),
         QStringLiteral("Mirvo encountered an error when talking to Acme %d Bank.  ") + kUsernameHelp
             + QStringLiteral("\n\nCryptic error code 2000.")},
        {"accounts, bad password with a message", 6, accountsAnswer({}, "15500", "Bad PIN %1 & %@"),
         Outcome::ShowError, std::nullopt, QStringLiteral("Signon Error"),
         QStringLiteral("Mirvo could not signon to Acme %d Bank.  ") + kUsernameHelp
             + QStringLiteral("\n\nServer said, \"Bad PIN %1 & %@\"")},
        {"accounts, not found", 6, accountsAnswer({}, "2003"), Outcome::ShowError, std::nullopt,
         QStringLiteral("Account Not Found"),
         QStringLiteral("Mirvo encountered an error when talking to Acme %d Bank. The account could not be found.  "
                        "Please check the account number and try again.\n\nCryptic error code 2003.")},
        {"locked out", 6, accountsAnswer({}, "15502"), Outcome::ShowError, std::nullopt, QString(),
         QStringLiteral("\n\nServer said, \"You have tried too many invalid passwords or PINs for this account. Please "
                        "contact the bank ask them to reset your password.\"")},
        {"PIN not changed", 7, passwordChangeAnswer("15503"), Outcome::ShowError, std::nullopt, QString(),
         QStringLiteral("\n\nServer said, \"Your financial institution could not change your password.\"")},
        {"accounts as a web page", 6, "junk before <html><head></head><body>Sorry</body></html>", Outcome::ShowError,
         std::nullopt, QStringLiteral("Unknown Error"),
         QStringLiteral("Mirvo encountered an unknown error with the server.\n\nServer said, "
                        "\"<html><head></head><body>Sorry</body></html>\"")},
        {"new PIN demanded", 6, accountsAnswer({}, "15000"), Outcome::ChangePassword, 7, {}, {}},
        {"new PIN demanded by the statement", 6, investmentPinDemand, Outcome::ChangePassword, 7, {}, {}},
        {"statement's demand during a PIN change", 7, investmentPinDemand, Outcome::ShowError, std::nullopt,
         QString(), QString()},
        {"statement error with a good sign-on", 6, investmentError, Outcome::ShowError, std::nullopt, QString(),
         QString()},
        {"PIN changed", 7, passwordChangeAnswer("0"), Outcome::PasswordChanged, 6,
         QStringLiteral("Password Changed Successfully"), QString()},
        {"PIN change, code 1", 7, passwordChangeAnswer("1"), Outcome::ShowError, std::nullopt, QString(), QString()},
        {"PIN change without status", 7, passwordChangeAnswer(nullptr), Outcome::ShowError, std::nullopt,
         QStringLiteral("Error Occurred"),
         QStringLiteral("Mirvo encountered an error when talking to Acme %d Bank.  ") + kUsernameHelp
             + QStringLiteral("\n\nCryptic error code 2000.")},
    };
    for (const Case &c : cases) {
        const Outcome outcome = QVTNewAccountOFXAnswer::handleAnswer(answerFor(c.requestType, c.body), bank(),
                                                                     QStringLiteral("Checking"));
        EXPECT_EQ(outcome.action, c.action) << c.name;
        EXPECT_EQ(outcome.nextRequestType(), c.next) << c.name;
        const bool alerts = c.action == Outcome::ShowError || c.action == Outcome::PasswordChanged;
        // An assertion rather than an expectation, since the alert is dereferenced below and must
        // exist there.
        ASSERT_EQ(outcome.alert.has_value(), alerts) << c.name;
        if (alerts) {
            EXPECT_EQ(outcome.alert->title, c.title) << c.name;
            EXPECT_EQ(outcome.alert->text, c.text) << c.name;
        }
    }
}

TEST(NewAccountOFXAnswer, ProfileSetsTheClientIdFlagAndAccountsKeepTheServersOrder)
{
    // The null flag stands for a profile that does not say, which counts as not required.
    for (const auto &[flag, required] : QList<QPair<const char *, bool>> {{"Y", true}, {"N", false}, {nullptr, false}}) {
        QVTNewAccountFIInfo info = bank();
        // Starts from the opposite value, so a result that merely repeated the institution's
        // setting would fail. With "N" the flag goes in as true and has to come out false.
        info.clientIDRequired = !required;
        EXPECT_EQ(QVTNewAccountOFXAnswer::handleAnswer(answerFor(5, profileAnswer(flag)), info, QString())
                      .clientIDRequired,
                  required)
            << (flag ? flag : "none");
    }
    // The status is matched without regard to case, "ACTIVE" and "active" both giving "Active",
    // and "PEND" gives none. An account without a type takes the name passed as the last argument,
    // "Checking".
    const Outcome outcome = QVTNewAccountOFXAnswer::handleAnswer(
        answerFor(6, accountsAnswer({{"222", "121000248", "SAVINGS", "ACTIVE"},
                                     {"111", "121000248", nullptr, "active"},
                                     {"4111", nullptr, nullptr, "PEND"}})),
        bank(), QStringLiteral("Checking"));
    ASSERT_EQ(outcome.action, Outcome::ShowAccounts);
    const QList<QVTOFXAvailableAccount> expected = {
        {QStringLiteral("Active"), QStringLiteral("222"), QStringLiteral("121000248"), QStringLiteral("SAVINGS")},
        {QStringLiteral("Active"), QStringLiteral("111"), QStringLiteral("121000248"), QStringLiteral("Checking")},
        {QString(), QStringLiteral("4111"), QString(), QStringLiteral("Checking")},
    };
    EXPECT_EQ(outcome.accounts, expected);
    EXPECT_EQ(outcome.accounts.at(0).displayAccountTypeName(), QStringLiteral("Savings"));
}

TEST(NewAccountOFXAnswer, DisplayTypeNamesAreExact)
{
    const QList<QPair<const char *, const char *>> cases = {{"CHECKING", "Checking"}, {"SAVINGS", "Savings"},
                                                            {"MONEYMRKT", "Money Market"},
                                                            {"CREDITLINE", "Line of Credit"},
                                                            {"checking", "checking"}, {"CD", "CD"}};
    for (const auto &[type, shown] : cases) {
        QVTOFXAvailableAccount account;
        account.accountTypeName = QString::fromLatin1(type);
        EXPECT_EQ(account.displayAccountTypeName(), QString::fromLatin1(shown)) << type;
    }
}

TEST(NewAccountOFXAnswer, FailedConnections)
{
    const mirvo::Error refused(QStringLiteral("NSURLErrorDomain"), -1004, QStringLiteral("Could not connect."));
    // Without a profile the accounts are still asked for, and no alert appears.
    const Outcome profile = QVTNewAccountOFXAnswer::handleConnectionFailure(5, refused, bank());
    EXPECT_EQ(profile.action, Outcome::RequestAccountInfo);
    EXPECT_FALSE(profile.alert);
    // For the other two types the error's own description becomes the alert's title, with an empty
    // text.
    for (const int type : {6, 7}) {
        const Outcome outcome = QVTNewAccountOFXAnswer::handleConnectionFailure(type, refused, bank());
        EXPECT_EQ(outcome.action, Outcome::ShowError);
        EXPECT_EQ(outcome.alert, (QVTNewAccountAlert {QStringLiteral("Could not connect."), QString()}));
    }
}

// The sign-on step against an OFX server on 127.0.0.1.
class NewAccountSignOn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mirvo::testing::TlsTestCertificates::shared().isValid());
        QVTNewAccountFIInfo info;
        info.name = QStringLiteral("Acme");
        info.bankName = QStringLiteral("Acme Bank");
        info.org = QStringLiteral("ACME");
        info.fid = QStringLiteral("1234");
        info.serverURL = server.url(QStringLiteral("/ofx"));
        info.passwordDescription = QStringLiteral("PIN");
        info.usesWebCredentials = true;
        controller.setFiInfo(info);
        // The server presents a test certificate, so its authority has to be made known to the
        // controller.
        controller.setAdditionalCaCertificates({mirvo::testing::TlsTestCertificates::shared().authority()});
        controller.setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(12, 0), QTimeZone::utc()); });
        QObject::connect(&controller, &QVTNewAccountOFXSetupController::alertRequested,
                         [this](const QVTNewAccountAlert &alert, bool) { alerts.append(alert); });
        QObject::connect(&controller, &QVTNewAccountOFXSetupController::passwordChangeRequested,
                         [this] { ++passwordSheets; });
        // Copies what the signal hands over so that the test can look at it after the wait.
        QObject::connect(&controller, &QVTNewAccountOFXSetupController::accountsFound,
                         [this](const QVTNewAccountFIInfo &info, const QList<QVTOFXAvailableAccount> &accounts,
                                const QVTOFXSetupInfo &setup) {
                             found = accounts;
                             foundInstitution = info;
                             foundSetup = setup;
                             ++pickers;
                         });
    }

    // One reply function for each request, in order of arrival. An empty entry, or a request
    // beyond the end, has its connection broken off.
    QList<std::function<QByteArray(const QByteArray &)>> script;
    // The list of requests already holds the current one, so the first request has index 1 - 1 =
    // 0. The script is declared before the server, so it exists for as long as the server may read
    // it.
    TlsCannedServer server {[this](const QByteArray &request) {
        const qsizetype index = server.requests().size() - 1;
        return index < script.size() && script.at(index) ? TlsCannedServer::reply(ofxHttp(script.at(index)(request)))
                                                         : brokenOff();
    }};
    QVTNewAccountOFXSetupController controller {QStringLiteral("CLIENT-UID-9"), QStringLiteral("Checking")};
    QList<QVTNewAccountAlert> alerts;
    int passwordSheets = 0;
    int pickers = 0;
    QList<QVTOFXAvailableAccount> found;
    QVTNewAccountFIInfo foundInstitution;
    QVTOFXSetupInfo foundSetup;
};

TEST_F(NewAccountSignOn, ProfileThenAccountsWithTheClientId)
{
    // The institution's own word for the password makes the label; no description of the user ID
    // is set here, so the default is shown.
    EXPECT_EQ(controller.passwordLabel(), QStringLiteral("PIN:"));
    EXPECT_EQ(controller.usernameLabel(), QStringLiteral("Username:"));
    EXPECT_FALSE(controller.loginDescription().isEmpty());
    EXPECT_FALSE(controller.canGoForward());
    controller.setUsername(QStringLiteral("jane"));
    // Characters with a meaning in markup: the request must carry them escaped, while the setup
    // info handed on keeps the password as typed.
    controller.setPassword(QStringLiteral("p<&>w"));
    EXPECT_TRUE(controller.canGoForward());

    // The "Y" makes the client ID required, which is why the accounts request that follows carries
    // it.
    script = {[](const QByteArray &) { return profileAnswer("Y"); },
              [](const QByteArray &) { return accountsAnswer({{"555", "121000248", "CHECKING", "ACTIVE"}}); }};
    controller.next();
    EXPECT_TRUE(controller.showActivity());
    ASSERT_TRUE(waitUntil([&] { return pickers == 1; }));
    ASSERT_EQ(server.requests().size(), 2);
    const QByteArray profile = TlsCannedServer::body(server.requests().at(0));
    const QByteArray accounts = TlsCannedServer::body(server.requests().at(1));
    EXPECT_EQ(requestTypeOf(profile), 5);
    EXPECT_FALSE(profile.contains("jane"));
    EXPECT_TRUE(profile.contains("<ORG>ACME") && profile.contains("<FID>1234"));
    EXPECT_EQ(requestTypeOf(accounts), 6);
    EXPECT_TRUE(accounts.contains("<USERID>jane"));
    EXPECT_TRUE(accounts.contains("<USERPASS>p&lt;&amp;&gt;w"));
    EXPECT_TRUE(accounts.contains("<CLIENTUID>CLIENT-UID-9"));
    // CLIENTUID belongs to OFX 1.0.3, so the header has to state version 103.
    EXPECT_TRUE(accounts.contains("VERSION:103"));
    EXPECT_TRUE(foundInstitution.clientIDRequired);
    EXPECT_EQ(foundSetup.username, QStringLiteral("jane"));
    EXPECT_EQ(foundSetup.password, QStringLiteral("p<&>w"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).number, QStringLiteral("555"));
    EXPECT_FALSE(controller.showActivity());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(NewAccountSignOn, DemandedPinChangeThenAccountsWithTheNewPin)
{
    controller.setUsername(QStringLiteral("jane"));
    controller.setPassword(QStringLiteral("old"));
    // Answers to the types 5, 6, 7 and 6 in turn; the 15000 in the second brings up the password
    // sheet.
    script = {[](const QByteArray &) { return profileAnswer("N"); },
              [](const QByteArray &) { return accountsAnswer({}, "15000"); },
              [](const QByteArray &) { return passwordChangeAnswer("0"); },
              [](const QByteArray &) { return accountsAnswer({{"9", "1", "SAVINGS", "ACTIVE"}}); }};
    controller.next();
    ASSERT_TRUE(waitUntil([&] { return passwordSheets == 1; }));
    // The type is already 7 while the sheet is open, before anything is sent.
    EXPECT_EQ(controller.requestType(), 7);
    // The count right below could miss a request that goes out late, but the total of four further
    // down would not.
    controller.passwordSheetDidEnd(0, QStringLiteral("ignored")); // cancelled: nothing sent
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(controller.showActivity());
    // The first argument, 1, confirms the sheet, and this works even after an earlier cancel.
    controller.passwordSheetDidEnd(1, QStringLiteral("new"));
    ASSERT_TRUE(waitUntil([&] { return pickers == 1; }));
    ASSERT_EQ(server.requests().size(), 4);
    const QByteArray change = TlsCannedServer::body(server.requests().at(2));
    EXPECT_EQ(requestTypeOf(change), 7);
    // The change signs on with the old password, which is still the valid one, and brings the new
    // one as a separate element.
    EXPECT_TRUE(change.contains("<USERPASS>old") && change.contains("<NEWUSERPASS>new"));
    EXPECT_FALSE(change.contains("<CLIENTUID>"));
    // From here on the new password is the one used, both for the accounts and for the setup info
    // handed on.
    EXPECT_TRUE(TlsCannedServer::body(server.requests().at(3)).contains("<USERPASS>new"));
    EXPECT_EQ(alerts, (QList<QVTNewAccountAlert> {{QStringLiteral("Password Changed Successfully"), QString()}}));
    EXPECT_EQ(foundSetup.password, QStringLiteral("new"));
}

TEST_F(NewAccountSignOn, FailedConnectionsAndRetry)
{
    controller.setUsername(QStringLiteral("jane"));
    controller.setPassword(QStringLiteral("pw"));
    // The profile's connection drops (skipped), then the accounts' too (shown).
    controller.next();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(requestTypeOf(TlsCannedServer::body(server.requests().at(1))), 6);
    // The wording comes from the connection's own error, so only its presence is checked.
    EXPECT_FALSE(alerts.at(0).title.isEmpty());
    EXPECT_FALSE(controller.showActivity());
    // Continue again goes out although the last request failed.
    script = {nullptr, nullptr, [](const QByteArray &) { return profileAnswer("N"); },
              [](const QByteArray &) { return accountsAnswer({{"9", "1", "SAVINGS", "ACTIVE"}}); }};
    // The server has counted two requests already, so the two empty entries stand in their places
    // and the profile's answer has index 2.
    controller.next();
    ASSERT_TRUE(waitUntil([&] { return pickers == 1; }));
    // Two more than before: the retry asks for the profile and the accounts again.
    EXPECT_EQ(server.requests().size(), 4);
}

} // namespace
