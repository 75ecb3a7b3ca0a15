// Report definitions: the periods of the date options as today moves on,
// and the name-ordered report list of the household book after an edit.
// MIRVO_BENCH_BOOK names a book to reuse.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportDateRule.h"
#include "reports/QVTReportsFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/ManagedObjectContext.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

// The start and end of all 18 options for 1,000 successive todays, in the
// user's calendar: what the source list's reports cost to date as days pass.
void BM_PeriodsOfEveryOptionForThousandDays(benchmark::State &state)
{
    const mirvo::Calendar calendar = mirvo::Calendar::current();
    std::array<QVTReportDateRule, 18> rules;
    for (qint32 option = 0; option < qint32(rules.size()); ++option)
        rules[size_t(option)].applySemanticDateOption(option);
    // The todays as a clock gives them: instants.
    std::vector<QDateTime> todays;
    for (int day = 0; day < 1000; ++day)
        todays.push_back(QDateTime(QDate(2011, 1, 1).addDays(day), QTime(12, 0), calendar.timeZone()).toUTC());
    for (auto _ : state) {
        for (const QDateTime &today : todays)
            for (const QVTReportDateRule &rule : rules)
                benchmark::DoNotOptimize(rule.period(calendar, today));
    }
    state.counters["periods"] = 18000;
}
BENCHMARK(BM_PeriodsOfEveryOptionForThousandDays)->Unit(benchmark::kMillisecond);

// 200 reports in the 100,000-transaction book; each iteration edits a line
// item (which drops the list) and asks for the list again.
void BM_OrderedReportsAfterAnEdit(benchmark::State &state)
{
    auto package = openBook(copyOfSharedBenchBook());
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*package);
    QVTCurrency *currency = package->defaultCurrencyCreate(true);
    for (int n = 0; n < 200; ++n)
        reports->insertNewReportName(QStringLiteral("Report %1").arg((n * 7919) % 200, 3, 10, QLatin1Char('0')), n % 16,
                                     currency)
            ->setSemanticDateOption(n % 18);
    if (!package->save(nullptr))
        state.SkipWithError("save failed");
    QVTPrimaryAccount *account = benchBusyAccount(context);
    QVTLineItem *line = account->orderedLineItems().last();
    const mirvo::Decimal original = line->transactionAmount();
    int flip = 0;
    reports->orderedReports();
    for (auto _ : state) {
        state.PauseTiming();
        line->setTransactionAmount(original - mirvo::Decimal((++flip % 2) + 1));
        state.ResumeTiming();
        benchmark::DoNotOptimize(reports->orderedReports().size());
    }
    state.counters["reports"] = double(reports->orderedReports().size());
}
BENCHMARK(BM_OrderedReportsAfterAnEdit)->Unit(benchmark::kMicrosecond);

} // namespace

// Payee report: the payee summary of the household book over its twenty
// years, from a fresh scratch pad of the open document, loaded through the
// event loop one account per turn, every row's text read.
#include "QVTPayeeReportTableData.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportTable.h"
#include "reports/QVTReportDataSources.h"

#include <QEventLoop>

namespace {

class PayeeBenchParameters : public QVTPayeeReportTableDataSource
{
public:
    // Every active source account of the pad, in its display currency.
    explicit PayeeBenchParameters(QVTAccountsPackage &pad)
        : accounts(QVTPrimaryAccount::orderedSourceAccountsLimitToActive(true, pad.managedObjectContext())),
          currency(pad.displayCurrency())
    {
    }
    QList<QVTPrimaryAccount *> sourceAccountsForPayeeReport(QVTReportAsker) override { return accounts; }
    mirvo::Calendar calendarForPayeeReport(QVTReportAsker) override { return mirvo::Calendar::current(); }
    QVTCurrency *currencyForPayeeReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForPayeeReport(QVTReportAsker) override { return end; }
    QDateTime startDateForPayeeReport(QVTReportAsker) override { return start; }

    QList<QVTPrimaryAccount *> accounts;
    QVTCurrency *currency = nullptr;
    QDateTime start = QDateTime(QDate(1990, 1, 1), QTime(0, 0), QTimeZone::utc());
    QDateTime end = QDateTime(QDate(2100, 1, 1), QTime(0, 0), QTimeZone::utc());
};

class PayeeBenchLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { loop.quit(); }
    QEventLoop loop;
};

// The payee report loaded through the event loop, every row's text read;
// answers the number of rows.
std::size_t loadAndReadPayeeRows(QVTPayeeReportTableData &data, PayeeBenchLoader &loader)
{
    if (!data.reportCoordinatorLoaderLoadDataForReport(loader, QString()))
        loader.loop.exec();
    QVTReportTable table(QStringLiteral("payee_table"));
    const quint64 rows = data.numberOfRowsInReportTable(table);
    for (quint64 row = 0; row < rows; ++row) {
        benchmark::DoNotOptimize(data.reportTableValueForColumn(table, 0, row));
        benchmark::DoNotOptimize(data.reportTableValueForColumn(table, 1, row));
    }
    return std::size_t(rows);
}

// The same from a fresh scratch pad of `document`.
std::size_t payeeReportOfFreshPad(QVTAccountsPackage &document)
{
    auto scratch = document.makeScratchPadAccountsPackage();
    PayeeBenchParameters parameters(*scratch);
    QVTPayeeReportTableData data;
    data.setDataSource(&parameters);
    PayeeBenchLoader loader;
    return loadAndReadPayeeRows(data, loader);
}

void BM_PayeeReport(benchmark::State &state)
{
    auto document = openBook(copyOfSharedBenchBook());
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = payeeReportOfFreshPad(*document);
    }
    state.counters["payees"] = double(rows);
}
BENCHMARK(BM_PayeeReport)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same from a fresh scratch pad after an edit saved in the document
// (the save untimed): the rows kept for the last pad no longer stand, so
// every row is read from the store again.
void BM_PayeeReportAfterASave(benchmark::State &state)
{
    auto document = openBook(copyOfSharedBenchBook());
    QVTLineItem *line = benchBusyAccount(document->managedObjectContext())->orderedLineItems().last();
    const mirvo::Decimal original = line->transactionAmount();
    int flip = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        line->setTransactionAmount(original - mirvo::Decimal((++flip % 2) + 1));
        if (!document->save(nullptr))
            state.SkipWithError("save failed");
        QCoreApplication::processEvents();
        state.ResumeTiming();
        rows = payeeReportOfFreshPad(*document);
    }
    state.counters["payees"] = double(rows);
}
BENCHMARK(BM_PayeeReportAfterASave)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same report loaded again in one scratch pad after an invalidation:
// the figures alone, with the rows already read from the store.
void BM_PayeeReportRowsInMemory(benchmark::State &state)
{
    auto document = openBook(copyOfSharedBenchBook());
    auto scratch = document->makeScratchPadAccountsPackage();
    PayeeBenchParameters parameters(*scratch);
    QVTPayeeReportTableData data;
    data.setDataSource(&parameters);
    PayeeBenchLoader loader;
    std::size_t rows = loadAndReadPayeeRows(data, loader);
    for (auto _ : state) {
        data.reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
        rows = loadAndReadPayeeRows(data, loader);
    }
    state.counters["payees"] = double(rows);
}
BENCHMARK(BM_PayeeReportRowsInMemory)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

// --- Net worth over the household book, beside ledger on its journal ----------------
// Each iteration makes a fresh scratch pad of the open document, loads the
// net worth report through the event loop and reads every figure, as the
// report view does; ledger adds up the same postings in the same run.
#include "HouseholdBenchBook.h"
#include "HouseholdLedgerRun.h"
#include "QVTNetWorthReportData.h"

#include "primary/QVTCurrency.h"

#include <QEventLoop>
#include <QProcess>

namespace {

class HouseholdNetWorthParameters : public QVTNetWorthReportDataSource
{
public:
    QList<QVTPrimaryAccount *> sourceAccountsForNetWorthReport(QVTReportAsker) override { return accounts; }
    mirvo::Calendar calendarForNetWorthReport(QVTReportAsker) override { return calendar; }
    QVTCurrency *currencyForNetWorthReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForNetWorthReport(QVTReportAsker) override { return end; }
    QDateTime startDateForNetWorthReport(QVTReportAsker) override { return start; }

    mirvo::Calendar calendar{QTimeZone::utc()};
    QList<QVTPrimaryAccount *> accounts;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;
};

class QuittingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override
    {
        done = true;
        if (loop)
            loop->quit();
    }
    QEventLoop *loop = nullptr;
    bool done = false;
};

// Every figure the report shows, so that nothing is left uncomputed.
qsizetype readEveryFigure(QVTNetWorthReportData &data)
{
    qsizetype read = data.netWorthSummaryInfos().size() + data.assetsByAccountTypeSummaryInfos().size() +
                     data.liabilitiesByAccountTypeSummaryInfos().size();
    read += data.netWorthText().size() + data.netWorthReportDescription().size() + data.balanceSheetCopyText().size();
    for (quint64 group = 0; group < data.cashAssets().size(); ++group)
        read += data.labelForGroup(group).size();
    benchmark::DoNotOptimize(data.beginningNetWorth() + data.endingNetWorth() + data.recentIntervalNetWorth());
    return read;
}

void netWorthOverHousehold(benchmark::State &state, QDate start, QDate end)
{
    const HouseholdBenchBook &book = householdBenchBook();
    if (!book.isValid()) {
        state.SkipWithError("the household book could not be made");
        return;
    }
    const auto document = openBook(book.documentPath);
    if (!document) {
        state.SkipWithError("the household book does not open");
        return;
    }
    qsizetype figures = 0;
    for (auto _ : state) {
        auto scratch = document->makeScratchPadAccountsPackage();
        HouseholdNetWorthParameters parameters;
        parameters.accounts = scratch->orderedActiveSourceAccounts();
        parameters.currency = scratch->currencyForCurrencyCode(QStringLiteral("USD"));
        parameters.start = QDateTime(start, QTime(0, 0), QTimeZone::utc());
        parameters.end = QDateTime(end, QTime(0, 0), QTimeZone::utc());
        QVTNetWorthReportData data;
        data.setDataSource(&parameters);
        QuittingLoader loader;
        if (!data.reportCoordinatorLoaderLoadDataForReport(loader, QString()) && !loader.done) {
            QEventLoop loop;
            loader.loop = &loop;
            loop.exec();
        }
        figures = readEveryFigure(data);
    }
    state.counters["figures"] = double(figures);
}

// The floor of any report from a fresh scratch pad: reading every account's
// line items with their running balances out of the store.
void BM_ScratchPadLineItemsFloor(benchmark::State &state)
{
    const auto document = openHouseholdBenchBook();
    if (!document) {
        state.SkipWithError("the household book could not be made");
        return;
    }
    for (auto _ : state) {
        auto scratch = document->makeScratchPadAccountsPackage();
        qsizetype lineItems = 0;
        for (QVTPrimaryAccount *account : scratch->orderedActiveSourceAccounts()) {
            const QList<QVTLineItem *> items = account->orderedLineItems();
            lineItems += items.size();
            if (!items.isEmpty())
                benchmark::DoNotOptimize(items.last()->runningBalance());
        }
        benchmark::DoNotOptimize(lineItems);
    }
}
BENCHMARK(BM_ScratchPadLineItemsFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NetWorth24MonthsHousehold(benchmark::State &state)
{
    netWorthOverHousehold(state, QDate(2024, 1, 1), QDate(2026, 1, 1));
}
BENCHMARK(BM_NetWorth24MonthsHousehold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ledger24MonthsRegisterMonthly(benchmark::State &state)
{
    runLedger(state, {QStringLiteral("reg"), QStringLiteral("^Assets"), QStringLiteral("--monthly"),
                      QStringLiteral("-b"), QStringLiteral("2024-01-01"), QStringLiteral("-e"), QStringLiteral("2026-01-01")});
}
BENCHMARK(BM_Ledger24MonthsRegisterMonthly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NetWorth20YearsHousehold(benchmark::State &state)
{
    netWorthOverHousehold(state, QDate(2006, 1, 1), QDate(2026, 1, 1));
}
BENCHMARK(BM_NetWorth20YearsHousehold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ledger20YearsBalance(benchmark::State &state)
{
    runLedger(state, {QStringLiteral("bal"), QStringLiteral("^Assets"), QStringLiteral("-e"), QStringLiteral("2026-01-01")});
}
BENCHMARK(BM_Ledger20YearsBalance)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// ---- Income and expense report data, against ledger on the same journal --
//
// The household book of tools/testdata/gen_household.py (100,000
// transactions over twenty years), imported once from its QIF file and kept
// in MIRVO_BENCH_HOUSEHOLD (a folder; made there when missing), else in a
// temporary folder of the run. Each iteration makes a fresh scratch pad of
// the open document, loads the report through the event loop and reads every
// figure; the ledger figures run `ledger` on the journal of the same book.
#include "QVTExpenseReportData.h"
#include "QVTExpenseTableReportData.h"
#include "QVTReportLineItemQuery.h"

#include "newdocument/QVTQIFImportOperation.h"
#include "primary/QVTCurrency.h"
#include "runloop/OperationQueue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>

#include "primary/QVTTransaction.h"
#include "store/StoreSchema.h"

#include <sqlite3.h>

namespace {

struct HouseholdBook
{
    QString journal;
    std::shared_ptr<QVTAccountsPackage> package;
};

// The shared household book of the report benchmarks, opened once.
HouseholdBook &householdBook()
{
    static HouseholdBook book = [] {
        const HouseholdBenchBook &kept = householdBenchBook();
        if (!kept.isValid())
            qFatal("the household book could not be made");
        return HouseholdBook{kept.journalPath, openBook(kept.documentPath)};
    }();
    return book;
}

class HouseholdParameters : public QVTExpenseReportDataSource
{
public:
    HouseholdParameters(QVTAccountsPackage &package, QDate start, QDate end)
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

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForExpenseReport(QVTReportAsker) override { return destinations; }
    bool includeUncategorizedLineItemsExpenseReport(QVTReportAsker) override { return true; }
    QVTCurrency *currencyForExpenseReport(QVTReportAsker) override { return currency; }
    mirvo::Calendar calendarForExpenseReport(QVTReportAsker) override { return mirvo::Calendar(QTimeZone::utc()); }
    QVTCategory *rootCategoryForExpenseReport(QVTReportAsker) override { return nullptr; }
    QDateTime startDateForExpenseReport(QVTReportAsker) override { return start; }
    QDateTime endDateForExpenseReport(QVTReportAsker) override { return end; }
    QString titleForExpenseReport(QVTReportAsker) override { return QStringLiteral("Household"); }
    QVTFCalendarIntervalType durationIntervalForExpenseReport(QVTReportAsker) override
    {
        return QVTFCalendarIntervalYear;
    }
    quint64 durationIntervalCountForExpenseReport(QVTReportAsker) override { return 1; }
};

class WaitingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { done = true; }
    bool done = false;
};

// Every figure of a loaded report, counted.
std::size_t incomeExpenseFigures(QVTExpenseReportData &data)
{
    std::size_t figures = 0;
    for (const auto *side : {&data.expenses(), &data.incomes()})
        for (const auto &summary : *side)
            figures += std::size_t(!summary.convertedAmount.isNaN());
    for (const auto *side : {&data.expensesThroughTime(), &data.incomesThroughTime()})
        for (const auto &value : *side)
            figures += std::size_t(!value.isNaN());
    for (const auto &row : data.profitLossData()->categoryInfos())
        figures += std::size_t(!row.convertedValuesSum().isNaN());
    return figures;
}

// The report loaded and read in full; each figure counted.
std::size_t loadIncomeExpenseIn(QVTAccountsPackage &scratch, QDate start, QDate end)
{
    HouseholdParameters parameters(scratch, start, end);
    QVTExpenseReportData data;
    data.setDataSource(&parameters);
    WaitingLoader loader;
    if (!data.reportCoordinatorLoaderLoadDataForReport(loader, QString()))
        while (!loader.done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return incomeExpenseFigures(data);
}

// The same report again in the scratch pad of an earlier load (a report
// view refreshed after an edit): the rows are objects already.
void BM_IncomeExpenseOver20YearsRowsInMemory(benchmark::State &state)
{
    HouseholdBook &book = householdBook();
    auto scratch = book.package->makeScratchPadAccountsPackage();
    const QDate start(2006, 1, 1), end(2026, 1, 1);
    std::size_t figures = loadIncomeExpenseIn(*scratch, start, end);
    for (auto _ : state)
        benchmark::DoNotOptimize(figures = loadIncomeExpenseIn(*scratch, start, end));
    state.counters["figures"] = double(figures);
}
BENCHMARK(BM_IncomeExpenseOver20YearsRowsInMemory)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same book protected with a password: a copy of it, encrypted.
const QString kBenchPassword = QStringLiteral("bench password");

const QString &encryptedHouseholdPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const HouseholdBenchBook &kept = householdBenchBook();
        const QString copy = folder.filePath(QStringLiteral("Household.mirvodoc"));
        QDir().mkpath(copy);
        for (const QString &name : QDir(kept.documentPath).entryList(QDir::Files))
            QFile::copy(QDir(kept.documentPath).filePath(name), QDir(copy).filePath(name));
        std::shared_ptr<QVTAccountsPackage> package = openBook(copy);
        mirvo::Error error;
        if (!package || !package->setPassword(kBenchPassword, &error))
            qFatal("the household book cannot be protected: %s", qPrintable(error.localizedDescription()));
        return copy;
    }();
    return path;
}

std::shared_ptr<QVTAccountsPackage> openEncryptedHousehold()
{
    auto package = makeBookPackage();
    mirvo::Error error;
    if (!package->readFromURL(encryptedHouseholdPath(), kBenchPassword, &error))
        qFatal("open: %s", qPrintable(error.localizedDescription()));
    return package;
}

HouseholdBook &encryptedHouseholdBook()
{
    static HouseholdBook book{householdBenchBook().journalPath, openEncryptedHousehold()};
    return book;
}

// Opening the book as a window does, closed again each time: plain, and
// encrypted with its password (the key derived from it included).
void BM_OpenHouseholdBook(benchmark::State &state)
{
    const QString plain = householdBenchBook().documentPath;
    encryptedHouseholdPath(); // made once, before the clock runs
    for (auto _ : state) {
        if (state.range(0)) {
            benchmark::DoNotOptimize(openEncryptedHousehold());
        } else {
            auto package = makeBookPackage();
            benchmark::DoNotOptimize(package->readFromURL(plain, std::nullopt, nullptr));
        }
        QCoreApplication::processEvents(); // queued releases run here
    }
}
BENCHMARK(BM_OpenHouseholdBook)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One report from a fresh scratch pad, loaded and read in full.
void loadIncomeExpense(benchmark::State &state, QDate start, QDate end, HouseholdBook &book = householdBook())
{
    std::size_t figures = 0;
    for (auto _ : state) {
        auto scratch = book.package->makeScratchPadAccountsPackage();
        benchmark::DoNotOptimize(figures = loadIncomeExpenseIn(*scratch, start, end));
    }
    state.counters["figures"] = double(figures);
}

void BM_IncomeExpenseOver24Months(benchmark::State &state)
{
    loadIncomeExpense(state, QDate(2024, 1, 1), QDate(2026, 1, 1));
}
BENCHMARK(BM_IncomeExpenseOver24Months)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LedgerRegMonthlyExpensesIncome24Months(benchmark::State &state)
{
    runLedgerTimed(state, householdBook().journal,
                   {QStringLiteral("reg"), QStringLiteral("--monthly"), QStringLiteral("^Expenses"),
                    QStringLiteral("^Income"), QStringLiteral("-b"), QStringLiteral("2024/01/01"),
                    QStringLiteral("-e"), QStringLiteral("2026/01/01")});
}
BENCHMARK(BM_LedgerRegMonthlyExpensesIncome24Months)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IncomeExpenseOver20Years(benchmark::State &state)
{
    loadIncomeExpense(state, QDate(2006, 1, 1), QDate(2026, 1, 1));
}
BENCHMARK(BM_IncomeExpenseOver20Years)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IncomeExpenseOver20YearsEncrypted(benchmark::State &state)
{
    loadIncomeExpense(state, QDate(2006, 1, 1), QDate(2026, 1, 1), encryptedHouseholdBook());
}
BENCHMARK(BM_IncomeExpenseOver20YearsEncrypted)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under both: from a fresh scratch pad, the rows the report reads
// (every category's and account's line items in the range, limited to the
// source accounts' transactions) read as the report reads them, nothing
// added up.
void householdRowsFloor(benchmark::State &state, QDate start, QDate end)
{
    HouseholdBook &book = householdBook();
    qsizetype lineItems = 0;
    for (auto _ : state) {
        auto scratch = book.package->makeScratchPadAccountsPackage();
        QVTReportLineItemQuery query(scratch.get(), QDateTime(start, QTime(0, 0), QTimeZone::utc()),
                                     QDateTime(end, QTime(0, 0), QTimeZone::utc()),
                                     scratch->orderedActiveSourceAccounts());
        lineItems = 0;
        for (QVTAccount *account : scratch->orderedActiveDestinationAccounts())
            lineItems += query.lineItems(account).size();
        benchmark::DoNotOptimize(lineItems);
    }
    state.counters["lineItems"] = double(lineItems);
}

void BM_HouseholdRowsFloor24Months(benchmark::State &state)
{
    householdRowsFloor(state, QDate(2024, 1, 1), QDate(2026, 1, 1));
}
BENCHMARK(BM_HouseholdRowsFloor24Months)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HouseholdRowsFloor20Years(benchmark::State &state)
{
    householdRowsFloor(state, QDate(2006, 1, 1), QDate(2026, 1, 1));
}
BENCHMARK(BM_HouseholdRowsFloor20Years)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows a report reads, twice over: through SQLite's C interface into
// plain structs (the floor of any reader of this file), and through the
// store into objects of a fresh scratch pad, as a report touches them. Both
// read every line item with its account, amount, transaction date, payee
// and the transaction's id.
struct ReportRow
{
    qint64 account = 0;
    mirvo::Decimal amount;
    qint64 date = 0;
    qint64 transaction = 0;
    QString payee;
};

QString householdStorePath()
{
    return QDir(householdBenchBook().documentPath).filePath(QStringLiteral("accountsData.mirvo"));
}

void BM_ReportRowsThroughSqlite(benchmark::State &state)
{
    householdBook();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(householdStorePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("the household store does not open");
        return;
    }
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT l.account, l.amount, l.transaction__date, l.\"transaction\", t.title "
                       "FROM LineItem l JOIN \"Transaction\" t ON t._pk = l.\"transaction\"",
                       -1, &st, nullptr);
    std::vector<ReportRow> rows;
    for (auto _ : state) {
        rows.clear();
        rows.reserve(220'000);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ReportRow row;
            row.account = sqlite3_column_int64(st, 0);
            const auto *amount = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            row.amount = mirvo::StoreSchema::decodeDecimal(QLatin1StringView(amount, sqlite3_column_bytes(st, 1)))
                             .value_or(mirvo::Decimal::notANumber());
            row.date = sqlite3_column_int64(st, 2);
            row.transaction = sqlite3_column_int64(st, 3);
            row.payee = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 4)),
                                          sqlite3_column_bytes(st, 4));
            rows.push_back(std::move(row));
        }
        sqlite3_reset(st);
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.counters["lineItems"] = double(rows.size());
}
BENCHMARK(BM_ReportRowsThroughSqlite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// `keys`: the keys the fetch asks for (all of them when empty).
void reportRowsThroughStore(benchmark::State &state, const QStringList &keys)
{
    HouseholdBook &book = householdBook();
    std::vector<ReportRow> rows;
    for (auto _ : state) {
        auto scratch = book.package->makeScratchPadAccountsPackage();
        mirvo::FetchRequest request(QStringLiteral("LineItem"));
        request.relationshipKeyPathsForPrefetching = {QStringLiteral("transaction")};
        request.propertiesToFetch = keys;
        const QList<mirvo::ManagedObject *> fetched =
            scratch->managedObjectContext()->executeFetchRequest(request, nullptr);
        rows.clear();
        rows.reserve(size_t(fetched.size()));
        for (mirvo::ManagedObject *object : fetched) {
            auto *line = static_cast<QVTLineItem *>(object);
            const QVTTransaction *transaction = line->transaction();
            const QVTAccount *account = line->account();
            if (!transaction)
                continue;
            rows.push_back({account ? account->objectID().primaryKey() : 0, line->transactionAmount(),
                            transaction->date().toMSecsSinceEpoch(), transaction->objectID().primaryKey(),
                            transaction->title()});
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["lineItems"] = double(rows.size());
}

// The fetch names the keys it reads, as a report does.
void BM_ReportRowsThroughStore(benchmark::State &state)
{
    reportRowsThroughStore(state, {QStringLiteral("account"), QStringLiteral("amount"), QStringLiteral("transaction"),
                                   QStringLiteral("transaction.date"), QStringLiteral("transaction.title")});
}
BENCHMARK(BM_ReportRowsThroughStore)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same rows read whole: every column of every line item and transaction.
void BM_ReportRowsThroughStoreWholeRows(benchmark::State &state)
{
    reportRowsThroughStore(state, {});
}
BENCHMARK(BM_ReportRowsThroughStoreWholeRows)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_LedgerBalExpensesIncome(benchmark::State &state)
{
    runLedgerTimed(state, householdBook().journal,
                   {QStringLiteral("bal"), QStringLiteral("^Expenses"), QStringLiteral("^Income")});
}
BENCHMARK(BM_LedgerBalExpensesIncome)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// ---- The report view's road: the document opened and a stored report shown --
//
// What a person waits for between a click on a stored twenty-year report in
// the source list and its figures: the household book opened, the report
// view's session made for the report (its scratch pad, the report's copy,
// scheduled postings when it asks for them, its data object and layout
// handed to the coordinator, which starts the load), the load run through
// the event loop, the object of every region asked as the paged view asks,
// every figure read, and the document closed again. Beside each, in the
// same run, its data alone from a fresh scratch pad and ledger adding up
// the same postings.
#include "QVTCashFlowReportTypes.h"
#include "QVTReportCoordinator.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportViewSession.h"

#include "base/QVTFCalendarInterval.h"

#include <QHash>

namespace {

constexpr qint32 kIncomeExpenseType = 1;
constexpr qint32 kNetWorthType = 3;
constexpr qint32 kPayeeType = 6;

// A copy of the household book that stores one report of each kind over
// 2006 to 2025, made once per program.
struct StoredReportsBook
{
    QString path;
    QHash<qint32, QString> reportIds;
};

const StoredReportsBook &storedReportsBook()
{
    static QTemporaryDir folder;
    static const StoredReportsBook book = [] {
        const HouseholdBenchBook &kept = householdBenchBook();
        StoredReportsBook made{folder.filePath(QStringLiteral("Household.mirvodoc")), {}};
        QDir().mkpath(made.path);
        for (const QString &name : QDir(kept.documentPath).entryList(QDir::Files))
            QFile::copy(QDir(kept.documentPath).filePath(name), QDir(made.path).filePath(name));
        const std::shared_ptr<QVTAccountsPackage> package = openBook(made.path);
        QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*package);
        QVTCurrency *dollars = package->currencyForCurrencyCode(QStringLiteral("USD"));
        for (const qint32 type : {kIncomeExpenseType, kNetWorthType, kPayeeType}) {
            QVTReport *report = reports->insertNewReportName(QStringLiteral("Twenty Years"), type, dollars);
            // The twenty years up to the last day of 2025.
            report->setDate(QDateTime(QDate(2025, 12, 31), QTime(12, 0), QTimeZone::utc()));
            report->setDateIntervalType(QVTFCalendarIntervalYear);
            report->setDateIntervalCount(20);
            report->setDateRoundDirection(1);
            report->setDurationIntervalType(QVTFCalendarIntervalYear);
            report->setDurationIntervalCount(1);
            report->setDurationOccursBeforeDate(true);
            if (report->startDate() != QDateTime(QDate(2006, 1, 1), QTime(0, 0), QTimeZone::utc())
                || report->endDate() != QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()))
                qFatal("the stored report does not cover 2006 to 2025");
            made.reportIds.insert(type, report->uniqueID());
        }
        if (!package->save(nullptr))
            qFatal("the stored reports could not be saved");
        return made;
    }();
    return book;
}

void collectRegionObjects(QVTReportCoordinator &coordinator, const QVTReportObjectRegion::Regions &regions,
                          std::size_t &objects)
{
    for (const auto &region : regions) {
        if (region->isGroupRegion())
            collectRegionObjects(coordinator, region->subregions(), objects);
        else
            objects += std::size_t(coordinator.reportObjectForRegion(*region) != nullptr);
    }
}

// One iteration per showing of the stored report of `type`; `readFigures`
// reads what its data object shows.
template <typename Data, typename ReadFigures>
void reportViewRoad(benchmark::State &state, qint32 type, ReadFigures readFigures)
{
    qvtRegisterCashFlowReportTypes();
    const StoredReportsBook &book = storedReportsBook();
    std::size_t figures = 0;
    std::size_t objects = 0;
    for (auto _ : state) {
        std::shared_ptr<QVTAccountsPackage> package = makeBookPackage();
        if (!package->readFromURL(book.path, std::nullopt, nullptr)) {
            state.SkipWithError("the book does not open");
            return;
        }
        QVTReport *stored = nullptr;
        for (QVTReport *report : QVTAccountsPackageReports::reportsFeaturePackage(*package)->orderedReports())
            if (report->uniqueID() == book.reportIds.value(type))
                stored = report;
        {
            QVTReportViewSession session(package);
            session.setRepresentedObject(stored);
            QVTReportCoordinator &coordinator = session.reportCoordinator();
            while (coordinator.loadingData())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            objects = 0;
            collectRegionObjects(coordinator, coordinator.reportRegions(), objects);
            auto *data = dynamic_cast<Data *>(session.currentReport());
            if (!data) {
                state.SkipWithError("the report view shows no data of the report's type");
                return;
            }
            figures = readFigures(*data);
        }
        package.reset();
        QCoreApplication::processEvents(); // queued releases run here
    }
    state.counters["figures"] = double(figures);
    state.counters["regionObjects"] = double(objects);
}

void BM_ReportViewIncomeExpense20Years(benchmark::State &state)
{
    reportViewRoad<QVTExpenseReportData>(state, kIncomeExpenseType, incomeExpenseFigures);
}
BENCHMARK(BM_ReportViewIncomeExpense20Years)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ReportViewNetWorth20Years(benchmark::State &state)
{
    reportViewRoad<QVTNetWorthReportData>(state, kNetWorthType,
                                          [](QVTNetWorthReportData &data) { return std::size_t(readEveryFigure(data)); });
}
BENCHMARK(BM_ReportViewNetWorth20Years)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ReportViewPayee20Years(benchmark::State &state)
{
    reportViewRoad<QVTPayeeReportTableData>(state, kPayeeType, [](QVTPayeeReportTableData &data) {
        PayeeBenchLoader loader; // the rows are there: no load
        return loadAndReadPayeeRows(data, loader);
    });
}
BENCHMARK(BM_ReportViewPayee20Years)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

// The New Report assistant's road: the person's choices on each step (every
// offered account, no category left out, twenty years up to the last day of
// 2025), the report it inserts saved into the document as the window's
// autosave saves it, then shown through the report view's session as above.
// Arg 0 is the window's road: the document is a fresh copy of the book made
// outside the timing, opened, and the report saved into it. Arg 1 is the
// harness's road (mirvo-probe's report ops without a stored report), which
// leaves the document it is given as it was: the copy of the whole document
// folder is timed too.
#include "QVTNewReportAssistantSession.h"
#include "QVTNewReportSetupInfo.h"

namespace {

void copyDocumentFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            qFatal("the document could not be copied");
}

QVTReport *incomeExpenseByTheAssistant(QVTAccountsPackage &package)
{
    auto setup = std::make_shared<QVTNewReportSetupInfo>(package.shared_from_this());
    QVTNewReportAssistantSession assistant(setup);
    assistant.setReportType(kIncomeExpenseType);
    assistant.next(); // to the accounts, every offered one checked
    assistant.next(); // to the categories, as the step starts
    if (assistant.currentStep() == QVTNewReportAssistantSession::Step::Categories)
        assistant.next();
    assistant.setDateOption(QVTReportDateRule::kCustomOption);
    assistant.untilDateChanged(1);
    assistant.setReportDate(QDateTime(QDate(2025, 12, 31), QTime(12, 0), QTimeZone::utc()));
    setup->customDateIntervalCount = 20;
    setup->customIntervalType = QVTFCalendarIntervalYear;
    setup->customDateGoesForward = false;
    assistant.next(); // to the name
    const QString code = assistant.preselectedCurrencyCode();
    for (const QVTCurrencyInfo &currency : assistant.currencies())
        if (currency.code == code)
            setup->currencyInfo = currency;
    if (!assistant.next(nullptr))
        return nullptr;
    return setup->createdReport;
}

void BM_NewReportAssistantIncomeExpense20Years(benchmark::State &state)
{
    qvtRegisterCashFlowReportTypes();
    const HouseholdBenchBook &kept = householdBenchBook();
    const bool copyTimed = state.range(0) == 1;
    std::size_t figures = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Household.mirvodoc"));
        if (!copyTimed)
            state.PauseTiming();
        copyDocumentFolder(kept.documentPath, path);
        if (!copyTimed)
            state.ResumeTiming();
        std::shared_ptr<QVTAccountsPackage> package = makeBookPackage();
        if (!package->readFromURL(path, std::nullopt, nullptr)) {
            state.SkipWithError("the book does not open");
            return;
        }
        QVTReport *made = incomeExpenseByTheAssistant(*package);
        if (!made || made->startDate() != QDateTime(QDate(2006, 1, 1), QTime(0, 0), QTimeZone::utc())
            || made->endDate() != QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc())) {
            state.SkipWithError("the assistant's report does not cover 2006 to 2025");
            return;
        }
        if (!package->save(nullptr)) {
            state.SkipWithError("the assistant's report could not be saved");
            return;
        }
        {
            QVTReportViewSession session(package);
            session.setRepresentedObject(made);
            QVTReportCoordinator &coordinator = session.reportCoordinator();
            while (coordinator.loadingData())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            auto *data = dynamic_cast<QVTExpenseReportData *>(session.currentReport());
            if (!data) {
                state.SkipWithError("the report view shows no income and expense data");
                return;
            }
            figures = incomeExpenseFigures(*data);
        }
        package.reset();
        QCoreApplication::processEvents(); // queued releases run here
        if (!copyTimed)
            state.PauseTiming();
        folder.remove();
        if (!copyTimed)
            state.ResumeTiming();
    }
    state.counters["figures"] = double(figures);
}
BENCHMARK(BM_NewReportAssistantIncomeExpense20Years)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

namespace {

// The payee report's data alone over the same twenty years of the household
// book, from a fresh scratch pad, as BM_PayeeReport over the bench book.
void BM_PayeeReport20YearsHousehold(benchmark::State &state)
{
    HouseholdBook &book = householdBook();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto scratch = book.package->makeScratchPadAccountsPackage();
        PayeeBenchParameters parameters(*scratch);
        parameters.currency = scratch->currencyForCurrencyCode(QStringLiteral("USD"));
        parameters.start = QDateTime(QDate(2006, 1, 1), QTime(0, 0), QTimeZone::utc());
        parameters.end = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
        QVTPayeeReportTableData data;
        data.setDataSource(&parameters);
        PayeeBenchLoader loader;
        rows = loadAndReadPayeeRows(data, loader);
    }
    state.counters["payees"] = double(rows);
}
BENCHMARK(BM_PayeeReport20YearsHousehold)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The peers of the net worth and payee roads, processor time of the child.
void BM_LedgerBalAssets20Years(benchmark::State &state)
{
    runLedgerTimed(state, householdBook().journal,
                   {QStringLiteral("bal"), QStringLiteral("^Assets"), QStringLiteral("-e"), QStringLiteral("2026-01-01")});
}
BENCHMARK(BM_LedgerBalAssets20Years)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LedgerPayeesAssets20Years(benchmark::State &state)
{
    runLedgerTimed(state, householdBook().journal,
                   {QStringLiteral("reg"), QStringLiteral("^Assets"), QStringLiteral("--by-payee"),
                    QStringLiteral("--collapse"), QStringLiteral("-b"), QStringLiteral("2006-01-01"),
                    QStringLiteral("-e"), QStringLiteral("2026-01-01")});
}
BENCHMARK(BM_LedgerPayeesAssets20Years)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { sharedBenchBookPath(); });
}
