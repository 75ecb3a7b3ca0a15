// The investment reports over a generated book: 5 investment accounts
// trading 60 securities, 20,000 trades over ten years with monthly prices,
// each report loaded through the event loop one account per turn.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTCapitalGainsReportTableData.h"
#include "QVTInvestmentReportData.h"
#include "QVTROISummaryReportTableData.h"

#include "QVTNetWorthReportData.h"
#include "QVTSecurityReportTableData.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "securities/QVTSecurityPrice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using mirvo::Decimal;

namespace {

// Times the investment reports over one generated book, which is built on first use and shared by
// all the benchmarks. One Parameters object answers the questions of the reports with the same
// accounts, currency, calendar and dates. Each run makes a new report object, gives it a data
// source and turns the event loop until the report says it is loaded. The net worth, return and
// capital gains reports take an investment summary as their source, which in turn asks Parameters;
// the holdings report asks Parameters directly.
constexpr int kAccounts = 5;
constexpr int kSecurities = 60;
constexpr int kTrades = 20000;
constexpr int kYears = 10;

// Serves two data source interfaces from the same fields, so all the reports look at the same
// accounts and period whoever asks. The account and currency pointers are not owned here: they
// belong to the package, which must outlive their use.
class Parameters : public QVTInvestmentReportDataSource, public QVTSecurityReportTableDataSource
{
public:
    QList<QVTPrimaryAccount *> accounts;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;
    // UTC like the dates of the trades, so the machine's time zone does not move a trade to
    // another day.
    mirvo::Calendar calendar{QTimeZone::utc()};

    QList<QVTPrimaryAccount *> sourceAccountsForInvestmentReport(QVTReportAsker) override { return accounts; }
    mirvo::Calendar calendarForInvestmentReport(QVTReportAsker) override { return calendar; }
    QVTCurrency *currencyForInvestmentReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForInvestmentReport(QVTReportAsker) override { return end; }
    QDateTime startDateForInvestmentReport(QVTReportAsker) override { return start; }
    QList<QVTPrimaryAccount *> sourceAccountsForSecurityTable(QVTReportAsker) override { return accounts; }
    QDateTime startDateForSecurityTable(QVTReportAsker) override { return start; }
    QDateTime endDateForSecurityTable(QVTReportAsker) override { return end; }
    QVTCurrency *currencyForSecurityTable(QVTReportAsker) override { return currency; }
    mirvo::Calendar calendarForSecurityTable(QVTReportAsker) override { return calendar; }
};

// Destroyed from the bottom up: first the parameters with their bare pointers, then the package,
// then the folder its document lies in.
struct InvestmentBook
{
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
    Parameters parameters;
};

// Marked noreturn, so the code after a failed check can count on a valid account.
[[noreturn]] void failBook(const mirvo::Error &error)
{
    std::fprintf(stderr, "the investment book could not be made: %s\n", qPrintable(error.localizedDescription()));
    std::exit(1);
}

// Trades spread evenly over ten years; every fifth trade of a security in
// an account sells part of what it bought, every seventh is a dividend.
InvestmentBook &investmentBook()
{
    static InvestmentBook book = [] {
        InvestmentBook made;
        made.package = makeEmptyBenchDocument(made.folder.filePath(QStringLiteral("Investments.mirvodoc")));
        mirvo::Error error;
        QVTCurrency *usd = made.package->currencyForCurrencyCode(QStringLiteral("USD"));
        for (int a = 0; a < kAccounts; ++a) {
            QVTPrimaryAccount *account =
                made.package->insertNewPrimaryAccount(QStringLiteral("Brokerage %1").arg(a), 4, usd, &error);
            if (!account)
                failBook(error);
            made.parameters.accounts.append(account);
        }
        QList<QVTSecurity *> securities;
        const QDateTime first(QDate(2015, 1, 5), QTime(12, 0), QTimeZone::utc());
        for (int s = 0; s < kSecurities; ++s) {
            QVTSecurity *security = made.package->insertNewSecurity(QStringLiteral("Fund %1").arg(s, 2, 10, QLatin1Char('0')),
                                                                    QStringLiteral("F%1").arg(s), usd, &error);
            // Types cycle through 1 to 10 and risk types through 1 to 4, which spreads the
            // securities over the groups: security 13 gets type 4 and risk type 2.
            security->setSecurityType(1 + s % 10);
            security->setSecurityRiskType(1 + s % 4);
            securities.append(security);
            // 120 monthly prices for each of the 60 securities make 7,200 price records.
            for (int month = 0; month < 12 * kYears; ++month) {
                QVTSecurityPrice *price = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(
                    security->uniqueID(), first.addMonths(month), made.package->managedObjectContext());
                // Closing prices move between 10.50 and 49.50 and start at a different point for
                // each security: security 3 in month 39 has 42 % 40 = 2, so 12.50.
                price->setClosingPrice(Decimal::fromString(QStringLiteral("%1.50").arg(10 + (s + month) % 40)));
            }
        }
        // The three types are looked up once, ahead of the 20,000 trades that share them.
        QVTTransactionType *buy = made.package->transactionTypeForIdentifier(QStringLiteral("Buy"));
        QVTTransactionType *sell = made.package->transactionTypeForIdentifier(QStringLiteral("Sell"));
        QVTTransactionType *dividend = made.package->transactionTypeForIdentifier(QStringLiteral("Dividend"));
        // Ten years from the first date are 3,653 days. Trade i falls i * days / 20,000 days after
        // the start, so trade 10,000 lies on day 1,826, and about five trades share a day.
        const qint64 days = first.daysTo(first.addYears(kYears));
        for (int i = 0; i < kTrades; ++i) {
            // The account changes with each trade and the security with every fifth, so 300 trades
            // visit each pair of account and security once. Trade 307 is account 2, security 1,
            // turn 1.
            QVTPrimaryAccount *account = made.parameters.accounts[i % kAccounts];
            // The turn is the number of trades this pair has had before. It runs from 0 to 66, and
            // the last turn is cut short after 200 trades.
            const int turn = i / (kAccounts * kSecurities);
            const bool sale = turn % 5 == 4;
            // A turn can be both, such as 34, where 34 % 5 is 4 and 34 % 7 is 6. The dividend
            // wins, as the code below asks for income first.
            const bool income = turn % 7 == 6;
            QVTLineItem *line = account->insertNewTransaction(first.addDays(qint64(i) * days / kTrades));
            QVTTransaction *transaction = line->transaction();
            // The type, the security and the amounts are all set between beginEditing and
            // endEditing; a field added to the trade belongs between them too.
            transaction->beginEditing();
            transaction->setTransactionType(income ? dividend : sale ? sell : buy);
            line->setSecurity(securities[(i / kAccounts) % kSecurities]);
            if (income) {
                // A dividend has an amount from 1.10 to 9.10 and sets neither shares nor a price,
                // so it leaves the holding as it was.
                line->setSecurityIncome(Decimal::fromString(QStringLiteral("%1.10").arg(1 + i % 9)));
            } else {
                // A sale takes less than was bought before it, so no holding falls below zero:
                // turns 0 to 3 buy 36 shares, turn 4 sells 12 and 24 remain.
                line->setSecurityShares(Decimal(sale ? -12 : 9));
                line->setSecurityPricePerShare(Decimal::fromString(QStringLiteral("%1.25").arg(10 + (i % 37))));
            }
            line->setSecurityDistribution(1);
            transaction->endEditing();
        }
        made.parameters.currency = usd;
        // The period is the year 2024. Nine years of trades lie before it, so the reports start
        // from existing holdings, and the last few trades fall after its end.
        made.parameters.start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
        made.parameters.end = QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc());
        return made;
    }();
    return book;
}

// Turns the report's closing callback into a flag that the waiting loop can test.
class Loader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { done = true; }
    bool done = false;
};

void loadThroughTheEventLoop(QVTReportCoordinatorDataSource &data)
{
    Loader loader;
    // A true result means the data is ready at once and no callback has to be awaited.
    if (data.reportCoordinatorLoaderLoadDataForReport(loader, QString()))
        return;
    // processEvents returns when no event is waiting, so this loop spins without sleeping and adds
    // no idle time to the figure. The loader lives on this stack frame, so the function must not
    // return before the report has called it. A report that never calls back would keep it here
    // for good.
    while (!loader.done)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_InvestmentSummaryWithItsEmbeddedLoads(benchmark::State &state)
{
    InvestmentBook &book = investmentBook();
    for (auto _ : state) {
        // A new object in each run, so nothing loaded in the run before can shorten this one.
        QVTInvestmentReportData data;
        data.setDataSource(&book.parameters);
        loadThroughTheEventLoop(data);
        benchmark::DoNotOptimize(data.investmentSummaryInfos());
    }
}
// Processor time is taken over the whole process, so work on other threads is counted, while the
// wall time decides the number of runs.
BENCHMARK(BM_InvestmentSummaryWithItsEmbeddedLoads)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The two embedded objects alone, to see where the summary's time goes.
void BM_SummaryPartNetWorth(benchmark::State &state)
{
    InvestmentBook &book = investmentBook();
    // This summary is never loaded itself. It stands between the parameters and the part being
    // measured and only answers the part's questions, so one object can serve all runs.
    QVTInvestmentReportData summary;
    summary.setDataSource(&book.parameters);
    for (auto _ : state) {
        QVTNetWorthReportData data;
        data.setDataSource(&summary);
        loadThroughTheEventLoop(data);
    }
}
BENCHMARK(BM_SummaryPartNetWorth)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_SummaryPartReturn(benchmark::State &state)
{
    InvestmentBook &book = investmentBook();
    QVTInvestmentReportData summary;
    summary.setDataSource(&book.parameters);
    for (auto _ : state) {
        // The same set-up as for the net worth part, so the two figures can be set against each
        // other and against the whole summary.
        QVTROISummaryReportTableData data;
        data.setDataSource(&summary);
        loadThroughTheEventLoop(data);
    }
}
BENCHMARK(BM_SummaryPartReturn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Holdings(benchmark::State &state)
{
    InvestmentBook &book = investmentBook();
    for (auto _ : state) {
        QVTSecurityReportTableData data;
        // This report takes the parameters themselves, through the second interface they
        // implement, with no summary in between.
        data.setDataSource(&book.parameters);
        loadThroughTheEventLoop(data);
        benchmark::DoNotOptimize(data.securities());
    }
}
BENCHMARK(BM_Holdings)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_CapitalGains(benchmark::State &state)
{
    InvestmentBook &book = investmentBook();
    QVTInvestmentReportData summary;
    summary.setDataSource(&book.parameters);
    for (auto _ : state) {
        QVTCapitalGainsReportTableData data;
        // The source is the summary, as for the two parts above, though here the report's own rows
        // are also asked for after the load.
        data.setDataSource(&summary);
        loadThroughTheEventLoop(data);
        benchmark::DoNotOptimize(data.capGainsSummaryInfos());
    }
}
BENCHMARK(BM_CapitalGains)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Builds the shared book through the callback. A benchmark that asks for it later gets the
    // same static object back.
    return runBookBenchmarks(argc, argv, [] { investmentBook(); });
}
