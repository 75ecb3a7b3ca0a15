// The template list without its widgets over 500 and 5,000 templates of a
// saved document: the search the view runs half a second after typing, the
// sorts of its header fields, the whole refresh (filter, search, sort), and
// the editor's category completion.
#include <QCoreApplication>

#include "QVTTemplateCategoryCompletion.h"
#include "QVTTransactionTemplateListController.h"
#include "QVTTransactionTemplateListFilter.h"
#include "QVTTransactionTemplateTableSort.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

// For setup steps that the benchmarks cannot do without: it prints the error and aborts. The error
// comes by reference, so a call that fills it in the same argument list is still reported
// correctly, whichever argument is evaluated first.
void mustSucceed(bool done, const mirvo::Error &error)
{
    if (!done) {
        fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        std::abort();
    }
}

// Both the package that writes a document and the one that reads it back come from here, so they
// have the same model and the same feature packages, added before either touches a file.
std::shared_ptr<QVTAccountsPackage> newPackage()
{
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    return package;
}

// Templates over 10 accounts and 60 categories under 6 parents, each with
// two split lines and a note; every other one scheduled.
void fillTemplates(QVTAccountsPackage &package, int count)
{
    mirvo::Error error;
    mustSucceed(package.setupDefaultTransactionTypes(&error), error);
    mirvo::ManagedObjectContext *context = package.managedObjectContext();
    QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                                      context, nullptr);
    QList<QVTPrimaryAccount *> accounts;
    for (int i = 0; i < 10; ++i) {
        auto *account = package.insertNewPrimaryAccount(QStringLiteral("Account %1").arg(i), 0, usd, &error);
        mustSucceed(account != nullptr, error);
        accounts.append(account);
    }
    QList<QVTCategory *> categories;
    for (int i = 0; i < 60; ++i) {
        // The number picks the parent by remainder: 13 gives "Group 1:Category 13". Each of the 6
        // groups ends up with 10 categories.
        QVTCategory *category = package.insertNewCategoryWithFullName(
            QStringLiteral("Group %1:Category %2").arg(i % 6).arg(i), true, true, &error);
        mustSucceed(category != nullptr, error);
        categories.append(category);
    }
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(package);
    for (int i = 0; i < count; ++i) {
        QVTTransactionTemplate *t = templates->insertNewTemplateForMatch(nullptr);
        // 7919 shares no factor with 500 or 5000, so every template gets a different title and the
        // titles do not come in sorted order: with 500 templates, number 1 becomes "Payee 419".
        // The product fits an int up to a count of about 271,000.
        t->setTitle(QStringLiteral("Payee %1").arg((i * 7919) % count));
        t->setNote(QStringLiteral("note %1").arg(i % 97));
        t->setAmount(mirvo::Decimal::fromString(QStringLiteral("-%1.25").arg(10 + i % 500)));
        // first() needs a non-empty list, so this relies on a new template already having one line
        // item. The second is inserted below.
        t->orderedLineItems().first()->setAccount(categories[i % categories.size()]);
        t->orderedLineItems().first()->setTransactionAmount(mirvo::Decimal::fromString(QStringLiteral("%1").arg(5 + i % 250)));
        QVTLineItemTemplate *second = t->insertNewLineItem();
        // The factor 13 spreads the second line over all 60 categories in another order. Template
        // 1 gets categories 1 and 13; every fifth template, such as number 5, gets the same
        // category twice.
        second->setAccount(categories[(i * 13) % categories.size()]);
        second->setTransactionAmount(mirvo::Decimal::fromString(QStringLiteral("%1.25").arg(5 + i % 250)));
        if (i % 2 == 0) {
            QVTScheduleMatchTemplate *schedule = templates->insertNewScheduleMatchTemplate(accounts[i % accounts.size()]);
            schedule->setTransactionTemplate(t);
            // The day stays within 1 to 28, so the date is valid in each month. Template 30 falls
            // on 3 July 2026. The null time becomes midnight.
            schedule->setNextDate(QDateTime(QDate(2026, 1 + i % 12, 1 + i % 28), QTime(), QTimeZone::utc()));
        }
    }
}

// One saved document per size, opened once and kept for every run; closed
// before the application object goes.
std::map<int, std::pair<std::unique_ptr<QTemporaryDir>, std::shared_ptr<QVTAccountsPackage>>> documents;

QVTAccountsPackage &document(int count)
{
    // Looking up a new size adds an empty entry, and the null package marks it as not built yet.
    // Map entries do not move, so a reference returned for one size stays valid when another is
    // added.
    auto &[folder, package] = documents[count];
    if (!package) {
        folder = std::make_unique<QTemporaryDir>();
        const QString path = folder->filePath(QStringLiteral("Templates.mirvodoc"));
        mirvo::Error error;
        auto made = newPackage();
        // The package is written while still empty because save(), called after filling, takes no
        // path of its own.
        mustSucceed(made->writeToURL(path, &error), error);
        fillTemplates(*made, count);
        mustSucceed(made->save(&error), error);
        // The writing package is released before a new one reads the same path, so the benchmarks
        // work on templates loaded from disk and not on the objects that were just inserted.
        made.reset();
        package = newPackage();
        mustSucceed(package->readFromURL(path, std::nullopt, &error), error);
        // The package keeps its template list from here on, as an open document does.
        QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package)->orderedTransactionTemplates();
    }
    return *package;
}

QList<QVTTransactionTemplate *> allTemplates(int count)
{
    return QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(document(count))->orderedTransactionTemplates();
}

// A fragment of category names: every template's lines are searched.
void BM_SearchTemplates(benchmark::State &state)
{
    const QList<QVTTransactionTemplate *> templates = allTemplates(int(state.range(0)));
    QVTTransactionTemplateListFilter filter;
    // The fragment occurs in "Category 1" and in "Category 10" to "Category 19", so in 11 of the
    // 60 names.
    filter.searchString = QStringLiteral("ory 1");
    qsizetype found = 0;
    for (auto _ : state) {
        found = filter.visibleTemplates(templates).size();
        benchmark::DoNotOptimize(found);
    }
    // The count is reported beside the time, so a search that matched nothing does not pass for a
    // fast one.
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SearchTemplates)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SortTemplates(benchmark::State &state)
{
    const QList<QVTTransactionTemplate *> templates = allTemplates(int(state.range(0)));
    const auto order = qint32(state.range(1));
    // Each run starts from the same unsorted list, since the result is dropped and never fed back
    // in.
    for (auto _ : state)
        benchmark::DoNotOptimize(QVTTransactionTemplateTableSort::sorted(templates, order, true));
}
BENCHMARK(BM_SortTemplates)
    ->ArgsProduct({{500, 5000},
                   {QVTTransactionTemplateTableSort::ByNextDate, QVTTransactionTemplateTableSort::ByTitle,
                    QVTTransactionTemplateTableSort::ByCategory}})
    ->Unit(benchmark::kMillisecond);

// The scheduled-transactions view from its package: stored sort, filter,
// search and sort in one refresh.
void BM_RefreshScheduledView(benchmark::State &state)
{
    QVTAccountsPackage &package = document(int(state.range(0)));
    for (auto _ : state) {
        // The controller is built and destroyed inside the loop, so both count towards the time.
        // Style and search text are set before the refresh that is meant to use them.
        QVTTransactionTemplateListController list(&package);
        list.setViewStyle(1);
        list.setSearchString(QStringLiteral("payee 1"));
        list.refreshVisibleTemplates();
        benchmark::DoNotOptimize(list.table().arrangedTemplates().size());
    }
}
BENCHMARK(BM_RefreshScheduledView)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CategoryCompletion(benchmark::State &state)
{
    QVTAccountsPackage &package = document(500);
    // "Gr" begins all 60 full names, while "Group 3:" begins only 10 of them, those whose number
    // leaves 3 when divided by 6.
    const QString text = state.range(0) == 0 ? QStringLiteral("Gr") : QStringLiteral("Group 3:");
    for (auto _ : state)
        benchmark::DoNotOptimize(QVTTemplateCategoryCompletion::categoryCompletionNamesForWord(package, text));
}
BENCHMARK(BM_CategoryCompletion)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows; a leftover argument ends the program before the
    // costly documents are built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Both sizes are built ahead of the runs, even if a filter selects one, so no benchmark pays
    // for it.
    document(500);
    document(5000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The map is a global and would otherwise be destroyed after main returns, when the
    // application object is already gone.
    documents.clear();
    return 0;
}
