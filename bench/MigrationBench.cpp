// Migration of older documents: a version-2.0 store of a household book
// (100,000 transactions, 50 schedules, 20 budgets) converted, repaired and
// saved, beside SQLite's own copy of the same store (sqlite3's VACUUM
// INTO); the open-time check of a document already at level 3; and the
// numbered repairs over 100,000 line items.
// MIRVO_BENCH_MIGRATION names a folder that keeps the generated store.
#include "migration/QVTDocumentConversion.h"
#include "migration/legacy/QVTLegacyModels.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountsPackageFixupDatabase.h"
#include "primary/QVTFeaturePackages.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

constexpr int kTransactions = 100000;

// The older store, made once (kept where MIRVO_BENCH_MIGRATION says).
QString legacyBook()
{
    static QTemporaryDir scratch;
    // The variable replaces the temporary folder, which is deleted at exit, with one that is kept.
    const QString folder = qEnvironmentVariableIsSet("MIRVO_BENCH_MIGRATION") ? qEnvironmentVariable("MIRVO_BENCH_MIGRATION") : scratch.path();
    const QString package = QDir(folder).filePath(QStringLiteral("Household20.mirvo"));
    const QString store = QDir(package).filePath(QStringLiteral("accountsData.mirvo"));
    // A store that is already there is used as it stands, with no look at its contents. With a
    // kept folder, a change to the generator below takes effect only once the old store is
    // removed.
    if (QFileInfo::exists(store))
        return package;
    QDir().mkpath(package);
    // The store is created on the legacy versioned model, not on the one documents are opened with
    // further down, so entities and keys below must be those of the legacy model.
    auto coordinator = std::make_shared<mirvo::PersistentStoreCoordinator>(qvtLegacyModel(QVTLegacyModelKind::Versioned).model);
    mirvo::Error error;
    if (!coordinator->addPersistentStore(store, &error))
        qFatal("older store: %s", qPrintable(error.localizedDescription()));
    mirvo::ManagedObjectContext context(coordinator);
    auto insert = [&](const char *entity) { return context.insertNewObject(QString::fromLatin1(entity)); };
    mirvo::ManagedObject *usd = insert("Currency");
    usd->setStringValue(QStringLiteral("code"), QStringLiteral("USD"));
    usd->setStringValue(QStringLiteral("name"), QStringLiteral("US Dollar"));
    std::vector<mirvo::ManagedObject *> accounts, categories;
    for (int i = 0; i < 40; ++i) {
        mirvo::ManagedObject *a = insert("PrimaryAccount");
        const QString name = QStringLiteral("Account %1").arg(i);
        a->setStringValue(QStringLiteral("name"), name);
        a->setStringValue(QStringLiteral("fullName"), name);
        // Accounts 9, 19, 29 and 39 get type 4; the others cycle through 0, 1 and 2, so account 10
        // gets 1.
        a->setIntegerValue(QStringLiteral("type"), i % 10 == 9 ? 4 : i % 3);
        a->setToOne(QStringLiteral("currency"), usd);
        accounts.push_back(a);
    }
    // Each group is followed in the list by its nine items, 200 categories in all: Group g sits at
    // index g * 10 and its Item j at g * 10 + 1 + j. The budgets below rely on this layout.
    for (int i = 0; i < 20; ++i) {
        mirvo::ManagedObject *parent = insert("Category");
        const QString parentName = QStringLiteral("Group %1").arg(i);
        parent->setStringValue(QStringLiteral("name"), parentName);
        parent->setStringValue(QStringLiteral("fullName"), parentName);
        categories.push_back(parent);
        for (int j = 0; j < 9; ++j) {
            mirvo::ManagedObject *c = insert("Category");
            c->setStringValue(QStringLiteral("name"), QStringLiteral("Item %1").arg(j));
            // The full name joins parent and child with a colon, as in Group 3:Item 4. The
            // schedules below refer to categories by this text, so both must be spelled alike.
            c->setStringValue(QStringLiteral("fullName"), QStringLiteral("%1:Item %2").arg(parentName).arg(j));
            c->setToOne(QStringLiteral("parentAccount"), parent);
            categories.push_back(c);
        }
    }
    const QDateTime start(QDate(2006, 1, 1), QTime(12, 0), QTimeZone::utc());
    for (int t = 0; t < kTransactions; ++t) {
        mirvo::ManagedObject *transaction = insert("Transaction");
        transaction->setStringValue(QStringLiteral("title"), QStringLiteral("Payee %1").arg(t % 700));
        // One transaction every 6300 seconds, an hour and three quarters, which stretches 100,000
        // of them from 1 January 2006 to 19 December 2025.
        transaction->setDateValue(QStringLiteral("date"), start.addSecs(qint64(t) * 6300));
        transaction->setToOne(QStringLiteral("currency"), usd);
        // Gives 0.01 to 500.00 in a scattered but repeatable order: t = 0 gives 0.01 and t = 1
        // gives 79.20. The product is computed in int and reaches about 792 million here; a
        // transaction count above some 271,000 would overflow it.
        const mirvo::Decimal amount = mirvo::Decimal::fromParts(mirvo::Decimal::Mantissa(1 + (t * 7919) % 50000), -2, false);
        mirvo::ManagedObject *from = insert("LineItem");
        from->setToOne(QStringLiteral("transaction"), transaction);
        // Only the first 36 accounts are used, so the last four have no line items.
        from->setToOne(QStringLiteral("account"), accounts[size_t(t % 36)]);
        // The account's line is the exact negative of the category's line below, so the two lines
        // of each transaction add up to zero.
        from->setDecimalValue(QStringLiteral("amount"), amount.negated());
        mirvo::ManagedObject *to = insert("LineItem");
        to->setToOne(QStringLiteral("transaction"), transaction);
        to->setToOne(QStringLiteral("account"), categories[size_t(t % categories.size())]);
        to->setDecimalValue(QStringLiteral("amount"), amount);
    }
    for (int s = 0; s < 50; ++s) {
        mirvo::ManagedObject *schedule = insert("ScheduledTransaction");
        schedule->setStringValue(QStringLiteral("title"), QStringLiteral("Bill %1").arg(s));
        schedule->setDecimalValue(QStringLiteral("amount"), mirvo::Decimal(-(s + 10)));
        schedule->setStringValue(QStringLiteral("typeName"), QStringLiteral("Withdrawal"));
        // Group 0 to 19 and Item 0 to 8 are all names created above, so each schedule names a
        // category that exists.
        schedule->setStringValue(QStringLiteral("categoryFullName"), QStringLiteral("Group %1:Item %2").arg(s % 20).arg(s % 9));
        schedule->setIntegerValue(QStringLiteral("repeatInterval"), s % 9);
        // 1 January 2026, after the last transaction.
        schedule->setDateValue(QStringLiteral("nextDate"), start.addYears(20));
        schedule->setToOne(QStringLiteral("account"), accounts[size_t(s % 36)]);
    }
    for (int b = 0; b < 20; ++b) {
        mirvo::ManagedObject *budget = insert("Budget");
        budget->setStringValue(QStringLiteral("name"), QStringLiteral("Budget %1").arg(b));
        budget->setToOne(QStringLiteral("currency"), usd);
        for (int i = 0; i < 10; ++i) {
            mirvo::ManagedObject *item = insert("BudgetItem");
            item->setIntegerValue(QStringLiteral("frequency"), i % 5);
            item->setBoolValue(QStringLiteral("expense"), true);
            item->setDecimalValue(QStringLiteral("paymentAmount"), mirvo::Decimal(-(i + 1) * 10));
            // With ten items to a budget, budget b takes indexes b * 10 to b * 10 + 9, which is
            // Group b and its nine items. Twenty budgets therefore use each of the 200 categories
            // once.
            item->setToOne(QStringLiteral("category"), categories[size_t((b * 10 + i) % categories.size())]);
            item->setToOne(QStringLiteral("budget"), budget);
        }
    }
    // The checkpoint runs only if the save succeeded, and the message comes from whichever of the
    // two failed. The other benchmarks read this store from disk, so the process stops here if it
    // was not written.
    if (!context.save(&error) || !coordinator->checkpoint(&error))
        qFatal("older store: %s", qPrintable(error.localizedDescription()));
    return package;
}

// Conversion, repairs and save into a new package, the whole road.
void BM_ConvertHouseholdBook(benchmark::State &state)
{
    // Fetched before the loop, so that generating the store is not part of the conversion's time.
    const QString source = legacyBook();
    QTemporaryDir out;
    int run = 0;
    for (auto _ : state) {
        // Each run gets a new name, so a conversion does not meet the output of an earlier one.
        const QString save = out.filePath(QStringLiteral("Converted%1.mirvo").arg(run++));
        mirvo::Error error;
        const auto result = QVTDocumentConversion::convert(source, save, std::nullopt, {}, &error);
        if (!result)
            state.SkipWithError(qPrintable(error.localizedDescription()));
        // The converted package is deleted with the clock stopped: the disk does not fill up, and
        // the deletion is not counted.
        state.PauseTiming();
        QDir(save).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["transactions"] = kTransactions;
}
BENCHMARK(BM_ConvertHouseholdBook)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// SQLite's own copy of the same older store: the floor of any conversion
// that reads every row and writes a new file.
void BM_SqliteVacuumIntoOfTheSameStore(benchmark::State &state)
{
    const QString store = QDir(legacyBook()).filePath(QStringLiteral("accountsData.mirvo"));
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // findExecutable gives an empty string when the tool is not on the search path. The benchmark
    // is then reported as skipped and the others still run.
    if (sqlite.isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    QTemporaryDir out;
    int run = 0;
    for (auto _ : state) {
        const QString copy = out.filePath(QStringLiteral("copy%1.sqlite").arg(run++));
        QProcess process;
        // VACUUM INTO refuses a target that already holds data, hence the counter in the file
        // name. The arguments go to the program directly, without a shell. Starting the process is
        // part of the measured time.
        process.start(sqlite, {store, QStringLiteral("VACUUM INTO '%1'").arg(copy)});
        // Waits up to ten minutes; the default of 30 seconds could be too short for a large store.
        // The exit code is read only once the process has finished.
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}
// The work happens in a child process, whose CPU time is not this process's own, so wall-clock
// time is needed. The conversion is measured the same way, which lets the two be compared.
BENCHMARK(BM_SqliteVacuumIntoOfTheSameStore)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Converts the book the first time a name is asked for and then only opens the result, since the
// library may call a benchmark function several times to settle its iteration count. Each call
// returns a newly opened package. Different names keep the benchmarks' documents apart.
std::shared_ptr<QVTAccountsPackage> openConverted(const QString &save)
{
    static QTemporaryDir out;
    const QString path = out.filePath(save);
    if (!QFileInfo::exists(path)) {
        mirvo::Error error;
        if (!QVTDocumentConversion::convert(legacyBook(), path, std::nullopt, {}, &error))
            qFatal("conversion: %s", qPrintable(error.localizedDescription()));
    }
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    mirvo::Error error;
    if (!package->readFromURL(path, std::nullopt, &error))
        qFatal("open: %s", qPrintable(error.localizedDescription()));
    return package;
}

// What every open of a repaired document costs: the level is read, nothing runs.
void BM_OpenCheckOfALevel3Document(benchmark::State &state)
{
    auto package = openConverted(QStringLiteral("Level3.mirvo"));
    for (auto _ : state) {
        // The check is run again and again on one open package. That is a fair repeat only while
        // nothing is repaired, so a run that did repair something is reported as an error instead
        // of being timed as a plain check.
        const QVTDatabaseFixupRun run = qvtRunDatabaseFixupIfNeeded(package.get());
        if (run.ran)
            state.SkipWithError("a level-3 document was repaired");
        benchmark::DoNotOptimize(run.levelAfter);
    }
}
BENCHMARK(BM_OpenCheckOfALevel3Document)->Unit(benchmark::kMicrosecond);

// The numbered series over the converted book (100,000 transactions, 200,000
// line items), rolled back after each run.
void BM_NumberedSeriesOverTheBook(benchmark::State &state)
{
    auto package = openConverted(QStringLiteral("Series.mirvo"));
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qvtFixupDatabase(package.get()));
        // The rollback is not timed. It drops the unsaved changes of the series, so that the next
        // of the five runs starts from the same state.
        state.PauseTiming();
        context->rollback();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NumberedSeriesOverTheBook)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Makes the older store up front, before a benchmark starts. Later calls find the file and
    // return at once.
    legacyBook();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
