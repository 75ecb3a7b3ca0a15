// The new-account institution list: one keystroke in the search field over
// 10,000 institutions, the list model's update included.
#include "QVTNewAccountFIListModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSignalSpy>

namespace {

// The generator has a fixed seed, so repeated runs search the same list. Only 14 x 8 = 112 place
// and kind pairs exist, so 10,000 records share them heavily; the index at the end of the name,
// such as "Ames Bank 42", keeps each name distinct.
QList<QVariantMap> institutionRecords(int count)
{
    static const char *const kinds[] = {"Bank", "Credit Union", "Savings", "Trust", "Federal Credit Union",
                                        "Bancorp", "Financial", "Community Bank"};
    static const char *const places[] = {"Ames", "Boulder", "Cedar Falls", "Dayton", "Eugene", "Fargo", "Gary",
                                         "Helena", "Irvine", "Juneau", "Knoxville", "Laramie", "Madison", "Nashua"};
    QRandomGenerator random(7);
    QList<QVariantMap> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(QString::fromLatin1(places[random.bounded(int(std::size(places)))]),
                                      QString::fromLatin1(kinds[random.bounded(int(std::size(kinds)))]))
                                 .arg(i);
        // Indexes divisible by 3 get false: 3,334 of 10,000 records, against 6,666 with true.
        records.append({{QStringLiteral("name"), name},
                        {QStringLiteral("guid"), QString::number(100000 + i)},
                        {QStringLiteral("supportsOFX"), i % 3 != 0}});
    }
    return records;
}

void BM_InstitutionSearchKeystroke(benchmark::State &state)
{
    QVTNewAccountFIListModel model;
    model.addListRecords(institutionRecords(int(state.range(0))));
    // The spy is attached after the records are added, so resets from loading stay out of the
    // count.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Eight growing prefixes, then a null string that clears the search, so the next round starts
    // from the full list.
    const QStringList keystrokes = {QStringLiteral("c"), QStringLiteral("cr"), QStringLiteral("cre"),
                                    QStringLiteral("cred"), QStringLiteral("credi"), QStringLiteral("credit"),
                                    QStringLiteral("credit "), QStringLiteral("credit u"), QString()};
    qsizetype visible = 0;
    int next = 0;
    for (auto _ : state) {
        // One iteration is one keystroke, so the reported time is a mean over short, long and
        // cleared searches. After index 8, (8 + 1) % 9 goes back to 0.
        model.setSearchString(keystrokes.at(next));
        next = (next + 1) % int(keystrokes.size());
        visible += model.rowCount();
    }
    benchmark::DoNotOptimize(visible);
    // This is the total over all iterations, not a figure per keystroke.
    state.counters["resets"] = double(resets.size());
}
BENCHMARK(BM_InstitutionSearchKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);

// The list file's records arriving: names folded once and sorted.
void BM_InstitutionListArrival(benchmark::State &state)
{
    // The records are built once outside the loop; making and destroying the model is inside the
    // timing.
    const QList<QVariantMap> records = institutionRecords(int(state.range(0)));
    for (auto _ : state) {
        QVTNewAccountFIListModel model;
        model.addListRecords(records);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_InstitutionListArrival)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
