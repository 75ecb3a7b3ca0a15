// The roads by which a file becomes a new document, through the real
// document controller, documents and windows: an older document or a QIF
// file opened as a document starts the assistant at its save location;
// the conversion runs on the step's queue with its progress and Cancel;
// the converted document takes the untitled one's place in the window.
#include "QVTNewDocumentAccountTypeSelectionViewController.h"
#include "QVTNewDocumentAssistant.h"
#include "QVTNewDocumentCurrencyChoiceViewController.h"
#include "QVTNewDocumentFinishedViewController.h"
#include "QVTNewDocumentProgressViewController.h"
#include "QVTNewDocumentSaveLocationViewController.h"

#include "DocumentTestSupport.h"
#include "QVTLegacyStoreWriter.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "QVTAssistantWindowController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTOnlineServiceSettings.h"
#include "qif/QIFDateFormatChoiceSheet.h"
#include "readers/QVTQIFDateFormatParser.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTPrimaryAccount.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// An older document of a checking account with `transactions` payments
// and a savings account without a currency (which the repairs report).
QString writeOlderDocument(const QString &path, int transactions, const QString &password = QString())
{
    // Objects point at each other by the ref given as the last argument: the checking account
    // names "usd", and the line items below name "chk" and "food". Savings takes no ref because
    // nothing points at it.
    QJsonArray objects{qvtLegacyStoreObject("Currency", {{"code", "USD"}, {"name", "US Dollar"}}, {}, QStringLiteral("usd")),
                       qvtLegacyStoreObject("PrimaryAccount", {{"name", "Checking"}, {"fullName", "Checking"}, {"type", 0}},
                                    {{"currency", "usd"}}, QStringLiteral("chk")),
                       qvtLegacyStoreObject("PrimaryAccount", {{"name", "Savings"}, {"fullName", "Savings"}, {"type", 1}}),
                       qvtLegacyStoreObject("Category", {{"name", "Food"}, {"fullName", "Food"}}, {}, QStringLiteral("food"))};
    // Each pass adds three objects, a transaction and its two line items, so 3 transactions make 4
    // + 9 = 13 objects and 4000 make 12,004.
    for (int i = 0; i < transactions; ++i) {
        const QString ref = QStringLiteral("t%1").arg(i);
        objects.append(qvtLegacyStoreObject("Transaction", {{"title", QStringLiteral("Shop %1").arg(i)}, {"date", "2020-01-02T12:00:00Z"}},
                                    {{"currency", "usd"}}, ref));
        // The two amounts cancel out, -1.25 on checking and 1.25 on the food category, so the
        // transaction balances and checking gets one line item per transaction.
        objects.append(qvtLegacyStoreObject("LineItem", {{"amount", "-1.25"}}, {{"transaction", ref}, {"account", "chk"}}));
        objects.append(qvtLegacyStoreObject("LineItem", {{"amount", "1.25"}}, {{"transaction", ref}, {"account", "food"}}));
    }
    mirvo::Error error;
    QJsonObject description{{QStringLiteral("path"), path}, {QStringLiteral("objects"), objects}};
    // The key is left out altogether for an empty password, so the default argument describes a
    // store that asks for none.
    if (!password.isEmpty())
        description.insert(QStringLiteral("password"), password);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. The path is returned even when the write failed.
    EXPECT_TRUE(qvtWriteLegacyStore(description, &error))
        << error.localizedDescription().toStdString();
    return path;
}

template<typename Predicate>
bool waitFor(Predicate predicate, int timeout = 60000)
{
    // Events are processed while waiting, so timers, queued calls and repaints go on. The answer
    // is false once the timeout in milliseconds has passed, which is why callers check the result.
    return QTest::qWaitFor(predicate, timeout);
}

// Drives the set-up by finding the visible sheet, the step it is on and its buttons by object
// name, then clicking them. Modal dialogs are answered by a timer armed beforehand, since the
// click that opens one doesn't return until it closes.
class NewDocumentRoadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvtRegisterNewDocumentAssistant();
        // The presenter is static and its lambda holds this fixture, so TearDown has to take it
        // away again. Messages are collected in place of being shown, where a modal alert would
        // stop the test.
        QVTNewDocumentAssistantViewControllerBase::setAlertPresenter(
            [this](const QString &message, const QString &) { alerts.append(message); });
    }
    void TearDown() override
    {
        QVTNewDocumentAssistantViewControllerBase::setAlertPresenter(nullptr);
        // The timer has no parent, so the fixture deletes it; a test that never armed one deletes
        // null, which does nothing.
        delete m_dialogTimer;
    }
    CVLDocumentController &controller() { return CVLDocumentController::sharedDocumentController(); }

    // The sheet on a document's window, as a person sees it.
    static QVTAssistantWindowController *sheetOf(AccountsDocument *document)
    {
        // A null document or one without a window gives null, and stepOf and button pass a null
        // sheet on as null. A failed opening therefore shows up in the caller's assertion and not
        // as a crash.
        QWidget *window = document ? document->windowForSheet() : nullptr;
        const auto sheets = window ? window->findChildren<QVTAssistantWindowController *>() : QList<QVTAssistantWindowController *>();
        // Hidden sheets are passed over, since one that was closed can still be a child of the
        // window until it is deleted.
        for (QVTAssistantWindowController *sheet : sheets)
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }
    template<typename Step>
    static Step *stepOf(QVTAssistantWindowController *sheet)
    {
        // The cast gives null while the sheet is on another step, so this serves both to ask which
        // step is showing and to fetch it.
        return sheet ? dynamic_cast<Step *>(sheet->currentViewController()) : nullptr;
    }
    static QPushButton *button(QVTAssistantWindowController *sheet, const char *name)
    {
        return sheet ? sheet->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
    }
    static void click(QPushButton *button)
    {
        // A failed ASSERT here leaves this helper but not the test that called it, so tests check
        // the effect of a click afterwards.
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        // The window has to be on screen before a simulated click can be relied on to reach the
        // button.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(button->window()));
        // When the button opens a modal dialog, this call runs the dialog's event loop and comes
        // back after the dialog has closed. Whatever answers the dialog must be set up earlier.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Answers the next file dialog as a person does: notes the name it
    // proposes, types the path and presses Save.
    void answerNextFileDialog(const QString &path)
    {
        // Dropping the earlier timer also drops its connection, so one answer at a time is
        // waiting.
        delete m_dialogTimer;
        m_dialogTimer = new QTimer;
        m_dialogTimer->setInterval(20);
        // The path is captured by value because the lambda runs after this function has returned.
        QObject::connect(m_dialogTimer, &QTimer::timeout, [this, path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the field and button are touched, because the click can process
            // events and a second tick would answer the dialog again.
            m_dialogTimer->stop();
            // Read before the field is overwritten. value(0) gives an empty string when nothing is
            // selected, where an index would fail.
            proposedName = dialog->selectedFiles().value(0);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            ASSERT_TRUE(name && buttons);
            // The name as a person leaves it in the field (without the
            // completion list typing opens), then the dialog's Save button.
            name->setText(path);
            QAbstractButton *save = buttons->button(QDialogButtonBox::Save);
            ASSERT_TRUE(save && save->isEnabled());
            QTest::mouseClick(save, Qt::LeftButton);
        });
        // Returns at once; the answer comes from inside the click that follows, so the order is
        // arm first, click second.
        m_dialogTimer->start();
    }
    static int visibleDocumentWindows()
    {
        int count = 0;
        for (AccountsDocument *document : CVLDocumentController::sharedDocumentController().documents())
            if (document->windowForSheet() && document->windowForSheet()->isVisible())
                ++count;
        return count;
    }

    // whileBuilding runs between the currency step's Continue and the wait for the account types,
    // for tests that must answer a question asked during the reading.
    QVTAssistantWindowController *newDocumentFromQIF(const QString &qif, const QString &saved,
                                                     const std::function<void()> &whileBuilding = {});

    TempHome home;
    ScriptedInteraction interaction;
    // What the assistant's steps would have shown. Tests that expect no trouble check at their end
    // that it is still empty.
    QStringList alerts;
    QString proposedName;
    // Made by answerNextFileDialog and owned by the fixture.
    QTimer *m_dialogTimer = nullptr;
};

TEST_F(NewDocumentRoadsTest, AnOlderDocumentOpenedIsConvertedAndOpensInTheWindowWithItsRepairs)
{
    const QString old = writeOlderDocument(home.path(QStringLiteral("Old.mirvo")), 3);
    // Taken before the opening so that the comparison at the end covers the whole road, not just
    // the conversion.
    const QStringList sourceBefore = snapshotFolder(old);
    mirvo::Error error;
    AccountsDocument *untitled = controller().openDocumentWithContentsOfURL(old, true, &error);
    ASSERT_TRUE(untitled) << error.localizedDescription().toStdString();
    EXPECT_TRUE(error.isNull()) << "an older document is no error: " << error.localizedDescription().toStdString();
    // The guard turns null when the document is deleted. After the conversion the raw pointer is
    // used for comparing addresses and not to reach the object.
    QPointer<AccountsDocument> untitledGuard(untitled);
    // Copied now, because the document can't be asked for its path once it is gone.
    const QString untitledPackage = untitled->fileURL();

    QVTAssistantWindowController *sheet = sheetOf(untitled);
    ASSERT_TRUE(sheet);
    auto *save = stepOf<QVTNewDocumentSaveLocationViewController>(sheet);
    ASSERT_TRUE(save) << "the assistant starts at its save location";
    EXPECT_FALSE(save->stepCanGoBack());
    // Option 1 stands with an older document as the source; a QIF file gives 5, as the table of
    // cases further down shows.
    EXPECT_EQ(save->setupInfo().sourceFileOption, 1);
    EXPECT_EQ(save->setupInfo().sourceFilePath, QFileInfo(old).absoluteFilePath());
    EXPECT_FALSE(button(sheet, "backButton"));

    const QString converted = home.path(QStringLiteral("Converted.mirvo"));
    answerNextFileDialog(converted);
    click(button(sheet, "continueButton"));
    // Already filled in here, because the click above returned after the dialog was answered.
    EXPECT_EQ(QFileInfo(proposedName).fileName(), QStringLiteral("My Finances.mirvo"));
    ASSERT_TRUE(waitFor([&] { return stepOf<QVTNewDocumentFinishedViewController>(sheet) != nullptr; }));
    auto *finished = stepOf<QVTNewDocumentFinishedViewController>(sheet);

    // The converted document is the one open, in its window, under the sheet.
    ASSERT_EQ(controller().documents().size(), 1);
    AccountsDocument *document = controller().documents().constFirst();
    EXPECT_NE(document, untitled);
    // Canonical paths resolve symbolic links, so a temporary folder reached by two names still
    // compares equal.
    EXPECT_EQ(QFileInfo(document->fileURL()).canonicalFilePath(), QFileInfo(converted).canonicalFilePath());
    // The same sheet object that began on the untitled window now has the converted document's
    // window as its parent, so the pointer taken at the start stays good across the exchange.
    EXPECT_EQ(sheet->parentWidget(), document->windowForSheet());
    EXPECT_TRUE(sheet->isVisible());
    QVTPrimaryAccount *checking = document->accountsPackage()->primaryAccountForName(QStringLiteral("Checking"));
    ASSERT_TRUE(checking);
    // Three payments give three line items here; their other halves are on the food category.
    EXPECT_EQ(checking->orderedLineItems().size(), 3);
    // Its repairs are listed.
    auto *list = sheet->findChild<QPlainTextEdit *>(QStringLiteral("warningItems"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->toPlainText().contains(QStringLiteral("Account \"Savings\" was assigned")))
        << list->toPlainText().toStdString();
    EXPECT_TRUE(finished->hideAccountSetupButton());
    saveScreenshot(sheet->window(), QStringLiteral("assistant-converted-in-window"));

    click(button(sheet, "continueButton")); // Done
    // The untitled document may outlive the exchange and is waited for after Done. Its package and
    // window are checked once it has gone.
    ASSERT_TRUE(waitFor([&] { return !untitledGuard; }));
    // Carries out pending deleteLater calls, so that windows waiting to be deleted don't blur the
    // checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFileInfo::exists(untitledPackage)) << "the untitled document goes with its package";
    EXPECT_EQ(visibleDocumentWindows(), 1);
    EXPECT_EQ(controller().documents(), QList<AccountsDocument *>{document});
    EXPECT_EQ(controller().recentDocumentURLs().value(0), QFileInfo(converted).absoluteFilePath());
    // The recent list names the converted document first and must not offer the untitled package,
    // which no longer exists.
    EXPECT_FALSE(controller().recentDocumentURLs().contains(untitledPackage));
    EXPECT_EQ(snapshotFolder(old), sourceBefore) << "the older document is only read";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(NewDocumentRoadsTest, TheConversionRunsOffTheWindowAndACancelLeavesNothing)
{
    // Large on purpose: the 12,004 objects keep the conversion busy long enough for the Cancel
    // click to land while it runs. A handful could be finished before the button is found.
    const QString old = writeOlderDocument(home.path(QStringLiteral("Household.mirvo")), 4000);
    const QStringList sourceBefore = snapshotFolder(old);
    mirvo::Error error;
    AccountsDocument *untitled = controller().openFileForConversion(old, &error);
    ASSERT_TRUE(untitled) << error.localizedDescription().toStdString();
    QPointer<AccountsDocument> untitledGuard(untitled);
    const QString untitledPackage = untitled->fileURL();
    QVTAssistantWindowController *sheet = sheetOf(untitled);
    ASSERT_TRUE(sheet);
    // Cancelling may delete the sheet, so from the wait for its end on the guard is asked and not
    // the raw pointer.
    QPointer<QVTAssistantWindowController> sheetGuard(sheet);

    const QString savePath = home.path(QStringLiteral("Converted.mirvo"));
    answerNextFileDialog(savePath);
    click(button(sheet, "continueButton"));
    // Fetched without waiting: the step has changed by the time the click returns, while the
    // conversion itself starts later.
    auto *progress = stepOf<QVTNewDocumentProgressViewController>(sheet);
    ASSERT_TRUE(progress);
    QPushButton *cancel = button(sheet, "cancelButton");
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isEnabled()) << "nothing to cancel before the conversion starts";
    // The window keeps answering while the conversion runs: its progress moves.
    ASSERT_TRUE(waitFor([&] { return progress->isConverting() && cancel->isEnabled(); }));
    auto *bar = sheet->findChild<QProgressBar *>(QStringLiteral("progressDisplay"));
    ASSERT_TRUE(bar);
    // A maximum above zero gives a bar that fills; Qt draws one whose minimum and maximum are both
    // 0 as a mere busy sign.
    EXPECT_EQ(bar->maximum(), 1000);
    saveScreenshot(sheet->window(), QStringLiteral("assistant-converting"));
    click(cancel);
    // Disabled within the click itself, so a second press can't arrive while the conversion is
    // still winding down.
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("progressMessage"))->text(), QStringLiteral("Cancelling..."));
    ASSERT_TRUE(waitFor([&] { return !sheetGuard || !sheetGuard->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return !untitledGuard; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(QFileInfo::exists(savePath)) << "a cancelled conversion leaves nothing at the save path";
    // The pattern is that of a working folder beside the save path. Its name starts with a dot, so
    // the listing has to ask for hidden entries or it would be empty whatever was left behind.
    EXPECT_TRUE(QDir(home.path(QString())).entryList({QStringLiteral(".Converted.mirvo.converting-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(untitledPackage));
    EXPECT_EQ(snapshotFolder(old), sourceBefore);
    EXPECT_TRUE(controller().documents().isEmpty());
    EXPECT_TRUE(controller().recentDocumentURLs().isEmpty());
    EXPECT_TRUE(alerts.isEmpty()) << "a cancel is no error: " << alerts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(NewDocumentRoadsTest, FilesThatBecomeNewDocumentsStartTheAssistantAtTheSaveLocation)
{
    // Each kind, whatever the letter case of its name; a data file chosen
    // inside an older package stands for the package.
    const QString qif = home.path(QStringLiteral("Bank.QIF"));
    QFile file(qif);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The smallest useful QIF: a type header and one record with date and amount, closed by the
    // caret line.
    file.write("!Type:Bank\nD3/21/2026\nT-12.00\n^\n");
    file.close();
    const QString xml = home.path(QStringLiteral("Old.mirvoxml"));
    QFile xmlFile(xml);
    ASSERT_TRUE(xmlFile.open(QIODevice::WriteOnly));
    // An empty root element is enough, because each set-up in this test is cancelled at its first
    // step and the content is never converted.
    xmlFile.write("<?xml version=\"1.0\"?><database/>");
    xmlFile.close();
    const QString olderPackage = writeOlderDocument(home.path(QStringLiteral("Older.mirvo")), 1);
    const QString current = makeDocumentPackage(home.path(QStringLiteral("Current.mirvo")));
    // The path handed to the controller, then the source option and source path the assistant
    // should end up with. The two paths differ in the last case alone, where a file inside the
    // package is opened.
    struct Case
    {
        QString opened;
        qint32 option;
        QString source;
    };
    const QList<Case> cases = {
        {qif, 5, qif},
        {xml, 1, xml},
        {olderPackage, 1, olderPackage},
        {QDir(olderPackage).filePath(QStringLiteral("accountsData.mirvo")), 1, olderPackage},
    };
    for (const Case &c : cases) {
        // Names the opened path in any failure message, which would otherwise not tell which case
        // it came from.
        SCOPED_TRACE(c.opened.toStdString());
        EXPECT_TRUE(CVLDocumentController::isFileForConversion(c.opened));
        mirvo::Error error;
        AccountsDocument *untitled = controller().openDocumentWithContentsOfURL(c.opened, true, &error);
        ASSERT_TRUE(untitled) << error.localizedDescription().toStdString();
        QPointer<AccountsDocument> guard(untitled);
        const QString untitledPackage = untitled->fileURL();
        QVTAssistantWindowController *sheet = sheetOf(untitled);
        auto *save = stepOf<QVTNewDocumentSaveLocationViewController>(sheet);
        ASSERT_TRUE(save);
        EXPECT_EQ(save->setupInfo().sourceFileOption, c.option);
        EXPECT_EQ(save->setupInfo().sourceFilePath, QFileInfo(c.source).absoluteFilePath());
        click(button(sheet, "cancelButton"));
        // The document must be gone before the next pass, because the check below expects no open
        // documents and the next case opens its own.
        ASSERT_TRUE(waitFor([&] { return !guard; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(QFileInfo::exists(untitledPackage)) << "a cancelled set-up writes nothing";
        EXPECT_TRUE(controller().documents().isEmpty());
    }
    EXPECT_TRUE(controller().recentDocumentURLs().isEmpty());
    EXPECT_FALSE(CVLDocumentController::isFileForConversion(current)) << "a current document opens as it is";
    mirvo::Error error;
    AccountsDocument *opened = controller().openDocumentWithContentsOfURL(current, true, &error);
    ASSERT_TRUE(opened) << error.localizedDescription().toStdString();
    // The counterpart of the cases above: no sheet, and the document keeps its own path and not an
    // untitled one.
    EXPECT_FALSE(sheetOf(opened));
    EXPECT_EQ(opened->fileURL(), QFileInfo(current).absoluteFilePath());
}

// A QIF file turned into a new document through the window, from its save
// location on: the save panel answered, each step's Continue clicked, the
// account types taken as proposed. Answers the sheet that is at the finished
// step, or null.
QVTAssistantWindowController *NewDocumentRoadsTest::newDocumentFromQIF(const QString &qif, const QString &saved,
                                                                      const std::function<void()> &whileBuilding)
{
    mirvo::Error error;
    AccountsDocument *untitled = controller().openDocumentWithContentsOfURL(qif, true, &error);
    EXPECT_TRUE(untitled) << error.localizedDescription().toStdString();
    QVTAssistantWindowController *sheet = sheetOf(untitled);
    // Covers a failed opening too, since a null document gives a null sheet and a null step. The
    // caller asserts on the null returned here.
    if (!stepOf<QVTNewDocumentSaveLocationViewController>(sheet))
        return nullptr;
    answerNextFileDialog(saved);
    click(button(sheet, "continueButton"));
    if (!waitFor([&] { return stepOf<QVTNewDocumentCurrencyChoiceViewController>(sheet) != nullptr; }))
        return nullptr;
    click(button(sheet, "continueButton"));
    // The hook has to answer whatever the reading asks. If a question stays open, the next step
    // doesn't come and the wait below ends in null after its 60 seconds.
    if (whileBuilding)
        whileBuilding();
    if (!waitFor([&] { return stepOf<QVTNewDocumentAccountTypeSelectionViewController>(sheet) != nullptr; }))
        return nullptr;
    click(button(sheet, "continueButton"));
    // No wait here: the finished step must be showing as soon as the click on the account types
    // returns.
    return stepOf<QVTNewDocumentFinishedViewController>(sheet) ? sheet : nullptr;
}

// The alert that says where the quote address is set, when one is showing.
QMessageBox *visibleServiceAddressAlert()
{
    // Looks at boxes that are children of some window; findChildren doesn't include the widget it
    // is called on, hence the second pass over the top-level widgets themselves.
    for (QWidget *widget : QApplication::topLevelWidgets())
        for (auto *box : widget->findChildren<QMessageBox *>(QStringLiteral("serviceAddressAlert")))
            if (box->isVisible())
                return box;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->objectName() == QStringLiteral("serviceAddressAlert") && box->isVisible())
            return box;
    return nullptr;
}

// Nobody asked for the prices at the end of the set-up: without a quote
// address that is a log line, not an alert; the menu command, asked for,
// still says in one sentence where the address is set.
TEST_F(NewDocumentRoadsTest, ADocumentWithSecuritiesEndsWithoutAnAlertWhenNoQuoteAddressIsSet)
{
    const QString qif = home.path(QStringLiteral("Broker.qif"));
    QFile file(qif);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A security, then an investment account that buys it: 5 shares at 10.00 make the total of
    // 50.00.
    file.write("!Type:Security\nNAcme Corp\nSACME\nTStock\n^\n"
               "!Account\nNBroker\nTInvst\n^\n!Type:Invst\nD3/21/2026\nNBuy\nYAcme Corp\nI10.00\nQ5\nT50.00\n^\n");
    file.close();
    QVTAssistantWindowController *sheet = newDocumentFromQIF(qif, home.path(QStringLiteral("Broker.mirvo")));
    ASSERT_TRUE(sheet);
    ASSERT_FALSE(controller().documents().isEmpty());
    AccountsDocument *document = controller().documents().constLast();
    // Without an active security there would be no prices to fetch, and the absence of an alert
    // would prove nothing.
    ASSERT_FALSE(document->accountsPackage()->orderedActiveSecurities().isEmpty());
    // Static because a message handler is a plain function pointer, so its lambda can't capture.
    // It is cleared since a static list would keep lines from an earlier run in the same process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) { logged.append(message); });
    click(button(sheet, "continueButton")); // Done
    // A fixed wait, because the absence of an alert gives no condition to wait for. The handler
    // stays in place meanwhile to catch a log line that comes after the click.
    QTest::qWait(500);
    qInstallMessageHandler(previous);
    EXPECT_FALSE(visibleServiceAddressAlert()) << "no alert nobody asked for";
    EXPECT_TRUE(interaction.errors.empty());
    const QString sentence = QVTOnlineServiceSettings::quoteServiceMissingSentence();
    // Both parts must stand in one and the same line; two separate messages wouldn't do.
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                            [&](const QString &line) { return line.contains(QLatin1String("not downloaded")) && line.contains(sentence); }))
        << logged.join(QLatin1Char('\n')).toStdString();

    document->performAction(QStringLiteral("downloadSecurityPrices:"), nullptr);
    ASSERT_TRUE(waitFor([] { return visibleServiceAddressAlert() != nullptr; }, 5000)) << "the command keeps its sentence";
    QMessageBox *alert = visibleServiceAddressAlert();
    EXPECT_EQ(alert->text(), sentence);
    EXPECT_EQ(alert->parentWidget() ? alert->parentWidget()->window() : nullptr, document->windowForSheet()->window());
    // Closes the alert so that it isn't left open when the test ends.
    alert->reject();
}

TEST_F(NewDocumentRoadsTest, ADocumentWithoutSecuritiesShowsNoRefusal)
{
    const QString qif = home.path(QStringLiteral("Bank.qif"));
    QFile file(qif);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("!Account\nNEveryday\nTBank\n^\n!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n");
    file.close();
    QVTAssistantWindowController *sheet = newDocumentFromQIF(qif, home.path(QStringLiteral("Bank.mirvo")));
    ASSERT_TRUE(sheet);
    click(button(sheet, "continueButton")); // Done
    QTest::qWait(300);
    EXPECT_FALSE(visibleServiceAddressAlert());
    EXPECT_TRUE(interaction.errors.empty());
}

TEST_F(NewDocumentRoadsTest, DatesThatSayNoFormatAreAskedOnTheReadersDateSheet)
{
    const QString qif = home.path(QStringLiteral("Undecided.qif"));
    QFile file(qif);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Every number in both dates is 12 or less, so day first and month first both read them and
    // the file can't settle the format.
    file.write("!Account\nNEveryday\nTBank\n^\n!Type:Bank\nD01/02/05\nT-5.00\nPShop\n^\nD03/04/05\nT-6.50\nPBakery\n^\n");
    file.close();
    const QString saved = home.path(QStringLiteral("Undecided.mirvo"));
    int otherDialogs = 0;
    bool refusedAndStayed = false;
    QString example;
    const auto answerDateSheet = [&] {
        // A bare text prompt, had one come, is noted and dismissed.
        QTimer others;
        others.setInterval(20);
        // Runs beside the wait below, so a modal prompt is dismissed and can't hold the test up.
        QObject::connect(&others, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                ++otherDialogs;
                dialog->reject();
            }
        });
        others.start();
        QIFDateFormatChoiceSheet *dateSheet = nullptr;
        // Searches all widgets, as the sheet need not be the active modal one. It also ends when a
        // bare prompt was counted, so that failure doesn't cost the full 10 seconds.
        waitFor([&] {
            for (QWidget *widget : QApplication::allWidgets())
                if (auto *found = qobject_cast<QIFDateFormatChoiceSheet *>(widget); found && found->isVisible())
                    dateSheet = found;
            return dateSheet != nullptr || otherDialogs > 0;
        }, 10000);
        others.stop();
        // Leaves example empty and refusedAndStayed false, so the expectations after the set-up
        // report the missing sheet.
        if (!dateSheet)
            return;
        example = dateSheet->exampleLabel()->text();
        // Offered a format that reads none of its dates, the sheet refuses it and stays.
        const auto choose = [dateSheet](const char *format) {
            // The popup lists descriptions and not format strings, so the format is translated
            // first. findText gives -1 for an unknown one.
            const int index = dateSheet->datePopup()->findText(
                ImportUtilities::dateDescriptionForDateFormat(QString::fromLatin1(format)));
            ASSERT_GE(index, 0) << format;
            dateSheet->datePopup()->setCurrentIndex(index);
            // Setting the index in code doesn't emit activated, which Qt keeps for a choice made
            // by the user, so it is sent by hand.
            emit dateSheet->datePopup()->activated(index);
        };
        choose("%Y-%m-%d");
        QTest::mouseClick(dateSheet->continueButton(), Qt::LeftButton);
        // Exactly one alert, naming the date that couldn't be read, with the sheet still showing.
        // This is read before the second choice, which closes the sheet.
        refusedAndStayed = interaction.alerts.size() == 1
            && interaction.alerts.front().first == QVTQIFDateFormatParser::unreadableDateSentence(QStringLiteral("01/02/05"))
            && dateSheet->isVisible();
        choose("%d/%m/%y");
        QTest::mouseClick(dateSheet->continueButton(), Qt::LeftButton);
    };
    QVTAssistantWindowController *sheet = newDocumentFromQIF(qif, saved, answerDateSheet);
    EXPECT_EQ(otherDialogs, 0) << "no bare text prompt";
    EXPECT_EQ(example, QStringLiteral("01/02/05")) << "the sheet shows a date of the file";
    EXPECT_TRUE(refusedAndStayed);
    ASSERT_TRUE(sheet);
    click(button(sheet, "continueButton")); // Done

    // Read back from the saved document: day first, as chosen.
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    mirvo::Error error;
    // A fresh package reads the file from disk, so the result doesn't depend on what the open
    // document holds in memory.
    ASSERT_TRUE(package->readFromURL(saved, std::nullopt, &error)) << error.localizedDescription().toStdString();
    QVTPrimaryAccount *account = package->primaryAccountForName(QStringLiteral("Everyday"));
    ASSERT_TRUE(account);
    QList<QDate> days;
    mirvo::Decimal total;
    for (QVTLineItem *item : account->orderedLineItems()) {
        days.append(item->transaction()->date().date());
        total = total + item->accountAmount();
    }
    // Sorted because the order of the line items isn't what is tested here.
    std::sort(days.begin(), days.end());
    // 01/02/05 becomes 1 February and 03/04/05 becomes 3 April 2005; read month first they would
    // be 2 January and 4 March.
    EXPECT_EQ(days, (QList<QDate>{QDate(2005, 2, 1), QDate(2005, 4, 3)}));
    // The two payments, -5.00 and -6.50, make -11.50.
    EXPECT_EQ(total, mirvo::Decimal::fromString(u"-11.50"));
}

TEST_F(NewDocumentRoadsTest, AnOlderDocumentWithAPasswordIsAskedOnceAndKeepsIt)
{
    const QString old = writeOlderDocument(home.path(QStringLiteral("Locked.mirvo")), 2, QStringLiteral("s3cret"));
    mirvo::Error error;
    AccountsDocument *untitled = controller().openFileForConversion(old, &error);
    ASSERT_TRUE(untitled) << error.localizedDescription().toStdString();
    QVTAssistantWindowController *sheet = sheetOf(untitled);
    ASSERT_TRUE(sheet);
    const QString converted = home.path(QStringLiteral("Unlocked.mirvo"));
    answerNextFileDialog(converted);
    click(button(sheet, "continueButton"));
    // The password sheet, answered wrong once, then right, through its field and OK.
    QStringList answers = {QStringLiteral("wrong"), QStringLiteral("s3cret")};
    int asked = 0;
    QTimer password;
    password.setInterval(20);
    QObject::connect(&password, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        // With both answers used up a further prompt is neither answered nor counted, so it would
        // keep the finished step from being reached.
        if (!dialog || answers.isEmpty())
            return;
        ++asked;
        auto *field = dialog->findChild<QLineEdit *>();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_TRUE(field && buttons);
        // The answer is taken off the list before the click, so a prompt that follows gets the
        // next one: first "wrong", then "s3cret".
        field->setText(answers.takeFirst());
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // Started before the wait, whose event processing is what lets it tick.
    password.start();
    ASSERT_TRUE(waitFor([&] { return stepOf<QVTNewDocumentFinishedViewController>(sheet) != nullptr; }));
    password.stop();
    EXPECT_EQ(asked, 2) << "a wrong password is asked again, the right one only once";
    ASSERT_EQ(controller().documents().size(), 1);
    AccountsDocument *document = controller().documents().constFirst();
    EXPECT_TRUE(document->isLoaded()) << "the converted document opens with the password already given";
    EXPECT_FALSE(document->passwordSheet());
    ASSERT_TRUE(document->accountsPackage()->primaryAccountForName(QStringLiteral("Checking")));
    auto locked = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    // Read with no password given, the converted file has to refuse, which shows that the
    // protection was carried over and not just the content.
    EXPECT_FALSE(locked->readFromURL(converted, std::nullopt, &error)) << "the new document keeps the password";
}

} // namespace
