// The reconcile aspect and the new-statement sheet on real documents: the
// statement list, the lock, ticks and the figures, adding and deleting
// statements, with every saved change read back from the file.
#include "LedgerTestSupport.h"

#include "DocumentTestSupport.h"

#include "QVTAccountViewController.h"
#include "QVTLineItemFeatureDisplay.h"
#include "QVTNewStatementWindowController.h"
#include "QVTReconcileTransactionTableViewController.h"
#include "QVTStatementGradientScrollView.h"
#include "QVTStatementListModel.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionReconcileViewController.h"
#include "store/UndoManager.h"
#include "primary/QVTCurrency.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorTextFieldCell.h"
#include "QVTTransactionTableHeaderView.h"
#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableView.h"

#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTStatement.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Comparing as sets leaves the order out of the expectation, for tests that care only about which
// line items a statement holds. Duplicates collapse too, so this form cannot show a line item
// listed twice.
QSet<QVTLineItem *> asSet(const QList<QVTLineItem *> &lineItems)
{
    return QSet<QVTLineItem *>(lineItems.cbegin(), lineItems.cend());
}

// What the document on disk holds about a statement: its line items' ids,
// or nullopt when there is no such statement.
std::optional<QStringList> storedStatementLineItems(const QString &path, const QString &uniqueID)
{
    // A second package is read from the file, so the answer comes from disk and not from the
    // objects the test holds in memory. Unsaved changes do not show up here.
    auto package = makeDocumentPackage();
    mirvo::Error error;
    if (!package->readFromURL(path, std::nullopt, &error))
        return std::nullopt;
    // The statement is looked up by its id because the caller's pointer belongs to another
    // context; the id is what the two have in common.
    const QList<mirvo::ManagedObject *> found = package->managedObjectContext()->executeFetchRequest(
        mirvo::FetchRequest(QStringLiteral("Statement"), mirvo::Predicate::parse(QStringLiteral("uniqueID == %@"), {uniqueID})),
        nullptr);
    // Two statements with one id count as a failure as well, not just none at all.
    if (found.size() != 1)
        return std::nullopt;
    // Ids are handed out instead of line items, since the objects belong to the local package,
    // which goes away when the function returns.
    QStringList ids;
    for (QVTLineItem *lineItem : dynamic_cast<QVTStatement *>(found.first())->lineItems())
        ids.append(lineItem->uniqueID());
    // Sorted the same way as in idsOf, so that the two lists can be compared with plain equality
    // whatever order the statement gives its line items in.
    ids.sort();
    return ids;
}

// The expected side of a comparison with storedStatementLineItems: the caller may name the line
// items in any order, because both sides are sorted by id.
QStringList idsOf(QList<QVTLineItem *> lineItems)
{
    QStringList ids;
    for (const QVTLineItem *lineItem : lineItems)
        ids.append(lineItem->uniqueID());
    ids.sort();
    return ids;
}

} // namespace

// The fixture books five line items in Checking and two statements. By date the account runs -7,
// -12, 988, 938, 918. January holds oldest and balances; March holds pay and rent and is 20 short
// of balancing, which is exactly lunch; stray and lunch belong to no statement. Most expectations
// below are worked out from these figures, so a changed amount or date here moves many of them.
class ReconcileViewTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        QVTLineItemFeatureDisplay::registerDisplayKeys();
        ASSERT_TRUE(m_defaultsDir.isValid());
        // The settings live in a temporary directory, so a test neither reads nor changes the
        // user's own, and each test starts without stored options.
        defaults = std::make_unique<mirvo::UserDefaults>(m_defaultsDir.filePath(QStringLiteral("defaults.ini")));
        checking = account(QStringLiteral("Checking"));
        oldest = book(checking, dayAt(2024, 1, 10), "-7");
        // Dated between the two statement periods, so it falls in neither. Its -5 still counts in
        // the account and explains why March opens at -12 while January closes at -7.
        stray = book(checking, dayAt(2024, 2, 20), "-5");
        pay = book(checking, dayAt(2024, 3, 1), "1000");
        rent = book(checking, dayAt(2024, 3, 5), "-50");
        lunch = book(checking, dayAt(2024, 3, 9), "-20");
        // Stray and lunch are left uncleared, so tests can tell the cleared flag apart from
        // belonging to a statement.
        for (QVTLineItem *lineItem : {oldest, pay, rent})
            lineItem->setCleared(true);
        pay->transaction()->setTitle(QStringLiteral("Salary"));
        rent->transaction()->setTitle(QStringLiteral("Rent"));
        lunch->transaction()->setTitle(QStringLiteral("Lunch"));
        stray->transaction()->setTitle(QStringLiteral("Bakery"));
        january = package->insertNewStatementForAccount(checking, midnight(2024, 1, 1), midnight(2024, 1, 31));
        january->setBeginningBalance(D("0"));
        // Opens at 0, closes at -7 and holds the one line item of -7, so the difference is 0.
        january->setEndingBalance(D("-7"));
        oldest->setStatement(january);
        march = package->insertNewStatementForAccount(checking, midnight(2024, 3, 1), midnight(2024, 3, 31));
        // March goes from -12 to 918, a change of 930, but pay and rent add up to 950. The
        // difference is therefore 930 - 950 = -20 until lunch joins.
        march->setBeginningBalance(D("-12"));
        march->setEndingBalance(D("918"));
        pay->setStatement(march);
        rent->setStatement(march);
        mirvo::Error error;
        // Saving here puts the starting state on disk and leaves no pending changes, so a later
        // check of hasChanges or of the file speaks about the test's own steps.
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        reconcile.setUserDefaults(defaults.get());
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, so the window would go before the controller
        // whose view it is the parent of. Releasing the views first avoids that.
        reconcile.releaseViews();
        // Objects given to deleteLater wait for an event loop, and none is running at this point.
        // Sending the deferred deletes by hand removes them while the fixture's data still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Fills the controller first and asks for its view afterwards, then waits until the window is
    // on screen so that clicks and item positions mean something. An ASSERT in a helper like this
    // one ends the helper, not the calling test.
    void show(QVTPrimaryAccount *account)
    {
        reconcile.setRepresentedObject(package.get());
        reconcile.setPrimaryAccount(account);
        // The whole account is passed in, in register order; which of these line items get listed
        // is left to the controller, depending on lock and selected statement.
        reconcile.setVisibleLineItems(account->orderedLineItems());
        window.resize(980, 520);
        reconcile.view()->setParent(&window);
        reconcile.view()->setGeometry(window.rect());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A click on the statement's item in the list, as a person chooses it.
    void clickStatement(QVTStatement *statement)
    {
        QVTStatementGradientScrollView *list = reconcile.collectionView();
        auto *model = static_cast<QVTStatementListModel *>(list->model());
        // The row is looked up in the model instead of being fixed, since the list is sorted and
        // its order changes as statements are added.
        const QModelIndex index = model->index(model->rowOf(statement));
        ASSERT_TRUE(index.isValid());
        // Item views lay out lazily. Forcing the layout makes visualRect give the item's present
        // place, or the click could land on another row or on none.
        list->doItemsLayout();
        // The click goes to the viewport because that is the widget that receives an item view's
        // mouse events, and visualRect is given in its coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        ASSERT_EQ(reconcile.selectedStatement(), statement);
    }

    QVTReconcileTransactionTableViewController *table() { return reconcile.transactionsTableViewController(); }

    // The account view's own reconcile aspect, shown in `host`, as the
    // main window shows it.
    void showReconcileAspect(QVTAccountViewController &accountView, QWidget &host,
                             QVTTransactionReconcileViewController **aspect)
    {
        // The package is set before the aspect is chosen, and the aspect is then fetched from the
        // account view, so the caller works on the controller the account view itself made
        // current.
        accountView.setAccountsPackage(package);
        accountView.setAspect(QVTAccountViewController::ReconcileAspect);
        *aspect = dynamic_cast<QVTTransactionReconcileViewController *>(accountView.currentViewController());
        // The result goes out through a pointer because ASSERT macros need a function returning
        // void. Callers wrap the call in ASSERT_NO_FATAL_FAILURE, so they stop here instead of
        // using a null aspect.
        ASSERT_TRUE(*aspect);
        host.resize(980, 520);
        accountView.view()->setParent(&host);
        accountView.view()->setGeometry(host.rect());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Midnight starting the day in the document's calendar, plus some hours.
    QDateTime midnight(int year, int month, int day, int hours = 0)
    {
        // Built with the package's own calendar, because statement dates are compared exactly; a
        // QDateTime in the machine's local zone could name another moment. With hours = 23 the
        // result is late on the same day.
        mirvo::DateComponents parts;
        parts.year = year;
        parts.month = month;
        parts.day = day;
        parts.hour = hours;
        return package->packageCalendar().dateFromComponents(parts);
    }

    // A click on the row's tick box.
    void tick(QVTLineItem *lineItem)
    {
        // A line item the table does not list has no row, so it must be among the arranged line
        // items before it can be ticked.
        const int row = table()->tableRowForLineItem(lineItem);
        ASSERT_GE(row, 0);
        QAbstractItemModel *model = table()->lineItemTableView()->model();
        // The value passed is Qt::Checked whatever the row shows now. The call stands for a click,
        // not for a wanted state: on pay, which is already ticked, the test below expects it to
        // take the tick away.
        ASSERT_TRUE(model->setData(model->index(row, QVTTransactionTableModel::SelectionColumn), Qt::Checked,
                                   Qt::CheckStateRole));
    }

    QMessageBox *deleteAlert()
    {
        // A box that was answered and hidden counts as none, so a test cannot mistake an earlier
        // question for a new one.
        QMessageBox *box = reconcile.deleteAlert();
        return box && box->isVisible() ? box : nullptr;
    }

    void answer(QMessageBox *box, const QString &title)
    {
        ASSERT_TRUE(box);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == title) {
                // Returns right after the click, as the answer may dispose of the box and its
                // buttons. The events are run first so that whatever the answer queued has
                // happened when the test goes on.
                button->click();
                QCoreApplication::processEvents();
                return;
            }
        }
        FAIL() << "no button " << title.toStdString();
    }

    ScriptedInteraction interaction;
    // Declared before the controller, which is given a plain pointer to it, so it is destroyed
    // after the controller.
    std::unique_ptr<mirvo::UserDefaults> defaults;
    QVTPrimaryAccount *checking = nullptr;
    QVTLineItem *oldest = nullptr, *stray = nullptr, *pay = nullptr, *rent = nullptr, *lunch = nullptr;
    QVTStatement *january = nullptr, *march = nullptr;
    QVTTransactionReconcileViewController reconcile;
    QWidget window;

private:
    QTemporaryDir m_defaultsDir;
};

TEST_F(ReconcileViewTest, StartsLockedWithoutAStatementAndListsNewestFirst)
{
    show(checking);
    EXPECT_TRUE(reconcile.locked());
    EXPECT_EQ(reconcile.selectedStatement(), nullptr);
    EXPECT_TRUE(table()->arrangedLineItems().isEmpty());
    EXPECT_EQ(table()->transactionTableViewStyle(), 0);
    // The editor never asks before an edit here.
    QVTTransactionEditorController *editor = table()->transactionEditorController();
    EXPECT_FALSE(editor->warnBeforeEditingAll());
    EXPECT_FALSE(editor->warnBeforeEditingCleared());
    EXPECT_FALSE(editor->warnBeforeEditingReconciled());
    auto *model = static_cast<QVTStatementListModel *>(reconcile.collectionView()->model());
    // January was inserted first, so this order comes from sorting by date and not from insertion.
    EXPECT_EQ(model->arrangedStatements(), (QList<QVTStatement *>{march, january}));
    EXPECT_TRUE(reconcile.collectionView()->displayInfo().isEmpty());
}

TEST_F(ReconcileViewTest, ALockedStatementShowsOnlyItsOwnLineItemsTicked)
{
    show(checking);
    clickStatement(march);
    EXPECT_TRUE(reconcile.locked());
    // Lunch lies inside March's dates but was not put in the statement, so it is missing here: a
    // locked view goes by membership, not by period.
    EXPECT_EQ(table()->arrangedLineItems(), (QList<QVTLineItem *>{pay, rent}));
    EXPECT_EQ(table()->selectionLineItems(), (QSet<QVTLineItem *>{pay, rent}));
    EXPECT_EQ(table()->reconcileStatement(), march);
    // Stray and lunch have no statement either, but the locked view does not list them and so does
    // not count them.
    EXPECT_EQ(reconcile.unreconciledField()->text(), QStringLiteral("0 unreconciled"));
    EXPECT_EQ(reconcile.reconciledField()->text(), QStringLiteral("2 reconciled"));
    const QVTFNumberFormatter &money = usd->currencyFormatter();
    EXPECT_EQ(reconcile.openBalanceTextField()->text(), money.stringFromNumber(D("-12")));
    EXPECT_EQ(reconcile.closeBalanceTextField()->text(), money.stringFromNumber(D("918")));
    // 918 - (-12) - (1000 - 50)
    EXPECT_EQ(reconcile.differenceField()->text(), money.stringFromNumber(D("-20")));

    // Another statement: its own line items, still locked.
    clickStatement(january);
    EXPECT_EQ(table()->arrangedLineItems(), (QList<QVTLineItem *>{oldest}));
    EXPECT_TRUE(reconcile.locked());
}

TEST_F(ReconcileViewTest, UnlockedTicksMoveLineItemsInAndOutOfTheStatement)
{
    show(checking);
    clickStatement(march);
    reconcile.lockButton()->click();
    ASSERT_FALSE(reconcile.locked());
    EXPECT_EQ(table()->transactionTableViewStyle(), 1);
    // Every line item without a statement, whatever its date or cleared
    // state, with the statement's own; January's stays out.
    EXPECT_EQ(table()->arrangedLineItems(), (QList<QVTLineItem *>{stray, pay, rent, lunch}));
    // The two are stray and lunch, now that the unlocked table lists them beside the statement's
    // own.
    EXPECT_EQ(reconcile.unreconciledField()->text(), QStringLiteral("2 unreconciled"));

    tick(lunch);
    EXPECT_EQ(lunch->statement(), march);
    EXPECT_EQ(reconcile.reconciledField()->text(), QStringLiteral("3 reconciled"));
    EXPECT_EQ(reconcile.unreconciledField()->text(), QStringLiteral("1 unreconciled"));
    // With lunch the line items come to 1000 - 50 - 20 = 930, the same as 918 - (-12), so nothing
    // is left over.
    EXPECT_EQ(march->difference(), D("0"));
    EXPECT_TRUE(march->balanced());
    EXPECT_EQ(reconcile.differenceField()->text(), usd->currencyFormatter().stringFromNumber(D("0")));
    // The cleared flag is not the tick's business.
    EXPECT_FALSE(lunch->cleared().value_or(false));

    tick(pay);
    EXPECT_EQ(pay->statement(), nullptr);
    EXPECT_EQ(reconcile.reconciledField()->text(), QStringLiteral("2 reconciled"));
    EXPECT_EQ(reconcile.unreconciledField()->text(), QStringLiteral("2 unreconciled"));
    // Without pay the statement holds -50 and -20. 918 - (-12) - (-70) gives 1000, the amount of
    // pay itself.
    EXPECT_EQ(march->difference(), D("1000"));
    // The unticked line item stays listed until the next rebuild.
    EXPECT_TRUE(table()->arrangedLineItems().contains(pay));

    // The ticks live in the document.
    mirvo::Error error;
    // The read-back sees only what is in the file, so the package is saved before the comparison.
    ASSERT_TRUE(package->save(&error));
    EXPECT_EQ(storedStatementLineItems(documentPath(), march->uniqueID()), idsOf({rent, lunch}));
}

TEST_F(ReconcileViewTest, ATickWhileLockedIsTakenBackWithABeep)
{
    show(checking);
    clickStatement(march);
    // A tick reaching the view while locked, as the table reports it.
    table()->setSelectionLineItems({pay, rent, stray});
    // The controller is told directly, after the selection was changed by hand, because the lock
    // is meant to stop such a tick earlier. It has to restore the table's selection as well as
    // leave the statement alone.
    reconcile.transactionTableViewControllerDidAddSelectionLineItems(table(), {stray});
    EXPECT_EQ(interaction.beeps, 1);
    EXPECT_EQ(stray->statement(), nullptr);
    EXPECT_EQ(table()->selectionLineItems(), (QSet<QVTLineItem *>{pay, rent}));

    table()->setSelectionLineItems({pay});
    // The same for a tick taken away: rent must stay in March and come back into the selection,
    // with a second beep.
    reconcile.transactionTableViewControllerDidRemoveSelectionLineItems(table(), {rent});
    EXPECT_EQ(interaction.beeps, 2);
    EXPECT_EQ(rent->statement(), march);
    EXPECT_EQ(table()->selectionLineItems(), (QSet<QVTLineItem *>{pay, rent}));
}

TEST_F(ReconcileViewTest, UnlockedWithoutAStatementATickIsTakenBack)
{
    show(checking);
    reconcile.setLocked(false);
    // With no statement selected there are no line items of its own to add, which leaves the two
    // that belong to no statement at all.
    EXPECT_EQ(table()->arrangedLineItems(), (QList<QVTLineItem *>{stray, lunch}));
    tick(stray);
    // There is no statement the tick could put the line item into, so it is refused as it is under
    // the lock.
    EXPECT_EQ(interaction.beeps, 1);
    EXPECT_EQ(stray->statement(), nullptr);
    EXPECT_TRUE(table()->selectionLineItems().isEmpty());
}

TEST_F(ReconcileViewTest, AnAccountWithoutStatementsAsksForOne)
{
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    // Booked 23 hours after the midnight that the sheet takes as end date. Comparing with that
    // moment alone would leave it out, so this line item checks that the whole last day counts.
    QVTLineItem *interest = book(savings, midnight(2024, 3, 31, 23), "4");
    interest->setCleared(true);
    // Inside the period but not cleared, so its flag alone is what keeps it out of the new
    // statement.
    QVTLineItem *pending = book(savings, dayAt(2024, 3, 20), "9");
    show(savings);
    EXPECT_EQ(reconcile.collectionView()->displayInfo(),
              QStringLiteral("Click the + button to the right to add a statement"));
    QApplication::processEvents();
    // The message is drawn in its blue over the grey.
    const QImage shown = reconcile.collectionView()->viewport()->grab().toImage();
    bool blue = false;
    for (int y = 0; y < shown.height() && !blue; ++y)
        for (int x = 0; x < shown.width() && !blue; ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Grey has about equal parts of red, green and blue and so cannot pass, however bright
            // it is. One pixel that does is enough, and both loops then stop.
            blue = c.blue() > 150 && c.red() < 90 && c.green() < 90;
        }
    EXPECT_TRUE(blue);

    reconcile.addButton()->click();
    QVTNewStatementWindowController *sheet = reconcile.newStatementSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &window);
    // A period of our choosing (the proposal follows the clock).
    sheet->setStartDate(midnight(2024, 3, 1));
    sheet->setEndDate(midnight(2024, 3, 31));
    // 13 is 4 + 9, the sum of both line items, yet the statement takes just the cleared 4. The
    // ending balance typed here does not influence what gets picked.
    sheet->endBalanceField()->setText(QStringLiteral("13"));
    saveScreenshot(sheet, QStringLiteral("new-statement"));
    sheet->okButton()->click();
    QCoreApplication::processEvents();

    // An ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(reconcile.statements().size(), 1);
    QVTStatement *made = reconcile.statements().first();
    EXPECT_EQ(reconcile.selectedStatement(), made);
    EXPECT_FALSE(reconcile.locked());
    EXPECT_EQ(table()->transactionTableViewStyle(), 1);
    EXPECT_TRUE(reconcile.collectionView()->displayInfo().isEmpty());
    // The registered option: the cleared line items of the period, the end date's included.
    EXPECT_EQ(asSet(made->lineItems()), (QSet<QVTLineItem *>{interest}));
    // The new statement leaves the view unlocked, so pending is offered as well, without a tick.
    EXPECT_EQ(table()->arrangedLineItems(), (QList<QVTLineItem *>{pending, interest}));
    EXPECT_EQ(table()->selectionLineItems(), (QSet<QVTLineItem *>{interest}));
    EXPECT_EQ(made->endingBalance(), std::optional<mirvo::Decimal>(D("13")));
    EXPECT_EQ(made->beginningBalance(), std::optional<mirvo::Decimal>(D("0")));
    // Saved at once.
    EXPECT_EQ(storedStatementLineItems(documentPath(), made->uniqueID()), idsOf({interest}));
}

TEST_F(ReconcileViewTest, TheSheetProposesThePeriodAfterTheLastStatement)
{
    show(checking);
    reconcile.addButton()->click();
    QVTNewStatementWindowController *sheet = reconcile.newStatementSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->startDate(), midnight(2024, 4, 1));
    // The period is a calendar month and not a fixed number of days: March has 31, and the
    // proposal still ends on April 30.
    EXPECT_EQ(sheet->endDate(), midnight(2024, 4, 30));
    // March closes at 918, so the next statement opens there. The closing field starts with the
    // same figure until a person types another.
    EXPECT_EQ(sheet->startBalance(), std::optional<mirvo::Decimal>(D("918")));
    const QVTFNumberFormatter &money = usd->currencyFormatter();
    EXPECT_EQ(sheet->startBalanceField()->text(), money.stringFromNumber(D("918")));
    EXPECT_EQ(sheet->endBalanceField()->text(), money.stringFromNumber(D("918")));
    EXPECT_EQ(sheet->startDateControl()->date(), QDate(2024, 4, 1));
    EXPECT_EQ(sheet->endDateControl()->date(), QDate(2024, 4, 30));
    sheet->cancelButton()->click();
}

TEST_F(ReconcileViewTest, ABalanceTheFormatterRefusesKeepsTheSheetOpen)
{
    show(checking);
    reconcile.addButton()->click();
    QVTNewStatementWindowController *sheet = reconcile.newStatementSheet();
    ASSERT_TRUE(sheet);
    // Text that is no number at all. The sheet must stay open with nothing created, so the person
    // can correct the entry.
    sheet->endBalanceField()->setText(QStringLiteral("#?!"));
    sheet->okButton()->click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->createdStatement(), nullptr);
    EXPECT_EQ(reconcile.statements().size(), 2);
    EXPECT_EQ(interaction.beeps, 1);

    // Empty fields are no balances: zero in the statement.
    sheet->startBalanceField()->clear();
    sheet->endBalanceField()->clear();
    sheet->okButton()->click();
    // The same sheet is confirmed a second time, which shows that the refused attempt left it
    // usable and added nothing: two statements before, three now.
    ASSERT_EQ(reconcile.statements().size(), 3);
    QVTStatement *made = reconcile.selectedStatement();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->beginningBalance(), std::optional<mirvo::Decimal>(D("0")));
    EXPECT_EQ(made->endingBalance(), std::optional<mirvo::Decimal>(D("0")));
}

TEST_F(ReconcileViewTest, ThePopulateOptionChoosesWhatANewStatementTakes)
{
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    QVTLineItem *clearedItem = book(savings, dayAt(2024, 5, 2), "4");
    clearedItem->setCleared(true);
    QVTLineItem *unclearedItem = book(savings, dayAt(2024, 5, 3), "9");
    show(savings);
    const QString key = QStringLiteral("PopulateNewStatementOption");
    // Each pair is an option and what it should take: 0 nothing, 1 the cleared line items, 2
    // cleared and uncleared alike. The 5 is none of these and is expected to act like 1.
    const std::pair<qint64, QSet<QVTLineItem *>> cases[] = {
        {0, {}}, {2, {clearedItem, unclearedItem}}, {1, {clearedItem}}, {5, {clearedItem}}};
    for (const auto &[option, expected] : cases) {
        // Names the option in any failure message, since the four cases share the same lines.
        SCOPED_TRACE(option);
        defaults->setInteger(option, key);
        reconcile.addButton()->click();
        QVTNewStatementWindowController *sheet = reconcile.newStatementSheet();
        ASSERT_TRUE(sheet);
        // Both line items lie inside this period, so the option alone decides between them.
        sheet->setStartDate(midnight(2024, 5, 1));
        sheet->setEndDate(midnight(2024, 5, 31));
        sheet->okButton()->click();
        QCoreApplication::processEvents();
        QVTStatement *made = reconcile.selectedStatement();
        ASSERT_TRUE(made);
        EXPECT_EQ(asSet(made->lineItems()), expected);
        // Frees the line items for the next case. After option 2 both would otherwise still belong
        // to a statement when option 1 is tried.
        ASSERT_TRUE(package->deleteStatement(made));
        // The deletion went to the package and past the view, so the account is set again to start
        // the next case from its present statements.
        reconcile.setPrimaryAccount(savings);
    }
}

TEST_F(ReconcileViewTest, CancelSavesThePackageAndMakesNoStatement)
{
    show(checking);
    // A change made elsewhere and not saved yet.
    lunch->setMemo(QStringLiteral("with the team"));
    reconcile.addButton()->click();
    ASSERT_TRUE(reconcile.newStatementSheet());
    reconcile.newStatementSheet()->cancelButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(reconcile.statements().size(), 2);
    // The context is counted besides the view's list, so a statement inserted for the sheet and
    // then left behind would be noticed.
    EXPECT_EQ(context->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("Statement")), nullptr), 2);
    // The memo set above was pending, so a context without changes means that cancelling saved it.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(reconcile.locked());
    EXPECT_EQ(reconcile.selectedStatement(), nullptr);
}

TEST_F(ReconcileViewTest, DeletingAStatementAsksAndUnreconcilesItsLineItems)
{
    show(checking);
    clickStatement(march);
    // The view is still locked here: the lock holds back ticks, but not the question about
    // deleting.
    reconcile.deleteButton()->click();
    QMessageBox *box = deleteAlert();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Are you sure you want to delete the selected statement?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("This action won't delete any transactions."));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    answer(box, QStringLiteral("Cancel"));
    EXPECT_EQ(pay->statement(), march);
    EXPECT_EQ(reconcile.statements().size(), 2);

    // Unlocked before the second try, so that the table can list the freed line items afterwards;
    // locked and without a statement it would show none.
    reconcile.setLocked(false);
    reconcile.deleteButton()->click();
    answer(deleteAlert(), QStringLiteral("Delete"));
    EXPECT_EQ(reconcile.statements(), (QList<QVTStatement *>{january}));
    EXPECT_EQ(reconcile.selectedStatement(), nullptr);
    EXPECT_EQ(pay->statement(), nullptr);
    EXPECT_EQ(rent->statement(), nullptr);
    EXPECT_FALSE(pay->isDeleted());
    // Unlocked, they are offered again at once, among the unreconciled.
    EXPECT_EQ(table()->arrangedLineItems(), (QList<QVTLineItem *>{stray, pay, rent, lunch}));
    // Nothing is saved by the deletion itself.
    const QString id = march->uniqueID();
    EXPECT_TRUE(storedStatementLineItems(documentPath(), id).has_value());
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    EXPECT_FALSE(storedStatementLineItems(documentPath(), id).has_value());
}

TEST_F(ReconcileViewTest, SmartAndGroupAccountsGetNoStatements)
{
    QVTPrimaryAccount *smart = account(QStringLiteral("Everything"), 5);
    show(smart);
    reconcile.addButton()->click();
    EXPECT_EQ(reconcile.newStatementSheet(), nullptr);
    reconcile.deleteButton()->click();
    EXPECT_EQ(deleteAlert(), nullptr);
    // One beep for each of the two refused buttons.
    EXPECT_EQ(interaction.beeps, 2);
}

TEST_F(ReconcileViewTest, AnEditWithAStatementSelectedIsSaved)
{
    show(checking);
    clickStatement(march);
    rent->setMemo(QStringLiteral("April too"));
    // The memo alone leaves the context with changes. This is the report the table makes after an
    // edit, and the controller answers it by saving.
    reconcile.transactionTableViewControllerDidEditLineItem(table(), rent);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ReconcileViewTest, TheAccountViewShowsReconciliationAsItsThirdAspect)
{
    QVTAccountViewController accountView(checking);
    QWidget host;
    QVTTransactionReconcileViewController *aspect = nullptr;
    ASSERT_NO_FATAL_FAILURE(showReconcileAspect(accountView, host, &aspect));
    aspect->setSelectedStatement(march);
    aspect->setLocked(false);
    QVTTransactionTableViewController *aspectTable = aspect->transactionsTableViewController();
    const int row = aspectTable->tableRowForLineItem(lunch);
    ASSERT_GE(row, 0);
    QAbstractItemModel *model = aspectTable->lineItemTableView()->model();
    model->setData(model->index(row, QVTTransactionTableModel::SelectionColumn), Qt::Checked, Qt::CheckStateRole);
    // The account view refills its aspect after the change; the figures hold.
    QCoreApplication::processEvents();
    EXPECT_EQ(aspect->selectedStatement(), march);
    EXPECT_EQ(aspect->reconciledField()->text(), QStringLiteral("3 reconciled"));
    EXPECT_EQ(aspect->unreconciledField()->text(), QStringLiteral("1 unreconciled"));
    EXPECT_EQ(aspect->lineItemsForPrintedTransactionList(), (QList<QVTLineItem *>{stray, pay, rent, lunch}));
    accountView.releaseViews();
}

TEST_F(ReconcileViewTest, AStatementMadeElsewhereCanBeChosen)
{
    show(checking);
    // Inserted straight into the package, so the view has not been told of it. Selecting it has to
    // bring it into the list too.
    QVTStatement *april = package->insertNewStatementForAccount(checking, midnight(2024, 4, 1), midnight(2024, 4, 30));
    reconcile.setSelectedStatement(april);
    EXPECT_EQ(reconcile.selectedStatement(), april);
    auto *model = static_cast<QVTStatementListModel *>(reconcile.collectionView()->model());
    EXPECT_EQ(model->arrangedStatements(), (QList<QVTStatement *>{april, march, january}));
    // Row 0 because April is the newest. With nothing selected, value(0) gives an invalid index
    // whose row is -1, so the check fails instead of crashing.
    EXPECT_EQ(reconcile.collectionView()->selectionModel()->selectedIndexes().value(0).row(), 0);
}

// The lock control shows the view's state whichever road changed it: the
// control itself, or a new statement, which unlocks.
TEST_F(ReconcileViewTest, TheLockControlAlwaysShowsTheViewsState)
{
    show(checking);
    QAbstractButton *lock = reconcile.lockButton();
    // Compares three things that could drift apart: the controller's state, the button's checked
    // state and its wording.
    auto shows = [&](bool locked) {
        EXPECT_EQ(reconcile.locked(), locked);
        EXPECT_EQ(lock->isChecked(), locked);
        EXPECT_EQ(lock->text(), locked ? QStringLiteral("Locked") : QStringLiteral("Unlocked"));
    };
    shows(true);
    clickStatement(march);
    reconcile.addButton()->click();
    QVTNewStatementWindowController *sheet = reconcile.newStatementSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    sheet->setStartDate(midnight(2024, 4, 1));
    sheet->setEndDate(midnight(2024, 4, 30));
    sheet->okButton()->click();
    QCoreApplication::processEvents();
    // The new statement takes over the selection from March, and with it the view becomes unlocked
    // without the lock button being touched.
    ASSERT_NE(reconcile.selectedStatement(), march);
    shows(false);
    // Locking asks nothing, whatever the difference: it only stops ticks.
    lock->click();
    shows(true);
    EXPECT_EQ(interaction.beeps, 0);
    lock->click();
    shows(false);
}

// A click on a row's tick box that the row is not selected for selects it
// (the editor opens over it, tick box and all) and unticks it; what the
// row then shows is unticked, and the next click ticks it again.
TEST_F(ReconcileViewTest, AClickOnATickBoxShowsTheTickItsLineItemHas)
{
    show(checking);
    clickStatement(march);
    reconcile.lockButton()->click();
    ASSERT_FALSE(reconcile.locked());
    QVTTransactionTableView *rows = table()->lineItemTableView();
    // Worked out anew at each call, since the row and its place may change once the editor opens.
    auto tickBoxOf = [&](QVTLineItem *lineItem) {
        rows->doItemsLayout();
        const QModelIndex cell =
            rows->model()->index(table()->tableRowForLineItem(lineItem), QVTTransactionTableModel::SelectionColumn);
        return rows->visualRect(cell).center();
    };
    // What a person sees at the row's tick box: the editor's box while the
    // editor lies over the row, else the row's own.
    auto shownTicked = [&](QVTLineItem *lineItem) -> std::optional<bool> {
        const QPoint at = tickBoxOf(lineItem);
        QWidget *top = rows->viewport()->childAt(at);
        if (auto *box = qobject_cast<QCheckBox *>(top))
            return box->isChecked();
        // Some other widget covers the box, so a person sees no tick box there. The empty result
        // equals neither true nor false, and the comparison fails instead of trusting the row
        // hidden below.
        if (top && top != rows->viewport())
            return std::nullopt;
        return rows->model()->index(table()->tableRowForLineItem(lineItem), QVTTransactionTableModel::SelectionColumn)
                   .data(Qt::CheckStateRole)
                   .toInt()
            == Qt::Checked;
    };
    ASSERT_EQ(shownTicked(rent), std::optional<bool>(true));

    // The point is kept for both clicks, as a person would click twice without moving the mouse.
    const QPoint at = tickBoxOf(rent);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(rent->statement(), nullptr);
    EXPECT_EQ(shownTicked(rent), std::optional<bool>(false)) << "drawn as it is";
    EXPECT_EQ(reconcile.reconciledField()->text(), QStringLiteral("1 reconciled"));

    QWidget *under = rows->viewport()->childAt(at);
    // QTest delivers the event to the widget it is given and does not look for one lying on top.
    // The editor may now cover the row, so the widget under the point is found first and the point
    // is mapped into its coordinates.
    QTest::mouseClick(under ? under : rows->viewport(), Qt::LeftButton, {},
                      under ? under->mapFrom(rows->viewport(), at) : at);
    QCoreApplication::processEvents();
    EXPECT_EQ(rent->statement(), march) << "the next click ticks it again";
    EXPECT_EQ(shownTicked(rent), std::optional<bool>(true));
    EXPECT_EQ(reconcile.reconciledField()->text(), QStringLiteral("2 reconciled"));
    EXPECT_EQ(interaction.beeps, 0);
}

// The register of the reconcile view heads its running balance "Balance",
// as the account view shows it.
TEST_F(ReconcileViewTest, TheRunningBalanceColumnIsHeadedBalance)
{
    QVTAccountViewController accountView(checking);
    QWidget host;
    QVTTransactionReconcileViewController *aspect = nullptr;
    ASSERT_NO_FATAL_FAILURE(showReconcileAspect(accountView, host, &aspect));
    aspect->setSelectedStatement(march);
    aspect->lockButton()->click();
    QVTTransactionTableHeaderView *header = aspect->transactionsTableViewController()->headerView();
    ASSERT_TRUE(header);
    QStringList titles;
    // The headings are taken from the plan the header draws by, so this checks the words it would
    // show and not merely the model's column names.
    for (const QVTTransactionTableHeaderSegment &segment : header->headerCell().drawPlan(header->headerCellFrame()))
        titles.append(segment.title);
    EXPECT_TRUE(titles.contains(QStringLiteral("Balance"))) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("Account"))) << titles.join(QLatin1Char('|')).toStdString();
    accountView.releaseViews();
}

// An amount changed in the reconcile view's editor and then undone: every
// later row's running balance comes back, as the document read back sums it.
TEST_F(ReconcileViewTest, UndoOfAnEditBringsEveryLaterRunningBalanceBack)
{
    QVTAccountViewController accountView(checking);
    QWidget host;
    QVTTransactionReconcileViewController *aspect = nullptr;
    ASSERT_NO_FATAL_FAILURE(showReconcileAspect(accountView, host, &aspect));
    aspect->setSelectedStatement(march);
    aspect->setLocked(false);
    QVTTransactionTableViewController *rows = aspect->transactionsTableViewController();
    ASSERT_EQ(rows->arrangedLineItems(), (QList<QVTLineItem *>{stray, pay, rent, lunch}));

    // The running balances the document on disk gives, in register order.
    auto storedBalances = [&]() {
        mirvo::Error error;
        EXPECT_TRUE(package->save(&error));
        auto stored = makeDocumentPackage();
        EXPECT_TRUE(stored->readFromURL(documentPath(), std::nullopt, &error));
        QVTPrimaryAccount *account = stored->primaryAccountForId(checking->uniqueID());
        QMap<QString, mirvo::Decimal> balances;
        mirvo::Decimal sum(0);
        // Goes through the whole account, oldest included, although the table does not list it;
        // leaving it out would put every sum 7 too high.
        for (QVTLineItem *lineItem : account->orderedLineItems()) {
            sum = sum.add(lineItem->accountAmount(), QVTCurrency::decimalBehavior());
            balances.insert(lineItem->uniqueID(), sum);
        }
        return balances;
    };
    auto shownBalances = [&]() {
        // A line item without a running balance gets 999999, a figure none of the sums here
        // reaches, so a missing balance shows up as a mismatch.
        QMap<QString, mirvo::Decimal> balances;
        for (QVTLineItem *lineItem : rows->arrangedLineItems())
            balances.insert(lineItem->uniqueID(), lineItem->runningBalance().value_or(mirvo::Decimal(999999)));
        return balances;
    };
    const QMap<QString, mirvo::Decimal> before = storedBalances();
    ASSERT_EQ(before.value(lunch->uniqueID()), D("918"));

    // The bakery's 5.00 becomes 27.74, typed into the editor and saved with Return.
    ASSERT_TRUE(aspect->beginEditingLineItem(stray, false));
    QVTTransactionEditorFrameView *editor = rows->transactionEditorController()->view();
    editor->debitField()->setFocus();
    // Selected first so that the typed digits replace the old amount and are not added to it.
    editor->debitField()->selectAll();
    QTest::keyClicks(editor->debitField(), QStringLiteral("27.74"));
    QTest::keyClick(editor->debitField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Typed without a sign in the debit field, the amount comes out negative in the account.
    ASSERT_EQ(stray->accountAmount(), D("-27.74"));
    // Stray fell by 22.74, from -5 to -27.74, and the later rows follow: 918 - 22.74 = 895.26.
    EXPECT_EQ(lunch->runningBalance(), std::optional<mirvo::Decimal>(D("895.26")));

    // Edit > Undo, as a later command of the person.
    QCoreApplication::processEvents();
    mirvo::UndoManager *undo = context->undoManager();
    ASSERT_TRUE(undo && undo->canUndo());
    // Undo as often as it takes the amount back (the editor names its step
    // apart from the change itself).
    for (int step = 0; step < 3 && undo->canUndo() && stray->accountAmount() != D("-5"); ++step) {
        undo->undo();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(stray->accountAmount(), D("-5"));
    const QMap<QString, mirvo::Decimal> after = storedBalances();
    EXPECT_EQ(after, before);
    // The stored map has five entries, the table four rows. Cutting it down to the listed line
    // items lets the two maps be compared whole.
    QMap<QString, mirvo::Decimal> offered;
    for (QVTLineItem *lineItem : rows->arrangedLineItems())
        offered.insert(lineItem->uniqueID(), after.value(lineItem->uniqueID()));
    EXPECT_EQ(shownBalances(), offered);
    EXPECT_EQ(lunch->runningBalance(), std::optional<mirvo::Decimal>(D("918")));
    // Stray is in no statement, so neither the edit nor the undo should move March's difference
    // from its -20.
    EXPECT_EQ(aspect->differenceField()->text(), usd->currencyFormatter().stringFromNumber(D("-20")));
    // The host is declared after the account view and is destroyed first, so the views are
    // released before their parent goes.
    accountView.releaseViews();
}

TEST_F(ReconcileViewTest, Screenshot)
{
    show(checking);
    clickStatement(march);
    reconcile.setLocked(false);
    // With lunch ticked the picture shows a balanced statement, with stray left as the one
    // unreconciled row.
    tick(lunch);
    QApplication::processEvents();
    saveScreenshot(&window, QStringLiteral("reconcile"));
    EXPECT_EQ(lunch->statement(), march);
}
