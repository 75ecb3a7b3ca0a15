// Pasting 1,000 transactions copied from the household book's busy account
// (60,000 line items) back into it through the account view's command: the
// clipboard read through the transport form's reader, the transactions
// inserted, the register refilled and the new rows selected, the package
// saved. Each run works on a fresh copy of the book. MIRVO_BENCH_BOOK names
// a book to reuse.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTAccountCommands.h"
#include "QVTAccountViewController.h"
#include "QVTLineItemPrefetch.h"

#include "predicate/Predicate.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QApplication>
#include <QClipboard>

#include <benchmark/benchmark.h>

using namespace mirvo;

namespace {

void BM_PasteTransactionsAndSave(benchmark::State &state)
{
    const int count = int(state.range(0));
    qsizetype pasted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto package = openBook(copyOfSharedBenchBook());
        QVTPrimaryAccount *account = benchBusyAccount(package->managedObjectContext());
        const QList<QVTLineItem *> lineItems = account->orderedLineItems();
        QVTLineItemPrefetch::prefetchTransactionsWithLineItems(lineItems);
        const QByteArray data = QVTDehydratedTransaction::pasteboardData(
            package->dehyratedTransactionsFromLineItems(lineItems.mid(lineItems.size() - count)));
        QGuiApplication::clipboard()->setMimeData(QVTAccountCommands::mimeDataForTransactionData(data));
        auto view = std::make_unique<QVTAccountViewController>();
        view->setAccountsPackage(package);
        view->setRepresentedObject(account);
        state.ResumeTiming();

        view->commands().paste();

        state.PauseTiming();
        pasted = account->orderedLineItems().size() - lineItems.size();
        if (pasted != count || view->selectedLineItems().size() != count)
            state.SkipWithError("not pasted");
        view.reset();
        package.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["pasted"] = double(pasted);
}
BENCHMARK(BM_PasteTransactionsAndSave)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor under the command: reading the clipboard's data, inserting the
// transactions and saving, without the account view.
void BM_HydrateTransactionsAndSave(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto package = openBook(copyOfSharedBenchBook());
        QVTPrimaryAccount *account = benchBusyAccount(package->managedObjectContext());
        const QList<QVTLineItem *> lineItems = account->orderedLineItems();
        QVTLineItemPrefetch::prefetchTransactionsWithLineItems(lineItems);
        const QByteArray data = QVTDehydratedTransaction::pasteboardData(
            package->dehyratedTransactionsFromLineItems(lineItems.mid(lineItems.size() - count)));
        state.ResumeTiming();

        const auto forms = QVTDehydratedTransaction::transactionsFromPasteboardData(data, nullptr);
        if (!forms || account->hydrateTransactionsFromDehyratedTransactions(*forms, nullptr).size() != count
            || !package->save(nullptr))
            state.SkipWithError("not pasted");

        state.PauseTiming();
        package.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HydrateTransactionsAndSave)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks<QApplication>(argc, argv, [] { sharedBenchBookPath(); });
}
