// Deleting 1,000 transactions selected across the register of the household
// book's busy account (60,000 line items) through the register's command,
// warning off: the rows go, the transactions go in one bracket of line-item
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
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace mirvo;

namespace {

QTemporaryDir &scratchDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString copyOfBook()
{
    static int copies = 0;
    const QString target = scratchDir().filePath(QStringLiteral("Copy%1").arg(++copies));
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), sharedBenchBookPath(), target});
    return target;
}

QVTPrimaryAccount *busyAccount(ManagedObjectContext *context)
{
    const FetchRequest request(QStringLiteral("PrimaryAccount"),
                               Predicate::parse(QStringLiteral("name == %@"), {QStringLiteral("Household Checking")}));
    return dynamic_cast<QVTPrimaryAccount *>(context->executeFetchRequest(request, nullptr).value(0));
}

void BM_DeleteSelectedTransactionsAndSave(benchmark::State &state)
{
    const int count = int(state.range(0));
    qsizetype rowsLeft = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto package = openBook(copyOfBook());
        QVTPrimaryAccount *account = busyAccount(package->managedObjectContext());
        const QList<QVTLineItem *> lineItems = account->orderedLineItems();
        QVTLineItemPrefetch::prefetchTransactionsWithLineItems(lineItems);
        auto table = std::make_unique<QVTTransactionTableViewController>();
        table->setRepresentedObject(package.get());
        table->setPrimaryAccount(account);
        table->setVisibleLineItems(lineItems);
        table->setWarnBeforeDeleting(false);
        QList<QVTLineItem *> selection;
        const qsizetype step = std::max<qsizetype>(1, lineItems.size() / count);
        for (qsizetype i = 0; i < lineItems.size() && selection.size() < count; i += step)
            selection.append(lineItems.at(i));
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
BENCHMARK(BM_DeleteSelectedTransactionsAndSave)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks<QApplication>(argc, argv, [] { sharedBenchBookPath(); });
}
