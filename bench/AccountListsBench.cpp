// The package's ordered lists and lookups over the household book: the
// lists every window binds to are rebuilt after each change.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// One book per run of the program, made on first use; MIRVO_BENCH_SMALL_BOOK=1
// makes the book at 1/100 of the size, to see how the figures grow.
const QString &bookPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("Book.mirvodoc"));
        mirvo::Error error;
        const BookSpec spec = qEnvironmentVariableIntValue("MIRVO_BENCH_SMALL_BOOK") ? BookSpec::small() : BookSpec();
        if (!generateBook(p, spec, nullptr, &error))
            std::fprintf(stderr, "book not made: %s\n", qPrintable(error.localizedDescription()));
        return p;
    }();
    return path;
}

// A change drops the nine lists; the windows then ask for them again.
void BM_RebuildOrderedLists(benchmark::State &state)
{
    auto package = openBook(bookPath());
    qsizetype total = 0;
    for (auto _ : state) {
        package->objectsInContextChanged(nullptr);
        total = package->orderedActiveTopLevelPrimaryAccounts().size() + package->orderedActiveDestinationAccounts().size()
              + package->orderedAllDestinationAccounts().size() + package->orderedActiveCurrencies().size()
              + package->orderedActiveSecurities().size();
        benchmark::DoNotOptimize(total);
    }
    state.counters["accounts and categories"] = double(package->orderedAllDestinationAccounts().size());
}
BENCHMARK(BM_RebuildOrderedLists)->Unit(benchmark::kMillisecond);

// The list of uncategorised line items, rebuilt alone (it is fetched from
// every line item without an account).
void BM_RebuildUncategorisedLineItems(benchmark::State &state)
{
    auto package = openBook(bookPath());
    for (auto _ : state) {
        package->clearOrderedUncategoirzedLineItems();
        benchmark::DoNotOptimize(package->orderedUncategoirzedLineItems().size());
    }
}
BENCHMARK(BM_RebuildUncategorisedLineItems)->Unit(benchmark::kMillisecond);

// Typed text in a category field, matched against every destination.
void BM_AccountForTypedText(benchmark::State &state)
{
    auto package = openBook(bookPath());
    const QList<QVTAccount *> all = package->orderedActiveDestinationAccounts();
    const QString last = all.isEmpty() ? QString() : all.last()->name().toUpper();
    for (auto _ : state)
        benchmark::DoNotOptimize(package->accountForFullyQualifiedDisplayName(last));
}
BENCHMARK(BM_AccountForTypedText)->Unit(benchmark::kMicrosecond);

// A smart account's first read after a change: every line item of the
// book is fetched and tested.
void BM_SmartAccountGathering(benchmark::State &state)
{
    auto package = openBook(bookPath());
    const QList<QVTSmartAccount *> smart = package->orderedActiveSmartAccounts();
    if (smart.isEmpty()) {
        state.SkipWithError("the book has no smart account");
        return;
    }
    qsizetype found = 0;
    for (auto _ : state) {
        smart.first()->invalidateOrderedLineItmes();
        found = smart.first()->orderedLineItems().size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_SmartAccountGathering)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { bookPath(); });
}
