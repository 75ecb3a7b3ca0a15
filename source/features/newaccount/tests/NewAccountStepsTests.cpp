/*
 * Runs the new-account steps in a real assistant sheet, with a directory server and a bank on this
 * machine answering their requests. A recording factory takes the place of the later steps, so the
 * tests can check which step was asked for and with what institution and balance options. The
 * fixture shares one setup info between the test and the assistant: a test gives it an account,
 * pushes steps, waits for the downloads and then reads what the steps left in it. Alerts go to a
 * list instead of the screen, except in the last test, which opens the real message box.
 */
#include "QVTAssistantWindowController.h"
#include "QVTNewAccountChangeOFXPasswordWindowController.h"
#include "QVTNewAccountFIListController.h"
#include "QVTNewAccountFIListViewController.h"
#include "QVTNewAccountOFXAccountPickerController.h"
#include "QVTNewAccountOFXAccountPickerViewController.h"
#include "QVTNewAccountOFXSetupController.h"
#include "QVTNewAccountOFXSetupViewController.h"

#include "NewAccountTestSupport.h"
#include "OFXDownloadTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace newaccounttesting;
using mirvo::testing::TlsCannedServer;

namespace {

// Writes to the directory named by the environment, or to the built-in default when that is unset
// or empty. A failed save counts as a test failure.
void saveScreenshot(QWidget *widget, const QString &name)
{
    QString dir = qEnvironmentVariable("MIRVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    // Gives the widget time to lay out and paint before it is grabbed.
    QTest::qWait(50);
    EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// A step of the assistant that these tests stand in for another's (the
// opening balance, the insertion...): it records how it was made.
class RecordedStep : public QVTNewAccountAssistantViewController
{
public:
    // By default the step can be cancelled and leaves room for the icon; the stack test overrides
    // both flags.
    explicit RecordedStep(QVTNewAccountStep kind, bool canCancel = true, bool fullWindow = false)
        : kind(kind)
        , m_canCancel(canCancel)
        , m_fullWindow(fullWindow)
    {
    }
    // With false here, the assistant's cancel() leaves the sheet open and does not report an end.
    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return m_canCancel; }
    bool viewUsesFullWindowForAssistantWindowController(QVTAssistantWindowController &) override
    {
        return m_fullWindow;
    }
    bool viewWantsIconForAssistantWindowController(QVTAssistantWindowController &) override { return !m_fullWindow; }
    // Counts each call of this hook. The tests expect exactly one on the first step after others
    // were pushed over it and popped again.
    void assistantWindowControllerWillRemoveView(QVTAssistantWindowController &) override { ++shownAgain; }

    QVTNewAccountStep kind;
    int shownAgain = 0;

protected:
    void loadView(QWidget *view) override
    {
        auto *label = new QLabel(qvtNewAccountStepClassName(kind), view);
        label->move(10, 10);
        // The larger minimum makes the sheet grow for a full-window step, so its return to the
        // former size can be observed.
        view->setMinimumSize(m_fullWindow ? QSize(700, 500) : QSize(200, 100));
        makeButtonBar(false, tr("Continue"));
    }

private:
    bool m_canCancel;
    bool m_fullWindow;
};

// Notes every request for a step. One call to makeStep appends to three lists, so the same index
// in made, institutions and balanceOptions describes the same request.
class RecordingFactory : public QVTNewAccountStepFactory
{
public:
    std::unique_ptr<QVTAssistantViewController> makeStep(QVTNewAccountStep step, const QVTNewAccountFIInfo &institution,
                                                         const QVTNewAccountSetBalanceOptions &options) override
    {
        made.append(step);
        institutions.append(institution);
        balanceOptions.append(options);
        return std::make_unique<RecordedStep>(step);
    }
    // Recorded apart from made, because making a step and having it on the assistant's stack are
    // separate events.
    void stepWasPushed(QVTNewAccountStep step, QVTAssistantViewController &) override { pushed.append(step); }

    QList<QVTNewAccountStep> made;
    QList<QVTNewAccountStep> pushed;
    QList<QVTNewAccountFIInfo> institutions;
    QList<QVTNewAccountSetBalanceOptions> balanceOptions;
};

// The presenter fills this by position, so the order of the fields matters.
struct ShownAlert
{
    QString title;
    QString text;
    QString button;
};

// Leaves the scratch-pad account unset; each test chooses its type before pushing a step that
// needs it.
class NewAccountSteps : public ofxdownloadtesting::OFXDownloadTest
{
protected:
    void SetUp() override
    {
        OFXDownloadTest::SetUp();
        QVTNewAccountAlerts::setPresenter([this](QWidget *, const QVTNewAccountAlert &alert,
                                                 QVTNewAccountAlerts::Kind, const QString &button) {
            shown.append({alert.title, alert.text, button});
        });
        // Larger than the 700 by 500 minimum of a full-window step, which is shown as a sheet on
        // this window.
        window.resize(900, 640);
        window.setWindowTitle(QStringLiteral("Household"));
        window.show();
        info->clientOFXUID = QStringLiteral("DOC-UID-1");
        info->accountsPackage = package.get();
        assistant = new QVTAssistantWindowController(&window);
        assistant->setRepresentedObject(info);
    }
    void TearDown() override
    {
        // The presenter captured this fixture, so it is dropped before the fixture goes away.
        QVTNewAccountAlerts::setPresenter(nullptr);
        delete assistant;
        OFXDownloadTest::TearDown();
    }

    // Gives null while a different step is showing, which lets the tests use it as a condition to
    // wait on.
    template<typename Step>
    Step *current() const
    {
        return dynamic_cast<Step *>(assistant->currentViewController());
    }

    QMainWindow window;
    std::shared_ptr<QVTNewAccountSetupInfo> info = std::make_shared<QVTNewAccountSetupInfo>();
    // Shared with the steps, so its records can still be read after a step has been popped.
    std::shared_ptr<RecordingFactory> factory = std::make_shared<RecordingFactory>();
    QVTAssistantWindowController *assistant = nullptr;
    QList<ShownAlert> shown;
};

// Follows one account all the way: search, institution detail, sign-on, forced PIN change, account
// choice and first statement, then checks the requests sent and the password stored.
TEST_F(NewAccountSteps, FromTheInstitutionListToTheFirstStatement)
{
    info->scratchPadAccount = account(QStringLiteral("Everyday"), 0);
    DirectoryServer directory;
    directory.files.insert("/mirvo/fis/bank.xml",
                           listFile({prov("Acme Bank", "acme", "1"), prov("Birch Savings", "birch", "1"),
                                     prov("Corner Credit Union", "corner", "0"), prov("Delta Bank", "delta", "2")}));
    // Account lists still to be handed out. While it is empty the bank answers an account request
    // with status 15000, which brings up the PIN sheet; once filled, the next request takes the
    // first entry.
    QList<QByteArray> answers;
    TlsCannedServer bank([&](const QByteArray &request) {
        // The bank chooses its answer by request type: 5 profile, 6 accounts, 7 password change,
        // anything else a statement with a balance of 640.25.
        const int type = requestTypeOf(TlsCannedServer::body(request));
        QByteArray body;
        if (type == 5)
            body = profileAnswer("N");
        else if (type == 6)
            body = answers.isEmpty() ? accountsAnswer({}, "15000") : answers.takeFirst();
        else if (type == 7)
            body = passwordChangeAnswer("0");
        else
            body = ofxdownloadtesting::statementAnswer({{"DEBIT", "20261201", "-12.00", "Cafe"}}, "0", "INFO",
                                                       nullptr, "640.25");
        return TlsCannedServer::reply(ofxHttp(body));
    });
    // Added only now because the detail file has to carry the address of the bank started above.
    // Its name and two label strings show up on the sign-on step.
    directory.files.insert("/mirvo/fis/fi/acme.xml",
                           "<fi><Name>Acme Bank, N.A.</Name><ProviderURL>" + bank.url(QStringLiteral("/ofx")).toEncoded()
                               + "</ProviderURL><Org>ACME</Org><FID>1234</FID><PasswordString>PIN</PasswordString>"
                                 "<UserIDString>Customer ID</UserIDString><UsesWebPwd>Y</UsesWebPwd></fi>");

    auto list = std::make_unique<QVTNewAccountFIListViewController>(directory.configuration());
    list->setStepFactory(factory);
    // Kept because the assistant owns the step after the push.
    QVTNewAccountFIListViewController *listStep = list.get();
    assistant->pushViewController(std::move(list));
    EXPECT_FALSE(assistant->canGoBack());
    assistant->beginSheetModalForWindow(&window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !listStep->controller()->downloading(); }));
    // The mixed case shows that the search ignores case. Birch Savings and Corner Credit Union
    // drop out, while the list's own row stays although it does not contain the word.
    QTest::keyClicks(listStep->searchField(), QStringLiteral("bAnK"));
    EXPECT_EQ(listStep->controller()->model()->visibleNames(),
              (QStringList {QStringLiteral("Acme Bank"), QStringLiteral("Delta Bank"),
                            QStringLiteral("Other Financial Institution")}));
    listStep->tableView()->selectRow(0);
    saveScreenshot(assistant, QStringLiteral("new-account-institutions"));

    listStep->next();
    // The sign-on step appears only after the institution's detail file has been fetched, so the
    // test waits for it.
    ASSERT_TRUE(waitUntil([&] { return current<QVTNewAccountOFXSetupViewController>() != nullptr; }));
    auto *signOn = current<QVTNewAccountOFXSetupViewController>();
    EXPECT_TRUE(assistant->canGoBack());
    // The longer name comes from the detail file; the list had only "Acme Bank".
    EXPECT_EQ(signOn->controller()->fiInfo().bankName, QStringLiteral("Acme Bank, N.A."));
    EXPECT_EQ(signOn->controller()->passwordLabel(), QStringLiteral("PIN:"));
    EXPECT_EQ(signOn->controller()->usernameLabel(), QStringLiteral("Customer ID:"));
    EXPECT_EQ(signOn->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(signOn->continueButton()->isEnabled());
    QTest::keyClicks(signOn->usernameField(), QStringLiteral("jane"));
    QTest::keyClicks(signOn->passwordField(), QStringLiteral("1234"));
    EXPECT_TRUE(signOn->continueButton()->isEnabled());
    saveScreenshot(assistant, QStringLiteral("new-account-ofx-signon"));

    // The server demands a new PIN.
    QTest::mouseClick(signOn->continueButton(), Qt::LeftButton);
    // Tests the pointer first, because there may be no sheet yet while the bank's answer is on its
    // way.
    ASSERT_TRUE(waitUntil([&] {
        return signOn->changePasswordController() && signOn->changePasswordController()->isVisible();
    }));
    QVTNewAccountChangeOFXPasswordWindowController *sheet = signOn->changePasswordController();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(signOn->activityShown());
    QTest::keyClicks(sheet->passwordField(), QStringLiteral("5678"));
    // One digit short of 5678, so ok() must keep the sheet open and mark the passwords invalid.
    QTest::keyClicks(sheet->verifiedPasswordField(), QStringLiteral("567"));
    sheet->ok();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->passwordsInvalid());
    saveScreenshot(sheet, QStringLiteral("new-account-pin-change"));
    // Typing appends, which completes 5678. The mark goes away on the edit itself, before ok() is
    // pressed again.
    QTest::keyClicks(sheet->verifiedPasswordField(), QStringLiteral("8"));
    EXPECT_FALSE(sheet->passwordsInvalid());
    // Filled before ok(), because that sends the password change and then a second account
    // request, which must now find a list instead of status 15000.
    answers = {accountsAnswer({{"11-22", "121000248", "CHECKING", "ACTIVE"}, {"33-44", "121000248", "SAVINGS", "ACTIVE"}})};
    sheet->ok();
    EXPECT_FALSE(sheet->isVisible());

    ASSERT_TRUE(waitUntil([&] { return current<QVTNewAccountOFXAccountPickerViewController>() != nullptr; }));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.value(0).title, QStringLiteral("Password Changed Successfully"));
    auto *picker = current<QVTNewAccountOFXAccountPickerViewController>();
    ASSERT_EQ(picker->tableView()->model()->rowCount(), 2);
    // The answer's SAVINGS is shown as a readable type name.
    EXPECT_EQ(picker->tableView()->model()->index(1, 2).data().toString(), QStringLiteral("Savings"));
    EXPECT_FALSE(picker->continueButton()->isEnabled());
    picker->tableView()->selectRow(0);
    EXPECT_TRUE(picker->continueButton()->isEnabled());
    saveScreenshot(assistant, QStringLiteral("new-account-account-picker"));

    QTest::mouseClick(picker->continueButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !factory->pushed.isEmpty(); }));
    // The sign-on and picker steps passed on the way are real ones and do not appear in the
    // factory's record; the only push it reports is the one after the statement.
    EXPECT_EQ(factory->pushed, QList<QVTNewAccountStep> {QVTNewAccountStep::InsertLineItems});
    ASSERT_TRUE(info->accountBalance.has_value());
    EXPECT_EQ(*info->accountBalance, D("640.25"));
    EXPECT_EQ(info->importDictionaries.size(), 1);
    // Still only the notice about the changed password: the statement raised no alert of its own.
    EXPECT_EQ(shown.size(), 1);

    // Every request went to the institution's server; the last was the
    // statement of the chosen account with the changed PIN.
    QList<int> types;
    for (const QByteArray &request : bank.requests())
        types.append(requestTypeOf(TlsCannedServer::body(request)));
    // In order: the profile, the account request refused with 15000, the password change, the
    // account request that succeeds, and the statement.
    EXPECT_EQ(types, (QList<int> {5, 6, 7, 6, 1}));
    const QByteArray statement = TlsCannedServer::body(bank.requests().last());
    EXPECT_TRUE(statement.contains("<ACCTID>11-22") && statement.contains("<USERPASS>5678"));
    // Settings for the account exist by now, and their keychain key must lead to the new PIN, not
    // to the 1234 typed first.
    OFXSettings *settings = OFXSettings::recordForAccount(info->scratchPadAccount);
    ASSERT_TRUE(settings);
    EXPECT_EQ(QVTKeychain::getPasswordFromKeychainItem(QString::fromLatin1(kQVTOnlineBankingKeychainItem),
                                                       QString::fromLatin1(kQVTOnlineBankingKeychainItemKind),
                                                       settings->keychainKey()),
              QStringLiteral("5678"));
}

// Tries three ways out of the list step in turn, popping back to the list after each of the first
// two.
TEST_F(NewAccountSteps, InstitutionListRoutesToTheOtherSteps)
{
    info->scratchPadAccount = account(QStringLiteral("Brokerage"), 4);
    DirectoryServer directory;
    directory.files.insert("/mirvo/fis/brokerage.xml",
                           listFile({prov("Paper Brokers", "paper", "0"), prov("Quick Trades", "quick", "1")}));
    directory.files.insert("/mirvo/fis/fi/paper.xml",
                           "<fi><Name>Paper Brokers Inc.</Name><Website1>https://paper.test/</Website1></fi>");
    auto list = std::make_unique<QVTNewAccountFIListViewController>(directory.configuration());
    list->setStepFactory(factory);
    QVTNewAccountFIListViewController *listStep = list.get();
    assistant->pushViewController(std::move(list));
    assistant->beginSheetModalForWindow(&window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !listStep->controller()->downloading(); }));
    // An account of type 4 asks for the brokerage list, and for nothing else before a row is
    // chosen.
    EXPECT_EQ(directory.paths(), QList<QByteArray> {"/mirvo/fis/brokerage.xml"});
    // Finds rows by name, so the checks do not depend on how the list is sorted. A missing name
    // gives -1.
    const auto rowOf = [&](const char *name) {
        return int(listStep->controller()->model()->visibleNames().indexOf(QString::fromUtf8(name)));
    };

    listStep->tableView()->selectRow(rowOf("Other Financial Institution"));
    listStep->next();
    // Checked without waiting: this row has no detail file to fetch, so the step is asked for
    // within next().
    EXPECT_EQ(factory->made, QList<QVTNewAccountStep> {QVTNewAccountStep::OtherFISetup});
    EXPECT_TRUE(assistant->canGoBack());
    assistant->popViewController();

    QTest::mouseClick(listStep->buttonBarView()->findChild<QPushButton *>(QStringLiteral("notAtFIButton")),
                      Qt::LeftButton);
    // Must hold before at(1) is read below, hence an assertion that stops the test.
    ASSERT_EQ(factory->made.size(), 2);
    EXPECT_EQ(factory->made.at(1), QVTNewAccountStep::SetBalance);
    EXPECT_EQ(factory->balanceOptions.at(1).date.date(), QDate::currentDate());
    EXPECT_TRUE(factory->balanceOptions.at(1).showBackButton && factory->balanceOptions.at(1).showDateField);
    assistant->popViewController();

    listStep->tableView()->selectRow(rowOf("Paper Brokers"));
    listStep->next();
    // This route first downloads the institution's detail, so the request for the step comes
    // later.
    ASSERT_TRUE(waitUntil([&] { return factory->made.size() == 3; }));
    EXPECT_EQ(factory->made.at(2), QVTNewAccountStep::WebImport);
    EXPECT_EQ(factory->institutions.at(2).bankName, QStringLiteral("Paper Brokers Inc."));
    // The Website1 entry of the detail file arrives as the login address, and the detail's name
    // replaces the one from the list.
    EXPECT_EQ(factory->institutions.at(2).websiteLoginURL, QUrl(QStringLiteral("https://paper.test/")));
    EXPECT_TRUE(shown.isEmpty());
}

// Choosing a savings account for an account of type 0 must raise an alert, return to the first
// step and leave no settings behind.
TEST_F(NewAccountSteps, PickerOfAnotherTypeReturnsToTheFirstStep)
{
    info->scratchPadAccount = account(QStringLiteral("Everyday"), 0);
    auto first = std::make_unique<RecordedStep>(QVTNewAccountStep::None);
    RecordedStep *firstStep = first.get();
    first->setStepFactory(factory);
    assistant->pushViewController(std::move(first));
    // A step between the first one and the picker shows that the return goes all the way down, not
    // just one step back.
    assistant->pushViewController(std::make_unique<RecordedStep>(QVTNewAccountStep::None));
    auto picker = std::make_unique<QVTNewAccountOFXAccountPickerViewController>();
    QVTNewAccountOFXAccountPickerViewController *pickerStep = picker.get();
    assistant->pushViewController(std::move(picker));
    assistant->beginSheetModalForWindow(&window, nullptr);
    pickerStep->setAvailableAccounts({{QStringLiteral("Active"), QStringLiteral("9"), QStringLiteral("1"),
                                       QStringLiteral("SAVINGS")}});
    pickerStep->tableView()->selectRow(0);
    pickerStep->next();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).title, QStringLiteral("Different Account Types"));
    EXPECT_EQ(shown.at(0).button, QStringLiteral("Let Me Fix It"));
    // Both upper steps are gone: the stack went from three to one.
    EXPECT_EQ(assistant->viewControllers().size(), 1);
    EXPECT_EQ(assistant->currentViewController(), firstStep);
    EXPECT_EQ(firstStep->shownAgain, 1);
    // The mismatch is caught before anything is saved for the account.
    EXPECT_FALSE(OFXSettings::recordForAccount(info->scratchPadAccount));
}

TEST_F(NewAccountSteps, AssistantSheetStackIconFullWindowAndCancel)
{
    // Starts at -1 so that the code 0 delivered on cancel can be told from the handler not having
    // run.
    int ended = -1;
    auto first = std::make_unique<RecordedStep>(QVTNewAccountStep::None);
    RecordedStep *firstStep = first.get();
    assistant->pushViewController(std::move(first));
    assistant->beginSheetModalForWindow(&window, [&](QVTAssistantWindowController &, qint64 code) { ended = int(code); });
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_EQ(assistant->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(assistant->iconShown()); // shown a moment later
    ASSERT_TRUE(waitUntil([&] { return assistant->iconShown(); }, 2000));
    EXPECT_EQ(firstStep->newAccountSetupInfo(), info);

    // Measured with an ordinary step showing; the sheet must return to exactly this size after the
    // full-window one.
    const QSize normalSize = assistant->size();
    assistant->pushViewController(std::make_unique<RecordedStep>(QVTNewAccountStep::None, true, true));
    EXPECT_TRUE(assistant->showingFullWindowView());
    EXPECT_FALSE(assistant->iconShown());
    // An ordinary step over the full-window one, and one that refuses to be cancelled.
    assistant->pushViewController(std::make_unique<RecordedStep>(QVTNewAccountStep::None, false));
    EXPECT_FALSE(assistant->showingFullWindowView());
    // The sheet goes back to its size animated.
    EXPECT_TRUE(waitUntil([&] { return assistant->size() == normalSize; }, 10000));
    EXPECT_EQ(assistant->viewControllers().size(), 3);

    assistant->cancel(); // this step refuses
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_EQ(ended, -1);
    assistant->popViewController();
    assistant->popViewController();
    // Two pops have brought the stack from three steps to one; this third one must change nothing.
    assistant->popViewController(); // never the first step
    EXPECT_EQ(assistant->viewControllers().size(), 1);
    EXPECT_EQ(firstStep->shownAgain, 1);
    // Only the first step is left and it allows cancelling, so the sheet closes and the handler
    // runs.
    assistant->cancel();
    EXPECT_FALSE(assistant->isVisible());
    EXPECT_EQ(ended, 0);
}

// Without a test presenter the alert is a modal message box whose texts,
// which may hold a server's words, are never read as markup.
TEST(NewAccountAlerts, MessageBoxShowsServerWordsAsPlainText)
{
    QWidget window;
    window.show();
    QString title;
    QString informative;
    QString button;
    // Starts at a value other than the expected one, so the check fails if the label was never
    // found.
    Qt::TextFormat format = Qt::AutoText;
    // run() blocks in the box's own event loop, so the reading and closing are scheduled
    // beforehand and happen from inside that loop.
    QTimer::singleShot(100, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->text();
        // The name Qt itself gives the label that holds the informative text; without it the
        // strings checked below stay empty.
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        informative = label ? label->text() : QString();
        format = label ? label->textFormat() : Qt::AutoText;
        button = box->buttons().value(0) ? box->buttons().value(0)->text() : QString();
        // Closes the box, which lets run() return to the test.
        box->accept();
    });
    // Both the server's message and the bank's name carry tags. The message also holds %1, which
    // must come out unchanged and not be taken as a placeholder when the text is put together.
    QVTNewAccountAlerts::run(&window,
                             QVTNewAccountOFXAnswer::alertForCode(15500, QStringLiteral("<b>Locked</b> %1"),
                                                                  QStringLiteral("Acme <i>Bank</i>")),
                             QVTNewAccountAlerts::Kind::Critical, QStringLiteral("Let Me Fix It"));
    EXPECT_EQ(title, QStringLiteral("Signon Error"));
    EXPECT_TRUE(informative.startsWith(QStringLiteral("Mirvo could not signon to Acme <i>Bank</i>.")));
    EXPECT_TRUE(informative.endsWith(QStringLiteral("Server said, \"<b>Locked</b> %1\"")));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(button, QStringLiteral("Let Me Fix It"));
}

} // namespace
