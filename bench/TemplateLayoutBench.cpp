// The template list's geometry as a row, header or editor asks for it: a full
// layout after a change, a cached frame, a row's strokes and text places,
// the header's draw plan and a hit test. Goal: a layout under 1 µs.
#include "QVTTransactionTemplateCellGeometry.h"
#include "QVTTransactionTemplateEditorLayoutHelper.h"
#include "QVTTransactionTemplateTableHeaderViewCell.h"

#include <QRectF>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using TemplateHelper = QVTTransactionTemplateEditorLayoutHelper;

// The editor as the list opens it over a row.
TemplateHelper editorHelper(bool icons)
{
    TemplateHelper helper = TemplateHelper::withoutUserDefaults();
    helper.setEditorWidth(600);
    helper.setOffset(QPointF(0, 1));
    helper.setShowTransactionIcons(icons);
    helper.setShowEditingControlls(true);
    helper.setShowDetails(true);
    return helper;
}

// Every frame recomputed: what the first getter after a resize pays.
void Layout(benchmark::State &state)
{
    const TemplateHelper helper = editorHelper(state.range(0) != 0);
    for (auto _ : state) {
        helper.layout();
        benchmark::DoNotOptimize(helper.lineItemTableFrame());
    }
}
BENCHMARK(Layout)->Arg(1)->Arg(0);

// A width change followed by one getter: the stale path through the setter.
void ResizeThenFrame(benchmark::State &state)
{
    TemplateHelper helper = editorHelper(true);
    double width = 600;
    for (auto _ : state) {
        width = width == 600 ? 601 : 600;
        helper.setEditorWidth(width);
        benchmark::DoNotOptimize(helper.payeeFrame());
    }
}
BENCHMARK(ResizeThenFrame);

// What a row cell asks per field once the layout is current.
void CachedFrame(benchmark::State &state)
{
    const TemplateHelper helper = editorHelper(true);
    helper.layout();
    for (auto _ : state)
        benchmark::DoNotOptimize(helper.memoFrame());
}
BENCHMARK(CachedFrame);

// One row's ruling and text places, rows further down the table each time.
void RowStrokesAndTexts(benchmark::State &state)
{
    TemplateHelper helper = editorHelper(true);
    helper.setOffset(QPointF(0, 0));
    double y = 0;
    for (auto _ : state) {
        y = y > 48 * 1000 ? 0 : y + 48;
        const QRectF row(0, y, 600, 48);
        benchmark::DoNotOptimize(QVTTransactionTemplateCellGeometry::wireFrameStrokes(helper, row));
        benchmark::DoNotOptimize(QVTTransactionTemplateCellGeometry::textPlaces(helper, row));
    }
}
BENCHMARK(RowStrokesAndTexts);

void HeaderDrawPlan(benchmark::State &state)
{
    QVTTransactionTemplateTableHeaderViewCell cell;
    auto helper = std::make_shared<TemplateHelper>(editorHelper(true));
    helper->setOffset(QPointF(0, 0));
    cell.setLayoutHelper(helper);
    cell.setSortField(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(cell.drawPlan(QRectF(0, 0, 600, 33)));
}
BENCHMARK(HeaderDrawPlan);

// The worst hit: the account label, after every lower field was tried.
void HeaderFieldForPoint(benchmark::State &state)
{
    QVTTransactionTemplateTableHeaderViewCell cell;
    auto helper = std::make_shared<TemplateHelper>(editorHelper(true));
    helper->setOffset(QPointF(0, 0));
    cell.setLayoutHelper(helper);
    cell.drawPlan(QRectF(0, 0, 600, 33));
    for (auto _ : state)
        benchmark::DoNotOptimize(cell.fieldForPoint(QPointF(550, 25), QRectF(0, 0, 600, 33)));
}
BENCHMARK(HeaderFieldForPoint);

} // namespace

BENCHMARK_MAIN();
