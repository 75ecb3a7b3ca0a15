/*
 * Drives the import window from outside, through its controller, and checks what a person would
 * see and what reaches the document. The fixture books one hand-typed transaction, saves the
 * package and shows the window. The tests then open reviews from item lists or parsed QIF
 * registers, and act on the review or its widgets by importing, cancelling, editing or using menu
 * commands. Tab labels, pending items, account contents and dumps of the saved data are compared
 * afterwards. Ending a review is followed by settle(), so that posted events and deferred
 * deletions have run before the window is inspected.
 */
#include "review/ImportController.h"
#include "review/MultiViewImportController.h"

#include "readers/QIFUtilities.h"

#include "ReviewTestSupport.h"

#include "QVTTransactionEditorController.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewController.h"
#include "QVTUserInteraction.h"
#include "views/QVTPopupMessageView.h"

#include "QVTMenuDescription.h"
#include "QVTRegisterContextMenu.h"
#include "QVTResponderMenus.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"
#include "QVTTransactionEditorPopUpButton.h"
#include "windows/QVTProgressController.h"
#include "windows/QVTProgressWindow.h"

#include "defaults/UserDefaults.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using reviewtest::item;

// Takes the place of the user interface for errors and destructive questions. It installs itself
// as the current interaction for its own lifetime and keeps what it was asked, so a test can
// assert both that something was asked and that nothing was.
class PresentedErrors : public QVTUserInteraction
{
public:
    PresentedErrors() { QVTUserInteraction::setCurrent(this); }
    ~PresentedErrors() override { QVTUserInteraction::setCurrent(nullptr); }
    // Errors are collected and not shown, so an import that fails does not stop the test at a
    // dialog. Tests have to check that the list is empty to notice the failure.
    void presentError(const mirvo::Error &error, QWidget *) override { errors.append(error); }
    // The question before the window closes on waiting items: answered Close.
    void confirmDestructive(const QString &message, const QString &, const QString &, QWidget *,
                            std::function<void(bool)> done) override
    {
        questions.append(message);
        // The answer is given before this call returns, so a caller such as window()->close() can
        // get its result within the same call and no event loop is needed.
        done(true);
    }
    QList<mirvo::Error> errors;
    QStringList questions;
};

// Fixture shared by the tests below: a saved package with Checking and Savings, one coffee booked
// in Checking, and a visible import window without tabs.
class ImportReviewWindowTest : public reviewtest::ReviewTest
{
protected:
    void SetUp() override
    {
        ReviewTest::SetUp();
        savings = account(QStringLiteral("Savings"), 1);
        // Same day and amount as the first item of statement(), with a title that differs only in
        // case. This is the match that leaves two of three items ticked when statement() is
        // reviewed for Checking.
        existing = book(checking, dayAt(2025, 3, 3), "-4.50", food);
        existing->transaction()->setTitle(QStringLiteral("Coffee"));
        // A fatal failure here ends SetUp before the window controller exists. GoogleTest then
        // skips the test body but still runs TearDown, where resetting the null pointer does
        // nothing.
        ASSERT_TRUE(save());
        windowController = std::make_unique<MultiViewImportController>(package.get(), defaults.get());
        windowController->window()->resize(1000, 760);
        windowController->window()->show();
    }
    void TearDown() override
    {
        // The controller was given plain pointers to the package and the defaults, so it has to go
        // before the base class tears its own state down.
        windowController.reset();
        ReviewTest::TearDown();
    }

    // Three items with different roles: the coffee matches the booked transaction when reviewed
    // for Checking, the grocer brings the category Food, and the salary has neither a category nor
    // a counterpart in the document.
    QList<QVariantMap> statement() const
    {
        return {item(dayAt(2025, 3, 3), QStringLiteral("COFFEE"), "-4.50"),
                item(dayAt(2025, 3, 5), QStringLiteral("Grocer"), "-61.20", QStringLiteral("Food")),
                item(dayAt(2025, 3, 7), QStringLiteral("Salary"), "2400.00")};
    }
    // Tab texts from left to right, so comparing the list checks the number of tabs, their names
    // and their order at once.
    QStringList labels() const
    {
        QStringList texts;
        QTabWidget *tabs = windowController->tabView();
        for (int i = 0; i < tabs->count(); ++i)
            texts.append(tabs->tabText(i));
        return texts;
    }
    // Lets the window catch up after a review has ended. processEvents() alone does not run
    // deferred deletions when no event loop is active, so they are sent explicitly; without that,
    // objects released with deleteLater() would linger into the next check.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Waits briefly so that pending layout and painting are done, creates the directory if needed
    // and writes the picture. A failed write is reported but does not end the test.
    void saveWindowScreenshot(const QString &name)
    {
        QTest::qWait(30);
        QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
        EXPECT_TRUE(windowController->window()->grab().save(
            QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"))));
    }

    QVTPrimaryAccount *savings = nullptr;
    QVTLineItem *existing = nullptr;
    // Declared ahead of windowController so that it is destroyed after it, and constructed before
    // SetUp runs, so it is already the current interaction when the window is created.
    PresentedErrors presented;
    std::unique_ptr<MultiViewImportController> windowController;
};

TEST_F(ImportReviewWindowTest, ThreeReviewsAreThreeTabsAndImportingClosesItsOwnOnly)
{
    ImportController *first = windowController->showImportPaneForLineItems(statement(), std::nullopt, checking);
    ImportController *second = windowController->showImportPaneForLineItems(
        QList<QVariantMap>{item(dayAt(2025, 3, 6), QStringLiteral("Interest"), "1.25")},
        ImportLedgerBalance{D("1001.25"), dayAt(2025, 3, 6)}, savings);
    // No account: nothing to review until one is chosen.
    ImportController *third = windowController->showImportPaneForLineItems(statement(), std::nullopt, nullptr);
    EXPECT_EQ(labels(), (QStringList{"Checking", "Savings", "Import"}));
    // The review opened last comes to the front.
    EXPECT_EQ(windowController->currentImportController(), third);
    EXPECT_EQ(first->review().pendingLineItems().size(), 3);
    EXPECT_TRUE(third->review().pendingLineItems().isEmpty());
    // The coffee typed by hand is matched: two of three ticked.
    EXPECT_EQ(first->review().objectCount(), 2);
    EXPECT_EQ(first->objectCountTextField()->text(), QStringLiteral("2 transactions to import"));
    // This review was opened with a ledger balance, which is what fills the field.
    EXPECT_FALSE(second->onlineBalanceTextField()->text().isEmpty());

    ASSERT_TRUE(windowController->selectTab(0));
    saveWindowScreenshot(QStringLiteral("import-review"));

    // Taken before the import so that the comparison below proves that rows were written, beyond
    // the change of the objects in memory.
    const QStringList before = dump();
    // Checking's tab is in front at this point, so this also shows that a review can be imported
    // without being the current one, and that its own tab closes and not the selected one.
    second->import();
    settle();
    EXPECT_TRUE(presented.errors.isEmpty());
    EXPECT_EQ(labels(), (QStringList{"Checking", "Import"}));
    // The controllers are listed in the order of their tabs, and the two remaining ones keep their
    // places.
    EXPECT_EQ(windowController->importControllers(), (QList<ImportController *>{first, third}));
    EXPECT_TRUE(windowController->window()->isVisible());
    EXPECT_EQ(savings->orderedLineItems().size(), 1);
    EXPECT_FALSE(reviewtest::rowDifferences(before, dump()).isEmpty()) << "the import was saved";

    first->import();
    settle();
    EXPECT_EQ(labels(), QStringList{"Import"});
    // One coffee booked by SetUp plus the two ticked items makes 3. The matched coffee was not
    // ticked and so is not entered a second time.
    EXPECT_EQ(checking->orderedLineItems().size(), 3);

    // The last review gets its account from its pop-up, then imports.
    QComboBox *accounts = third->accountsPopUp();
    const int index = accounts->findText(QStringLiteral("Savings"));
    ASSERT_GE(index, 0);
    accounts->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so the signal is sent by hand to make the review take the account.
    emit accounts->activated(index);
    EXPECT_EQ(labels(), QStringList{"Savings"});
    // The items given at opening were kept while no account was chosen, and they become pending as
    // soon as there is one.
    ASSERT_EQ(third->review().pendingLineItems().size(), 3);
    third->import();
    settle();
    EXPECT_TRUE(windowController->importControllers().isEmpty());
    // The window goes away with its last review.
    EXPECT_FALSE(windowController->window()->isVisible());
    // The interest imported earlier plus three new items makes 4. Savings holds no coffee to
    // match, so here the coffee is imported too.
    EXPECT_EQ(savings->orderedLineItems().size(), 4);
}

TEST_F(ImportReviewWindowTest, AQIFReviewWithoutAnAccountHasAnEmptyLabel)
{
    // The smallest input for a QIF review: a list with one register, holding one transaction.
    const QVariantList registers{QVariantMap{{QStringLiteral("registerType"), 0},
                                             {QStringLiteral("transactions"),
                                              QVariantList{QVariant(statement().first())}}}};
    ImportController *review = windowController->showImportPaneForAccounts(registers, nullptr);
    // The label is empty here, whereas a review opened from plain line items without an account is
    // labelled "Import".
    EXPECT_EQ(labels(), QStringList{QString()});
    EXPECT_TRUE(review->review().pendingLineItems().isEmpty());
    EXPECT_FALSE(windowController->pendingLineItemsSelected());
    windowController->showImportPaneForAccounts(registers, checking);
    // Opening the same registers through this call adds a second tab. Recognising a file that is
    // already open belongs to showImportPanesForFile().
    EXPECT_EQ(labels(), (QStringList{QString(), "Checking"}));
}

// A file of several accounts: a tab per register, each for the account of
// its name; the transfer between two of them comes in once, with a leg in
// each; a register whose account the document lacks waits, named by the
// file's account.
TEST_F(ImportReviewWindowTest, AFileOfSeveralAccountsOpensATabPerRegisterEachForItsAccount)
{
    // Checking has -200.00 and -30.00, Savings has 200.00 and 1.25, and Wallet has -5.00. The two
    // 200.00 entries are the two sides of one transfer, each naming the other account in brackets.
    QIFUtilities parser(QStringLiteral("!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                                       "D03/10/2025\nT-200.00\nPTransfer\nL[Savings]\n^\n"
                                       "D03/12/2025\nT-30.00\nPGrocer\nLFood\n^\n"
                                       "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
                                       "D03/10/2025\nT200.00\nPTransfer\nL[Checking]\n^\n"
                                       "D03/20/2025\nT1.25\nPBank\nLInterest\n^\n"
                                       "!Account\nNWallet\nTCash\n^\n!Type:Cash\n"
                                       "D03/11/2025\nT-5.00\nPCoffee\nLFood\n^\n"),
                        QStringLiteral("MM/dd/yyyy"));
    parser.beginParsing();
    // Savings is selected: it must not take the other registers.
    const QList<ImportController *> reviews =
        windowController->showImportPanesForFile(parser.registers(), savings, QStringLiteral("household.qif"));
    ASSERT_EQ(reviews.size(), 3);
    // The tabs stand in the reverse of the file's order, and the returned list follows the tabs:
    // index 0 is Wallet, 1 is Savings and 2 is Checking. The indexes used below depend on this.
    EXPECT_EQ(labels(), (QStringList{"Wallet", "Savings", "Checking"}));
    EXPECT_EQ(windowController->currentImportController(), reviews.at(0));
    // The document has no account called Wallet, so the review stays without one and the selected
    // Savings is not used in its place.
    EXPECT_EQ(reviews.at(0)->selectedAccount(), nullptr);
    EXPECT_TRUE(reviews.at(0)->review().pendingLineItems().isEmpty());
    EXPECT_EQ(reviews.at(1)->selectedAccount(), savings);
    EXPECT_EQ(reviews.at(2)->selectedAccount(), checking);
    // The transfer is left in one register only.
    EXPECT_EQ(reviews.at(1)->review().pendingLineItems().size() + reviews.at(2)->review().pendingLineItems().size(), 3);
    ASSERT_TRUE(windowController->selectTab(2));
    saveWindowScreenshot(QStringLiteral("import-review-file-tabs"));

    // Either of the two reviews may hold the transfer, so both are imported before the accounts
    // are checked.
    reviews.at(2)->import();
    settle();
    reviews.at(1)->import();
    settle();
    EXPECT_TRUE(presented.errors.isEmpty());
    EXPECT_EQ(labels(), QStringList{"Wallet"});
    // The coffee from SetUp, the transfer and the grocer in Checking; the transfer's other leg and
    // the interest in Savings. A transfer imported twice would raise both counts.
    EXPECT_EQ(checking->orderedLineItems().size(), 3);
    EXPECT_EQ(savings->orderedLineItems().size(), 2);
    // -4.50 - 200.00 - 30.00 = -234.50 in Checking, and 200.00 + 1.25 = 201.25 in Savings.
    EXPECT_EQ(checking->totalBalance(), D("-234.50"));
    EXPECT_EQ(savings->totalBalance(), D("201.25"));
}

TEST_F(ImportReviewWindowTest, TheSameFileAgainSelectsItsTabAndCancelEndsAReviewWithoutImporting)
{
    const QString text = QStringLiteral("!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                                        "D03/12/2025\nT-30.00\nPGrocer\nLFood\n^\n"
                                        "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
                                        "D03/20/2025\nT1.25\nPBank\nLInterest\n^\n");
    // Parses the text anew on each call, so recognising the file again cannot depend on being
    // handed the same parsed object.
    const auto read = [&text] {
        QIFUtilities parser(text, QStringLiteral("MM/dd/yyyy"));
        parser.beginParsing();
        return parser.registers();
    };
    const QList<ImportController *> first = windowController->showImportPanesForFile(read(), checking,
                                                                                    QStringLiteral("march.qif"));
    ASSERT_EQ(first.size(), 2);
    // Moves away from the first tab, so that the later check that the file's first review is in
    // front proves something.
    ASSERT_TRUE(windowController->selectTab(1));
    // Read again from the same file: the tabs stay two, the file's first in front.
    const QList<ImportController *> again = windowController->showImportPanesForFile(read(), checking,
                                                                                    QStringLiteral("march.qif"));
    // Compares pointers: the reviews already open are handed back, not equal-looking new ones.
    EXPECT_EQ(again, first);
    EXPECT_EQ(windowController->tabView()->count(), 2);
    EXPECT_EQ(windowController->currentImportController(), first.first());
    // Another file of the same name but other contents is another review.
    QIFUtilities other(QStringLiteral("!Type:Bank\nD03/21/2025\nT-2.00\nPKiosk\n^\n"), QStringLiteral("MM/dd/yyyy"));
    other.beginParsing();
    const QList<ImportController *> third = windowController->showImportPanesForFile(other.registers(), checking,
                                                                                    QStringLiteral("march.qif"));
    // The two tabs of the first file plus one for the new contents. The file name alone does not
    // identify a file.
    EXPECT_EQ(windowController->tabView()->count(), 3);

    // Cancel, clicked as a person clicks it, ends that review alone; nothing comes in.
    const QStringList before = dump();
    const qsizetype checkingItems = checking->orderedLineItems().size();
    ASSERT_FALSE(third.isEmpty());
    QPushButton *cancel = third.first()->cancelButton();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->objectName(), QStringLiteral("cancelImportButton"));
    // The review's position among the controllers is also its tab index. Its tab is brought to the
    // front first because the click below goes to a button on that page.
    ASSERT_TRUE(windowController->selectTab(int(windowController->importControllers().indexOf(third.first()))));
    QTest::mouseClick(cancel, Qt::LeftButton);
    settle();
    EXPECT_EQ(windowController->tabView()->count(), 2);
    // Only the pointer's value is compared, so this is sound even if the review was destroyed in
    // settle().
    EXPECT_FALSE(windowController->importControllers().contains(third.first()));
    EXPECT_EQ(checking->orderedLineItems().size(), checkingItems);
    EXPECT_TRUE(reviewtest::rowDifferences(before, dump()).isEmpty()) << "nothing was written";

    // Iterates over the test's own list, because importControllers() shrinks as reviews end.
    for (ImportController *review : first)
        review->cancel();
    settle();
    EXPECT_TRUE(windowController->importControllers().isEmpty());
    EXPECT_FALSE(windowController->window()->isVisible());
    // Once gone, the same file opens its reviews afresh.
    EXPECT_EQ(windowController->showImportPanesForFile(read(), checking, QStringLiteral("march.qif")).size(), 2);
}

TEST_F(ImportReviewWindowTest, AnEditThatDoesNotCommitKeepsTheTabAndTheWindow)
{
    windowController->showImportPaneForLineItems(statement(), std::nullopt, savings);
    ImportController *review = windowController->showImportPaneForLineItems(statement(), std::nullopt, checking);
    QVTTransactionTableViewController *table = review->tableViewController();
    // This is the register of the document's account, not the table of pending items, so the edit
    // concerns the booked coffee.
    ASSERT_TRUE(table->selectLineItems({existing}));
    QVTTransactionEditorController *editor = table->transactionEditorController();
    editor->startEditing();
    ASSERT_TRUE(editor->hasUnsavedEdits());

    // Changing tabs first tries to finish the open edit. As the edit is not committed, the call
    // returns false and the current review stays in front.
    EXPECT_FALSE(windowController->selectTab(0));
    EXPECT_EQ(windowController->currentImportController(), review);
    EXPECT_FALSE(windowController->window()->close());
    EXPECT_TRUE(windowController->window()->isVisible());
    // Each refusal asked to save; the person cancels the questions.
    for (QMessageBox *box : windowController->window()->findChildren<QMessageBox *>())
        if (box->isVisible())
            for (QAbstractButton *button : box->buttons())
                if (button->text() == QStringLiteral("Cancel"))
                    button->click();
    // Lets the cancelled boxes finish before the editor is touched again.
    settle();

    // With the edit dropped nothing holds the tab any more, and the same selectTab(0) that was
    // refused above succeeds.
    editor->discardEditing();
    EXPECT_TRUE(windowController->selectTab(0));
    EXPECT_TRUE(presented.questions.isEmpty()) << "an edit that does not commit keeps the window before any question";
    // The question about waiting items is answered at once by PresentedErrors, so close() can
    // return true directly.
    EXPECT_TRUE(windowController->window()->close());
    EXPECT_EQ(presented.questions, QStringList{QStringLiteral("Close the import window?")}) << "their items wait";
    EXPECT_FALSE(windowController->window()->isVisible());
    EXPECT_EQ(windowController->importControllers().size(), 2) << "closing ends no review";
}

TEST_F(ImportReviewWindowTest, SelectingAPendingItemWithoutAMatchShowsTheNoMatchBalloon)
{
    ImportController *review = windowController->showImportPaneForLineItems(statement(), std::nullopt, checking);
    const QList<QVTLineItem *> pending = review->review().pendingLineItems();
    ASSERT_EQ(pending.size(), 3);
    QVTLineItem *salary = nullptr;
    // Found by title, so the test does not depend on the order in which pending items are listed.
    for (QVTLineItem *line : pending)
        if (line->transaction()->title() == QStringLiteral("Salary"))
            salary = line;
    ASSERT_TRUE(salary);
    ASSERT_TRUE(review->pendingTableViewController()->selectLineItems({salary}));
    // The cast gives null both when there is no balloon and when it is of another kind, so the
    // assertion after it covers both cases.
    auto *balloon = qobject_cast<QVTPopupMessageView *>(review->lastBalloon());
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->message(), QString::fromLatin1(kQVTNoMatchCheckedHint));
    EXPECT_TRUE(windowController->pendingLineItemsSelected());
}

} // namespace

namespace {

TEST_F(ImportReviewWindowTest, PendingItemCommandsApplyOnlyToHighlightedRowsOfTheSelectedReview)
{
    // The order matters: enabled() returns its states in this order and they are compared by
    // position, with import: as the seventh and last.
    const QStringList commands{"changeCategory:",   "changeTransactionType:", "changeSecurity:", "markAsCleared:",
                               "markAsUncleared:",  "defaultChangeCategoryAction:", "import:"};
    const auto enabled = [&] {
        QList<bool> states;
        for (const QString &command : commands)
            states.append(windowController->validateMenuItem(command));
        return states;
    };
    // The six commands that change items need highlighted rows. import: stays enabled even without
    // a tab.
    const QList<bool> none{false, false, false, false, false, false, true};
    EXPECT_EQ(enabled(), none) << "no tab";
    ImportController *review = windowController->showImportPaneForLineItems(statement(), std::nullopt, checking);
    EXPECT_EQ(enabled(), none) << "nothing highlighted";
    const QList<QVTLineItem *> pending = review->review().pendingLineItems();
    ASSERT_EQ(pending.size(), 3);
    ASSERT_TRUE(review->pendingTableViewController()->selectLineItems({pending.at(1), pending.at(2)}));
    EXPECT_EQ(enabled(), QList<bool>(7, true));

    // The category menu lists the scratch pad's categories, not its own account.
    bool listsChecking = false;
    QVTCategory *scratchFood = nullptr;
    for (const QVTMenuItemDescription &entry :
         windowController->submenuForAction(QStringLiteral("defaultChangeCategoryAction:")).items()) {
        // Entries that carry no object cannot be a category or an account.
        if (!entry.representedObject)
            continue;
        // Accumulated over the loop, so a single entry for the account anywhere in the menu makes
        // the check below fail.
        listsChecking |= entry.representedObject == review->scratchPadAccount();
        if (auto *category = dynamic_cast<QVTCategory *>(entry.representedObject);
            category && category->fullName() == QStringLiteral("Food"))
            scratchFood = category;
    }
    EXPECT_FALSE(listsChecking);
    ASSERT_TRUE(scratchFood);
    // The category must come from the scratch pad, where the pending items live, which is why it
    // was taken from the menu and not from the fixture's own food.
    windowController->changeCategory(scratchFood);
    for (QVTLineItem *line : {pending.at(1), pending.at(2)})
        EXPECT_EQ(reviewtest::ReviewTest::categoryOf(line), QStringLiteral("Food"));
    EXPECT_EQ(reviewtest::ReviewTest::categoryOf(pending.at(0)), QString()) << "not highlighted, not changed";

    // Another tab: its own, unhighlighted rows.
    windowController->showImportPaneForLineItems(statement(), std::nullopt, savings);
    // The highlight in the first tab still exists but does not count, because validation looks at
    // the review in front.
    EXPECT_EQ(enabled(), none);
}

TEST_F(ImportReviewWindowTest, ACorrectionAsksWhetherToMakeARuleOnTheReviewWindow)
{
    ImportController *review = windowController->showImportPaneForLineItems(statement(), std::nullopt, checking);
    QVTLineItem *grocer = nullptr;
    for (QVTLineItem *line : review->review().pendingLineItems())
        if (line->transaction()->title() == QStringLiteral("Grocer"))
            grocer = line;
    ASSERT_TRUE(grocer);
    // The register's editor memorized the new payee in the scratch pad and
    // committed the new title.
    auto *scratchTemplates =
        QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*review->scratchPadAccountsPackage());
    QVTTransactionTemplate *memory = scratchTemplates->insertNewTemplateForMatch(nullptr);
    memory->setTitle(QStringLiteral("Green Grocer"));
    grocer->transaction()->setTitle(QStringLiteral("Green Grocer"));
    // Reports the edit as the table would after a commit. The title has already changed by now, so
    // the sheet's "Grocer" below has to come from the payee as it was imported.
    review->transactionTableViewControllerDidEditLineItem(review->pendingTableViewController(), grocer);

    QMessageBox *sheet = nullptr;
    // Searched by object name and then by visibility, so neither other boxes nor a hidden sheet
    // can be taken for the question.
    for (QMessageBox *box : windowController->window()->findChildren<QMessageBox *>(QStringLiteral("importRuleSheet")))
        if (box->isVisible())
            sheet = box;
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("Do you want to make an import rule for \"Grocer\"?"));
    EXPECT_EQ(sheet->informativeText(),
              QStringLiteral("This payee is quite general and a rule created for it could have unintended effects on "
                             "other transactions in the future."));
    ASSERT_TRUE(sheet->checkBox());
    EXPECT_EQ(sheet->checkBox()->text(), QStringLiteral("Always create rules for me."));
    QStringList buttons;
    QAbstractButton *create = nullptr;
    for (QAbstractButton *button : sheet->buttons()) {
        buttons.append(button->text());
        if (button->text() == QStringLiteral("Create Rule"))
            create = button;
    }
    // Sorted so that the comparison does not depend on the order in which the message box lists
    // its buttons.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Create Rule", "Don't Create Rule"}));
    QTest::qWait(20);
    // The sheet is a window of its own over the review window.
    EXPECT_TRUE(sheet->grab().save(
        QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(QStringLiteral("import-rule-sheet.png"))));
    ASSERT_TRUE(create);
    create->click();
    settle();
    const QList<QVTImportMatchTemplate *> rules = templates()->orderedImportMatchTemplates();
    ASSERT_EQ(rules.size(), 1);
    // The rule looks for the payee as the bank wrote it, while its template supplies the corrected
    // title: "Grocer" in, "Green Grocer" out.
    EXPECT_TRUE(rules.first()->predicate().predicateFormat().contains(QStringLiteral("\"Grocer\"")));
    ASSERT_TRUE(rules.first()->transactionTemplate());
    EXPECT_EQ(rules.first()->transactionTemplate()->title(), QStringLiteral("Green Grocer"));
}

// The pending table's context menu reaches the review through the window:
// its commands work on the highlighted rows (or the row right-clicked
// outside them) and are greyed without any.
TEST_F(ImportReviewWindowTest, ThePendingTablesContextMenuChangesThePendingItems)
{
    ImportController *review = windowController->showImportPaneForLineItems(statement(), std::nullopt, checking);
    const QList<QVTLineItem *> pending = review->review().pendingLineItems();
    ASSERT_EQ(pending.size(), 3);
    QVTTransactionTableViewController *table = review->pendingTableViewController();
    ASSERT_TRUE(table->contextMenu());
    QMenu *menu = table->contextMenu()->menu();
    // Looks an entry up by its text at the time of the call and returns null if there is none. The
    // tests call it again after preparing the menu for another row and do not keep old actions.
    const auto item = [menu](const QString &title) -> QAction * {
        for (QAction *action : menu->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    };
    // Row -1 stands for a menu opened on no row, so with nothing highlighted the commands have no
    // target.
    table->contextMenu()->prepareForRow(-1);
    ASSERT_TRUE(item(QStringLiteral("Mark as Cleared")));
    EXPECT_FALSE(item(QStringLiteral("Mark as Cleared"))->isEnabled()) << "nothing highlighted";
    EXPECT_FALSE(item(QStringLiteral("Change Category"))->isEnabled());
    table->contextMenu()->clearClickedRow();

    ASSERT_TRUE(table->selectLineItems({pending.at(1), pending.at(2)}));
    // The clicked row is one of the two highlighted, so the command applies to both of them.
    table->contextMenu()->prepareForRow(table->tableRowForLineItem(pending.at(1)));
    QAction *category = item(QStringLiteral("Change Category"));
    ASSERT_TRUE(category && category->isEnabled());
    ASSERT_TRUE(category->menu());
    QAction *food = nullptr;
    for (QAction *choice : category->menu()->actions())
        if (auto *chosen = dynamic_cast<QVTCategory *>(QVTResponderMenus::representedObject(choice));
            chosen && chosen->fullName() == QStringLiteral("Food")) {
            EXPECT_EQ(chosen->accountsPackage(), review->scratchPadAccountsPackage()) << "a category of the scratch pad";
            food = choice;
        }
    ASSERT_TRUE(food) << "the submenu lists the scratch pad's categories";
    // Triggered before clearClickedRow(), because the clicked row is part of what decides which
    // items a command works on.
    food->trigger();
    table->contextMenu()->clearClickedRow();
    for (QVTLineItem *line : {pending.at(1), pending.at(2)})
        EXPECT_EQ(reviewtest::ReviewTest::categoryOf(line), QStringLiteral("Food"));
    EXPECT_EQ(reviewtest::ReviewTest::categoryOf(pending.at(0)), QString());

    // A right click outside the highlight acts on that row only.
    table->contextMenu()->prepareForRow(table->tableRowForLineItem(pending.at(0)));
    QAction *uncleared = item(QStringLiteral("Mark as Uncleared"));
    ASSERT_TRUE(uncleared && uncleared->isEnabled());
    uncleared->trigger();
    table->contextMenu()->clearClickedRow();
    EXPECT_EQ(pending.at(0)->reconciledState(), 0);
    EXPECT_NE(pending.at(1)->reconciledState(), 0) << "imported items come cleared";

    // The in-place editor over a changed row shows the change.
    ASSERT_TRUE(table->selectLineItems({pending.at(0)}));
    QVTTransactionEditorController *editor = table->transactionEditorController();
    // Selecting a single row puts the in-place editor on that item, which the check of the
    // category field relies on.
    ASSERT_EQ(editor->originalItem(), pending.at(0));
    QLineEdit *shownCategory = editor->view()->categoryField();
    ASSERT_TRUE(shownCategory);
    // The coffee came without a category, so the text found at the end can only come from the menu
    // command.
    EXPECT_TRUE(shownCategory->text().isEmpty());
    table->contextMenu()->prepareForRow(table->tableRowForLineItem(pending.at(0)));
    category = item(QStringLiteral("Change Category"));
    ASSERT_TRUE(category && category->isEnabled() && category->menu());
    for (QAction *choice : category->menu()->actions())
        if (auto *chosen = dynamic_cast<QVTCategory *>(QVTResponderMenus::representedObject(choice));
            chosen && chosen->fullName() == QStringLiteral("Food"))
            choice->trigger();
    table->contextMenu()->clearClickedRow();
    EXPECT_EQ(reviewtest::ReviewTest::categoryOf(pending.at(0)), QStringLiteral("Food"));
    // The same field is read without selecting the row again, so the editor must have refreshed
    // itself when the item changed.
    EXPECT_EQ(shownCategory->text(), QStringLiteral("Food"));
}

// One control ticks every pending item, or unticks them all when all are
// ticked; it shows a mixed state in between.
TEST_F(ImportReviewWindowTest, TheImportAllControlTicksOrUnticksEveryPendingItem)
{
    ImportController *review = windowController->showImportPaneForLineItems(statement(), std::nullopt, checking);
    QCheckBox *all = review->toggleClearedButton();
    ASSERT_TRUE(all);
    ASSERT_EQ(review->review().objectCount(), 2) << "the matched coffee is not ticked";
    // Two of three ticked gives the mixed state. The first click goes from there to all ticked,
    // the second from all to none.
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(review->review().objectCount(), 3);
    EXPECT_EQ(all->checkState(), Qt::Checked);
    EXPECT_EQ(review->objectCountTextField()->text(), QStringLiteral("3 transactions to import"));
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(review->review().objectCount(), 0);
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    // Ticking for import and highlighting a row are separate: clicking the control selects nothing
    // in the table.
    EXPECT_TRUE(review->pendingTableViewController()->selectionLineItems().isEmpty());
    saveWindowScreenshot(QStringLiteral("import-review-none-ticked"));
}

// The "Preparing Transactions" window is up while the items are inserted,
// and goes when they are.
TEST_F(ImportReviewWindowTest, PreparingShowsItsProgressWindow)
{
    // One item for each day from 1 to 28 February, all at -3.00 with their own titles, so none
    // coincides with the booked coffee.
    QList<QVariantMap> many;
    for (int day = 1; day <= 28; ++day)
        many.append(item(dayAt(2025, 2, day), QStringLiteral("Shop %1").arg(day), "-3.00"));
    int seenVisible = 0;
    QString message;
    // Opened without an account so that nothing is inserted yet. This leaves time to connect to
    // the signal before setSelectedAccount() starts the preparation.
    ImportController *review = windowController->showImportPaneForLineItems(many, std::nullopt, nullptr);
    QObject::connect(&review->review(), &QVTImportReviewController::preparingDidAdvance, [&] {
        QVTProgressController *progress = review->progressController();
        // Counts an advance only if the window is up at that moment, so a window shown late or
        // hidden early would give fewer than 28.
        if (progress && progress->window()->isVisible()) {
            ++seenVisible;
            message = progress->message();
        }
    });
    // The items are inserted before this call returns, so the counts can be checked directly after
    // it.
    review->setSelectedAccount(checking);
    EXPECT_EQ(review->review().pendingLineItems().size(), 28);
    EXPECT_EQ(seenVisible, 28) << "up for every inserted item";
    EXPECT_EQ(message, QStringLiteral("Preparing Transactions"));
    ASSERT_TRUE(review->progressController());
    // The progress controller remains with the review afterwards; its window is merely hidden.
    EXPECT_FALSE(review->progressController()->window()->isVisible());
}

// Pending items come cleared, but nothing there is the document's yet: the
// in-place editor starts without the "Edit / Cancel" question.
TEST_F(ImportReviewWindowTest, EditingAPendingItemAsksNothingFirst)
{
    mirvo::UserDefaults &standard = mirvo::UserDefaults::standardUserDefaults();
    const QString key = QStringLiteral("transactionEditorSuppressWarnEditCleared");
    // The standard defaults are shared by the whole process, so the earlier value is kept and put
    // back at the end for the tests that follow.
    const QVariant before = standard.objectForKey(key);
    standard.setBool(true, key);
    ImportController *review = windowController->showImportPaneForLineItems(statement(), std::nullopt, checking);
    QVTLineItem *grocer = review->review().pendingLineItems().at(1);
    // A precondition: for an item that is not cleared, the absence of the question would prove
    // nothing.
    ASSERT_NE(grocer->reconciledState(), 0);
    QVTTransactionTableViewController *table = review->pendingTableViewController();
    ASSERT_TRUE(table->selectLineItems({grocer}));
    QVTTransactionEditorPopUpButton *popUp = table->transactionEditorController()->view()->transactionTypePopUp();
    ASSERT_TRUE(popUp);
    popUp->setFocus();
    // Typing into the focused pop-up is what begins the edit here, with no explicit call to
    // startEditing().
    QTest::keyClicks(popUp, QStringLiteral("Dep"));
    QCoreApplication::processEvents();
    for (QMessageBox *box : windowController->window()->findChildren<QMessageBox *>(QStringLiteral("beginEditingWarning")))
        EXPECT_FALSE(box->isVisible()) << "no question before the edit";
    // Shows that the keys did start an edit, so the absence of a question is not just the result
    // of nothing having happened.
    EXPECT_TRUE(table->transactionEditorController()->editing());
    // Drops the typed change so that no unsaved edit is left when the window controller is torn
    // down.
    table->discardEditing();
    standard.setObject(before, key);
}

} // namespace
