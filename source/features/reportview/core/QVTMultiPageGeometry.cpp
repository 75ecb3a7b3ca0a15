/*
 * Lays pages out in one vertical stack, with a gap between neighbours, and finds the page under a
 * point. Sizes come from the print layout in points, multiplied by the zoom, and the page
 * rectangles build on them, so a new scale shows in the next call without any cache to refresh.
 * Page numbers count from 0 here.
 */
#include "QVTMultiPageGeometry.h"

#include <QPageSize>

#include <cmath>

QVTMultiPageGeometry::QVTMultiPageGeometry(const QPageLayout &printInfo) : m_printInfo(printInfo) {}

QPageLayout QVTMultiPageGeometry::defaultPrintInfo()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72),
                       QPageLayout::Point);
}

// A refused scale returns false and leaves the former one in force.
bool QVTMultiPageGeometry::setScale(QSizeF scale)
{
    // A zoom of 0 or one that is no number would turn every page into
    // nothing or NaN; such a scale is refused.
    if (!std::isfinite(scale.width()) || !std::isfinite(scale.height()) || scale.width() <= 0 || scale.height() <= 0)
        return false;
    m_scale = scale;
    return true;
}

QSizeF QVTMultiPageGeometry::paperSize() const
{
    const QSizeF paper = m_printInfo.fullRectPoints().size();
    return QSizeF(paper.width() * m_scale.width(), paper.height() * m_scale.height());
}

qreal QVTMultiPageGeometry::leftMargin() const
{
    return m_printInfo.marginsPoints().left() * m_scale.width();
}

qreal QVTMultiPageGeometry::rightMargin() const
{
    return m_printInfo.marginsPoints().right() * m_scale.width();
}

qreal QVTMultiPageGeometry::topMargin() const
{
    return m_printInfo.marginsPoints().top() * m_scale.height();
}

qreal QVTMultiPageGeometry::bottomMargin() const
{
    return m_printInfo.marginsPoints().bottom() * m_scale.height();
}

qreal QVTMultiPageGeometry::pageSeparatorHeight() const
{
    return 5 * m_scale.height();
}

QRectF QVTMultiPageGeometry::pageRectForPageNumber(qsizetype page) const
{
    const QSizeF paper = paperSize();
    // At scale 1, Letter paper is 792 high and the gap 5, so page 1 starts at 797 and page 2 at
    // 1594.
    return QRectF(QPointF(0, qreal(page) * (paper.height() + pageSeparatorHeight())), paper);
}

QSizeF QVTMultiPageGeometry::documentSizeInPage() const
{
    const QSizeF paper = paperSize();
    return QSizeF(paper.width() - leftMargin() - rightMargin(), paper.height() - topMargin() - bottomMargin());
}

QRectF QVTMultiPageGeometry::documentRectForPageNumber(qsizetype page) const
{
    const QRectF paper = pageRectForPageNumber(page);
    return QRectF(paper.topLeft() + QPointF(leftMargin(), topMargin()), documentSizeInPage());
}

QRectF QVTMultiPageGeometry::imageableRectForPageNumber(qsizetype page) const
{
    const QRectF paper = pageRectForPageNumber(page);
    const qreal dx = kImageableInset * m_scale.width();
    const qreal dy = kImageableInset * m_scale.height();
    return paper.adjusted(dx, dy, -dx, -dy);
}

QSizeF QVTMultiPageGeometry::frameSizeForPageCount(qsizetype pages) const
{
    const QSizeF paper = paperSize();
    // Without this case, zero pages would give a height of minus one gap. Three Letter pages at
    // scale 1 give 3 * 792 + 2 * 5 = 2386.
    if (pages <= 0)
        return QSizeF(paper.width(), 0);
    return QSizeF(paper.width(), qreal(pages) * paper.height() + qreal(pages - 1) * pageSeparatorHeight());
}

qsizetype QVTMultiPageGeometry::pageNumberForPoint(QPointF point, qsizetype pages) const
{
    const qreal stride = paperSize().height() + pageSeparatorHeight();
    if (!(stride > 0) || point.y() < 0)
        return -1;
    const auto page = qsizetype(std::floor(point.y() / stride));
    // The division counts the gap as part of the page above it, so the rectangle decides: at scale
    // 1 on Letter paper, y = 794 yields page 0 but lies below its 792 and returns -1. Points
    // beside the paper are refused the same way.
    if (page >= pages || !pageRectForPageNumber(page).contains(point))
        return -1;
    return page;
}
