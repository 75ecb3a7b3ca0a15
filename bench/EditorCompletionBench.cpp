// The transaction editor's completion lists: the category list over the
// household book's categories and source accounts, and the payee list over
// a document of 5,000 memorized payees. MIRVO_BENCH_BOOK names a book to reuse.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTEditorCompletion.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kMemorizedPayees = 5000;

// Words a user types into the category field of the book: nothing, the
// first letters of a top-level category, and that category with a colon.
QStringList categoryWords(QVTAccountsPackage &package)
{
    QString parent;
    for (const QVTAccount *account : package.orderedActiveDestinationAccounts())
        if (const auto *category = dynamic_cast<const QVTCategory *>(account); category && !category->childAccounts().empty()) {
            parent = category->fullName();
            break;
        }
    return {QString(), parent.left(2), parent + QLatin1Char(':')};
}

// A saved document of memorized payees ("Acme Store 17", "Bakery 4203"...),
// reopened so the look-ups read them from the store.
struct PayeeDocument
{
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
};

PayeeDocument &sharedPayeeDocument()
{
    static PayeeDocument document = [] {
        PayeeDocument made;
        const QString path = made.folder.filePath(QStringLiteral("Payees.mirvodoc"));
        auto package = makeBookPackage();
        mirvo::Error error;
        if (!package->writeToURL(path, &error) || !package->setupDefaultTransactionTypes(&error))
            std::abort();
        auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
        const QStringList stems = {QStringLiteral("Acme Store"), QStringLiteral("Bakery"), QStringLiteral("Café Central"),
                                   QStringLiteral("Groceries"), QStringLiteral("GROWERS MARKET"), QStringLiteral("Hardware"),
                                   QStringLiteral("Pharmacy"), QStringLiteral("Rent"), QStringLiteral("Salary"),
                                   QStringLiteral("Zoo")};
        for (int i = 0; i < kMemorizedPayees; ++i)
            templates->insertNewTemplateForMatch(nullptr)->setTitle(QStringLiteral("%1 %2").arg(stems[i % stems.size()]).arg(i));
        if (!package->save(&error))
            std::abort();
        package.reset();
        made.package = openBook(path);
        return made;
    }();
    return document;
}

void BM_CategoryCompletion(benchmark::State &state)
{
    QVTAccountsPackage &package = *sharedBusyRegister().package;
    const QString word = categoryWords(package).at(int(state.range(0)));
    qsizetype names = 0;
    for (auto _ : state) {
        names = QVTEditorCompletion::categoryCompletionNamesForWord(package, word).size();
        benchmark::DoNotOptimize(names);
    }
    state.counters["names"] = double(names);
    state.counters["candidates"] = double(package.orderedActiveDestinationAccounts().size());
    state.SetLabel(word.isEmpty() ? std::string("(empty)") : word.toStdString());
}
BENCHMARK(BM_CategoryCompletion)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_PayeeCompletion(benchmark::State &state)
{
    QVTAccountsPackage &package = *sharedPayeeDocument().package;
    const QString word = QStringList{QString(), QStringLiteral("gro"), QStringLiteral("cafe c")}.at(int(state.range(0)));
    qsizetype names = 0;
    for (auto _ : state) {
        names = QVTEditorCompletion::payeeCompletionNamesForWord(package, word).size();
        benchmark::DoNotOptimize(names);
    }
    state.counters["names"] = double(names);
    state.SetLabel(word.isEmpty() ? std::string("(empty)") : word.toStdString());
}
BENCHMARK(BM_PayeeCompletion)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The first list after a template changed: the kept list follows the
// change in place instead of reading the templates from the store again.
void BM_PayeeCompletionAfterAChange(benchmark::State &state)
{
    QVTAccountsPackage &package = *sharedPayeeDocument().package;
    QVTTransactionTemplateFeaturePackage *templates =
        QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(package);
    QVTTransactionTemplate *changed = templates->orderedTransactionTemplates().constFirst();
    qsizetype names = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changed->setNote(QString::number(++round));
        package.managedObjectContext()->processPendingChanges();
        state.ResumeTiming();
        names = QVTEditorCompletion::payeeCompletionNamesForWord(package, QStringLiteral("gro")).size();
        benchmark::DoNotOptimize(names);
    }
    state.counters["names"] = double(names);
}
BENCHMARK(BM_PayeeCompletionAfterAChange)->Unit(benchmark::kMicrosecond);

// The first list after a change that touches no template itself (here a
// memorized split's amount; a balance or an edit elsewhere alike): the list
// read before still serves.
void BM_PayeeCompletionAfterAnotherChange(benchmark::State &state)
{
    QVTAccountsPackage &package = *sharedPayeeDocument().package;
    QVTTransactionTemplate *memorized =
        QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(package)->orderedTransactionTemplates().constFirst();
    QVTLineItemTemplate *line = memorized->orderedLineItems().isEmpty() ? memorized->insertNewLineItem()
                                                                        : memorized->orderedLineItems().constFirst();
    package.managedObjectContext()->processPendingChanges();
    qsizetype names = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        line->setTransactionAmount(mirvo::Decimal(++round));
        package.managedObjectContext()->processPendingChanges();
        state.ResumeTiming();
        names = QVTEditorCompletion::payeeCompletionNamesForWord(package, QStringLiteral("gro")).size();
        benchmark::DoNotOptimize(names);
    }
    state.counters["names"] = double(names);
}
BENCHMARK(BM_PayeeCompletionAfterAnotherChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] {
        sharedBusyRegister();
        sharedPayeeDocument();
    });
}
