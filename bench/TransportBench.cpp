// Copying a transaction between the main package and a scratch pad, as the
// editors do, and the transport form of the pasteboard.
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

// A document with a few thousand transactions and one of ten line items:
// the checking side and nine categories.
struct Book
{
    QTemporaryDir dir;
    std::shared_ptr<QVTAccountsPackage> package;
    QVTLineItem *tenLines = nullptr;
    QList<QVTLineItem *> registerLines;

    Book()
    {
        package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            package->addFeaturePackage(feature);
        package->writeToURL(dir.filePath(QStringLiteral("Book.mirvodoc")), nullptr);
        package->setupDefaultTransactionTypes(nullptr);
        QVTCurrency *usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), nullptr);
        QVTPrimaryAccount *checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, nullptr);
        QList<QVTCategory *> categories;
        for (int i = 0; i < 9; ++i)
            categories.append(package->insertNewCategoryWithFullName(QStringLiteral("Group %1:Item %2").arg(i % 3).arg(i),
                                                                     true, true, nullptr));
        const QDateTime start(QDate(2020, 1, 1), QTime(12, 0), QTimeZone::utc());
        checking->beginEditingLineItems();
        for (int i = 0; i < 3000; ++i) {
            QVTLineItem *line = checking->insertNewTransaction(start.addDays(i / 3));
            line->transaction()->beginEditing();
            line->orderedSiblingLineItems().last()->setAccount(categories[i % 9]);
            line->setTransactionAmount(Decimal(-(i % 97) - 1));
            line->transaction()->endEditing();
            registerLines.append(line);
        }
        tenLines = checking->insertNewTransaction(start.addDays(500));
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
        checking->endEditingLineItems();
        package->save(nullptr);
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

// Copy of 100 register lines to the pasteboard form and back.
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

// Uncategorised totals and a category's total over a year, in one currency.
void BM_CategoryTotalOverAYear(benchmark::State &state)
{
    Book book;
    QVTCategory *category = book.package->categoryForFullName(QStringLiteral("Group 0:Item 0"));
    QVTCurrency *usd = book.package->currencyForCurrencyCode(QStringLiteral("USD"));
    const QDateTime from(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (auto _ : state) {
        const QList<QVTLineItem *> lines = book.package->lineItemsFromAccount(category, from, from.addYears(1));
        benchmark::DoNotOptimize(book.package->totalLineItems(lines, 0, usd));
    }
}
BENCHMARK(BM_CategoryTotalOverAYear)->Unit(benchmark::kMicrosecond);

} // namespace
