// The setup assistants at scale. The household book of gen_household.py
// at 100,000 transactions through option 5 of the new-document assistant
// (date format found, shell saved, imported, account types saved), beside
// the QIF import operation alone on the same file and Debian's ledger
// reading the same postings, in one run. A step change of the assistant
// sheet. A new account with 5,000 downloaded transactions and 100
// positions inserted, merged and committed.
#include "LedgerlessDocument.h"

#include "QVTAssistantWindowController.h"
#include "QVTNewAccountFinishedController.h"
#include "QVTNewAccountPositions.h"
#include "QVTNewDocumentBuilder.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLineItemsOperation.h"
#include "newdocument/QVTQIFImportOperation.h"
#include "primary/QVTSecurity.h"
#include "runloop/OperationQueue.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// Empty paths mean that the generator failed. The benchmarks test for that and skip themselves
// instead of importing nothing.
struct Household
{
    QTemporaryDir folder;
    QString qif;
    QString ledger;
};

// The generator runs once, on the first call, and later calls share its files, which stay until
// the process ends. Each benchmark calls this before its loop, so generating is not timed.
const Household &household()
{
    static Household book = [] {
        Household made;
        QProcess generator;
        generator.start(QStringLiteral("python3"),
                        {QStringLiteral(MIRVO_SOURCE_DIR "/tools/testdata/gen_household.py"), QStringLiteral("100000"),
                         made.folder.path()});
        // Waits up to five minutes, as the limit is in milliseconds. A missing python3, a timeout
        // or a nonzero exit code all leave both paths empty.
        if (generator.waitForFinished(300000) && generator.exitCode() == 0) {
            made.qif = made.folder.filePath(QStringLiteral("household.qif"));
            made.ledger = made.folder.filePath(QStringLiteral("household.ledger"));
        }
        return made;
    }();
    return book;
}

// Follows the assistant's sequence on a new package: find the date format, prepare and save the
// shell, import on a queue, set an account type, save. Creating the untitled document and taking
// everything down are done with the timing paused.
void BM_NewDocumentOption5Household(benchmark::State &state)
{
    if (household().qif.isEmpty()) {
        state.SkipWithError("gen_household.py did not run");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            package->addFeaturePackage(feature);
        mirvo::Error error;
        package->writeToURL(folder.filePath(QStringLiteral("Untitled.mirvo")), &error);
        QVTNewDocumentSetupInfo info;
        info.sourceFileOption = QVTNewDocumentOtherQIF;
        info.sourceFilePath = household().qif;
        info.savePath = folder.filePath(QStringLiteral("Household.mirvo"));
        info.currencyInfo = QVTCurrencyInfo{QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")};
        // Saves to the path the builder hands in and then saves the contents; a failed write skips
        // the save. It holds the package by reference, so it may only be called while this pass's
        // package exists.
        const auto saveAs = [&package](const QString &path, mirvo::Error *e) {
            return package->writeToURL(path, e) && package->save(e);
        };
        state.ResumeTiming();

        const QString format = QVTNewDocumentBuilder::dateFormatForQIFFile(info.sourceFilePath);
        // An empty format means that none was found in the file. The test comes first, so no shell
        // is prepared for a file that could not be imported afterwards.
        if (format.isEmpty() || !QVTNewDocumentBuilder::prepareQIFShell(*package, info, saveAs, &error)) {
            state.SkipWithError("the shell was not made");
            return;
        }
        auto operation = QVTNewDocumentBuilder::makeQIFImportOperation(package, info, format);
        {
            // The block destroys the queue once the operation has finished, so nothing is left on
            // it when the accounts are read below.
            mirvo::OperationQueue queue;
            queue.addOperation(operation);
            operation->waitUntilFinished();
        }
        // Delivers whatever the import posted to this thread before the accounts are read and
        // changed.
        QCoreApplication::processEvents();
        // Stands for the account type step: one account is changed after the import, so the save
        // below has a change of the user's kind to write.
        for (QVTPrimaryAccount *account : package->orderedActiveSourceAccounts())
            if (account->name() == QStringLiteral("Wallet"))
                account->setAccountType(9);
        // The import's own error is tested first, so a failed import is not saved.
        if (operation->error() || !package->save(&error))
            state.SkipWithError("the household was not imported");

        state.PauseTiming();
        // The operation was made with the package, so it is released before the package is. The
        // events that follow clear up what the two left for this thread.
        operation.reset();
        package.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// The import is waited for, so real time is what the user would see. MeasureProcessCPUTime counts
// the CPU time of all the process's threads, not just the waiting one.
BENCHMARK(BM_NewDocumentOption5Household)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();

// The lower bound for the benchmark above: the same file and currency, but without the shell, the
// account type or the final save in the time.
void BM_QIFImportOperationAloneHousehold(benchmark::State &state)
{
    if (household().qif.isEmpty()) {
        state.SkipWithError("gen_household.py did not run");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        BenchDocument document(folder.filePath(QStringLiteral("Household.mirvo")));
        auto operation = std::make_shared<QVTQIFImportOperation>();
        operation->setAccountsPackage(document.package);
        operation->setSourceFilePath(household().qif);
        // Found here with the timing paused, while the assistant's benchmark counts it. The
        // difference between the two results therefore includes the search for the format.
        operation->setDateFormat(QVTNewDocumentBuilder::dateFormatForQIFFile(household().qif));
        operation->setDefaultCurrencyInfo({QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")});
        mirvo::OperationQueue queue;
        state.ResumeTiming();

        queue.addOperation(operation);
        operation->waitUntilFinished();
        if (operation->error())
            state.SkipWithError("the household was not imported");

        state.PauseTiming();
        // The operation goes first, then the events it may have left, and only then is the
        // document closed that it imported into.
        operation.reset();
        QCoreApplication::processEvents();
        document.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QIFImportOperationAloneHousehold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();

void BM_LedgerReadsHousehold(benchmark::State &state)
{
    if (household().ledger.isEmpty()) {
        state.SkipWithError("gen_household.py did not run");
        return;
    }
    for (auto _ : state) {
        QProcess ledger;
        ledger.start(QStringLiteral("ledger"), {QStringLiteral("-f"), household().ledger, QStringLiteral("balance")});
        // Covers the whole life of the process, from its start to its exit, so the result includes
        // loading the program as well as reading the file. Stopping at the first failure keeps a
        // missing ledger from being reported as a very fast one.
        if (!ledger.waitForFinished(300000) || ledger.exitCode() != 0) {
            state.SkipWithError("ledger did not run");
            return;
        }
    }
}
// The work is done in a child process, whose CPU time does not count towards this one, so only
// real time says anything here.
BENCHMARK(BM_LedgerReadsHousehold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A step that shows a label and a bar.
class BenchStep : public QVTAssistantViewController
{
public:
    // The views are members handed out as plain pointers, so they are valid just as long as the
    // step is. A QWidget leaves its parent when it is destroyed, so deleting a step also takes its
    // labels out of the window.
    QWidget *bottomButtonBarViewForAssistantWindowController(QVTAssistantWindowController &) override { return &bar; }
    QWidget *mainViewForAssistantWindowController(QVTAssistantWindowController &) override { return &main; }
    QWidget *fullWindowViewForAssistantWindowController(QVTAssistantWindowController &) override { return &main; }
    bool viewUsesFullWindowForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &) override {}
    void assistantWindowControllerWillRemoveView(QVTAssistantWindowController &) override {}
    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return true; }
    QLabel main{QStringLiteral("A step of the assistant")};
    QLabel bar{QStringLiteral("Cancel  Continue")};
};

void BM_AssistantStepChange(benchmark::State &state)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    QVTAssistantWindowController assistant(&window);
    // A first step is pushed before the sheet begins and stays there. Each pass pushes a second
    // one on top and pops it again, so the assistant is not emptied while the sheet is open.
    assistant.pushViewController(std::make_unique<BenchStep>());
    assistant.beginSheetModalForWindow(&window, nullptr);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        assistant.pushViewController(std::make_unique<BenchStep>());
        // Handling the events after each change brings the layout and painting it queued into the
        // measured time, instead of letting them pile up for a later pass.
        QCoreApplication::processEvents();
        assistant.popViewController();
        QCoreApplication::processEvents();
    }
    // A pass is one push and one pop, so it counts as two step changes and the rate reads as
    // changes per second.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_AssistantStepChange)->Unit(benchmark::kMicrosecond);

// The first argument is the number of transactions, the second the number of positions. The timed
// part imports the items into an account of the scratch pad, merges the positions into it, adds
// the line for the balance and commits the account.
void BM_NewAccountCommitDownload(benchmark::State &state)
{
    const int transactions = int(state.range(0));
    const int positions = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        BenchDocument document(folder.filePath(QStringLiteral("Books.mirvo")));
        QVTNewAccountSetupInfo info;
        // A plain pointer that does not keep the package alive, so `document` must stay open as
        // long as `info` refers to it.
        info.accountsPackage = document.package.get();
        info.scratchPadAccountsPackage = document.package->makeBackgroundAccountsPackage();
        mirvo::Error error;
        QVTCurrency *usd = info.scratchPadAccountsPackage->currencyForCurrencyCode(QStringLiteral("USD"));
        info.scratchPadAccount = info.scratchPadAccountsPackage->insertNewPrimaryAccount(QStringLiteral("Brokerage"), 4, usd, &error);
        QList<QVariantMap> items;
        const QDateTime start(QDate(2024, 1, 1), QTime(12, 0), QTimeZone::utc());
        // The items lie an hour apart, so 5,000 of them reach from 1 January to 27 July 2024.
        // Amounts run from -1 to -97 and are never zero: i = 200 gives 200 % 97 = 6, so -7. The
        // payees repeat after 50.
        for (int i = 0; i < transactions; ++i)
            items.append({{QVTImportKey::date, start.addSecs(qint64(i) * 3600)},
                          {QVTImportKey::amount, QVariant::fromValue(mirvo::Decimal(-(i % 97) - 1))},
                          {QVTImportKey::payee, QStringLiteral("Payee %1").arg(i % 50)}});
        // Each position has a symbol of its own, so none of them can be taken for another in the
        // merge. The last of 100 is SEC99 with 109 shares worth 1099.
        for (int p = 0; p < positions; ++p) {
            QVTInvestmentPositionInfo position;
            position.securitySymbol = QStringLiteral("SEC%1").arg(p);
            position.securityName = QStringLiteral("Security %1").arg(p);
            position.numberOfShares = mirvo::Decimal(10 + p);
            position.marketValue = mirvo::Decimal(1000 + p);
            info.investmentPositions.append(position);
        }
        info.accountBalance = mirvo::Decimal(25000);
        state.ResumeTiming();

        auto operation = std::make_shared<QVTImportLineItemsOperation>();
        operation->setAccount(info.scratchPadAccount);
        operation->setItemsToImport(items);
        {
            // The queue is gone and the import finished when this block ends. The merge needs
            // that, as it works on the same account.
            mirvo::OperationQueue queue;
            queue.addOperation(operation);
            operation->waitUntilFinishedServingCallbacks();
        }
        info.investmentPositionFixups = QVTNewAccountPositions::mergeInvestmentPositions(info.investmentPositions,
                                                                                         info.scratchPadAccount);
        // Is given a null QDateTime, so no date is chosen here for the balance. It comes after the
        // merge and before the commit, so its line is committed with the rest.
        QVTNewAccountFinishedController::createLineItemForBalance(info.accountBalance, QDateTime(), info.scratchPadAccount);
        // Besides the commit itself, the number of fixups is checked: one is expected for each
        // position handed to the merge.
        if (!QVTNewAccountFinishedController::commitAccount(info.scratchPadAccount, &error)
            || info.investmentPositionFixups.size() != positions)
            state.SkipWithError("the account was not committed");

        state.PauseTiming();
        operation.reset();
        // An empty info lets go of the scratch pad and of the pointer to the document's package
        // before the document is closed.
        info = QVTNewAccountSetupInfo();
        QCoreApplication::processEvents();
        document.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewAccountCommitDownload)->Args({5000, 100})->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the run with 1 before anything is measured, instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
