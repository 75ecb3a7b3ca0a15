// Import sheets: the CSV column set-up shown with a large file, from its
// rows to the first painted table.
#include "csvsetup/QVTImportCSVSetupTableViewController.h"
#include "csvsetup/QVTImportCSVSetupWindowController.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

// Times how long the CSV column set-up takes to appear. The rows are generated once; each run then
// makes a new window, hands it the rows, and shows and paints it. Hiding it is left out of the
// time. A QApplication must exist before the first window, so main sets the platform, makes the
// application and only then starts the benchmarks.
QList<QStringList> csvSheetRows(int rows, int columns)
{
    QList<QStringList> table;
    table.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QStringList fields;
        fields.reserve(columns);
        // The first column is a date, the second a payee, and the others are numbers with the
        // column as their decimals: row 5, column 3 holds 5.03.
        for (int column = 0; column < columns; ++column)
            fields.append(column == 0   ? QStringLiteral("%1/%2/2025").arg(1 + row % 12).arg(1 + row % 28)
                          : column == 1 ? QStringLiteral("Payee %1").arg(row % 500)
                                        : QStringLiteral("%1.%2").arg(row % 900).arg(column, 2, 10, QLatin1Char('0')));
        table.append(fields);
    }
    return table;
}

// Made, filled, shown and painted once: what the person waits for.
void BM_CSVSetupSheetShown(benchmark::State &state)
{
    const QList<QStringList> rows = csvSheetRows(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QVTImportCSVSetupWindowController sheet;
        sheet.showStrings(rows);
        sheet.show();
        // repaint draws at once, where update would only queue the painting for a later turn of
        // the event loop and leave it unmeasured.
        sheet.repaint();
        // The cells are drawn on the viewport, a widget of its own inside the table view, so it is
        // painted explicitly too.
        sheet.tableViewController()->tableView()->viewport()->repaint();
        benchmark::DoNotOptimize(sheet.tableViewController()->tableColumnTypes());
        state.PauseTiming();
        sheet.hide();
        // Clears the events left by showing and hiding, so that they do not run in the next
        // measured span.
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_CSVSetupSheetShown)->Args({10000, 12})->Args({1000, 12})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when the QApplication is constructed, so this has to come first. A
    // platform already set is respected; an empty value counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Qt and the library have each taken their own arguments out by now, so whatever is left is a
    // mistake and ends the program.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
