/*
 * Computes where sheets, printable areas and checks lie in one tall view, and draws the sheet
 * outlines. The margin and size setters store their value and run updateCheckViewFramesToFitPages,
 * which walks the checks from the top and hands each frame to the callback given to setChecks.
 * setChecks itself only stores the count and callback, so frames reach the checks at the next
 * stacking. The page rectangles are derived afresh from the print info at each call.
 */
#include "MultiplePageCheckLayout.h"

#include "QVTCheckTextAttributes.h"

#include <QCoreApplication>
#include <QPainter>

void MultiplePageCheckLayout::setTopMargin(double margin)
{
    m_topMargin = margin;
    updateCheckViewFramesToFitPages();
}

void MultiplePageCheckLayout::setCheckHeight(double height)
{
    m_checkHeight = height;
    updateCheckViewFramesToFitPages();
}

void MultiplePageCheckLayout::setLeftMargin(double margin)
{
    m_leftMargin = margin;
    updateCheckViewFramesToFitPages();
}

void MultiplePageCheckLayout::setCheckWidth(double width)
{
    m_checkWidth = width;
    updateCheckViewFramesToFitPages();
}

QSizeF MultiplePageCheckLayout::viewSize() const
{
    const QSizeF paper = m_printInfo.paperSize;
    // Strips lie only between sheets: three pages 792 high take 3 * 792 + 2 * 5 = 2386.
    const double separators = m_numberOfPages > 1 ? double(m_numberOfPages - 1) * kPageSeparatorHeight : 0;
    return {paper.width(), double(m_numberOfPages) * paper.height() + separators};
}

QSizeF MultiplePageCheckLayout::documentSizeInPage() const
{
    const QSizeF paper = m_printInfo.paperSize;
    const QMarginsF &m = m_printInfo.margins;
    // The area is 10 wider than the space between the margins. As documentRectForPageNumber starts
    // it 3 left of the left margin, it reaches 7 past the right one.
    return {paper.width() - (m.left() + m.right() - 10), paper.height() - (m.top() + m.bottom())};
}

QRectF MultiplePageCheckLayout::pageRectForPageNumber(qint64 index) const
{
    const QSizeF paper = m_printInfo.paperSize;
    return {0, double(index) * (paper.height() + kPageSeparatorHeight), paper.width(), paper.height()};
}

QRectF MultiplePageCheckLayout::documentRectForPageNumber(qint64 index) const
{
    const QRectF sheet = pageRectForPageNumber(index);
    const QMarginsF &m = m_printInfo.margins;
    return {QPointF(sheet.x() + m.left() - 3, sheet.y() + m.top()), documentSizeInPage()};
}

QRectF MultiplePageCheckLayout::checkRectForPageNumber(qint64 page, qint64 index) const
{
    const QRectF printable = documentRectForPageNumber(page - 1);
    // At least one slot is assumed, which avoids dividing by zero. A printable height of 756 with
    // three checks gives slots 252 high, the last starting 504 below the printable top.
    const double n = double(std::max<qint64>(1, m_checksPerPage));
    const double s = kCheckSeparationDistance;
    const double slotHeight = printable.height() / n - n * s / 3;
    return {printable.x(), printable.y() + double(index) * slotHeight + double(index) * s, printable.width(), slotHeight};
}

void MultiplePageCheckLayout::setChecks(qsizetype count, FrameSetter setFrame)
{
    m_checkCount = count;
    m_setFrame = std::move(setFrame);
}

void MultiplePageCheckLayout::addCheck()
{
    if (m_checkCount == 0)
        m_numberOfPages = 1;
    ++m_checkCount;
    updateCheckViewFramesToFitPages();
}

void MultiplePageCheckLayout::updateCheckViewFramesToFitPages()
{
    const double t = m_topMargin, h = m_checkHeight, w = m_checkWidth, l = m_leftMargin;
    double nextY = t;
    qint64 page = 1;
    qint64 slot = 1;
    for (qsizetype i = 0; i < m_checkCount; ++i) {
        double y = nextY == 0 ? t : nextY;
        const QRectF sheet = pageRectForPageNumber(page - 1);
        // A new sheet starts when the check would cross the sheet's bottom or the sheet has its
        // full count. With no top margin, height 252, three per page and sheets 792 high, checks
        // start at 0, 252 and 504; the fourth opens page 2 at 797, past the 5-point strip.
        if (y + h > sheet.y() + sheet.height() || slot > m_checksPerPage) {
            slot = 1;
            ++page;
            if (page > m_numberOfPages)
                m_numberOfPages = page;
            y = pageRectForPageNumber(page - 1).y() + t;
            nextY = y + h;
        } else {
            nextY += h;
        }
        if (m_setFrame)
            m_setFrame(i, QRectF(l, y, w, h));
        ++slot;
    }
}

void MultiplePageCheckLayout::paint(QPainter &painter, const QRectF &rect, bool rulesSlots) const
{
    const double pitch = m_printInfo.paperSize.height() + kPageSeparatorHeight;
    // Only sheets touching the rectangle are drawn: with a pitch of 797, a rectangle from 800 to
    // 1600 covers indexes 1 and 2, limited to the last page.
    const qint64 first = qint64(rect.top() / pitch);
    const qint64 last = std::min<qint64>(qint64(rect.bottom() / pitch), m_numberOfPages - 1);
    painter.fillRect(rect, Qt::white);
    const QColor line(Qt::lightGray);
    for (qint64 i = first; i <= last; ++i) {
        painter.setPen(QPen(line, rulesSlots ? 1 : 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(documentRectForPageNumber(i).adjusted(-1, -1, 1, 1));
        const QRectF sheet = pageRectForPageNumber(i);
        painter.fillRect(QRectF(sheet.x(), sheet.bottom(), sheet.width(), kPageSeparatorHeight), line);
        if (rulesSlots)
            for (int k = 0; k < 3; ++k) {
                const double y = sheet.top() + sheet.height() * k / 3;
                painter.drawLine(QPointF(sheet.x(), y), QPointF(sheet.width(), y));
            }
    }
}

QVTPageLabel qvtPageLabel(qint64 page, qint64 pages, const CheckPrintInfo &printInfo)
{
    QVTPageLabel label;
    label.text = QCoreApplication::translate("MultiplePageView", "Page %1 of %2").arg(page).arg(pages);
    const QVariantMap attributes = QVTCheckText::attributes(QVTCheckText::fontNamed(QStringLiteral("Helvetica"), 8));
    const QSizeF size = QVTCheckText::size(label.text, attributes);
    const double width = QVTCheckText::width(label.text, attributes);
    // The text's width is subtracted from the right margin's position, so longer page numbers grow
    // to the left.
    label.rect = QRectF(printInfo.paperSize.width() - printInfo.margins.right() - width, 2 * size.height(), width,
                        size.height());
    return label;
}
