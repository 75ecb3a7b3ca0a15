// The Import… road of the household QIF book (four "!Account" sections,
// splits, transfers; tools/testdata/gen_household.py) into a new document
// with its four accounts: the file read and parsed with its transfer
// clean-up, one review per register as the tabbed window opens them (every
// tab open before the first imports), then every tab imported with its
// save. Wall time is the figure; `cpuMs` is the processor time of the
// whole process over the same span, and the phases split both.
// MIRVO_BENCH_HOUSEHOLD_DIR names a folder to keep the generated books in.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTImportReviewController.h"

#include "readers/QIFUtilities.h"
#include "readers/QVTQIFDateFormatParser.h"
#include "routing/QVTImportFileRoute.h"
#include "routing/QVTQIFRegisterRouting.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Times the import of a generated QIF book from the file on disk to a saved document. Each run
// gets a new document with four empty accounts, reads and parses the file, makes one review
// controller per route, and then imports the controllers one after another. The wall clock and the
// process clock are read at the same points, so the difference between two readings is the cost of
// one phase. The books are files shared by all runs, while documents and controllers live for one
// run, the controllers inside the life of their document.
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // Seconds and nanoseconds are joined into one figure: 2 s and 500,000,000 ns give 2500 ms.
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

QString householdFolder()
{
    // Static, so that each call in the process names the same folder and a book made once is found
    // again. The folder is deleted when the program exits, unlike one named by the variable.
    static QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("MIRVO_BENCH_HOUSEHOLD_DIR");
    return kept.isEmpty() ? temporary.path() : kept;
}

// The book of `transactions` transactions, written by the generator on first
// use. A book that cannot be made ends the program: its figure would mean
// nothing.
QString householdBook(int transactions)
{
    // Each size has a folder of its own, because the file name is the same for all of them: 2000
    // gives 2000/household.qif.
    const QString folder = QDir(householdFolder()).filePath(QString::number(transactions));
    const QString path = QDir(folder).filePath(QStringLiteral("household.qif"));
    // An existing file is taken as it is, with no look at its contents. After a change to the
    // generator a kept folder must be emptied, or the old book is measured.
    if (QFileInfo::exists(path))
        return path;
    // execute waits for the script to end. It returns a negative number if python3 cannot be
    // started or crashes, so the test for a status other than 0 covers those cases too.
    const int status = QProcess::execute(QStringLiteral("python3"),
                                         {QStringLiteral(MIRVO_HOUSEHOLD_GENERATOR), QString::number(transactions), folder});
    // The file is looked for as well, since an exit status of 0 does not prove that the book
    // landed at this path.
    if (status != 0 || !QFileInfo::exists(path)) {
        std::fprintf(stderr, "the household book of %d transactions could not be made\n", transactions);
        std::exit(1);
    }
    return path;
}

// Members are destroyed in reverse order, so the package is let go before its folder is deleted.
// Keep the folder first.
struct HouseholdDocument
{
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
};

// Builds the document outside the timed span and returns it by pointer, so that one reset drops
// the package and its folder together.
std::unique_ptr<HouseholdDocument> householdDocument()
{
    auto made = std::make_unique<HouseholdDocument>();
    made->package = makeEmptyBenchDocument(made->folder.filePath(QStringLiteral("Household.mirvodoc")));
    QVTCurrency *usd = made->package->currencyForCurrencyCode(QStringLiteral("USD"));
    mirvo::Error error;
    // The first entry is spelled as a std::pair to fix the type of the list; the others can then
    // be plain braces.
    for (const auto &[name, type] : {std::pair{"Checking", 0}, {"Savings", 1}, {"Visa", 2}, {"Wallet", 9}}) {
        if (!made->package->insertNewPrimaryAccount(QString::fromLatin1(name), type, usd, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
            std::exit(1);
        }
    }
    // The accounts are saved here, so that the first timed import does not write them along with
    // its own items.
    if (!made->package->save(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        std::exit(1);
    }
    return made;
}

// One settings file in a temporary folder serves every controller. The folder is constructed
// before the defaults and so destroyed after them.
mirvo::UserDefaults &benchDefaults()
{
    static QTemporaryDir folder;
    static mirvo::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    return defaults;
}

void BM_ImportHouseholdFileThroughTabs(benchmark::State &state)
{
    const QString path = householdBook(int(state.range(0)));
    // These are sums over all runs, divided by the number of runs at the end; the two counts below
    // hold the last run only.
    double parseMs = 0, parseCpuMs = 0, prepareMs = 0, prepareCpuMs = 0, importMs = 0, importCpuMs = 0, cpuMs = 0;
    qint64 imported = 0;
    qsizetype tabs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<HouseholdDocument> document = householdDocument();
        state.ResumeTiming();

        // This clock runs beside the library's own, which gives only one total. It is never
        // restarted, so its later readings include the earlier phases.
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = processCpuMilliseconds();
        QVTImportFileRoute::ReadText read;
        mirvo::Error error;
        if (!QVTImportFileRoute::readFile(path, QVTImportFileRoute::Road::ImportCommand, &read, &error)) {
            // SkipWithError does not leave a range-for loop by itself, hence the return.
            state.SkipWithError(qPrintable(error.localizedDescription()));
            return;
        }
        // The text is gone through twice: once to work out its date format, then by the parser,
        // which needs that format from the start.
        QIFUtilities parser(read.text, QVTQIFDateFormatParser(read.text).formatByParsing());
        parser.beginParsing();
        // The registers are there to be routed only after beginParsing. Each route pairs an
        // account of this document with the registers meant for it.
        const QList<QVTQIFRegisterReview> routes =
            QVTQIFRegisterRouting::reviewsForRegisters(parser.registers(), nullptr, document->package.get());
        const double parsed = double(clock.nsecsElapsed()) / 1e6;
        const double parsedCpu = processCpuMilliseconds();

        std::vector<std::unique_ptr<QVTImportReviewController>> reviews;
        for (const QVTQIFRegisterReview &route : routes) {
            auto review = std::make_unique<QVTImportReviewController>(document->package.get(), &benchDefaults());
            // The controller keeps working on the account and registers given here; the import
            // loop below passes it nothing but the error.
            review->setSelectedAccount(route.account);
            review->setRegistrars(route.registers);
            reviews.push_back(std::move(review));
        }
        const double prepared = double(clock.nsecsElapsed()) / 1e6;
        const double preparedCpu = processCpuMilliseconds();

        // Set back in each run, so the counter shows the items of one import and not the total of
        // all runs.
        imported = 0;
        for (const std::unique_ptr<QVTImportReviewController> &review : reviews) {
            if (!review->import(&error)) {
                state.SkipWithError(qPrintable(error.localizedDescription()));
                return;
            }
            imported += review->lastImportCount();
        }
        const double done = double(clock.nsecsElapsed()) / 1e6;
        const double doneCpu = processCpuMilliseconds();
        tabs = qsizetype(reviews.size());
        // The clock readings are cumulative. With parsed at 40, prepared at 100 and done at 400
        // ms, the phases are 40, 60 and 300 ms.
        parseMs += parsed;
        parseCpuMs += parsedCpu - cpuStart;
        prepareMs += prepared - parsed;
        prepareCpuMs += preparedCpu - parsedCpu;
        importMs += done - prepared;
        importCpuMs += doneCpu - preparedCpu;
        cpuMs += doneCpu - cpuStart;

        state.PauseTiming();
        // The controllers were given a bare pointer to the package, so they go before the document
        // that owns it. The pause keeps this out of the figure.
        reviews.clear();
        document.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["parseMs"] = parseMs / n;
    state.counters["parseCpuMs"] = parseCpuMs / n;
    state.counters["prepareMs"] = prepareMs / n;
    state.counters["prepareCpuMs"] = prepareCpuMs / n;
    state.counters["importMs"] = importMs / n;
    state.counters["importCpuMs"] = importCpuMs / n;
    state.counters["cpuMs"] = cpuMs / n;
    state.counters["tabs"] = double(tabs);
    state.counters["imported"] = double(imported);
}
// The library picks the number of runs for the small book, by wall time because of UseRealTime.
BENCHMARK(BM_ImportHouseholdFileThroughTabs)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The large book runs exactly once, so its averages are the figures of that single import.
BENCHMARK(BM_ImportHouseholdFileThroughTabs)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Both sizes are made through this callback; the call inside the benchmark then only finds the
    // file. A size added to the benchmarks belongs here too.
    return runBookBenchmarks(argc, argv, [] {
        householdBook(2000);
        householdBook(100000);
    });
}
