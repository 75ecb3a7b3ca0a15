// Reconciliation over the household book's busiest account (60,000 line
// items, none reconciled): unlocking a statement, which offers every
// unreconciled line item of the account, and one tick, which attaches a line
// item and updates the figures, alone and with the account view's refill
// that follows it. Goals: unlocking under 150 ms, a tick under 5 ms.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTAccountViewController.h"
#include "QVTLineItemPrefetch.h"
#include "QVTReconcileTransactionTableViewController.h"
#include "QVTTransactionReconcileViewController.h"
#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableView.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTStatement.h"
#include "primary/QVTTransaction.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// A statement of the busy account's last month, holding its line items.
QVTStatement *lastMonthStatement()
{
    static QVTStatement *statement = [] {
        BenchRegister &r = sharedBusyRegister();
        const QDateTime end = r.lineItems.constLast()->transaction()->date();
        QVTStatement *made = r.package->insertNewStatementForAccount(r.account, end.addDays(-30), end);
        made->setBeginningBalance(mirvo::Decimal(0));
        made->setEndingBalance(mirvo::Decimal(0));
        for (QVTLineItem *lineItem : r.account->orderedLineItemsBetweenStartDate(end.addDays(-30), QDateTime()))
            lineItem->setStatement(made);
        return made;
    }();
    return statement;
}

// The aspect as the account view shows it, in a window of 980 by 600.
struct ShownReconcile
{
    QWidget window;
    QVTTransactionReconcileViewController reconcile;

    ShownReconcile()
    {
        BenchRegister &r = sharedBusyRegister();
        reconcile.setRepresentedObject(r.package.get());
        reconcile.setPrimaryAccount(r.account);
        reconcile.setVisibleLineItems(r.lineItems);
        window.resize(980, 600);
        reconcile.view()->setParent(&window);
        reconcile.view()->setGeometry(window.rect());
        window.show();
        QApplication::processEvents();
        reconcile.setSelectedStatement(lastMonthStatement());
        if (reconcile.selectedStatement() != lastMonthStatement())
            qFatal("the statement is not chosen: the figures would time nothing");
    }
};

void BM_UnlockStatement(benchmark::State &state)
{
    ShownReconcile shown;
    for (auto _ : state) {
        shown.reconcile.setLocked(false);
        state.PauseTiming();
        shown.reconcile.setLocked(true);
        state.ResumeTiming();
    }
    shown.reconcile.setLocked(false);
    state.counters["offered"] = double(shown.reconcile.reconciledAndUnreconciledLineItems().size());
}
BENCHMARK(BM_UnlockStatement)->Unit(benchmark::kMillisecond)->Iterations(10);

// A click on the tick box of a row far from the last: attached, then
// detached at the next iteration.
void toggleRow(QVTReconcileTransactionTableViewController &table, int row)
{
    QAbstractItemModel *model = table.lineItemTableView()->model();
    model->setData(model->index(row, QVTTransactionTableModel::SelectionColumn), Qt::Checked, Qt::CheckStateRole);
}

void BM_Tick(benchmark::State &state)
{
    ShownReconcile shown;
    shown.reconcile.setLocked(false);
    QVTReconcileTransactionTableViewController &table = *shown.reconcile.transactionsTableViewController();
    int row = 0;
    for (auto _ : state) {
        row = (row + 7919) % 50000;
        toggleRow(table, row);
    }
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same tick inside the account view, with the refill of its aspect on
// the next pass of the event loop.
void BM_TickWithAccountViewRefill(benchmark::State &state)
{
    BenchRegister &r = sharedBusyRegister();
    QWidget window;
    window.resize(980, 600);
    QVTAccountViewController accountView(r.account);
    accountView.setAccountsPackage(r.package);
    accountView.setAspect(QVTAccountViewController::ReconcileAspect);
    accountView.view()->setParent(&window);
    accountView.view()->setGeometry(window.rect());
    window.show();
    QApplication::processEvents();
    auto *reconcile = dynamic_cast<QVTTransactionReconcileViewController *>(accountView.currentViewController());
    reconcile->setSelectedStatement(lastMonthStatement());
    reconcile->setLocked(false);
    if (reconcile->selectedStatement() != lastMonthStatement())
        qFatal("the statement is not chosen: the figures would time nothing");
    int row = 0;
    for (auto _ : state) {
        row = (row + 7919) % 50000;
        toggleRow(*reconcile->transactionsTableViewController(), row);
        QApplication::processEvents();
    }
    accountView.releaseViews();
}
BENCHMARK(BM_TickWithAccountViewRefill)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As a register is once drawn or searched.
    return runBookBenchmarks<QApplication>(argc, argv, [] {
        QVTLineItemPrefetch::prefetchTransactionsWithLineItems(sharedBusyRegister().lineItems);
        lastMonthStatement();
    });
}
