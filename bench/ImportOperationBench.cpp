// The import operation over a copy of the household book: statements of
// 10,000 and 100,000 dictionaries (60% in existing categories, 50 new
// two-level ones, 5% with two splits) inserted into a background package of
// the busy account with a callback per item (second argument 1) or none,
// then one save.
// MIRVO_BENCH_BOOK names a book to reuse.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLineItemsOperation.h"

#include "decimal/Decimal.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace mirvo;

namespace {

namespace K = QVTImportKey;

// Times QVTImportLineItemsOperation and the save that follows it. Category names read from a copy
// of the book are mixed with new ones into a generated statement, and the operation inserts it
// into an account of a background package while the benchmark waits. Clock, processor time and
// resident memory are read around the two steps and reported as counters. The copy, the statement
// and the operation are made before timing starts, and the packages are let go while it is paused.
QStringList categoryNames(ManagedObjectContext *context)
{
    QStringList names;
    for (ManagedObject *object : context->executeFetchRequest(FetchRequest(QStringLiteral("Category")), nullptr))
        if (auto *category = dynamic_cast<QVTCategory *>(object))
            names.append(category->fullName());
    return names;
}

// The list of existing names must not be empty, because it is indexed modulo its size. The same
// arguments give the same statement, so runs can be compared.
QList<QVariantMap> statement(int count, const QStringList &existing)
{
    QList<QVariantMap> items;
    items.reserve(count);
    const QDateTime start(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        // Ten items in a row share a number from 0 to 49, and the pattern repeats after 500 items.
        // Item 127 has made = 12 and, as 127 % 10 is 7, goes to "Imported 2:Detail 2".
        const int made = (i / 10) % 50;
        const QString category = i % 10 < 6 ? existing.at(i % existing.size())
                                            : QStringLiteral("Imported %1:Detail %2").arg(made / 5).arg(made % 5);
        // Items lie one minute apart with amounts from -1 to -500. The 64-bit product keeps a
        // large count from overflowing.
        QVariantMap item{{K::date, start.addSecs(qint64(i) * 60)},
                         {K::payee, QStringLiteral("Payee %1").arg(i % 300)},
                         {K::amount, QVariant::fromValue(Decimal(-(i % 500) - 1))},
                         {K::transactionTypeName, QStringLiteral("POS")}};
        // The two splits add up to the item's amount: item 40 has -41, split into -1 and -40. When
        // i is a multiple of 500 the second split is 0. Since i % 10 is 0 here, the category is an
        // existing one, so new categories come only from items without splits.
        if (i % 20 == 0)
            item.insert(K::splits, QVariantList{QVariantMap{{K::category, existing.first()},
                                                            {K::amount, QVariant::fromValue(Decimal(-1))}},
                                                QVariantMap{{K::category, category},
                                                            {K::amount, QVariant::fromValue(Decimal(-(i % 500)))}}});
        else
            item.insert(K::category, category);
        items.append(item);
    }
    return items;
}

// Resident memory of the process, in megabytes.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    // Where /proc is absent the result is 0, and the memory counter then reads 0 as well.
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field is the number of resident pages, counted here as 4096 bytes each: 25,600
    // pages give 100 MB.
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Processor time of the whole process (every thread), in milliseconds: on
// a shared machine it varies far less than the wall time.
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Counts the calls of the operation. The counters are plain ints, so the benchmark reads them only
// after its wait has returned.
class CountingDelegate : public QVTNewAccountInsertLineItemsOperationDelegate
{
public:
    void insertLineItemsOperationDidProcess(QVTImportLineItemsOperation &) override { ++processed; }
    void insertLineItemsOperationDidFinish(QVTImportLineItemsOperation &) override { ++finished; }
    int processed = 0;
    int finished = 0;
};

void BM_ImportStatementIntoBackgroundPackage(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool callbacks = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new copy for each run, so that no import meets the items and categories of an earlier
        // one.
        auto package = openBook(copyOfSharedBenchBook());
        const QList<QVariantMap> items = statement(count, categoryNames(package->managedObjectContext()));
        auto background = package->makeBackgroundAccountsPackage();
        auto delegate = std::make_shared<CountingDelegate>();
        auto operation = std::make_shared<QVTImportLineItemsOperation>();
        // The account is looked up in the background package's own context, since a managed object
        // belongs to the context it was fetched from.
        operation->setAccount(benchBusyAccount(background->managedObjectContext()));
        operation->setItemsToImport(items);
        // Without callbacks the delegate is left out altogether, and its count stays 0; the check
        // after the import allows for that.
        if (callbacks)
            operation->setDelegate(delegate);
        OperationQueue queue;
        // Read after the statement is built, so that its memory is not counted as growth.
        const double residentBefore = residentMegabytes();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = processCpuMilliseconds();
        queue.addOperation(operation);
        // Blocks until the operation has finished and its callbacks have been served, so the
        // insert figure includes the cost of the callbacks.
        operation->waitUntilFinishedServingCallbacks();
        const qint64 inserted = clock.elapsed();
        const double insertCpu = processCpuMilliseconds() - cpuBefore;
        // The save happens inside this condition and is skipped if the operation failed. With
        // callbacks on, the delegate must have been called exactly once per item.
        if (operation->error() || !background->save(nullptr) || (callbacks && delegate->processed != count))
            state.SkipWithError("import failed");
        // The clock runs on from the insert: 900 ms in all with 700 for the insert leaves 200 for
        // the save.
        const qint64 saved = clock.elapsed() - inserted;
        const double saveCpu = processCpuMilliseconds() - cpuBefore - insertCpu;

        state.PauseTiming();
        // Counters are assigned and not summed, which is right for the single iteration registered
        // below.
        state.counters["insertMs"] = double(inserted);
        state.counters["saveMs"] = double(saved);
        state.counters["insertCpuMs"] = insertCpu;
        state.counters["saveCpuMs"] = saveCpu;
        state.counters["addedMB"] = residentMegabytes() - residentBefore;
        state.counters["categoriesMade"] = double(operation->cachedAccounts().madeCategories().size());
        background.reset();
        package.reset();
        // Lets events still queued after the release run here, while timing is paused.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportStatementIntoBackgroundPackage)->Args({10000, 1})->Args({10000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { sharedBenchBookPath(); });
}
