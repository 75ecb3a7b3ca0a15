/*
 * Walks the set-up sheet from pane to pane, as a user would, against a canned bank server on this
 * machine. Clicks and key presses go to the sheet, the controller sends the requests, and the
 * bank's answer decides which pane or alert comes next. The tests wait for the pane change after
 * steps that need the bank and check at once after those that don't. What was set up is then read
 * from the account's OFXSettings record and from a keychain kept in memory.
 */
#include "QVTOFXSetupSheet.h"

#include "OFXSetupTestSupport.h"

#include "CVLOFXSetupController.h"
#include "onlinebanking/settings/OFXSettings.h"

#include "keychain/QVTFMemoryKeychainBackend.h"
#include "keychain/QVTKeychain.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

using namespace ofxsetuptesting;

namespace {

// The folder comes from MIRVO_SCREENSHOT_DIR, or from the compiled-in default when that is unset
// or empty, and is created if needed. A save that fails is reported without ending the test.
void saveScreenshot(QWidget *widget, const QString &name)
{
    QString dir = qEnvironmentVariable("MIRVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    QTest::qWait(200); // the pane's resize animation
    EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// Gives the first button in the pane, at whatever depth, whose text is exactly the one asked for,
// or null. The search must start from the current pane, because the same label is used on more
// than one.
QPushButton *buttonNamed(QWidget *pane, const QString &text)
{
    for (QPushButton *button : pane->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Swaps the keychain for one in memory, so passwords saved by a set-up stay inside the test and
// can be read back. The window is a fixture member and therefore outlives the sheets, which the
// tests create on the stack as its children.
class OFXSetupSheetTest : public OFXSetupTest
{
protected:
    void SetUp() override
    {
        OFXSetupTest::SetUp();
        // Keeps the backend that was in use; TearDown has to restore it, or later tests in the
        // process would share this one.
        previousKeychain = qvtfSetKeychainBackend(memory);
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override
    {
        qvtfSetKeychainBackend(previousKeychain);
        OFXSetupTest::TearDown();
    }

    // Looks the pane up at the moment of the call, so after a click that changes panes the next
    // call already searches the new one.
    QWidget *pane(QVTOFXSetupSheet &sheet) const { return sheet.panes()->currentWidget(); }

    QMainWindow window;
    std::shared_ptr<QVTFMemoryKeychainBackend> memory = std::make_shared<QVTFMemoryKeychainBackend>();
    std::shared_ptr<QVTFKeychainBackend> previousKeychain;
};

TEST_F(OFXSetupSheetTest, OverviewInstitutionsSignOnFoundAccountsAndFinished)
{
    // Requests of kind 5 get the profile and others the account list. Two accounts are found here,
    // so the user has to choose one, whereas a single account would be saved straight away.
    TlsCannedServer bank([](const QByteArray &request) {
        if (requestKind(TlsCannedServer::body(request)) == 5)
            return TlsCannedServer::reply(profileAnswer(false));
        return TlsCannedServer::reply(accountsAnswer("0", {{"1111", "121000248"}, {"2222", "UNAVAILABLE"}}));
    });
    QVTPrimaryAccount *checking = account(QStringLiteral("Household Checking"), 0);
    auto controller = makeController(checking, bank.url(QStringLiteral("/ofx")));
    controller->setUsersAccountInfo({{QStringLiteral("requestType"), 1},
                                     {QStringLiteral("accountTypeString"), QStringLiteral("CHECKING")}});
    QVTOFXSetupSheet sheet(controller.get(), &window);
    sheet.beginSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.panes()->currentIndex(), int(QVTOFXSetupPane::Overview));
    saveScreenshot(&sheet, QStringLiteral("ofx-setup-overview"));

    controller->setFinancialInstitutions({{{QStringLiteral("name"), QStringLiteral("Pine Credit Union")}},
                                          {{QStringLiteral("name"), QStringLiteral("Acme Savings Bank")}},
                                          {{QStringLiteral("name"), QStringLiteral("Test Bank")}},
                                          {{QStringLiteral("name"), QStringLiteral("Harbor Brokerage")}}});
    buttonNamed(pane(sheet), QStringLiteral("Continue"))->click();
    ASSERT_EQ(sheet.panes()->currentIndex(), int(QVTOFXSetupPane::FinancialInstitutions));
    // The institutions were handed over with Pine first, so finding Acme in row 0 shows that the
    // table orders them by name.
    EXPECT_EQ(sheet.institutionTable()->item(0, 0)->text(), QStringLiteral("Acme Savings Bank"));
    // The chosen institution's details, as the directory would bring them.
    controller->setSelectedFinancialInstitutionInfo({{QStringLiteral("Name"), QStringLiteral("Test Bank")},
                                                     {QStringLiteral("ProviderURL"), bank.url(QStringLiteral("/ofx")).toString()},
                                                     {QStringLiteral("FID"), QStringLiteral("1001")},
                                                     {QStringLiteral("Org"), QStringLiteral("TestBank")}});
    {
        // By name the rows are Acme, Harbor, Pine, Test, so row 3 is Test Bank, although Harbor
        // was handed over last. The table's signals are blocked while it is selected, so slots
        // connected to them don't run and the details set just above stay as they are.
        const QSignalBlocker blocker(sheet.institutionTable());
        sheet.institutionTable()->selectRow(3);
    }
    EXPECT_TRUE(sheet.institutionContinueButton()->isEnabled());
    saveScreenshot(&sheet, QStringLiteral("ofx-setup-institutions"));

    sheet.institutionContinueButton()->click();
    ASSERT_EQ(sheet.panes()->currentIndex(), int(QVTOFXSetupPane::Credentials));
    EXPECT_EQ(sheet.passwordField()->echoMode(), QLineEdit::Password);
    QTest::keyClicks(sheet.usernameField(), QStringLiteral("jane"));
    QTest::keyClicks(sheet.passwordField(), QStringLiteral("typed-pw"));
    // The controller has the password as soon as it is typed, before Continue is clicked.
    EXPECT_EQ(controller->usersAccountInfo().value(QStringLiteral("password")), QVariant(QStringLiteral("typed-pw")));
    saveScreenshot(&sheet, QStringLiteral("ofx-setup-signon"));

    buttonNamed(pane(sheet), QStringLiteral("Continue"))->click();
    ASSERT_TRUE(waitFor([&] { return sheet.panes()->currentIndex() == int(QVTOFXSetupPane::FoundAccounts); }));
    // Ends the test if the count is wrong, because item() gives null for a row that doesn't exist.
    ASSERT_EQ(sheet.foundAccountsTable()->rowCount(), 2);
    // The second account came with "UNAVAILABLE" where the first has a number, and the table shows
    // that as "Unknown".
    EXPECT_EQ(sheet.foundAccountsTable()->item(1, 2)->text(), QStringLiteral("Unknown"));
    // The latest request, the one for the accounts, must carry the password typed in the sheet.
    EXPECT_TRUE(TlsCannedServer::body(bank.requests().last()).contains("<USERPASS>typed-pw"));
    sheet.foundAccountsTable()->selectRow(0);
    saveScreenshot(&sheet, QStringLiteral("ofx-setup-found-accounts"));

    buttonNamed(pane(sheet), QStringLiteral("Link Account"))->click();
    // No wait is needed: linking uses the account list already received, so the pane has changed
    // when click() returns.
    ASSERT_EQ(sheet.panes()->currentIndex(), int(QVTOFXSetupPane::SetupOK));
    OFXSettings *settings = OFXSettings::recordForAccount(checking);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->accountNumber(), QStringLiteral("1111"));
    // The password is looked up in the keychain under the key stored in the settings record, which
    // shows that the two were saved to match.
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(QString::fromLatin1(kQVTOnlineBankingKeychainItem),
                                                       QString::fromLatin1(kQVTOnlineBankingKeychainItemKind),
                                                       settings->keychainKey()),
              QStringLiteral("typed-pw"));
    saveScreenshot(&sheet, QStringLiteral("ofx-setup-finished"));

    buttonNamed(pane(sheet), QStringLiteral("Done"))->click();
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(OFXSetupSheetTest, NewPasswordMismatchAlertsThenAdvancedSetupTestsTheNumbers)
{
    // Kind 6 gets sign-on status 15000, which brings up the new password pane. Kinds other than 5
    // and 6 get an empty statement with status 0, which is what lets the test download further
    // down succeed.
    TlsCannedServer bank([](const QByteArray &request) {
        switch (requestKind(TlsCannedServer::body(request))) {
        case 5:
            return TlsCannedServer::reply(profileAnswer(false));
        case 6:
            return TlsCannedServer::reply(ofx(signOn("15000")));
        default:
            return TlsCannedServer::reply(emptyStatementAnswer("0"));
        }
    });
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    auto controller = makeController(checking, bank.url(QStringLiteral("/ofx")));
    QVTOFXSetupSheet sheet(controller.get(), &window);
    sheet.beginSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Starts the connection directly, without going through the institution and sign-on panes.
    controller->beginConnectionRoutine();
    ASSERT_TRUE(waitFor([&] { return sheet.panes()->currentIndex() == int(QVTOFXSetupPane::NewPassword); }));
    EXPECT_EQ(sheet.newPasswordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(sheet.verifyPasswordField()->echoMode(), QLineEdit::Password);
    QTest::keyClicks(sheet.newPasswordField(), QStringLiteral("abc"));
    QTest::keyClicks(sheet.verifyPasswordField(), QStringLiteral("abd"));
    saveScreenshot(&sheet, QStringLiteral("ofx-setup-new-password"));
    // Counted before the click, so that the comparison after the alert shows whether a request
    // went out.
    const qsizetype sent = bank.requests().size();
    buttonNamed(pane(sheet), QStringLiteral("Change Password"))->click();
    // The alert does not block: click() has returned while it is still open, so it is fetched from
    // the sheet and closed by hand.
    auto *alert = qobject_cast<QMessageBox *>(sheet.lastAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Passwords Do Not Match"));
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    alert->close();
    // "abc" and "abd" differ, so the change is stopped in the sheet and the bank is not asked.
    EXPECT_EQ(bank.requests().size(), sent);

    // Goes straight to the advanced pane, although the password change was not completed.
    controller->showPaneMatchingTag(int(QVTOFXSetupPane::AdvancedSetup));
    ASSERT_EQ(sheet.panes()->currentIndex(), int(QVTOFXSetupPane::AdvancedSetup));
    // isVisibleTo asks whether the field is hidden within the sheet, whatever the state of the
    // sheet's own window.
    EXPECT_TRUE(sheet.routingNumberField()->isVisibleTo(&sheet));
    QTest::keyClicks(sheet.accountNumberField(), QStringLiteral("5555"));
    QTest::keyClicks(sheet.routingNumberField(), QStringLiteral("021000021"));
    saveScreenshot(&sheet, QStringLiteral("ofx-setup-advanced"));
    buttonNamed(pane(sheet), QStringLiteral("Test Download"))->click();
    ASSERT_TRUE(waitFor([&] { return sheet.panes()->currentIndex() == int(QVTOFXSetupPane::SetupOK); }));
    // The record must exist before the next two lines read the typed numbers from it.
    ASSERT_NE(OFXSettings::recordForAccount(checking), nullptr);
    EXPECT_EQ(OFXSettings::recordForAccount(checking)->accountNumber(), QStringLiteral("5555"));
    EXPECT_EQ(OFXSettings::recordForAccount(checking)->bankID(), QStringLiteral("021000021"));
    // Asking for the pane again clears what was typed.
    controller->showPaneMatchingTag(int(QVTOFXSetupPane::AdvancedSetup));
    EXPECT_TRUE(sheet.accountNumberField()->text().isEmpty());
}

TEST_F(OFXSetupSheetTest, ServerMessageIsShownAsPlainText)
{
    TlsCannedServer bank([](const QByteArray &request) {
        if (requestKind(TlsCannedServer::body(request)) == 5)
            return TlsCannedServer::reply(profileAnswer(false));
        // The message holds escaped tags and a "%1". The tags show whether the alert treats server
        // text as markup, and the "%1" whether the text is mistaken for a placeholder when the
        // sentence is put together with QString::arg.
        return TlsCannedServer::reply(ofx("<SIGNONMSGSRSV1><SONRS><STATUS><CODE>15500<SEVERITY>ERROR"
                                          "<MESSAGE>&lt;b&gt;%1 locked&lt;/b&gt;</STATUS><DTSERVER>20261217"
                                          "</SONRS></SIGNONMSGSRSV1>"));
    });
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    auto controller = makeController(checking, bank.url(QStringLiteral("/ofx")));
    QVTOFXSetupSheet sheet(controller.get(), &window);
    sheet.beginSheet();
    controller->beginConnectionRoutine();
    // The alert comes only after the bank has answered, so the wait is for the alert itself and
    // not for a pane.
    ASSERT_TRUE(waitFor([&] { return sheet.lastAlert() != nullptr; }));
    auto *alert = qobject_cast<QMessageBox *>(sheet.lastAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Signon Error"));
    // The entities are decoded once, so "&lt;b&gt;" reads "<b>", and "%1" comes through
    // unreplaced.
    EXPECT_TRUE(alert->informativeText().endsWith(QStringLiteral("Server said, \"<b>%1 locked</b>\"")))
        << alert->informativeText().toStdString();
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    // After the refused sign-on the sheet is on the sign-on pane, where the user name and password
    // can be typed again.
    EXPECT_EQ(sheet.panes()->currentIndex(), int(QVTOFXSetupPane::Credentials));
    alert->close();
}

} // namespace
