// The institution directory: a list file of 20,000 institutions as it
// arrives from the server, tidied, read into records and delivered (the
// guid check and the direct-connect flag included).
#include "onlinebanking/directory/QVTOFXAvailableServers.h"

#include <benchmark/benchmark.h>

#include "xml/XMLParser.h"

#include <QCoreApplication>

namespace {

QByteArray listOf(int count)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<institutions>\n";
    for (int i = 0; i < count; ++i) {
        text += "<prov><name>Institution " + QByteArray::number(i) + " Federal Credit Union</name><guid>"
            + QByteArray::number(100000 + i) + "</guid><type>" + QByteArray::number(i % 4)
            + "</type><url>https://www.example" + QByteArray::number(i) + ".test/</url></prov>\n";
    }
    return text + "</institutions>\n";
}

class CountingDelegate final : public QVTOFXAvailableServersDelegate
{
public:
    void didLoadFinancialInstitutions(QVTOFXAvailableServers &, const QList<QVariantMap> &records) override
    {
        delivered += records.size();
    }
    qsizetype delivered = 0;
};

void BM_DirectoryListOf20000(benchmark::State &state)
{
    const QByteArray file = listOf(20000);
    for (auto _ : state) {
        // A fresh directory each time, made and dropped outside the figure:
        // a window keeps one for its life.
        state.PauseTiming();
        auto directory = std::make_unique<QVTOFXAvailableServers>(
            QVTOFXDirectoryConfiguration {QUrl(QStringLiteral("https://dir.test/")), {}, {}});
        CountingDelegate delegate;
        directory->setDelegate(&delegate);
        directory->setIncludeNonOFXFIs(state.range(0) != 0);
        state.ResumeTiming();
        directory->readDownloadedData(file);
        benchmark::DoNotOptimize(directory->financialInstitutions().size());
        state.PauseTiming();
        if (delegate.delivered != (state.range(0) ? 20000 : 10000))
            state.SkipWithError("wrong number of records");
        directory.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_DirectoryListOf20000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Its two stages apart: the tidying reader, and the records read from its output.
void BM_DirectoryListTidying(benchmark::State &state)
{
    const QByteArray file = listOf(20000);
    for (auto _ : state)
        benchmark::DoNotOptimize(mirvo::tidiedXMLData(file));
}
BENCHMARK(BM_DirectoryListTidying)->Unit(benchmark::kMillisecond);

void BM_DirectoryListReading(benchmark::State &state)
{
    const QByteArray xml = mirvo::tidiedXMLData(listOf(20000)).value_or(QByteArray());
    for (auto _ : state) {
        QList<QVariantMap> records;
        QVTOFXAvailableServers::readListRecords(xml, &records);
        benchmark::DoNotOptimize(records.size());
    }
}
BENCHMARK(BM_DirectoryListReading)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
