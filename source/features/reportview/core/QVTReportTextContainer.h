#pragma once

#include <QSizeF>

#include <vector>

// One fixed-size box in the flow of a report text: the lines of one piece.
// The text's layout manager fills it; the piece that asked for it keeps it.
class QVTReportTextContainer
{
public:
    // A line as the container shows it: which line of which paragraph, its
    // number in the whole flow, and its fragment from top to bottom (the
    // paragraph's margins included).
    struct PlacedLine
    {
        int paragraph = 0;
        int line = 0;
        qint64 ordinal = 0;
        qreal top = 0;
        qreal bottom = 0;
        qreal textTop = 0; // where the glyphs start, below a first line's margin
    };

    explicit QVTReportTextContainer(QSizeF size) : m_size(size) {}

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size) { m_size = size; }

    const std::vector<PlacedLine> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.empty(); }
    // Set by the layout manager as it flows the text.
    void setLines(std::vector<PlacedLine> lines) { m_lines = std::move(lines); }

private:
    QSizeF m_size;
    std::vector<PlacedLine> m_lines;
};
