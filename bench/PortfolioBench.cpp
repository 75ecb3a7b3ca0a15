// An investment account's portfolio: 5,000 buys and sells over 50
// securities replayed into lots, and every item's figures read.
#include "BookGenerator.h"

#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using mirvo::Decimal;

namespace {

constexpr int kSecurities = 50;
// That is 100 trades per security: 80 buys of 9 shares and 20 sales of 12, which leaves 720 - 240
// = 480 shares of each held at the end.
constexpr int kTrades = 5000;

// Members are destroyed in reverse order, so this reference to the package is dropped before the
// folder that holds its document is removed.
struct PortfolioBook
{
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
    // A plain pointer to an account made by the package, so it is used only while the package is
    // held.
    QVTPrimaryAccount *brokerage = nullptr;
};

// Ends the process, since no figure can be measured without a book. Being noreturn, it lets the
// code after a failed check rely on the check.
[[noreturn]] void failBook(const mirvo::Error &error)
{
    std::fprintf(stderr, "the portfolio book could not be made: %s\n", qPrintable(error.localizedDescription()));
    std::exit(1);
}

// Every fifth trade of a security sells a third of what the four before it bought.
PortfolioBook &portfolioBook()
{
    static PortfolioBook book = [] {
        PortfolioBook made;
        made.package = makeBookPackage();
        mirvo::Error error;
        // The || chain stops at the first step that fails, so error still describes that step. The
        // currency must be in before it is looked up below.
        if (!made.package->writeToURL(made.folder.filePath(QStringLiteral("Portfolio.mirvodoc")), &error)
            || !made.package->setupDefaultTransactionTypes(&error)
            || !made.package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error))
            failBook(error);
        QVTCurrency *usd = made.package->currencyForCurrencyCode(QStringLiteral("USD"));
        made.brokerage = made.package->insertNewPrimaryAccount(QStringLiteral("Brokerage"), 4, usd, &error);
        if (!made.brokerage)
            failBook(error);
        QList<QVTSecurity *> securities;
        for (int i = 0; i < kSecurities; ++i)
            securities.append(made.package->insertNewSecurity(QStringLiteral("Fund %1").arg(i, 2, 10, QLatin1Char('0')),
                                                               QStringLiteral("F%1").arg(i), usd, &error));
        QVTTransactionType *buy = made.package->transactionTypeForIdentifier(QStringLiteral("Buy"));
        QVTTransactionType *sell = made.package->transactionTypeForIdentifier(QStringLiteral("Sell"));
        const QDateTime start(QDate(2010, 1, 4), QTime(12, 0), QTimeZone::utc());
        for (int i = 0; i < kTrades; ++i) {
            // i / kSecurities is the round of trades and i % kSecurities the security within it.
            // Rounds 4, 9, 14 and so on are sales: i = 200 to 249 sell, and i = 250 starts the
            // next four rounds of buying.
            const bool sale = (i / kSecurities) % 5 == 4;
            // Three trades a day: the last, i = 4999, lies 1666 days after the start, on
            // 2014-07-28.
            QVTLineItem *line = made.brokerage->insertNewTransaction(start.addDays(i / 3));
            QVTTransaction *transaction = line->transaction();
            transaction->beginEditing();
            transaction->setTransactionType(sale ? sell : buy);
            line->setSecurity(securities[i % kSecurities]);
            // Four buys of 9 make 36 shares and the sale takes 12, so a position never goes below
            // zero. Sales carry negative shares.
            line->setSecurityShares(Decimal(sale ? -12 : 9));
            // Prices run from 10.25 to 46.25 and repeat every 37 trades. As 37 does not divide 50,
            // a security's price changes from round to round: the first one has 10.25, then 23.25
            // at i = 50.
            line->setSecurityPricePerShare(Decimal::fromString(QStringLiteral("%1.25").arg(10 + (i % 37))));
            line->setSecurityDistribution(1);
            transaction->endEditing();
        }
        return made;
    }();
    return book;
}

void BM_LoadPortfolioAndReadEveryItem(benchmark::State &state)
{
    // The first call builds the book, so it stays ahead of the timed loop.
    PortfolioBook &book = portfolioBook();
    const mirvo::Calendar &calendar = book.package->packageCalendar();
    // Later than the last trade, so every buy and sale counts in the figures.
    const QDateTime end(QDate(2016, 1, 1), QTime(0, 0), QTimeZone::utc());
    const Decimal price(20);
    for (auto _ : state) {
        // A new portfolio each round, so that loadData() replays the trades again instead of
        // meeting lots already loaded.
        QVTAccountPortfolio portfolio(book.brokerage);
        portfolio.loadData();
        Decimal total;
        for (const QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems()) {
            // The sum mixes shares and money and means nothing; it only gives each figure a use,
            // so that none of the calls can be dropped.
            total += item->numberOfSharesOnDate(end, true);
            total += item->costBasisOnDate(end, true);
            total += item->realizedCapitalGainsFromDate(std::nullopt, end, std::nullopt, std::nullopt, calendar);
            total += item->unrealizedCapitalGainsOnDate(end, price, std::nullopt, std::nullopt, calendar);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_LoadPortfolioAndReadEveryItem)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
