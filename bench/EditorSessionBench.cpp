// The transaction editor's session over a copy of the household book:
// beginning to edit a ten-line transaction of the busy account (scratch pad
// and deep copy), and the commit of an edit of its newest transaction with
// the save that follows it. MIRVO_BENCH_BOOK names a book to reuse.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTTransactionEditorSession.h"

#include "decimal/Decimal.h"
#include "predicate/Predicate.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"


#include <benchmark/benchmark.h>

using namespace mirvo;

namespace {

// May return fewer than count categories when the book has fewer; callers size their work by the
// list they get.
QList<QVTCategory *> someCategories(ManagedObjectContext *context, int count)
{
    FetchRequest request(QStringLiteral("Category"));
    request.fetchLimit = count;
    QList<QVTCategory *> categories;
    for (ManagedObject *object : context->executeFetchRequest(request, nullptr))
        if (auto *category = dynamic_cast<QVTCategory *>(object))
            categories.append(category);
    return categories;
}

// A saved payment of the account split over nine categories.
QVTLineItem *tenLineTransaction(QVTAccountsPackage &package, QVTPrimaryAccount *account)
{
    // Takes the date of the register's last line item, so the account must already have at least
    // one: last() may not be called on an empty list.
    QVTLineItem *line = account->insertNewTransaction(account->orderedLineItems().last()->transaction()->date());
    QVTTransaction *transaction = line->transaction();
    transaction->beginEditing();
    transaction->setTitle(QStringLiteral("Department Store"));
    const QList<QVTCategory *> categories = someCategories(package.managedObjectContext(), 9);
    // Keeps the lines after the first and tops them up to one per category. With nine categories
    // and the account's own line that makes ten.
    QList<QVTLineItem *> splitLines = transaction->orderedLineItems().mid(1);
    while (splitLines.size() < categories.size())
        splitLines.append(transaction->insertNewLineItem());
    Decimal total;
    for (qsizetype i = 0; i < splitLines.size(); ++i) {
        // value() yields a null category for an index past the end, so a transaction that began
        // with more lines than categories is still handled.
        splitLines.at(i)->setAccount(categories.value(i));
        splitLines.at(i)->setTransactionAmount(Decimal(int(i) + 1));
        total = total + Decimal(int(i) + 1);
    }
    // Offsets the splits so that the transaction sums to zero: amounts 1 to 9 total 45, and the
    // account's line gets -45.
    line->setTransactionAmount(Decimal(0) - total);
    transaction->endEditingWithFixupLineItem(line);
    package.save(nullptr);
    return line;
}

void BM_BeginEditingTenLineTransaction(benchmark::State &state)
{
    // Opens a copy because the ten-line transaction is saved into the book, and other benchmarks
    // start from the shared one.
    auto package = openBook(copyOfSharedBenchBook());
    QVTPrimaryAccount *account = benchBusyAccount(package->managedObjectContext());
    QVTLineItem *line = tenLineTransaction(*package, account);
    QVTTransactionEditorSession session;
    session.setOriginalItem(line);
    qsizetype lines = 0;
    for (auto _ : state) {
        if (!session.beginEditing())
            state.SkipWithError("no copy");
        lines = session.editorItem()->transaction()->orderedLineItems().size();
        // Ending the edit is left out of the timing, but it has to happen so that the next
        // iteration begins a new edit.
        state.PauseTiming();
        session.endEditing();
        state.ResumeTiming();
    }
    // Reports the lines found in the copy, which shows that the deep copy brought over the whole
    // transaction.
    state.counters["lines"] = double(lines);
    // The session lets go of the line before the package that holds it is released. The session
    // itself is destroyed only at the end of the function, after the package.
    session.setOriginalItem(nullptr);
    package.reset();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_BeginEditingTenLineTransaction)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_CommitAndSaveNewestTransaction(benchmark::State &state)
{
    auto package = openBook(copyOfSharedBenchBook());
    QVTPrimaryAccount *account = benchBusyAccount(package->managedObjectContext());
    QVTLineItem *line = account->orderedLineItems().last();
    QVTTransactionEditorSession session;
    session.setOriginalItem(line);
    int flip = 0;
    for (auto _ : state) {
        // Beginning the edit and typing the title are set-up here; the timed stretch is the commit
        // and the save alone.
        state.PauseTiming();
        if (!session.beginEditing())
            state.SkipWithError("no copy");
        // The title alternates between "Payee 1" and "Payee 0", so each commit carries a real
        // change from the one before.
        session.editorItem()->transaction()->setTitle(QStringLiteral("Payee %1").arg(++flip % 2));
        state.ResumeTiming();
        // The save runs only if the commit succeeded, and a failure of either is reported as an
        // error of the benchmark.
        if (!session.commitChanges(nullptr) || !package->save(nullptr))
            state.SkipWithError("commit or save failed");
        // The event loop's turn between two edits, untimed.
        state.PauseTiming();
        session.endEditing();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["registerLines"] = double(account->orderedLineItems().size());
    session.setOriginalItem(nullptr);
    package.reset();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_CommitAndSaveNewestTransaction)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    // Only the shared book's path is asked for up front; each benchmark then opens a copy of its
    // own.
    return runBookBenchmarks(argc, argv, [] { sharedBenchBookPath(); });
}
