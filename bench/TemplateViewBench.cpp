// The template view with its widgets over 500 and 5,000 templates of a
// saved document: one fill is the list from the document, its sort, the
// editor placed over the first row and the visible rows painted.
#include "QVTTransactionTemplateEditorController.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"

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

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {


// Stops the program at the first failed setup step, since a partly filled document would give
// times that mean nothing. Callers pass the same error object that the checked call writes to, and
// it is read only after that call has returned.
void mustSucceed(bool done, const mirvo::Error &error)
{
    if (!done) {
        fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        std::abort();
    }
}

std::shared_ptr<QVTAccountsPackage> newPackage()
{
    // Features are added before the package is returned, so the caller can write or read a
    // document straight away with all of them in place.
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
    // The default transaction types go in before any account, category or template is inserted.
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
        // Full names are made of group and category, so number 59 becomes "Group 5:Category 59".
        QVTCategory *category = package.insertNewCategoryWithFullName(
            QStringLiteral("Group %1:Category %2").arg(i % 6).arg(i), true, true, &error);
        mustSucceed(category != nullptr, error);
        categories.append(category);
    }
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(package);
    for (int i = 0; i < count; ++i) {
        QVTTransactionTemplate *t = templates->insertNewTemplateForMatch(nullptr);
        // Multiplying by 7919, which has no common factor with 500 or 5000, shuffles the titles
        // without repeating one. With 5,000 templates, number 1 becomes "Payee 2919".
        t->setTitle(QStringLiteral("Payee %1").arg((i * 7919) % count));
        t->setNote(QStringLiteral("note %1").arg(i % 97));
        // The amounts repeat after 500 templates and run from -10.25 to -509.25. Going through a
        // string keeps the decimal exact, with no binary fraction in between.
        t->setAmount(mirvo::Decimal::fromString(QStringLiteral("-%1.25").arg(10 + i % 500)));
        t->orderedLineItems().first()->setAccount(categories[i % categories.size()]);
        t->orderedLineItems().first()->setTransactionAmount(mirvo::Decimal::fromString(QStringLiteral("%1").arg(5 + i % 250)));
        QVTLineItemTemplate *second = t->insertNewLineItem();
        // For template 7 the lines go to categories 7 and 31, as 7 times 13 is 91 and 91 leaves 31
        // when divided by 60.
        second->setAccount(categories[(i * 13) % categories.size()]);
        second->setTransactionAmount(mirvo::Decimal::fromString(QStringLiteral("%1.25").arg(5 + i % 250)));
        if (i % 2 == 0) {
            // Only even numbers get here, so the schedules are shared among accounts 0, 2, 4, 6
            // and 8.
            QVTScheduleMatchTemplate *schedule = templates->insertNewScheduleMatchTemplate(accounts[i % accounts.size()]);
            schedule->setTransactionTemplate(t);
            schedule->setNextDate(QDateTime(QDate(2026, 1 + i % 12, 1 + i % 28), QTime(), QTimeZone::utc()));
        }
    }
}

// One saved document per size, opened once and kept for every run; closed
// before the application object goes.
std::map<int, std::pair<std::unique_ptr<QTemporaryDir>, std::shared_ptr<QVTAccountsPackage>>> documents;

QVTAccountsPackage &document(int count)
{
    // The bindings refer to the map entry itself, so the assignments below fill the cache. In the
    // pair the package comes after the folder and is therefore destroyed first, before the
    // folder's files are deleted.
    auto &[folder, package] = documents[count];
    if (!package) {
        folder = std::make_unique<QTemporaryDir>();
        const QString path = folder->filePath(QStringLiteral("Templates.mirvodoc"));
        mirvo::Error error;
        auto made = newPackage();
        mustSucceed(made->writeToURL(path, &error), error);
        fillTemplates(*made, count);
        mustSucceed(made->save(&error), error);
        made.reset();
        package = newPackage();
        // A failed read aborts, so a later call cannot find a package in the map that was assigned
        // but not loaded.
        mustSucceed(package->readFromURL(path, std::nullopt, &error), error);
        // The package keeps its template list from here on, as an open document does.
        QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package)->orderedTransactionTemplates();
    }
    return *package;
}

// List, sort (the direction flips every run, so each run sorts), editor
// placed over the first row, the window's rows painted.
void BM_FillTemplateView(benchmark::State &state)
{
    QVTAccountsPackage &package = document(int(state.range(0)));
    // The view is built once, outside the loop, so widget creation is not timed. It works on the
    // shared document and is gone before main clears the documents.
    QVTTransactionTemplateView view(&package, 0);
    view.resize(900, 600);
    view.show();
    // Showing the view and handling pending events lets the layout settle first, because the
    // canvas below takes its size from the viewport.
    QApplication::processEvents();
    QVTTransactionTemplateTableView &table = view.table();
    QImage canvas(table.scrollArea()->viewport()->size(), QImage::Format_RGB32);
    bool ascending = true;
    for (auto _ : state) {
        view.listController().refreshVisibleTemplates();
        // Sorting the same way again would meet rows already in order; turning the direction makes
        // every run rearrange them.
        table.rows().sortBy(1, ascending);
        ascending = !ascending;
        // Row 0 is selected after the sort, so it is the first row of the new order, and before
        // the reload that follows.
        table.rows().setSelectedRows({0});
        table.reloadData();
        QPainter painter(&canvas);
        // The rectangle is only as large as the viewport, so painting is asked for the window's
        // area and not for the whole table.
        table.paintRows(painter, QRectF(canvas.rect()));
        // Painting is finished before the pixels are read, and before the next run opens a new
        // painter on the same image.
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    // This is the number of rows in the table, not the number painted.
    state.counters["rows"] = double(table.rows().arrangedTemplates().size());
}
BENCHMARK(BM_FillTemplateView)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so the variable must be
    // set before that. With "offscreen" the widgets need no display, and a value already in the
    // environment is replaced.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Filling and saving 5,000 templates takes place here, outside the measured loops; the
    // benchmarks then find both documents ready.
    document(500);
    document(5000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Packages are closed while the QApplication still exists. Left to the global map's own
    // destructor, this would happen after it is gone.
    documents.clear();
    return 0;
}
