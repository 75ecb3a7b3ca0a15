#pragma once
// `ledger` on the household book's journal, beside the report benchmarks
// that add up the same postings.

#include "HouseholdBenchBook.h"

#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

// ledger's processor time is its child's: measured as the wall time of a
// process doing nothing else.
inline void runLedger(benchmark::State &state, const QStringList &arguments)
{
    const HouseholdBenchBook &book = householdBenchBook();
    if (!book.isValid()) {
        state.SkipWithError("the household book could not be made");
        return;
    }
    for (auto _ : state) {
        QProcess ledger;
        ledger.start(QStringLiteral("ledger"), QStringList{QStringLiteral("-f"), book.journalPath} + arguments);
        if (!ledger.waitForFinished(600000) || ledger.exitCode() != 0) {
            state.SkipWithError("ledger did not run (scripts/install-deps.sh installs it)");
            return;
        }
        benchmark::DoNotOptimize(ledger.readAllStandardOutput().size());
    }
}

// The processor time of the child processes that ended since it was made,
// in milliseconds: ledger's own, beside a benchmark's wall time.
class ChildProcessorTime
{
public:
    ChildProcessorTime() { getrusage(RUSAGE_CHILDREN, &m_start); }

    double milliseconds() const
    {
        rusage now{};
        getrusage(RUSAGE_CHILDREN, &now);
        return ms(now.ru_utime) + ms(now.ru_stime) - ms(m_start.ru_utime) - ms(m_start.ru_stime);
    }

private:
    static double ms(const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; }

    rusage m_start{};
};

// `ledger` on the journal with its processor time (its children's) beside
// the wall time, and the lines it printed.
inline void runLedgerTimed(benchmark::State &state, const QString &journal, const QStringList &arguments)
{
    const ChildProcessorTime ledgerTime;
    qint64 lines = 0;
    for (auto _ : state) {
        QProcess ledger;
        ledger.start(QStringLiteral("ledger"), QStringList{QStringLiteral("-f"), journal} + arguments);
        if (!ledger.waitForFinished(600000) || ledger.exitCode() != 0) {
            state.SkipWithError("ledger did not run");
            return;
        }
        lines = ledger.readAllStandardOutput().count('\n');
    }
    state.counters["ledger_cpu_ms"] = benchmark::Counter(ledgerTime.milliseconds() / double(state.iterations()));
    state.counters["lines"] = double(lines);
}
