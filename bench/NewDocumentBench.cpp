// A new document filled from the registers of a household's QIF file:
// 100,000 transactions over 20 years in four accounts (Checking, Savings,
// Visa, Wallet), 14 expense and 3 income categories, one in ten a split of
// two to four lines, one in sixteen a transfer out of Checking (one leg, as
// the transfer clean-up leaves it), then every line item cleared and one
// save. The registers are made before the timing; each iteration imports
// into a fresh, saved, empty document. The same from the household's QIF
// file itself (tools/testdata/gen_household.py), read, parsed and cleaned up
// by the QIF reader inside the timing; beside it `ledger bal` on the
// generator's journal of the same postings, and the floor: SQLite's insert
// of the rows that import stored, into the same tables with the same
// indexes, in one transaction as the document's save writes them.
#include "HouseholdLedgerRun.h"
#include "LedgerlessDocument.h"

#include "QVTImportDictionaryKeys.h"
#include "newdocument/QVTQIFImportOperation.h"

#include "decimal/Decimal.h"
#include "primary/QVTAccountsPackage.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

namespace {

namespace K = QVTImportKey;

QVariantList householdRegisters(int count)
{
    const QStringList expense = {"Groceries", "Dining", "Auto:Fuel", "Auto:Insurance", "Utilities:Electric",
                                 "Utilities:Water", "Housing:Rent", "Medical", "Clothing", "Gifts",
                                 "Travel:Air", "Travel:Hotel", "Books", "Phone"};
    const QStringList income = {"Salary", "Interest", "Bonus"};
    const QStringList payees = {"Acme Store", "Corner Grocer", "Fuel Stop", "City Power", "Water Works", "Landlord",
                                "Dr. Smith", "Book Nook", "Air Line", "Hotel One", "Phone Co", "Employer Inc"};
    const QStringList accounts = {"Checking", "Savings", "Visa", "Wallet"};
    QHash<QString, QVariantList> transactions;
    QRandomGenerator random(7);
    const QDateTime start(QDate(2006, 1, 1), QTime(12, 0), QTimeZone::utc());
    const mirvo::Decimal cent = mirvo::Decimal::fromString(u"0.01");
    const auto money = [&](int low, int high) { return mirvo::Decimal(random.bounded(low, high)) * cent; };
    for (int i = 0; i < count; ++i) {
        const QDateTime date = start.addDays(qint64(i) * 7300 / count);
        const int kind = random.bounded(100);
        QString account = QStringList{"Checking", "Checking", "Visa", "Wallet"}.at(random.bounded(4));
        QVariantMap item{{K::date, date}, {K::payee, payees.at(random.bounded(payees.size()))}, {K::import, true}};
        if (kind < 8) {
            account = QStringLiteral("Checking");
            item.insert(K::amount, QVariant::fromValue(money(1000, 400000)));
            item.insert(K::category, income.at(random.bounded(income.size())));
        } else if (kind < 14) {
            account = QStringLiteral("Checking");
            item.insert(K::amount, QVariant::fromValue(-money(1000, 200000)));
            item.insert(K::category, random.bounded(2) ? QStringLiteral("Savings") : QStringLiteral("Visa"));
            item.insert(K::transactionTypeName, QStringLiteral("Transfer"));
        } else if (kind < 24) {
            QVariantList splits;
            mirvo::Decimal total(0);
            for (int part = random.bounded(2, 5); part > 0; --part) {
                const mirvo::Decimal amount = -money(100, 20000);
                total = total + amount;
                splits.append(QVariantMap{{K::category, expense.at(random.bounded(expense.size()))},
                                          {K::amount, QVariant::fromValue(amount)},
                                          {K::isSplit, true}});
            }
            item.insert(K::amount, QVariant::fromValue(total));
            item.insert(K::splits, splits);
        } else {
            item.insert(K::amount, QVariant::fromValue(-money(100, 30000)));
            item.insert(K::category, expense.at(random.bounded(expense.size())));
        }
        transactions[account].append(item);
    }
    QVariantList registers;
    for (const QString &name : accounts)
        registers.append(QVariantMap{{K::name, name},
                                     {K::registerType, name == QLatin1String("Visa") ? 1 : name == QLatin1String("Wallet") ? 8 : 0},
                                     {K::transactions, transactions.value(name)}});
    return registers;
}

void BM_NewDocumentFromHouseholdRegisters(benchmark::State &state)
{
    const QVariantList registers = householdRegisters(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        BenchDocument document(folder.filePath(QStringLiteral("Household.mirvodoc")));
        auto operation = std::make_shared<QVTQIFImportOperation>();
        operation->setAccountsPackage(document.package);
        operation->setParsedRegisters(registers);
        operation->setDefaultCurrencyInfo({QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")});
        mirvo::OperationQueue queue;
        state.ResumeTiming();

        queue.addOperation(operation);
        operation->waitUntilFinished();
        if (operation->error())
            state.SkipWithError(operation->error().localizedDescription().toStdString().c_str());

        state.PauseTiming();
        operation.reset();
        QCoreApplication::processEvents();
        document.close();
        state.ResumeTiming();
    }
    state.counters["transactions"] = double(state.range(0));
}
// Runs the generator into the folder; the QIF file's path, empty on failure.
QString householdQIF(const QTemporaryDir &folder, int count)
{
    QProcess generator;
    generator.start(QStringLiteral("python3"), {QStringLiteral(MIRVO_SOURCE_DIR "/tools/testdata/gen_household.py"),
                                                QString::number(count), folder.path()});
    if (!generator.waitForFinished(120000) || generator.exitCode() != 0)
        return {};
    return folder.filePath(QStringLiteral("household.qif"));
}

// The generator's files at a size, made once per program.
const QTemporaryDir &householdFiles(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    std::unique_ptr<QTemporaryDir> &folder = made[count];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        householdQIF(*folder, count);
    }
    return *folder;
}

// The household's QIF file imported into a new document at `path`, as the
// benchmark below does; false when it failed.
std::shared_ptr<QVTQIFImportOperation> householdImport(const std::shared_ptr<QVTAccountsPackage> &package, const QString &qif)
{
    auto operation = std::make_shared<QVTQIFImportOperation>();
    operation->setAccountsPackage(package);
    operation->setSourceFilePath(qif);
    operation->setDateFormat(QStringLiteral("MM/dd/yyyy"));
    operation->setDefaultCurrencyInfo({QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")});
    return operation;
}

bool importHousehold(const QString &qif, const QString &path)
{
    BenchDocument document(path);
    auto operation = householdImport(document.package, qif);
    {
        mirvo::OperationQueue queue;
        queue.addOperation(operation);
        operation->waitUntilFinished();
    }
    const bool imported = !operation->error() && operation->createdAccounts().size() == 4;
    operation.reset();
    QCoreApplication::processEvents();
    document.close();
    return imported;
}

void BM_NewDocumentFromHouseholdQIF(benchmark::State &state)
{
    const QString qif = QDir(householdFiles(int(state.range(0))).path()).filePath(QStringLiteral("household.qif"));
    if (!QFileInfo::exists(qif)) {
        state.SkipWithError("gen_household.py did not run");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        BenchDocument document(folder.filePath(QStringLiteral("Household.mirvodoc")));
        auto operation = householdImport(document.package, qif);
        mirvo::OperationQueue queue;
        state.ResumeTiming();

        queue.addOperation(operation);
        operation->waitUntilFinished();
        if (operation->error() || operation->createdAccounts().size() != 4)
            state.SkipWithError("the household was not imported");

        state.PauseTiming();
        operation.reset();
        QCoreApplication::processEvents();
        document.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewDocumentFromHouseholdQIF)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

// The new-document road as the harness takes it, a process of its own:
// mirvo-probe's doc.newFromQIF (the shell saved in its currency, the import
// on a queue, the starter reports, the save), started afresh for each
// iteration, its whole process's processor time (`cpu_ms`) and peak
// resident memory (`peak_mb`) beside `ledger bal` below, a process too.
void BM_NewDocumentRoadFromHouseholdQIF(benchmark::State &state)
{
    const QString qif = QDir(householdFiles(int(state.range(0))).path()).filePath(QStringLiteral("household.qif"));
    if (!QFileInfo::exists(qif)) {
        state.SkipWithError("gen_household.py did not run");
        return;
    }
    // MIRVO_BENCH_PROBE runs another build's probe, to compare two builds in one run.
    const QString probeBinary = qEnvironmentVariable("MIRVO_BENCH_PROBE", QStringLiteral(MIRVO_PROBE_BINARY));
    const ChildProcessorTime probeTime;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QJsonObject request{{QStringLiteral("op"), QStringLiteral("doc.newFromQIF")},
                                  {QStringLiteral("path"), folder.filePath(QStringLiteral("Household.mirvo"))},
                                  {QStringLiteral("qif"), qif},
                                  {QStringLiteral("dateFormat"), QStringLiteral("M/d/y")},
                                  {QStringLiteral("currency"), QStringLiteral("USD")}};
        state.ResumeTiming();

        QProcess probe;
        probe.start(probeBinary, {});
        probe.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        probe.closeWriteChannel();
        if (!probe.waitForFinished(600000) || probe.exitCode() != 0) {
            state.SkipWithError("mirvo-probe did not run");
            return;
        }
        const QJsonObject answer = QJsonDocument::fromJson(probe.readAllStandardOutput().trimmed()).object();
        if (!answer.value(QStringLiteral("ok")).toBool()
            || answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("accounts")).toArray().size() != 4) {
            state.SkipWithError("the household was not imported");
            return;
        }
    }
    state.counters["cpu_ms"] = benchmark::Counter(probeTime.milliseconds() / double(state.iterations()));
    // The largest child so far: the probe, as ledger runs after it.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["peak_mb"] = benchmark::Counter(double(children.ru_maxrss) / 1024.0);
}
BENCHMARK(BM_NewDocumentRoadFromHouseholdQIF)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// `ledger bal` over the journal of the same postings: reading and adding
// up the whole file, the peer of the import.
void BM_LedgerBalOfTheHousehold(benchmark::State &state)
{
    const QString journal = QDir(householdFiles(int(state.range(0))).path()).filePath(QStringLiteral("household.ledger"));
    runLedgerTimed(state, journal, {QStringLiteral("bal")});
}
BENCHMARK(BM_LedgerBalOfTheHousehold)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

bool run(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The floor of the import: the rows the import stored (read from a document
// it made, outside the timing), inserted by SQLite alone into an empty store
// of the same schema: every table and index made first as a new document has
// them, then one transaction of prepared inserts, synchronous commit in WAL
// mode as the document's save does. The rows are stepped out of the made
// document as they are inserted (reading them alone costs a few per cent).
//
// How a fill is made durable: as the document's save (one synchronous commit
// in WAL mode, its close's checkpoint untimed), the same with the close timed
// (the log copied into the store, as the document's close does), or with no
// journal at all (the first fill of a store no one has yet, synced once,
// then put in WAL mode as a document is) with its close timed.
enum class FillDurability { LoggedCommit, LoggedAndClosed, UnjournaledAndClosed };

void insertImportedRows(benchmark::State &state, FillDurability durability)
{
    const QString qif = QDir(householdFiles(int(state.range(0))).path()).filePath(QStringLiteral("household.qif"));
    QTemporaryDir folder;
    const QString document = folder.filePath(QStringLiteral("Household.mirvodoc"));
    if (!QFileInfo::exists(qif) || !importHousehold(qif, document)) {
        state.SkipWithError("the household was not imported");
        return;
    }
    const QByteArray source = QFile::encodeName(QVTAccountsPackage::accountsDataURLPathForPackageAtPath(document));
    qint64 rows = 0;
    int run_ = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray target = QFile::encodeName(folder.filePath(QStringLiteral("floor%1.sqlite").arg(run_++)));
        sqlite3 *from = nullptr;
        sqlite3 *to = nullptr;
        sqlite3_open_v2(source.constData(), &from, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open_v2(target.constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const bool unjournaled = durability == FillDurability::UnjournaledAndClosed;
        run(to, unjournaled ? "PRAGMA journal_mode=OFF" : "PRAGMA journal_mode=WAL");
        run(to, unjournaled ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL");
        run(to, "PRAGMA cache_size=-16000");
        // The schema, tables before indexes, as a new document makes it.
        std::vector<std::pair<QByteArray, QByteArray>> tables; // name, CREATE
        std::vector<QByteArray> indexes;
        sqlite3_stmt *schema = nullptr;
        sqlite3_prepare_v2(from, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY type DESC",
                           -1, &schema, nullptr);
        while (sqlite3_step(schema) == SQLITE_ROW) {
            const QByteArray type = reinterpret_cast<const char *>(sqlite3_column_text(schema, 0));
            const QByteArray name = reinterpret_cast<const char *>(sqlite3_column_text(schema, 1));
            const QByteArray sql = reinterpret_cast<const char *>(sqlite3_column_text(schema, 2));
            if (type == "table")
                tables.emplace_back(name, sql);
            else if (type == "index")
                indexes.push_back(sql);
        }
        sqlite3_finalize(schema);
        for (const auto &table : tables)
            run(to, table.second.constData());
        for (const QByteArray &index : indexes)
            run(to, index.constData());
        state.ResumeTiming();

        run(to, "BEGIN IMMEDIATE");
        rows = 0;
        for (const auto &table : tables) {
            sqlite3_stmt *read = nullptr;
            sqlite3_prepare_v2(from, ("SELECT * FROM \"" + table.first + "\"").constData(), -1, &read, nullptr);
            const int columns = sqlite3_column_count(read);
            QByteArray insert = "INSERT INTO \"" + table.first + "\" VALUES (?";
            for (int c = 1; c < columns; ++c)
                insert += ",?";
            insert += ")";
            sqlite3_stmt *write = nullptr;
            sqlite3_prepare_v2(to, insert.constData(), -1, &write, nullptr);
            while (sqlite3_step(read) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c)
                    sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
                if (sqlite3_step(write) != SQLITE_DONE)
                    state.SkipWithError("an insert failed");
                sqlite3_reset(write);
                ++rows;
            }
            sqlite3_finalize(write);
            sqlite3_finalize(read);
        }
        if (!run(to, "COMMIT"))
            state.SkipWithError("the commit failed");
        if (unjournaled) {
            sqlite3_file *file = nullptr;
            if (sqlite3_file_control(to, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
                || file->pMethods->xSync(file, SQLITE_SYNC_FULL) != SQLITE_OK || !run(to, "PRAGMA synchronous=FULL")
                || !run(to, "PRAGMA journal_mode=WAL"))
                state.SkipWithError("the fill was not made durable");
        }

        if (durability == FillDurability::LoggedCommit)
            state.PauseTiming();
        sqlite3_close(to);
        if (durability != FillDurability::LoggedCommit)
            state.PauseTiming();
        sqlite3_close(from);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void BM_SqliteInsertOfTheImportedRows(benchmark::State &state)
{
    insertImportedRows(state, FillDurability::LoggedCommit);
}
BENCHMARK(BM_SqliteInsertOfTheImportedRows)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

void BM_SqliteInsertOfTheImportedRowsAndClose(benchmark::State &state)
{
    insertImportedRows(state, FillDurability::LoggedAndClosed);
}
BENCHMARK(BM_SqliteInsertOfTheImportedRowsAndClose)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

void BM_SqliteInsertOfTheImportedRowsUnjournaled(benchmark::State &state)
{
    insertImportedRows(state, FillDurability::UnjournaledAndClosed);
}
BENCHMARK(BM_SqliteInsertOfTheImportedRowsUnjournaled)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK(BM_NewDocumentFromHouseholdRegisters)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
