/*
 * Wraps, measures and draws a title, doing the layout only when a result is asked for. Setters
 * drop the cached layout through setNeedsLayout; the size, the styled string and the drawing each
 * call layoutIfNeeded first, which rebuilds it. In m_titleSize the width is an input that survives
 * a reset, while the height is a result of the last layout.
 */
#include "QVTReportTitlePrimitive.h"

#include "QVTReportStyle.h"
#include "QVTWrappedAttributedString.h"

#include <QTextCharFormat>

#include <cmath>
#include <limits>

QVTReportTitlePrimitive::QVTReportTitlePrimitive() = default;
QVTReportTitlePrimitive::~QVTReportTitlePrimitive() = default;
// A copy points to the same wrapped lines, but these are const and a reset only lets go of the
// object's own pointer, so changing one title leaves the other as it was.
QVTReportTitlePrimitive::QVTReportTitlePrimitive(const QVTReportTitlePrimitive &) = default;
QVTReportTitlePrimitive &QVTReportTitlePrimitive::operator=(const QVTReportTitlePrimitive &) = default;

void QVTReportTitlePrimitive::setTitleString(const QString &title)
{
    // A null and an empty QString compare equal, so nullness is checked separately to let
    // titleString() return what was set.
    if (title.isNull() == m_titleString.isNull() && title == m_titleString)
        return;
    m_titleString = title;
    setNeedsLayout();
}

QFont QVTReportTitlePrimitive::titleFont() const
{
    // The default is stored at the first read, so setting an equal font afterwards keeps the
    // layout.
    if (!m_titleFont)
        m_titleFont = QVTReportStyle::systemFontForSize(13);
    return *m_titleFont;
}

void QVTReportTitlePrimitive::setTitleFont(const QFont &font)
{
    if (m_titleFont && *m_titleFont == font)
        return;
    m_titleFont = font;
    setNeedsLayout();
}

QColor QVTReportTitlePrimitive::titleColor() const
{
    if (!m_titleColor)
        m_titleColor = QColor(0, 0, 0);
    return *m_titleColor;
}

void QVTReportTitlePrimitive::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    setNeedsLayout();
}

void QVTReportTitlePrimitive::setTitleAlignment(QVTTextAlignment alignment)
{
    m_titleAlignment = alignment;
    setNeedsLayout();
}

void QVTReportTitlePrimitive::setMaxTitleLines(quint64 lines)
{
    if (lines == m_maxTitleLines)
        return;
    m_maxTitleLines = lines;
    setNeedsLayout();
}

void QVTReportTitlePrimitive::layoutWithWidth(qreal width)
{
    // Only the width is final here; the height stays that of the previous layout until
    // layoutIfNeeded runs.
    m_titleSize.setWidth(width);
    setNeedsLayout();
}

void QVTReportTitlePrimitive::setTitleWidth(qreal width)
{
    if (width != m_titleSize.width())
        layoutWithWidth(width);
}

void QVTReportTitlePrimitive::setNeedsLayout()
{
    // The styled string doubles as the sign that a layout exists, so it and the lines must be
    // dropped together.
    m_titleAttributedString.reset();
    m_lines.reset();
}

void QVTReportTitlePrimitive::layoutIfNeeded() const
{
    if (m_titleAttributedString)
        return;
    QTextCharFormat character;
    character.setFont(titleFont());
    character.setForeground(titleColor());
    const QString text = m_titleString.isNull() ? QString(QLatin1String("")) : m_titleString;
    QVTAttributedString styled{text, {QTextLayout::FormatRange{0, int(text.size()), character}}, {}};
    styled.paragraph.setAlignment(qtAlignment(m_titleAlignment));
    m_titleAttributedString = styled;

    // The height of one line of the title's face bounds it at its line limit.
    m_lines = std::make_shared<const QVTWrappedAttributedString>(styled, m_titleSize.width());
    const qreal lineHeight = m_lines->firstLineHeight();
    const qreal limit = m_maxTitleLines == 0 ? std::numeric_limits<double>::max() : lineHeight * qreal(m_maxTitleLines);
    m_titleSize.setHeight(std::ceil(std::min(m_lines->height(), limit)));
}

QVTAttributedString QVTReportTitlePrimitive::titleAttributedString() const
{
    layoutIfNeeded();
    return *m_titleAttributedString;
}

QSizeF QVTReportTitlePrimitive::titleSize() const
{
    layoutIfNeeded();
    return m_titleSize;
}

void QVTReportTitlePrimitive::drawTitleAtPoint(QPainter &painter, QPointF point) const
{
    layoutIfNeeded();
    // The lines were wrapped without regard to the line limit; it reaches the drawing only through
    // the height of this rectangle.
    m_lines->draw(painter, QRectF(point, m_titleSize));
}
