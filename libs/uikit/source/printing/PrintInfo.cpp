/*
 * Keeps a page layout and the printer's markable area in one unit, points. Layouts are converted
 * on the way in, through the constructor or setPageLayout(), so the arithmetic on paper size,
 * margins and bounds needs no further conversion. The markable area is stored clipped to the
 * current paper, which ties it to the layout set before it.
 */
#include "printing/PrintInfo.h"

#include "support/QVTMFlippedGeometry.h"

namespace PrintInfoDetail {

// QPageLayout rounds margins it converts to points; these keep fractions.
double pointsPerUnit(QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter: return 72.0 / 25.4;
    case QPageLayout::Inch: return 72.0;
    case QPageLayout::Pica: return 12.0;
    case QPageLayout::Didot: return 1.07;
    case QPageLayout::Cicero: return 12.84;
    case QPageLayout::Point: break;
    }
    return 1.0;
}

QPageLayout inPoints(const QPageLayout &layout)
{
    // The factor is applied in floating point, so 10 mm become about 28.35 points rather than 28.
    const QMarginsF margins = layout.margins() * pointsPerUnit(layout.units());
    QPageLayout points(layout.pageSize(), layout.orientation(), QMarginsF(), QPageLayout::Point);
    // Margins are the user's choice, not bounded by a printer's minimum.
    points.setMode(QPageLayout::FullPageMode);
    points.setMargins(margins);
    return points;
}

} // namespace PrintInfoDetail

PrintInfo::PrintInfo()
    : PrintInfo(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72),
                            QPageLayout::Point))
{
}

PrintInfo::PrintInfo(const QPageLayout &pageLayout, const QRectF &imageablePageBounds)
    : m_pageLayout(PrintInfoDetail::inPoints(pageLayout))
{
    setImageablePageBounds(imageablePageBounds);
}

void PrintInfo::setPageLayout(const QPageLayout &pageLayout)
{
    // The layout has to change first: the bounds set next are clipped to paperSize(), which must
    // already be that of the new paper.
    m_pageLayout = PrintInfoDetail::inPoints(pageLayout);
    setImageablePageBounds(m_imageablePageBounds);
}

QSizeF PrintInfo::paperSize() const
{
    return m_pageLayout.fullRect(QPageLayout::Point).size();
}

QRectF PrintInfo::imageablePageBounds() const
{
    return m_imageablePageBounds.isEmpty() ? QRectF(QPointF(), paperSize()) : m_imageablePageBounds;
}

void PrintInfo::setImageablePageBounds(const QRectF &bounds)
{
    // Only the part that lies on the paper can be marked.
    m_imageablePageBounds = bounds.isEmpty() ? QRectF() : bounds.intersected(QRectF(QPointF(), paperSize()));
}

bool PrintInfo::setMargins(const QMarginsF &margins)
{
    // Both sums must stay below the paper's size: on Letter, 612 points wide, left and right
    // margins of 306 each are refused because no width remains.
    const QSizeF paper = paperSize();
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0
        || margins.left() + margins.right() >= paper.width() || margins.top() + margins.bottom() >= paper.height())
        return false;
    return m_pageLayout.setMargins(margins);
}

QRectF PrintInfo::pageRectFromUnflipped(const QRectF &unflipped) const
{
    return qvtmFlippedRect(unflipped, paperSize().height());
}
