/*
 * Drives the new-document assistant as a sheet over a real window, from the first step to the
 * result code. The fixture supplies the host callbacks and records what comes back: alerts, result
 * codes, closings and requests for a new account. A test sets any extra callback on the host,
 * calls begin(), then asks current<Step>() for the step it expects and acts on it or clicks its
 * buttons. Longer work runs in the event loop, so tests wait for the next step with a time limit.
 * Global hooks, defaults and environment values are put back, since later tests share the process.
 */
#include "QVTNewDocumentAccountTypeSelectionViewController.h"
#include "QVTNewDocumentAssistant.h"
#include "QVTNewDocumentCategoryOptionsViewController.h"
#include "QVTNewDocumentCurrencyChoiceViewController.h"
#include "QVTNewDocumentFinishedViewController.h"
#include "QVTNewDocumentImportInstructionsViewController.h"
#include "QVTNewDocumentImportSelectionsViewController.h"
#include "QVTNewDocumentProgressViewController.h"
#include "QVTNewDocumentSaveLocationViewController.h"

#include "PackageTestSupport.h"
#include "QVTUserInteraction.h"
#include "QVTLegacyStoreWriter.h"

#include "archive/PropertyList.h"
#include "defaults/UserDefaults.h"
#include "QVTHelpBook.h"
#include "QVTNewDocumentOptions.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

#include <QCheckBox>
#include <QUrlQuery>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test gets a package, a window and a host of its own. The assistant is held by a QPointer,
// which turns null when the sheet is deleted, so the fixture can ask for it at any time.
class NewDocumentAssistantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Alerts go to a list instead of a dialog that would wait for a person. Only the message
        // is kept; the informative text is dropped.
        QVTNewDocumentAssistantViewControllerBase::setAlertPresenter(
            [this](const QString &message, const QString &) { alerts.append(message); });
        ASSERT_TRUE(folder.isValid());
        package = makeDocumentPackage();
        mirvo::Error error;
        ASSERT_TRUE(package->writeToURL(folder.filePath(QStringLiteral("Untitled.mirvo")), &error));
        host.package = package;
        host.saveAs = [this](const QString &path, mirvo::Error *error) {
            return package->writeToURL(path, error) && package->save(error);
        };
        host.closeDocument = [this] { ++closed; };
        // The window's document becomes the converted one.
        host.openConverted = [this](const QString &path, const std::optional<QString> &password, mirvo::Error *error) {
            // The file is read into a fresh package, and only a successful read replaces the old
            // one. A wrong password therefore returns false and leaves the current package in
            // place.
            auto converted = makeDocumentPackage();
            if (!converted->readFromURL(path, password, error))
                return false;
            package = converted;
            // The running assistant keeps its own host, so its package is replaced along with the
            // fixture's; otherwise the remaining steps would work on the old one.
            assistant->representedObject<QVTNewDocumentRun>()->host.package = converted;
            return true;
        };
        host.makeNewAccount = [this] { ++newAccounts; };
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override
    {
        // The presenter is static and captures this fixture, so it must be taken away before the
        // fixture dies.
        QVTNewDocumentAssistantViewControllerBase::setAlertPresenter(nullptr);
        // Deleted here, while the window and the members its callbacks use still exist. After a
        // test that has already deleted the sheet the pointer is null, and deleting null does
        // nothing.
        delete assistant.data();
    }
    // The host must be complete before this call, since it is handed over here. With a path the
    // run begins from that opened file. The wait lets the sheet appear, so that clicks and
    // pictures find it laid out; a failure returns from this helper only.
    void begin(const QString &opened = QString())
    {
        assistant = qvtBeginNewDocumentAssistant(&window, host, [this](qint64 code) { codes.append(code); }, opened);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    }
    // Null when the sheet is gone or shows another step. This makes it both a check of where the
    // run stands and a condition to wait for.
    template<typename Step>
    Step *current() const
    {
        return assistant ? dynamic_cast<Step *>(assistant->currentViewController()) : nullptr;
    }
    // Pending events are handled first, so the picture shows the finished layout. The results of
    // making the folder and saving are ignored: a missing screenshot fails no test.
    void grab(const QString &step)
    {
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
        assistant->grab().save(QStringLiteral(MIRVO_SCREENSHOT_DIR "/assistant-") + step + QStringLiteral(".png"));
    }
    // The file is closed when the function returns, so the path it gives names a complete file.
    QString write(const char *name, const QByteArray &text)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
    QVTNewDocumentAssistantHost host;
    QMainWindow window;
    QPointer<QVTAssistantWindowController> assistant;
    QStringList alerts;
    QList<qint64> codes;
    int closed = 0;
    int newAccounts = 0;
};

// Walks the whole road of option 0: save location, currency, categories, progress, finished. On
// the way it checks that the first step cannot go back and that cancelling during progress sends
// no code.
TEST_F(NewDocumentAssistantTest, AnEmptyDocumentWithItsCurrencyAndNoCategories)
{
    begin();
    auto *first = current<QVTNewDocumentImportSelectionsViewController>();
    ASSERT_TRUE(first);
    grab(QStringLiteral("new-document-start"));
    first->goBack();
    EXPECT_EQ(assistant->viewControllers().size(), 1) << "the first step only beeps";
    first->setSourceFileOption(0);
    first->next();
    auto *save = current<QVTNewDocumentSaveLocationViewController>();
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->stepCanGoBack());
    grab(QStringLiteral("new-document-save-location"));
    const QString path = folder.filePath(QStringLiteral("Fresh.mirvo"));
    save->savePanelDidEnd(path);
    auto *currency = current<QVTNewDocumentCurrencyChoiceViewController>();
    ASSERT_TRUE(currency);
    EXPECT_FALSE(currency->currencies().isEmpty());
    grab(QStringLiteral("new-document-currency"));
    currency->next();
    auto *categories = current<QVTNewDocumentCategoryOptionsViewController>();
    ASSERT_TRUE(categories);
    // Business categories are off by default, so clearing the home box leaves none to make. The
    // empty category list at the end depends on this.
    categories->homeCheckBox()->setChecked(false);
    grab(QStringLiteral("new-document-categories"));
    categories->next();
    ASSERT_TRUE(current<QVTNewDocumentProgressViewController>());
    grab(QStringLiteral("new-document-progress"));
    assistant->cancel();
    EXPECT_TRUE(codes.isEmpty()) << "the progress step cannot be cancelled";
    // Building goes on while the wait runs the event loop; the limit is 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(current<QVTNewDocumentFinishedViewController>()); }, 10000));
    auto *finished = current<QVTNewDocumentFinishedViewController>();
    EXPECT_FALSE(finished->hideAccountSetupButton());
    grab(QStringLiteral("new-document-finished"));
    // This button does two things: it ends the sheet with code 1 and asks the host for a new
    // account.
    finished->setupAccounts();
    EXPECT_EQ(codes, QList<qint64>{1});
    EXPECT_EQ(newAccounts, 1);
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/accountsData.mirvo")));
    EXPECT_TRUE(package->orderedActiveTopLevelCategories().isEmpty());
}

// Follows an import from the dropped file to the finished account. It includes a refused save
// location and a change of account type, and ends by looking at the account in the package itself.
TEST_F(NewDocumentAssistantTest, AQIFExportBecomesADocumentWithItsAccountTypes)
{
    // The file describes one account, "Everyday", with two transactions, which explains the single
    // row and the two line items expected later. The capital extension shows that its case does
    // not matter.
    const QString source = write("Export.QIF", "!Account\nNEveryday\nTBank\n^\n!Type:Bank\nD3/21/2026\nT-12.00\n"
                                               "PLunch\n^\nD3/22/2026\nT1500.00\nPPay\n^\n");
    const QString csv = write("export.csv", "date,amount\n");
    begin();
    auto *first = current<QVTNewDocumentImportSelectionsViewController>();
    first->setSourceFileOption(2);
    first->next();
    auto *instructions = current<QVTNewDocumentImportInstructionsViewController>();
    ASSERT_TRUE(instructions);
    EXPECT_TRUE(instructions->instructions().startsWith(QStringLiteral("Launch Quicken, choose File > Export > To QIF")));
    EXPECT_FALSE(instructions->fileDropImageViewCanAcceptFiles(nullptr, {csv}));
    EXPECT_TRUE(instructions->fileDropImageViewCanAcceptFiles(nullptr, {source}));
    instructions->fileDropImageViewDidAcceptDraggedFiles(nullptr, {source});
    // The picture of the dropped file may come later than the drop, so the test waits for it
    // before taking the screenshot.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!instructions->imageView()->image().isNull()); }, 10000));
    grab(QStringLiteral("new-document-instructions"));
    instructions->next();
    auto *save = current<QVTNewDocumentSaveLocationViewController>();
    ASSERT_TRUE(save);
    // The folder holds the source file, so it is refused with one alert and the run stays on the
    // same step object. The next call, with a path beside the source, goes through.
    save->savePanelDidEnd(folder.path());
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Source and Destination Paths Must Be Different")});
    EXPECT_EQ(current<QVTNewDocumentSaveLocationViewController>(), save);
    save->savePanelDidEnd(folder.filePath(QStringLiteral("Imported.mirvo")));
    current<QVTNewDocumentCurrencyChoiceViewController>()->next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(current<QVTNewDocumentAccountTypeSelectionViewController>()); }, 30000));
    auto *types = current<QVTNewDocumentAccountTypeSelectionViewController>();
    ASSERT_EQ(types->tableView()->rowCount(), 1);
    // Sets row 0 to type 1, the value read back from the account at the end.
    types->setAccountType(0, 1);
    grab(QStringLiteral("new-document-account-types"));
    types->next();
    auto *finished = current<QVTNewDocumentFinishedViewController>();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->hideAccountSetupButton());
    finished->done();
    EXPECT_EQ(codes, QList<qint64>{1});
    QVTPrimaryAccount *account = package->primaryAccountForName(QStringLiteral("Everyday"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->accountType(), 1);
    EXPECT_EQ(account->orderedLineItems().size(), 2);
}

// A run begun by a file has no step before the save location, so going back is not possible.
// Cancelling ends with code 0 and closes the document, unlike the finished step, which ends with
// 1.
TEST_F(NewDocumentAssistantTest, AnOpenedQIFFileStartsAtTheSaveLocationAndCancelClosesTheDocument)
{
    begin(write("Opened.QIF", "!Type:Bank\nD3/21/2026\nT-12.00\n^\n"));
    auto *save = current<QVTNewDocumentSaveLocationViewController>();
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->stepCanGoBack());
    EXPECT_EQ(save->setupInfo().sourceFileOption, 5);
    save->cancel();
    EXPECT_EQ(codes, QList<qint64>{0});
    EXPECT_EQ(closed, 1);
}

// An old store with a password is written first, then converted by way of the assistant. The first
// answer to the password question is wrong and the second right, so exactly two questions are
// expected.
TEST_F(NewDocumentAssistantTest, AConvertedDocumentAsksForItsPasswordUntilItIsRight)
{
    const QString old = folder.filePath(QStringLiteral("Old.mirvo"));
    const QJsonObject book = QJsonDocument::fromJson(R"({"model": "Mirvo20", "password": "s3cret", "objects": [
        {"entity": "Currency", "ref": "usd", "values": {"code": "USD", "name": "US Dollar"}},
        {"entity": "PrimaryAccount", "values": {"name": "Checking", "fullName": "Checking", "type": 0},
         "to": {"currency": "usd"}}]})").object();
    QJsonObject request = book;
    request.insert(QStringLiteral("path"), old);
    mirvo::Error error;
    ASSERT_TRUE(qvtWriteLegacyStore(request, &error)) << error.localizedDescription().toStdString();
    QStringList answers = {QStringLiteral("wrong"), QStringLiteral("s3cret")};
    int asked = 0;
    // Set before begin(), which hands the host over. Once the answers are used up a further
    // question gets no password, because taking from an empty list is not allowed.
    host.askPassword = [&](QWidget *) -> std::optional<QString> {
        ++asked;
        return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.takeFirst());
    };
    begin();
    auto *first = current<QVTNewDocumentImportSelectionsViewController>();
    first->setSourceFileOption(1);
    first->next();
    auto *instructions = current<QVTNewDocumentImportInstructionsViewController>();
    ASSERT_TRUE(instructions);
    instructions->fileDropImageViewDidAcceptDraggedFiles(nullptr, {old});
    instructions->next();
    const QString converted = folder.filePath(QStringLiteral("Converted.mirvo"));
    current<QVTNewDocumentSaveLocationViewController>()->savePanelDidEnd(converted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(current<QVTNewDocumentFinishedViewController>()); }, 30000));
    EXPECT_EQ(asked, 2) << "a wrong password is asked again";
    grab(QStringLiteral("new-document-converted"));
    current<QVTNewDocumentFinishedViewController>()->done();
    // Fresh packages are used for both reads, so that nothing already open can hide whether the
    // file on disk asks for the password: without it the read must fail, with it succeed.
    auto reopened = makeDocumentPackage();
    EXPECT_FALSE(reopened->readFromURL(converted, std::nullopt, &error)) << "the password stays on the new document";
    auto unlocked = makeDocumentPackage();
    EXPECT_TRUE(unlocked->readFromURL(converted, QStringLiteral("s3cret"), &error));
}

// Catches the pages the assistant opens in the browser.
struct PageCatcher
{
    // The opener captures this object, so the catcher has to stay where it was made, as a local of
    // the test.
    PageCatcher() { QVTHelpBook::setPageOpener([this](const QUrl &page) { opened.append(page); }); }
    // Takes the opener away again before the list it writes to is destroyed.
    ~PageCatcher() { QVTHelpBook::setPageOpener(nullptr); }
    QList<QUrl> opened;
};

// A click where a person clicks: on the widget as the laid-out sheet shows it.
void clickOn(QAbstractButton *button)
{
    ASSERT_TRUE(button);
    // A step just shown may not be laid out yet. Visibility and the click position are right only
    // after the pending events have run.
    QApplication::processEvents();
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    // A choice is clicked on its circle; its middle may lie past the end of its title.
    const QPoint where = qobject_cast<QRadioButton *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, where);
}

// Looks past hidden buttons of the same name, which a plain findChild might return first. Null
// when none is visible; clickOn then fails its first check instead of using the pointer.
QPushButton *visibleButton(QWidget *sheet, const char *name)
{
    for (QPushButton *button : sheet->findChildren<QPushButton *>(QString::fromLatin1(name)))
        if (button->isVisible())
            return button;
    return nullptr;
}

// Every text a step shows on its buttons and labels.
QStringList shownTexts(QVTAssistantWindowController *sheet)
{
    // Hidden widgets are left out, so a text counts only when a person could read it now.
    QStringList texts;
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        if (button->isVisible())
            texts << button->text();
    for (QLabel *label : sheet->findChildren<QLabel *>())
        if (label->isVisible())
            texts << label->text();
    return texts;
}

// Checks the sheet's place, its default button and the help button on the first step.
TEST_F(NewDocumentAssistantTest, EveryStepOffersHelpAndItsDefaultButtonCentredOverTheWindow)
{
    // The window gets its place before the sheet opens, as the sheet is centred when it appears.
    // The comparison allows 2 pixels, since halving odd widths and window frames can shift the
    // centre.
    window.setGeometry(200, 150, 1000, 700);
    begin();
    QApplication::processEvents();
    EXPECT_NEAR(assistant->frameGeometry().center().x(), window.frameGeometry().center().x(), 2)
        << "the sheet opens centred over its window";
    auto *forward = visibleButton(assistant, "continueButton");
    ASSERT_TRUE(forward);
    EXPECT_TRUE(forward->isDefault());
    EXPECT_EQ(assistant->focusWidget(), forward) << "Return goes on from the first moment";
    // A made-up server stands in the defaults so that the help page has a known host. The key is
    // removed at the end because standardUserDefaults is shared with the other tests.
    mirvo::UserDefaults::standardUserDefaults().setObject(QStringLiteral("https://help.example"),
                                                          QString::fromLatin1(QVTHelpBook::kServerURLKey));
    // Installed before the click, so the page lands in the list and no browser opens.
    PageCatcher browser;
    auto *help = visibleButton(assistant, "helpButton");
    ASSERT_TRUE(help && help->isVisible());
    clickOn(help);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first().host(), QStringLiteral("help.example"));
    EXPECT_EQ(QUrlQuery(browser.opened.first()).queryItemValue(QStringLiteral("q")), QStringLiteral("new document setup assistant"));
    mirvo::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(QVTHelpBook::kServerURLKey));
}

// Runs the assistant once for each option that has an instructions step; 0 and 6 have none. A
// renamed button or a reworded text that no longer agree fail here.
TEST_F(NewDocumentAssistantTest, TheInstructionsNameTheButtonsTheStepShows)
{
    // Every name in quotes that is no menu path ("File > Export") is a button
    // or a label of the step that says it.
    const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    for (qint32 option : {1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(option);
        begin();
        auto *first = current<QVTNewDocumentImportSelectionsViewController>();
        ASSERT_TRUE(first);
        clickOn(assistant->findChild<QAbstractButton *>(QStringLiteral("option%1").arg(option)));
        clickOn(visibleButton(assistant, "continueButton"));
        auto *instructions = current<QVTNewDocumentImportInstructionsViewController>();
        ASSERT_TRUE(instructions);
        QApplication::processEvents();
        const QStringList shown = shownTexts(assistant);
        // Counts the names that are compared, so that a text without any cannot pass unnoticed.
        // Option 4 quotes "File>Export", which is skipped as a menu path, and "Drag File Here",
        // which makes one.
        int named = 0;
        for (const QRegularExpressionMatch &match : quoted.globalMatch(instructions->instructions())) {
            const QString name = match.captured(1);
            if (name.contains(QLatin1Char('>')))
                continue;
            ++named;
            EXPECT_TRUE(shown.contains(name)) << name.toStdString();
        }
        EXPECT_GT(named, 0);
        // The next round opens a new sheet, so this one is ended and deleted first; otherwise two
        // would stand over the same window.
        assistant->cancel();
        delete assistant.data();
    }
}

// Answers the open panel with one path and counts how often it was asked.
class OpenPanelAnswer : public QVTUserInteraction
{
public:
    // Makes itself the current interaction for as long as it lives; the destructor sets that back
    // to none. It has to exist before the step that opens the panel.
    explicit OpenPanelAnswer(QString path) : path(std::move(path)) { QVTUserInteraction::setCurrent(this); }
    ~OpenPanelAnswer() override { QVTUserInteraction::setCurrent(nullptr); }
    QString runOpenPanel(QWidget *) override
    {
        ++asked;
        return path;
    }
    QString path;
    int asked = 0;
};

// Option 6 must ask for the document through the document open panel and give the chosen path to
// the host. The host callback only records the path and reports success, so nothing is really
// opened.
TEST_F(NewDocumentAssistantTest, OpenChoosesADocumentAsFileOpenDoes)
{
    const QString existing = folder.filePath(QStringLiteral("Household.mirvo"));
    {
        auto other = makeDocumentPackage();
        mirvo::Error error;
        ASSERT_TRUE(other->writeToURL(existing, &error));
    }
    OpenPanelAnswer panel(existing);
    QStringList opened;
    host.openExisting = [&opened](const QString &path, mirvo::Error *) {
        opened.append(path);
        return true;
    };
    // Any other file dialog is noted and dismissed, so that none waits for a person.
    int otherDialogs = 0;
    // A modal dialog would hold up the click until it is closed. Its own event loop still runs
    // timers, so this one can reject the dialog and count it.
    QTimer dismiss;
    dismiss.setInterval(20);
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        // The sheet may itself be the active modal widget, so it is left out; otherwise the timer
        // would close the assistant under test.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            dialog && dialog != assistant.data()) {
            ++otherDialogs;
            dialog->reject();
        }
    });
    // Started before the sheet opens and stopped right after the last click, so it watches over
    // the whole run.
    dismiss.start();
    begin();
    clickOn(assistant->findChild<QAbstractButton *>(QStringLiteral("option%1").arg(QVTNewDocumentOpenExisting)));
    clickOn(visibleButton(assistant, "continueButton"));
    dismiss.stop();
    EXPECT_EQ(otherDialogs, 0) << "no folder chooser";
    EXPECT_EQ(panel.asked, 1) << "the document open panel, where a package is one item";
    EXPECT_EQ(opened, QStringList{existing});
}

// Builds a home folder with a preferences file, points HOME at it and expects option 1 to offer
// the document named there. Option 2, chosen afterwards, must not keep that offer, and deleting
// the document ends it.
TEST_F(NewDocumentAssistantTest, AnUpdateOffersTheDocumentTheEarlierVersionUsedLast)
{
    // The earlier version's preferences name its last document by an
    // archived alias that answers the document's URL.
    const QString old = folder.filePath(QStringLiteral("Family.mirvo"));
    // An empty folder is enough for the document, because the lookup only asks whether the path
    // exists.
    ASSERT_TRUE(QDir().mkpath(old));
    const QString home = folder.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Library/Preferences")));
    mirvo::Error error;
    // The value is a property list packed as bytes inside another one. Reading it goes from the
    // bytes to a map, to its "url" text and then to the local path.
    const QByteArray alias = mirvo::PropertyList::write(
        QVariantMap{{QStringLiteral("url"), QUrl::fromLocalFile(old).toString()}}, mirvo::PropertyList::Format::Binary, &error);
    const QByteArray preferences = mirvo::PropertyList::write(
        QVariantMap{{QStringLiteral("lastSavedDocumentAliasData"), alias}}, mirvo::PropertyList::Format::Binary, &error);
    QFile file(home + QStringLiteral("/Library/Preferences/%1.plist")
                          .arg(QString::fromLatin1(QVTNewDocumentOptions::kQVTEarlierVersionBundleIdentifier)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(preferences);
    // The file stays in scope while the assistant reads it, so it is closed explicitly to bring
    // the written bytes to disk.
    file.close();
    const QByteArray savedHome = qgetenv("HOME");
    // Changed before begin(), so that the run looks in the made-up home; the saved value is put
    // back once the steps are checked.
    qputenv("HOME", QFile::encodeName(home));
    begin();
    clickOn(assistant->findChild<QAbstractButton *>(QStringLiteral("option1")));
    clickOn(visibleButton(assistant, "continueButton"));
    auto *instructions = current<QVTNewDocumentImportInstructionsViewController>();
    ASSERT_TRUE(instructions);
    // The path is there without any drop or file dialog, which is why the forward button is
    // enabled at once.
    EXPECT_EQ(instructions->setupInfo().sourceFilePath, old);
    QPushButton *forward = visibleButton(assistant, "continueButton");
    ASSERT_TRUE(forward);
    EXPECT_TRUE(forward->isEnabled()) << "the offered document can be taken at once";
    // Another option offers nothing: it takes its own kind of file.
    clickOn(visibleButton(assistant, "backButton"));
    clickOn(assistant->findChild<QAbstractButton *>(QStringLiteral("option2")));
    clickOn(visibleButton(assistant, "continueButton"));
    ASSERT_TRUE(current<QVTNewDocumentImportInstructionsViewController>());
    EXPECT_TRUE(current<QVTNewDocumentImportInstructionsViewController>()->setupInfo().sourceFilePath.isEmpty());
    qputenv("HOME", savedHome);
    // Without the document itself nothing is offered.
    ASSERT_TRUE(QDir(old).removeRecursively());
    // Calls the lookup directly with the same preferences file. It still names the folder, but the
    // folder is gone, so the result is empty.
    EXPECT_TRUE(QVTNewDocumentOptions::lastUsedEarlierVersionDocument(home).isEmpty());
}

} // namespace
