// Budgets over the shared book (100,000 transactions, 200 categories): the
// figures of one month of a budget with an envelope per category, the fill
// of that month, and a new budget's 200-row plan; beside them, `hledger
// balance --budget -M` comparing the same month of the same postings with a
// monthly goal per category.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSetupInfo.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "securities/QVTCurrencyInfo.h"
#include "store/ManagedObjectContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <sys/resource.h>

using mirvo::Decimal;

namespace {

// The book ends with 2024; its May is the month measured.
QDateTime benchDate(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc());
}

// The budget is a plain pointer to an object that lives in the package's context, so the package
// is held beside it for as long as the struct exists.
struct BudgetBook
{
    std::shared_ptr<QVTAccountsPackage> package;
    QVTBudget *budget = nullptr;
    // Empty when the journal file could not be opened for writing; BM_HledgerBudgetMonth then
    // reports an error instead of a time.
    QString journalPath;
};

// A line item without an account still gets a named posting, so the transaction keeps all its
// lines in the journal.
QString ledgerName(const QVTAccount *account)
{
    return account ? account->fullName() : QStringLiteral("Uncategorized");
}

// The book as an hledger journal with a monthly goal of 100 for each
// category, written once beside the book.
QString writeJournal(QVTAccountsPackage &package, const QList<QVTCategory *> &categories)
{
    const QString path = QFileInfo(sharedBenchBookPath()).dir().filePath(QStringLiteral("budget.journal"));
    // A journal already there is returned unread, so a change to what is written below shows only
    // after the old file is removed.
    if (QFileInfo::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    QTextStream out(&file);
    // In hledger a periodic rule like this one supplies the goals that --budget compares with. Two
    // spaces or more must stand between account and amount, because account names may hold single
    // spaces themselves. Goals and postings are both written as bare numbers, so they fall in the
    // same commodity and can be compared.
    out << "~ monthly from 2024-01-01\n";
    for (const QVTCategory *category : categories)
        out << "    " << category->fullName() << "  100\n";
    // This posting has no amount, so hledger works out the one that balances the rule: with 200
    // categories at 100 each, -20000. The blank line ends the rule.
    out << "    Budget\n\n";
    // The request names just the entity, so transactions of all years go into the journal; hledger
    // picks the month itself from its -b and -e arguments.
    const QList<mirvo::ManagedObject *> transactions =
        package.managedObjectContext()->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("Transaction")), nullptr);
    for (mirvo::ManagedObject *object : transactions) {
        auto *transaction = dynamic_cast<QVTTransaction *>(object);
        if (!transaction)
            continue;
        // The day is taken in UTC, as in benchDate. In local time west of UTC, a transaction at
        // midnight on 1 May would be written as 30 April and leave the measured month.
        out << transaction->date().toUTC().date().toString(Qt::ISODate) << " t\n";
        for (const QVTLineItem *line : transaction->orderedLineItems())
            out << "    " << ledgerName(line->account()) << "  " << line->transactionAmount().toString()
                << "\n";
        out << "\n";
    }
    return path;
}

// The work sits in the initialiser of a static local, so it runs on the first call and later calls
// get the same budget. A benchmark that changes the budget must therefore undo the change before
// it returns, as BM_BudgetFill does.
BudgetBook &budgetBook()
{
    static BudgetBook book = [] {
        BudgetBook made;
        made.package = openBook(sharedBenchBookPath());
        QList<QVTCategory *> categories;
        // Destination accounts that are not categories are passed over. The envelopes and the
        // journal's goals both come from this one list, so the two programs compare the same set.
        for (QVTAccount *account : made.package->orderedActiveDestinationAccounts())
            if (auto *category = dynamic_cast<QVTCategory *>(account))
                categories.append(category);
        mirvo::Error error;
        QVTCurrency *usd = made.package->currencyForCurrencyCode(QStringLiteral("USD"));
        // Kept in memory: the shared book is never saved with it.
        made.budget = QVTAccountsPackageBudget::budgetFeaturePackage(*made.package)
                          ->insertNewBudgetWithName(QStringLiteral("Bench"), usd, QVTFCalendarIntervalMonth,
                                                    benchDate(2024, 1, 1), &error);
        QVTBudgetSnapshot *snapshot = made.budget->currentSnapShot();
        for (QVTCategory *category : categories) {
            QVTBudgetItem *item = snapshot->budgetItemForAccount(category, true);
            item->setPaymentAmount(Decimal(100));
            // Income envelopes start with cash, so the fill has some to move.
            if (!item->isExpense())
                item->setOpeningBalance(Decimal(-100000));
        }
        made.journalPath = writeJournal(*made.package, categories);
        return made;
    }();
    return book;
}

// Uses a controller of its own on the shared budget and times a refresh followed by a read of the
// totals and of the figures of each envelope.
void BM_BudgetMonthFigures(benchmark::State &state)
{
    BudgetBook &book = budgetBook();
    QVTBudgetController controller;
    controller.setBudget(book.budget);
    const QDateTime now = benchDate(2024, 5, 15);
    // The clock is fixed in the middle of May 2024, so the month measured does not depend on the
    // day of the run.
    controller.setClock([now] { return now; });
    qint64 envelopes = 0;
    for (auto _ : state) {
        controller.refreshBudgetItems();
        // The sum has no meaning as an amount. It gives every figure a use, and DoNotOptimize
        // below keeps the compiler from dropping the work.
        Decimal sum = controller.spentCash() + controller.incomeCash() + controller.requiredCash()
                      + controller.totalEndingCashFlowBalance() + controller.totalSuggestedCashAvailable()
                      + controller.totalBudgetedExpenseAmount() + controller.unallocatedCash()
                      + controller.totalAcutalContributionAmount();
        // Set back each round, so the counter shows the envelopes of one round and not a total
        // over all rounds.
        envelopes = 0;
        for (QVTBudgetItemController *item : controller.expenseControllers() + controller.incomeControllers()) {
            sum = sum + item->beginingCashFlowBalance() + item->amountRemaining();
            benchmark::DoNotOptimize(item->contianerImagePath());
            ++envelopes;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["envelopes"] = double(envelopes);
}
// Processor time is counted for the whole process, other threads included, while the wall clock
// decides how many rounds are run.
BENCHMARK(BM_BudgetMonthFigures)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Times just the insertion of the fill. The transaction it makes is taken out again with the timer
// paused, so each round fills from the same balances.
void BM_BudgetFill(benchmark::State &state)
{
    BudgetBook &book = budgetBook();
    QVTBudgetSnapshot *snapshot = book.budget->currentSnapShot();
    mirvo::ManagedObjectContext *context = book.package->managedObjectContext();
    qint64 flows = 0;
    for (auto _ : state) {
        QVTBudgetCashFlowTransaction *move =
            snapshot->insertNewBudgetTransactionForStartDate(benchDate(2024, 5, 1), benchDate(2024, 6, 1));
        state.PauseTiming();
        // The flows are counted before the transaction is deleted. When no transaction was made
        // the counter shows 0.
        flows = move ? move->budgetCashFlowItems().size() : 0;
        if (move)
            move->deleteObject();
        // The deletion is worked through while the timer is still paused, so its cost does not
        // fall into the next fill.
        context->processPendingChanges();
        state.ResumeTiming();
    }
    state.counters["flows"] = double(flows);
}
BENCHMARK(BM_BudgetFill)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_BudgetPlan(benchmark::State &state)
{
    BudgetBook &book = budgetBook();
    qint64 rows = 0;
    for (auto _ : state) {
        // A new setup each round means that no plan is left over from the round before; making and
        // destroying it is part of the time.
        QVTBudgetSetupInfo setup;
        setup.setAccountsPackage(book.package.get());
        mirvo::Error error;
        setup.makeScratchPadBudgetWithName(QStringLiteral("Plan"), {QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")},
                                           QVTFCalendarIntervalMonth, benchDate(2024, 1, 1), &error);
        rows = setup.income().size() + setup.expense().size();
        benchmark::DoNotOptimize(setup.totalExpense());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_BudgetPlan)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// hledger on the book's journal, timed by the wall clock; its processor
// time beside it.
void BM_HledgerBudgetMonth(benchmark::State &state)
{
    const BudgetBook &book = budgetBook();
    if (book.journalPath.isEmpty()) {
        state.SkipWithError("the journal could not be written");
        return;
    }
    // RUSAGE_CHILDREN covers child processes that have ended and been waited for, so the
    // difference between the two readings is the processor time of the hledger runs between them.
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    qint64 lines = 0;
    for (auto _ : state) {
        QProcess hledger;
        // hledger leaves out the end date itself, so -b 2024-05-01 with -e 2024-06-01 covers
        // exactly May.
        hledger.start(QStringLiteral("hledger"),
                      {QStringLiteral("-f"), book.journalPath, QStringLiteral("balance"), QStringLiteral("--budget"),
                       QStringLiteral("-M"), QStringLiteral("-b"), QStringLiteral("2024-05-01"), QStringLiteral("-e"),
                       QStringLiteral("2024-06-01")});
        // Waits up to ten minutes. The wait also fails when the program could not be started, so a
        // missing hledger ends here too, before any counter is set.
        if (!hledger.waitForFinished(600000) || hledger.exitCode() != 0) {
            state.SkipWithError("hledger did not run (scripts/install-deps.sh installs it)");
            return;
        }
        lines = hledger.readAllStandardOutput().count('\n');
    }
    getrusage(RUSAGE_CHILDREN, &after);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    // User and system time of all runs are added and divided by the number of runs. A timeval of 2
    // s and 500000 µs counts as 2500 ms.
    state.counters["hledger_cpu_ms"] = benchmark::Counter(
        (ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime)) / double(state.iterations()));
    state.counters["lines"] = double(lines);
}
// Three rounds are fixed because each starts a process that reads the whole journal. The process
// time of the benchmark itself would miss that work, hence the separate counter.
BENCHMARK(BM_HledgerBudgetMonth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

// The benchmarks also call budgetBook before their loops, so making the budget and the journal
// stays out of the measured times.
int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { budgetBook(); });
}
