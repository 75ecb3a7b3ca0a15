// The QIF reader over a long household book, date-format guessing over dates
// that never decide, and the import text reader over a large Windows-1252
// statement.
#include "readers/QIFUtilities.h"
#include "readers/QVTDateFormatInterpreter.h"
#include "readers/QVTImportTextReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// The synthetic household book of the given size, written once per run by
// the project's generator.
QString householdQIF(int transactions)
{
    static QHash<int, QString> books;
    if (books.contains(transactions))
        return books.value(transactions);
    QTemporaryDir dir;
    const int exitCode =
        QProcess::execute(QStringLiteral("python3"), {QStringLiteral(MIRVO_GEN_HOUSEHOLD),
                                                      QString::number(transactions), dir.path()});
    QFile file(dir.filePath(QStringLiteral("household.qif")));
    if (exitCode != 0 || !file.open(QIODevice::ReadOnly))
        return QString();
    return books[transactions] = QString::fromUtf8(file.readAll());
}

// Read, cleaned up and handed out as register dictionaries.
void BM_QIFHouseholdToImportDictionaries(benchmark::State &state)
{
    const QString text = householdQIF(int(state.range(0)));
    if (text.isEmpty()) {
        state.SkipWithError("the household generator did not run");
        return;
    }
    const auto readBook = [&text] {
        QIFUtilities parser(text, QStringLiteral("M/d/y"));
        parser.setTimeZone(QTimeZone::utc());
        parser.beginParsing();
        const QVariantList registers = parser.registers();
        qsizetype kept = 0;
        for (const QVariant &account : registers)
            kept += account.toMap().value(QStringLiteral("transactions")).toList().size();
        return kept;
    };
    // The first read in a process also touches the heap's fresh pages for
    // the first time (about 160 MB of dictionaries), which costs more than
    // the reading on some virtual machines: it is timed apart.
    QElapsedTimer cold;
    cold.start();
    qsizetype kept = readBook();
    state.counters["coldMs"] = double(cold.elapsed());
    for (auto _ : state) {
        kept = readBook();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = double(kept);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QIFHouseholdToImportDictionaries)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Dates whose two numbers are both 12 or less decide nothing: every pair of
// separators is tried over all of them.
void BM_GuessAmbiguousDates(benchmark::State &state)
{
    QStringList dates;
    for (int i = 0; i < state.range(0); ++i)
        dates.append(QStringLiteral("%1/%2/%3").arg(i % 12 + 1).arg(i % 11 + 1).arg(i % 30, 2, 10, QLatin1Char('0')));
    for (auto _ : state) {
        QVTDateFormatInterpreter interpreter(dates);
        interpreter.setUse10_4Style(true);
        const QString format = interpreter.dateFormatByParsing();
        if (!format.isNull())
            state.SkipWithError("an ambiguous list decided a format");
        benchmark::DoNotOptimize(format);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GuessAmbiguousDates)->Arg(100000)->Unit(benchmark::kMillisecond);

// 10 MB of statement text with accents in Windows-1252.
void BM_ReadWindows1252Statement(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.qif"));
    QByteArray bytes;
    const QByteArray record = "D3/15/2025\r\nT-12.50\r\nPCaf\xE9 de la Gare\r\nMcr\xE8me br\xFBl\xE9\x65\r\n^\r\n";
    while (bytes.size() < 10 * 1024 * 1024)
        bytes += record;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    for (auto _ : state) {
        QVTImportText read;
        const bool ok = qvtReadImportTextFile(path, &read, nullptr);
        if (!ok || read.encoding != QLatin1String("windows-1252"))
            state.SkipWithError("the statement was not read as Windows-1252");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadWindows1252Statement)->Unit(benchmark::kMillisecond);

} // namespace
