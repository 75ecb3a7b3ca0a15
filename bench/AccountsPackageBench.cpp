// The document package: key derivation, settings-only saves, scratch pads
// and opening a document.
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPasswordDigest.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Features are added before any document is written or read, so writeToURL and readFromURL in the
// benchmarks both run with them in place.
std::shared_ptr<QVTAccountsPackage> makePackage()
{
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    return package;
}

// One derivation, as every protected open runs it (twice with the sheet).
void BM_PasswordDerivation(benchmark::State &state)
{
    // The digest is made once, ahead of the loop, so the figure holds the cost of verify alone.
    const QByteArray stored = QVTPasswordDigest::make(QStringLiteral("correct horse"));
    for (auto _ : state)
        benchmark::DoNotOptimize(QVTPasswordDigest::verify(QStringLiteral("correct horse"), stored));
}
BENCHMARK(BM_PasswordDerivation)->Unit(benchmark::kMillisecond);

void BM_SettingsOnlySave(benchmark::State &state)
{
    QTemporaryDir dir;
    auto package = makePackage();
    package->writeToURL(dir.filePath(QStringLiteral("Doc")), nullptr);
    bool flag = false;
    for (auto _ : state) {
        // Flipping the flag hands the setter a new value each round: true, false, true. With a
        // constant, the rounds after the first would save with nothing changed.
        flag = !flag;
        package->setUseHiddenAccountsInCalculations(flag);
        benchmark::DoNotOptimize(package->save(nullptr));
    }
}
BENCHMARK(BM_SettingsOnlySave)->Unit(benchmark::kMillisecond);

void BM_ScratchPadMadeAndReleased(benchmark::State &state)
{
    QTemporaryDir dir;
    auto package = makePackage();
    package->writeToURL(dir.filePath(QStringLiteral("Doc")), nullptr);
    for (auto _ : state) {
        // The pad goes out of scope at the end of each round, so its release is timed along with
        // its making and pads do not pile up.
        auto pad = package->makeScratchPadAccountsPackage();
        benchmark::DoNotOptimize(pad.get());
    }
}
BENCHMARK(BM_ScratchPadMadeAndReleased)->Unit(benchmark::kMicrosecond);

// Opening without a password: store, settings and the features' load hooks.
void BM_OpenDocument(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Doc"));
    {
        // The inner scope releases the writing package before the first timed open.
        auto package = makePackage();
        package->writeToURL(path, nullptr);
        package->setupDefaultTransactionTypes();
        QVTCurrency::insertNewCurrency(QStringLiteral("CHF"), QStringLiteral("Swiss Franc"), QStringLiteral("Fr."),
                                       package->managedObjectContext(), nullptr);
        package->setUseHiddenAccountsInCalculations(true);
        package->save(nullptr);
    }
    for (auto _ : state) {
        // Each round reads into a new package, so the figure also includes building the package
        // with its features and releasing it again.
        auto package = makePackage();
        benchmark::DoNotOptimize(package->readFromURL(path, std::nullopt, nullptr));
    }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace
