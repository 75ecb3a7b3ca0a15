// The new-currency sheet opening over a document: the offered list built
// for the document (every common currency the locale names, less the
// document's own) and the sheet shown and painted on its window. Once with
// the shared sheet already made, as every open after the first, and once
// making it as the first open of a run does.
#include "QVTNewCurrencyWindowController.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

struct CurrencyBenchDocument
{
    CurrencyBenchDocument()
    {
        package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            package->addFeaturePackage(feature);
        mirvo::Error error;
        package->writeToURL(folder.filePath(QStringLiteral("Bench.mirvo")), &error);
        for (const char *code : {"USD", "EUR", "GBP", "CHF", "JPY"})
            package->insertNewCurrency(QString::fromLatin1(code), QString::fromLatin1(code), QString::fromLatin1(code), &error);
        package->save(&error);
        window.resize(900, 600);
        window.show();
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
    QWidget window;
};

// Made in main and gone before the application: it holds a window.
std::unique_ptr<CurrencyBenchDocument> g_benchDocument;

CurrencyBenchDocument &benchDocument()
{
    return *g_benchDocument;
}

qsizetype openAndPaintSheet(CurrencyBenchDocument &document)
{
    QVTNewCurrencyWindowController *sheet = QVTNewCurrencyWindowController::runNewCurrencyWindowWithAccountsPackage(
        document.package.get(), {}, &document.window);
    QApplication::processEvents();
    sheet->repaint();
    return sheet->currenciesTable()->model()->rowCount();
}

void BM_NewCurrencySheetOpens(benchmark::State &state)
{
    CurrencyBenchDocument &document = benchDocument();
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = openAndPaintSheet(document);
        state.PauseTiming();
        QVTNewCurrencyWindowController::sharedNewCurrencyWindowControllerForAccountsPackage(document.package.get())->cancel();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["offered"] = double(rows);
}
BENCHMARK(BM_NewCurrencySheetOpens)->Unit(benchmark::kMillisecond);

void BM_NewCurrencySheetFirstOpen(benchmark::State &state)
{
    CurrencyBenchDocument &document = benchDocument();
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = openAndPaintSheet(document);
        state.PauseTiming();
        QVTNewCurrencyWindowController *sheet =
            QVTNewCurrencyWindowController::sharedNewCurrencyWindowControllerForAccountsPackage(document.package.get());
        sheet->cancel();
        delete sheet;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["offered"] = double(rows);
}
BENCHMARK(BM_NewCurrencySheetFirstOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    g_benchDocument = std::make_unique<CurrencyBenchDocument>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete QVTNewCurrencyWindowController::sharedNewCurrencyWindowControllerForAccountsPackage(nullptr);
    g_benchDocument.reset();
    return 0;
}
