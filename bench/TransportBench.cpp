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
    QVTLineItem *tenLines = nullptr;
    QList<QVTLineItem *> registerLines;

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

        tenLines = busy->insertNewTransaction(QDateTime(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc()));
        QVTTransaction *t = tenLines->transaction();
        t->beginEditing();
        for (int i = 0; i < 9; ++i) {
            QVTLineItem *line = i == 0 ? tenLines->orderedSiblingLineItems().last() : t->insertNewLineItem();
            line->setAccount(categories[i]);
            line->setMemo(QStringLiteral("part %1").arg(i));
            line->setTransactionAmount(Decimal(i + 1));
        }
        tenLines->setTransactionAmount(Decimal(-45));
        t->endEditing();
        if (!package->save(&error))
            qFatal("save: %s", qPrintable(error.localizedDescription()));
        registerLines = busy->orderedLineItems().mid(0, 100);
    }
};

// There and back: the editor's copy into its scratch pad, a change, and the
// copy back onto the stored transaction.
void BM_DeepCopyTenLinesToScratchPadAndBack(benchmark::State &state)
{
    Book book;
    auto pad = book.package->makeScratchPadAccountsPackage();
    auto *edited = dynamic_cast<QVTLineItem *>(pad->objectForForeignObject(book.tenLines));
    int round = 0;
    for (auto _ : state) {
        QVTAccountsPackage::copyTransactionForLineItem(book.tenLines, edited, true, nullptr);
        edited->setMemo(QStringLiteral("round %1").arg(++round));
        QVTAccountsPackage::copyTransactionForLineItem(edited, book.tenLines, true, nullptr);
    }
    state.counters["lines"] = double(book.tenLines->transaction()->orderedLineItems().size());
}
BENCHMARK(BM_DeepCopyTenLinesToScratchPadAndBack)->Unit(benchmark::kMillisecond);

// 100 register lines to the pasteboard form and back.
void BM_TransportFormOfHundredLines(benchmark::State &state)
{
    Book book;
    const QList<QVTLineItem *> lines = book.registerLines.mid(0, 100);
    for (auto _ : state) {
        const QByteArray data = QVTDehydratedTransaction::pasteboardData(book.package->dehyratedTransactionsFromLineItems(lines));
        mirvo::Error error;
        benchmark::DoNotOptimize(QVTDehydratedTransaction::transactionsFromPasteboardData(data, &error));
    }
}
BENCHMARK(BM_TransportFormOfHundredLines)->Unit(benchmark::kMillisecond);

// A category's total over a year, in one currency.
void BM_CategoryTotalOverAYear(benchmark::State &state)
{
    Book book;
    auto *category = dynamic_cast<QVTCategory *>(book.tenLines->orderedSiblingLineItems().first()->account());
    QVTCurrency *usd = book.package->currencyForCurrencyCode(QStringLiteral("USD"));
    const QDateTime from(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
    state.counters["lines"] = double(book.package->lineItemsFromAccount(category, from, from.addYears(1)).size());
    for (auto _ : state) {
        const QList<QVTLineItem *> lines = book.package->lineItemsFromAccount(category, from, from.addYears(1));
        benchmark::DoNotOptimize(book.package->totalLineItems(lines, 0, usd));
    }
}
BENCHMARK(BM_CategoryTotalOverAYear)->Unit(benchmark::kMicrosecond);

} // namespace
