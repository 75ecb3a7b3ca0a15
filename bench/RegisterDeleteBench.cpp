// Deleting 1,000 transactions selected across the register of the household
// book's busy account (60,000 line items), or its newest 1,000 (second
// argument 1), through the register's command, warning off: the rows go, the transactions go in one bracket of line-item
// edits, the package is saved. Each run works on a fresh copy of the book.
// MIRVO_BENCH_BOOK names a book to reuse.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTLineItemPrefetch.h"
#include "QVTRegisterCommands.h"
#include "QVTTransactionTableViewController.h"

#include "predicate/Predicate.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace mirvo;

namespace {

// Every n-th row across the register (every later running balance changes),
// or the newest rows.
QList<QVTLineItem *> chosenLineItems(const QList<QVTLineItem *> &lineItems, int count, bool newest)
{
    if (newest)
        return lineItems.mid(std::max<qsizetype>(0, lineItems.size() - count));
    QList<QVTLineItem *> chosen;
    const qsizetype step = std::max<qsizetype>(1, lineItems.size() / count);
    for (qsizetype i = 0; i < lineItems.size() && chosen.size() < count; i += step)
        chosen.append(lineItems.at(i));
    return chosen;
}

void BM_DeleteSelectedTransactionsAndSave(benchmark::State &state)
{
    const int count = int(state.range(0));
    qsizetype rowsLeft = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto package = openBook(copyOfSharedBenchBook());
        QVTPrimaryAccount *account = benchBusyAccount(package->managedObjectContext());
        const QList<QVTLineItem *> lineItems = account->orderedLineItems();
        QVTLineItemPrefetch::prefetchTransactionsWithLineItems(lineItems);
        auto table = std::make_unique<QVTTransactionTableViewController>();
        table->setRepresentedObject(package.get());
        table->setPrimaryAccount(account);
        table->setVisibleLineItems(lineItems);
        table->setWarnBeforeDeleting(false);
        const QList<QVTLineItem *> selection = chosenLineItems(lineItems, count, state.range(1) != 0);
        table->selectLineItems(selection);
        state.ResumeTiming();

        table->registerCommands().doDelete();

        state.PauseTiming();
        rowsLeft = table->arrangedLineItems().size();
        if (rowsLeft != lineItems.size() - selection.size())
            state.SkipWithError("rows not deleted");
        table.reset();
        package.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rowsLeft"] = double(rowsLeft);
}
BENCHMARK(BM_DeleteSelectedTransactionsAndSave)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor under the command: the same deletions in the model alone, in
// one bracket, and the save, without a register.
void BM_DeleteTransactionsInTheModelAndSave(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto package = openBook(copyOfSharedBenchBook());
        QVTPrimaryAccount *account = benchBusyAccount(package->managedObjectContext());
        const QList<QVTLineItem *> lineItems = account->orderedLineItems();
        QVTLineItemPrefetch::prefetchTransactionsWithLineItems(lineItems);
        QList<QVTTransaction *> transactions;
        for (QVTLineItem *lineItem : chosenLineItems(lineItems, count, state.range(1) != 0))
            transactions.append(lineItem->transaction());
        state.ResumeTiming();

        account->beginEditingLineItems();
        for (QVTTransaction *transaction : transactions)
            package->deleteTransaction(transaction, nullptr);
        package->managedObjectContext()->processPendingChanges();
        account->endEditingLineItems();
        if (!package->save(nullptr))
            state.SkipWithError("not saved");

        state.PauseTiming();
        package.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteTransactionsInTheModelAndSave)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks<QApplication>(argc, argv, [] { sharedBenchBookPath(); });
}
