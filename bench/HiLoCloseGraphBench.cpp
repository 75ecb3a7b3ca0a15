// The price graph painting one 800-point-wide viewport in the middle of
// histories of 2,000 to 100,000 prices (21 prices a month, so up to 4,762
// month bands), into an image as the scroll area's repaint would, once
// without and once with the selected price in view.

#include "QVTHiLoCloseGraph.h"
#include "QVTHiLoCloseGraphDataSource.h"
#include "QVTHiLoCloseGraphScrollArea.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kPricesAMonth = 21;

// Builds its prices, bands and extremes in the constructor, so the graph's calls during painting
// are plain lookups and add little to the measured time.
class SyntheticHistory final : public QVTHiLoCloseGraphDataSource
{
public:
    explicit SyntheticHistory(qsizetype count)
    {
        double close = 50;
        for (qsizetype i = 0; i < count; ++i) {
            const double open = close;
            // Every price opens at the previous close, and the sine makes the same history on
            // every run. Index 0 opens and closes at 50, with high 50.6 and low 49.5. The floor of
            // 1.0 on the close keeps the low at 0.5 or above.
            close = std::max(1.0, open + std::sin(0.37 * double(i)) * 1.3);
            const double high = std::max(open, close) + 0.6;
            const double low = std::min(open, close) - 0.5;
            points.append(QVTHiLoCloseDataPointMake(open, close, high, low));
            minimum = std::min(minimum, points.last().low);
            maximum = std::max(maximum, points.last().high);
        }
        // The last band is cut to what remains: 2,000 prices give 95 full bands and one of 5
        // starting at index 1995, so no band reaches past the points.
        for (qsizetype first = 0; first < count; first += kPricesAMonth)
            sections.append({{quint64(first), quint64(std::min<qsizetype>(kPricesAMonth, count - first))},
                             QStringLiteral("Month %1").arg(first / kPricesAMonth)});
    }

    QList<QVTHiLoCloseDataPoint> points;
    QList<QVTHiLoCloseGraphSectionInfo> sections;
    // Both start far outside any price, so the first point replaces them.
    double minimum = 1e300;
    double maximum = -1e300;

    quint64 hiLoCloseGraphNumberOfDataPoints(QVTHiLoCloseGraph *) override { return quint64(points.size()); }
    QVTHiLoCloseDataPoint hiLoCloseGraphDataPointForIndex(QVTHiLoCloseGraph *, quint64 index) override
    {
        return points.at(qsizetype(index));
    }
    double hiLoCloseGraphMaxValue(QVTHiLoCloseGraph *) override { return maximum; }
    double hiLoCloseGraphMinValue(QVTHiLoCloseGraph *) override { return minimum; }
    quint64 hiLoGraphNumberOfBackgroundSections(QVTHiLoCloseGraph *) override { return quint64(sections.size()); }
    QVTHiLoCloseGraphSectionInfo hiLoCloseGraphBackgroundSectionInfoForIndex(QVTHiLoCloseGraph *,
                                                                              quint64 index) override
    {
        return sections.at(qsizetype(index));
    }
};

void BM_PaintViewport(benchmark::State &state)
{
    const qsizetype count = state.range(0);
    const bool selectionInView = state.range(1) != 0;
    // Declared before the scroll area so that it outlives the graph, which keeps being asked to
    // draw from it.
    SyntheticHistory history(count);
    QVTHiLoCloseGraphScrollArea area;
    auto *graph = new QVTHiLoCloseGraph;
    area.setWidget(graph);
    graph->installRuler();
    area.resize(800 + 40 + 2 * area.frameWidth(), 320);
    graph->setDataSource(&history);
    graph->reloadData();
    // The area must be shown and its pending events handled before scrolling: a hidden widget has
    // an empty visible region, and the check below would fail.
    area.show();
    QApplication::processEvents();

    // The middle of the history in view; the selection in it or far away.
    const int left = int(10 * (count / 2));
    area.horizontalScrollBar()->setValue(left);
    // A price takes 10 pixels, so 80 fit in the view and count / 2 + 40 is at its middle: for
    // 2,000 prices the view starts at x = 10000 and price 1040 at 10400. Index 0 is far to the
    // left.
    graph->setSelectedIndex(selectionInView ? count / 2 + 40 : 0);
    // Set again in case selecting a price moved the view, so both variants paint the same region.
    area.horizontalScrollBar()->setValue(left);
    QApplication::processEvents();
    const QRect viewport(left, 0, 800, graph->height());
    // No return is needed: once the state is skipped, the loop below runs no iterations.
    if (graph->visibleRegion().boundingRect() != viewport)
        state.SkipWithError("the viewport is not where it should be");

    QImage image(viewport.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Paints directly, without waiting for a paint event. DrawChildren alone leaves out the
        // window background, and the region's top left corner lands at the image's origin.
        graph->render(&image, QPoint(), QRegion(viewport), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["prices"] = double(count);
}
// Six runs, three lengths by two selections. The order of the lists must match range(0) and
// range(1); ArgNames just labels them.
BENCHMARK(BM_PaintViewport)
    ->ArgsProduct({{2000, 20000, 100000}, {0, 1}})
    ->ArgNames({"prices", "selectionInView"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, which is when Qt reads it, and whatever the
    // environment says, so no display is needed.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
