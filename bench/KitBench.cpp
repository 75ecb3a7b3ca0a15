// The kit's cells and amount colours at register scale: painting a 60-row
// viewport in the middle of a 60,000-row table whose amounts are coloured
// by AmountColorTransformer, and one cached colour lookup.
// Goals: the viewport under 8 ms, a cached colour under 1 µs.
#include "cells/QVTWhiteSelectionTextFieldCell.h"
#include "cells/QVTVerticallyAlignedTextFieldCell.h"
#include "transformers/AmountColorTransformer.h"

#include "colors/ColorArchiving.h"
#include "decimal/Decimal.h"
#include "defaults/UserDefaults.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 60000;
constexpr int kRowHeight = 18;
constexpr int kViewportRows = 60;

// Colour defaults of their own, so the user's settings never count.
struct BenchDefaults
{
    // Declared before defaults because members are built in order and destroyed in reverse: the
    // directory exists when the file path is taken from it, and is removed only after defaults is
    // gone.
    QTemporaryDir dir;
    mirvo::UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};

    // Stores a colour under both keys the transformer defines, so these two are in place before a
    // transformer is built on these defaults.
    BenchDefaults()
    {
        defaults.setObject(mirvo::archivedColorData(QColor(20, 120, 40)),
                           QString::fromLatin1(AmountColorTransformer::kPositiveTransactionColorKey));
        defaults.setObject(mirvo::archivedColorData(QColor(180, 20, 20)),
                           QString::fromLatin1(AmountColorTransformer::kNegativeTransactionColorKey));
    }
};

BenchDefaults &benchDefaults()
{
    // Built on the first call, which comes from a running benchmark and so after main has made the
    // QApplication. Both benchmarks then share the one directory and defaults file.
    static BenchDefaults shared;
    return shared;
}

// A register's columns: date, payee, category and amount, the amount
// coloured by the transformer as a binding would.
class RegisterLikeModel : public QAbstractTableModel
{
public:
    // Keeps a reference to colors, which must outlive the model. The amounts are worked out here,
    // once, so painting pays for formatting and colouring them but not for the division.
    explicit RegisterLikeModel(const AmountColorTransformer &colors) : m_colors(colors)
    {
        m_amounts.reserve(kRows);
        for (int row = 0; row < kRows; ++row) {
            // Spreads the amounts from -1000.00 to 999.99 in a fixed order, so neighbouring rows
            // differ in sign and every run paints the same table. Row 12 gives 95028 - 100000 =
            // -4972 cents, or -49.72; row 13 gives 102947 - 100000 = 2947, or 29.47. The largest
            // product, 59999 * 7919 = 475,132,081, still fits a 32-bit int.
            const int cents = (row * 7919) % 200000 - 100000;
            m_amounts.push_back(mirvo::Decimal(cents) / mirvo::Decimal(100));
        }
    }

    // A table has no child rows, so a valid parent answers 0 here and in columnCount.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 4; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int row = index.row();
        switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case 0:
                // The day stops at 28, which makes a real date in every month. Row 30000, the
                // first one painted, reads 2026-01-13.
                return QStringLiteral("2026-%1-%2").arg(1 + row % 12, 2, 10, QLatin1Char('0')).arg(1 + row % 28, 2, 10, QLatin1Char('0'));
            case 1:
                return QStringLiteral("Payee %1").arg(row % 500);
            case 2:
                return QStringLiteral("Category %1").arg(row % 200);
            default:
                return m_amounts[size_t(row)].toString();
            }
        case Qt::ForegroundRole:
            // The transformer is asked each time the foreground is requested, so its lookups are
            // part of the measured paint.
            if (index.column() == 3)
                return m_colors.transformedValue(QVariant::fromValue(m_amounts[size_t(row)]));
            return QVariant();
        case Qt::TextAlignmentRole:
            return index.column() == 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        default:
            return QVariant();
        }
    }

private:
    const AmountColorTransformer &m_colors;
    std::vector<mirvo::Decimal> m_amounts;
};

void BM_PaintViewportOfColouredRows(benchmark::State &state)
{
    // The order of these locals matters: the view owns neither its model nor its delegates, and
    // the model refers to colors. Being declared after colors and model, the table is destroyed
    // before them; the delegates go first and no painting follows.
    const AmountColorTransformer colors(benchDefaults().defaults);
    RegisterLikeModel model(colors);
    QTableView table;
    QVTWhiteSelectionTextFieldCell textCell;
    QVTVerticallyAlignedTextFieldCell amountCell;
    table.setModel(&model);
    table.setItemDelegate(&textCell);
    table.setItemDelegateForColumn(3, &amountCell);
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(kRowHeight);
    table.resize(900, 600);
    // Showing the table and letting the events run lays out the header and viewport, whose real
    // height the next resize depends on.
    table.show();
    QApplication::processEvents();
    // The difference between the two heights is what the header, frame and any scroll bar take.
    // Adding 60 * 18 = 1080 pixels to it leaves a viewport of exactly 60 rows.
    table.resize(900, table.height() - table.viewport()->height() + kViewportRows * kRowHeight);
    QApplication::processEvents();
    table.scrollTo(model.index(kRows / 2, 0), QAbstractItemView::PositionAtTop);
    // Row 30010 is the eleventh one visible, so each paint also covers the cells' selected look.
    table.selectRow(kRows / 2 + 10);
    QApplication::processEvents();

    QImage target(table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        // Renders straight into the image, without waiting for a paint event, so the whole paint
        // falls inside the iteration.
        table.viewport()->render(&painter);
    }
    // Counts the rows really in view, from the one at the top pixel to the one at the bottom:
    // 30059 - 30000 + 1 = 60. Another figure means the sizing above no longer holds.
    state.counters["rows"] = double(table.rowAt(table.viewport()->height() - 1) - table.rowAt(0) + 1);
}
BENCHMARK(BM_PaintViewportOfColouredRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CachedAmountColor(benchmark::State &state)
{
    const AmountColorTransformer colors(benchDefaults().defaults);
    // A negative, a positive and a default amount, taken in turn by the loop, so that the time is
    // not that of one colour alone.
    const QVariant amounts[] = {QVariant::fromValue(mirvo::Decimal::fromString(u"-42.17")),
                                QVariant::fromValue(mirvo::Decimal::fromString(u"1250.00")),
                                QVariant::fromValue(mirvo::Decimal())};
    benchmark::DoNotOptimize(colors.transformedValue(amounts[0])); // fills the cache
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(colors.transformedValue(amounts[next]));
        next = (next + 1) % 3;
    }
}
BENCHMARK(BM_CachedAmountColor)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin when constructed. A value
    // already set wins, so the benchmark can also be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
