/*
 * Draws an account's name and balance on a sheet of paper shown at one pixel a point. The page
 * setup fixes the widget's size, so a new setup resizes and repaints, while new figures only
 * repaint. paintEvent draws the paper, moves the origin to the printable area and leaves the rest
 * to paintContents, which is static and reads no widget state, so the print operation can call it
 * with its own painter.
 */
#include "QVTAccountOverviewPageView.h"

#include "QVTPrintOperation.h"

#include "primary/QVTAccountModelErrors.h"

#include <QPainter>

namespace {

// Room around the paper inside the scroll view.
constexpr int kPaperInset = 20;

} // namespace

QVTAccountOverviewPageView::QVTAccountOverviewPageView(QWidget *parent)
    : QWidget(parent), m_printInfo(qvtDefaultPrintInfo())
{
    setObjectName(QStringLiteral("accountOverviewPage"));
    setNeedsLayout();
}

void QVTAccountOverviewPageView::setReport(std::optional<QVTAccountOverviewFigures> report)
{
    m_report = std::move(report);
    update();
}

void QVTAccountOverviewPageView::setPrintInfo(const QPageLayout &printInfo)
{
    m_printInfo = printInfo;
    setNeedsLayout();
}

void QVTAccountOverviewPageView::setNeedsLayout()
{
    setFixedSize(sizeHint());
    update();
}

QSize QVTAccountOverviewPageView::sizeHint() const
{
    // One pixel a point, as the page is printed.
    const QSizeF paper = m_printInfo.fullRectPoints().size();
    // The inset counts on both sides: A4 at 595 x 842 points gives 635 x 882 pixels.
    return QSize(int(paper.width()) + 2 * kPaperInset, int(paper.height()) + 2 * kPaperInset);
}

void QVTAccountOverviewPageView::paintContents(QPainter &painter, const QSizeF &printableSize,
                                               const std::optional<QVTAccountOverviewFigures> &report)
{
    if (!report)
        return;
    painter.save();
    // Sizes in the painter's units (points), whatever the device.
    QFont font = painter.font();
    // A point size would be converted by the device's resolution on top of the scaling the print
    // job already applies.
    font.setPixelSize(24);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(30, 32, 36));
    const qreal titleHeight = QFontMetricsF(font).height();
    painter.drawText(QRectF(0, 0, printableSize.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     report->accountName());
    // Positions follow from the title's height: at 28, the rule lies at 34 and the balance line
    // starts at 46.
    const qreal ruleY = titleHeight + 6;
    painter.setPen(QPen(QColor(150, 154, 162), 0.75));
    painter.drawLine(QPointF(0, ruleY), QPointF(printableSize.width(), ruleY));

    font.setPixelSize(14);
    font.setBold(false);
    painter.setFont(font);
    const qreal lineHeight = QFontMetricsF(font).height() * 1.3;
    const QRectF balanceLine(0, ruleY + 12, printableSize.width(), lineHeight);
    painter.setPen(QColor(60, 62, 68));
    painter.drawText(balanceLine, Qt::AlignLeft | Qt::AlignVCenter, qvtLocalizedString(QStringLiteral("Balance")));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(balanceLine, Qt::AlignRight | Qt::AlignVCenter, report->formattedBalance());
    painter.restore();
}

void QVTAccountOverviewPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF paper(QPointF(kPaperInset, kPaperInset), m_printInfo.fullRectPoints().size());
    // Painted before the paper, so only a 3 pixel strip at the right and bottom stays visible as a
    // shadow.
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 90));
    painter.fillRect(paper, Qt::white);
    // paintRectPoints counts from the paper's corner: with 36 point margins the printable area
    // starts at (56, 56) in the widget.
    const QRectF printable = m_printInfo.paintRectPoints().toRectF().translated(paper.topLeft());
    painter.translate(printable.topLeft());
    // Set after the translation, so the clip starts at the new origin and cuts off what would run
    // into the margins.
    painter.setClipRect(QRectF(QPointF(0, 0), printable.size()));
    paintContents(painter, printable.size(), m_report);
}
