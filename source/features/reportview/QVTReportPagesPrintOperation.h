#pragma once

#include "QVTPrintOperation.h"

#include <QPointer>

class QVTReportMultiPageView;

// Prints a paged report view's pages as it lays them out: the job of every
// content that shows report pages (a report, an account's overview).
class QVTReportPagesPrintOperation : public QVTPrintOperation
{
public:
    // The page setup the pages are laid out on, as the device takes it.
    static QPageLayout printInfoOfPages(const QVTReportMultiPageView &pages);

    QVTReportPagesPrintOperation(const QPageLayout &printInfo, QVTReportMultiPageView *pages);

protected:
    int printPages(QPainter &painter, QPagedPaintDevice &device) override;

private:
    QPointer<QVTReportMultiPageView> m_pages;
};
