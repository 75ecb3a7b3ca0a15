#pragma once

#include "QVTAttributedString.h"
#include "QVTReportLegendGeometry.h"
#include "QVTTextAlignment.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <optional>

class QPainter;

enum class QVTReportLegendSwatchStyle : qint32 { Square = 0, Circle = 1, SquareBox = 2 };

// The character and paragraph formats of one legend entry's text.
struct QVTReportLegendTextAttributes
{
    QTextCharFormat character;
    QTextBlockFormat paragraph;
};

// The legend of a chart: a text and a swatch colour per entry, fitted into
// as many columns as the width allows. It measures, draws each entry with a
// square or round swatch, underlines the active entries and tells which
// entry lies under a point. Not a view; the chart lays it out for its width
// and draws it inside its own drawing.
class QVTReportLegendPrimitive
{
public:
    static constexpr qint64 kNotFound = QVTReportLegendGeometry::kNotFound;

    QVTReportLegendPrimitive();

    const QList<QColor> &legendSwatchColors() const { return m_legendSwatchColors; }
    void setLegendSwatchColors(const QList<QColor> &colors) { m_legendSwatchColors = colors; }
    const QStringList &legendStrings() const { return m_legendStrings; }
    void setLegendStrings(const QStringList &strings);
    // The system face at 13 until one is set.
    QFont legendFont() const;
    void setLegendFont(const QFont &font);
    // Black until one is set.
    QColor legendTextColor() const;
    void setLegendTextColor(const QColor &color) { m_legendTextColor = color; }
    QVTTextAlignment legendAlignment() const { return m_legendAlignment; }
    void setLegendAlignment(QVTTextAlignment alignment) { m_legendAlignment = alignment; }
    QVTReportLegendSwatchStyle legendSwatchStyle() const { return m_legendSwatchStyle; }
    void setLegendSwatchStyle(QVTReportLegendSwatchStyle style) { m_legendSwatchStyle = style; }
    // Entries drawn underlined, such as the one under the pointer. Changing
    // them, like the colours, changes the drawing and not the layout.
    const QSet<qint64> &activeLegends() const { return m_activeLegends; }
    void setActiveLegends(const QSet<qint64> &entries) { m_activeLegends = entries; }

    // Lays out again for the width, also when it is the current one.
    void layoutWithWidth(qreal width);
    void setNeedsLayout();

    // The laid-out columns, rows and size, computed when they are asked for.
    const QVTReportLegendGeometry &geometry() const;
    QList<qreal> legendWidths() const { return geometry().columnWidths(); }
    qreal legendRowHeight() const { return geometry().rowHeight(); }
    QSizeF legendSize() const { return geometry().size(); }
    qreal actualWidth() const { return geometry().actualWidth(); }
    // The columns the entries would take in another width.
    QList<qreal> ledgendWidthsForWidth(qreal width) const;

    // Invalid for an entry without a colour; its swatch is then left out.
    QColor colorForLegendIndex(qsizetype index) const;
    QVTReportLegendTextAttributes legendTextAtrributesForLegendIndex(qsizetype index) const;
    QVTAttributedString attributedLegendString(const QString &text, qsizetype index) const;

    // Draws the legend with its top left at the point (y grows downwards).
    void drawLegendAtPoint(QPainter &painter, QPointF point) const;
    // The entry under a point in the legend's own coordinates, or kNotFound.
    qint64 legendIndexForPoint(QPointF point) const { return geometry().indexForPoint(point); }

private:
    QVTReportLegendGeometry fitted(qreal width) const;

    QList<QColor> m_legendSwatchColors;
    QStringList m_legendStrings;
    mutable std::optional<QFont> m_legendFont;
    mutable std::optional<QColor> m_legendTextColor;
    QVTTextAlignment m_legendAlignment = QVTTextAlignment::Left;
    QSet<qint64> m_activeLegends;
    QVTReportLegendSwatchStyle m_legendSwatchStyle = QVTReportLegendSwatchStyle::Square;
    qreal m_width = 0;
    // The layout cache; empty when the legend must be laid out again.
    mutable std::optional<QVTReportLegendGeometry> m_geometry;
};
