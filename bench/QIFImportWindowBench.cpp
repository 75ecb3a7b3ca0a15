// A long QIF file read as the Import… command reads it, in an application
// with widgets: the main thread's longest stall from the start of the
// reading until its registers arrive, and the longest gap between two
// paints of the "Preparing Transactions" window meanwhile. The synchronous
// read is timed beside it, and the file's read from disk, which stays on
// the main thread. The household book of tools/testdata/gen_household.py.
#include "entrypoints/QVTDocumentImporter.h"
#include "entrypoints/QVTQIFImport.h"
#include "routing/QVTImportFileRoute.h"
#include "windows/QVTProgressController.h"
#include "windows/QVTProgressWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QString householdQIF()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString made = dir.filePath(QStringLiteral("household.qif"));
        QProcess::execute(QStringLiteral("python3"),
                          {QStringLiteral(MIRVO_HOUSEHOLD_GENERATOR), QStringLiteral("100000"), dir.path()});
        return QFileInfo::exists(made) ? made : QString();
    }();
    return path;
}

const QString &householdText()
{
    static const QString text = [] {
        QVTImportFileRoute::ReadText read;
        const QString path = householdQIF();
        return !path.isEmpty() && QVTImportFileRoute::readFile(path, QVTImportFileRoute::Road::ImportCommand, &read, nullptr)
                   ? read.text
                   : QString();
    }();
    return text;
}

// Records the longest time between paints of a widget and its children.
class PaintGaps : public QObject
{
public:
    explicit PaintGaps(QWidget *window)
    {
        window->installEventFilter(this);
        for (QWidget *child : window->findChildren<QWidget *>())
            child->installEventFilter(this);
        m_sinceLast.start();
    }
    double longestMs() const { return std::max(m_longest, m_sinceLast.nsecsElapsed() / 1e6); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            m_longest = std::max(m_longest, m_sinceLast.nsecsElapsed() / 1e6);
            m_sinceLast.restart();
        }
        return false;
    }

private:
    QElapsedTimer m_sinceLast;
    double m_longest = 0;
};

// The review keeps the registers it is given: so does this one, until the
// figure is taken, so that their release is not timed as the reading's.
QVTDocumentImporter::Readers readersKeeping(QVariantList *kept)
{
    QVTDocumentImporter::Readers readers;
    QVTQIFImport::joinReader(readers);
    readers.runImport = [kept](const QVariantList &registers, QVTPrimaryAccount *, const QString &) {
        *kept = registers;
    };
    return readers;
}

void BM_QIFReadInTheBackground(benchmark::State &state)
{
    const QString &text = householdText();
    if (text.isEmpty()) {
        state.SkipWithError("the household generator did not run");
        return;
    }
    double longestStall = 0;
    double longestPaintGap = 0;
    for (auto _ : state) {
        QVariantList arrived;
        QVTDocumentImporter importer(nullptr, readersKeeping(&arrived));
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        QElapsedTimer wall;
        wall.start();
        sinceTick.start();
        ticker.start();
        const QPointer<QVTProgressController> progress = QVTQIFImport::readQIFStringInBackground(importer, text, nullptr);
        PaintGaps gaps(progress->window());
        // The start (the window shown) counts as a stall too.
        longestStall = std::max(longestStall, sinceTick.nsecsElapsed() / 1e6);
        while (arrived.isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(wall.nsecsElapsed() / 1e9);
        longestPaintGap = std::max(longestPaintGap, gaps.longestMs());
        ticker.stop();
        state.PauseTiming();
        arrived.clear();
        state.ResumeTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["longest main-thread stall ms"] = longestStall;
    state.counters["longest gap between paints ms"] = longestPaintGap;
}
BENCHMARK(BM_QIFReadInTheBackground)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same reading on the main thread, as it was: all of it is one stall.
void BM_QIFReadOnTheMainThread(benchmark::State &state)
{
    const QString &text = householdText();
    if (text.isEmpty()) {
        state.SkipWithError("the household generator did not run");
        return;
    }
    for (auto _ : state) {
        QVariantList arrived;
        QVTDocumentImporter importer(nullptr, readersKeeping(&arrived));
        QVTQIFImport::importQIFString(importer, text, nullptr);
        state.PauseTiming();
        arrived.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QIFReadOnTheMainThread)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

// The file's bytes read and decoded, before the reader is chosen.
void BM_QIFFileReadFromDisk(benchmark::State &state)
{
    const QString path = householdQIF();
    for (auto _ : state) {
        QVTImportFileRoute::ReadText read;
        if (!QVTImportFileRoute::readFile(path, QVTImportFileRoute::Road::ImportCommand, &read, nullptr)) {
            state.SkipWithError("the file was not read");
            return;
        }
        benchmark::DoNotOptimize(read.text.size());
    }
}
BENCHMARK(BM_QIFFileReadFromDisk)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    householdText();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
