// The editor's field rules over the household book's busiest account
// (60,000 line items): what one reload of the controls costs when a row is
// selected (type, currency and distribution pop-ups, layout flags,
// enabling), and choosing the check type in the scratch-pad copy, which
// looks for the next check number in the account's register.
// MIRVO_BENCH_BOOK names a book to reuse.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "QVTEditorCurrencyChoice.h"
#include "QVTEditorDistributionChoice.h"
#include "QVTEditorEnabling.h"
#include "QVTEditorLayoutFlags.h"
#include "QVTEditorTransactionTypeChoice.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include <benchmark/benchmark.h>

namespace {

// The most recent line item whose type may be changed here, as a user
// entering this week's transactions would select.
QVTLineItem *recentChangeableLineItem()
{
    const QList<QVTLineItem *> &rows = sharedBusyRegister().lineItems;
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (QVTEditorTransactionTypeChoice::transactionTypeMayBeChanged(*rows[i]))
            return rows[i];
    return nullptr;
}

void BM_ReloadControlsForSelectedRow(benchmark::State &state)
{
    const QList<QVTLineItem *> &rows = sharedBusyRegister().lineItems;
    qsizetype row = 0;
    for (auto _ : state) {
        // A different row each time, spread over the whole register.
        const QVTLineItem &lineItem = *rows[row];
        row = (row + 7919) % rows.size();
        benchmark::DoNotOptimize(QVTEditorTransactionTypeChoice::transactionTypePopUpContents(lineItem).items.size());
        benchmark::DoNotOptimize(QVTEditorCurrencyChoice::currencyPopUpContents(lineItem).items.size());
        benchmark::DoNotOptimize(QVTEditorDistributionChoice::distributionPopUpContents(lineItem).items.size());
        benchmark::DoNotOptimize(QVTEditorLayoutFlags::forLineItem(lineItem));
        benchmark::DoNotOptimize(QVTEditorEnabling::forLineItem(lineItem, {}));
    }
}
BENCHMARK(BM_ReloadControlsForSelectedRow)->Unit(benchmark::kMicrosecond);

void BM_ChooseCheckThenWithdrawalInTheCopy(benchmark::State &state)
{
    BenchRegister &busy = sharedBusyRegister();
    QVTLineItem *original = recentChangeableLineItem();
    if (!original) {
        state.SkipWithError("no line item whose type may be changed");
        return;
    }
    std::shared_ptr<QVTAccountsPackage> pad = busy.package->makeScratchPadAccountsPackage();
    auto *copy = dynamic_cast<QVTLineItem *>(pad->objectForForeignObject(original));
    if (!copy || !QVTAccountsPackage::copyTransactionForLineItem(original, copy, true, nullptr)) {
        state.SkipWithError("no scratch-pad copy");
        return;
    }
    QVTTransactionType *check = busy.package->transactionTypeForIdentifier(QStringLiteral("Check"));
    QVTTransactionType *withdrawal = busy.package->transactionTypeForIdentifier(QStringLiteral("Withdrawal"));
    for (auto _ : state) {
        QVTEditorTransactionTypeChange change;
        QVTEditorTransactionTypeChoice::applyTransactionType(*copy, check, {}, &change, nullptr);
        benchmark::DoNotOptimize(change.numberField);
        QVTEditorTransactionTypeChoice::applyTransactionType(*copy, withdrawal, {}, &change, nullptr);
        benchmark::DoNotOptimize(change.numberField);
    }
}
BENCHMARK(BM_ChooseCheckThenWithdrawalInTheCopy)->Unit(benchmark::kMillisecond)->Iterations(20);

// The first choice after editing began: the scratch pad has not read the
// account's register yet. Argument 1: the document's account, whose
// register is loaded, numbers the check; 0: the copy's account does.
void BM_ChooseCheckInAFreshCopy(benchmark::State &state)
{
    const QVTEditorTypeChoiceOptions options{
        .numberingAccount = state.range(0) ? sharedBusyRegister().account : nullptr};
    BenchRegister &busy = sharedBusyRegister();
    QVTLineItem *original = recentChangeableLineItem();
    QVTTransactionType *check = busy.package->transactionTypeForIdentifier(QStringLiteral("Check"));
    if (!original || !check) {
        state.SkipWithError("no line item whose type may be changed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<QVTAccountsPackage> pad = busy.package->makeScratchPadAccountsPackage();
        auto *copy = dynamic_cast<QVTLineItem *>(pad->objectForForeignObject(original));
        const bool copied = copy && QVTAccountsPackage::copyTransactionForLineItem(original, copy, true, nullptr);
        state.ResumeTiming();
        if (!copied) {
            state.SkipWithError("no scratch-pad copy");
            break;
        }
        QVTEditorTransactionTypeChange change;
        QVTEditorTransactionTypeChoice::applyTransactionType(*copy, check, options, &change, nullptr);
        benchmark::DoNotOptimize(change.numberField);
        state.PauseTiming();
        pad.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChooseCheckInAFreshCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { sharedBusyRegister(); });
}
