// The register of the household book's busiest account (60,000 line items)
// arranged by each of its nineteen sort orders: every row's keys read once,
// then one stable sort. MIRVO_BENCH_BOOK names a book to reuse.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTLineItemPrefetch.h"
#include "QVTRegisterRowArranger.h"
#include "QVTRegisterSortOrders.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ArrangeBySortOrder(benchmark::State &state)
{
    const int order = int(state.range(0));
    const bool ascending = state.range(1) != 0;
    const QList<QVTLineItem *> &rows = sharedBusyRegister().lineItems;
    const auto descriptors = QVTRegisterSortOrders::sortDescriptors(order, ascending);
    for (auto _ : state)
        benchmark::DoNotOptimize(QVTRegisterRowArranger::arrangedLineItems(rows, descriptors).size());
    state.counters["rows"] = double(rows.size());
    state.SetLabel(descriptors.first().keyPath.toStdString());
}
BENCHMARK(BM_ArrangeBySortOrder)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 18, 1), {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Loaded as a register is once it was drawn or searched: the figures are
    // the sorts', not the store's first reading of the other sides.
    return runBookBenchmarks(argc, argv,
                             [] { QVTLineItemPrefetch::prefetchTransactionsWithLineItems(sharedBusyRegister().lineItems); });
}
