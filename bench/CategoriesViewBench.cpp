// The categories outline over the household book's 200 categories: the
// roots read from the package and every row of the opened tree made and
// named, as a first showing does; and a search, which reads every category's
// name and note. MIRVO_BENCH_BOOK names a book to reuse.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTCategoryOutlineContent.h"
#include "QVTCategoryOutlineModel.h"

#include "primary/QVTAccountsPackage.h"

#include <benchmark/benchmark.h>

namespace {

QVTAccountsPackage &book()
{
    static const std::shared_ptr<QVTAccountsPackage> package = openBook(sharedBenchBookPath());
    return *package;
}

// Every row below `parent`, each asked for its name as a view paints it.
int visitRows(const QVTCategoryOutlineModel &model, const QModelIndex &parent)
{
    int rows = 0;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, QVTCategoryOutlineModel::NameColumn, parent);
        benchmark::DoNotOptimize(model.data(index, Qt::DisplayRole));
        rows += 1 + visitRows(model, index);
    }
    return rows;
}

void dropLists(QVTAccountsPackage &package)
{
    package.clearOrderedActiveTopLevelCategories();
    package.clearOrderedActiveDestinationAccounts();
    package.clearOrderedActiveSourceAccounts();
}

// range(0): 1 when the package's ordered lists were dropped (after any change).
void BM_FillOutline(benchmark::State &state)
{
    QVTAccountsPackage &package = book();
    QVTCategoryOutlineModel model;
    int rows = 0;
    for (auto _ : state) {
        if (state.range(0))
            dropLists(package);
        model.setRootCategories(QVTCategoryOutlineContent::visibleTopLevelCategories(package, std::nullopt));
        rows = visitRows(model, QModelIndex());
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FillOutline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SearchOutline(benchmark::State &state)
{
    QVTAccountsPackage &package = book();
    QVTCategoryOutlineModel model;
    const QString text = QStringLiteral("e");
    for (auto _ : state) {
        if (state.range(0))
            dropLists(package);
        model.setRootCategories(QVTCategoryOutlineContent::visibleTopLevelCategories(package, text));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["roots"] = model.rowCount();
}
BENCHMARK(BM_SearchOutline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { book(); });
}
