/*
 * Lays a styled text out once, in the constructor, and answers every later question from that
 * finished layout. The measuring methods read its lines back, and drawing paints the same lines,
 * so measured and painted sizes agree. Only when text is left over does drawing build a second,
 * one-line layout for the shortened tail.
 */
#include "QVTWrappedAttributedString.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// Wide enough for any line of a report, narrow enough for Qt's fixed-point
// text metrics.
constexpr qreal kUnlimitedWidth = 1.0e6;

// The first range that holds the position wins; ranges are half open, so start 0 with length 5
// covers positions 0 to 4. A position outside every range takes the first range's format, or a
// default one when there are none.
QTextCharFormat formatAt(const QVTAttributedString &text, int position)
{
    for (const QTextLayout::FormatRange &range : text.formats) {
        if (position >= range.start && position < range.start + range.length)
            return range.format;
    }
    return text.formats.isEmpty() ? QTextCharFormat() : text.formats.first().format;
}

QTextOption textOption(const QTextBlockFormat &paragraph, bool wraps)
{
    QTextOption option(paragraph.hasProperty(QTextFormat::BlockAlignment) ? paragraph.alignment()
                                                                          : Qt::Alignment(Qt::AlignLeading));
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

// Qt's layout breaks lines at line separators, not at line feeds; both are
// one character, so the format ranges stay where they are.
QString layoutText(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return result;
}

} // namespace

QVTWrappedAttributedString::QVTWrappedAttributedString(const QVTAttributedString &text, qreal width)
    : m_text(text)
    , m_width(width)
{
    const bool wraps = width > 0 && !text.paragraph.nonBreakableLines();
    m_layout = std::make_unique<QTextLayout>(layoutText(text.text), formatAt(text, 0).font());
    m_layout->setFormats(text.formats);
    QTextOption option = textOption(text.paragraph, wraps);
    if (width <= 0)
        option.setAlignment(Qt::AlignLeading); // no width to align within
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        // Set before the height is read, so that the leading counts in the position of the next
        // line and in all measured heights.
        line.setLeadingIncluded(true);
        line.setLineWidth(width > 0 ? width : kUnlimitedWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
}

QVTWrappedAttributedString::~QVTWrappedAttributedString() = default;

int QVTWrappedAttributedString::lineCount() const
{
    return m_layout->lineCount();
}

qreal QVTWrappedAttributedString::firstLineHeight() const
{
    if (m_layout->lineCount() > 0)
        return m_layout->lineAt(0).height();
    // Stands in when the layout has no line to measure; the leading is added to match the laid-out
    // lines.
    const QFontMetricsF metrics(formatAt(m_text, 0).font());
    return metrics.height() + metrics.leading();
}

qreal QVTWrappedAttributedString::height() const
{
    qreal height = 0;
    for (int index = 0; index < m_layout->lineCount(); ++index)
        height += m_layout->lineAt(index).height();
    return height;
}

qreal QVTWrappedAttributedString::naturalWidth() const
{
    qreal width = 0;
    for (int index = 0; index < m_layout->lineCount(); ++index)
        width = std::max(width, m_layout->lineAt(index).naturalTextWidth());
    return width;
}

QList<QGlyphRun> QVTWrappedAttributedString::glyphRuns() const
{
    return m_layout->glyphRuns();
}

void QVTWrappedAttributedString::draw(QPainter &painter, const QRectF &rect) const
{
    const int total = m_layout->lineCount();
    int visible = 0;
    for (int index = 0; index < total; ++index) {
        const QTextLine line = m_layout->lineAt(index);
        if (index > 0 && line.y() + line.height() > rect.height() + 0.01)
            break;
        visible = index + 1;
    }
    if (visible == 0)
        return;

    const QTextLine last = m_layout->lineAt(visible - 1);
    const qreal width = m_width > 0 ? m_width : rect.width();
    // The second condition catches a line that was not allowed to wrap: no line is missing below
    // it, yet it runs past the width.
    const bool cut = visible < total || last.naturalTextWidth() > width + 0.01;
    // A cut last line is held back here, because its shortened form is painted in its place below.
    for (int index = 0; index < visible - (cut ? 1 : 0); ++index)
        m_layout->lineAt(index).draw(&painter, rect.topLeft());
    if (!cut)
        return;

    // The rest of the text from the last visible line on, in that line's
    // format, shortened to the width with an ellipsis.
    QString rest = m_text.text.mid(last.textStart());
    // The stored text still has its line feeds, as only the layout's copy had them replaced;
    // spaces keep the rest on one line.
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QTextCharFormat format = formatAt(m_text, last.textStart());
    const QString elided = QFontMetricsF(format.font()).elidedText(rest, Qt::ElideRight, width);
    QTextLayout shortened(elided, format.font());
    shortened.setFormats({QTextLayout::FormatRange{0, int(elided.size()), format}});
    shortened.setTextOption(textOption(m_text.paragraph, false));
    shortened.beginLayout();
    QTextLine line = shortened.createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    shortened.endLayout();
    // The shortened line sits at 0 in its own layout, so the held-back line's offset is added
    // here.
    if (line.isValid())
        line.draw(&painter, rect.topLeft() + QPointF(0, last.y()));
}
