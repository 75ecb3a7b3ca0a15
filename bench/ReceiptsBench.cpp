// 50 receipt PDFs dropped on an account: each PDF opened for its creator and
// keywords, inserted as a transaction with the PDF copied into the package,
// then one save, as the drop handlers do. The document is made afresh for
// each iteration, outside the timing.
#include "LedgerlessDocument.h"
#include "ReceiptPDFs.h"

#include "receipts/QVTNeatReceipts.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QStringList receiptPaths(const QTemporaryDir &folder, int count)
{
    const QString first = folder.filePath(QStringLiteral("receipt-0.pdf"));
    if (!ReceiptPDFs::write(first, QStringLiteral("NeatWorks"),
                            QStringLiteral("vendor=Corner Grocer, date=2024-03-07, amount=1,234.56, "
                                           "category=Household:Groceries, paymentType=VISA")))
        return {};
    QStringList paths{first};
    for (int i = 1; i < count; ++i) {
        paths.append(folder.filePath(QStringLiteral("receipt-%1.pdf").arg(i)));
        QFile::copy(first, paths.last());
    }
    return paths;
}

void BM_DropFiftyReceipts(benchmark::State &state)
{
    QTemporaryDir files;
    const QStringList paths = receiptPaths(files, 50);
    if (paths.size() != 50) {
        state.SkipWithError("receipt PDFs could not be made (exiftool missing?)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        BenchDocument document(folder.filePath(QStringLiteral("Receipts.mirvodoc")));
        QVTPrimaryAccount *checking = document.account(QStringLiteral("Checking"));
        state.ResumeTiming();

        const QList<QVTLineItem *> made = QVTNeatReceipts::insertLineItemsInAccount(*checking, paths);
        mirvo::Error error;
        if (made.size() != 50 || !document.package->save(&error))
            state.SkipWithError("the receipts were not inserted and saved");

        state.PauseTiming();
        document.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropFiftyReceipts)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
