// Prices by date among 100,000 stored prices (50 securities, 2,000 days
// each) and exchange rates between stored currency pairs, as every
// valuation asks them.
#include "BookGenerator.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTSecurityPrice.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using mirvo::Decimal;

namespace {

constexpr int kSecurities = 50;
// The benchmark draws its dates from this range and a little beyond it, so the two stay in step
// when it changes.
constexpr int kDays = 2000;

// The folder comes first and is therefore destroyed last, after the package that has its document
// in it.
struct PriceBook
{
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
    QStringList securityIDs;
    QDateTime firstDay;
};

// Filled on the first call and shared by both benchmarks, which fetch it before their loops so
// that the build is not timed. A failure ends the process, so callers get a complete book.
PriceBook &priceBook()
{
    static PriceBook book = [] {
        PriceBook made;
        made.package = makeBookPackage();
        mirvo::Error error;
        // The order matters: the document is created first, then the transaction types and the
        // currency go into it. The first step that fails stops the chain, and `error` holds its
        // message.
        if (!made.package->writeToURL(made.folder.filePath(QStringLiteral("Prices.mirvodoc")), &error)
            || !made.package->setupDefaultTransactionTypes(&error)
            || !made.package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error)) {
            std::fprintf(stderr, "the price book could not be made: %s\n", qPrintable(error.localizedDescription()));
            std::exit(1);
        }
        QVTCurrency *usd = made.package->currencyForCurrencyCode(QStringLiteral("USD"));
        mirvo::ManagedObjectContext *context = made.package->managedObjectContext();
        made.firstDay = QDateTime(QDate(2015, 1, 1), QTime(16, 0), QTimeZone::utc());
        for (int s = 0; s < kSecurities; ++s) {
            QVTSecurity *security = made.package->insertNewSecurity(QStringLiteral("Fund %1").arg(s), QStringLiteral("F%1").arg(s),
                                                                    usd, &error);
            // The IDs are kept as plain strings, so a lookup can be set up without touching a
            // security object.
            made.securityIDs.append(security->uniqueID());
            for (int d = 0; d < kDays; ++d) {
                QVTSecurityPrice *price = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(
                    security->uniqueID(), made.firstDay.addDays(d), context);
                // Closing prices run from 10 to 59 and repeat every 50 days: day 125 gives 125 %
                // 50 = 25, so 35.
                price->setClosingPrice(Decimal(10 + (d % 50)));
            }
        }
        const char *codes[] = {"USD", "EUR", "GBP", "CHF", "JPY"};
        // A rate is stored only where the first code sorts before the second, ten of the 25
        // combinations. EUR to USD is stored, USD to EUR is not, and no currency is paired with
        // itself.
        for (const char *from : codes)
            for (const char *to : codes)
                if (qstrcmp(from, to) < 0)
                    QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QString::fromLatin1(from), QString::fromLatin1(to),
                                                                              Decimal::fromString(QStringLiteral("1.25")), context);
        if (!made.package->save(&error)) {
            std::fprintf(stderr, "the price book could not be saved: %s\n", qPrintable(error.localizedDescription()));
            std::exit(1);
        }
        return made;
    }();
    return book;
}

void BM_PriceByDate(benchmark::State &state)
{
    PriceBook &book = priceBook();
    auto *prices = dynamic_cast<QVTSecurityFeaturePackage *>(book.package->securityFeaturePackage());
    const mirvo::Calendar &calendar = book.package->packageCalendar();
    // The fixed seed gives the same sequence of securities and dates in each run, so runs can be
    // compared.
    QRandomGenerator random(7);
    for (auto _ : state) {
        const QString &id = book.securityIDs[int(random.bounded(kSecurities))];
        // The offset goes from 0 to 2029 while the last price is at 1999, so about 1.5% of the
        // lookups (30 of 2030) ask for a day after the last stored price.
        const QDateTime date = book.firstDay.addDays(random.bounded(kDays + 30));
        benchmark::DoNotOptimize(prices->priceForSecurityWithId(id, date, calendar));
    }
}
BENCHMARK(BM_PriceByDate)->Unit(benchmark::kMicrosecond);

void BM_ExchangeRate(benchmark::State &state)
{
    PriceBook &book = priceBook();
    auto *rates = dynamic_cast<QVTCurrencyFeaturePackage *>(book.package->currencyFeaturePackage());
    // Each pair asks something different of the lookup: the reverse of a stored pair, a stored
    // pair, a reversed pair in lower case, another reversed pair, and a code with no stored rate.
    // The strings are made here, so their conversion is not timed.
    const QString pairs[][2] = {{"USD", "EUR"}, {"EUR", "USD"}, {"gbp", "chf"}, {"JPY", "CHF"}, {"USD", "XXX"}};
    int i = 0;
    for (auto _ : state) {
        // Goes round the pairs in turn, so the reported time is an average over the five kinds.
        // The 5 has to match the length of the array.
        const auto &pair = pairs[i++ % 5];
        benchmark::DoNotOptimize(rates->exchangeRateFrom(pair[0], pair[1]));
    }
}
BENCHMARK(BM_ExchangeRate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
