/*
 * Computes a legend's grid and finds the entry under a point. fit tries column counts from one row
 * downwards until no entry overflows, and the result keeps just column widths, row height, entry
 * count and total width. Height, inset and hit testing are derived from those, so they agree with
 * each other.
 */
#include "QVTReportLegendGeometry.h"

#include <cmath>

namespace {

qsizetype ceilDivide(qsizetype numerator, qsizetype denominator)
{
    // Rounds up for positive counts: 7 entries in 3 columns give (7 + 2) / 3 = 3 rows. The
    // denominator must not be zero.
    return (numerator + denominator - 1) / denominator;
}

} // namespace

QVTReportLegendGeometry::QVTReportLegendGeometry(QList<qreal> columnWidths, qreal rowHeight, qsizetype entryCount,
                                                 qreal width)
    : m_columnWidths(std::move(columnWidths))
    , m_rowHeight(rowHeight)
    , m_entryCount(entryCount)
    , m_width(width)
{
}

QVTReportLegendGeometry QVTReportLegendGeometry::fit(const QList<QSizeF> &entrySizes, qreal width)
{
    const qsizetype count = entrySizes.size();
    qreal rowHeight = 0;
    QList<qreal> widths;
    qsizetype columns = count;
    // Each retry has fewer columns, so the loop ends, at the latest with one. Three entries 76
    // wide with the swatch in a width of 200: the third finds 28 left, so two columns are tried
    // next, and they fit.
    for (;;) {
        widths.clear();
        if (columns == 0)
            columns = 1;
        qreal room = 0;
        qsizetype failedAt = -1;
        for (qsizetype index = 0; index < count && failedAt < 0; ++index) {
            const qsizetype column = index % columns;
            if (column == 0)
                room = width;
            else
                room -= kColumnGap;
            const qreal entryWidth = entrySizes.at(index).width() + kSwatchSpace;
            rowHeight = entrySizes.at(index).height();
            if (!(room > entryWidth)) {
                failedAt = index;
            } else if (widths.size() <= column) {
                room -= entryWidth;
                widths.append(entryWidth);
            } else if (entryWidth > widths.at(column)) {
                // A wider entry widens its column for every row above too.
                room -= entryWidth;
                widths[column] = entryWidth;
                qreal total = 0;
                for (const qreal columnWidth : std::as_const(widths)) {
                    total += columnWidth + kColumnGap;
                    if (total > width) {
                        // Failing at the last column makes the next try use exactly one column
                        // less.
                        failedAt = columns - 1;
                        break;
                    }
                }
            } else {
                room -= widths.at(column);
            }
        }
        if (failedAt < 0)
            break;
        if (columns <= 1) {
            if (widths.isEmpty())
                widths.append(width);
            else
                widths[0] = width;
            break;
        }
        // The remainder is the column that overflowed, which equals the number of columns before
        // it. It is 0 when a row's first entry is too wide, and the next pass turns that into 1.
        columns = failedAt % columns;
        if (columns != 0) {
            const qsizetype rows = ceilDivide(count, columns);
            // Five entries that overflow at the fifth column need two rows with 4 columns or with
            // 3, so 3 are taken.
            columns = std::min(columns, ceilDivide(count, rows));
        }
    }
    return QVTReportLegendGeometry(std::move(widths), rowHeight, count, width);
}

qreal QVTReportLegendGeometry::height() const
{
    const qsizetype columns = columnCount();
    if (columns == 0)
        return 0;
    const qsizetype rows = m_entryCount / columns + (m_entryCount % columns != 0 ? 1 : 0);
    return std::ceil(qreal(rows) * m_rowHeight);
}

qreal QVTReportLegendGeometry::actualWidth() const
{
    // Without columns the gap count below would be -1 and the width negative.
    if (m_columnWidths.isEmpty())
        return 0;
    qreal total = kColumnGap * qreal(m_columnWidths.size() - 1);
    for (const qreal columnWidth : m_columnWidths)
        total += columnWidth;
    return std::ceil(total);
}

qint64 QVTReportLegendGeometry::indexForPoint(QPointF point) const
{
    const qreal height = this->height();
    if (point.x() < 0 || point.x() >= m_width || point.y() < 0 || point.y() >= height || m_rowHeight <= 0)
        return kNotFound;
    const qint64 row = qint64(std::floor(point.y() / m_rowHeight));
    qreal x = point.x() - leftInset();
    // Left of the centred columns is no entry's.
    if (x < 0)
        return kNotFound;
    qsizetype column = 0;
    // Walks the columns, taking each width and gap off x. With two columns of 76 and an inset of
    // 19, a point at 110 starts as 91, leaves 15 after the first column and 5 after the gap, so it
    // is in column 1. A column's right edge still counts as the column.
    for (; column < columnCount(); ++column) {
        if (m_columnWidths.at(column) >= x)
            break;
        x -= m_columnWidths.at(column);
        if (x <= kColumnGap)
            return kNotFound;
        x -= kColumnGap;
    }
    if (column == columnCount())
        return kNotFound;
    const qint64 index = qint64(columnCount()) * row + column;
    return index < m_entryCount ? index : kNotFound;
}
