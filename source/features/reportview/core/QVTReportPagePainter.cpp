/*
 * Turns the paginator's placed pieces and the coordinator's header and footer texts into QPainter
 * calls. Positions are those of the whole column of pages; printing shifts one page to the origin,
 * draws its content and then its bands. The PDF writer wraps that per-page drawing in a loop and
 * undoes the layout's zoom with one scale set before the first page.
 */
#include "QVTReportPagePainter.h"

#include "QVTReportCoordinator.h"

#include "primary/QVTAccountModelErrors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <memory>

namespace {

// A page header or footer laid out across the content width: centred, with
// a right-aligned tab stop at the right edge (the default footer puts its
// page number there).
class PageBand
{
public:
    PageBand(const QVTAttributedString &text, qreal width)
    {
        QString layoutText = text.text;
        // QTextLayout handles a single paragraph and breaks lines at LineSeparator, not at a
        // newline. One character replaces one, so the ranges in text.formats still match.
        layoutText.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const QFont font = text.formats.isEmpty() ? QFont() : text.formats.front().format.font();
        m_layout = std::make_unique<QTextLayout>(layoutText, font);
        m_layout->setFormats(text.formats);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTabs({QTextOption::Tab(width, QTextOption::RightTab)});
        m_layout->setTextOption(option);
        m_layout->beginLayout();
        // createLine() answers an invalid line once the text is used up. Two lines of height 14
        // sit at 0 and 14 and leave m_height at 28.
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(0, m_height));
            m_height += line.height();
        }
        m_layout->endLayout();
    }

    qreal height() const { return m_height; }
    void draw(QPainter &painter, QPointF at) const { m_layout->draw(&painter, at); }

private:
    std::unique_ptr<QTextLayout> m_layout;
    qreal m_height = 0;
};

} // namespace

// Geometry and pages are held by reference and the coordinator by plain pointer, so they must
// outlive this object; a temporary result would leave m_pages dangling.
QVTReportPagePainter::QVTReportPagePainter(const QVTMultiPageGeometry &geometry,
                                           const QVTReportPaginator::Result &pages, QVTReportCoordinator *coordinator)
    : m_geometry(geometry)
    , m_pages(pages)
    , m_coordinator(coordinator)
{
}

void QVTReportPagePainter::drawGroupBackground(QPainter &painter, const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, 10, 10);
    painter.fillPath(path, QColor::fromRgbF(222.0 / 255, 221.0 / 255, 213.0 / 255, 1.0));
}

void QVTReportPagePainter::drawPageContent(QPainter &painter, qsizetype page) const
{
    // The binary search needs the pieces sorted by page. layoutRegions appends them with a page
    // number that never falls, which gives that order.
    const auto first = std::lower_bound(m_pages.pieces.begin(), m_pages.pieces.end(), page,
                                        [](const QVTReportPlacedPiece &placed, qsizetype p) { return placed.page < p; });
    for (auto placed = first; placed != m_pages.pieces.end() && placed->page == page; ++placed) {
        QVTReportPaginator::visitPiece(
            *placed->region, placed->piece, placed->frame.topLeft(),
            [&painter](const QVTReportObjectRegion &region, const std::shared_ptr<QVTReportLayoutInfo> &piece,
                       const QRectF &frame, int) {
                // visitPiece reports a group before its sub-pieces, so the background lies beneath
                // them.
                if (region.isGroupRegion()) {
                    if (region.drawBackground())
                        drawGroupBackground(painter, frame);
                    return;
                }
                if (!piece->reportObject())
                    return;
                painter.save();
                painter.translate(frame.topLeft());
                // IntersectClip keeps a clip the caller has set, where the default would replace
                // it. After the translation the piece's own top left is 0,0.
                painter.setClipRect(QRectF(QPointF(0, 0), frame.size()), Qt::IntersectClip);
                piece->reportObject()->drawLayoutInfo(painter, *piece);
                painter.restore();
            });
    }
}

void QVTReportPagePainter::drawHeaderAndFooter(QPainter &painter, qsizetype page) const
{
    if (!m_coordinator)
        return;
    const QRectF content = m_geometry.documentRectForPageNumber(page);
    const QRectF imageable = m_geometry.imageableRectForPageNumber(page);
    const qreal gap = 20 * m_geometry.scale().height();
    const qsizetype last = m_pages.pageCount;
    const auto drawBand = [&](const std::optional<QVTAttributedString> &text, qreal top) {
        if (!text || text->isEmpty())
            return;
        const PageBand band(*text, content.width());
        const QRectF rect(content.left(), top, content.width(), band.height());
        // Drawn only where it stays clear of the content and on the paper a
        // printer reaches.
        if (rect.intersects(content) || !imageable.contains(rect))
            return;
        band.draw(painter, rect.topLeft());
    };
    // Page 0 of 3 is asked for as page 1 of 3. The header's top lies one gap above the content, so
    // a header taller than the gap would run into the content and is left out.
    drawBand(m_coordinator->reportHeaderForPageNumber(page + 1, last), content.top() - gap);
    drawBand(m_coordinator->reportFooterForPageNumber(page + 1, last), content.bottom() + gap);
}

void QVTReportPagePainter::drawPrintedPage(QPainter &painter, qsizetype page) const
{
    painter.save();
    painter.translate(-m_geometry.pageRectForPageNumber(page).topLeft());
    drawPageContent(painter, page);
    drawHeaderAndFooter(painter, page);
    painter.restore();
}

int qvtWriteReportPDF(const QString &path, const QVTMultiPageGeometry &geometry,
                      const QVTReportPaginator::Result &pages, QVTReportCoordinator *coordinator, mirvo::Error *error)
{
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one point, the unit set for the page layout below.
    writer.setResolution(72);
    QPageLayout layout = geometry.printInfo();
    layout.setUnits(QPageLayout::Point);
    // The minimum goes to zero first, since the standard mode refuses margins below it. Without
    // margins the painter's origin is the corner of the paper.
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF());
    writer.setPageLayout(layout);
    writer.setCreator(QStringLiteral("Mirvo"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = mirvo::Error(QStringLiteral("QVTPrintErrorDomain"), 1,
                                  qvtLocalizedString(QStringLiteral("The file \"%1\" could not be written.")).arg(path));
        return -1;
    }
    // Pages laid out at a zoom print at the paper's size.
    painter.scale(1 / geometry.scale().width(), 1 / geometry.scale().height());
    const QVTReportPagePainter pagePainter(geometry, pages, coordinator);
    // A report without pages still makes a valid file of one blank page.
    const qsizetype count = std::max<qsizetype>(pages.pageCount, 1);
    for (qsizetype page = 0; page < count; ++page) {
        // Beginning the painter has already opened the first PDF page, so only later ones need
        // newPage().
        if (page > 0)
            writer.newPage();
        if (page < pages.pageCount)
            pagePainter.drawPrintedPage(painter, page);
    }
    painter.end();
    return int(count);
}
