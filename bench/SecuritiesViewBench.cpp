// Selecting a security of 2,000 prices in the securities view of a document
// with 50 securities and 100,000 prices: the list's selection, the scratch-
// pad copies, the graph's data, month bands and reload, and the fields.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTSecuritiesListModel.h"
#include "QVTSecuritiesViewController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using mirvo::Decimal;

namespace {

constexpr int kViewSecurities = 50;
// Also the count the benchmark expects in the graph's data after a selection, one price for each
// day.
constexpr int kViewDays = 2000;

// Members are destroyed in reverse order, so the package lets go of its files before the folder is
// deleted.
struct ViewBook
{
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
};

// Built by the first call and kept until the process ends. The callback in main and the line
// before the timed loop both call it, so the build is not part of a measurement.
ViewBook &viewBook()
{
    static ViewBook book = [] {
        ViewBook made;
        made.package = makeEmptyBenchDocument(made.folder.filePath(QStringLiteral("Securities.mirvodoc")));
        mirvo::Error error;
        // The currency is looked up and not inserted, so the empty bench document has to bring USD
        // with it.
        QVTCurrency *usd = made.package->currencyForCurrencyCode(QStringLiteral("USD"));
        mirvo::ManagedObjectContext *context = made.package->managedObjectContext();
        const QDateTime first(QDate(2015, 1, 1), QTime(16, 0), QTimeZone::utc());
        for (int s = 0; s < kViewSecurities; ++s) {
            // The number is padded to two digits, so the names sort as text in number order: Fund
            // 07 comes before Fund 10.
            QVTSecurity *security = made.package->insertNewSecurity(QStringLiteral("Fund %1").arg(s, 2, 10, QLatin1Char('0')),
                                                                    QStringLiteral("F%1").arg(s), usd, &error);
            for (int d = 0; d < kViewDays; ++d) {
                QVTSecurityPrice *price = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(
                    security->uniqueID(), first.addDays(d), context);
                // The close repeats every 37 days between 40 and 76, and the other prices keep to
                // low < open < close < high. Day 100 gives 100 % 37 = 26, so close 66, open 65,
                // high 68 and low 64.
                const Decimal close(40 + (d % 37));
                price->setClosingPrice(close);
                price->setOpeningPrice(close - Decimal(1));
                price->setHighPrice(close + Decimal(2));
                price->setLowPrice(close - Decimal(2));
            }
        }
        if (!made.package->save(&error)) {
            std::fprintf(stderr, "the securities book could not be saved: %s\n", qPrintable(error.localizedDescription()));
            std::exit(1);
        }
        return made;
    }();
    return book;
}

void BM_SelectSecurity(benchmark::State &state)
{
    ViewBook &book = viewBook();
    QWidget window;
    QVTSecuritiesViewController controller;
    controller.setAccountsPackage(book.package);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(controller.view());
    layout->addWidget(controller.buttonBarView());
    window.resize(960, 600);
    // The window is shown and its first events are handled before the loop, so the first layout is
    // not charged to a selection.
    window.show();
    QApplication::processEvents();
    const QList<QVTSecurity *> securities = controller.visibleSecurities();
    int next = 0;
    for (auto _ : state) {
        controller.selectSecurity(securities.at(next));
        // A step of 7 shares no factor with 50, so the walk reaches each of the 50 securities
        // before it repeats (0, 7, ... 49, 6, ...) and no selection names the security already
        // selected.
        next = (next + 7) % int(securities.size());
        benchmark::DoNotOptimize(controller.graphData().sections().size());
        if (controller.graphData().count() != kViewDays)
            state.SkipWithError("the selected security's prices were not loaded");
    }
}
BENCHMARK(BM_SelectSecurity)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is constructed, because the platform plugin is chosen
    // there. With it the benchmark needs no display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    return runBookBenchmarks<QApplication>(argc, argv, [] { viewBook(); });
}
