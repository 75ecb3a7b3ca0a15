/*
 * Draws a chart legend of swatches and texts and caches the grid they are placed on. Changing the
 * strings, font or width drops the cached geometry, and the next call of geometry measures the
 * entries and fits them again. Measuring and drawing build their text through the same function,
 * so the column widths match what is painted. The ledgendWidthsForWidth query fits afresh and
 * leaves the cache alone.
 */
#include "QVTReportLegendPrimitive.h"

#include "QVTReportStyle.h"
#include "QVTWrappedAttributedString.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

QVTReportLegendPrimitive::QVTReportLegendPrimitive() = default;

void QVTReportLegendPrimitive::setLegendStrings(const QStringList &strings)
{
    // Setting equal strings keeps the fitted geometry, which saves measuring them all again.
    if (strings == m_legendStrings)
        return;
    m_legendStrings = strings;
    setNeedsLayout();
}

QFont QVTReportLegendPrimitive::legendFont() const
{
    if (!m_legendFont)
        m_legendFont = QVTReportStyle::systemFontForSize(13);
    return *m_legendFont;
}

void QVTReportLegendPrimitive::setLegendFont(const QFont &font)
{
    if (m_legendFont && *m_legendFont == font)
        return;
    m_legendFont = font;
    setNeedsLayout();
}

QColor QVTReportLegendPrimitive::legendTextColor() const
{
    if (!m_legendTextColor)
        m_legendTextColor = QColor(0, 0, 0);
    return *m_legendTextColor;
}

void QVTReportLegendPrimitive::layoutWithWidth(qreal width)
{
    m_width = width;
    setNeedsLayout();
}

void QVTReportLegendPrimitive::setNeedsLayout()
{
    // Nothing is computed here, so several changes in a row cost one fit. References handed out by
    // geometry() end with this call.
    m_geometry.reset();
}

QVTReportLegendGeometry QVTReportLegendPrimitive::fitted(qreal width) const
{
    // Each entry at its natural size in its own attributes.
    QList<QSizeF> sizes;
    sizes.reserve(m_legendStrings.size());
    for (qsizetype index = 0; index < m_legendStrings.size(); ++index) {
        const QVTWrappedAttributedString entry(attributedLegendString(m_legendStrings.at(index), index), 0);
        sizes.append(QSizeF(entry.naturalWidth(), entry.height()));
    }
    return QVTReportLegendGeometry::fit(sizes, width);
}

const QVTReportLegendGeometry &QVTReportLegendPrimitive::geometry() const
{
    if (!m_geometry)
        m_geometry = fitted(m_width);
    return *m_geometry;
}

QList<qreal> QVTReportLegendPrimitive::ledgendWidthsForWidth(qreal width) const
{
    return fitted(width).columnWidths();
}

QColor QVTReportLegendPrimitive::colorForLegendIndex(qsizetype index) const
{
    // An index without a colour gives an invalid one; drawing then leaves the swatch out but keeps
    // its space, so the texts stay aligned.
    return index >= 0 && index < m_legendSwatchColors.size() ? m_legendSwatchColors.at(index) : QColor();
}

QVTReportLegendTextAttributes QVTReportLegendPrimitive::legendTextAtrributesForLegendIndex(qsizetype index) const
{
    QVTReportLegendTextAttributes attributes;
    attributes.character.setFont(legendFont());
    attributes.character.setForeground(legendTextColor());
    // Active entries are underlined, looked up by the entry's index at each call.
    attributes.character.setFontUnderline(m_activeLegends.contains(index));
    // One line, cut at its tail when the column is too narrow.
    attributes.paragraph.setNonBreakableLines(true);
    attributes.paragraph.setAlignment(qtAlignment(m_legendAlignment));
    return attributes;
}

QVTAttributedString QVTReportLegendPrimitive::attributedLegendString(const QString &text, qsizetype index) const
{
    const QVTReportLegendTextAttributes attributes = legendTextAtrributesForLegendIndex(index);
    // One format range covers the whole text, so no part falls back to a default font.
    return QVTAttributedString{text, {QTextLayout::FormatRange{0, int(text.size()), attributes.character}},
                               attributes.paragraph};
}

void QVTReportLegendPrimitive::drawLegendAtPoint(QPainter &painter, QPointF point) const
{
    const QVTReportLegendGeometry &layout = geometry();
    const qsizetype columns = layout.columnCount();
    // No columns means no entries, and the column arithmetic below would divide by zero.
    if (columns == 0)
        return;
    const qreal rowHeight = layout.rowHeight();
    // The swatch sits on the text's baseline, a unit below it.
    const qreal descender = -QFontMetricsF(legendFont()).descent();
    const qreal left = point.x() + layout.leftInset();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    qreal x = left;
    // Starts one row too high because the first entry, in column 0, moves down a row before it is
    // drawn.
    qreal top = point.y() - rowHeight;
    for (qsizetype index = 0; index < m_legendStrings.size(); ++index) {
        const qsizetype column = index % columns;
        if (column == 0) {
            x = left;
            top += rowHeight;
        }
        const qreal columnWidth = layout.columnWidths().at(column);

        // Taking 11 off for a size of 12 leaves the unit below the baseline. With top 0, a row
        // height of 16 and a descent of 3, the swatch runs from 2 to 14 and the baseline is at 13.
        const QRectF swatch(std::floor(x), std::floor(top + rowHeight + descender - 11),
                            QVTReportLegendGeometry::kSwatchSize, QVTReportLegendGeometry::kSwatchSize);
        if (const QColor color = colorForLegendIndex(index); color.isValid()) {
            // The ellipse uses the painter's pen and brush, so the outline is turned off; fillRect
            // takes the colour directly.
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            if (m_legendSwatchStyle == QVTReportLegendSwatchStyle::Circle)
                painter.drawEllipse(swatch);
            else
                painter.fillRect(swatch, color);
        }

        // The text keeps its column's whole width: rounded down, the widest
        // entry of a column, which sets that width, would lose its tail.
        const QRectF textRect(std::floor(x + QVTReportLegendGeometry::kSwatchSpace), std::floor(top),
                              columnWidth - QVTReportLegendGeometry::kSwatchSpace, std::floor(rowHeight));
        QVTWrappedAttributedString(attributedLegendString(m_legendStrings.at(index), index), textRect.width())
            .draw(painter, textRect);

        // Advances by the column's width, not the entry's own, so entries in later rows line up
        // under the first.
        x += columnWidth + QVTReportLegendGeometry::kColumnGap;
    }
    painter.restore();
}
