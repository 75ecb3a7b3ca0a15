/*
 * Drives a real document window with simulated clicks, keys and actions, then checks what the
 * window, its sheets and the saved document hold. SetUp saves a document in a temporary home with
 * the accounts Checking and Savings and the group Family, and the tests work on it through its
 * main window's controller. Much of the window's work finishes in the event loop, so steps are
 * followed by short waits or by waitFor on the expected state. Tests of what is kept on disk call
 * closeAndReopen, after which accounts must be looked up again.
 */
#include "QVTReportEditorWindowController.h"
#include "QVTLineItemTableData.h"
#include "QVTLineItemTableDataSource.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportTable.h"
#include "QVTReportViewController.h"
#include "QVTBudgetContentViewController.h"
#include "QVTBudgetEditorWindowController.h"
#include "QVTBudgetViewController.h"
#include "QVTBudgetReportViewController.h"
#include "QVTPrintOperation.h"
#include "QVTReportCoordinator.h"
#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "DocumentTestSupport.h"

#include "QVTAccountManagerWindowController.h"
#include "QVTAccountViewController.h"
#include "QVTChildAccountWindowController.h"
#include "QVTContentViewControllers.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainAuxiliaryViewController.h"
#include "QVTMainSummaryAuxiliaryViewController.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"
#include "QVTTransactionTemplateViewController.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"
#include "QVTMainSourceListController.h"
#include "QVTMainWindowFeatures.h"
#include "QVTMainWindowSettings.h"
#include "NewItemController.h"
#include "TaxItemsController.h"
#include "QVTMainSourceListItemEditorWindowController.h"

#include "base/QVTFNumberFormatter.h"
#include "decimal/Decimal.h"
#include "calculations/QVTCalculationFeaturePackage.h"
#include "runloop/OperationQueue.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTPrimaryAccount.h"
#include "splitview/MainDocumentSplitView.h"
#include "splitview/MainDocumentSplitViewHandle.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>

using namespace mirvo;

namespace {

// A document opened the way the application opens it, with two accounts
// and a group, its main window shown.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before the first document opens, because tests that reopen the document read
        // the archived window settings back.
        QVTMainWindowSettings::registerArchiveClass();
        path = makeDocumentPackage(home.path(QStringLiteral("Window.mirvo")));
        openDocument();
        Error error;
        QVTAccountsPackage *package = document->accountsPackage();
        eur = package->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), &error);
        // Both accounts take the first source account type; the tests need one that is valid, not
        // a particular one.
        const qint32 type = QVTPrimaryAccount::sourceAccountTypes().constFirst();
        checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), type, eur, &error);
        savings = package->insertNewPrimaryAccount(QStringLiteral("Savings"), type, eur, &error);
        group = package->insertNewGroupAccount(QStringLiteral("Family"), &error);
        ASSERT_TRUE(checking && savings && group) << error.localizedDescription().toStdString();
        // Saved here so that each test starts from a document without pending changes, and the
        // wait lets the window take in the new rows.
        ASSERT_TRUE(document->saveDocument(&error));
        QTest::qWait(10);
    }

    void TearDown() override
    {
        // The background balances the rows asked for finish before the document goes.
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        // Finished calculations may have posted events to the main thread; they are handled while
        // the document still exists.
        QCoreApplication::processEvents();
    }

    // Opens the package at path and points document, controller and window at it. The account,
    // group and currency pointers are not renewed. It returns void because the ASSERT macros need
    // that, and a failed one leaves only this function, not the calling test.
    void openDocument()
    {
        Error error;
        document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        controller = document->mainAccountsWindowController();
        window = controller->window();
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // A net worth report of this year, saved with the document.
    QVTReport *insertSavedNetWorthReport(const QString &name, QVTCurrency *currency)
    {
        // Type 3 is the net worth report. The currency may be null, as one caller passes it.
        QVTReport *report = QVTAccountsPackageReports::reportsFeaturePackage(*document->accountsPackage())
                                ->insertNewReportName(name, 3, currency);
        if (!report)
            return nullptr;
        report->setSemanticDateOption(12);
        Error error;
        if (!document->saveDocument(&error))
            return nullptr;
        // Gives the source list a turn of the event loop to take in the saved report before a test
        // selects its row.
        QTest::qWait(10);
        return report;
    }

    // The report's row selected: its report view, or null.
    QVTReportViewController *showReport(QVTReport *report)
    {
        controller->selectReport(report);
        QTest::qWait(10);
        // Null when the window shows some other content, so callers check the result before using
        // it.
        return dynamic_cast<QVTReportViewController *>(controller->currentViewController());
    }

    // Closes the document, waits until it is destroyed and opens the same path again. From then on
    // eur, checking, savings and group point into the old document and must not be used; look
    // accounts up by name instead.
    void closeAndReopen()
    {
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        // The guard has to be set before the close, since the document may be deleted at any time
        // after it.
        QPointer<AccountsDocument> watched(document);
        controller->performClose();
        // The old document must be gone before the path is opened again, so that what the test
        // then sees was read from the saved package.
        ASSERT_TRUE(waitFor([&] { return watched.isNull(); }));
        openDocument();
    }

    MainDocumentSplitViewHandle *handle(QSplitter *splitter) const
    {
        // A splitter's handle 0 lies before the first widget and is never shown; handle 1 is the
        // divider between the two panes.
        return qobject_cast<MainDocumentSplitViewHandle *>(splitter->handle(1));
    }
    // A hidden pane has size 0 in a splitter, so 0 here stands for hidden.
    int paneHeight() const { return controller->sourceListSplitView()->sizes().value(1); }

    // Declared first and therefore destroyed last, so the temporary home outlives the other
    // members of the fixture.
    TempHome home;
    ScriptedInteraction interaction;
    QString path;
    // This pointer and those below are not owned by the fixture: the window and the model objects
    // go with their document.
    AccountsDocument *document = nullptr;
    QVTMainAccountsWindowController *controller = nullptr;
    QWidget *window = nullptr;
    QVTCurrency *eur = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTGroupAccount *group = nullptr;
};

} // namespace

// Drags the main divider below, inside and beyond its range, then checks that the position is
// stored and survives a resize.
TEST_F(MainWindowFixture, TheMainDividerStaysBetween210AndAThirdAndResizesOnlyTheContent)
{
    MainDocumentSplitView *split = controller->splitView();
    ASSERT_TRUE(handle(split));
    const int width = split->width();
    struct Case
    {
        int dragTo;
        int expected;
    };
    // 150 is raised to the minimum of 210, 250 is kept, and a drag to the far edge is cut to a
    // third. The product is truncated: a split 999 wide gives 329, not 330.
    const Case cases[] = {{150, 210}, {250, 250}, {width, int(width * 0.33)}};
    for (const Case &c : cases) {
        handle(split)->dragTo(c.dragTo);
        handle(split)->endDrag();
        EXPECT_EQ(split->sizes().value(0), c.expected) << c.dragTo;
    }
    handle(split)->dragTo(250);
    handle(split)->endDrag();
    QTest::qWait(10);
    // The position is stored once the drag has ended, which is why endDrag comes before the check.
    EXPECT_EQ(qvtMainWindowSettings(document->accountsPackage())->dividerPosition(), 250);

    // Sharing the extra width in proportion would take 250 to 300 when the window grows from 1000
    // to 1200. The limit at 1200 is 396, so 250 is still allowed and has to stay.
    window->resize(1200, 700);
    QTest::qWait(20);
    EXPECT_EQ(split->sizes().value(0), 250) << "a wider window widens only the content";
}

TEST_F(MainWindowFixture, TheAuxiliaryPaneSnapsShownAt220OrHidden)
{
    QSplitter *split = controller->sourceListSplitView();
    auto *pane = handle(split);
    ASSERT_TRUE(pane);
    ASSERT_TRUE(controller->auxiliaryViewVisible());
    EXPECT_EQ(paneHeight(), 220);
    // Positions are measured as the height of the source list above the divider. Hiding the pane
    // gives it the 220, so with a list of 400 the divider rests at 400 when shown and at 620 when
    // hidden.
    const int shownAt = split->sizes().value(0);
    const int hiddenAt = shownAt + 220;

    struct Case
    {
        bool startShown;
        int dragTo;
        bool endsShown;
    };
    // With the list at 400, dragging to 429 springs back and 430 hides; from the hidden position
    // 620, dragging to 590 stays hidden and 589 shows. Exactly 30 hides on the way down but does
    // not show on the way up.
    const Case cases[] = {
        {true, shownAt + 29, true},   // down by less than 30: back
        {true, shownAt + 30, false},  // down by 30: hides
        {false, hiddenAt - 30, false}, // up by 30: back to hidden
        {false, hiddenAt - 31, true},  // up by more than 30: shown at 220
    };
    for (const Case &c : cases) {
        // Each case sets its own starting state, so none depends on how the one before it ended.
        controller->setAuxiliaryViewVisible(c.startShown);
        QTest::qWait(5);
        pane->dragTo(c.dragTo);
        pane->endDrag();
        QTest::qWait(10);
        EXPECT_EQ(controller->auxiliaryViewVisible(), c.endsShown) << c.dragTo;
        EXPECT_EQ(paneHeight(), c.endsShown ? 220 : 0) << c.dragTo;
    }
    // Never taller than 220, and the pane keeps 220 when the window grows.
    pane->dragTo(shownAt - 100);
    // Checked while the drag is still under way: the limit holds during the drag, not only when it
    // ends.
    EXPECT_EQ(paneHeight(), 220);
    window->resize(1000, 900);
    QTest::qWait(30);
    EXPECT_EQ(paneHeight(), 220);
    // The last case in the table ended with the pane shown, and the settings must agree with that.
    EXPECT_TRUE(qvtMainWindowSettings(document->accountsPackage())->showAuxiliaryView());
}

// Follows one account's view through switches to other rows and through a reopened document,
// checking which parts of its state return.
TEST_F(MainWindowFixture, EachRowShowsItsOwnContentAndAnAccountsViewStateSurvivesSwitching)
{
    QLineEdit *search = controller->searchField();
    controller->selectPrimaryAccount(checking);
    ASSERT_TRUE(dynamic_cast<QVTAccountViewController *>(controller->currentViewController()));
    EXPECT_EQ(controller->currentViewController()->windowTitleDisplayName(), QStringLiteral("Checking"));
    EXPECT_TRUE(search->isEnabled());
    // Typed as key events, so the text takes the same way into the controller's search string as a
    // person's typing.
    QTest::keyClicks(search, QStringLiteral("rent"));
    EXPECT_EQ(controller->searchString(), QStringLiteral("rent"));

    auto *first = controller->currentViewController();
    controller->selectPrimaryAccount(savings);
    EXPECT_NE(controller->currentViewController(), first);
    EXPECT_EQ(search->text(), QString()) << "Savings has its own state";
    // Syncing is not part of the application: its row is not shown.
    QTreeView *list = controller->sourceList();
    // Walks the sections and the entries inside them. The flag turns true only for an entry that
    // is present and not hidden, so a list without the entry passes as well.
    bool syncShown = false;
    for (int section = 0; section < list->model()->rowCount(); ++section) {
        const QModelIndex parent = list->model()->index(section, 0);
        for (int row = 0; row < list->model()->rowCount(parent); ++row) {
            if (list->model()->index(row, 0, parent).data().toString() == QStringLiteral("Sync Settings"))
                syncShown = !list->isRowHidden(row, parent);
        }
    }
    EXPECT_FALSE(syncShown);
    controller->mainSourceListController()->selectManagedItem(QStringLiteral("Categories"));
    EXPECT_EQ(controller->currentViewController()->windowTitleDisplayName(), QStringLiteral("Categories"));

    // Checking's state comes back: its aspect, not its search text.
    controller->selectPrimaryAccount(checking);
    auto *view = dynamic_cast<QVTAccountViewController *>(controller->currentViewController());
    ASSERT_TRUE(view);
    // Checking's aspect was not touched so far, so the starting value 0 is expected; the part
    // below changes it to have something to restore.
    EXPECT_EQ(view->aspect(), 0u);
    EXPECT_EQ(search->text(), QString());
    view->setAspect(QVTAccountViewController::OverviewAspect);
    // Going to Savings and back makes the window show Checking's content anew, so the aspect has
    // to come from the stored state.
    controller->selectPrimaryAccount(savings);
    controller->selectPrimaryAccount(checking);
    view = dynamic_cast<QVTAccountViewController *>(controller->currentViewController());
    ASSERT_TRUE(view);
    // OverviewAspect, set above, has the value 3.
    EXPECT_EQ(view->aspect(), 3u) << "Checking's state came back";

    // And across sessions: the state lives in the window settings.
    closeAndReopen();
    // Looked up by name because checking and savings belong to the closed document. Savings is
    // selected first so that showing Checking is a real change of row.
    controller->selectPrimaryAccount(document->accountsPackage()->primaryAccountForName(QStringLiteral("Savings")));
    controller->selectPrimaryAccount(document->accountsPackage()->primaryAccountForName(QStringLiteral("Checking")));
    view = dynamic_cast<QVTAccountViewController *>(controller->currentViewController());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->aspect(), 3u);
}

TEST_F(MainWindowFixture, TheSameAccountOpenedTwiceGivesOneChildWindow)
{
    controller->selectPrimaryAccount(checking);
    // Counts only child account windows; the document's list of window controllers holds the main
    // window too.
    auto countChildren = [&] {
        int n = 0;
        for (QVTWindowController *windowController : document->windowControllers())
            n += qobject_cast<QVTChildAccountWindowController *>(windowController) != nullptr;
        return n;
    };
    ASSERT_TRUE(controller->validateAction(QStringLiteral("showChildAccountWindow:"), false));
    controller->performAction(QStringLiteral("showChildAccountWindow:"), nullptr);
    // The second call must find the window already open for this account instead of making
    // another.
    controller->performAction(QStringLiteral("showChildAccountWindow:"), nullptr);
    EXPECT_EQ(countChildren(), 1);
    QVTChildAccountWindowController *child = nullptr;
    for (QVTWindowController *windowController : document->windowControllers())
        if (auto *c = qobject_cast<QVTChildAccountWindowController *>(windowController))
            child = c;
    ASSERT_TRUE(child);
    // The identifier is the account's unique ID, which tells two child windows apart even if their
    // accounts had the same name.
    EXPECT_EQ(child->contentIdentifier(), checking->uniqueID());
    EXPECT_EQ(child->window()->windowTitle(), QStringLiteral("Checking | %1").arg(document->displayName()));

    // Another account gets its own; no selection gets none.
    controller->selectPrimaryAccount(savings);
    controller->performAction(QStringLiteral("showChildAccountWindow:"), nullptr);
    EXPECT_EQ(countChildren(), 2);
    controller->selectPrimaryAccount(nullptr);
    // Without a selected account there is nothing to open, so the action is off.
    EXPECT_FALSE(controller->validateAction(QStringLiteral("showChildAccountWindow:"), false));

    // Closing a child window leaves the document open; closing the document closes them.
    child->performClose();
    QTest::qWait(10);
    // Checking's window is closed and the one for Savings is left, so the count falls from 2 to 1.
    EXPECT_EQ(countChildren(), 1);
    EXPECT_TRUE(CVLDocumentController::sharedDocumentController().documents().contains(document));
}

// Validates actions under different focus and selection, without performing any of them.
TEST_F(MainWindowFixture, DeleteIsOnlyEnabledWhileTheSourceListHasTheFocus)
{
    controller->selectPrimaryAccount(checking);
    controller->sourceList()->setFocus();
    // Focus changes are delivered through the event loop, so the action is validated only after a
    // short wait.
    QTest::qWait(5);
    EXPECT_TRUE(controller->validateAction(QStringLiteral("delete:"), false));
    controller->searchField()->setFocus();
    QTest::qWait(5);
    EXPECT_FALSE(controller->validateAction(QStringLiteral("delete:"), false));
    // This action names the accounts itself, so it stays enabled with the focus in the search
    // field, where delete: is off.
    EXPECT_TRUE(controller->validateAction(QStringLiteral("deleteSelectedAccounts:"), false));
    // New reports and new budgets have their assistants.
    EXPECT_TRUE(controller->validateAction(QStringLiteral("makeNewBudget:"), false));
    EXPECT_TRUE(controller->validateAction(QStringLiteral("makeNewReport:"), false));
    // An account's register prints; content that cannot print leaves Print off.
    EXPECT_TRUE(controller->validateAction(QStringLiteral("printDocument:"), false));
    // Headings and fixed entries offer no editor.
    controller->mainSourceListController()->selectManagedItem(QStringLiteral("Categories"));
    EXPECT_FALSE(controller->validateAction(QStringLiteral("showAccountEditor:"), false));
    EXPECT_FALSE(controller->validateAction(QStringLiteral("printDocument:"), false));
}

TEST_F(MainWindowFixture, TheEditorOfTheChosenRowOpensAttachedOneAtATimeAndClosesWhenTheRowChanges)
{
    controller->selectPrimaryAccount(checking);
    ASSERT_TRUE(controller->validateAction(QStringLiteral("showAccountEditor:"), false));
    controller->performAction(QStringLiteral("showAccountEditor:"), nullptr);
    // Kept to compare with the editor after the second call, which must give back the same one.
    QVTMainSourceListItemEditorWindowController *editor = controller->mainSourceListController()->currentEditorController();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitFor([&] { return editor->isWindowVisible(); }));
    saveScreenshot(window, QStringLiteral("main-window-account-editor"));
    controller->performAction(QStringLiteral("showAccountEditor:"), nullptr);
    EXPECT_EQ(controller->mainSourceListController()->currentEditorController(), editor) << "one at a time";

    // Another row: nothing was edited, so the editor closes without a question.
    controller->selectPrimaryAccount(savings);
    // The editor closes in the event loop, so the test waits for the controller to have none
    // before it checks the selection.
    ASSERT_TRUE(waitFor([&] { return !controller->mainSourceListController()->currentEditorController(); }));
    EXPECT_EQ(controller->selectedAccount(), savings);
}

// Runs the group sheet from its action to its OK button and follows the new group into the
// selection.
TEST_F(MainWindowFixture, ANewGroupMadeInItsSheetIsSelected)
{
    ASSERT_TRUE(controller->validateAction(QStringLiteral("makeNewAccountGroup:"), false));
    controller->performAction(QStringLiteral("makeNewAccountGroup:"), nullptr);
    // The sheet is found among the window's children because it was made with that window as its
    // parent.
    NewAccountGroupController *sheet = window->findChild<NewAccountGroupController *>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Retirement"));
    // Set before the click, since the sheet deletes itself after it has finished and the plain
    // pointer may then dangle.
    QPointer<NewAccountGroupController> watched(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    // The group is selected after the list reloads, not within the click, so the test waits for
    // it.
    ASSERT_TRUE(waitFor([&] { return controller->selectedAccount() && controller->selectedAccount()->name() == QStringLiteral("Retirement"); }));
    EXPECT_TRUE(waitFor([&] { return watched.isNull(); })) << "the sheet goes once it ended";
}

// Makes the save after a new account fail and checks that the error is shown once while the
// account is still selected.
TEST_F(MainWindowFixture, TheSimpleNewAccountSheetPresentsAFailedSaveAndSelectsTheAccount)
{
    QVTAccountsPackage *package = document->accountsPackage();
    Error error;
    ASSERT_TRUE(package->insertNewCategory(QStringLiteral("Food"), nullptr, &error));
    // Saved first under its own name; the later rename to Food gives two categories with the same
    // name and the same null parent.
    QVTCategory *clash = package->insertNewCategory(QStringLiteral("Dining"), nullptr, &error);
    ASSERT_TRUE(clash);
    ASSERT_TRUE(document->saveDocument(&error));
    // A rename left unsaved makes the document's next save fail.
    clash->setName(QStringLiteral("Food"));

    auto *sheet = new NewAccountController(document->sharedAccountsPackage(), window);
    // Called directly because the makeNewAccount: action opens the assistant and not this simple
    // sheet.
    qvtRunNewItemSheet(controller, sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Cash Box"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    // The scripted interaction collects presented errors in a list, so no alert blocks the test.
    ASSERT_TRUE(waitFor([&] { return !interaction.errors.empty(); }));
    // One account leads to one attempt to save, so exactly one error is expected.
    EXPECT_EQ(interaction.errors.size(), 1u);
    EXPECT_TRUE(waitFor([&] {
        return controller->selectedAccount() && controller->selectedAccount()->name() == QStringLiteral("Cash Box");
    })) << "the account stays made and is selected";
}

TEST_F(MainWindowFixture, BalanceAdjustmentIsForTheSelectedAccountAndTaxCodesOpenOnce)
{
    // Categories is a fixed entry and not an account, so the balance action has nothing to work
    // on.
    controller->mainSourceListController()->selectManagedItem(QStringLiteral("Categories"));
    EXPECT_FALSE(document->validateAction(QStringLiteral("adjustBalance:"), false)) << "no selected account";
    controller->selectPrimaryAccount(checking);
    // Set directly to give the sheet a known total; both balance fields are expected to start from
    // this 100.
    checking->setDecimalValue(QStringLiteral("totalBalance"), Decimal::fromString(u"100"));
    ASSERT_TRUE(document->validateAction(QStringLiteral("adjustBalance:"), false));
    AdjustBalanceController *sheet = document->adjustBalance();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->content().value(QStringLiteral("account")).value<QVTPrimaryAccount *>(), checking);
    EXPECT_EQ(sheet->content().value(QStringLiteral("currentBalance")).value<Decimal>(), Decimal(100));
    EXPECT_EQ(sheet->content().value(QStringLiteral("newBalance")).value<Decimal>(), Decimal(100));
    // Ended before the second call, which has to run the same sheet again.
    sheet->endSheet(0);
    // The sheet is kept per document, so the second call returns the same pointer and not merely
    // an equal sheet.
    EXPECT_EQ(document->adjustBalance(), sheet) << "kept from its first use";
    sheet->endSheet(0);

    TaxItemsController *taxes = document->showTaxItemsWindow();
    ASSERT_TRUE(taxes);
    EXPECT_TRUE(taxes->isVisible());
    // Asked for again while still open: the same window comes back.
    EXPECT_EQ(document->showTaxItemsWindow(), taxes);
    EXPECT_GT(taxes->treeWidget()->topLevelItemCount(), 0);
    taxes->close();
}

// Goes through the account manager from its rows and switch to what is saved when it ends.
TEST_F(MainWindowFixture, TheAccountManagerListsTopLevelRowsAndItsSwitchSetsBothSettings)
{
    ASSERT_TRUE(document->validateAction(QStringLiteral("showAccountManagerWindow:"), false));
    Error error;
    // Savings moves into Family and so leaves the top level; only Family and Checking are expected
    // in the list.
    ASSERT_TRUE(savings->moveToGroupAccount(group, 0, &error));
    checking->setDecimalValue(QStringLiteral("totalBalance"), Decimal::fromString(u"42"));
    // Takes the display currency away, so that the group has no currency to show its balance in.
    document->accountsPackage()->setDisplayCurrency(nullptr);
    QVTAccountManagerWindowController *sheet = document->showAccountManagerWindow();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    // Groups first, then accounts without a group.
    ASSERT_EQ(sheet->listedAccounts(), (QList<QVTPrimaryAccount *>{group, checking}));
    ASSERT_EQ(document->accountsPackage()->displayCurrency(), nullptr);
    EXPECT_EQ(sheet->table()->item(0, 2)->text(), QString()) << "no display currency: an empty group balance";
    // Column 2 holds the balance. Only the digits are looked for, as the currency sign and
    // separators depend on formatting.
    EXPECT_TRUE(sheet->table()->item(1, 2)->text().contains(QStringLiteral("42"))) << sheet->table()->item(1, 2)->text().toStdString();

    // A document without the setting: the switch starts off; on sets both settings.
    EXPECT_FALSE(sheet->hiddenAccountsSwitch()->isChecked());
    // One click has to set two separate settings, the one for calculations and the one for smart
    // accounts, which start out unset.
    QTest::mouseClick(sheet->hiddenAccountsSwitch(), Qt::LeftButton);
    EXPECT_TRUE(document->accountsPackage()->useHiddenAccountsInCalculations());
    EXPECT_TRUE(document->accountsPackage()->smartAccountUseHiddenAccounts());
    // The Hidden box hides the account at once.
    sheet->table()->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(checking->isHidden());
    saveScreenshot(sheet, QStringLiteral("account-manager-sheet"));

    QPointer<QVTAccountManagerWindowController> watched(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("doneButton")), Qt::LeftButton);
    // The package is saved when the sheet ends, so the edited state and the reopened document are
    // checked only after the sheet has gone.
    ASSERT_TRUE(waitFor([&] { return watched.isNull(); }));
    EXPECT_FALSE(document->isDocumentEdited()) << "saved when the sheet ended";
    closeAndReopen();
    EXPECT_TRUE(document->accountsPackage()->useHiddenAccountsInCalculations());
    // Found by name in the reopened document, which shows that the hidden mark was written and not
    // just held in memory.
    EXPECT_TRUE(document->accountsPackage()->primaryAccountForName(QStringLiteral("Checking"))->isHidden());
}

// Reports in the window: a report's row shows its report view, and a new
// report made with the assistant shows in the reports section.
TEST_F(MainWindowFixture, AReportsRowShowsItsReportView)
{
    QVTReport *report = insertSavedNetWorthReport(QStringLiteral("My Worth"), nullptr);
    ASSERT_NE(report, nullptr);
    QVTReportViewController *content = showReport(report);
    ASSERT_NE(content, nullptr);
    ASSERT_NE(content->representedObject(), nullptr);
    // The IDs are compared and not the pointers, so the check holds even if the view works on its
    // own copy of the report.
    EXPECT_EQ(content->representedObject()->uniqueID(), report->uniqueID());
    EXPECT_EQ(content->windowTitleDisplayName(), QStringLiteral("My Worth"));
    EXPECT_TRUE(controller->validateAction(QStringLiteral("printDocument:"), false));
}

// The whole road of a report: its row, the scratch pad, the data class of
// its type loading through the event loop, and its pages on screen.
TEST_F(MainWindowFixture, ANetWorthReportIsLaidOutOnPages)
{
    QVTReport *report = insertSavedNetWorthReport(QStringLiteral("Worth"), eur);
    ASSERT_NE(report, nullptr);
    QVTReportViewController *content = showReport(report);
    ASSERT_NE(content, nullptr);
    auto *pages = qobject_cast<QVTReportMultiPageView *>(content->reportView());
    ASSERT_NE(pages, nullptr) << "the report is shown on the paged view";
    // The report's data loads through the event loop, so the pages are empty at first and the test
    // waits for the first laid-out piece.
    EXPECT_TRUE(waitFor([&] { return !pages->pages().pieces.empty(); })) << "the report's regions are laid out";
    EXPECT_GT(pages->numberOfPages(), 0);
    saveScreenshot(window, QStringLiteral("report-view-net-worth"));
}

// A transaction clicked in a report's list opens in its account's register,
// in a window of its own.
TEST_F(MainWindowFixture, ATransactionClickedInAReportOpensItsRegister)
{
    // Noon UTC keeps the transaction on 2 March in time zones less than twelve hours away.
    QVTLineItem *line = checking->insertNewTransaction(QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc()));
    line->transaction()->beginEditing();
    line->setTransactionAmount(mirvo::Decimal(42));
    line->transaction()->endEditing();
    Error error;
    ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
    QTest::qWait(10);

    // A data source that hands the table one fixed line, so the click is tested without loading a
    // report.
    struct OneLine : QVTLineItemTableDataSource
    {
        QList<QVTLineItem *> lines;
        QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &) override { return lines; }
    } source;
    source.lines = {line};
    QVTLineItemTableData list;
    list.setDataSource(&source);
    QVTReportTable table(QStringLiteral("transaction_table"));
    table.setDataSource(&list);
    // The table answers clicks through the handlers that qvtRegisterReportFeatures installed, so
    // those must be registered before this test runs.
    ASSERT_TRUE(list.respondsToDidClickOnActiveColumn());
    // The window is passed as the clicked view; the handler casts it to a widget and opens the
    // register starting from there.
    list.reportTableDidClickOnActiveColumn(table, 0, 0, controller->window());

    QVTChildAccountWindowController *child = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The child window may appear only after some turns of the event loop, so each try
        // searches the controllers afresh.
        for (QVTWindowController *windowController : document->windowControllers())
            if (auto *c = qobject_cast<QVTChildAccountWindowController *>(windowController))
                child = c;
        return child != nullptr;
    }));
    EXPECT_EQ(child->contentIdentifier(), checking->uniqueID());
}

// Compares two report types, one with an editor and one without, by selecting their rows in turn.
TEST_F(MainWindowFixture, AReportsRowOpensTheEditorOfItsTypeAndABudgetSummaryHasNone)
{
    QVTAccountsPackage *package = document->accountsPackage();
    auto *reports = QVTAccountsPackageReports::reportsFeaturePackage(*package);
    QVTReport *worth = reports->insertNewReportName(QStringLiteral("Worth"), 3, nullptr);
    // Type 7 is the budget summary, the type without an editor; type 3 above is net worth, which
    // has one.
    QVTReport *budget = reports->insertNewReportName(QStringLiteral("Budget"), 7, nullptr);
    worth->setSemanticDateOption(12);
    budget->setSemanticDateOption(12);
    Error error;
    ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
    QTest::qWait(10);

    controller->selectReport(budget);
    QTest::qWait(10);
    EXPECT_FALSE(controller->validateAction(QStringLiteral("showAccountEditor:"), false));
    controller->selectReport(worth);
    QTest::qWait(10);
    ASSERT_TRUE(controller->validateAction(QStringLiteral("showAccountEditor:"), false));
    controller->mainSourceListController()->showAccountEditor();
    // The cast also proves that the editor is the one for net worth and not a general one.
    auto *editor = dynamic_cast<QVTNetWorthReportEditorWindowController *>(
        controller->mainSourceListController()->currentEditorController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->report(), worth);
    editor->cancel();
    QTest::qWait(10);
    // After cancel the source list must let go of the editor, or the next one could not open.
    EXPECT_EQ(controller->mainSourceListController()->currentEditorController(), nullptr);
}

// --- the summary pane under the source list -------------------------------------------

TEST_F(MainWindowFixture, TheSummaryPaneShowsTheTotalsAndItsButtonsOpenTheSchedules)
{
    QVTAccountsPackage *package = document->accountsPackage();
    package->setDisplayCurrency(eur);
    auto *templates = dynamic_cast<QVTTransactionTemplateFeaturePackage *>(package->transactionTemplateFeaturePackage());
    ASSERT_TRUE(templates);
    // The template and its schedule stand for a payment not yet made. Only the deposit is in the
    // register, so the total must be 750; counting the rent would give 750 - 900 = -150.
    QVTTransactionTemplate *rent = templates->insertNewTemplateForMatch(nullptr);
    rent->setTitle(QStringLiteral("Landlord"));
    rent->setAmount(Decimal(-900));
    QVTScheduleMatchTemplate *schedule = templates->insertNewScheduleMatchTemplate(checking);
    schedule->setTransactionTemplate(rent);
    schedule->setNextDate(QDateTime(QDate(2031, 7, 1), QTime(12, 0)));
    QVTLineItem *deposit = checking->insertNewTransaction(QDateTime(QDate(2025, 1, 2), QTime(12, 0)));
    deposit->setTransactionAmount(Decimal(750));
    Error error;
    ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();

    auto *pane = dynamic_cast<QVTMainAuxiliaryViewController *>(controller->auxiliaryPane());
    ASSERT_TRUE(pane) << "the feature's pane is under the source list";
    QVTMainSummaryAuxiliaryViewController *summary = pane->summaryViewController();
    ASSERT_TRUE(summary);
    // Balances are calculated in the background. Waiting for the total as well as for no
    // outstanding calculations keeps the test from reading a sum that is still changing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return summary->totalAssets() == Decimal(750) && summary->oustandingCalcluations() == 0; },
                                30000));
    // The expected text comes from the currency's own formatter, so the check does not depend on
    // how the amount is written.
    EXPECT_EQ(summary->sumTotalField()->text(), eur->currencyFormatter().stringFromNumber(Decimal(750)));
    // isVisibleTo asks whether the button itself is hidden within its view, whether or not the
    // view is on screen.
    ASSERT_TRUE(summary->scheduledTranButton(0)->isVisibleTo(summary->view()));
    EXPECT_TRUE(summary->scheduledTranTextField(0)->text().contains(QStringLiteral("Landlord")));

    // The click runs the displayer given to the pane, which selects Scheduled Transactions and
    // then the template.
    summary->scheduledTranButton(0)->click();
    auto *schedules = dynamic_cast<QVTTransactionTemplateViewController *>(controller->currentViewController());
    ASSERT_TRUE(schedules) << "the scheduled transactions are shown";
    ASSERT_TRUE(schedules->templateView());
    // Exactly the rent template is selected, so the button led to its own schedule and not just to
    // the list.
    EXPECT_EQ(schedules->templateView()->table().rows().selectedTemplates(), QList<QVTTransactionTemplate *>{rent});

    // The window lets go of the document: the pane does too.
    controller->setAccountsPackage(nullptr);
    EXPECT_EQ(pane->accountsPackage(), nullptr);
}

// Budgets in the window: a budget's row shows its budget view, selected
// after it was made.
TEST_F(MainWindowFixture, ABudgetsRowShowsItsBudgetView)
{
    Error error;
    QVTAccountsPackage *package = document->accountsPackage();
    QVTBudget *budget = QVTAccountsPackageBudget::budgetFeaturePackage(*package)
                            ->insertNewBudgetWithName(QStringLiteral("Home"), eur, QVTFCalendarIntervalMonth, QDateTime(), &error);
    ASSERT_NE(budget, nullptr);
    // Saved before it is selected, so that the source list has a row for the budget.
    ASSERT_TRUE(package->save(&error));
    controller->selectBudget(budget);
    QTest::qWait(10);
    auto *content = dynamic_cast<QVTBudgetContentViewController *>(controller->currentViewController());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->representedObject(), budget);
    EXPECT_EQ(content->windowTitleDisplayName(), QStringLiteral("Home"));
    EXPECT_NE(qobject_cast<QVTBudgetViewController *>(content->view()), nullptr);
    // A budget can also open in a window of its own, which takes a second controller.
    EXPECT_NE(content->viewControllerForChildWindow(), nullptr);

    // The row's editor is the budget editor.
    QVTMainSourceList *list = controller->mainSourceListController();
    // Checks the editor factory that qvtRegisterBudgetFeatures gave the source list, through the
    // row that is selected.
    ASSERT_TRUE(list->canShowAccountEditor());
    list->showAccountEditor();
    EXPECT_NE(dynamic_cast<QVTBudgetEditorWindowController *>(list->currentEditorController()), nullptr);
    if (list->currentEditorController())
        list->currentEditorController()->cancel();

    // Printing draws the budget report's pages.
    EXPECT_TRUE(controller->validateAction(QStringLiteral("printDocument:"), false));
    auto *budgetView = qobject_cast<QVTBudgetViewController *>(content->view());
    // The budget report loads its data in the background; printing before it is done could miss
    // figures. The wait gives up after 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!budgetView->budgetReportViewController()->reportCoordinator().loadingData(), 20000);
    // Declared before the writer and so destroyed after it: the PDF is closed before its folder is
    // removed.
    QTemporaryDir folder;
    QPdfWriter pdf(folder.filePath(QStringLiteral("budget.pdf")));
    const std::unique_ptr<QVTPrintOperation> print = content->printOperationWithSettings({}, &error);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->runOnDevice(pdf, &error)) << error.localizedDescription().toStdString();
    // Read after the run, and at least one page is asked for, because the exact number depends on
    // the layout.
    EXPECT_GE(print->pageCount(), 1);
}
