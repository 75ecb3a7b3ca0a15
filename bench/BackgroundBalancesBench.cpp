// A full pass of the background balance calculations over the household
// book: every source and smart account, on the shared queue, while the
// main thread keeps its event loop turning. The book is generated once per
// run, or taken from MIRVO_BENCH_BOOK when that names an existing one.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "calculations/QVTAccountSpecialBalanceCalcOpertation.h"
#include "calculations/QVTCalculationFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"

#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

using namespace mirvo;

namespace {

// One pass from its start to its checkpoint. A 1 ms timer on the main
// thread measures how long the event loop was kept from turning meanwhile.
struct PassFigures
{
    double seconds = 0;
    double cpuSeconds = 0; // of the whole process: workers and main thread
    double longestStallMs = 0;
    int operations = 0;
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

PassFigures runPass(QVTAccountsPackage &package)
{
    QVTCalculationFeaturePackage *calculations = qvtCalculationPackage(&package);
    bool done = false;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kQVTAccountCalculationsDidCheckpointNotification), &package,
        [&done](const Notification &) { done = true; });

    PassFigures figures;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        figures.longestStallMs = std::max(figures.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });

    const double cpuStart = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticker.start();
    if (!calculations->wantsCalculations())
        calculations->accountClearedValues(); // the first read starts the first pass
    else
        calculations->enqueueCalcs();
    figures.operations = int(calculations->outstandingCalculationOpertations());
    // The start itself (making the operations) counts as a stall too.
    figures.longestStallMs = std::max(figures.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    figures.seconds = wall.nsecsElapsed() / 1e9;
    figures.cpuSeconds = processCpuSeconds() - cpuStart;
    ticker.stop();
    return figures;
}

void BM_FullBackgroundPass(benchmark::State &state)
{
    auto package = openBook(sharedBenchBookPath());
    double longestStall = 0;
    double cpuSeconds = 0;
    int operations = 0;
    for (auto _ : state) {
        const PassFigures figures = runPass(*package);
        state.SetIterationTime(figures.seconds);
        longestStall = std::max(longestStall, figures.longestStallMs);
        cpuSeconds += figures.cpuSeconds;
        operations = figures.operations;
    }
    state.counters["longest main-thread stall ms"] = longestStall;
    state.counters["CPU s per pass"] = cpuSeconds / double(state.iterations());
    state.counters["operations"] = operations;
}
BENCHMARK(BM_FullBackgroundPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same 1 ms timer for one second with nothing running: the stalls the
// machine itself causes, to read the pass's figure against.
void BM_IdleMainThreadStall(benchmark::State &state)
{
    double longestStall = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        QElapsedTimer wall;
        wall.start();
        sinceTick.start();
        ticker.start();
        while (wall.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    state.counters["longest main-thread stall ms"] = longestStall;
}
BENCHMARK(BM_IdleMainThreadStall)->Unit(benchmark::kMillisecond)->Iterations(3);

// One operation alone, on the calling thread: the busiest source account
// and one smart account, to see where a pass spends its time.
void runOneOperation(benchmark::State &state, bool smart)
{
    auto package = openBook(sharedBenchBookPath());
    QVTPrimaryAccount *account = nullptr;
    if (smart) {
        const auto smartAccounts = package->orderedActiveSmartAccounts();
        account = smartAccounts.isEmpty() ? nullptr : static_cast<QVTPrimaryAccount *>(smartAccounts.first());
    } else {
        for (QVTPrimaryAccount *candidate : package->orderedActiveSourceAccounts())
            if (!account || candidate->toMany(QStringLiteral("lineItems")).size() > account->toMany(QStringLiteral("lineItems")).size())
                account = candidate;
    }
    if (!account) {
        state.SkipWithError("no such account");
        return;
    }
    QVTCurrency *currency = qvtCalculationPackage(package.get())->calculationCurrency();
    for (auto _ : state) {
        auto operation = std::make_shared<QVTAccountSpecialBalanceCalcOpertation>(account, currency);
        operation->start();
        benchmark::DoNotOptimize(operation->clearedValue());
    }
}
void BM_OneSourceAccount(benchmark::State &state)
{
    runOneOperation(state, false);
}
BENCHMARK(BM_OneSourceAccount)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_OneSmartAccount(benchmark::State &state)
{
    runOneOperation(state, true);
}
BENCHMARK(BM_OneSmartAccount)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { sharedBenchBookPath(); });
}
