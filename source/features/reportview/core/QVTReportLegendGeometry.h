#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <limits>

// Where the entries of a chart legend go: as many columns as the width
// allows and no more than the rows need, entries in reading order, each
// column as wide as its widest entry plus the swatch. The block of columns is
// centred in the legend's width.
class QVTReportLegendGeometry
{
public:
    static constexpr qreal kSwatchSize = 12;
    // The swatch and the gap after it, before an entry's text.
    static constexpr qreal kSwatchSpace = 16;
    static constexpr qreal kColumnGap = 10;
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

    QVTReportLegendGeometry() = default;
    QVTReportLegendGeometry(QList<qreal> columnWidths, qreal rowHeight, qsizetype entryCount, qreal width);

    // Fits entries of the given text sizes into the width. It starts with one
    // row and, whenever a row overflows, keeps the columns before the one
    // that overflowed, and then only as many as the rows need. An entry too
    // wide for the width gets one column of the full width (its text is cut
    // when drawn). The row height is that of the last entry measured.
    static QVTReportLegendGeometry fit(const QList<QSizeF> &entrySizes, qreal width);

    // Each column's width, the swatch included.
    const QList<qreal> &columnWidths() const { return m_columnWidths; }
    qsizetype columnCount() const { return m_columnWidths.size(); }
    qreal rowHeight() const { return m_rowHeight; }
    qsizetype entryCount() const { return m_entryCount; }
    qreal width() const { return m_width; }
    // Enough whole rows for every entry, rounded up to a whole unit.
    qreal height() const;
    QSizeF size() const { return QSizeF(m_width, height()); }
    // The width the columns and the gaps between them take, rounded up.
    qreal actualWidth() const;
    // From the legend's left edge to the first column.
    qreal leftInset() const { return (m_width - actualWidth()) / 2; }

    // The entry under a point in the legend's own coordinates (top left
    // origin, y downwards): not found outside the legend, left or right of
    // the columns, in a gap between columns, and under a missing entry of
    // the last row.
    qint64 indexForPoint(QPointF point) const;

private:
    QList<qreal> m_columnWidths;
    qreal m_rowHeight = 0;
    qsizetype m_entryCount = 0;
    qreal m_width = 0;
};
