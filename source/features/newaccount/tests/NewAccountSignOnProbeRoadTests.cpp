// The new-account sign-on step, through its fields and Continue against a
// bank on this machine, and the probe's ofx.answer.newAccount fed the same
// sign-on and answer: the step each shows next, its accounts and alerts.

#include "QVTAssistantWindowController.h"
#include "QVTNewAccountOFXAccountPickerViewController.h"
#include "QVTNewAccountOFXSetupController.h"
#include "QVTNewAccountOFXSetupViewController.h"

#include "NewAccountTestSupport.h"
#include "OFXDownloadTestSupport.h"
#include "ProbeClient.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace newaccounttesting;
using mirvo::testing::TlsCannedServer;

namespace {

// One sign-on and the bank's answer to it. Both sides use the same bytes: the window receives them
// over TLS, the probe as the text of its response field.
struct SignOnCase
{
    const char *name;
    QString username;
    QString password;
    QByteArray accountsAnswer; // the bank's answer to the account request
};

void PrintTo(const SignOnCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes the parameter through WithParamInterface because the base is already a googletest fixture;
// TestWithParam would bring in a second Test base.
class NewAccountSignOnProbeRoadTest : public ofxdownloadtesting::OFXDownloadTest,
                                      public ::testing::WithParamInterface<SignOnCase>
{
protected:
    // The base fixture is set up first and torn down last, so the assistant and the presenter live
    // entirely within its lifetime.
    void SetUp() override
    {
        OFXDownloadTest::SetUp();
        QVTNewAccountAlerts::setPresenter(
            [this](QWidget *, const QVTNewAccountAlert &alert, QVTNewAccountAlerts::Kind, const QString &) {
                // Uses the keys title and text because this object is compared as a whole with the
                // probe's alert.
                alerts.append(QJsonObject {{QStringLiteral("title"), alert.title}, {QStringLiteral("text"), alert.text}});
            });
        window.show();
        info->clientOFXUID = QStringLiteral("DOC-UID-1");
        info->accountsPackage = package.get();
        info->scratchPadAccount = account(QStringLiteral("Everyday"), 0);
        assistant = new QVTAssistantWindowController(&window);
        assistant->setRepresentedObject(info);
    }
    void TearDown() override
    {
        // The presenter captured this fixture, so it has to go before the fixture does.
        QVTNewAccountAlerts::setPresenter(nullptr);
        // Deleted while window, which it was constructed with, still exists.
        delete assistant;
        OFXDownloadTest::TearDown();
    }

    // What the window shows after the sign-on typed and Continue: the
    // step's class, the listed account numbers, the last alert.
    QJsonObject windowsShown(const SignOnCase &c, const QUrl &server)
    {
        auto step = std::make_unique<QVTNewAccountOFXSetupViewController>();
        // The assistant takes ownership in the push below, so a plain pointer is kept for reaching
        // the fields.
        QVTNewAccountOFXSetupViewController *signOn = step.get();
        assistant->pushViewController(std::move(step));
        assistant->beginSheetModalForWindow(&window, nullptr);
        if (!QTest::qWaitForWindowExposed(assistant))
            return {{QStringLiteral("pane"), QStringLiteral("no sheet")}};
        // The institution is handed to the step directly, which leaves out the list and its detail
        // file; serverURL leads to the bank on this machine.
        QVTNewAccountFIInfo institution;
        institution.name = QStringLiteral("Acme Bank");
        institution.bankName = institution.name;
        institution.serverURL = server;
        institution.supportsOFX = true;
        signOn->setFiInfo(institution);
        QTest::keyClicks(signOn->usernameField(), c.username);
        QTest::keyClicks(signOn->passwordField(), c.password);
        // With Continue off, only sent is reported. The test then checks that the probe refuses
        // too and compares nothing else.
        if (!signOn->continueButton()->isEnabled())
            return {{QStringLiteral("sent"), false}};
        QTest::mouseClick(signOn->continueButton(), Qt::LeftButton);
        // Either outcome ends the wait: the picker after a good answer, an alert after a refusal.
        // A timeout is not checked here; the pane and alert collected below then differ from the
        // probe's.
        waitUntil([&] { return dynamic_cast<QVTNewAccountOFXAccountPickerViewController *>(assistant->currentViewController())
                               || !alerts.isEmpty(); });
        // Without an alert the value is an explicit null, which does not equal a key the probe
        // leaves out.
        QJsonObject shown {{QStringLiteral("sent"), true},
                           {QStringLiteral("pane"), QString::fromLatin1(dynamic_cast<QObject *>(assistant->currentViewController())
                                                                            ->metaObject()->className())},
                           {QStringLiteral("alert"), alerts.isEmpty() ? QJsonValue() : QJsonValue(alerts.last())}};
        QJsonArray numbers;
        // Column 1 of the picker is compared with the probe's number field. On any other step the
        // array stays empty, so the probe must list no accounts either.
        if (auto *picker = dynamic_cast<QVTNewAccountOFXAccountPickerViewController *>(assistant->currentViewController()))
            for (int row = 0; row < picker->tableView()->model()->rowCount(); ++row)
                numbers.append(picker->tableView()->model()->index(row, 1).data().toString());
        shown.insert(QStringLiteral("accounts"), numbers);
        return shown;
    }

    QMainWindow window;
    std::shared_ptr<QVTNewAccountSetupInfo> info = std::make_shared<QVTNewAccountSetupInfo>();
    QVTAssistantWindowController *assistant = nullptr;
    QJsonArray alerts;
};

TEST_P(NewAccountSignOnProbeRoadTest, TheProbeShowsWhatTheStepShows)
{
    const SignOnCase &c = GetParam();
    // A profile request, type 5, gets a fixed profile; every other request gets the case's answer.
    // The case is captured by reference and outlives the server.
    TlsCannedServer bank([&c](const QByteArray &request) {
        const int type = requestTypeOf(TlsCannedServer::body(request));
        return TlsCannedServer::reply(ofxHttp(type == 5 ? profileAnswer("N") : c.accountsAnswer));
    });
    // From here on, window means this JSON result and hides the fixture's main window of the same
    // name.
    const QJsonObject window = windowsShown(c, bank.url(QStringLiteral("/ofx")));

    // The probe never contacts the bank. It gets the bare answer, without the HTTP wrapping that
    // ofxHttp adds for the window, and request type 6, the account request.
    const QList<QJsonObject> answers = testsupport::askProbe(
        QStringLiteral(MIRVO_PROBE_BINARY),
        {{{QStringLiteral("op"), QStringLiteral("ofx.answer.newAccount")}, {QStringLiteral("flow"), QStringLiteral("newAccount")},
          {QStringLiteral("requestType"), 6}, {QStringLiteral("accountRequestType"), 1},
          {QStringLiteral("institution"), QStringLiteral("Acme Bank")}, {QStringLiteral("username"), c.username},
          {QStringLiteral("password"), c.password}, {QStringLiteral("response"), QString::fromUtf8(c.accountsAnswer)}}});
    ASSERT_EQ(answers.size(), 1);
    const QJsonObject answer = answers.first();
    // Agreement here means that both refuse: the step would not send, so the probe must not report
    // ok.
    if (!window.value(QStringLiteral("sent")).toBool()) {
        EXPECT_FALSE(answer.value(QStringLiteral("ok")).toBool()) << "the step sends nothing: " << c.name;
        return;
    }
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << c.name;
    // Puts both results and the number of requests the bank saw into one failure text, so a
    // mismatch shows whether the sign-on reached the server at all.
    const std::string shownText = QJsonDocument(window).toJson(QJsonDocument::Compact).toStdString()
        + " / probe: " + QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString()
        + " / requests: " + std::to_string(bank.requests().size());
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    QJsonArray probedNumbers;
    // A result without accounts reads as an empty array, equal to what the window reports when no
    // picker is shown.
    for (const QJsonValue &account : result.value(QStringLiteral("accounts")).toArray())
        probedNumbers.append(account.toObject().value(QStringLiteral("number")));
    EXPECT_EQ(result.value(QStringLiteral("pane")), window.value(QStringLiteral("pane"))) << shownText;
    EXPECT_EQ(probedNumbers, window.value(QStringLiteral("accounts")).toArray()) << shownText;
    EXPECT_EQ(result.value(QStringLiteral("alert")), window.value(QStringLiteral("alert"))) << shownText;
}

// The cases cover the three ways out of windowsShown: the picker with two numbers, an alert for
// status 15500, and nothing sent.
INSTANTIATE_TEST_SUITE_P(
    SignOns, NewAccountSignOnProbeRoadTest,
    ::testing::Values(
        SignOnCase {"two accounts listed", QStringLiteral("jane"), QStringLiteral("1234"),
                    accountsAnswer({{"11-22", "121000248", "CHECKING", "ACTIVE"}, {"33-44", "121000248", "SAVINGS", "ACTIVE"}})},
        SignOnCase {"refused sign-on", QStringLiteral("jane"), QStringLiteral("1234"), accountsAnswer({}, "15500")},
        // Continue stays off without a password: nothing is sent, so there is no answer to show.
        SignOnCase {"no password", QStringLiteral("jane"), QString(),
                    accountsAnswer({{"11-22", "121000248", "CHECKING", "ACTIVE"}})}),
    [](const ::testing::TestParamInfo<SignOnCase> &info) { return std::to_string(info.index); });

} // namespace
