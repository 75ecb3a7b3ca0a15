// Copying a transaction between the main package and a scratch pad, as the
// editors do, and the transport form of the pasteboard.
#include "BookGenerator.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

using mirvo::Decimal;

// The household book of 100,000 transactions, with one transaction of ten
// line items added to its busy account: the checking side and nine categories.
struct Book
{
    QTemporaryDir dir;
    std::shared_ptr<QVTAccountsPackage> package;
    QVTLineItem *newest = nullptr; // after every other line item of its account
    QVTLineItem *midway = nullptr; // with some 6,000 later line items to rebalance
    QList<QVTLineItem *> registerLines;

    static QVTLineItem *tenLineTransaction(QVTPrimaryAccount *account, const QList<QVTCategory *> &categories,
                                           const QDateTime &date)
    {
        QVTLineItem *main = account->insertNewTransaction(date);
        QVTTransaction *t = main->transaction();
        t->beginEditing();
        for (int i = 0; i < 9; ++i) {
            QVTLineItem *line = i == 0 ? main->orderedSiblingLineItems().last() : t->insertNewLineItem();
            line->setAccount(categories[i]);
            line->setMemo(QStringLiteral("part %1").arg(i));
            line->setTransactionAmount(Decimal(i + 1));
        }
        main->setTransactionAmount(Decimal(-45));
        t->endEditing();
        return main;
    }

    Book()
    {
        const QString path = dir.filePath(QStringLiteral("Household"));
        BookSummary summary;
        mirvo::Error error;
        if (!generateBook(path, BookSpec(), &summary, &error))
            qFatal("book: %s", qPrintable(error.localizedDescription()));
        package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            package->addFeaturePackage(feature);
        if (!package->readFromURL(path, std::nullopt, &error))
            qFatal("open: %s", qPrintable(error.localizedDescription()));
        QVTPrimaryAccount *busy = package->primaryAccountForName(summary.busyAccountName);
        QList<QVTCategory *> categories;
        for (QVTAccount *account : package->orderedAllDestinationAccounts())
            if (auto *category = dynamic_cast<QVTCategory *>(account); category && categories.size() < 9)
                categories.append(category);
        if (!busy || categories.size() < 9)
            qFatal("book without its busy account or categories");

        newest = tenLineTransaction(busy, categories, QDateTime(QDate(2030, 1, 1), QTime(12, 0), QTimeZone::utc()));
        midway = tenLineTransaction(busy, categories, QDateTime(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc()));
        if (!package->save(&error))
            qFatal("save: %s", qPrintable(error.localizedDescription()));
        registerLines = busy->orderedLineItems().mid(0, 100);
    }
};

// Made once: generating the book takes seconds.
Book &book()
{
    static Book made;
    return made;
}

// Into the scratch pad, an edit of two amounts there (so the copy back
// changes the running balances of the account), and back.
void roundTrip(QVTLineItem *stored, QVTLineItem *edited, int round)
{
    QVTAccountsPackage::copyTransactionForLineItem(stored, edited, true, nullptr);
    QVTTransaction *t = edited->transaction();
    t->beginEditing();
    edited->orderedSiblingLineItems().first()->setTransactionAmount(Decimal(1 + round % 2));
    edited->setTransactionAmount(Decimal(-45 - round % 2));
    t->endEditing();
    QVTAccountsPackage::copyTransactionForLineItem(edited, stored, true, nullptr);
}

// There and back: the editor's copy into its scratch pad, a change, and the
// copy back onto the stored transaction, once the scratch pad has read the
// account's register. Argument 0: the newest transaction of the busy
// account; 1: one with some 6,000 later line items, whose running balances
// both packages recalculate at the end of each copy.
void BM_DeepCopyTenLinesToScratchPadAndBack(benchmark::State &state)
{
    Book &book = ::book();
    QVTLineItem *stored = state.range(0) == 0 ? book.newest : book.midway;
    auto pad = book.package->makeScratchPadAccountsPackage();
    auto *edited = dynamic_cast<QVTLineItem *>(pad->objectForForeignObject(stored));
    int round = 0;
    while (round < 3)
        roundTrip(stored, edited, ++round);
    for (auto _ : state)
        roundTrip(stored, edited, ++round);
    state.counters["lines"] = double(stored->transaction()->orderedLineItems().size());
}
BENCHMARK(BM_DeepCopyTenLinesToScratchPadAndBack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same from a new scratch pad each time: making it, and its first read
// of the busy account's 60,000-line register, are part of the figure.
void BM_DeepCopyWithANewScratchPad(benchmark::State &state)
{
    Book &book = ::book();
    int round = 0;
    for (auto _ : state) {
        auto pad = book.package->makeScratchPadAccountsPackage();
        auto *edited = dynamic_cast<QVTLineItem *>(pad->objectForForeignObject(book.newest));
        roundTrip(book.newest, edited, ++round);
    }
}
BENCHMARK(BM_DeepCopyWithANewScratchPad)->Unit(benchmark::kMillisecond);

// 100 register lines to the pasteboard form and back.
void BM_TransportFormOfHundredLines(benchmark::State &state)
{
    const Book &book = ::book();
    const QList<QVTLineItem *> lines = book.registerLines.mid(0, 100);
    for (auto _ : state) {
        const QByteArray data = QVTDehydratedTransaction::pasteboardData(book.package->dehyratedTransactionsFromLineItems(lines));
        mirvo::Error error;
        benchmark::DoNotOptimize(QVTDehydratedTransaction::transactionsFromPasteboardData(data, &error));
    }
}
BENCHMARK(BM_TransportFormOfHundredLines)->Unit(benchmark::kMillisecond);

// A category's total over a year of the book, in one currency.
void BM_CategoryTotalOverAYear(benchmark::State &state)
{
    const Book &book = ::book();
    QVTCategory *category = nullptr;
    QDateTime from;
    for (QVTLineItem *line : book.registerLines) {
        for (QVTLineItem *sibling : line->orderedSiblingLineItems())
            if ((category = dynamic_cast<QVTCategory *>(sibling->account())))
                break;
        if (category) {
            from = line->transaction()->date();
            break;
        }
    }
    if (!category)
        qFatal("no categorised line in the register");
    QVTCurrency *usd = book.package->currencyForCurrencyCode(QStringLiteral("USD"));
    state.counters["lines"] = double(book.package->lineItemsFromAccount(category, from, from.addYears(1)).size());
    for (auto _ : state) {
        const QList<QVTLineItem *> lines = book.package->lineItemsFromAccount(category, from, from.addYears(1));
        benchmark::DoNotOptimize(book.package->totalLineItems(lines, 0, usd));
    }
}
BENCHMARK(BM_CategoryTotalOverAYear)->Unit(benchmark::kMicrosecond);

} // namespace
