// The budget windows on real widgets (offscreen) over a real saved
// document: the view's three tabs, a real drag payload dropped onto an
// envelope and the move-cash sheet it opens, removal asked first, the fill
// sheet refusing to make money, the new envelope sheet and the envelope
// editor. Each window is kept as a screenshot.
#include "LedgerTestSupport.h"
#include "BudgetDragSupport.h"

#include "QVTBudgetCashFlowTransactionWindowController.h"
#include "QVTBudgetEditorWindowController.h"
#include "QVTBudgetItemEditorWindowController.h"
#include "QVTBudgetItemMoveCashWindowController.h"
#include "QVTBudgetReportViewController.h"
#include "QVTBudgetViewController.h"
#include "QVTBudgetEnvelopeItemView.h"
#include "QVTNewBudgetItemWindowController.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "QVTReportCoordinator.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportTableView.h"
#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"
#include "collection/QVTMCollectionView.h"
#include "popup/QVTMPopupWindow.h"
#include "store/FetchRequest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace mirvo;
using Grid = QVTBudgetViewSession::Grid;

namespace {

// Renders the widget into a pixmap and writes it as a PNG named after `name`. MIRVO_SCREENSHOT_DIR
// has to be a string literal, since it is joined to the neighbouring literal at compile time.
void keep(QWidget &widget, const char *name)
{
    // Saving a pixmap does not create missing directories, so the directory is made first; mkpath
    // also succeeds when it already exists.
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    widget.grab().save(QStringLiteral(MIRVO_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name)));
}

// Gives each test a freshly saved monthly budget seen in the middle of May 2025. Cash held then is
// Salary 100, Food 28 (40 less the 12 spent), Fuel 10 and Rent 0; Travel is a category without an
// envelope. The amounts expected in the tests follow from these figures, so changing one here
// changes many of them.
class BudgetWidgetsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the lines below would go on with a document that was not set up.
        ASSERT_FALSE(HasFatalFailure());
        checking = account(QStringLiteral("Checking"));
        Error error;
        // The budget starts on 1 January with monthly periods, so cash carries through several
        // months before the May that the tests look at.
        budget = QVTAccountsPackageBudget::budgetFeaturePackage(*package)
                     ->insertNewBudgetWithName(QStringLiteral("Home"), usd, QVTFCalendarIntervalMonth, at(2025, 1, 1), &error);
        ASSERT_NE(budget, nullptr);
        budget->currentSnapShot()->setSourceAccounts({checking});
        // Arguments are the name, whether it is an expense, the budgeted payment and the cash
        // already held. Food and Fuel need nothing but hold cash, while Rent needs 50 and holds
        // none, which gives the move and fill tests both givers and a taker.
        envelope("Salary", false, "1000", "100");
        envelope("Food", true, "0", "40");
        envelope("Fuel", true, "0", "10");
        envelope("Rent", true, "50", "0");
        // Travel is marked as an expense but gets no envelope, so the expense lists start with
        // three rows and the new envelope sheet still has a category to offer.
        category(QStringLiteral("Travel"))->setDebit(true);
        // Spends 12 from Checking on Food in May. April therefore shows Food with 40 and May with
        // 28.
        book(checking, at(2025, 5, 3), "-12", food);
        // Saved before the view is built, so that a later hasChanges() tells whether a window left
        // its own work unsaved.
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        view = std::make_unique<QVTBudgetViewController>(*budget);
        // Pins the session's idea of now to noon on 15 May 2025, which keeps the period shown and
        // the dates of moves the same on any day the tests run. The goBy(0) that follows comes
        // after the clock is set, and the tests then expect May to be showing.
        view->session().budgetController().setClock([this] { return at(2025, 5, 15, 12); });
        view->session().goBy(0);
        view->resize(900, 640);
        // Child widgets report isVisible() as false while their window is hidden, so the
        // visibility checks and simulated clicks need the view shown.
        view->show();
    }
    void TearDown() override
    {
        // The view was built on *budget, so it is destroyed first, before the base class takes
        // down the document behind it. Resetting is harmless when SetUp stopped before making a
        // view.
        view.reset();
        LedgerTest::TearDown();
    }

    QDateTime at(int year, int month, int day, int hour = 0) const
    {
        // Uses the package calendar's time zone, not the machine's, so that midnight here can be
        // compared with period boundaries such as the last second of April.
        return QDateTime(QDate(year, month, day), QTime(hour, 0), package->packageCalendar().timeZone());
    }
    // Creates a category together with its envelope in the current snapshot. Amounts are passed as
    // text and turned into decimals by D, so sums like 2600.01 can be compared exactly.
    void envelope(const char *name, bool expense, const char *payment, const char *held)
    {
        QVTCategory *on = category(QString::fromLatin1(name));
        on->setDebit(expense);
        // Food's category is remembered because SetUp books the May spending against it after the
        // envelopes are made.
        if (QByteArray(name) == "Food")
            food = on;
        // Passing true makes the item when the account has none yet; passing false, as other tests
        // do, just looks it up and gives null if there is none.
        QVTBudgetItem *item = budget->currentSnapShot()->budgetItemForAccount(on, true);
        item->setPaymentAmount(D(payment));
        // Cash held is stored with the opposite sign: an opening balance of -40 reads as an ending
        // cash balance of 40.
        item->setOpeningBalance(-D(held));
    }
    // Looks the controller up anew on every call, so a test sees the state after the latest
    // refresh. Rows are in name order: Food 0, Fuel 1, Rent 2. An envelope that sorts earlier
    // shifts them, and `row` must be within the list.
    QVTBudgetItemController *expenseEnvelope(int row) { return view->session().arrangedObjects(Grid::Expense).at(row); }
    // Counts the cash flow transactions in the context. Tests use it to prove that a refused sheet
    // recorded nothing and that an accepted one recorded exactly one, however many envelopes took
    // part.
    qsizetype moves() const
    {
        return context->countForFetchRequest(FetchRequest(QStringLiteral("BudgetCashFlowTransaction")), nullptr);
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;
    QVTBudget *budget = nullptr;
    std::unique_ptr<QVTBudgetViewController> view;
};

TEST_F(BudgetWidgetsTest, TheViewShowsListsEnvelopesAndTheReport)
{
    EXPECT_EQ(view->visibleBudgetPeriodString(), QStringLiteral("May 2025"));
    view->tabView()->setCurrentIndex(0);
    QTableWidget *expenses = view->tableView(Grid::Expense);
    // Food, Fuel and Rent; Travel has no envelope and so no row.
    ASSERT_EQ(expenses->rowCount(), 3);
    EXPECT_EQ(expenses->item(0, 0)->text(), QStringLiteral("Food"));
    EXPECT_EQ(expenses->item(0, 2)->text(), usd->currencyFormatter().stringFromNumber(D("12")));
    // Filling belongs to the envelope tab, so its button is hidden here and appears once tab 1 is
    // chosen.
    EXPECT_FALSE(view->control(QStringLiteral("fillEnvelopesButton"))->isVisible());
    EXPECT_TRUE(view->control(QStringLiteral("addRemoveItemsControl"))->isVisible());
    keep(*view, "budget-lists");

    view->tabView()->setCurrentIndex(1);
    EXPECT_TRUE(view->control(QStringLiteral("fillEnvelopesButton"))->isVisible());
    EXPECT_EQ(view->itemsView(Grid::Expense)->count(), 3);
    EXPECT_EQ(view->itemsView(Grid::Income)->count(), 1);
    keep(*view, "budget-envelopes");

    view->tabView()->setCurrentIndex(2);
    EXPECT_TRUE(view->control(QStringLiteral("reportNavigationControl"))->isVisible());
    EXPECT_FALSE(view->control(QStringLiteral("addRemoveItemsControl"))->isVisible());
    QVTBudgetReportViewController *report = view->budgetReportViewController();
    // The report loads its data in the background. This macro keeps the event loop running until
    // it is done, which a plain check would not.
    QTRY_VERIFY_WITH_TIMEOUT(!report->reportCoordinator().loadingData(), 20000);
    report->pageView()->layoutIfNeeded();
    EXPECT_GE(report->pageView()->numberOfPages(), 1);
    report->setSizeToFit(true);
    EXPECT_EQ(report->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Fitting again must give the same scale. If the fitted width depended on the scale already in
    // force, the second call would drift away from this value.
    const double fitted = report->reportScale();
    report->setSizeToFit(true);
    EXPECT_DOUBLE_EQ(report->reportScale(), fitted);
    keep(*view, "budget-report");
    // Two saves in one turn reload the report once.
    QTRY_VERIFY_WITH_TIMEOUT(!report->reloadPending(), 20000);
    // Counts from the present value because the loading above has already caused reloads. The two
    // requests below arrive before the event loop runs again, so they must add one reload, not
    // two.
    const int reloads = report->reloadCount();
    report->reloadReportData();
    report->reloadReportData();
    QTRY_VERIFY_WITH_TIMEOUT(!report->reloadPending(), 20000);
    EXPECT_EQ(report->reloadCount(), reloads + 1);
    // The chosen tab is remembered in the package's settings under the budget's unique ID; 2 is
    // the report tab selected above.
    EXPECT_EQ(package->settingsObjectForKey(budget->uniqueID()).toInt(), 2);
    // The zoom preferences are shared with the report views: leave them as found.
    report->setSizeToFit(false);
    // Fitting is turned off first and then the plain scale of 1.0 is set, so that a later test
    // does not start with the zoom left by this one.
    report->setReportScale(1.0);
}

// An income envelope reads as income: what was received, positive, and
// what is still expected; all of it received leaves nothing remaining.
TEST_F(BudgetWidgetsTest, AnIncomeEnvelopeShowsWhatWasReceivedAndWhatIsStillExpected)
{
    QVTAccount *salary = package->accountForFullyQualifiedDisplayName(QStringLiteral("Salary"));
    ASSERT_NE(salary, nullptr);
    // Raises Salary's payment from 1000 to 2500. The false means that the envelope from SetUp must
    // already exist.
    budget->currentSnapShot()->budgetItemForAccount(salary, false)->setPaymentAmount(D("2500"));
    // Bookings add up from case to case, so each row's shown amount is a running total: 1000, then
    // 1000 + 1500 = 2500, then 2600.01. Remaining is 2500 less that total, which ends at -100.01,
    // so a surplus shows as negative and is not cut off at zero.
    const struct {
        const char *received;   // booked in May, as deposits into Checking
        const char *shownReceived;
        const char *remaining;
    } cases[] = {
        {nullptr, "0", "2500"},
        {"1000", "1000", "1500"},
        {"1500", "2500", "0"},      // the whole budget received
        {"100.01", "2600.01", "-100.01"},  // more than budgeted
    };
    view->tabView()->setCurrentIndex(0);
    for (const auto &c : cases) {
        // The first case has no booking and checks the untouched envelope: nothing received, all
        // 2500 still expected.
        if (c.received)
            book(checking, at(2025, 5, 10), c.received, salary);
        Error error;
        ASSERT_TRUE(package->save(&error));
        view->session().budgetItemsChanged();
        // budgetItemsChanged() may leave a refresh pending, so the table is read only after that
        // has finished; earlier it could still show the previous case.
        QTRY_VERIFY(!view->session().refreshPending());
        QTableWidget *income = view->tableView(Grid::Income);
        ASSERT_EQ(income->rowCount(), 1);
        EXPECT_EQ(income->horizontalHeaderItem(2)->text(), QStringLiteral("Received"));
        EXPECT_EQ(income->horizontalHeaderItem(3)->text(), QStringLiteral("Remaining"));
        EXPECT_EQ(income->item(0, 0)->text(), QStringLiteral("Salary"));
        EXPECT_EQ(income->item(0, 1)->text(), usd->currencyFormatter().stringFromNumber(D("2500")));
        EXPECT_EQ(income->item(0, 2)->text(), usd->currencyFormatter().stringFromNumber(D(c.shownReceived))) << c.shownReceived;
        EXPECT_EQ(income->item(0, 3)->text(), usd->currencyFormatter().stringFromNumber(D(c.remaining))) << c.shownReceived;
    }
    // The expense list keeps its own words.
    EXPECT_EQ(view->tableView(Grid::Expense)->horizontalHeaderItem(2)->text(), QStringLiteral("Spent"));
    keep(*view, "budget-lists-income");

    // The envelope editor lists the income as received.
    view->tabView()->setCurrentIndex(1);
    // Opens the editor for the one income envelope directly through its controller, without a
    // double click in the grid.
    view->showEditorForBudgetItem(view->session().arrangedObjects(Grid::Income).at(0));
    QVTBudgetItemEditorWindowController *editor = view->openEditor();
    ASSERT_NE(editor, nullptr);
    QStringList labels;
    // Collects the text of every label in the editor, so the check does not depend on where the
    // wording stands in the layout; a failure prints the whole list.
    for (const QLabel *label : editor->window()->findChildren<QLabel *>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(QStringLiteral("Received:"))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(labels.contains(QStringLiteral("Spent:")));
    // One line for each of the three deposits booked above; the case without a booking adds none.
    EXPECT_EQ(editor->lineItemsList()->count(), 3);
    QTest::mouseClick(editor->window()->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
}

TEST_F(BudgetWidgetsTest, TheReportTabGoesBackAndForwardOnlyWhereItsHistoryLeadsAndZooms)
{
    // The buttons are looked up by object name, so renaming them in the view makes these lookups
    // return null and the assertion below stop the test.
    auto *back = view->findChild<QToolButton *>(QStringLiteral("reportBackButton"));
    auto *forward = view->findChild<QToolButton *>(QStringLiteral("reportForwardButton"));
    ASSERT_TRUE(back && forward);
    QTabBar *tabs = view->tabView()->tabBar();
    // Clicks the tab itself instead of setting the index, so the switch to the report goes the way
    // a user's would.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QVTBudgetReportViewController *report = view->budgetReportViewController();
    QTRY_VERIFY_WITH_TIMEOUT(!report->reportCoordinator().loadingData(), 20000);
    report->pageView()->layoutIfNeeded();
    // A report just opened has one place in its history, so there is nowhere to go in either
    // direction.
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    // A click on Food's row opens its transactions; back and forward follow.
    const auto expenseTable = [report]() -> QVTReportTableView * {
        // Layout is brought up to date first so that the tables found have their present size and
        // visibility. The expense table is recognised by its three visible rows, one each for
        // Food, Fuel and Rent; another envelope in the fixture would break this match.
        report->pageView()->layoutIfNeeded();
        for (QVTReportTableView *table : report->pageView()->findChildren<QVTReportTableView *>())
            if (table->isVisible() && table->numRows() == 3)
                return table;
        // Null means the table is not there yet or has been replaced by another page; the wait
        // below tries again, and the click loop stops.
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!report->reloadPending() && expenseTable(), 10000);
    // From the last row up until a row takes the click.
    for (int y = expenseTable()->height() - 3; y > 0 && !back->isEnabled(); y -= 4) {
        // A click can replace the page and delete the table with it. The guarded pointer then
        // turns null instead of dangling, which is why it is tested again between the mouse move
        // and the click.
        QPointer<QVTReportTableView> table = expenseTable();
        if (!table)
            break;
        // The pointer is moved over the row before the press, as with a real mouse. Should the
        // move already change the page, the check that follows skips the click.
        QTest::mouseMove(table, QPoint(table->width() / 4, y));
        if (table)
            QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(table->width() / 4, y));
    }
    ASSERT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    // Back and forward are opposite ends of a two-step history: going back enables forward and
    // disables back, and going forward reverses that.
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    // Another month starts a new history.
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("nextBudgetPeriodButton")), Qt::LeftButton);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    // The zoom: a choice, a step larger and smaller, and fitting to the width.
    auto *zoom = view->findChild<QComboBox *>(QStringLiteral("reportScalePopUp"));
    auto *fit = view->findChild<QCheckBox *>(QStringLiteral("sizeToFitCheckBox"));
    ASSERT_TRUE(zoom && fit);
    // Starts from a known zoom, because the preference is shared and may hold any value.
    report->setSizeToFit(false);
    report->setReportScale(1.0);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("100 %"));
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("150 %")));
    // Setting a combo box's index from code does not emit activated, which Qt sends for a user's
    // choice. The signal is therefore emitted by hand to reach the view's handler.
    emit zoom->activated(zoom->currentIndex());
    EXPECT_DOUBLE_EQ(report->reportScale(), 1.5);
    // The buttons move along a list of fixed steps: from 1.5 one step in gives 2.0, and two steps
    // out give 1.5 and then 1.25.
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("zoomInButton")), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(report->reportScale(), 2.0);
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("zoomOutButton")), Qt::LeftButton);
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("zoomOutButton")), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(report->reportScale(), 1.25);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("125 %"));
    fit->click();
    EXPECT_TRUE(report->sizeToFit());
    // The fitted zoom shows in the pop-up; a choice there ends fitting.
    EXPECT_EQ(zoom->currentText(), QStringLiteral("%1 %").arg(qRound(report->reportScale() * 100)));
    // A picked percentage overrides fitting: the scale becomes 0.75, sizeToFit goes off and the
    // check box has to follow, although nobody clicked it.
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("75 %")));
    emit zoom->activated(zoom->currentIndex());
    EXPECT_FALSE(report->sizeToFit());
    EXPECT_FALSE(fit->isChecked());
    EXPECT_DOUBLE_EQ(report->reportScale(), 0.75);
    keep(*view, "budget-report-zoomed");
    // The zoom preferences are shared with the report views: leave them as found.
    report->setReportScale(1.0);
}

TEST_F(BudgetWidgetsTest, IncomeEnvelopesShowHowFullTheyAre)
{
    // Income's picture follows the cash it holds against what it expects:
    // none, a third, two thirds, more.
    const struct
    {
        const char *held;
        const char *picture;
        int coins;
    } cases[] = {{"0", "budget_no_income", 0}, {"100", "budget_income1", 1}, {"329", "budget_income1", 1},
                 {"330", "budget_income2", 2}, {"659", "budget_income2", 2}, {"660", "budget_income3", 3},
                 {"1500", "budget_income3", 3}};
    // Salary expects 1000, so the cases sit on both sides of the limits: 329 is still one coin and
    // 330 two, 659 is still two and 660 three. Holding more than expected, as with 1500, stays at
    // three.
    QVTBudgetItem *salary = view->session().arrangedObjects(Grid::Income).at(0)->budgetItem();
    view->tabView()->setCurrentIndex(1);
    for (const auto &c : cases) {
        salary->setOpeningBalance(-D(c.held));
        view->session().budgetItemsChanged();
        // Waits until the session reports the new balance, so the picture checked below belongs to
        // this case and not to the one before.
        QTRY_COMPARE_WITH_TIMEOUT(view->session().arrangedObjects(Grid::Income).at(0)->endingCashFlowBalance(), D(c.held), 5000);
        auto *item = view->itemsView(Grid::Income)->findChild<QVTBudgetEnvelopeItemView *>();
        // The item view is found again on each try, since a refresh may replace it and leave the
        // earlier pointer invalid. The null test comes first in the condition, so the picture name
        // is not read from a missing view.
        QTRY_VERIFY_WITH_TIMEOUT((item = view->itemsView(Grid::Income)->findChild<QVTBudgetEnvelopeItemView *>())
                                     && item->pictureName() == QLatin1String(c.picture),
                                 5000);
        // Turns the picture's name into what is to be drawn: how many coins, whether the envelope
        // is closed, and whether it is an income one. An income envelope is closed just when it
        // has no coins.
        const QVTBudgetEnvelopeItemView::Picture picture = QVTBudgetEnvelopeItemView::pictureForName(item->pictureName());
        EXPECT_EQ(picture.fullness, c.coins) << c.held;
        EXPECT_TRUE(picture.income) << c.held;
        EXPECT_EQ(picture.closed, c.coins == 0) << c.held;
        // The coins are drawn, as many as the picture says.
        const QImage drawn = item->grab().toImage();
        int gold = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                gold += drawn.pixelColor(x, y) == QColor(235, 195, 80) ? 1 : 0;
        // Looks for pixels of the exact coin colour. This tells an envelope with coins from an
        // empty one; the number of coins is checked through fullness above.
        EXPECT_EQ(gold > 0, c.coins > 0) << c.held;
    }
    keep(*view, "budget-income-envelope");
    // The expense pictures keep their notes.
    EXPECT_EQ(QVTBudgetEnvelopeItemView::pictureForName(QStringLiteral("budget_envelope_money2")),
              (QVTBudgetEnvelopeItemView::Picture{2, false, false}));
    // The fields are fullness, closed and income in that order, so this is an empty, closed
    // expense envelope.
    EXPECT_EQ(QVTBudgetEnvelopeItemView::pictureForName(QStringLiteral("budget_envelope_closed")),
              (QVTBudgetEnvelopeItemView::Picture{0, true, false}));
}

TEST_F(BudgetWidgetsTest, ADroppedPayloadOpensTheMoveSheetAndRecordsTheMove)
{
    view->tabView()->setCurrentIndex(1);
    QVTMCollectionView *grid = view->itemsView(Grid::Expense);
    grid->setSelectionIndexes({0, 1});
    QMimeData dragged;
    ASSERT_EQ(view->qvtmCollectionViewCanDragItemsAtIndexes(grid, {0, 1}, nullptr), true);
    // Rent holds no cash in May, so dragging it alone is refused, while Food and Fuel have
    // something to give.
    EXPECT_EQ(view->qvtmCollectionViewCanDragItemsAtIndexes(grid, {2}, nullptr), false);
    ASSERT_EQ(view->qvtmCollectionViewWriteItemsAtIndexes(grid, {0, 1}, &dragged), true);
    // The arguments are the target grid, the source grid and the index under the pointer. Index 0
    // of the same grid is Food, itself being dragged, and is refused; index 0 of the income grid
    // is another envelope and is allowed.
    EXPECT_EQ(view->validateDrop(grid, grid, 0), Qt::IgnoreAction);
    EXPECT_EQ(view->validateDrop(grid, grid, 2), Qt::CopyAction);
    EXPECT_EQ(view->validateDrop(view->itemsView(Grid::Income), grid, 0), Qt::CopyAction);

    QMimeData foreign;
    // The data carries the right type name but content that cannot be read as a drag. The drop
    // must be refused and no sheet opened, so checking the type alone is not enough.
    foreign.setData(QStringLiteral("kQVTBudgetPboardDataType"), QByteArray("not an archive"));
    EXPECT_FALSE(view->acceptDrop(grid, foreign, 2));
    EXPECT_EQ(view->openSheet(), nullptr);

    ASSERT_TRUE(view->acceptDrop(grid, dragged, 2));
    auto *sheet = qobject_cast<QVTBudgetItemMoveCashWindowController *>(view->openSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->sheet().title(), QStringLiteral("Move Cash To Envelope"));
    EXPECT_EQ(sheet->sheet().sourceDescription(), QStringLiteral("From: Food, Fuel"));
    // The sheet proposes everything the sources hold together: 28 from Food and 10 from Fuel.
    EXPECT_EQ(sheet->movedAmountTextField()->text(), usd->currencyFormatter().stringFromNumber(D("38")));
    keep(*sheet, "move-cash");
    sheet->movedAmountTextField()->setText(QStringLiteral("-5"));
    // A negative amount would turn the move around, so it is refused. The sheet stays open, and
    // the next amount is typed into the same one.
    sheet->ok();
    EXPECT_TRUE(sheet->errorText().contains(QStringLiteral("more than zero")));
    EXPECT_EQ(moves(), 0);
    // Food gives the 28 it holds, Fuel the rest.
    sheet->movedAmountTextField()->setText(QStringLiteral("30"));
    sheet->ok();
    // Two envelopes gave cash, yet it is recorded as one transaction. Sources are drained in
    // order: Food goes from 28 to 0, Fuel gives the remaining 2 and keeps 8.
    EXPECT_EQ(moves(), 1);
    EXPECT_EQ(expenseEnvelope(2)->endingCashFlowBalance(), D("30"));
    EXPECT_EQ(expenseEnvelope(0)->endingCashFlowBalance(), D("0"));
    EXPECT_EQ(expenseEnvelope(1)->endingCashFlowBalance(), D("8"));
}


TEST_F(BudgetWidgetsTest, AMoveOrAFillInAnotherMonthLandsInTheMonthShown)
{
    // Returns nothing because a fatal assertion inside a lambda needs a void return. It leaves
    // only the lambda, so each use is followed by a check of the month shown.
    const auto click = [this](const char *name) {
        auto *button = view->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    };
    // The fetch asks for no order, so the dates are sorted; the tests below can then rely on index
    // 0 being April's move and index 1 June's fill.
    const auto moveDates = [this] {
        QList<QDateTime> dates;
        for (ManagedObject *object : context->executeFetchRequest(FetchRequest(QStringLiteral("BudgetCashFlowTransaction")), nullptr))
            dates.append(static_cast<QVTBudgetCashFlowTransaction *>(object)->date());
        std::sort(dates.begin(), dates.end());
        return dates;
    };
    const auto held = [this](int row) { return expenseEnvelope(row)->endingCashFlowBalance(); };
    view->tabView()->setCurrentIndex(1);
    click("previousBudgetPeriodButton");
    ASSERT_EQ(view->visibleBudgetPeriodString(), QStringLiteral("April 2025"));
    // April: Food holds its 40, nothing spent yet.
    ASSERT_EQ(held(0), D("40"));
    // Carries Food onto Rent through real enter, move and drop events. Assertions inside the
    // helper end the helper alone, so the check for an open sheet below is what stops this test if
    // the drag failed.
    dragOnto(*view, Grid::Expense, 0, Grid::Expense, 2);
    auto *sheet = qobject_cast<QVTBudgetItemMoveCashWindowController *>(view->openSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->movedAmountTextField()->setText(QStringLiteral("30"));
    sheet->ok();
    ASSERT_EQ(moveDates().size(), 1);
    // The last moment of April, not the clock's 15 May.
    EXPECT_EQ(moveDates().at(0), at(2025, 5, 1).addSecs(-1));
    EXPECT_EQ(held(0), D("10"));
    EXPECT_EQ(held(2), D("30"));
    // May follows: Food spends 12 of its 10, Rent keeps the 30.
    click("nextBudgetPeriodButton");
    ASSERT_EQ(view->visibleBudgetPeriodString(), QStringLiteral("May 2025"));
    EXPECT_EQ(held(0), D("-2"));
    EXPECT_EQ(held(2), D("30"));

    // A fill while a month to come shows is dated at that month's start.
    click("nextBudgetPeriodButton");
    ASSERT_EQ(view->visibleBudgetPeriodString(), QStringLiteral("June 2025"));
    view->fillEnvelopes();
    auto *fill = qobject_cast<QVTBudgetCashFlowTransactionWindowController *>(view->openSheet());
    ASSERT_NE(fill, nullptr);
    QTableWidget *rows = fill->tableView();
    ASSERT_EQ(rows->rowCount(), 3);
    // The sheet starts with its own proposals, so every row is overwritten: Rent gets 20 and the
    // others 0, which keeps Food and Fuel from giving anything back.
    for (int row = 0; row < rows->rowCount(); ++row)
        rows->item(row, 1)->setText(rows->item(row, 0)->text() == QStringLiteral("Rent") ? QStringLiteral("20") : QStringLiteral("0"));
    fill->done();
    ASSERT_EQ(moveDates().size(), 2);
    EXPECT_EQ(moveDates().at(1), at(2025, 6, 1));
    // Rent carries 30 over from April's move and gains the 20 filled here.
    EXPECT_EQ(held(2), D("50"));
    // May does not see June's fill; April still sees its own move.
    click("previousBudgetPeriodButton");
    EXPECT_EQ(held(2), D("30"));
    click("previousBudgetPeriodButton");
    EXPECT_EQ(held(2), D("30"));
    EXPECT_EQ(held(0), D("10"));
}

TEST_F(BudgetWidgetsTest, AnOpenMoveSheetFollowsASaveAndRefusesOnceItsDestinationIsGone)
{
    view->tabView()->setCurrentIndex(1);
    QVTMCollectionView *grid = view->itemsView(Grid::Expense);
    QMimeData dragged;
    ASSERT_TRUE(view->qvtmCollectionViewWriteItemsAtIndexes(grid, {0, 1}, &dragged));
    // The same dragged data serves for both sheets in this test, each time dropping Food and Fuel
    // onto Rent. Null means that the drop was refused or that another kind of sheet opened.
    const auto openSheet = [&]() -> QVTBudgetItemMoveCashWindowController * {
        if (!view->acceptDrop(grid, dragged, 2))
            return nullptr;
        return qobject_cast<QVTBudgetItemMoveCashWindowController *>(view->openSheet());
    };
    // Saves and then waits for the refresh that the save sets off. The count is read before
    // saving, so a refresh that runs at once is not missed.
    const auto savedAndRefreshed = [this] {
        const int before = view->session().refreshCount();
        ASSERT_TRUE(package->save(nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(view->session().refreshCount() > before, 10000);
    };

    QVTBudgetItemMoveCashWindowController *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Fuel's cash changes elsewhere while the sheet is open: 28 + 2 remain.
    QVTBudgetItem *fuel = expenseEnvelope(1)->budgetItem();
    fuel->setOpeningBalance(-D("2"));
    savedAndRefreshed();
    sheet->movedAmountTextField()->setText(QStringLiteral("31"));
    sheet->ok();
    // The limit follows the cash held now, not the 38 there was when the sheet opened: 31 is
    // refused and the message names 30.
    EXPECT_TRUE(sheet->errorText().contains(usd->currencyFormatter().stringFromNumber(D("30")))) << sheet->errorText().toStdString();
    EXPECT_EQ(moves(), 0);
    sheet->movedAmountTextField()->setText(QStringLiteral("30"));
    sheet->ok();
    ASSERT_EQ(moves(), 1);
    EXPECT_EQ(expenseEnvelope(2)->endingCashFlowBalance(), D("30"));
    EXPECT_EQ(expenseEnvelope(1)->endingCashFlowBalance(), D("0"));

    // Rent deleted while a new sheet is open: only Cancel is left.
    fuel->setOpeningBalance(-D("20"));
    savedAndRefreshed();
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->movedAmountTextField()->setText(QStringLiteral("5"));
    context->deleteObject(expenseEnvelope(2)->budgetItem());
    savedAndRefreshed();
    EXPECT_FALSE(sheet->errorText().isEmpty());
    EXPECT_FALSE(sheet->movedAmountTextField()->isEnabled());
    // Rent's deletion took the moves into it along; nothing new is recorded.
    const qsizetype recorded = moves();
    sheet->ok();
    EXPECT_EQ(view->openSheet(), sheet);
    EXPECT_EQ(moves(), recorded);
    // The move of 2 out of Fuel went away with Rent, so Fuel is back at its full 20. It is still
    // row 1, as Rent stood after it.
    EXPECT_EQ(expenseEnvelope(1)->endingCashFlowBalance(), D("20"));
}

TEST_F(BudgetWidgetsTest, RemovalAsksFirstAndTakesEverySelectedEnvelope)
{
    // With nothing selected there is nothing to ask about, so no alert may open.
    view->removeBudgetItem();
    EXPECT_EQ(view->openSheet(), nullptr);
    view->tabView()->setCurrentIndex(0);
    view->tableView(Grid::Expense)->selectAll();
    view->removeBudgetItem();
    auto *alert = qobject_cast<QMessageBox *>(view->openSheet());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Are you sure you want to delete the selected budget items?"));
    // Finds the button by its caption, as a user would; nothing is removed until it is clicked.
    for (QAbstractButton *button : alert->buttons())
        if (button->text() == QStringLiteral("Delete"))
            button->click();
    EXPECT_EQ(view->tableView(Grid::Expense)->rowCount(), 0);
    EXPECT_EQ(view->tableView(Grid::Income)->rowCount(), 1);
    // The removal is saved along with the answer, and the income envelope is left alone.
    EXPECT_FALSE(context->hasChanges());
}

// An envelope chosen in a grid is drawn chosen, and a refresh after a save
// keeps that envelope chosen, not its place in the grid.
TEST_F(BudgetWidgetsTest, TheEnvelopeChosenInAGridIsShownAndKeptThroughARefresh)
{
    view->tabView()->setCurrentIndex(1);
    QVTMCollectionView *grid = view->itemsView(Grid::Expense);
    // Positions in the grid are known only after it has been laid out; clicking the centre of an
    // empty frame would miss the envelope.
    QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible() && !grid->qvtmFrameForItemAtIndex(2).isEmpty(), 5000);
    const auto itemView = [grid](qint64 index) { return qobject_cast<QVTBudgetEnvelopeItemView *>(grid->itemAtIndex(index)->view()); };
    ASSERT_NE(itemView(2), nullptr);
    // Taken before the click, so the pixel near the corner can be compared with the same one once
    // the envelope is chosen.
    const QImage plain = itemView(2)->grab().toImage();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->qvtmFrameForItemAtIndex(2).center().toPoint());
    EXPECT_TRUE(itemView(2)->selected());
    EXPECT_FALSE(itemView(1)->selected());
    EXPECT_NE(itemView(2)->grab().toImage().pixel(8, 8), plain.pixel(8, 8)) << "the choice is drawn";
    const QString chosen = expenseEnvelope(2)->accountDisplayName();
    keep(*view, "budget-envelope-chosen");

    // A new envelope that sorts first moves every row down by one.
    QVTCategory *first = category(QStringLiteral("AAA"));
    first->setDebit(true);
    budget->currentSnapShot()->budgetItemForAccount(first, true)->setPaymentAmount(D("1"));
    view->session().budgetItemsChanged();
    // Four envelopes now, with Rent moved from index 2 to 3. A choice kept by position would have
    // passed to Fuel.
    ASSERT_EQ(grid->count(), 4);
    QStringList shown;
    for (QVTBudgetItemController *envelope : view->selectedBudgetItems())
        shown.append(envelope->accountDisplayName());
    EXPECT_EQ(shown, QStringList{chosen});
    for (qint64 index = 0; index < grid->count(); ++index)
        EXPECT_EQ(itemView(index)->selected(), view->session().arrangedObjects(Grid::Expense).at(index)->accountDisplayName() == chosen)
            << index;
}

TEST_F(BudgetWidgetsTest, TheFillSheetProposesAndRefusesToMakeMoney)
{
    view->tabView()->setCurrentIndex(1);
    view->fillEnvelopes();
    auto *sheet = qobject_cast<QVTBudgetCashFlowTransactionWindowController *>(view->openSheet());
    ASSERT_NE(sheet, nullptr);
    QTableWidget *rows = sheet->tableView();
    ASSERT_EQ(rows->rowCount(), 3);
    // Food still holds 28 after its 12 were spent and Fuel 10, both needing
    // nothing, so they give back; Rent needs 50.
    EXPECT_EQ(rows->item(2, 0)->text(), QStringLiteral("Rent"));
    EXPECT_EQ(rows->item(2, 1)->text(), usd->currencyFormatter().stringFromNumber(D("50")));
    keep(*sheet, "fill-envelopes");
    rows->item(2, 1)->setText(QStringLiteral("500"));
    // Salary's 100, Food's 28 and Fuel's 10 make 138 to hand out; giving Rent 500 leaves 138 - 500
    // = -362.
    EXPECT_EQ(sheet->remainingText(), usd->currencyFormatter().stringFromNumber(D("-362")));
    // Giving out more than there is must be refused with a message and without a transaction. The
    // sheet stays open for the corrected amounts.
    sheet->done();
    EXPECT_FALSE(sheet->errorText().isEmpty());
    EXPECT_EQ(moves(), 0);
    // With Food and Fuel at 0 they keep their cash, and Rent's 50 is covered by the 100 in Salary.
    rows->item(0, 1)->setText(QStringLiteral("0"));
    rows->item(1, 1)->setText(QStringLiteral("0"));
    rows->item(2, 1)->setText(QStringLiteral("50"));
    sheet->done();
    EXPECT_EQ(moves(), 1);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(expenseEnvelope(2)->endingCashFlowBalance(), D("50"));
}

TEST_F(BudgetWidgetsTest, TheNewEnvelopeSheetAndTheEnvelopeEditor)
{
    view->addBudgetItem();
    auto *sheet = qobject_cast<QVTNewBudgetItemWindowController *>(view->openSheet());
    ASSERT_NE(sheet, nullptr);
    QComboBox *menu = sheet->categorySelectionPopUp();
    EXPECT_EQ(menu->itemText(0), QStringLiteral("No Category"));
    const int travel = menu->findText(QStringLiteral("Travel"));
    ASSERT_GE(travel, 0);
    // Choosing a category prepares the envelope that the amount and period controls then edit.
    menu->setCurrentIndex(travel);
    EXPECT_EQ(sheet->frequencyPopUpButton()->count(), 6);
    sheet->amountTextField()->setText(QStringLiteral("60"));
    keep(*sheet, "new-envelope");
    sheet->save();
    ASSERT_EQ(view->tableView(Grid::Expense)->rowCount(), 4);
    EXPECT_FALSE(context->hasChanges());

    view->showEditorForBudgetItem(expenseEnvelope(0));
    QVTBudgetItemEditorWindowController *editor = view->openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->lineItemsList()->count(), 1);
    // A monthly envelope leaves no interval to choose. Switching to a quarter offers three and
    // enables the pop-up.
    EXPECT_FALSE(editor->intervalPopUpButton()->isEnabled());
    editor->periodPopUpButton()->setCurrentIndex(editor->periodPopUpButton()->findText(QStringLiteral("Quarter")));
    EXPECT_TRUE(editor->intervalPopUpButton()->isEnabled());
    EXPECT_EQ(editor->intervalPopUpButton()->count(), 3);
    // The pop-up grows into place: the picture is taken of the editor as it
    // then stands, its controls filling the window.
    QVTMPopupWindow *popup = editor->window();
    // Waiting for the animation matters for the size check as well: halfway through, the window
    // and its content do not yet have their final geometry.
    ASSERT_TRUE(QTest::qWaitFor([popup] { return !popup->isAnimating(); }, 5000));
    ASSERT_TRUE(popup->contentView() && popup->contentView()->isVisible());
    const QRect shown = popup->contentView()->geometry();
    EXPECT_GE(double(shown.width()) * shown.height(), 0.6 * popup->width() * popup->height())
        << "the editor fills its window, " << shown.width() << "x" << shown.height() << " of " << popup->width() << "x"
        << popup->height();
    EXPECT_TRUE(editor->periodPopUpButton()->isVisible());
    keep(*popup, "envelope-editor");
    // Cancel is the one way out that drops changes without asking.
    QTest::mouseClick(editor->window()->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    EXPECT_EQ(view->openEditor(), nullptr);
    // The quarter picked above stayed in the editor; the envelope itself is untouched until the
    // changes are saved.
    EXPECT_EQ(expenseEnvelope(0)->budgetItem()->itemPeriod(), QVTFCalendarIntervalMonth);
    EXPECT_FALSE(context->hasChanges());
}

// Answers the next save-changes question with the button titled `answer`,
// noting the question's texts.
void answerSaveChanges(const QString &answer, QStringList *asked)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, asked] {
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!alert)
            return;
        // Main and informative text are joined by a bar so that one comparison covers both; the
        // list's length tells how often the user was asked.
        asked->append(alert->text() + QLatin1Char('|') + alert->informativeText());
        for (QAbstractButton *button : alert->buttons())
            if (button->text() == answer)
                button->click();
        // Deletion is deferred because the timer is still running its own callback here.
        timer->deleteLater();
    });
    timer->start();
}

TEST_F(BudgetWidgetsTest, TheEnvelopeEditorAsksBeforeItsChangesAreLeft)
{
    const QString question = QStringLiteral("Save Changes|Would you like to save the changes to this evenlope?");
    QStringList asked;
    // Opens the editor of the first expense row with a click and a double click. It first waits
    // until the row has a visible rectangle, since its centre is where the mouse goes.
    const auto open = [this]() -> QVTBudgetItemEditorWindowController * {
        view->tabView()->setCurrentIndex(0);
        QTableWidget *expenses = view->tableView(Grid::Expense);
        QTest::qWaitFor([expenses] { return expenses->isVisible() && !expenses->visualItemRect(expenses->item(0, 0)).isEmpty(); }, 5000);
        QTest::mouseClick(expenses->viewport(), Qt::LeftButton, {}, expenses->visualItemRect(expenses->item(0, 0)).center());
        QTest::mouseDClick(expenses->viewport(), Qt::LeftButton, {}, expenses->visualItemRect(expenses->item(0, 0)).center());
        QTest::qWaitFor([this] { return view->openEditor() != nullptr; }, 5000);
        return view->openEditor();
    };
    // Types through key events, which make the line edit report a user's edit as setText would
    // not. Selecting everything first makes the new amount replace the old one.
    const auto typeAmount = [](QVTBudgetItemEditorWindowController *editor, const char *amount) {
        editor->amountTextField()->selectAll();
        QTest::keyClicks(editor->amountTextField(), QString::fromLatin1(amount));
    };
    // The envelope's stored item, which hides the fixture's category of the same name. It is read
    // after each answer to see what reached the document.
    QVTBudgetItem *food = expenseEnvelope(0)->budgetItem();

    QVTBudgetItemEditorWindowController *editor = open();
    ASSERT_NE(editor, nullptr);
    // The spent line: the document's short date and what was spent in the budget's currency.
    ASSERT_EQ(editor->lineItemsList()->count(), 1);
    const QString spent = editor->lineItemsList()->item(0)->text();
    EXPECT_TRUE(spent.startsWith(QStringLiteral("5/3/25"))) << spent.toStdString();
    EXPECT_TRUE(spent.endsWith(usd->currencyFormatter().stringFromNumber(D("12")))) << spent.toStdString();
    EXPECT_FALSE(spent.contains(QStringLiteral("2025-05-03")));

    // Escape with a change asks; Cancel goes on editing, Discard drops it.
    typeAmount(editor, "5");
    answerSaveChanges(QStringLiteral("Cancel"), &asked);
    QTest::keyClick(editor->window()->contentView(), Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 5000);
    EXPECT_EQ(asked.last(), question);
    // The same editor is still open and still holds the typed 5, so the next Escape asks again
    // without any new typing.
    EXPECT_EQ(view->openEditor(), editor);
    answerSaveChanges(QStringLiteral("Discard"), &asked);
    QTest::keyClick(editor->window()->contentView(), Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(view->openEditor() == nullptr, 5000);
    // Discard leaves the payment at the 0 it had from the start.
    EXPECT_EQ(food->paymentAmount(), D("0"));

    // Closing the pop-up with a change asks too; Save keeps it, saved.
    editor = open();
    ASSERT_NE(editor, nullptr);
    typeAmount(editor, "75");
    answerSaveChanges(QStringLiteral("Save"), &asked);
    editor->window()->close();
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 3, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(view->openEditor() == nullptr, 5000);
    EXPECT_EQ(food->paymentAmount(), D("75"));
    EXPECT_FALSE(context->hasChanges());

    // Moving to another month leaves the editor: Cancel stays in May.
    editor = open();
    ASSERT_NE(editor, nullptr);
    typeAmount(editor, "80");
    answerSaveChanges(QStringLiteral("Cancel"), &asked);
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("nextBudgetPeriodButton")), Qt::LeftButton);
    // Checked without waiting: the click on the month button returns only after the question has
    // been answered.
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(view->visibleBudgetPeriodString(), QStringLiteral("May 2025"));
    EXPECT_EQ(view->openEditor(), editor);
    // A pop-up choice is a change as well; Save from the question, then June.
    editor->periodPopUpButton()->setCurrentIndex(editor->periodPopUpButton()->findText(QStringLiteral("Quarter")));
    answerSaveChanges(QStringLiteral("Save"), &asked);
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("nextBudgetPeriodButton")), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 5);
    // The month changes once the changes are saved. Both of them arrive, the 80 typed before the
    // cancelled attempt and the quarter chosen after it.
    EXPECT_EQ(view->visibleBudgetPeriodString(), QStringLiteral("June 2025"));
    EXPECT_EQ(view->openEditor(), nullptr);
    EXPECT_EQ(food->paymentAmount(), D("80"));
    EXPECT_EQ(food->itemPeriod(), QVTFCalendarIntervalQuarter);

    // Without a change nothing is asked.
    editor = open();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor->window()->contentView(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(view->openEditor() == nullptr, 5000);
    // Still five questions, so opening the editor and leaving it untouched does not count as a
    // change.
    EXPECT_EQ(asked.size(), 5);
}

TEST_F(BudgetWidgetsTest, TheNewEnvelopeSheetsControlsEditThePreparedEnvelope)
{
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    // The new account is saved before the sheet opens, so that it is among the choices and does
    // not show up in the hasChanges() check at the end.
    ASSERT_TRUE(package->save(nullptr));
    view->addBudgetItem();
    auto *sheet = qobject_cast<QVTNewBudgetItemWindowController *>(view->openSheet());
    ASSERT_NE(sheet, nullptr);
    QComboBox *menu = sheet->categorySelectionPopUp();
    // Nothing chosen: nothing to edit.
    for (QWidget *control : std::initializer_list<QWidget *>{sheet->amountTextField(), sheet->periodPopUpButton(), sheet->frequencyPopUpButton(),
                                                              sheet->intervalPopUpButton(), sheet->incomeRadioButton(), sheet->expenseRadioButton()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    // A category's kind follows the category; the period shows the envelope's.
    menu->setCurrentIndex(menu->findText(QStringLiteral("Travel")));
    EXPECT_TRUE(sheet->expenseRadioButton()->isChecked());
    EXPECT_FALSE(sheet->expenseRadioButton()->isEnabled());
    EXPECT_FALSE(sheet->incomeRadioButton()->isEnabled());
    EXPECT_EQ(sheet->periodPopUpButton()->currentData().toLongLong(), qint64(QVTFCalendarIntervalMonth));

    // A source account's envelope may be either.
    menu->setCurrentIndex(menu->findText(savings->fullyQualifiedDisplayName()));
    ASSERT_TRUE(sheet->expenseRadioButton()->isEnabled());
    sheet->incomeRadioButton()->click();
    sheet->expenseRadioButton()->click();
    QComboBox *period = sheet->periodPopUpButton();
    QComboBox *frequency = sheet->frequencyPopUpButton();
    // Picks by the stored value, not the caption. A missing value fails here, and the assertion
    // leaves only this lambda, not the test.
    const auto choose = [](QComboBox *popUp, qint64 tag) {
        ASSERT_GE(popUp->findData(tag), 0) << tag;
        popUp->setCurrentIndex(popUp->findData(tag));
    };
    // Six is a valid choice for the monthly period but not for the yearly one, which sets up the
    // fallback checked next.
    choose(frequency, 6);
    // Every six years is no choice: the frequency falls back to every one.
    choose(period, QVTFCalendarIntervalYear);
    EXPECT_EQ(frequency->count(), 1);
    EXPECT_EQ(frequency->currentData().toLongLong(), 1);
    choose(period, QVTFCalendarIntervalQuarter);
    choose(frequency, 2);
    // Text that is no number must keep the sheet open with a message, and no envelope may be left
    // behind for the account. The lookup passes false so that it does not create the very item it
    // looks for.
    sheet->amountTextField()->setText(QStringLiteral("lots"));
    sheet->save();
    EXPECT_FALSE(sheet->errorText().isEmpty());
    EXPECT_EQ(view->openSheet(), sheet);
    EXPECT_EQ(budget->currentSnapShot()->budgetItemForAccount(savings, false), nullptr);

    sheet->amountTextField()->setText(QStringLiteral("1200"));
    sheet->save();
    QVTBudgetItem *made = budget->currentSnapShot()->budgetItemForAccount(savings, false);
    ASSERT_NE(made, nullptr);
    // The expense button was clicked last, after income, and the last choice is the one that
    // counts.
    EXPECT_TRUE(made->isExpense());
    EXPECT_EQ(made->itemPeriod(), QVTFCalendarIntervalQuarter);
    EXPECT_EQ(made->itemFrequency(), 2);
    EXPECT_EQ(made->paymentAmount(), D("1200"));
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(BudgetWidgetsTest, TheBudgetEditorRefusesAnAccountInUseAndSavesTheTicks)
{
    QVTPrimaryAccount *visa = account(QStringLiteral("Visa"), 2);
    // Visa gets an envelope of its own, which is what later makes it unusable as a source account.
    budget->currentSnapShot()->budgetItemForAccount(visa, true)->setExpense(true);
    ASSERT_TRUE(package->save(nullptr));
    // Built directly on the document, not opened through the view, which only serves as the window
    // it is shown over.
    QVTBudgetEditorWindowController editor(package, budget);
    editor.showAccountEditorForWindow(view.get(), QPointF(40, 40));
    QListWidget *accounts = editor.sourceAccountsList();
    ASSERT_NE(accounts, nullptr);
    ASSERT_EQ(accounts->count(), 2);
    EXPECT_EQ(accounts->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(accounts->item(1)->checkState(), Qt::Unchecked);
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    QWidget *content = accounts->parentWidget();
    // Gives the content its preferred size, but at least 280 by 260, so the picture does not
    // depend on how far the window has opened.
    content->resize(content->sizeHint().expandedTo(QSize(280, 260)));
    content->grab().save(QStringLiteral(MIRVO_SCREENSHOT_DIR "/budget-editor.png"));

    accounts->item(1)->setCheckState(Qt::Checked);
    // Nothing is saved when an account is in use. The refused tick is taken back and the window
    // stays open, so the next save can succeed without the user undoing anything.
    editor.save();
    EXPECT_TRUE(editor.errorText().startsWith(QStringLiteral("Account In Use")));
    EXPECT_EQ(accounts->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(editor.isWindowVisible());

    editor.nameField()->setText(QStringLiteral("House"));
    editor.save();
    EXPECT_EQ(budget->name(), QStringLiteral("House"));
    // The rename went through with Checking as the only source account, so the refused Visa did
    // not slip in with the second save.
    EXPECT_EQ(budget->currentSnapShot()->sourceAccounts(), QList<QVTPrimaryAccount *>{checking});
    EXPECT_FALSE(context->hasChanges());
}

} // namespace
