// The import review over the household book's busiest account ("Household
// Checking", 60,000 line items): matching 1,000 pending items (half of them
// copies of existing items, so half find a counterpart), 200 learned rules
// and 200 memorized payees over 10,000 pending items, and importing 1,000
// ticked items with their one save (into a copy of the book).
// MIRVO_BENCH_BOOK names a book to reuse.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportReviewController.h"
#include "QVTImportRules.h"
#include "QVTPrimaryAccountImport.h"

#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "base/QVTFPredicateUtilities.h"
#include "decimal/Decimal.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace mirvo;

namespace {

namespace K = QVTImportKey;

// Every other item a copy of an existing line item (date, amount), the
// others new amounts on recent dates.
QList<QVariantMap> reviewStatement(const QList<QVTLineItem *> &existing, int count)
{
    QList<QVariantMap> items;
    const QDateTime recent(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        // An empty list of existing items makes every item a new one; the import benchmark below
        // relies on this.
        if (i % 2 == 0 && !existing.isEmpty()) {
            // The stride scatters the copies over the whole register: with 60,000 items, i = 2
            // takes item 15,838 and i = 10 takes item 19,190. The product is 64 bits wide, so a
            // large count does not overflow.
            const QVTLineItem *copied = existing[(qsizetype(i) * 7919) % existing.size()];
            items.append({{K::date, copied->transaction()->date()},
                          {K::payee, copied->transaction()->title()},
                          {K::amount, QVariant::fromValue(copied->accountAmount())}});
        } else {
            // Dates step by one hour and amounts are sevenths: i = 1 gives -2/7, which has no
            // finite decimal form, while i = 13 gives -2.
            items.append({{K::date, recent.addSecs(qint64(i) * 3600)},
                          {K::payee, QStringLiteral("Shop %1").arg(i % 300)},
                          {K::amount, QVariant::fromValue(Decimal(-(i % 700) - 1) / Decimal(7))}});
        }
    }
    return items;
}

// The settings go to a temporary file. The folder is made before the defaults that use it, and so
// outlives them.
UserDefaults &benchDefaults()
{
    static QTemporaryDir folder;
    static UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    return defaults;
}

void BM_MatchPendingItems(benchmark::State &state)
{
    // The shared register can be used without a copy because this benchmark matches items but
    // imports none.
    BenchRegister &book = sharedBusyRegister();
    QVTImportReviewController review(book.package.get(), &benchDefaults());
    review.setImportTransactions(reviewStatement(book.lineItems, int(state.range(0))));
    review.setSelectedAccount(book.account);
    // The same controller is matched again in each run, so runs after the first start from the
    // ticks the previous one left.
    for (auto _ : state)
        review.autoSelectTransactionsForImport();
    // Both counters are read once after the last run, outside the measured loop.
    state.counters["ticked"] = double(review.objectCount());
    state.counters["existing"] = double(book.account->orderedLineItems().size());
}
BENCHMARK(BM_MatchPendingItems)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ApplyImportRules(benchmark::State &state)
{
    const int rules = int(state.range(0));
    const int count = int(state.range(1));
    // The rules are saved into the book, so it has to be a copy and not the shared one.
    auto package = openBook(copyOfSharedBenchBook());
    QVTPrimaryAccount *account = benchBusyAccount(package->managedObjectContext());
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    for (int i = 0; i < rules; ++i) {
        QVTTransactionTemplate *t = templates->insertNewTemplateForMatch(nullptr);
        t->setTitle(QStringLiteral("Shop %1 Ltd").arg(i));
        t->setTransactionTypeID(QStringLiteral("POS"));
        // A rule asks for two things: the title "SHOP n" and the account, by its unique ID. Its
        // template carries another title, "Shop n Ltd", so an applied rule shows in the item.
        QVTImportMatchTemplate *rule = templates->insertNewImportMatchTemplate(Predicate::andPredicate(
            {qvtfStringEqualsPredicateWithKey(QStringLiteral("transaction.title"), false, false, QStringLiteral("SHOP %1").arg(i)),
             Predicate::parse(QStringLiteral("account.uniqueID == %@"), {account->uniqueID()})}));
        rule->setTransactionTemplate(t);
    }
    if (!package->save(nullptr))
        state.SkipWithError("the rules could not be saved");
    auto scratchPad = package->makeScratchPadAccountsPackage();
    // The pending items go into a scratch pad package. Its account is found by the same unique ID,
    // which is what lets the account condition of the rules hold there.
    QVTPrimaryAccount *pendingAccount = scratchPad->primaryAccountForId(account->uniqueID());
    QList<QVTLineItem *> pending;
    QVTPendingImportDictionaryMap mapping;
    QVTImportCachedAccounts cache;
    const QDateTime start(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        // Payees run over twice as many numbers as there are rules. With 200 rules they go from
        // "SHOP 0" to "SHOP 399", so 5,000 of the 10,000 items carry a title that a rule names.
        // The number of rules must not be 0, as it is the divisor.
        const QVariantMap item{{K::date, start.addSecs(qint64(i) * 60)},
                               {K::payee, QStringLiteral("SHOP %1").arg(i % (2 * rules))},
                               {K::amount, QVariant::fromValue(Decimal(-(i % 90) - 1))}};
        // One cache serves all the insertions, so accounts found for one item are at hand for the
        // next.
        QVTLineItem *line = QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(*pendingAccount, item, cache);
        pending.append(line);
        // Ties each line item to the dictionary it came from, by unique ID; apply is given this
        // map with the items.
        mapping.insert(line->uniqueID(), item);
    }
    // Titles and types are noted before the first run, in the order of the pending items, so that
    // the same index restores them later.
    QStringList imported;
    QList<QVTTransactionType *> importedTypes;
    for (const QVTLineItem *line : pending) {
        imported.append(line->transaction()->title());
        importedTypes.append(line->transaction()->transactionType());
    }
    for (auto _ : state) {
        // The rule set is built anew in each run, so the figure covers reading the templates as
        // well as applying them.
        const QVTImportRuleSet ruleSet(templates);
        ruleSet.apply(pending, true, &mapping);
        state.PauseTiming();
        // Every run meets the items as imported.
        for (qsizetype i = 0; i < pending.size(); ++i) {
            // Title and type are what is put back between runs. A rule that changes another field
            // would leave it changed for the next run.
            pending[i]->transaction()->setTitle(imported[i]);
            pending[i]->transaction()->setTransactionType(importedTypes[i]);
        }
        state.ResumeTiming();
    }
    state.counters["rules"] = rules;
    state.counters["items"] = count;
}
BENCHMARK(BM_ApplyImportRules)->Args({200, 10000})->Unit(benchmark::kMillisecond);

void BM_ImportTickedItemsWithOneSave(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Importing writes to the book, so each run opens a copy of its own; otherwise the
        // register would grow from run to run.
        auto package = openBook(copyOfSharedBenchBook());
        QVTPrimaryAccount *account = benchBusyAccount(package->managedObjectContext());
        auto review = std::make_unique<QVTImportReviewController>(package.get(), &benchDefaults());
        // With no existing items to copy, the whole statement consists of new amounts.
        review->setImportTransactions(reviewStatement({}, count));
        review->setSelectedAccount(account);
        // The check after the import expects all the items, so the ticks have to cover the whole
        // statement.
        review->toggleCleared(1);
        state.ResumeTiming();

        Error error;
        // The count is compared too, because an import that succeeds with fewer items would give
        // too low a time.
        if (!review->import(&error) || review->lastImportCount() != count)
            state.SkipWithError("the import failed");

        state.PauseTiming();
        // The controller holds a bare pointer to the package and so is released first. Events left
        // over are run before timing resumes.
        review.reset();
        package.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportTickedItemsWithOneSave)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { sharedBenchBookPath(); });
}
