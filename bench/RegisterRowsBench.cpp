// The register's rows as the table paints them: a viewport of 20 rows of
// 800 points (by the row cell alone and through a table with fixed row
// heights), one row's plan, and the picture cache: a hit with its file
// check, and first thumbnails of a picture and of a PDF page.
// Goals: a viewport under 8 ms, a cache hit under 5 µs.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTImageCache.h"
#include "QVTRegisterItemRoles.h"
#include "QVTTransactionTableViewCell.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QPdfWriter>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kViewportRows = 20;
constexpr double kRowWidth = 800;
constexpr double kRowHeight = 48;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Defaults of the run's own, so that no preference of the machine's user
// changes a figure.
mirvo::UserDefaults &benchDefaults()
{
    static mirvo::UserDefaults defaults(workDir().filePath(QStringLiteral("defaults.ini")));
    return defaults;
}

struct Register
{
    std::shared_ptr<QVTAccountsPackage> package;
    QList<QVTLineItem *> lineItems;
};

// The busiest account of MIRVO_BENCH_BOOK when that names a book, else of
// the household book at 1/100 of its size (what a viewport shows does not
// depend on how many rows are off screen).
Register &busyRegister()
{
    static Register r = [] {
        QString path = qEnvironmentVariable("MIRVO_BENCH_BOOK");
        QString busyName = QStringLiteral("Household Checking");
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            path = workDir().filePath(QStringLiteral("Household"));
            BookSummary summary;
            mirvo::Error error;
            if (!generateBook(path, BookSpec::small(), &summary, &error))
                qFatal("book: %s", qPrintable(error.localizedDescription()));
            busyName = summary.busyAccountName;
        }
        Register opened;
        opened.package = openBook(path);
        auto *account = dynamic_cast<QVTPrimaryAccount *>(opened.package->primaryAccountForName(busyName));
        if (!account)
            qFatal("book: no account %s", qPrintable(busyName));
        opened.lineItems = account->orderedLineItems();
        if (opened.lineItems.size() < 10 * kViewportRows)
            qFatal("book: too few rows");
        return opened;
    }();
    return r;
}

QVTTransactionTableViewCell &rowCell()
{
    static QVTTransactionTableViewCell cell(benchDefaults());
    static const bool configured = [] {
        cell.setShowRunningBalance(true);
        // As the controller answers with "drawCategoryBackgroundColors" on.
        cell.backgroundColorProvider = [](const QVTLineItem &, const QString &) { return QColor(60, 140, 200); };
        return true;
    }();
    Q_UNUSED(configured);
    return cell;
}

// Each viewport starts a few rows further down, so that no two in a row
// show the same line items.
int nextFirstRow(int &first)
{
    const qsizetype rows = busyRegister().lineItems.size();
    first = int((first + 7) % (rows - kViewportRows));
    return first;
}

void BM_PaintViewportByRowCell(benchmark::State &state)
{
    const QList<QVTLineItem *> &rows = busyRegister().lineItems;
    QVTTransactionTableViewCell &cell = rowCell();
    QImage image(int(kRowWidth), int(kRowHeight * kViewportRows), QImage::Format_ARGB32_Premultiplied);
    int first = 0;
    for (auto _ : state) {
        nextFirstRow(first);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int i = 0; i < kViewportRows; ++i)
            cell.paintRow(&painter, QRectF(0, i * kRowHeight, kRowWidth, kRowHeight), *rows.at(first + i), i == 3);
    }
    state.counters["rows"] = kViewportRows;
}
BENCHMARK(BM_PaintViewportByRowCell)->Unit(benchmark::kMillisecond);

// The register's model as the table controller gives it; counts what the
// view asks, to show that rows are not sized one by one.
class RowsModel : public QAbstractTableModel
{
public:
    explicit RowsModel(const QList<QVTLineItem *> &lineItems)
        : m_lineItems(lineItems)
    {
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(m_lineItems.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == QVTRegisterItemRoles::LineItemRole)
            return QVariant::fromValue(m_lineItems.at(index.row()));
        return QVariant();
    }

private:
    const QList<QVTLineItem *> &m_lineItems;
};

class CountingCell : public QVTTransactionTableViewCell
{
public:
    using QVTTransactionTableViewCell::QVTTransactionTableViewCell;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++sizeHints;
        return QVTTransactionTableViewCell::sizeHint(option, index);
    }
    mutable long sizeHints = 0;
};

void BM_PaintViewportThroughTable(benchmark::State &state)
{
    const QList<QVTLineItem *> &rows = busyRegister().lineItems;
    RowsModel model(rows);
    CountingCell cell(benchDefaults());
    cell.setShowRunningBalance(true);
    cell.backgroundColorProvider = rowCell().backgroundColorProvider;
    QTableView table;
    table.setModel(&model);
    table.setItemDelegateForColumn(0, &cell);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(int(kRowHeight));
    table.setShowGrid(false);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setColumnWidth(0, int(kRowWidth));
    table.resize(int(kRowWidth) + 2, int(kRowHeight * kViewportRows) + 2);
    table.show();
    QApplication::processEvents();
    table.selectRow(3);

    QImage image(table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int first = 0;
    cell.sizeHints = 0;
    for (auto _ : state) {
        table.scrollTo(model.index(nextFirstRow(first), 0), QAbstractItemView::PositionAtTop);
        table.viewport()->render(&image);
    }
    state.counters["sizeHints"] = double(cell.sizeHints);
    state.counters["rows"] = kViewportRows;
    table.setItemDelegateForColumn(0, nullptr);
}
BENCHMARK(BM_PaintViewportThroughTable)->Unit(benchmark::kMillisecond);

void BM_RowPlan(benchmark::State &state)
{
    const QList<QVTLineItem *> &rows = busyRegister().lineItems;
    QVTTransactionTableViewCell &cell = rowCell();
    int i = 0;
    for (auto _ : state) {
        i = (i + 1) % int(rows.size());
        benchmark::DoNotOptimize(cell.rowPlan(QRectF(0, 0, kRowWidth, kRowHeight), *rows.at(i), false));
    }
}
BENCHMARK(BM_RowPlan)->Unit(benchmark::kMicrosecond);

QString writePicture(const QString &name, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(200, 120, 40));
    const QString path = workDir().filePath(name);
    if (!image.save(path))
        qFatal("picture not written");
    return path;
}

// A receipt of text lines, or one scanned: a page-sized photograph.
QString writePdf(bool scanned)
{
    const QString path = workDir().filePath(scanned ? QStringLiteral("scan.pdf") : QStringLiteral("receipt.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    if (scanned) {
        QImage scan(1654, 2339, QImage::Format_RGB32); // A4 at 200 dpi
        for (int y = 0; y < scan.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(scan.scanLine(y));
            for (int x = 0; x < scan.width(); ++x)
                line[x] = qRgb(230 + (x * 7 + y * 13) % 25, 228 + (x * 3 + y) % 27, 220 + (x + y * 5) % 30);
        }
        painter.drawImage(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()), scan);
    } else {
        painter.setFont(QFont(QStringLiteral("Sans"), 11));
        for (int line = 0; line < 40; ++line)
            painter.drawText(200, 300 + line * 220, QStringLiteral("Corner Market  1 x item %1   12.50").arg(line));
    }
    return path;
}

// A row's picture drawn again: the lookup and the check that the file is
// still the one the thumbnail was made of.
void BM_CacheHitFile(benchmark::State &state)
{
    QVTImageCache cache(QSizeF(39, 39));
    const QString path = writePicture(QStringLiteral("Food.png"), QSize(64, 64));
    cache.imageForURL(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.imageForURL(path));
}
BENCHMARK(BM_CacheHitFile)->Unit(benchmark::kMicrosecond);

void BM_CacheHitResource(benchmark::State &state)
{
    QVTImageCache cache(QSizeF(39, 39));
    const QString path = QStringLiteral(":/accountview/images/Default_Transaction.png");
    cache.imageForURL(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.imageForURL(path));
}
BENCHMARK(BM_CacheHitResource)->Unit(benchmark::kMicrosecond);

// First thumbnails: what the first paint of a row with a new picture pays.
void BM_FirstThumbnailPicture(benchmark::State &state)
{
    const QString path = writePicture(QStringLiteral("Photo.png"), QSize(1600, 1200));
    for (auto _ : state) {
        QVTImageCache cache(QSizeF(39, 39));
        benchmark::DoNotOptimize(cache.imageForURL(path));
    }
}
BENCHMARK(BM_FirstThumbnailPicture)->Unit(benchmark::kMillisecond);

void BM_FirstThumbnailPdf(benchmark::State &state)
{
    const QString path = writePdf(state.range(0) != 0);
    for (auto _ : state) {
        QVTImageCache cache(QSizeF(39, 39));
        benchmark::DoNotOptimize(cache.imageForURL(path));
    }
}
// 0 a page of text, 1 a scanned page.
BENCHMARK(BM_FirstThumbnailPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBookBenchmarks<QApplication>(argc, argv, [] { busyRegister(); });
}
