// The main window over the household book of 100,000 transactions: opening
// the document to its window painted with the source list's balances, and
// selecting another row of the source list. Each run also saves the window
// to build/screenshots/main-window.png.

#include "BookGenerator.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceListController.h"
#include "QVTMainWindowSettings.h"

#include "calculations/QVTCalculationFeaturePackage.h"
#include "runloop/OperationQueue.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Made on first use and deleted when the process ends. It holds both the generated book and the
// defaults file that main sets, so neither outlives the run.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The static initialiser generates the book once, on the first call, and later calls only return
// the path. If generation fails the path is returned all the same; the message is printed here and
// the failure then shows when the book is opened.
const QString &bookPath()
{
    static const QString path = [] {
        const QString p = workDir().filePath(QStringLiteral("Household.mirvo"));
        mirvo::Error error;
        // An unset variable, or one that is not a whole number, reads as 0 and gives the full
        // book; 1 gives the small one.
        const BookSpec spec = qEnvironmentVariableIntValue("MIRVO_BENCH_SMALL_BOOK") ? BookSpec::small() : BookSpec();
        if (!generateBook(p, spec, nullptr, &error))
            std::fprintf(stderr, "book not made: %s\n", qPrintable(error.localizedDescription()));
        return p;
    }();
    return path;
}

// Returns null after printing the reason, so callers must test the result. An opened document is
// theirs to hand to closeBook.
AccountsDocument *openBook()
{
    mirvo::Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(bookPath(), true, &error);
    if (!document)
        std::fprintf(stderr, "book not opened: %s\n", qPrintable(error.localizedDescription()));
    return document;
}

void closeBook(AccountsDocument *document)
{
    // The order counts here. Background calculations must be finished before the document they may
    // be working on is deleted, and events they have posted are delivered while it still exists.
    QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    CVLDocumentController::sharedDocumentController().removeDocument(document);
    delete document;
    // processEvents does not carry out deleteLater requests outside a running event loop, so they
    // are sent by hand; otherwise such objects would pile up from one iteration to the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window painted: a grab paints every visible widget, the source list's
// rows with the balances they hold.
QPixmap paintWindow(QWidget *window)
{
    return window->grab();
}

void BM_LaunchToMainWindowPaintedWithBalances(benchmark::State &state)
{
    // Makes the book before a timer starts. Without this call the first iteration would include
    // its generation.
    bookPath();
    bool saved = false;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        AccountsDocument *document = openBook();
        if (!document) {
            state.SkipWithError("book not opened");
            return;
        }
        QWidget *window = document->mainAccountsWindowController()->window();
        window->resize(1100, 720);
        window->show();
        QCoreApplication::processEvents();
        // The picture is thrown away; it is the painting that is timed.
        paintWindow(window);
        // Nanoseconds to the seconds the library expects. The screenshot and the closing of the
        // book come after this reading and are not counted.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!saved) {
            // The picture as a user sees the book: an account selected.
            auto *controller = document->mainAccountsWindowController();
            // value(0) gives a null pointer on an empty list, where indexing would assert.
            controller->selectPrimaryAccount(document->accountsPackage()->orderedActiveSourceAccounts().value(0));
            QCoreApplication::processEvents();
            // QPixmap::save does not create missing folders.
            QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
            paintWindow(window).save(QStringLiteral(MIRVO_SCREENSHOT_DIR "/main-window.png"));
            saved = true;
        }
        closeBook(document);
    }
}
BENCHMARK(BM_LaunchToMainWindowPaintedWithBalances)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SelectAnotherSourceListRow(benchmark::State &state)
{
    AccountsDocument *document = openBook();
    if (!document) {
        state.SkipWithError("book not opened");
        return;
    }
    auto *controller = document->mainAccountsWindowController();
    QWidget *window = controller->window();
    window->resize(1100, 720);
    window->show();
    QCoreApplication::processEvents();
    // Fetched once, outside the timing. The list must not be empty, since it is indexed and its
    // size is the divisor that wraps the index.
    const QList<QVTPrimaryAccount *> accounts = document->accountsPackage()->orderedActiveSourceAccounts();
    qsizetype next = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        controller->selectPrimaryAccount(accounts[next]);
        // Steps through the accounts and wraps: with three, the order is 0, 1, 2, 0. At least two
        // are needed for each step to change the selection.
        next = (next + 1) % accounts.size();
        // repaint draws at once, whereas update would only queue a request; processEvents then
        // handles what the selection itself has queued.
        window->repaint();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    closeBook(document);
}
BENCHMARK(BM_SelectAnotherSourceListRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QApplication, which picks its platform plugin as it is constructed.
    // Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    QVTMainWindowSettings::registerArchiveClass();
    // Set before a window is opened, so that the standard defaults are kept in the temporary
    // folder.
    mirvo::UserDefaults::standardUserDefaults().setPersistentDomainPath(workDir().filePath(QStringLiteral("defaults.ini")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
