// Graphs, cover flow and summary. The summary's totals and the net-worth
// chart's six months over the household book (100,000 transactions, imported),
// beside ledger adding up the same postings in the same run; one layout pass
// over 60,000 cards, a short step and a long jump; a card's picture from a
// 4000 x 3000 JPEG; 60,000 graph points loaded and painted.
// Goals: summary and net worth 10x faster than ledger; a step under 0.2 ms,
// a jump under 15 ms; a card under 15 ms; the graph under 30 ms.
#include "BookBenchMain.h"
#include "BookGenerator.h"
#include "HouseholdBenchBook.h"
#include "HouseholdLedgerRun.h"

#include "QVTCoverItem.h"
#include "QVTCoverItemLayout.h"
#include "QVTLayer.h"
#include "QVTNetWorthCalculationOperation.h"
#include "QVTSummaryCalculationOperation.h"
#include "QVTXYGraph.h"
#include "QVTXYGraphContainerViewDataSource.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "runloop/OperationQueue.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// --- the summary and the chart, beside ledger ---------------------------------

std::shared_ptr<QVTAccountsPackage> householdDocument()
{
    // Opened on the first call and shared by the benchmarks that ask for it, so opening stays
    // outside their timed loops. A failed open is kept as null too: later callers get the same
    // null and skip.
    static const std::shared_ptr<QVTAccountsPackage> document = openHouseholdBenchBook();
    return document;
}

// Times one kind of operation over the shared document. makeOperation gets the document and the
// default currency's ID and returns a shared pointer that converts to mirvo::Operation. It is
// called inside the timed loop, so building the operation counts along with running it, and each
// iteration starts a new one.
template <typename Run>
void runOperations(benchmark::State &state, Run makeOperation)
{
    const std::shared_ptr<QVTAccountsPackage> document = householdDocument();
    if (!document) {
        state.SkipWithError("the household book could not be made");
        return;
    }
    // The result can be null, so it is checked before uniqueID() is read from it in the loop.
    QVTCurrency *currency = document->defaultCurrencyCreate(false);
    if (!currency) {
        state.SkipWithError("the book has no default currency");
        return;
    }
    for (auto _ : state) {
        std::shared_ptr<mirvo::Operation> operation = makeOperation(document, currency->uniqueID());
        operation->start(); // on this thread, so processor time counts it
        benchmark::DoNotOptimize(operation.get());
    }
}

void BM_SummaryHousehold(benchmark::State &state)
{
    // The date is fixed rather than taken from the clock, so runs on different days ask for the
    // same summary.
    runOperations(state, [](const std::shared_ptr<QVTAccountsPackage> &document, const QString &currency) {
        return std::make_shared<QVTSummaryCalculationOperation>(document, currency, QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    });
}
BENCHMARK(BM_SummaryHousehold)->Unit(benchmark::kMillisecond);

void BM_NetWorthSixMonthsHousehold(benchmark::State &state)
{
    runOperations(state, [](const std::shared_ptr<QVTAccountsPackage> &document, const QString &currency) {
        // The start is worked out from a fixed day in December 2025, with the document's own
        // calendar. The 6 here and the 6 given to the operation must stay equal, or the start
        // would no longer fit the number of months asked for.
        const QDateTime start = QVTNetWorthCalculationOperation::startDateForToday(
            QDateTime(QDate(2025, 12, 15), QTime(12, 0)), 6, document->packageCalendar());
        return std::make_shared<QVTNetWorthCalculationOperation>(document, start, currency, 6);
    });
}
BENCHMARK(BM_NetWorthSixMonthsHousehold)->Unit(benchmark::kMillisecond);

void BM_LedgerBalanceAssetsLiabilities(benchmark::State &state)
{
    // The patterns are regular expressions on account names; the ^ keeps out accounts that merely
    // contain the word further along. runLedger starts a new process per iteration, so ledger's
    // reading of the journal is part of the time.
    runLedger(state, {QStringLiteral("bal"), QStringLiteral("^Assets"), QStringLiteral("^Liabilities")});
}
BENCHMARK(BM_LedgerBalanceAssetsLiabilities)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LedgerSixMonthEnds(benchmark::State &state)
{
    // ledger's -e date is exclusive, so postings up to 31 December 2025 count. No start date is
    // given: the running total has to carry what was posted in earlier months for a month's end to
    // be a balance.
    runLedger(state, {QStringLiteral("reg"), QStringLiteral("^Assets"), QStringLiteral("^Liabilities"),
                      QStringLiteral("--monthly"), QStringLiteral("-e"), QStringLiteral("2026-01-01")});
}
BENCHMARK(BM_LedgerSixMonthEnds)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the cover flow's layout over 60,000 cards ----------------------------------

struct Row
{
    // The root of the layer tree the layout works on: body holds one unnamed container per card,
    // the container holds a "desktopImage" layer, and that holds its "reflection". The string keys
    // set on these layers are how the benchmark passes its input to the layout manager, so a
    // changed key here must match the one read there.
    QVTLayer body{QStringLiteral("body")};
    explicit Row(qsizetype count)
    {
        body.setFrame(QRectF(0, 0, 880, 320));
        body.setValue(QStringLiteral("spacing"), QSizeF(5, 5));
        body.setValue(QStringLiteral("desktopImageCellSize"), QSizeF(160, 160));
        body.setValue(QStringLiteral("desktopImageCount"), qint64(count));
        for (qsizetype i = 0; i < count; ++i) {
            auto container = std::make_unique<QVTLayer>();
            auto image = std::make_unique<QVTLayer>(QStringLiteral("desktopImage"));
            // The index sits on the image layer, not on its container, and follows the order of
            // insertion from 0 to count - 1.
            image->setValue(QStringLiteral("desktopImageIndex"), qint64(i));
            image->addSublayer(std::make_unique<QVTLayer>(QStringLiteral("reflection")));
            // Ownership moves up the tree: the image goes into its container, then the container
            // into body. Neither local pointer may be used after its move.
            container->addSublayer(std::move(image));
            body.addSublayer(std::move(container));
        }
        // The full layout is asked for and done once here, while the row is built, which the
        // benchmarks do ahead of their timed loops. pass() does not set this flag itself.
        body.setValue(QStringLiteral("allSublayersNeedLayout"), true);
        QVTCoverItemLayout::layoutManager().layoutSublayersOfLayer(body);
    }
    void pass(qint64 selected, qint64 step, double duration)
    {
        // The selection, the step and the animation duration are set before the layout call, as
        // that call is given nothing but body.
        body.setValue(QStringLiteral("selectedDesktopImage"), selected);
        body.setValue(QStringLiteral("numberOfLayersToMove"), step);
        QVTLayerTransaction::setAnimationDuration(duration);
        QVTCoverItemLayout::layoutManager().layoutSublayersOfLayer(body);
    }
};

void BM_CoverFlowLayoutStep(benchmark::State &state)
{
    Row row(60000);
    // Starts in the middle of the row, so there are cards to lay out on both sides. The counter
    // itself keeps growing and the modulo is applied to what is passed: the first pass selects
    // 30001, and 59999 is followed by 0.
    qint64 selected = 30000;
    for (auto _ : state)
        row.pass(++selected % 60000, 1, 0.5);
}
BENCHMARK(BM_CoverFlowLayoutStep)->Unit(benchmark::kMicrosecond);

void BM_CoverFlowLayoutLongJump(benchmark::State &state)
{
    Row row(60000);
    qint64 selected = 0;
    for (auto _ : state) {
        // Goes 17000, 34000, 51000, then 68000 - 60000 = 8000. The greatest common divisor of
        // 17000 and 60000 is 1000, so 60 different cards are selected before the cycle repeats.
        selected = (selected + 17000) % 60000;
        row.pass(selected, 17000, 0.5);
    }
}
BENCHMARK(BM_CoverFlowLayoutLongJump)->Unit(benchmark::kMillisecond);

// --- a card's picture -----------------------------------------------------------

void BM_CoverPictureFromLargeJpeg(benchmark::State &state)
{
    // Removes the folder and the JPEG when the function returns, so it has to live as long as the
    // loop that uses the path.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    {
        // Made in its own scope, so the 48 MB of pixels (4000 x 3000 x 4 bytes) are released
        // before timing starts. The painter is ended before the image is saved.
        QImage photo(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, QColor(200, 120, 40));
        gradient.setColorAt(1, QColor(30, 60, 160));
        painter.fillRect(photo.rect(), gradient);
        painter.end();
        photo.save(path, "JPEG", 90);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(QVTCoverItem::renderPicture(path, QStringLiteral("Groceries"),
                                                             QStringLiteral("3/1/25  -$84.20  Food"), true, {160, 160}));
}
BENCHMARK(BM_CoverPictureFromLargeJpeg)->Unit(benchmark::kMillisecond);

// --- 60,000 points loaded and painted --------------------------------------------

// A running balance over 60,000 line items: daily spending, a salary twice a
// month, now and then a large bill, as the register's graph shows it.
class Points final : public QVTXYGraphContainerViewDataSource
{
public:
    Points()
    {
        std::int64_t balance = 250000; // cents
        for (qint64 i = 0; i < 60000; ++i) {
            // The order of the tests matters: an index divisible by both 40 and 997, such as
            // 39880, counts as salary. The rest spend 0 to 89.99. From 250000 cents, index 0 adds
            // 320000 and gives 5700.00; index 1 takes off 7919 and gives 5620.81.
            balance += i % 40 == 0 ? 320000 : i % 997 == 0 ? -450000 : -((i * 7919) % 9000);
            // Goes through text with two decimals, so the Decimal holds whole cents and not the
            // binary tail of the double. Doing it here leaves a lookup for the timed load.
            balances.push_back(QVariant::fromValue(mirvo::Decimal::fromString(QString::number(balance / 100.0, 'f', 2))));
        }
    }
    std::vector<QVariant> balances;

    qsizetype numberOfDataSetsForXYGraphContainerView(QVTXYGraph &) override { return 1; }
    QVariant dataSetObjectAtIndex(QVTXYGraph &, qsizetype) override { return 0; }
    qsizetype numberOfDataPointsForDataSetObject(QVTXYGraph &, const QVariant &) override { return 60000; }
    // The point object is the index itself; it comes back as the point argument of
    // objectValueForKeyOfDataPointObject, which turns it into a number again.
    QVariant dataPointObjectAtIndex(QVTXYGraph &, qsizetype index, const QVariant &) override { return index; }
    QVariant objectValueForKeyOfDataSetObject(QVTXYGraph &, const QString &, const QVariant &) override { return {}; }
    QVariant objectValueForKeyOfDataPointObject(QVTXYGraph &, const QString &key, const QVariant &point) override
    {
        const qint64 i = point.toLongLong();
        if (key == QLatin1String("yValue"))
            return balances[std::size_t(i)];
        // Any key other than "yValue" gets the date. Points lie three hours apart, eight a day, so
        // 60,000 of them span 7,500 days, about twenty and a half years.
        return start.addSecs(i * 3 * 3600);
    }
    const QDateTime start = QDateTime(QDate(2006, 1, 1), QTime(12, 0), QTimeZone::utc());
};

void BM_PositionGraph60000Points(benchmark::State &state)
{
    // Declared before the graph, which is given its address as delegate: locals are destroyed in
    // reverse order, so the points outlive the graph.
    Points points;
    QVTXYGraph graph;
    graph.drawsHeader = false;
    graph.dataSetsDrawNodes = false;
    graph.setUseFillColors(true);
    graph.mainLayerHelper().numberOfXTickmarks = 6;
    graph.setSize(QSizeF(900, 200));
    graph.setDelegate(&points);
    QImage image(900, 200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Reloading in the loop makes an iteration cover both load and paint. The painter is also
        // local to the iteration, so painting has ended before the next one opens the same image.
        graph.reloadData();
        QPainter painter(&image);
        graph.paint(painter);
    }
}
BENCHMARK(BM_PositionGraph60000Points)->Unit(benchmark::kMillisecond);

// The load alone, without painting.
void BM_PositionGraph60000PointsLoaded(benchmark::State &state)
{
    Points points;
    QVTXYGraph graph;
    graph.setSize(QSizeF(900, 200));
    graph.setDelegate(&points);
    for (auto _ : state)
        graph.reloadData();
}
BENCHMARK(BM_PositionGraph60000PointsLoaded)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable when the application object is constructed, so it must be set before
    // runBookBenchmarks is called. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The household book is made on first use, by the first benchmark that needs it.
    return runBookBenchmarks<QGuiApplication>(argc, argv, [] {});
}
