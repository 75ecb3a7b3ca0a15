// The register's geometry as a row or header paint asks for it: a full
// layout after a change, a cached frame, a row's grid strokes, the header's
// draw plan and a hit test. Goal: a layout under 2 µs.
#include "QVTRegisterGridLines.h"
#include "QVTTransactionEditorLayoutHelper.h"
#include "QVTTransactionTableHeaderCell.h"

#include <QRectF>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Helper = QVTTransactionEditorLayoutHelper;

Helper configured(int style)
{
    Helper helper = Helper::withoutUserDefaults();
    helper.setEditorWidth(800);
    helper.setEditorLayoutStyle(style);
    helper.setShowRunningBalance(true);
    helper.setShowDetails(true);
    helper.setLineItemTableExtraHeight(100);
    return helper;
}

// Every frame recomputed: what the first getter after a resize pays.
void Layout(benchmark::State &state)
{
    const Helper helper = configured(int(state.range(0)));
    for (auto _ : state) {
        helper.layout();
        benchmark::DoNotOptimize(helper.lineItemTableFrame());
    }
}
BENCHMARK(Layout)->Arg(0)->Arg(2);

// A width change followed by one getter: the stale path through the setter.
void ResizeThenFrame(benchmark::State &state)
{
    Helper helper = configured(0);
    double width = 800;
    for (auto _ : state) {
        width = width == 800 ? 801 : 800;
        helper.setEditorWidth(width);
        benchmark::DoNotOptimize(helper.payeeFrame());
    }
}
BENCHMARK(ResizeThenFrame);

// What a row cell asks per field once the layout is current.
void CachedFrame(benchmark::State &state)
{
    const Helper helper = configured(0);
    helper.layout();
    for (auto _ : state)
        benchmark::DoNotOptimize(helper.memoFrame());
}
BENCHMARK(CachedFrame);

void RowGridStrokes(benchmark::State &state)
{
    const Helper helper = configured(int(state.range(0)));
    double y = 0;
    for (auto _ : state) {
        y = y > 48 * 1000 ? 0 : y + 48;
        benchmark::DoNotOptimize(QVTRegisterGridLines::wireFrameStrokes(helper, QRectF(0, y, 800, 48)));
    }
}
BENCHMARK(RowGridStrokes)->Arg(0)->Arg(2);

void HeaderDrawPlan(benchmark::State &state)
{
    QVTTransactionTableHeaderCell cell;
    cell.setLayoutHelper(std::make_shared<Helper>(configured(int(state.range(0)))));
    cell.setSortField(5);
    for (auto _ : state)
        benchmark::DoNotOptimize(cell.drawPlan(QRectF(0, 0, 800, 33)));
}
BENCHMARK(HeaderDrawPlan)->Arg(0)->Arg(2);

// The worst hit: row 2's filler, after every lower field was tried.
void HeaderFieldForPoint(benchmark::State &state)
{
    QVTTransactionTableHeaderCell cell;
    cell.setLayoutHelper(std::make_shared<Helper>(configured(0)));
    cell.drawPlan(QRectF(0, 0, 800, 33));
    for (auto _ : state)
        benchmark::DoNotOptimize(cell.fieldForPoint(QPointF(750, 25), QRectF(0, 0, 800, 33)));
}
BENCHMARK(HeaderFieldForPoint);

} // namespace

BENCHMARK_MAIN();
