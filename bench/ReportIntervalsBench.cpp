// Report intervals and report text: dividing periods into columns, labelling
// them, and flowing a long text through the pieces of its pages.
#include "QVTReportText.h"
#include "reports/QVTReportUtilities.h"

#include "calendar/Calendar.h"
#include "locale/Locale.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTextLayout>
#include <QTimeZone>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRanges = 10'000;

struct Range
{
    QDateTime start, end;
};

// Starts over three decades, lengths from a day to eight years.
std::vector<Range> ranges(const mirvo::Calendar &calendar)
{
    std::vector<Range> result;
    result.reserve(kRanges);
    mirvo::DateComponents first;
    first.year = 2000;
    first.month = 1;
    first.day = 1;
    const QDateTime origin = calendar.dateFromComponents(first);
    for (int index = 0; index < kRanges; ++index) {
        const QDateTime start = origin.addDays((index * 37) % 10'000);
        result.push_back({start, start.addDays(1 + (index * 613) % 3'000)});
    }
    return result;
}

void divide(const mirvo::Calendar &calendar, const std::vector<Range> &all)
{
    for (const Range &range : all)
        benchmark::DoNotOptimize(QVTReportUtilities::startDate(range.start, range.end, calendar));
}

void label(const mirvo::Calendar &calendar, const std::vector<Range> &all)
{
    static const QVTFCalendarIntervalType types[] = {QVTFCalendarIntervalWeek, QVTFCalendarIntervalMonth,
                                                     QVTFCalendarIntervalQuarter, QVTFCalendarIntervalYear,
                                                     QVTFCalendarIntervalDay};
    int index = 0;
    for (const Range &range : all)
        benchmark::DoNotOptimize(QVTReportUtilities::displayLabelForDate(range.start, types[index++ % 5], calendar));
}

void BM_TenThousandDivisionsAndLabels(benchmark::State &state)
{
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
    const mirvo::Calendar calendar;
    const std::vector<Range> all = ranges(calendar);
    for (auto _ : state) {
        divide(calendar, all);
        label(calendar, all);
    }
}
BENCHMARK(BM_TenThousandDivisionsAndLabels)->Unit(benchmark::kMillisecond);

void BM_TenThousandDivisions(benchmark::State &state)
{
    const mirvo::Calendar calendar;
    const std::vector<Range> all = ranges(calendar);
    for (auto _ : state)
        divide(calendar, all);
}
BENCHMARK(BM_TenThousandDivisions)->Unit(benchmark::kMillisecond);

// The same ranges in a zone with daylight saving: those that cross a change
// are divided by the calendar's own arithmetic.
void BM_TenThousandDivisionsInBerlin(benchmark::State &state)
{
    const mirvo::Calendar calendar(QTimeZone("Europe/Berlin"), 2);
    const std::vector<Range> all = ranges(calendar);
    for (auto _ : state)
        divide(calendar, all);
}
BENCHMARK(BM_TenThousandDivisionsInBerlin)->Unit(benchmark::kMillisecond);

void BM_TenThousandLabels(benchmark::State &state)
{
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
    const mirvo::Calendar calendar;
    const std::vector<Range> all = ranges(calendar);
    for (auto _ : state)
        label(calendar, all);
}
BENCHMARK(BM_TenThousandLabels)->Unit(benchmark::kMillisecond);

QStringList transactionLines()
{
    QStringList lines;
    for (int index = 0; index < 10'000; ++index)
        lines.append(QStringLiteral("%1/12  Grocery Market #%2  Food:Groceries  -%3.25")
                         .arg(index % 12 + 1)
                         .arg(index)
                         .arg(index % 300));
    return lines;
}

// The lines in the face a report paragraph uses on Debian.
void fill(QVTReportText &text)
{
    const QString all = transactionLines().join(QLatin1Char('\n'));
    QTextCharFormat format;
    format.setFont(QFont(QStringLiteral("DejaVu Sans")));
    text.textStorage().setAttributedString({all, {{0, int(all.size()), format}}, {}});
}

// 10,000 lines of a transaction-list-like text, laid out from scratch into
// 200 pieces of 50 lines each, as a paged view does on a fresh layout pass.
void BM_TenThousandLinesIntoTwoHundredPieces(benchmark::State &state)
{
    QVTReportText text(QStringLiteral("report_text"));
    fill(text);
    const qreal lineHeight = text.layoutInfoForSize({600, 1e9}, 0)->size().height() / 10'000;
    int pieces = 0;
    for (auto _ : state) {
        text.invalidateLayout();
        pieces = 0;
        while (text.layoutInfoForSize({600, 50 * lineHeight}, lineHeight / 2))
            ++pieces;
    }
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_TenThousandLinesIntoTwoHundredPieces)->Unit(benchmark::kMillisecond);

// The same 10,000 lines, each broken by Qt's text engine alone: the floor of
// any layout on it, since every line must be shaped once.
void BM_TenThousandLinesShapedByQtAlone(benchmark::State &state)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    const QStringList lines = transactionLines();
    for (auto _ : state) {
        qreal height = 0;
        for (const QString &line : lines) {
            QTextLayout layout(line, font);
            layout.beginLayout();
            QTextLine textLine = layout.createLine();
            textLine.setLineWidth(600);
            height += textLine.height();
            layout.endLayout();
        }
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_TenThousandLinesShapedByQtAlone)->Unit(benchmark::kMillisecond);

// Placing already broken lines: all 200 pieces given back and laid out
// again, as when a page setup change moves every page break.
void BM_TenThousandBrokenLinesIntoTwoHundredPieces(benchmark::State &state)
{
    QVTReportText text(QStringLiteral("report_text"));
    fill(text);
    const qreal lineHeight = text.layoutInfoForSize({600, 1e9}, 0)->size().height() / 10'000;
    text.invalidateLayout();
    std::vector<std::shared_ptr<QVTReportLayoutInfo>> pieces;
    while (auto piece = text.layoutInfoForSize({600, 50 * lineHeight}, lineHeight / 2))
        pieces.push_back(std::move(piece));
    for (auto _ : state) {
        while (!pieces.empty()) {
            text.removeLayoutWithInfo(*pieces.back());
            pieces.pop_back();
        }
        while (auto piece = text.layoutInfoForSize({600, 50 * lineHeight}, lineHeight / 2))
            pieces.push_back(std::move(piece));
    }
    state.counters["pieces"] = double(pieces.size());
}
BENCHMARK(BM_TenThousandBrokenLinesIntoTwoHundredPieces)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("mirvo.debug=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
