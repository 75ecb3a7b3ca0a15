// The budget windows over the shared book (100,000 transactions, 200
// categories) with a monthly budget holding one envelope per category: the
// view filled and painted, a period step, the fill sheet's rows and a drop
// recorded as a move, and the report tab's page. Nothing is saved to the
// shared book.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTBudgetCashFlowFill.h"
#include "QVTBudgetEnvelopeDragAndDrop.h"
#include "QVTBudgetItemMoveCash.h"
#include "QVTBudgetReportViewController.h"
#include "QVTBudgetViewController.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "QVTReportCoordinator.h"
#include "QVTReportMultiPageView.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "store/ManagedObjectContext.h"

#include <QApplication>
#include <QMimeData>
#include <QScrollArea>
#include <QTabWidget>

using mirvo::Decimal;
namespace dnd = QVTBudgetEnvelopeDragAndDrop;

namespace {

// Serves as the clock of the controllers below and as the date of the recorded moves. Noon in
// mid-month stays in May 2024 in any time zone.
QDateTime benchNow()
{
    return QDateTime(QDate(2024, 5, 15), QTime(12, 0), QTimeZone::utc());
}

// The package is kept with the budget because the budget is a plain pointer to an object in that
// package's context.
struct WindowsBook
{
    std::shared_ptr<QVTAccountsPackage> package;
    QVTBudget *budget = nullptr;
};

// Made on the first call and then shared by all benchmarks here. What one of them adds to the
// budget would be seen by the next, so BM_BudgetDropToMove removes its moves again.
WindowsBook &windowsBook()
{
    static WindowsBook book = [] {
        WindowsBook made;
        made.package = openBook(sharedBenchBookPath());
        mirvo::Error error;
        QVTCurrency *usd = made.package->currencyForCurrencyCode(QStringLiteral("USD"));
        made.budget = QVTAccountsPackageBudget::budgetFeaturePackage(*made.package)
                          ->insertNewBudgetWithName(QStringLiteral("Bench"), usd, QVTFCalendarIntervalMonth,
                                                    QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc()), &error);
        QVTBudgetSnapshot *snapshot = made.budget->currentSnapShot();
        for (QVTAccount *account : made.package->orderedActiveDestinationAccounts())
            if (auto *category = dynamic_cast<QVTCategory *>(account)) {
                // The item is used without a check, so this relies on the call giving one for
                // every category.
                QVTBudgetItem *item = snapshot->budgetItemForAccount(category, true);
                item->setPaymentAmount(Decimal(100));
                // Every envelope starts with cash, so drags and fills have some to move.
                item->setOpeningBalance(Decimal(item->isExpense() ? -50 : -100000));
            }
        return made;
    }();
    return book;
}

// The view is made, sized and set to its tab before the loop, so the time covers the period step,
// the drawing and the count of envelopes.
void BM_BudgetViewFilledAndPainted(benchmark::State &state)
{
    QVTBudgetViewController view(*windowsBook().budget);
    // Set before the first step, so that stepping starts from May 2024 and not from today's month.
    view.session().budgetController().setClock(benchNow);
    view.resize(1000, 700);
    view.tabView()->setCurrentIndex(1);
    qint64 envelopes = 0;
    // Flips each round: from May to June, then back to May. However many rounds are run, the view
    // stays within these two months of the book.
    bool forward = true;
    for (auto _ : state) {
        // One step, alternately on and back: the envelopes are made, filled and drawn anew.
        if (forward)
            view.gotoNextBudgetPeriod();
        else
            view.gotoPreviousBudgetPeriod();
        forward = !forward;
        // grab draws the widget into a pixmap at once, so painting is measured although the window
        // is never shown.
        const QPixmap shot = view.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        envelopes = view.session().arrangedObjects(QVTBudgetViewSession::Grid::Expense).size()
                    + view.session().arrangedObjects(QVTBudgetViewSession::Grid::Income).size();
    }
    state.counters["envelopes"] = double(envelopes);
}
BENCHMARK(BM_BudgetViewFilledAndPainted)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same step as in the view benchmark but on a session without widgets, so the gap between the
// two figures is roughly the cost of building and drawing the view.
void BM_BudgetPeriodStep(benchmark::State &state)
{
    QVTBudgetViewSession session(*windowsBook().budget);
    session.budgetController().setClock(benchNow);
    qint64 step = 1;
    for (auto _ : state) {
        // The step alternates between 1 and -1, so the session moves one period on and then
        // returns.
        session.goBy(step);
        step = -step;
        // What the lists show of every envelope.
        Decimal sum(0);
        for (QVTBudgetItemController *envelope : session.arrangedObjects(QVTBudgetViewSession::Grid::Expense)
                                                     + session.arrangedObjects(QVTBudgetViewSession::Grid::Income))
            sum = sum + envelope->amountBudgeted() + envelope->amountSpent() + envelope->endingCashFlowBalance();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(session.visibleBudgetPeriodString());
    }
}
BENCHMARK(BM_BudgetPeriodStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Times the making of the sheet's rows. The controller lives outside the loop and its figures have
// been read once, so their first calculation is not counted.
void BM_BudgetFillSheetRows(benchmark::State &state)
{
    QVTBudgetController controller;
    controller.setBudget(windowsBook().budget);
    controller.setClock(benchNow);
    // The envelopes' figures are read once, as the view has them when the sheet opens.
    controller.unallocatedCash();
    qint64 rows = 0;
    for (auto _ : state) {
        QVTBudgetCashFlowFill fill(controller);
        rows = fill.tempBudgetItems().size();
        benchmark::DoNotOptimize(fill.remainingCash());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_BudgetFillSheetRows)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Follows a drop from the dragged data to the recorded move. It needs at least three expense
// envelopes: the first two are the sources and the third is the target.
void BM_BudgetDropToMove(benchmark::State &state)
{
    QVTBudgetController controller;
    controller.setBudget(windowsBook().budget);
    controller.setClock(benchNow);
    for (auto _ : state) {
        // The lists are fetched anew each round, because the refresh that ends the round before
        // may have replaced the envelope controllers. Pointers must not be carried over from one
        // round to the next.
        const QList<QVTBudgetItemController *> expense = controller.expenseControllers();
        const QList<QVTBudgetItemController *> income = controller.incomeControllers();
        QMimeData dragged;
        // The envelopes are written to mime data and found again from it by sourcesForDrop, so
        // both halves of a real drag are in the time.
        dnd::dragInfoForItems({expense.at(0), expense.at(1)}).writeToMimeData(dragged);
        mirvo::Error error;
        const QList<QVTBudgetItemController *> sources = dnd::sourcesForDrop(dragged, expense, income, &error);
        // Made to include the sheet's own calculation of an amount. The move recorded below does
        // not use that result but a fixed amount of 1.
        QVTBudgetItemMoveCash sheet(expense.at(2), sources);
        sheet.refreshAmountToMove();
        QVTBudgetCashFlowTransaction *move =
            dnd::recordMove(controller, expense.at(2), sources, Decimal(1), benchNow(), &error);
        state.PauseTiming();
        // Taken back so that every drop starts from the same cash.
        if (move)
            move->deleteObject();
        // The deletion has to be worked through before the refresh, so that the controller reads
        // its figures without the removed move.
        windowsBook().package->managedObjectContext()->processPendingChanges();
        controller.refreshBudgetItems();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BudgetDropToMove)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_BudgetReportPage(benchmark::State &state)
{
    // Declared before the report, which is handed its address: locals are destroyed in reverse
    // order, so the controller outlives the report.
    QVTBudgetController controller;
    controller.setBudget(windowsBook().budget);
    controller.setClock(benchNow);
    QVTBudgetReportViewController report;
    report.resize(1000, 700);
    // With fitting off and the scale fixed at 1, the size of the drawn page does not depend on the
    // size of the window.
    report.setSizeToFit(false);
    report.setReportScale(1.0);
    report.setRepresentedObject(&controller);
    qint64 pages = 0;
    qint64 turns = 0;
    for (auto _ : state) {
        // What a save asks of the tab: the data reloaded through the event
        // loop, the pages laid out again and the visible page drawn.
        report.reloadReportData();
        // The reload is finished by events, so the loop keeps handling them until no reload is
        // waiting and no data is loading. Drawing earlier could show the old pages.
        while (report.reloadPending() || report.reportCoordinator().loadingData()) {
            QCoreApplication::processEvents();
            ++turns;
        }
        // The layout is brought up to date first, because both the picture and the page count
        // below are taken from it.
        report.pageView()->layoutIfNeeded();
        const QPixmap page = report.scrollArea()->viewport()->grab();
        benchmark::DoNotOptimize(page.cacheKey());
        pages = report.pageView()->numberOfPages();
    }
    // A report without pages would give a fast but empty figure, so it is turned into an error.
    if (pages < 1)
        state.SkipWithError("the budget report has no page");
    state.counters["pages"] = double(pages);
    // The total is divided by the number of rounds: 30 turns in 10 rounds are shown as 3.
    state.counters["turns"] = benchmark::Counter(double(turns), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BudgetReportPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable when the application object is made, so it must be set before
    // runBookBenchmarks creates one. A platform chosen by the caller is kept; otherwise no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    return runBookBenchmarks<QApplication>(argc, argv, [] { windowsBook(); });
}
