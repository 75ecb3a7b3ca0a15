/*
 * Waits for a window's report pages to settle, and reads an exported PDF back as lines of text.
 * exportedLines chooses the export command, answers its save panel and passes the written file to
 * linesOfPdf. Failure comes back as null or an empty list.
 */
#include "WalkReportPages.h"

#include "WalkGermanReader.h"
#include "WalkHarness.h"

#include "QVTReportCoordinator.h"
#include "QVTReportMultiPageView.h"

#include <QFile>
#include <QFileDialog>
#include <QMainWindow>

#include <poppler-qt6.h>

#include <memory>

namespace walk {

QVTReportMultiPageView *laidOutPages(QMainWindow *window)
{
    QVTReportMultiPageView *pages = nullptr;
    waitFor([&] {
        // Cleared on each try, so a view found earlier and since replaced is not kept.
        pages = nullptr;
        for (auto *each : window->findChildren<QVTReportMultiPageView *>())
            if (each->isVisible())
                pages = each;
        return pages && pages->reportCoordinator() && !pages->needsLayout() && pages->numberOfPages() > 0
               && !pages->reportCoordinator()->loadingData() && !pages->pages().pieces.empty();
    }, 30000);
    pause(100);
    // Layout may be needed again after the pause, so it is checked once more.
    return pages && !pages->needsLayout() ? pages : nullptr;
}

QStringList linesOfPdf(const QString &path)
{
    QStringList lines;
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    if (!pdf || pdf->isLocked())
        return lines;
    // The null rectangle asks Poppler for the whole page; kept lines retain their indentation.
    for (int page = 0; page < pdf->numPages(); ++page)
        for (const QString &line : pdf->page(page)->text(QRectF()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line;
    return lines;
}

QStringList exportedLines(QMainWindow *window, const QString &path)
{
    // An earlier export at this path would otherwise satisfy the size check below.
    QFile::remove(path);
    bool typed = false;
    WindowWatch panel(QStringLiteral("PDF"), [&](QWidget *shown) {
        if (auto *dialog = qobject_cast<QFileDialog *>(shown)) {
            pause(100);
            typePathAndReturn(dialog, path);
            typed = true;
        }
    });
    if (!chooseCommand(window, QStringLiteral("exportDocumentAsPDF:")))
        return {};
    if (!waitFor([&] { return typed && QFile(path).size() > 0; }, 15000))
        return {};
    // A size above zero shows only that writing has begun.
    pause(200);
    return linesOfPdf(path);
}

} // namespace walk
