// The cover flow over the household book's busiest account (60,000 line
// items): the refill after a change of the register, which asks the cards
// again and the graph for every running balance, and one step of the
// selection painted. Goals: a refill under 100 ms, a step under 16 ms (a
// frame).
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTCoverFlowController.h"
#include "QVTCoverFlowView.h"
#include "QVTLineItemPrefetch.h"
#include "QVTTransactionCoverFlowViewController.h"
#include "QVTXYGraphContainerView.h"

#include <QApplication>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

// The aspect as the account view shows it: a window of 900 by 560 points.
struct ShownCoverFlow
{
    QWidget window;
    QVTTransactionCoverFlowViewController coverFlow;

    ShownCoverFlow()
    {
        const BenchRegister &r = sharedBusyRegister();
        coverFlow.setRepresentedObject(r.package.get());
        coverFlow.setPrimaryAccount(r.account);
        coverFlow.setVisibleLineItems(r.lineItems);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(coverFlow.view());
        window.resize(900, 560);
        window.show();
        QApplication::processEvents();
    }
};

void BM_CoverFlowRefill(benchmark::State &state)
{
    ShownCoverFlow shown;
    const QList<QVTLineItem *> &rows = sharedBusyRegister().lineItems;
    shown.coverFlow.selectLineItems({rows.at(rows.size() / 2)});
    const bool painted = state.range(0) != 0;
    for (auto _ : state) {
        shown.coverFlow.setVisibleLineItems(rows);
        if (painted)
            shown.window.grab();
    }
    state.counters["points"] = double(shown.coverFlow.graphView()->graph().mainLayerHelper().dataSets.front()->values.size());
}
// 0: the cards and the graph asked again; 1: and the window painted.
BENCHMARK(BM_CoverFlowRefill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CoverFlowStepPainted(benchmark::State &state)
{
    ShownCoverFlow shown;
    QVTCoverFlowController *strip = shown.coverFlow.coverFlowController();
    qsizetype step = 1;
    for (auto _ : state) {
        // Forwards and back through fresh cards: each step asks a new one.
        if (strip->selectedCoverIndex() + step >= strip->totalDesktopImages() || strip->selectedCoverIndex() + step < 0)
            step = -step;
        strip->moveSelection(step);
        shown.coverFlow.coverFlowView()->repaint();
    }
}
BENCHMARK(BM_CoverFlowStepPainted)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBookBenchmarks<QApplication>(
        argc, argv, [] { QVTLineItemPrefetch::prefetchTransactionsWithLineItems(sharedBusyRegister().lineItems); });
}
