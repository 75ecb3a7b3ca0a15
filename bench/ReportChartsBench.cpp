// Bar charts of a report drawn: 240 bars (twenty years by month) of 12
// stacked items each, with grid, net line, slanted month labels, title and
// legend, into an image of a wide report region at scale 1.
#include "QVTReportBarChart.h"
#include "QVTReportBarChartGeometry.h"
#include "QVTReportBarChartPainter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

constexpr quint64 kGroups = 240;
constexpr quint64 kItems = 12;

class TwentyYearsOfMonths : public QVTReportBarChartDataSource
{
public:
    QString reportBarChartTitle(QVTReportBarChart &) override { return QStringLiteral("Net Worth by Month"); }
    quint64 reportBarChartItemCount(QVTReportBarChart &) override { return kItems; }
    quint64 reportBarChartGroupCount(QVTReportBarChart &) override { return kGroups; }
    double reportBarChartValueForItem(QVTReportBarChart &, quint64 item, quint64 group) override
    {
        // Assets grow, the last four items are debts paid down.
        const double size = 1000.0 * double(item + 1) + 40.0 * double(group) + 300 * std::sin(double(group + item));
        return item < 8 ? size : -size / 3;
    }
    QVTReportAxis reportBarChartAxisWithRequestedStepCount(QVTReportBarChart &, quint64 steps) override
    {
        return QVTReportAxis(-60000, 200000, steps);
    }
    QString reportBarChartLegendTitleForItem(QVTReportBarChart &, quint64 item) override
    {
        return QStringLiteral("Account %1").arg(item + 1);
    }
    QString reportBarChartLabelForGroup(QVTReportBarChart &, quint64 group) override
    {
        return QStringLiteral("%1/%2").arg(group % 12 + 1).arg(2005 + group / 12);
    }
    QColor reportBarChartColorForItem(QVTReportBarChart &, quint64 item) override
    {
        return QColor::fromHsv(int(item * 30), 150, 220);
    }
};

struct Chart
{
    Chart() { chart.setDataSource(&source); }
    TwentyYearsOfMonths source;
    QVTReportBarChart chart{QStringLiteral("bar_chart")};
};

const QSizeF kSize(1400, 400);

// What a view repaints: the laid-out chart drawn again.
void BM_BarChart240x12Drawn(benchmark::State &state)
{
    Chart bars;
    const QVTReportBarChartGeometry geometry(bars.chart, kSize);
    QImage image(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        drawReportBarChart(painter, geometry, {3, 100, QVTReportBarChartSelection::ItemInEveryGroup});
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BarChart240x12Drawn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A chart laid out from its data source (values, labels measured) and drawn.
void BM_BarChart240x12LaidOutAndDrawn(benchmark::State &state)
{
    QImage image(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Chart bars;
        const QVTReportBarChartGeometry geometry(bars.chart, kSize);
        image.fill(Qt::white);
        QPainter painter(&image);
        drawReportBarChart(painter, geometry, {});
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BarChart240x12LaidOutAndDrawn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
