// The one-line text reader over a long statement: 100,000 lines, one in
// five a split of the transaction above, dates repeating as statements'
// dates do.
#include "readers/TextImportUtility.h"

#include <benchmark/benchmark.h>

namespace {

QString tcfStatement(int lines)
{
    static const char *const labels[] = {"Carte bancaire", "Chèque", "Prélèvement", "Virement", "Espèces"};
    QString text = QStringLiteral("Date\tLibellé\tRef\tCatégorie\tNote\tType\tMontant\n");
    // Only a guess at the size, to save regrowing the text as lines are appended; a longer text
    // still fits by growing.
    text.reserve(lines * 64);
    for (int i = 0; i < lines; ++i) {
        const QString amount = QStringLiteral("-%1,%2").arg(1 + i % 900).arg(i % 100, 2, 10, QLatin1Char('0'));
        if (i % 5 == 4) {
            text += QStringLiteral("Détail\tMarchand %1\t\tAlimentation:Courses\t\t%2\n").arg(i % 300).arg(amount);
            continue;
        }
        text += QStringLiteral("%1/%2/%3\tMarchand %4\tREF%5\tAlimentation\tNote %6\t%7\t%8\n")
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(1 + (i / 28) % 12, 2, 10, QLatin1Char('0'))
                    .arg(5 + (i / 336) % 15, 2, 10, QLatin1Char('0'))
                    .arg(i % 300)
                    .arg(i)
                    .arg(i % 50)
                    .arg(QString::fromUtf8(labels[i % 5]))
                    .arg(amount);
    }
    return text;
}

void BM_TCFLinesToDictionaries(benchmark::State &state)
{
    const QString text = tcfStatement(int(state.range(0)));
    for (auto _ : state) {
        // A new reader for each iteration, so no registers or problems carry over; setting its
        // three maps is timed with the parsing.
        TextImportUtility reader(text);
        reader.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
        reader.setSplitsPartsParsingMap(TextImportUtility::tcfSplitsPartsParsingMap());
        reader.setTransactionTypeNamesMap(TextImportUtility::tcfTransactionTypeNamesMap());
        reader.parse();
        const QVariantList registers = reader.registers();
        benchmark::DoNotOptimize(registers);
        // A statement read only in part would look fast, so any problem turns the result into an
        // error.
        if (!reader.problems().isEmpty())
            state.SkipWithError("the statement did not read whole");
    }
    // Makes the report show lines per second, splits counted and the heading line left out.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TCFLinesToDictionaries)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
