// Export: a QIF file of every account of the household book at 100,000
// transactions beside `ledger print` on the same postings in the same run;
// a TXF file of 10,000 lot sales; a securities page of 1,000 securities.
// Judge by processor time on two pinned cores (taskset -c 0,1).
#include "BookBenchMain.h"
#include "BookGenerator.h"
#include "HouseholdBenchBook.h"
#include "HouseholdLedgerRun.h"

#include "CVLHTMLExportHelper.h"
#include "QVTExportFileSaver.h"
#include "QVTExportInfo.h"
#include "QVTExportStepRules.h"
#include "QVTExportWriting.h"
#include "QVTTXFWriter.h"

#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using mirvo::Decimal;

namespace {

const QTimeZone kUTC = QTimeZone::utc();

// --- QIF of the household book, beside ledger ----------------------------------

// Every iteration exports from a fresh scratch pad of the open document,
// so the store is read as a first export after opening reads it, and saves
// the file.
void BM_QIFExportHousehold(benchmark::State &state)
{
    const auto document = openHouseholdBenchBook();
    if (!document) {
        state.SkipWithError("the household book could not be made");
        return;
    }
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("household.qif"));
    qint64 bytes = 0;
    for (auto _ : state) {
        auto scratch = document->makeScratchPadAccountsPackage();
        QVTExportInfo info(scratch.get());
        info.exportAccounts() = scratch->orderedActiveSourceAccounts();
        const QString text = QVTExportWriting::qifText(info, mirvo::Locale(QStringLiteral("en_US")), kUTC).text;
        if (!QVTExportFileSaver::saveString(text, out, &bytes, nullptr)) {
            state.SkipWithError("the file could not be saved");
            return;
        }
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_QIFExportHousehold)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same export from the open document once its registers were read
// (a document in use has them): the writer's own cost.
void BM_QIFExportHouseholdLoaded(benchmark::State &state)
{
    const auto document = openHouseholdBenchBook();
    if (!document) {
        state.SkipWithError("the household book could not be made");
        return;
    }
    QVTExportInfo info(document.get());
    info.exportAccounts() = document->orderedActiveSourceAccounts();
    const mirvo::Locale locale(QStringLiteral("en_US"));
    // The registers read in full as the register windows read them (a
    // first export reads rows and leaves no objects).
    for (QVTPrimaryAccount *account : info.exportAccounts())
        QVTExportWriting::loadRegister(account, account->orderedLineItems());
    benchmark::DoNotOptimize(QVTExportWriting::qifText(info, locale, kUTC).text.size());
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("household.qif"));
    for (auto _ : state) {
        const QString text = QVTExportWriting::qifText(info, locale, kUTC).text;
        if (!QVTExportFileSaver::saveString(text, out, nullptr, nullptr)) {
            state.SkipWithError("the file could not be saved");
            return;
        }
    }
}
BENCHMARK(BM_QIFExportHouseholdLoaded)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The floor under a first export: from a fresh scratch pad, what the
// writer reads of every register (line items, transactions, their other
// legs and accounts), nothing written.
void BM_QIFExportHouseholdReadsFloor(benchmark::State &state)
{
    const auto document = openHouseholdBenchBook();
    if (!document) {
        state.SkipWithError("the household book could not be made");
        return;
    }
    for (auto _ : state) {
        auto scratch = document->makeScratchPadAccountsPackage();
        qsizetype legs = 0;
        for (QVTPrimaryAccount *account : scratch->orderedActiveSourceAccounts()) {
            const QList<QVTLineItem *> lineItems = account->orderedLineItemsBetweenStartDate({}, {});
            QVTExportWriting::loadRegister(account, lineItems);
            for (const QVTLineItem *lineItem : lineItems) {
                benchmark::DoNotOptimize(lineItem->transaction()->title().size() + lineItem->transaction()->date().isValid());
                for (const QVTLineItem *leg : lineItem->orderedSiblingLineItems())
                    legs += leg->account() ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(legs);
    }
}
BENCHMARK(BM_QIFExportHouseholdReadsFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// What the tax-year and date steps look up as they open: the first
// transaction of every account, from a fresh scratch pad.
void BM_ExportFirstDateHousehold(benchmark::State &state)
{
    const auto document = openHouseholdBenchBook();
    if (!document) {
        state.SkipWithError("the household book could not be made");
        return;
    }
    for (auto _ : state) {
        auto scratch = document->makeScratchPadAccountsPackage();
        benchmark::DoNotOptimize(QVTExportStepRules::firstDate(scratch.get(), QDateTime::currentDateTimeUtc()));
    }
}
BENCHMARK(BM_ExportFirstDateHousehold)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// `ledger print` writes every transaction of the same journal; its
// processor time (a child's) is the counter beside the wall time.
void BM_LedgerPrintHousehold(benchmark::State &state)
{
    const HouseholdBenchBook &book = householdBenchBook();
    if (!book.isValid()) {
        state.SkipWithError("the household book could not be made");
        return;
    }
    const ChildProcessorTime ledgerTime;
    qint64 bytes = 0;
    for (auto _ : state) {
        QProcess ledger;
        ledger.start(QStringLiteral("ledger"), {QStringLiteral("-f"), book.journalPath, QStringLiteral("print")});
        if (!ledger.waitForFinished(600000) || ledger.exitCode() != 0) {
            state.SkipWithError("ledger did not run (scripts/install-deps.sh installs it)");
            return;
        }
        bytes = ledger.readAllStandardOutput().size();
    }
    state.counters["ledger_cpu_ms"] = benchmark::Counter(ledgerTime.milliseconds() / double(state.iterations()));
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_LedgerPrintHousehold)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- TXF of 10,000 lot sales ---------------------------------------------------

constexpr int kSecurities = 100;
constexpr int kLotsPerSecurity = 100;

struct SalesBook
{
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
    QVTPrimaryAccount *brokerage = nullptr;
    QVTCurrency *usd = nullptr;
};

// Each security: 100 buys of 10 shares (half of them long held), then 100
// sales of 10 shares in 2024, each closing one lot.
SalesBook &salesBook()
{
    static SalesBook book = [] {
        SalesBook made;
        made.package = makeEmptyBenchDocument(made.folder.filePath(QStringLiteral("Sales.mirvodoc")));
        mirvo::Error error;
        made.usd = made.package->currencyForCurrencyCode(QStringLiteral("USD"));
        made.brokerage = made.package->insertNewPrimaryAccount(QStringLiteral("Brokerage"), 4, made.usd, &error);
        QVTTransactionType *buy = made.package->transactionTypeForIdentifier(QStringLiteral("Buy"));
        QVTTransactionType *sell = made.package->transactionTypeForIdentifier(QStringLiteral("Sell"));
        auto trade = [&](QVTSecurity *security, const QDateTime &date, QVTTransactionType *type, int shares, int price) {
            QVTLineItem *line = made.brokerage->insertNewTransaction(date);
            QVTTransaction *transaction = line->transaction();
            transaction->beginEditing();
            transaction->setTransactionType(type);
            line->setSecurity(security);
            line->setSecurityShares(Decimal(shares));
            line->setSecurityPricePerShare(Decimal::fromString(QStringLiteral("%1.37").arg(price)));
            line->setSecurityDistribution(1);
            transaction->endEditing();
        };
        // Running balances once at the end, not after each of the 20,000 trades.
        made.brokerage->beginEditingLineItems();
        for (int s = 0; s < kSecurities; ++s) {
            QVTSecurity *security = made.package->insertNewSecurity(QStringLiteral("Fund %1").arg(s), QStringLiteral("F%1").arg(s),
                                                                    made.usd, &error);
            for (int lot = 0; lot < kLotsPerSecurity; ++lot) {
                const QDate day = lot % 2 ? QDate(2021, 1, 4).addDays(lot) : QDate(2023, 9, 1).addDays(lot);
                trade(security, QDateTime(day, QTime(12, 0), kUTC), buy, 10, 10 + lot % 17);
            }
            for (int sale = 0; sale < kLotsPerSecurity; ++sale)
                trade(security, QDateTime(QDate(2024, 3, 1).addDays(sale), QTime(12, 0), kUTC), sell, -10, 12 + sale % 23);
        }
        made.brokerage->endEditingLineItems();
        if (!made.brokerage || !made.package->save(&error)) {
            std::fprintf(stderr, "the sales book could not be made: %s\n", qPrintable(error.localizedDescription()));
            std::exit(1);
        }
        return made;
    }();
    return book;
}

// The writer over a loaded portfolio: the records of 10,000 sales.
void BM_TXF10000LotSales(benchmark::State &state)
{
    SalesBook &book = salesBook();
    QVTAccountPortfolio portfolio(book.brokerage);
    portfolio.loadData();
    const QList<QVTPortfolioSecurityItem *> items = portfolio.orderedSecurityItems();
    const mirvo::Calendar calendar(kUTC);
    qsizetype length = 0;
    for (auto _ : state) {
        QVTTXFWriter writer(book.package.get(), calendar, QDateTime(QDate(2025, 2, 1), QTime(12, 0), kUTC),
                            mirvo::Locale(QStringLiteral("en_US")));
        writer.writeTXFDataForPortfolioSecurityItems(items, book.usd, QDateTime(QDate(2024, 1, 1), QTime(0, 0), kUTC),
                                                     QDateTime(QDate(2025, 1, 1), QTime(0, 0), kUTC));
        length = writer.txfString().size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["chars"] = double(length);
}
BENCHMARK(BM_TXF10000LotSales)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// What the save step does for that account: the portfolio replayed from its
// 20,000 line items, then the records.
void BM_TXF10000LotSalesWithPortfolio(benchmark::State &state)
{
    SalesBook &book = salesBook();
    QVTExportInfo info(book.package.get());
    info.setExportType(QVTExportInfo::TXF);
    info.exportAccounts() = {book.brokerage};
    info.setStartDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0), kUTC));
    info.setEndDate(QDateTime(QDate(2025, 1, 1), QTime(0, 0), kUTC));
    for (auto _ : state) {
        const auto output = QVTExportWriting::txfText(info, mirvo::Calendar(kUTC), QDateTime(QDate(2025, 2, 1), QTime(12, 0), kUTC),
                                                      mirvo::Locale(QStringLiteral("en_US")));
        benchmark::DoNotOptimize(output.text.size());
    }
}
BENCHMARK(BM_TXF10000LotSalesWithPortfolio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// --- the securities page -------------------------------------------------------

class ThousandSecurities : public CVLHTMLExportHelperDelegate
{
public:
    ThousandSecurities()
    {
        for (int i = 0; i < 1000; ++i)
            rows.append(CVLHTMLExportSecurity(QVariantMap{
                {QStringLiteral("symbol"), QStringLiteral("S%1").arg((i * 7919) % 1000, 4, 10, QLatin1Char('0'))},
                {QStringLiteral("name"), QStringLiteral("Company \"%1\" <Holdings> & Co").arg(i)},
                {QStringLiteral("isIndex"), i % 50 == 0 ? 1 : 0},
                {QStringLiteral("type"), i % 40 == 0 ? 6 : 1},
                {QStringLiteral("shares"), QStringLiteral("%1.5").arg(i)},
                {QStringLiteral("quote"), QStringLiteral("%1.25").arg(i % 300)}}));
    }
    std::optional<QString> name() const override { return QStringLiteral("Family Portfolio"); }
    QList<CVLHTMLExportSecurity> securities() const override { return rows; }
    QList<CVLHTMLExportSecurity> rows;
};

void BM_HTMLPage1000Securities(benchmark::State &state)
{
    ThousandSecurities delegate;
    CVLHTMLExportHelper helper(&delegate);
    CVLHTMLExportOptions options;
    options.showName = options.includeNumberOfShares = true;
    options.includeIndices = 1;
    helper.setOptions(options);
    helper.setSortDescriptors({{QStringLiteral("symbol"), true}});
    helper.setFilterPredicate(mirvo::Predicate::parse(QStringLiteral("isIndex == 0 AND type != 6")));
    helper.setTemplateText(CVLHTMLExportHelper::shippedTemplate());
    qsizetype length = 0;
    for (auto _ : state) {
        length = helper.HTMLString().size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["chars"] = double(length);
}
BENCHMARK(BM_HTMLPage1000Securities)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] {});
}
