#pragma once

#include "QVTAttributedString.h"

#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QTextLayout>

#include <memory>

class QPainter;

// One styled text laid out into lines of a width, for measuring and drawing
// titles and legend entries. Words wrap (a word longer than the width breaks
// where it must); a paragraph that keeps its lines unbroken stays one line.
// A width of 0 or less does not wrap at all.
class QVTWrappedAttributedString
{
public:
    QVTWrappedAttributedString(const QVTAttributedString &text, qreal width);
    ~QVTWrappedAttributedString();
    QVTWrappedAttributedString(const QVTWrappedAttributedString &) = delete;
    QVTWrappedAttributedString &operator=(const QVTWrappedAttributedString &) = delete;

    int lineCount() const;
    // The height of one line of the text's font, also for an empty text.
    qreal firstLineHeight() const;
    // All lines together.
    qreal height() const;
    // The widest line.
    qreal naturalWidth() const;

    // The shaped glyphs of every line, placed from the text's top left, for
    // drawing the same short text many times without laying it out again.
    QList<QGlyphRun> glyphRuns() const;

    // Draws the lines that fit into the rectangle's height, from its top
    // left (at least the first one). When text is left over, the last line
    // drawn is cut at its tail with an ellipsis.
    void draw(QPainter &painter, const QRectF &rect) const;

private:
    QVTAttributedString m_text;
    qreal m_width;
    std::unique_ptr<QTextLayout> m_layout;
};
