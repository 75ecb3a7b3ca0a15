// Import entry points: CSV rows into import dictionaries, and routing and
// reading a large statement file through the import text reader.
#include "routing/QVTCSVImportConverter.h"
#include "routing/QVTImportFileRoute.h"

#include "base/CSVScanner.h"
#include "locale/Locale.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times two ways into an import: turning CSV rows into dictionaries, and choosing a reader for a
// statement file and reading its text. The CSV benchmarks share one generated text, one list of
// column codes and one converter set-up; the first splits the text before the loop and the second
// inside it, so the gap between them is the cost of splitting. The file benchmark writes its
// statement once and reads it again in each run.
QString csvText(int rows)
{
    QString text;
    // Room for 64 characters a row, the length of the longest row when there are 10,000 of them,
    // so the text is not moved while it grows.
    text.reserve(rows * 64);
    for (int i = 0; i < rows; ++i) {
        // Every seventh row puts its amount in the sixth column and 0.00 in the fifth, the others
        // the reverse. Row 7 ends in 0.00,8.07,1007.
        const bool deposit = i % 7 == 0;
        const QString amount = QStringLiteral("%1.%2").arg(1 + i % 900).arg(i % 100, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("%1/%2/2025,Payee %3,Food:Groceries,memo %4,%5,%6,%7\n")
                    .arg(1 + i % 12)
                    .arg(1 + i % 28)
                    .arg(i % 500)
                    .arg(i)
                    .arg(deposit ? QStringLiteral("0.00") : amount)
                    .arg(deposit ? amount : QStringLiteral("0.00"))
                    .arg(1000 + i);
    }
    return text;
}

// One code for each of the seven columns of csvText, in the same order; a column added there needs
// a code here.
const QList<int> kCodes = {1, 2, 3, 4, 6, 7, 8};

// The locale is fixed, so the result does not hang on the machine's settings. The date pattern
// fits the unpadded months and days that csvText writes.
QVTCSVImportConverter usConverter()
{
    QVTFNumberFormatter formatter;
    formatter.setLocale(mirvo::Locale(QStringLiteral("en_US")));
    formatter.setNumberStyle(mirvo::NumberFormatter::Style::Currency);
    return QVTCSVImportConverter(QStringLiteral("M/d/yyyy"), formatter, {QStringLiteral("$"), QStringLiteral("€")},
                                 mirvo::Locale(QStringLiteral("en_US")));
}

void BM_CSVRowsToDictionaries(benchmark::State &state)
{
    const QList<QStringList> rows = csvRows(csvText(int(state.range(0))));
    const QVTCSVImportConverter converter = usConverter();
    for (auto _ : state) {
        QVTCSVImportConverter::Reading items = converter.read(rows, kCodes);
        // Keeps the compiler from dropping a result that nothing else uses.
        benchmark::DoNotOptimize(items);
    }
    // Lets the library report rows per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CSVRowsToDictionaries)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CSVTextToDictionaries(benchmark::State &state)
{
    const QString text = csvText(int(state.range(0)));
    const QVTCSVImportConverter converter = usConverter();
    for (auto _ : state) {
        QVTCSVImportConverter::Reading items = converter.read(csvRows(text), kCodes);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_CSVTextToDictionaries)->Arg(10000)->Unit(benchmark::kMillisecond);

// A 5 MB statement: plain UTF-8, or with one Mac Roman byte at its very end
// (strict UTF-8 fails at the last byte, then both single-byte readings are
// counted).
void BM_RouteAndRead5MB(benchmark::State &state)
{
    const bool macRoman = state.range(0) == 1;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.qif"));
    QByteArray bytes;
    const QByteArray line = "D3/15/2025\nT-12.50\nPGrocer and Sons\nLFood:Groceries\n^\n";
    // Whole records are added until the size is reached, so the file runs over 5 MB by less than
    // one 54-byte record.
    while (bytes.size() < 5 * 1024 * 1024)
        bytes += line;
    // The byte 0x8E is é in Mac Roman. In UTF-8 it can only continue a character, so after a plain
    // "f" it is invalid.
    if (macRoman)
        bytes += "PCaf\x8E\n^\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    for (auto _ : state) {
        const auto reader = QVTImportFileRoute::readerForFilePath(path);
        // Made anew in each run, so no text from the run before is left in it.
        QVTImportFileRoute::ReadText read;
        const bool ok = QVTImportFileRoute::readFile(path, QVTImportFileRoute::Road::FilePath, &read, nullptr);
        benchmark::DoNotOptimize(reader);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(read);
    }
    // Counts the bytes really written, including the extra record, for a rate in bytes per second.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_RouteAndRead5MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
