#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QSizeF>

// The paper geometry of a column of pages, one below the other with a gap:
// the paper size, margins and scale from the print settings, each page's
// rectangle, its content area and the area headers and footers may use.
// Units are the view's own: a page is the paper's points times the scale.
class QVTMultiPageGeometry
{
public:
    // The distance from the paper's edge that a printer can reach; headers
    // and footers stay inside it.
    static constexpr qreal kImageableInset = 18;

    explicit QVTMultiPageGeometry(const QPageLayout &printInfo = defaultPrintInfo());

    static QPageLayout defaultPrintInfo();

    const QPageLayout &printInfo() const { return m_printInfo; }
    void setPrintInfo(const QPageLayout &printInfo) { m_printInfo = printInfo; }

    // The size of one unit of the enclosing view; 1 × 1 unscaled. A scale
    // that is no positive number leaves the scale as it was.
    QSizeF scale() const { return m_scale; }
    bool setScale(QSizeF scale);

    QSizeF paperSize() const;
    qreal leftMargin() const;
    qreal rightMargin() const;
    qreal topMargin() const;
    qreal bottomMargin() const;
    qreal pageSeparatorHeight() const;

    QRectF pageRectForPageNumber(qsizetype page) const;
    QSizeF documentSizeInPage() const;
    QRectF documentRectForPageNumber(qsizetype page) const;
    QRectF imageableRectForPageNumber(qsizetype page) const;
    // The whole column of `pages` pages: n papers and n - 1 gaps.
    QSizeF frameSizeForPageCount(qsizetype pages) const;
    // The page a point of the view lies on, or -1 in no page.
    qsizetype pageNumberForPoint(QPointF point, qsizetype pages) const;

private:
    QPageLayout m_printInfo;
    QSizeF m_scale{1, 1};
};
