// The editor's split lines on a transaction of N split lines in its scratch-
// pad copy: one amount typed into a cell (validated, balanced onto the
// suppressed line, list rebuilt, table rows refreshed), and switching the
// split lines and their table from the original to the copy.
#include "QVTTransactionEditorDetailsColumns.h"
#include "QVTTransactionEditorDetailsModel.h"
#include "QVTTransactionEditorSplitLines.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "defaults/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

using mirvo::Decimal;

// A saved document whose one transaction has `splits` category lines of 1.00
// and an empty line, and the copy of it in a scratch pad.
struct SplitDocument {
    // Builds and saves the document first, then copies its transaction into the scratch pad, so
    // original and copy start out with the same split lines.
    explicit SplitDocument(int splits)
    {
        package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            package->addFeaturePackage(feature);
        package->writeToURL(dir.filePath(QStringLiteral("Splits.mirvodoc")), nullptr);
        package->setupDefaultTransactionTypes(nullptr);
        mirvo::ManagedObjectContext *context = package->managedObjectContext();
        QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"),
                                                          QStringLiteral("$"), context, nullptr);
        auto *checking = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
        checking->setStringValue(QStringLiteral("name"), QStringLiteral("Checking"));
        checking->setIntegerValue(QStringLiteral("type"), 0);
        checking->setToOne(QStringLiteral("currency"), usd);
        checking->markAsCreated();
        auto *food = context->insertNewObject<QVTCategory>(QStringLiteral("Category"));
        food->setStringValue(QStringLiteral("name"), QStringLiteral("Food"));
        food->markAsCreated();

        original = checking->insertNewTransaction(QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()));
        QVTTransaction *t = original->transaction();
        t->beginEditing();
        // Line items the new transaction already has besides the account's own. They are used up
        // before any are inserted, so that they count towards the requested splits instead of
        // adding to them.
        QList<QVTLineItem *> free = original->orderedSiblingLineItems();
        for (int i = 0; i < splits; ++i) {
            QVTLineItem *split = free.isEmpty() ? t->insertNewLineItem() : free.takeFirst();
            split->setAccount(food);
            split->setTransactionAmount(Decimal(1));
        }
        // Left without an account or amount, in addition to the requested number of splits.
        t->insertNewLineItem();
        // Balances the splits: ten lines of 1.00 need -10 on the checking account's line.
        original->setTransactionAmount(Decimal(-splits));
        t->endEditing();
        package->save(nullptr);

        pad = package->makeScratchPadAccountsPackage();
        // Looks up the original's counterpart in the pad; the call below then fills it from the
        // original's transaction.
        copy = dynamic_cast<QVTLineItem *>(pad->objectForForeignObject(original));
        QVTAccountsPackage::copyTransactionForLineItem(original, copy, true, nullptr);
    }

    // Declared first so that it is destroyed last: the pad and the package are released before the
    // folder with the document's file is removed.
    QTemporaryDir dir;
    std::shared_ptr<QVTAccountsPackage> package;
    std::shared_ptr<QVTAccountsPackage> pad;
    // Plain pointers into the package and the pad respectively, usable only while those two are
    // held.
    QVTLineItem *original = nullptr;
    QVTLineItem *copy = nullptr;
};

// Settings kept in a temporary folder, so a run neither reads nor changes the user's own. Both
// benchmarks share them. The folder is declared before the defaults and therefore outlives them.
mirvo::UserDefaults &benchDefaults()
{
    static QTemporaryDir dir;
    static mirvo::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    return defaults;
}

void BM_EditSplitAmount(benchmark::State &state)
{
    // The document, the split lines and the model are declared in order of dependence, so they are
    // torn down from the model back to the document.
    SplitDocument document(int(state.range(0)));
    QVTTransactionEditorSplitLines splitLines(benchDefaults());
    splitLines.setUseMainLineItemForBalance(false);
    splitLines.setLineItem(document.copy, true);
    QVTTransactionEditorDetailsModel model(splitLines);
    const QModelIndex cell = model.index(
        0, model.columnForIdentifier(QString::fromLatin1(QVTTransactionEditorDetailsColumns::kAccountCreditAmountColumn)));
    int cents = 100;
    for (auto _ : state) {
        // The splits are saved at 1.00, so the first edit types 1.25 and the next 1.00 again. No
        // edit repeats the value already in the cell.
        cents = cents == 100 ? 125 : 100;
        // The cents are padded to two digits: 100 becomes "1.00", where unpadded it would read
        // "1.0".
        benchmark::DoNotOptimize(model.setData(cell, QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10,
                                                                                               QLatin1Char('0'))));
    }
    state.counters["splits"] = double(state.range(0));
}
BENCHMARK(BM_EditSplitAmount)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Odd iterations switch to the copy with editing on, even ones back to the original with editing
// off, so the reported time averages both directions.
void BM_BeginEditingSwapsTheRows(benchmark::State &state)
{
    SplitDocument document(int(state.range(0)));
    QVTTransactionEditorSplitLines splitLines(benchDefaults());
    // Starts on the original so that the first iteration is already a real switch.
    splitLines.setLineItem(document.original, false);
    QVTTransactionEditorDetailsModel model(splitLines);
    bool editing = false;
    for (auto _ : state) {
        editing = !editing;
        splitLines.setLineItem(editing ? document.copy : document.original, editing);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["splits"] = double(state.range(0));
}
// Steps of ten in the number of splits show how the cost grows with the length of the list.
BENCHMARK(BM_BeginEditingSwapsTheRows)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // No widgets are made here, the table model being driven without a view, so a core application
    // is enough.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
