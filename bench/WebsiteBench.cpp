// Bank web sites: rebuilding the site list of 200 accounts, and one
// download-or-show decision of the browser.
#include "QVTBankWebsitePolicy.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTWebsiteInfoPackage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// 200 accounts over 60 addresses, a third with a bank name.
void BM_WebsiteRebuild(benchmark::State &state)
{
    // Declared before the package, so the folder is removed only after the package written into it
    // has been released.
    QTemporaryDir dir;
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    if (!package->writeToURL(dir.filePath(QStringLiteral("Doc")), nullptr)) {
        state.SkipWithError("no document");
        return;
    }
    QVTCurrency *usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), nullptr);
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        // The number is padded to three digits, as in "Account 007".
        QVTPrimaryAccount *account =
            package->insertNewPrimaryAccount(QStringLiteral("Account %1").arg(i, 3, 10, QLatin1Char('0')), 0, usd, nullptr);
        // With 200 accounts the remainder repeats after 60, so addresses 0 to 19 are shared by
        // four accounts each and 20 to 59 by three.
        account->setBankWebSiteURLText(QStringLiteral("https://bank%1.example/login").arg(i % 60));
        // 60 is divisible by 3, so accounts that share an address either all have a bank name or
        // all lack one: 67 of the 200 accounts are named, over 20 addresses.
        if (i % 3 == 0)
            account->setBankName(QStringLiteral("Bank %1").arg(i % 60));
    }
    QVTWebsiteInfoFeaturePackage *sites = qvtWebsiteInfoPackage(package.get());
    // The list is read once before timing, so one-time costs of the first read stay out of the
    // figure.
    benchmark::DoNotOptimize(sites->websiteInfos().size());
    for (auto _ : state) {
        // Without the clearing, the loop would not measure a rebuild on each pass.
        sites->clearWebsiteInfos();
        benchmark::DoNotOptimize(sites->websiteInfos().size());
    }
}
BENCHMARK(BM_WebsiteRebuild)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_WebPolicyDecision(benchmark::State &state)
{
    // The download case: a generic binary type with an attachment header that names the file. The
    // response is built outside the loop, so only decide() is timed.
    QVTWebResponseInfo response;
    response.mimeType = QStringLiteral("application/octet-stream");
    response.url = QUrl(QStringLiteral("https://bank.example/statements/download?account=1&format=qfx"));
    response.isHTTP = true;
    response.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream")},
                        {QStringLiteral("Content-Length"), QStringLiteral("4096")},
                        {QStringLiteral("Cache-Control"), QStringLiteral("no-store")},
                        {QStringLiteral("Content-Disposition"), QStringLiteral("attachment; filename=\"Statement.QFX\"")}};
    for (auto _ : state)
        benchmark::DoNotOptimize(QVTBankWebsitePolicy::decide(response));
}
BENCHMARK(BM_WebPolicyDecision);

void BM_WebPolicyDecisionShown(benchmark::State &state)
{
    QVTWebResponseInfo response;
    response.mimeType = QStringLiteral("text/html");
    response.url = QUrl(QStringLiteral("https://bank.example/accounts/summary"));
    response.isHTTP = true;
    response.headers = {{QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8")},
                        {QStringLiteral("Content-Length"), QStringLiteral("18211")}};
    // Set explicitly here, while the download case leaves the field as constructed. Together with
    // text/html and no attachment header it makes this the page to show.
    response.canShow = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(QVTBankWebsitePolicy::decide(response));
}
BENCHMARK(BM_WebPolicyDecisionShown);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the benchmark library's own flags out of argc and argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
