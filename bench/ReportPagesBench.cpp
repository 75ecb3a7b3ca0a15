// Report tables over pages: 100,000 rows paged, a 100-page PDF written, and
// 100,000 rows copied as tab-separated text.
#include "QVTMultiPageGeometry.h"
#include "QVTReportCoordinator.h"
#include "QVTReportLayout.h"
#include "QVTReportPagePainter.h"
#include "QVTReportPaginator.h"
#include "QVTReportTable.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A transaction list's shape: date, payee, category, amount; the texts
// made once, as a data class holds its rows.
class ListSource : public QVTReportTableDataSource
{
public:
    // The cells are built here, so the data source methods mostly look values up instead of
    // formatting text while a benchmark is timed.
    explicit ListSource(quint64 rows)
    {
        m_cells.reserve(rows * 4);
        for (quint64 row = 0; row < rows; ++row) {
            // The four pushes of a row must stay in column order, since reads find a cell by its
            // position alone. Row 13 gives "2/14/2023": 13 % 12 + 1, 13 % 28 + 1 and 13 % 20 + 10.
            m_cells.push_back(QStringLiteral("%1/%2/20%3").arg(row % 12 + 1).arg(row % 28 + 1).arg(row % 20 + 10));
            m_cells.push_back(QStringLiteral("Payee number %1").arg(row % 700));
            m_cells.push_back(QStringLiteral("Household:Groceries %1").arg(row % 40));
            // The part after the point is padded to two digits, so row 7 gives "7.07" and row 5123
            // gives "123.23".
            m_cells.push_back(QStringLiteral("%1.%2").arg(row % 5000).arg(row % 100, 2, 10, QLatin1Char('0')));
        }
        m_rows = rows;
    }

    QString titleForReportTable(QVTReportTable &) override { return QStringLiteral("Transactions"); }
    quint64 numberOfRowsInReportTable(QVTReportTable &) override { return m_rows; }
    quint64 numberOfColumnsInReportTable(QVTReportTable &) override { return 4; }
    double reportTableWidthOfColumn(QVTReportTable &, quint64 column, double) override
    {
        return column == 0 ? 80 : column == 3 ? 90 : 0.5;
    }
    QString reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row) override
    {
        // Row 2, column 3 reads index 11. Nothing checks the range here, so callers must keep row
        // below m_rows and column below 4.
        return m_cells[row * 4 + column];
    }
    QString reportTableHeaderValueForColumn(QVTReportTable &, quint64 column) override
    {
        static const QString headers[] = {QStringLiteral("Date"), QStringLiteral("Payee"), QStringLiteral("Category"),
                                          QStringLiteral("Amount")};
        return headers[column];
    }
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64, quint64 row) override
    {
        // Odd rows get a tint; even rows, the first included, answer an invalid QColor, which
        // carries no colour.
        return row % 2 ? QColor(240, 244, 250) : QColor();
    }
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64) override
    {
        return column == 3 ? QVTTextAlignment::Right : QVTTextAlignment::Left;
    }

private:
    std::vector<QString> m_cells;
    quint64 m_rows = 0;
};

// Hands the coordinator tables that all read the one ListSource held here, whatever object id is
// asked for; the id only becomes the table's own.
class ListReport : public QVTReportCoordinatorDataSource
{
public:
    explicit ListReport(quint64 rows) : source(rows) {}
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override {}
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override
    {
        // The rows exist since construction, so the load is complete at once and the loader is
        // never called back.
        return true;
    }
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &,
                                                                           const QString &id) override
    {
        auto table = std::make_shared<QVTReportTable>(id);
        // The table is given the address of a member, not a copy, so this object must outlive the
        // tables it makes.
        table->setDataSource(&source);
        return table;
    }
    ListSource source;
};

struct PagedList
{
    explicit PagedList(quint64 rows) : report(std::make_shared<ListReport>(rows))
    {
        coordinator.setRootReportLayout(
            QVTReportLayout::reportLayoutWithData("<report_layout><region object_id=\"transactions\">"
                                                  "<param name=\"width\" number=\"1\"/>"
                                                  "<param name=\"repeatable\" bool=\"yes\"/></region></report_layout>"),
            report);
    }
    // Declared before the coordinator, so it is destroyed after it and the rows last as long as
    // the coordinator does.
    std::shared_ptr<ListReport> report;
    QVTReportCoordinator coordinator;
    // Margins are in points: 36 on each side of a 612 by 792 Letter page leaves 540 by 720 for
    // content.
    QVTMultiPageGeometry geometry{QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                              QMarginsF(36, 36, 36, 36), QPageLayout::Point)};
};

void BM_HundredThousandRowsPaged(benchmark::State &state)
{
    // Built before the loop, so making the 400,000 cell strings is not timed.
    PagedList list(100'000);
    qsizetype pages = 0;
    for (auto _ : state) {
        const QVTReportPaginator::Result result = QVTReportPaginator::layoutReport(list.coordinator, list.geometry);
        pages = result.pageCount;
        benchmark::DoNotOptimize(result.pieces.data());
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_HundredThousandRowsPaged)->Unit(benchmark::kMillisecond);

void BM_HundredPagePDF(benchmark::State &state)
{
    // 34 rows a page on Letter with half-inch margins.
    PagedList list(3'400);
    // Laid out once outside the loop: only the writing is timed, and 3,400 rows at 34 a page make
    // the 100 pages.
    const QVTReportPaginator::Result result = QVTReportPaginator::layoutReport(list.coordinator, list.geometry);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    int written = 0;
    for (auto _ : state) {
        mirvo::Error error;
        written = qvtWriteReportPDF(path, list.geometry, result, &list.coordinator, &error);
        // SkipWithError does not leave the loop body; it makes the loop stop at its next check.
        if (written < 0)
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["pages"] = double(written);
}
BENCHMARK(BM_HundredPagePDF)->Unit(benchmark::kMillisecond);

void BM_CopyHundredThousandRows(benchmark::State &state)
{
    PagedList list(100'000);
    QVTReportTable table(QStringLiteral("transactions"));
    // Only the rows of the list are used here; the table reads them directly, with no coordinator
    // or paging involved.
    table.setDataSource(&list.report->source);
    qsizetype length = 0;
    for (auto _ : state) {
        const QString text = table.tabularText();
        length = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    // Counts UTF-16 units, as QString::size() does, not bytes.
    state.counters["chars"] = double(length);
}
BENCHMARK(BM_CopyHundredThousandRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin when constructed;
    // "offscreen" lets the run work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
