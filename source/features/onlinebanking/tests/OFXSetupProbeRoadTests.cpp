// The set-up window's sign-on, through its sheet against a bank on this
// machine, and the probe's ofx.answer fed the same answer: both leave the
// same online-banking settings in the account.

#include "QVTOFXSetupSheet.h"

#include "OFXSetupTestSupport.h"
#include "ProbeClient.h"

#include "CVLOFXSetupController.h"

#include "keychain/QVTFMemoryKeychainBackend.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

using namespace ofxsetuptesting;

namespace {

// Adds to the set-up fixture a keychain held in memory, a parent window for the sheet and a
// temporary folder for document copies. settingsOf reads a document's settings through the probe,
// so the window's result and the probe's own are described by the same code and can be compared as
// JSON.
class OFXSetupProbeRoadTest : public OFXSetupTest
{
protected:
    void SetUp() override
    {
        OFXSetupTest::SetUp();
        // The call hands back the backend it replaces, which is kept so that TearDown can put it
        // back.
        previousKeychain = qvtfSetKeychainBackend(std::make_shared<QVTFMemoryKeychainBackend>());
        window.show();
    }
    void TearDown() override
    {
        // Without this, tests run later in the same process would go on using the memory keychain.
        qvtfSetKeychainBackend(previousKeychain);
        OFXSetupTest::TearDown();
    }

    // ofx.settings of a copy of the document at `path`, the keychain key
    // (made of the moment and a fresh id) only as being there.
    QJsonObject settingsOf(const QString &path, const QString &copyName)
    {
        // The probe is given a copy, so the document the test holds open is not the one it works
        // on. A failed copy, or a number of answers other than one, gives an empty object.
        const QString copy = folder.filePath(copyName);
        if (!testsupport::copyFolder(path, copy))
            return {};
        const QList<QJsonObject> answers = testsupport::askProbe(
            QStringLiteral(MIRVO_PROBE_BINARY),
            {{{QStringLiteral("op"), QStringLiteral("ofx.settings")}, {QStringLiteral("path"), copy},
              {QStringLiteral("account"), QStringLiteral("Household Checking")}}});
        if (answers.size() != 1)
            return {};
        return withoutKeychainKey(answers.first().value(QStringLiteral("result")).toObject());
    }
    static QJsonObject withoutKeychainKey(QJsonObject described)
    {
        // The key differs from one set-up to the next, so comparing it would fail even for equal
        // settings. It is replaced by whether it is there: "abc" becomes true, an empty or absent
        // key false. An account without settings is returned unchanged. QJsonObject::value gives a
        // copy, so the edited object has to be inserted again.
        QJsonObject settings = described.value(QStringLiteral("settings")).toObject();
        if (!settings.isEmpty()) {
            settings.insert(QStringLiteral("keychainKey"), !settings.value(QStringLiteral("keychainKey")).toString().isEmpty());
            described.insert(QStringLiteral("settings"), settings);
        }
        return described;
    }

    QTemporaryDir folder;
    QMainWindow window;
    std::shared_ptr<QVTFKeychainBackend> previousKeychain;
};

// Looks through the pane's children at every depth and returns the first button whose text matches
// exactly, or null. Callers pass the current pane because "Continue" appears on several of them,
// and they click the result at once, so the label must be one that the pane has.
QPushButton *buttonNamed(QWidget *pane, const QString &text)
{
    for (QPushButton *button : pane->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The OFX text of a canned HTTP answer.
QString ofxText(const QByteArray &httpAnswer)
{
    // The headers end at the first empty line, and the 4 skips its two line breaks: in
    // "A\r\n\r\nB" the break is found at 1, so the text starts at 5, with "B".
    return QString::fromUtf8(httpAnswer.mid(httpAnswer.indexOf("\r\n\r\n") + 4));
}

TEST_F(OFXSetupProbeRoadTest, OneAccountFoundIsSavedIntoTheAccountByBoth)
{
    // The bank sends these bytes to the window and the probe is handed their OFX text, so a
    // difference in the settings can't come from the answer.
    const QByteArray accounts = accountsAnswer("0", {{"1111", "121000248"}});
    QVTPrimaryAccount *checking = account(QStringLiteral("Household Checking"), 0);
    mirvo::Error error;
    // The document is saved and copied before the sheet touches the account. The copy is the
    // probe's starting point and must not contain the window's set-up.
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    ASSERT_TRUE(folder.isValid());
    const QString before = folder.filePath(QStringLiteral("Before.mirvodoc"));
    ASSERT_TRUE(testsupport::copyFolder(documentPath(), before));

    // The window: institution chosen, sign-on typed, Continue; the bank
    // answers the profile, then the one account, saved at once.
    TlsCannedServer bank([&accounts](const QByteArray &request) {
        if (requestKind(TlsCannedServer::body(request)) == 5)
            return TlsCannedServer::reply(profileAnswer(false));
        return TlsCannedServer::reply(accounts);
    });
    auto controller = makeController(checking, bank.url(QStringLiteral("/ofx")));
    QVTOFXSetupSheet sheet(controller.get(), &window);
    sheet.beginSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    controller->setFinancialInstitutions({{{QStringLiteral("name"), QStringLiteral("Test Bank")}}});
    buttonNamed(sheet.panes()->currentWidget(), QStringLiteral("Continue"))->click();
    ASSERT_EQ(sheet.panes()->currentIndex(), int(QVTOFXSetupPane::FinancialInstitutions));
    {
        // The blocker silences the table's own signals, so slots connected to them don't run for
        // this selection. The braces end it before Continue is clicked.
        const QSignalBlocker blocker(sheet.institutionTable());
        sheet.institutionTable()->selectRow(0);
    }
    sheet.institutionContinueButton()->click();
    ASSERT_EQ(sheet.panes()->currentIndex(), int(QVTOFXSetupPane::Credentials));
    // keyClicks types into whatever a field already holds, so text filled in beforehand would
    // become part of the user name or password.
    sheet.usernameField()->clear();
    sheet.passwordField()->clear();
    QTest::keyClicks(sheet.usernameField(), QStringLiteral("jane"));
    QTest::keyClicks(sheet.passwordField(), QStringLiteral("typed-pw"));
    buttonNamed(sheet.panes()->currentWidget(), QStringLiteral("Continue"))->click();
    ASSERT_TRUE(waitFor([&] { return sheet.panes()->currentIndex() == int(QVTOFXSetupPane::SetupOK); }));
    // settingsOf copies the document from disk, so the set-up has to be saved first; until then it
    // exists only in the open package.
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    const QJsonObject windowLeft = settingsOf(documentPath(), QStringLiteral("Window.mirvodoc"));
    ASSERT_FALSE(windowLeft.value(QStringLiteral("settings")).isNull()) << "the window saved a set-up";

    // The probe: the same account, institution, sign-on and answer.
    const QList<QJsonObject> answers = testsupport::askProbe(
        QStringLiteral(MIRVO_PROBE_BINARY),
        {{{QStringLiteral("op"), QStringLiteral("ofx.answer")},
          {QStringLiteral("flow"), QStringLiteral("setupWindow")},
          {QStringLiteral("path"), before},
          {QStringLiteral("account"), QStringLiteral("Household Checking")},
          {QStringLiteral("keychain"), QStringLiteral("memory")},
          {QStringLiteral("clientUID"), QStringLiteral("CLIENT-UID-1")},
          {QStringLiteral("now"), QStringLiteral("2026-12-17T12:00:00Z")},
          {QStringLiteral("requestType"), 6},
          {QStringLiteral("institution"), QStringLiteral("Test Bank")},
          {QStringLiteral("details"),
           QJsonObject {{QStringLiteral("ProviderURL"), bank.url(QStringLiteral("/ofx")).toString()},
                        {QStringLiteral("FID"), QStringLiteral("1001")},
                        {QStringLiteral("Org"), QStringLiteral("TestBank")}}},
          {QStringLiteral("username"), QStringLiteral("jane")},
          {QStringLiteral("password"), QStringLiteral("typed-pw")},
          {QStringLiteral("response"), ofxText(accounts)}}});
    // Stops here unless there is exactly one answer, since first() on an empty list is not
    // allowed.
    ASSERT_EQ(answers.size(), 1);
    ASSERT_TRUE(answers.first().value(QStringLiteral("ok")).toBool())
        << QJsonDocument(answers.first()).toJson().toStdString();
    // The sheet is still on SetupOK from the wait above, so the probe has to report that pane as
    // well.
    EXPECT_EQ(answers.first().value(QStringLiteral("result")).toObject().value(QStringLiteral("pane")).toInt(),
              sheet.panes()->currentIndex());
    // The probe worked on the earlier copy and left its settings there, so that copy is read back
    // the same way as the window's document.
    EXPECT_EQ(settingsOf(before, QStringLiteral("Probed.mirvodoc")), windowLeft)
        << QJsonDocument(windowLeft).toJson().toStdString();
}

} // namespace
