// The register table over the household book's busiest account (60,000
// line items): the refill and sort that follow a bracket of line-item
// edits, selecting a row, which places the editor over it, and the first
// paint of a viewport of rows whose pictures are scanned PDF receipts.
// Goals: refill and sort under 100 ms, a selection under 5 ms, that first
// paint under 16 ms (a frame).
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTImageCache.h"
#include "QVTLineItemPrefetch.h"
#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewCell.h"
#include "QVTTransactionTableViewController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionFileAttachment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The table as the account view has it: a window of 900 by 600 points.
struct ShownTable
{
    QWidget window;
    QVTTransactionTableViewController table;

    explicit ShownTable(int sortOrder)
    {
        const BenchRegister &r = sharedBusyRegister();
        table.setPrimaryAccount(r.account);
        table.setVisibleLineItems(r.lineItems);
        table.sortBy(sortOrder, true);
        window.resize(900, 600);
        table.view()->setParent(&window);
        table.view()->setGeometry(window.rect());
        window.show();
        QApplication::processEvents();
    }
};

void BM_RefillAndSort(benchmark::State &state)
{
    ShownTable shown(int(state.range(0)));
    const QList<QVTLineItem *> &rows = sharedBusyRegister().lineItems;
    shown.table.selectLineItems({rows.at(rows.size() / 2)});
    for (auto _ : state)
        shown.table.setVisibleLineItems(rows);
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_RefillAndSort)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SelectRowAndPlaceEditor(benchmark::State &state)
{
    ShownTable shown(0);
    const QList<QVTLineItem *> &rows = sharedBusyRegister().lineItems;
    qsizetype next = 0;
    for (auto _ : state) {
        // Rows far apart, so that each selection scrolls.
        next = (next + 7919) % rows.size();
        shown.table.selectLineItems({rows.at(next)});
        benchmark::DoNotOptimize(shown.table.editingRow());
    }
}
BENCHMARK(BM_SelectRowAndPlaceEditor)->Unit(benchmark::kMillisecond)->Iterations(200);

// A receipt scanned to PDF: one page-sized photograph (A4 at 200 dpi), the
// slowest kind of first page to render.
QString writeScannedReceipt(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QImage scan(1654, 2339, QImage::Format_RGB32);
    for (int y = 0; y < scan.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(scan.scanLine(y));
        for (int x = 0; x < scan.width(); ++x)
            line[x] = qRgb(230 + (x * 7 + y * 13) % 25, 228 + (x * 3 + y) % 27, 220 + (x + y * 5) % 30);
    }
    painter.drawImage(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()), scan);
    return path;
}

// The rows the table shows, each with a scanned receipt attached as its
// picture. Each round gives them new files, so that every paint it
// measures is the first of its pictures. The attachments are the book's
// only in this program: nothing is saved, and the files go at the end.
class ReceiptRows
{
public:
    explicit ReceiptRows(ShownTable &shown)
    {
        writeScannedReceipt(m_dir.filePath(QStringLiteral("scan.pdf")));
        QVTTransactionTableView *view = shown.table.lineItemTableView();
        const int first = view->rowAt(0);
        const int last = view->rowAt(view->viewport()->height() - 1);
        for (int row = first; row >= 0 && row <= last; ++row)
            m_rows.append(shown.table.lineItemForTableRow(row));
    }
    ~ReceiptRows()
    {
        for (QVTLineItem *row : m_rows)
            row->transaction()->transactionFileAttachmentCreate(true)->setUseAsDisplayImage(false);
        for (const QString &file : m_files)
            QFile::remove(file);
    }

    qsizetype count() const { return m_rows.size(); }

    // New receipt files for every row.
    void attachNewReceipts()
    {
        QVTAccountsPackage *package = sharedBusyRegister().package.get();
        const QString group = QString::fromLatin1(kQVTTransactionAttachmentsGroup);
        for (QVTLineItem *row : m_rows) {
            const QString name = QStringLiteral("bench-receipt-%1.pdf").arg(m_serial++);
            const QString path = package->packageURLForFileName(name, group, true);
            QFile::copy(m_dir.filePath(QStringLiteral("scan.pdf")), path);
            m_files.append(path);
            QVTTransactionFileAttachment *attachment = row->transaction()->transactionFileAttachmentCreate(true);
            attachment->setFileID(name);
            attachment->setUseAsDisplayImage(true);
        }
    }

private:
    QTemporaryDir m_dir;
    QList<QVTLineItem *> m_rows;
    QStringList m_files;
    int m_serial = 0;
};

QVTImageCache &rowPictures()
{
    return QVTImageCache::cacheForImageSize(QVTTransactionTableViewCell::pictureSize());
}

// What the table pays when the rows come into view: their pictures are
// asked of the workers, the rows drawn without them. Also counted: how
// long until every picture is there and its row painted again.
void BM_FirstPaintOfRowsWithScannedReceipts(benchmark::State &state)
{
    ShownTable shown(0);
    ReceiptRows receipts(shown);
    QWidget *viewport = shown.table.lineItemTableView()->viewport();
    double allThere = 0;
    for (auto _ : state) {
        state.PauseTiming();
        receipts.attachNewReceipts();
        QApplication::processEvents();
        state.ResumeTiming();

        viewport->repaint();

        state.PauseTiming();
        QElapsedTimer timer;
        timer.start();
        while (rowPictures().pendingCount() > 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QApplication::processEvents(); // the rows painted again
        allThere += double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(receipts.count());
    state.counters["all_pictures_ms"] = benchmark::Counter(allThere, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstPaintOfRowsWithScannedReceipts)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The same rows painted with their pictures made on the spot, as a
// printout or a picture of the register does.
void BM_FirstPaintOfRowsWithScannedReceiptsMadeOnTheSpot(benchmark::State &state)
{
    ShownTable shown(0);
    ReceiptRows receipts(shown);
    QVTTransactionTableView *view = shown.table.lineItemTableView();
    const QVTTransactionTableViewCell *cell = shown.table.lineItemCell();
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        receipts.attachNewReceipts();
        state.ResumeTiming();
        QPainter painter(&image);
        for (int row = view->rowAt(0); row >= 0 && row <= view->rowAt(image.height() - 1); ++row) {
            const QRect rect = view->visualRect(view->model()->index(row, QVTTransactionTableModel::LineItemColumn));
            cell->paintRow(&painter, rect, *shown.table.lineItemForTableRow(row), false);
        }
    }
    state.counters["rows"] = double(receipts.count());
}
BENCHMARK(BM_FirstPaintOfRowsWithScannedReceiptsMadeOnTheSpot)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As a register is once drawn or searched.
    return runBookBenchmarks<QApplication>(
        argc, argv, [] { QVTLineItemPrefetch::prefetchTransactionsWithLineItems(sharedBusyRegister().lineItems); });
}
