// The busy register of the household book as a person uses it in the main
// window: a keystroke in the search field, the register refilled and
// painted once typing pauses, and quitting after the last save. The book
// is a copy of the shared one (MIRVO_BENCH_BOOK keeps that between runs).

#include "BookGenerator.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "QVTAccountViewController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainWindowSettings.h"

#include "calculations/QVTCalculationFeaturePackage.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &bookCopy()
{
    static const QString path = copyOfSharedBenchBook();
    return path;
}

// The book open in its window, the busy account's register shown, every
// balance calculation of the open finished.
struct OpenBook
{
    QPointer<AccountsDocument> document;
    QVTMainAccountsWindowController *controller = nullptr;
    QWidget *window = nullptr;
    QVTAccountViewController *accountView = nullptr;
};

OpenBook openBookInWindow()
{
    OpenBook open;
    mirvo::Error error;
    open.document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(bookCopy(), true, &error);
    if (!open.document) {
        std::fprintf(stderr, "book not opened: %s\n", qPrintable(error.localizedDescription()));
        return open;
    }
    open.controller = open.document->mainAccountsWindowController();
    open.window = open.controller->window();
    open.window->resize(1100, 720);
    open.window->show();
    open.controller->selectPrimaryAccount(benchBusyAccount(open.document->accountsPackage()->managedObjectContext()));
    QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    open.accountView = dynamic_cast<QVTAccountViewController *>(open.controller->currentViewController());
    return open;
}

// What quitting does once the documents are asked to close: their close
// sequences, then what the application does after its event loop.
void quitLikeTheApplication()
{
    bool closed = false;
    CVLDocumentController::sharedDocumentController().closeAllDocuments([&closed](bool) { closed = true; });
    while (!closed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QVTCalculationFeaturePackage::operationQueue().cancelAllOperations();
    QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

OpenBook &sharedOpenBook()
{
    static OpenBook open = openBookInWindow();
    return open;
}

// A typing pause has passed: the refilter fires and the window paints.
void showResultsOfPause(OpenBook &open)
{
    open.accountView->updateVisisbleLineItmes();
    // The table lays its rows out in a posted event, before it paints.
    QCoreApplication::processEvents();
    open.window->repaint();
}

// The first search of a register after the book opened, typed as a person
// types (a key every 150 ms): the time from the pause to the register
// painted with the results, on the clock, since the typing and the wait are
// not work. The transactions and their other sides are still unread when
// the typing starts. Registered first: the book must not be open yet.
void firstSearchAfterOpen(benchmark::State &state, const QString &text)
{
    for (auto _ : state) {
        OpenBook open = openBookInWindow();
        if (!open.accountView) {
            state.SkipWithError("no register");
            return;
        }
        QLineEdit *field = open.controller->searchField();
        field->setFocus();
        // The longest turn of the event loop while typing: how long a key
        // may wait for its echo.
        qint64 longestTurn = 0;
        for (const QChar c : text) {
            QTest::keyClicks(field, QString(c));
            QElapsedTimer typing;
            typing.start();
            while (typing.elapsed() < 150) {
                QElapsedTimer turn;
                turn.start();
                QCoreApplication::processEvents();
                longestTurn = std::max(longestTurn, turn.nsecsElapsed());
                QThread::usleep(500);
            }
        }
        state.counters["longestTurnWhileTypingMs"] = double(longestTurn) / 1e6;
        // Polled, so that no wait for the pause counts: the turn that
        // refilters is timed from its start.
        qint64 refilter = 0;
        while (open.accountView->isSearchPending()) {
            QThread::usleep(500);
            QElapsedTimer timer;
            timer.start();
            QCoreApplication::processEvents();
            refilter = timer.nsecsElapsed();
        }
        QElapsedTimer paint;
        paint.start();
        QCoreApplication::processEvents();
        open.window->repaint();
        state.SetIterationTime(double(refilter + paint.nsecsElapsed()) / 1e9);
        state.counters["rows"] = double(open.accountView->currentViewController()->visibleLineItems().size());
        quitLikeTheApplication();
    }
}
void BM_FirstSearchAfterOpen(benchmark::State &state) { firstSearchAfterOpen(state, QStringLiteral("payee 123")); }
BENCHMARK(BM_FirstSearchAfterOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same with digits: every amount of the register is also written out.
void BM_FirstAmountSearchAfterOpen(benchmark::State &state) { firstSearchAfterOpen(state, QStringLiteral("1234")); }
// One run: the texts of amounts, once written, are kept for the process.
BENCHMARK(BM_FirstAmountSearchAfterOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// One keystroke in the search field, alternately adding a letter and
// taking it away again; the refilter waits for the pause.
void BM_SearchFieldKeystroke(benchmark::State &state)
{
    OpenBook &open = sharedOpenBook();
    if (!open.accountView) {
        state.SkipWithError("no register");
        return;
    }
    QLineEdit *field = open.controller->searchField();
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, QStringLiteral("payee 12"));
    bool add = true;
    for (auto _ : state) {
        if (add)
            QTest::keyClick(field, Qt::Key_3);
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        add = !add;
    }
    state.counters["pending"] = open.accountView->isSearchPending() ? 1 : 0;
    open.accountView->setSearchString(QString());
    showResultsOfPause(open);
}
BENCHMARK(BM_SearchFieldKeystroke)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Iterations(200);

// From the pause in typing to the register painted with the results: the
// text is typed untimed, then the refilter and the paint are timed. The
// texts take turns and none holds another, so each is a search of the
// whole register, as after a new text.
void searchResultsShown(benchmark::State &state, const QStringList &texts)
{
    OpenBook &open = sharedOpenBook();
    if (!open.accountView) {
        state.SkipWithError("no register");
        return;
    }
    QLineEdit *field = open.controller->searchField();
    qsizetype next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field->clear();
        QTest::keyClicks(field, texts.at(next));
        next = (next + 1) % texts.size();
        state.ResumeTiming();
        showResultsOfPause(open);
    }
    state.counters["rows"] = double(open.accountView->currentViewController()->visibleLineItems().size());
}

void BM_SearchResultsShownPayee(benchmark::State &state)
{
    searchResultsShown(state, {QStringLiteral("payee 123"), QStringLiteral("payee 321")});
}
BENCHMARK(BM_SearchResultsShownPayee)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);

void BM_SearchResultsShownNoMatch(benchmark::State &state)
{
    searchResultsShown(state, {QStringLiteral("no such text"), QStringLiteral("nothing like it")});
}
BENCHMARK(BM_SearchResultsShownNoMatch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);

void BM_SearchResultsShownAmount(benchmark::State &state)
{
    searchResultsShown(state, {QStringLiteral("1234"), QStringLiteral("4321")});
}
BENCHMARK(BM_SearchResultsShownAmount)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);

// Typing on after a pause: the text grows by one character, so only what
// the shorter text found is looked at again.
void BM_SearchResultsShownTypingOn(benchmark::State &state)
{
    OpenBook &open = sharedOpenBook();
    if (!open.accountView) {
        state.SkipWithError("no register");
        return;
    }
    QLineEdit *field = open.controller->searchField();
    for (auto _ : state) {
        state.PauseTiming();
        field->clear();
        QTest::keyClicks(field, QStringLiteral("payee 1"));
        showResultsOfPause(open);
        QTest::keyClick(field, Qt::Key_2);
        state.ResumeTiming();
        showResultsOfPause(open);
    }
    state.counters["rows"] = double(open.accountView->currentViewController()->visibleLineItems().size());
}
BENCHMARK(BM_SearchResultsShownTypingOn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);

// Clearing the field brings all 60,000 rows back.
void BM_SearchClearedAllRowsShown(benchmark::State &state)
{
    OpenBook &open = sharedOpenBook();
    if (!open.accountView) {
        state.SkipWithError("no register");
        return;
    }
    QLineEdit *field = open.controller->searchField();
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClicks(field, QStringLiteral("payee 123"));
        showResultsOfPause(open);
        field->clear();
        open.accountView->setSearchString(QString());
        state.ResumeTiming();
        showResultsOfPause(open);
    }
    state.counters["rows"] = double(open.accountView->currentViewController()->visibleLineItems().size());
}
BENCHMARK(BM_SearchClearedAllRowsShown)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);

// Quitting with the book open and saved: the close sequence, the windows
// gone and the document's package released. Each run opens the book anew,
// untimed.
void BM_QuitAfterLastSave(benchmark::State &state)
{
    // The register benchmarks' document goes first, untimed.
    if (sharedOpenBook().document)
        quitLikeTheApplication();
    for (auto _ : state) {
        state.PauseTiming();
        OpenBook open = openBookInWindow();
        if (!open.document) {
            state.SkipWithError("book not opened");
            return;
        }
        // A search has read every transaction of the register and its other sides.
        QTest::keyClicks(open.controller->searchField(), QStringLiteral("1234"));
        showResultsOfPause(open);
        // The last save is of an edit, as after a person's last change.
        QVTLineItem *last = open.accountView->currentViewController()->visibleLineItems().value(0);
        if (!last) {
            state.SkipWithError("empty register");
            return;
        }
        last->setMemo(QStringLiteral("quitting %1").arg(state.iterations()));
        mirvo::Error error;
        open.document->accountsPackage()->save(&error);
        // The person quits a moment after the save, while the calculations
        // that every save starts run.
        QTest::qWait(int(state.range(0)));
        state.counters["calculationsLeft"] = QVTCalculationFeaturePackage::operationQueue().operationCount();
        const std::weak_ptr<QVTAccountsPackage> package = open.document->sharedAccountsPackage();
        state.ResumeTiming();
        quitLikeTheApplication();
        // What the application's end discards: the calculations' last
        // callbacks, which hold the package.
        QCoreApplication::sendPostedEvents();
        if (open.document || !package.expired()) {
            state.SkipWithError("the document or its package outlived the quit");
            return;
        }
    }
}
BENCHMARK(BM_QuitAfterLastSave)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->ArgName("msAfterSave")
    ->Arg(100)
    ->Arg(400)
    ->Arg(800);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    QVTMainWindowSettings::registerArchiveClass();
    mirvo::UserDefaults::standardUserDefaults().setPersistentDomainPath(workDir().filePath(QStringLiteral("defaults.ini")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bookCopy();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
