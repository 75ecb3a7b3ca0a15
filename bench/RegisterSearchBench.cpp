// The register's search and the menus of its commands over the household
// book: searches over the 60,000 line items of "Household Checking", and
// the destination, transaction-type and security menus of a book with 200
// categories. The book is generated once per run, or taken from
// MIRVO_BENCH_BOOK when that names an existing one.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTAccountMenus.h"
#include "QVTLineItemSearch.h"
#include "QVTRegisterAmountTexts.h"
#include "QVTRegisterSearch.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include "store/ManagedObjectContext.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>


using namespace mirvo;

namespace {

// The busy account's register, read as it is before anyone searches.
BenchRegister &warmRegister()
{
    static BenchRegister &busy = [] () -> BenchRegister & {
        BenchRegister &b = sharedBusyRegister();
        QVTLineItemSearch::lineItemsMatchingSearchString(b.lineItems, QStringLiteral("warm up"));
        return b;
    }();
    return busy;
}

void search(benchmark::State &state, const QString &text)
{
    BenchRegister &b = warmRegister();
    qsizetype found = 0;
    for (auto _ : state)
        found = QVTLineItemSearch::lineItemsMatchingSearchString(b.lineItems, text).size();
    state.counters["lineItems"] = double(b.lineItems.size());
    state.counters["found"] = double(found);
}

// The first search that writes amounts: their texts are made (once per
// format and amount) before they are compared. Registered first, so that
// no other benchmark has made them yet.
void BM_SearchAmountFirst(benchmark::State &state) { search(state, QStringLiteral("99999")); }
BENCHMARK(BM_SearchAmountFirst)->Unit(benchmark::kMillisecond)->Iterations(1);

// Texts that no line item of the account holds: letters, which no amount
// is written with, and digits, which every amount text is compared with.
void BM_SearchNoMatch(benchmark::State &state) { search(state, QStringLiteral("no such text")); }
BENCHMARK(BM_SearchNoMatch)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SearchNoMatchDigits(benchmark::State &state) { search(state, QStringLiteral("99999")); }
BENCHMARK(BM_SearchNoMatchDigits)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SearchPayee(benchmark::State &state) { search(state, QStringLiteral("payee 123")); }
BENCHMARK(BM_SearchPayee)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SearchCategory(benchmark::State &state) { search(state, QStringLiteral("category 07:item 3")); }
BENCHMARK(BM_SearchCategory)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SearchAmountDigits(benchmark::State &state) { search(state, QStringLiteral("1234")); }
BENCHMARK(BM_SearchAmountDigits)->Unit(benchmark::kMillisecond)->Iterations(20);

// The register's search of a new text of digits each time ("1234" and
// "4321" in turn, neither holding the other): the amounts are read from
// the texts written once for the register, untimed here.
void BM_RegisterSearchAmountDigits(benchmark::State &state)
{
    BenchRegister &b = warmRegister();
    const QStringList texts{QStringLiteral("1234"), QStringLiteral("4321")};
    QVTRegisterSearch search;
    search.lineItemsMatchingSearchString(b.lineItems, texts.last());
    qsizetype next = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        const qsizetype n = search.lineItemsMatchingSearchString(b.lineItems, texts.at(next)).size();
        // What "1234" finds, as SearchAmountDigits counts it.
        if (next == 0)
            found = n;
        next = (next + 1) % texts.size();
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_RegisterSearchAmountDigits)->Unit(benchmark::kMillisecond)->Iterations(20);

// Writing the register's amount texts, once per register shown, from the
// texts of amounts kept per format.
void BM_RegisterAmountTextsWritten(benchmark::State &state)
{
    BenchRegister &b = warmRegister();
    qsizetype rows = 0;
    for (auto _ : state) {
        QVTRegisterAmountTexts texts;
        QVTLineItemSearch::writeAmountTexts(b.lineItems, texts);
        rows = texts.rowCount();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RegisterAmountTextsWritten)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same no-match search in a context that has read nothing yet: every
// transaction, sibling line item and category is loaded on the way.
void BM_SearchNoMatchCold(benchmark::State &state)
{
    auto package = openBook(sharedBenchBookPath());
    ManagedObjectContext *context = package->managedObjectContext();
    // Fetched afresh after each reset: the package's kept lists would
    // still name the objects the reset dropped.
    const FetchRequest request(QStringLiteral("PrimaryAccount"),
                               Predicate::parse(QStringLiteral("name == %@"), {QStringLiteral("Household Checking")}));
    qsizetype found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        context->reset();
        auto *busy = dynamic_cast<QVTPrimaryAccount *>(context->executeFetchRequest(request, nullptr).value(0));
        const QList<QVTLineItem *> lineItems = busy ? busy->orderedLineItems() : QList<QVTLineItem *>();
        state.ResumeTiming();
        found = QVTLineItemSearch::lineItemsMatchingSearchString(lineItems, QStringLiteral("no such text")).size();
    }
    state.counters["found"] = double(found);
    package.reset();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SearchNoMatchCold)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same predicate evaluated line by line through its keys, as any other
// caller of the predicate would: what the search's own reading saves.
void BM_SearchNoMatchPlainPredicate(benchmark::State &state)
{
    BenchRegister &b = warmRegister();
    const Predicate predicate = QVTLineItemSearch::lineItemPredicateForSearchString(QStringLiteral("no such text"));
    qsizetype found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QVTLineItem *lineItem : std::as_const(b.lineItems))
            found += predicate.evaluate(*lineItem) ? 1 : 0;
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SearchNoMatchPlainPredicate)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DestinationAccountsMenu(benchmark::State &state)
{
    BenchRegister &b = warmRegister();
    const QList<QVTAccount *> exclude{b.account};
    qsizetype items = 0;
    for (auto _ : state)
        items = QVTAccountMenus::destinationAccountsMenuForAccountsPackage(b.package.get(), exclude).items().size();
    state.counters["items"] = double(items);
}
BENCHMARK(BM_DestinationAccountsMenu)->Unit(benchmark::kMicrosecond);

void BM_TransactionTypeMenu(benchmark::State &state)
{
    BenchRegister &b = warmRegister();
    qsizetype items = 0;
    for (auto _ : state)
        items = QVTAccountMenus::transactionTypeMenuForAccount(b.account).items().size();
    state.counters["items"] = double(items);
}
BENCHMARK(BM_TransactionTypeMenu)->Unit(benchmark::kMicrosecond);

// 60 securities of every type in dollars and a selection of 1,000 rows:
// one buy in an investment account and 999 rows of the busy account. Made
// in memory only, for this benchmark.
void BM_SecurityMenu(benchmark::State &state)
{
    BenchRegister &b = warmRegister();
    QVTAccountsPackage *package = b.package.get();
    ManagedObjectContext *context = package->managedObjectContext();
    QVTCurrency *dollars = b.account->currency();
    for (int i = 0; i < 60; ++i) {
        QVTSecurity *security = package->insertNewSecurity(QStringLiteral("Security %1").arg(i + 1),
                                                           QStringLiteral("S%1").arg(i + 1), dollars, nullptr);
        if (!security) {
            state.SkipWithError("no security");
            return;
        }
        security->setSecurityType(1 + i % 11);
    }
    auto *brokerage = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
    brokerage->setStringValue(QStringLiteral("name"), QStringLiteral("Bench Brokerage"));
    brokerage->setIntegerValue(QStringLiteral("type"), 4);
    brokerage->setToOne(QStringLiteral("currency"), dollars);
    QVTLineItem *buy = brokerage->insertNewTransaction(QDateTime::currentDateTimeUtc());
    buy->transaction()->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Buy")));
    QList<QVTLineItem *> selection = b.lineItems.mid(0, 999);
    selection.prepend(buy);

    qsizetype items = 0;
    for (auto _ : state)
        items = QVTAccountMenus::securityMenuForLineItems(selection).items().size();
    state.counters["items"] = double(items);
    context->rollback();
}
BENCHMARK(BM_SecurityMenu)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { warmRegister(); });
}
