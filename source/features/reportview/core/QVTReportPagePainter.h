#pragma once

#include "QVTMultiPageGeometry.h"
#include "QVTReportPaginator.h"

#include "core/Error.h"

#include <QString>

#include <vector>

class QPainter;
class QVTReportCoordinator;

// Draws laid-out pages: the pieces placed on a page, group backgrounds
// first, and the page's header and footer from the coordinator. The
// screen, the printer and PDF files all draw through it; the painter's
// coordinates are the paged view's (pages one below the other).
class QVTReportPagePainter
{
public:
    QVTReportPagePainter(const QVTMultiPageGeometry &geometry, const QVTReportPaginator::Result &pages,
                         QVTReportCoordinator *coordinator);

    qsizetype pageCount() const { return m_pages.pageCount; }

    void drawPageContent(QPainter &painter, qsizetype page) const;
    void drawHeaderAndFooter(QPainter &painter, qsizetype page) const;
    // A page as printed: content, header and footer, the page's top left
    // at the painter's origin.
    void drawPrintedPage(QPainter &painter, qsizetype page) const;

    // The shaded rounded background of a group region that asks for one.
    static void drawGroupBackground(QPainter &painter, const QRectF &rect);

private:
    const QVTMultiPageGeometry &m_geometry;
    const QVTReportPaginator::Result &m_pages;
    QVTReportCoordinator *m_coordinator;
};

// Writes the pages to a PDF file at the geometry's paper size, one PDF page
// per page; answers the number of pages written, or -1 with the error.
int qvtWriteReportPDF(const QString &path, const QVTMultiPageGeometry &geometry,
                      const QVTReportPaginator::Result &pages, QVTReportCoordinator *coordinator,
                      mirvo::Error *error);
