// The register table over the household book's busiest account (60,000
// line items): the refill and sort that follow a bracket of line-item
// edits, and selecting a row, which places the editor over it.
// Goals: refill and sort under 100 ms, a selection under 5 ms.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTLineItemPrefetch.h"
#include "QVTTransactionTableViewController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// The table as the account view has it: a window of 900 by 600 points.
struct ShownTable
{
    QWidget window;
    QVTTransactionTableViewController table;

    explicit ShownTable(int sortOrder)
    {
        const BenchRegister &r = sharedBusyRegister();
        table.setPrimaryAccount(r.account);
        table.setVisibleLineItems(r.lineItems);
        table.sortBy(sortOrder, true);
        window.resize(900, 600);
        table.view()->setParent(&window);
        table.view()->setGeometry(window.rect());
        window.show();
        QApplication::processEvents();
    }
};

void BM_RefillAndSort(benchmark::State &state)
{
    ShownTable shown(int(state.range(0)));
    const QList<QVTLineItem *> &rows = sharedBusyRegister().lineItems;
    shown.table.selectLineItems({rows.at(rows.size() / 2)});
    for (auto _ : state)
        shown.table.setVisibleLineItems(rows);
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_RefillAndSort)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SelectRowAndPlaceEditor(benchmark::State &state)
{
    ShownTable shown(0);
    const QList<QVTLineItem *> &rows = sharedBusyRegister().lineItems;
    qsizetype next = 0;
    for (auto _ : state) {
        // Rows far apart, so that each selection scrolls.
        next = (next + 7919) % rows.size();
        shown.table.selectLineItems({rows.at(next)});
        benchmark::DoNotOptimize(shown.table.editingRow());
    }
}
BENCHMARK(BM_SelectRowAndPlaceEditor)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As a register is once drawn or searched.
    return runBookBenchmarks<QApplication>(
        argc, argv, [] { QVTLineItemPrefetch::prefetchTransactionsWithLineItems(sharedBusyRegister().lineItems); });
}
