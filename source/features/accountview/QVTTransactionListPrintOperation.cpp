/*
 * Prints a list of transactions as plain text lines, page by page. The constructor copies the
 * title and rows, and printPages derives the line height from the font, works out how many rows
 * fit between header and footer, and draws each page through drawLine. The column titles and the
 * rows share that function, which keeps them aligned.
 */
#include "QVTTransactionListPrintOperation.h"

#include "QVTPrintedTransactionList.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// Shares of the line's width, one per column of the table data.
constexpr std::array<double, QVTPrintedTransactionList::ColumnCount> kColumnShares = {0.11, 0.08, 0.25, 0.20, 0.12, 0.12, 0.12};

// Relies on the order of the column enum: Withdrawal and the columns after it are right-aligned.
bool isAmountColumn(int column)
{
    return column >= QVTPrintedTransactionList::Withdrawal;
}

void drawLine(QPainter &painter, const QStringList &texts, double top, double width, double height)
{
    double left = 0;
    for (int column = 0; column < QVTPrintedTransactionList::ColumnCount; ++column) {
        // The shares add up to 1, so the columns fill the line. At a width of 500 the first column
        // takes 55, and its text gets 51 after a gap of 2 on either side.
        const double columnWidth = width * kColumnShares[column];
        const QRectF cell(left + 2, top, columnWidth - 4, height);
        const QString text = painter.fontMetrics().elidedText(texts.value(column), Qt::ElideRight, int(cell.width()));
        painter.drawText(cell, Qt::AlignVCenter | (isAmountColumn(column) ? Qt::AlignRight : Qt::AlignLeft), text);
        left += columnWidth;
    }
}

} // namespace

QVTTransactionListPrintOperation::QVTTransactionListPrintOperation(const QPageLayout &printInfo, const QString &title,
                                                                   const QVTPrintedTransactionList &tableData)
    : QVTPrintOperation(printInfo), m_title(title), m_columnTitles(QVTPrintedTransactionList::columnTitles()),
      m_rows(tableData.rows())
{
}

int QVTTransactionListPrintOperation::printPages(QPainter &painter, QPagedPaintDevice &device)
{
    // The painter works in device pixels of the printable area; the font
    // is sized in points for the device's resolution.
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(QFont(font, &device));
    const QRectF area(QPointF(0, 0), QSizeF(device.width(), device.height()));
    const double lineHeight = QFontMetricsF(painter.font()).lineSpacing() * 1.4;
    const double headerHeight = lineHeight * 2.5;
    const double footerHeight = lineHeight * 1.5;
    // With a line height of 20 and an area 1000 high, the header takes 50 and the footer 30, which
    // leaves (1000 - 80) / 20 = 46 rows. At least one row keeps the next division valid on a tiny
    // page.
    const int rowsPerPage = std::max(1, int((area.height() - headerHeight - footerHeight) / lineHeight));
    // Rounds up: 100 rows at 46 a page give 145 / 46 = 3 pages. An empty list still gets one page
    // with its titles.
    const int pages = std::max<qsizetype>(1, (m_rows.size() + rowsPerPage - 1) / rowsPerPage);

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        QFont bold = painter.font();
        bold.setBold(true);
        // Save and restore confine the bold font to the two title lines; the rows and the next
        // page start from the regular one.
        painter.save();
        painter.setFont(bold);
        painter.drawText(QRectF(0, 0, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        drawLine(painter, m_columnTitles, lineHeight * 1.25, area.width(), lineHeight);
        painter.restore();
        painter.drawLine(QPointF(0, headerHeight - lineHeight * 0.1), QPointF(area.width(), headerHeight - lineHeight * 0.1));

        const qsizetype first = qsizetype(page) * rowsPerPage;
        const qsizetype last = std::min<qsizetype>(m_rows.size(), first + rowsPerPage);
        for (qsizetype row = first; row < last; ++row)
            drawLine(painter, m_rows.at(row), headerHeight + double(row - first) * lineHeight, area.width(), lineHeight);

        painter.drawText(QRectF(0, area.height() - footerHeight, area.width(), footerHeight), Qt::AlignCenter,
                         QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
    }
    return pages;
}
