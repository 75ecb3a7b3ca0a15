// The household book at full size: registers, edits with running balances,
// saves, and opening the document. The book is generated once per run (or
// taken from MIRVO_BENCH_BOOK when that names an existing one) and copied
// for the benchmarks that change it. MIRVO_BENCH_BOOK_SCALE (a fraction such
// as 0.25) shrinks transactions, line items and the busy account alike, for
// the figures of how the times grow.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPasswordDigest.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "decimal/Decimal.h"
#include "store/ManagedObjectContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace mirvo;

namespace {

struct Book
{
    QString path;
    BookSummary summary;
};

QTemporaryDir &scratchDir()
{
    static QTemporaryDir dir;
    return dir;
}

const Book &book()
{
    static const Book generated = [] {
        Book b;
        const QByteArray given = qgetenv("MIRVO_BENCH_BOOK");
        b.path = given.isEmpty() ? scratchDir().filePath(QStringLiteral("Household")) : QString::fromLocal8Bit(given);
        if (!QFileInfo::exists(b.path)) {
            QElapsedTimer timer;
            timer.start();
            BookSpec spec;
            const double scale = qEnvironmentVariable("MIRVO_BENCH_BOOK_SCALE", QStringLiteral("1")).toDouble();
            if (scale > 0 && scale < 1) {
                spec.transactions = int(spec.transactions * scale);
                spec.lineItems = int(spec.lineItems * scale);
                spec.busyAccountLineItems = int(spec.busyAccountLineItems * scale);
                spec.uncategorisedLineItems = int(spec.uncategorisedLineItems * scale);
            }
            Error error;
            if (!generateBook(b.path, spec, &b.summary, &error))
                qFatal("book: %s", qPrintable(error.localizedDescription()));
            std::fprintf(stderr, "book generated in %lld ms\n", qint64(timer.elapsed()));
        } else {
            // The summary of an existing book is read back from it.
            b.summary.busyAccountName = QStringLiteral("Household Checking");
        }
        return b;
    }();
    return generated;
}

QString copyOfBook()
{
    static int copies = 0;
    const QString target = scratchDir().filePath(QStringLiteral("Copy%1").arg(++copies));
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), book().path, target});
    return target;
}

QVTPrimaryAccount *busyAccount(ManagedObjectContext *context)
{
    const FetchRequest request(QStringLiteral("PrimaryAccount"),
                               Predicate::parse(QStringLiteral("name == %@"), {book().summary.busyAccountName}));
    return dynamic_cast<QVTPrimaryAccount *>(context->executeFetchRequest(request, nullptr).value(0));
}

// The line item of the busy account in its oldest or newest transaction.
QVTLineItem *busyLine(QVTPrimaryAccount *account, bool newest)
{
    const QList<QVTLineItem *> lineItems = account->orderedLineItems();
    return newest ? lineItems.last() : lineItems.first();
}

void releasePackage(std::shared_ptr<QVTAccountsPackage> &package)
{
    package.reset();
    QCoreApplication::processEvents();
}

// Cold: a context that has read nothing of the account's line items.
void BM_RegisterOfBusyAccount(benchmark::State &state)
{
    auto package = openBook(book().path);
    ManagedObjectContext *context = package->managedObjectContext();
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        context->reset();
        QVTPrimaryAccount *account = busyAccount(context);
        state.ResumeTiming();
        rows = account->orderedLineItems().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["lineItems"] = double(rows);
    releasePackage(package);
}
BENCHMARK(BM_RegisterOfBusyAccount)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same, then every line item read in register order, as a walk over
// all the balances does: the rows load a batch at a time.
void BM_RegisterOfBusyAccountRead(benchmark::State &state)
{
    auto package = openBook(book().path);
    ManagedObjectContext *context = package->managedObjectContext();
    Decimal last;
    for (auto _ : state) {
        state.PauseTiming();
        context->reset();
        QVTPrimaryAccount *account = busyAccount(context);
        state.ResumeTiming();
        for (QVTLineItem *line : account->orderedLineItems())
            last = line->runningBalance().value_or(last);
        benchmark::DoNotOptimize(last);
    }
    releasePackage(package);
}
BENCHMARK(BM_RegisterOfBusyAccountRead)->Unit(benchmark::kMillisecond)->Iterations(10);

// Warm: the kept order is answered without sorting.
void BM_RegisterOfBusyAccountKept(benchmark::State &state)
{
    auto package = openBook(book().path);
    QVTPrimaryAccount *account = busyAccount(package->managedObjectContext());
    account->orderedLineItems();
    for (auto _ : state)
        benchmark::DoNotOptimize(account->orderedLineItems().size());
    releasePackage(package);
}
BENCHMARK(BM_RegisterOfBusyAccountKept)->Unit(benchmark::kMicrosecond);

// The next check number of the busy account, in a cold context.
void BM_SuggestedCheckNumber(benchmark::State &state)
{
    auto package = openBook(book().path);
    ManagedObjectContext *context = package->managedObjectContext();
    qint64 number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        context->reset();
        QVTPrimaryAccount *account = busyAccount(context);
        state.ResumeTiming();
        number = account->nextTransactionNumber();
    }
    state.counters["number"] = double(number);
    releasePackage(package);
}
BENCHMARK(BM_SuggestedCheckNumber)->Unit(benchmark::kMillisecond)->Iterations(5);

// One edit: the line item's amount, the transaction balanced, the running
// balances from its date recalculated; optionally the save as well.
void editBusyLine(benchmark::State &state, bool newest, bool timeEdit, bool timeSave, bool readFirst = false)
{
    auto package = openBook(copyOfBook());
    QVTPrimaryAccount *account = busyAccount(package->managedObjectContext());
    QVTLineItem *line = busyLine(account, newest);
    // The register's line items come as faults; reading them all first
    // leaves the edits the recalculation alone.
    if (readFirst) {
        for (QVTLineItem *each : account->orderedLineItems())
            benchmark::DoNotOptimize(each->runningBalance());
    }
    const Decimal original = line->transactionAmount();
    int flip = 0;
    for (auto _ : state) {
        if (!timeEdit)
            state.PauseTiming();
        line->setTransactionAmount(original - Decimal((++flip % 2) + 1));
        if (!timeEdit)
            state.ResumeTiming();
        if (!timeSave)
            state.PauseTiming();
        if (!package->save(nullptr))
            state.SkipWithError("save failed");
        if (!timeSave)
            state.ResumeTiming();
        // The event loop's turn between two edits, untimed: the idle work a
        // save leaves (copying a grown log into the file) runs there.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["changedBalances"] = double(newest ? 1 : account->orderedLineItems().size());
    releasePackage(package);
}

void BM_EditNewestAndSave(benchmark::State &state) { editBusyLine(state, true, true, true); }
BENCHMARK(BM_EditNewestAndSave)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_EditOldestRecalculate(benchmark::State &state) { editBusyLine(state, false, true, false); }
BENCHMARK(BM_EditOldestRecalculate)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EditOldestRecalculateRowsRead(benchmark::State &state) { editBusyLine(state, false, true, false, true); }
BENCHMARK(BM_EditOldestRecalculateRowsRead)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EditOldestSave(benchmark::State &state) { editBusyLine(state, false, false, true); }
BENCHMARK(BM_EditOldestSave)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opening the 100,000-transaction document without a password: store,
// settings and the feature packages' load hooks.
void BM_OpenBook(benchmark::State &state)
{
    const QString path = book().path;
    for (auto _ : state) {
        auto package = makeBookPackage();
        benchmark::DoNotOptimize(package->readFromURL(path, std::nullopt, nullptr));
        state.PauseTiming();
        releasePackage(package);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBook)->Unit(benchmark::kMillisecond)->Iterations(20);

// What a protected open adds: one derivation per check of the password.
void BM_BookKeyDerivation(benchmark::State &state)
{
    const QByteArray stored = QVTPasswordDigest::make(QStringLiteral("correct horse"));
    for (auto _ : state)
        benchmark::DoNotOptimize(QVTPasswordDigest::verify(QStringLiteral("correct horse"), stored));
}
BENCHMARK(BM_BookKeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BookSettingsOnlySave(benchmark::State &state)
{
    auto package = openBook(copyOfBook());
    bool flag = false;
    for (auto _ : state) {
        flag = !flag;
        package->setUseHiddenAccountsInCalculations(flag);
        benchmark::DoNotOptimize(package->save(nullptr));
    }
    releasePackage(package);
}
BENCHMARK(BM_BookSettingsOnlySave)->Unit(benchmark::kMillisecond);

void BM_BookScratchPadMadeAndReleased(benchmark::State &state)
{
    auto package = openBook(book().path);
    for (auto _ : state) {
        auto pad = package->makeScratchPadAccountsPackage();
        benchmark::DoNotOptimize(pad.get());
        pad.reset();
        QCoreApplication::processEvents();
    }
    releasePackage(package);
}
BENCHMARK(BM_BookScratchPadMadeAndReleased)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { book(); });
}
