/*
 * Passes a print job on to a page view that it does not own.
 */
#include "QVTReportPagesPrintOperation.h"

#include "QVTReportMultiPageView.h"

QPageLayout QVTReportPagesPrintOperation::printInfoOfPages(const QVTReportMultiPageView &pages)
{
    QPageLayout layout = pages.printInfo();
    // The pages' own margins, which no printer minimum may move.
    layout.setMinimumMargins(QMarginsF());
    return layout;
}

QVTReportPagesPrintOperation::QVTReportPagesPrintOperation(const QPageLayout &printInfo, QVTReportMultiPageView *pages)
    : QVTPrintOperation(printInfo), m_pages(pages)
{
}

int QVTReportPagesPrintOperation::printPages(QPainter &painter, QPagedPaintDevice &device)
{
    // If the view is destroyed before the job runs, the guarded pointer is null and the job
    // answers 0 pages.
    return m_pages ? m_pages->printPages(painter, device) : 0;
}
