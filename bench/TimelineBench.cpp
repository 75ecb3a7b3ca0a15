// The expense timeline, the category totals, the forecast and the category
// detail over the household book of tools/testdata/gen_household.py
// (100,000 transactions), each loaded from a fresh scratch pad of the open
// document through the event loop as the report view loads it, beside
// `ledger` adding up the same figures from the journal of the same postings.
#include "BookBenchMain.h"
#include "BookGenerator.h"
#include "HouseholdBenchBook.h"
#include "HouseholdLedgerRun.h"

#include "QVTCategoryDetailReportData.h"
#include "QVTExpenseTableReportData.h"
#include "QVTForecastReportData.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReportDataSources.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// Measures how long three report data sources take to load from one household book, with `ledger`
// runs over the same date spans to compare against. The book is opened once per process. Each
// report iteration then makes its own scratch pad from it, wraps the pad's accounts and a date
// range in a Parameters object, gives that to a report data object as its data source, and calls
// load(), which turns the event loop until the data is there. What was loaded is counted into a
// benchmark counter, so a run that suddenly loads less shows up beside its time.
std::shared_ptr<QVTAccountsPackage> &householdDocument()
{
    // The lambda runs on the first call only, and every later call returns the same package.
    // qFatal ends the process, so openBook never sees the path of an invalid book.
    static std::shared_ptr<QVTAccountsPackage> document = [] {
        const HouseholdBenchBook &kept = householdBenchBook();
        if (!kept.isValid())
            qFatal("the household book could not be made");
        return openBook(kept.documentPath);
    }();
    return document;
}

// One object answers for all three reports, so each benchmark can pass the same kind of data
// source. It keeps plain pointers to accounts and a currency of the package it was built from, so
// that package must outlive it.
class Parameters : public QVTExpenseTableReportDataDataSource,
                   public QVTCategoryDetailReportDataDataSource,
                   public QVTForecastReportDataDataSource
{
public:
    // The currency initialiser reads the member `sources`, which works because `sources` is
    // declared first; keep that order. Without source accounts the currency is null. In the date
    // initialisers `start` and `end` mean the QDate parameters, which become midnight UTC.
    Parameters(QVTAccountsPackage &package, QDate start, QDate end)
        : sources(package.orderedActiveSourceAccounts()), destinations(package.orderedActiveDestinationAccounts()),
          currency(sources.isEmpty() ? nullptr : sources.front()->currency()),
          start(QDateTime(start, QTime(0, 0), QTimeZone::utc())), end(QDateTime(end, QTime(0, 0), QTimeZone::utc()))
    {
    }
    QList<QVTPrimaryAccount *> sources;
    QList<QVTAccount *> destinations;
    QVTCurrency *currency;
    QDateTime start;
    QDateTime end;
    // All bits set, the largest 64-bit value, so the number of columns is in effect unlimited
    // unless a benchmark lowers it.
    quint64 maxTables = ~quint64(0);

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseTableReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForExpenseTableReport(QVTReportAsker) override { return destinations; }
    QVTCurrency *currencyForExpenseTableReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForExpenseTableReport(QVTReportAsker) override { return start; }
    QDateTime endDateForExpenseTableReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker) override { return true; }
    quint64 maxNumberOfDataColumnsForExpenseTableReport(QVTReportAsker) override { return maxTables; }

    QList<QVTPrimaryAccount *> sourceAccountsForCategoryDetailReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForCategoryDetailReport(QVTReportAsker) override { return destinations; }
    QVTCurrency *currencyForCategoryDetailReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForCategoryDetailReport(QVTReportAsker) override { return start; }
    QDateTime endDateForCategoryDetailReport(QVTReportAsker) override { return end; }

    QList<QVTPrimaryAccount *> sourceAccountsForForecastReport(QVTReportAsker) override { return sources; }
    QVTCurrency *currencyForForecastReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForForecastReport(QVTReportAsker) override { return start; }
    QDateTime endDateForForecastReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForForecastReport(QVTReportAsker) override { return false; }
};

// Turns the completion callback into a flag that load() can test between passes of the event loop.
class WaitingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { done = true; }
    bool done = false;
};

void load(QVTReportCoordinatorDataSource &data)
{
    // The loader lives on this stack frame, so a load still under way must report to it before the
    // function returns.
    WaitingLoader loader;
    // A true result is taken as loaded already, with no wait. Otherwise events are processed until
    // the callback sets the flag, and WaitForMoreEvents sleeps between them instead of spinning. A
    // callback that comes during the call itself is not lost, since the flag is tested before the
    // first wait.
    if (!data.reportCoordinatorLoaderLoadDataForReport(loader, QString()))
        while (!loader.done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void timeline(benchmark::State &state, QDate start, QDate end, quint64 maxTables)
{
    std::size_t figures = 0;
    for (auto _ : state) {
        // Made inside the timed loop, so creating and destroying the pad count towards the figure.
        // Declaration order matters too: the data goes first, then the parameters it points to,
        // then the pad whose accounts those hold.
        auto scratch = householdDocument()->makeScratchPadAccountsPackage();
        Parameters parameters(*scratch, start, end);
        // Has to be set before load(), which is when the data source is put to use.
        parameters.maxTables = maxTables;
        auto data = std::make_shared<QVTExpenseTableReportData>();
        data->setDataSource(&parameters);
        load(*data);
        // Started again for each iteration, so the counter shows the size of one load and not a
        // sum that grows with the iteration count.
        figures = 0;
        // A row with 13 cash flow entries and a sum that is a number adds 13 + 1 = 14; if its sum
        // is NaN it adds 13.
        for (const auto &row : data->categoryInfos())
            figures += std::size_t(row.cashFlowInfos.size()) + std::size_t(!row.convertedValuesSum().isNaN());
        benchmark::DoNotOptimize(figures);
    }
    state.counters["figures"] = double(figures);
}

void BM_Timeline13Months(benchmark::State &state)
{
    // The end is the first day after the span: December 2024 plus the twelve months of 2025 make
    // 13 months.
    timeline(state, QDate(2024, 12, 1), QDate(2026, 1, 1), ~quint64(0));
}
// Wall time is used because load() may sleep in the event loop, which CPU time would leave out.
BENCHMARK(BM_Timeline13Months)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LedgerRegMonthly13Months(benchmark::State &state)
{
    // `ledger` counts the -b date in and the -e date out, so these are the same 13 months as in
    // BM_Timeline13Months. The two patterns are alternatives: a posting to either account tree is
    // taken.
    runLedgerTimed(state, householdBenchBook().journalPath,
                   {QStringLiteral("reg"), QStringLiteral("--monthly"), QStringLiteral("^Expenses"),
                    QStringLiteral("^Income"), QStringLiteral("-b"), QStringLiteral("2024/12/01"),
                    QStringLiteral("-e"), QStringLiteral("2026/01/01")});
}
BENCHMARK(BM_LedgerRegMonthly13Months)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CategoryTotalsOneYear(benchmark::State &state)
{
    // The limit of one data column asks for the year as a whole instead of a column per month.
    timeline(state, QDate(2025, 1, 1), QDate(2026, 1, 1), 1);
}
BENCHMARK(BM_CategoryTotalsOneYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LedgerBalOneYear(benchmark::State &state)
{
    // The same year as BM_CategoryTotalsOneYear; change the dates of both together or the two
    // figures no longer compare.
    runLedgerTimed(state, householdBenchBook().journalPath,
                   {QStringLiteral("bal"), QStringLiteral("^Expenses"), QStringLiteral("^Income"),
                    QStringLiteral("-b"), QStringLiteral("2025/01/01"), QStringLiteral("-e"),
                    QStringLiteral("2026/01/01")});
}
BENCHMARK(BM_LedgerBalOneYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Forecast365DaysFourAccounts(benchmark::State &state)
{
    std::size_t days = 0;
    for (auto _ : state) {
        auto scratch = householdDocument()->makeScratchPadAccountsPackage();
        // 2025 is not a leap year, so 1 January to 1 January spans 365 days.
        Parameters parameters(*scratch, QDate(2025, 1, 1), QDate(2026, 1, 1));
        auto data = std::make_shared<QVTForecastReportData>();
        data->setDataSource(&parameters);
        load(*data);
        days = 0;
        // Sums over the accounts, so the counter is in account-days: four accounts with 365
        // balances each would give 1460.
        for (const auto &line : data->forecastedAccountInfos())
            days += std::size_t(line.balanceInfos.size());
        benchmark::DoNotOptimize(days);
    }
    state.counters["days"] = double(days);
}
BENCHMARK(BM_Forecast365DaysFourAccounts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CategoryDetailOneYear(benchmark::State &state)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        auto scratch = householdDocument()->makeScratchPadAccountsPackage();
        Parameters parameters(*scratch, QDate(2025, 1, 1), QDate(2026, 1, 1));
        QVTCategoryDetailReportData data;
        data.setDataSource(&parameters);
        load(data);
        // Counts the entries of categoryInfos(), not the line items beneath them.
        rows = std::size_t(data.categoryInfos().size());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_CategoryDetailOneYear)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The callback opens the document through the same static the benchmarks use, so whichever
    // call comes first pays for the opening and the rest reuse it.
    return runBookBenchmarks(argc, argv, [] { householdDocument(); });
}
