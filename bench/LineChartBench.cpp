// A line chart of five lines of 7,300 daily points (twenty years) drawn
// whole into an 900 x 500 image as its view paints it, indicator and
// detail boxes included, beside gnuplot drawing the same points as step
// lines into a PNG of the same size (pngcairo), started by QProcess.

#include "QVTReportLineChart.h"
#include "QVTReportLineChartGeometry.h"
#include "QVTReportLineChartIndicator.h"
#include "QVTReportLineChartPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kLines = 5;
constexpr int kPoints = 7300;
constexpr int kWidth = 900;
constexpr int kHeight = 500;

// The series is computed whole in the constructor and the callbacks mostly look it up, so the
// drawing time holds little work of the source's own. Nothing is random: each instance has the
// same points, which lets the gnuplot run draw the same data.
class Balances final : public QVTReportLineChartDataSource
{
public:
    Balances()
    {
        for (int line = 0; line < kLines; ++line) {
            double balance = 1000.0 * (line + 1);
            std::vector<QVTReportLineChartValue> values;
            values.reserve(kPoints);
            for (int day = 0; day < kPoints; ++day) {
                balance += std::sin(day * 0.05 + line) * 40 + (day % 30 == 0 ? 150 : -4);
                values.push_back({balance - 15, balance + 15, balance});
                low = std::min(low, balance - 15);
                high = std::max(high, balance + 15);
            }
            lines.push_back(std::move(values));
        }
    }

    std::vector<std::vector<QVTReportLineChartValue>> lines;
    // Both limits start at 0 and only widen, so the axis range takes in zero as well as the bands
    // of all five lines.
    double low = 0;
    double high = 0;

    QString reportLineChartTitle(QVTReportLineChart &) override { return QStringLiteral("Balances"); }
    quint64 reportLineChartLineCount(QVTReportLineChart &) override { return kLines; }
    quint64 reportLineChartPointCount(QVTReportLineChart &) override { return kPoints; }
    std::optional<QVTReportLineChartValue> reportLineChartValueForLine(QVTReportLineChart &, quint64 line,
                                                                       quint64 point) override
    {
        // No range check: line and point must stay below the two counts reported above.
        return lines[line][point];
    }
    QVTReportAxis reportLineChartAxisWithRequestedStepCount(QVTReportLineChart &, quint64 steps) override
    {
        return QVTReportAxis(low, high, steps);
    }
    QString reportLineChartLegendTitleForLine(QVTReportLineChart &, quint64 line) override
    {
        return QStringLiteral("Account %1").arg(line + 1);
    }
    QColor reportLineChartColorForLine(QVTReportLineChart &, quint64 line) override
    {
        // Hues 0, 70, 140, 210 and 280. A sixth line would get 350, and a seventh would pass the
        // hue limit of 359.
        return QColor::fromHsv(int(line) * 70, 200, 200);
    }
    QStringList reportLineChartDetailsForLine(QVTReportLineChart &, quint64, quint64, quint64) override
    {
        return {QStringLiteral("Balance"), QStringLiteral("$12,345.67")};
    }
    QList<quint64> horizontalAxisLabelPointsForReportLineChart(QVTReportLineChart &) override
    {
        QList<quint64> points;
        // One label for each 365 points, leap days ignored: 0, 365 and so on to 6935, which makes
        // twenty labels, from 2006 to 2025.
        for (quint64 p = 0; p < kPoints; p += 365)
            points.append(p);
        return points;
    }
    QString reportLineChartHorizontalAxisLabelForPoint(QVTReportLineChart &, quint64 point) override
    {
        return QString::number(2006 + point / 365);
    }
    bool respondsToInitialDetailPoint() const override { return true; }
    quint64 initialDetailPointForReportLineChart(QVTReportLineChart &) override { return kPoints / 2; }
};

void BM_LineChartDraw(benchmark::State &state)
{
    // Declared before the chart, which is handed a plain pointer to it, so the source is destroyed
    // after the chart.
    Balances source;
    QVTReportLineChart chart(QStringLiteral("line_graph"));
    chart.setDataSource(&source);
    // Layout and geometry are worked out once, outside the loop, which leaves the painting alone
    // to be timed. The geometry and the image both take their size from this piece and so agree.
    const auto piece = chart.layoutInfoForSize(QSizeF(kWidth, kHeight), 1000);
    const QVTReportLineChartGeometry geometry(chart, piece->size());
    QVTReportLineChartIndicator indicator;
    QImage image(piece->size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Starts each drawing from a blank page; otherwise partly transparent edges would build up
        // from one iteration to the next. The fill is part of the time.
        image.fill(Qt::white);
        // Scoped to the iteration, so it has finished with the image before the next fill.
        QPainter painter(&image);
        QVTReportLineChartPainter::draw(painter, chart, geometry, &indicator);
    }
}
BENCHMARK(BM_LineChartDraw)->Unit(benchmark::kMillisecond);

// Wall time of the whole gnuplot run: its processor time is in another process.
void BM_GnuplotSameLines(benchmark::State &state)
{
    const QString gnuplot = QStandardPaths::findExecutable(QStringLiteral("gnuplot"));
    if (gnuplot.isEmpty()) {
        state.SkipWithError("gnuplot is not installed (scripts/install-deps.sh)");
        return;
    }
    Balances source;
    QTemporaryDir dir;
    QFile data(dir.filePath(QStringLiteral("lines.dat")));
    data.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the stream buffers its text and flushes it on destruction,
        // which has to happen before the file is closed.
        QTextStream out(&data);
        for (int day = 0; day < kPoints; ++day) {
            // Column 1 is the day and columns 2 to 6 are the lines, which is why the script below
            // plots column line + 2.
            out << day;
            for (int line = 0; line < kLines; ++line)
                out << ' ' << source.lines[line][day].value;
            out << '\n';
        }
    }
    data.close();
    QString script = QStringLiteral("set terminal pngcairo size %1,%2\nset output '%3'\nplot ")
                         .arg(kWidth)
                         .arg(kHeight)
                         .arg(dir.filePath(QStringLiteral("lines.png")));
    for (int line = 0; line < kLines; ++line)
        script += QStringLiteral("%1'%2' using 1:%3 with steps title 'Account %4'")
                      .arg(line ? QStringLiteral(", ") : QString(), data.fileName())
                      .arg(line + 2)
                      .arg(line + 1);
    script += QLatin1Char('\n');
    for (auto _ : state) {
        // A process for each iteration, so gnuplot's start, its reading of the data file and its
        // exit all count.
        QProcess process;
        process.start(gnuplot, {});
        process.write(script.toUtf8());
        // Ends gnuplot's input, which is its sign to quit once the script is done. With the
        // channel left open it would wait for more commands until the timeout below.
        process.closeWriteChannel();
        // The wait comes first, since the exit code means something only once the process has
        // ended.
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("gnuplot failed");
            return;
        }
    }
}
BENCHMARK(BM_GnuplotSameLines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Set before the application is constructed, and whatever the environment says, so no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows; whatever is left is a mistyped option, and the run
    // stops before measuring.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
