// A downloaded history of 5,000 daily rows (about twenty years) parsed and
// stored as one security's prices, the way the quote operation does it: a
// background package of the document, one price per day, one save.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityQuoteOperation.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRows = 5000;

struct QuoteBook
{
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
    QString history;
    int securities = 0;
};

QuoteBook &quoteBook()
{
    static QuoteBook book = [] {
        QuoteBook made;
        made.package = makeEmptyBenchDocument(made.folder.filePath(QStringLiteral("Quotes.mirvodoc")));
        QString text = QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close\n");
        const QDate last(2026, 5, 1);
        for (int row = 0; row < kRows; ++row) {
            const int cents = 10000 + (row * 37) % 5000;
            text += QStringLiteral("%1,%2.%3,%4.%5,%6.%7,%8.%9,%10,%8.%9\n")
                        .arg(last.addDays(-row).toString(Qt::ISODate))
                        .arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'))
                        .arg(cents / 100 + 1).arg(cents % 100, 2, 10, QLatin1Char('0'))
                        .arg(cents / 100 - 1).arg(cents % 100, 2, 10, QLatin1Char('0'))
                        .arg(cents / 100).arg((cents + 7) % 100, 2, 10, QLatin1Char('0'))
                        .arg(100000 + row);
        }
        made.history = text;
        return made;
    }();
    return book;
}

// A security of its own for each round, saved, so every round stores
// 5,000 new prices into the same growing document.
QString newSecurity(QuoteBook &book)
{
    mirvo::Error error;
    QVTCurrency *usd = book.package->currencyForCurrencyCode(QStringLiteral("USD"));
    const QString symbol = QStringLiteral("H%1").arg(book.securities++);
    if (!book.package->insertNewSecurity(symbol, symbol, usd, &error) || !book.package->save(&error)) {
        std::fprintf(stderr, "the security could not be saved: %s\n", qPrintable(error.localizedDescription()));
        std::exit(1);
    }
    return symbol;
}

void BM_StoreHistory(benchmark::State &state)
{
    QuoteBook &book = quoteBook();
    for (auto _ : state) {
        state.PauseTiming();
        const QString symbol = newSecurity(book);
        state.ResumeTiming();
        const std::shared_ptr<QVTAccountsPackage> background = book.package->makeBackgroundAccountsPackage();
        const auto records = QVTSecurityQuoteParser::parseHistory(book.history, {symbol});
        const auto result = QVTSecurityQuoteOperation::storeRecords(background.get(), symbol, records);
        if (result.inserted != kRows || !result.saved)
            state.SkipWithError("the history was not stored");
        state.PauseTiming();
        QCoreApplication::processEvents(); // the merge into the main context, untimed
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreHistory)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { quoteBook(); });
}
