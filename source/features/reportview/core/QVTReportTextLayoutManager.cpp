#include "QVTReportTextLayoutManager.h"

#include "QVTReportTextStorage.h"

#include <QPainter>
#include <QFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

// Lines meet container edges exactly in practice; this keeps a rounding
// error in a sum of line heights from pushing a line out.
constexpr qreal kFitTolerance = 1e-6;

} // namespace

// The face of the last paragraph that is in one face and colour. The
// paragraphs of one appended text share their format, so its font is made
// once, not once a paragraph.
struct QVTReportTextLayoutManager::FaceCache
{
    static bool isWhole(const QVTAttributedString &text)
    {
        return text.formats.size() == 1 && text.formats.front().start == 0
               && text.formats.front().length >= text.text.size();
    }

    bool covers(const QVTAttributedString &text) const
    {
        return format && isWhole(text) && text.formats.front().format == *format;
    }

    // Takes the paragraph's face when font and colour are all its format sets.
    bool learn(const QVTAttributedString &text)
    {
        if (!isWhole(text))
            return false;
        const QTextCharFormat &candidate = text.formats.front().format;
        const auto properties = candidate.properties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            const int key = it.key();
            const bool fontProperty = key >= QTextFormat::FirstFontProperty && key <= QTextFormat::LastFontProperty;
            // A plain underline is the font's; other styles need the format.
            const bool fontUnderline = key == QTextFormat::TextUnderlineStyle
                                       && it.value().toInt() <= QTextCharFormat::SingleUnderline;
            if (!fontProperty && !fontUnderline && key != QTextFormat::ForegroundBrush)
                return false;
        }
        format = candidate;
        font = candidate.font();
        foreground = candidate.hasProperty(QTextFormat::ForegroundBrush) ? std::optional(candidate.foreground())
                                                                          : std::nullopt;
        return true;
    }

    std::optional<QTextCharFormat> format;
    QFont font;
    std::optional<QBrush> foreground;
};

// The lines of one paragraph broken so far, with the width each was broken
// for. A paragraph whose lines flow into containers of one width is broken
// once; a different width rebreaks it from that line on.
struct QVTReportTextLayoutManager::ParagraphLayout
{
    ParagraphLayout(const QVTAttributedString &text, FaceCache &faces)
        : layout(text.text), length(text.text.size()), topMargin(text.paragraph.topMargin()),
          bottomMargin(text.paragraph.bottomMargin())
    {
        QTextOption option(text.paragraph.alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        // Most report paragraphs are in one face and colour: given as the
        // layout's font they spare a format table per paragraph, which costs
        // as much as breaking the lines.
        if (faces.covers(text) || faces.learn(text)) {
            layout.setFont(faces.font);
            foreground = faces.foreground;
        } else {
            layout.setFormats(text.formats);
        }
        layout.beginLayout();
    }

    // Keeps the first `count` lines and forgets the others.
    void truncate(int count)
    {
        layout.clearLayout();
        layout.beginLayout();
        widths.resize(std::size_t(count));
        for (const qreal width : widths)
            makeLine(width);
        complete = false;
    }

    QTextLine makeLine(qreal width)
    {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            return line;
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        return line;
    }

    QTextLayout layout;
    qsizetype length;
    qreal topMargin;
    qreal bottomMargin;
    std::vector<qreal> widths;
    bool complete = false;
    std::optional<QBrush> foreground; // when the whole paragraph has one colour
};

QVTReportTextLayoutManager::QVTReportTextLayoutManager(const QVTReportTextStorage &storage)
    : m_storage(storage), m_revision(storage.revision()), m_faces(std::make_unique<FaceCache>())
{
}

QVTReportTextLayoutManager::~QVTReportTextLayoutManager()
{
    // Pieces may outlive their layout: their containers then show nothing.
    for (const auto &container : m_containers)
        container->setLines({});
}

void QVTReportTextLayoutManager::addTextContainer(std::shared_ptr<QVTReportTextContainer> container)
{
    syncWithStorage();
    m_containers.push_back(std::move(container));
    m_ends.emplace_back();
    flowFrom(m_containers.size() - 1);
}

void QVTReportTextLayoutManager::removeTextContainer(const QVTReportTextContainer &container)
{
    const std::optional<std::size_t> index = indexOf(container);
    if (!index)
        return;
    m_containers[*index]->setLines({});
    m_containers.erase(m_containers.begin() + qsizetype(*index));
    m_ends.erase(m_ends.begin() + qsizetype(*index));
    syncWithStorage();
    flowFrom(*index);
}

void QVTReportTextLayoutManager::textContainerChangedGeometry(const QVTReportTextContainer &container)
{
    if (const std::optional<std::size_t> index = indexOf(container)) {
        syncWithStorage();
        flowFrom(*index);
    }
}

bool QVTReportTextLayoutManager::containsTextContainer(const QVTReportTextContainer &container) const
{
    return indexOf(container).has_value();
}

void QVTReportTextLayoutManager::drawTextContainer(QPainter &painter, const QVTReportTextContainer &container)
{
    if (!containsTextContainer(container))
        return;
    syncWithStorage();
    const QPen pen = painter.pen();
    for (const QVTReportTextContainer::PlacedLine &placed : container.lines()) {
        const ParagraphLayout &paragraph = *m_paragraphs[std::size_t(placed.paragraph)];
        painter.setPen(paragraph.foreground ? QPen(paragraph.foreground->color()) : pen);
        paragraph.layout.lineAt(placed.line).draw(&painter, QPointF(0, placed.textTop));
    }
    painter.setPen(pen);
}

void QVTReportTextLayoutManager::syncWithStorage()
{
    if (m_revision == m_storage.revision())
        return;
    m_revision = m_storage.revision();
    m_paragraphs.clear();
    flowFrom(0);
}

std::optional<std::size_t> QVTReportTextLayoutManager::indexOf(const QVTReportTextContainer &container) const
{
    const auto found = std::find_if(m_containers.begin(), m_containers.end(),
                                    [&](const auto &candidate) { return candidate.get() == &container; });
    if (found == m_containers.end())
        return std::nullopt;
    return std::size_t(found - m_containers.begin());
}

void QVTReportTextLayoutManager::flowFrom(std::size_t index)
{
    for (std::size_t at = index; at < m_containers.size(); ++at) {
        QVTReportTextContainer &container = *m_containers[at];
        const QSizeF size = container.size();
        Position position = at == 0 ? Position() : m_ends[at - 1];
        std::vector<QVTReportTextContainer::PlacedLine> placed;
        qreal top = 0;
        for (;;) {
            Position next = position;
            bool lastOfParagraph = false;
            const std::optional<QTextLine> line = lineAt(next, size.width(), &lastOfParagraph);
            if (!line)
                break;
            const ParagraphLayout &paragraph = *m_paragraphs[next.paragraph];
            const qreal before = next.line == 0 ? paragraph.topMargin : 0;
            const qreal after = lastOfParagraph ? paragraph.bottomMargin : 0;
            const qreal bottom = top + before + line->height() + after;
            if (bottom > size.height() + kFitTolerance) {
                position = next; // the line that did not fit opens the next container
                break;
            }
            placed.push_back({int(next.paragraph), next.line, next.ordinal, top, bottom, top + before});
            top = bottom;
            position = {next.paragraph, next.line + 1, next.ordinal + 1};
        }
        container.setLines(std::move(placed));
        m_ends[at] = position;
    }
}

std::optional<QTextLine> QVTReportTextLayoutManager::lineAt(Position &position, qreal width, bool *isLastOfParagraph)
{
    const std::vector<QVTAttributedString> &paragraphs = m_storage.paragraphs();
    while (position.paragraph < paragraphs.size()) {
        ParagraphLayout &paragraph = paragraphLayout(position.paragraph);
        const std::size_t lineIndex = std::size_t(position.line);
        std::optional<QTextLine> line;
        if (lineIndex < paragraph.widths.size()) {
            if (paragraph.widths[lineIndex] == width)
                line = paragraph.layout.lineAt(position.line);
            else
                paragraph.truncate(position.line);
        }
        if (!line && !paragraph.complete) {
            const QTextLine made = paragraph.makeLine(width);
            if (made.isValid()) {
                paragraph.widths.push_back(width);
                line = made;
            } else {
                // Broken to the end: the glyphs go, and drawing shapes the
                // few lines a page shows again.
                paragraph.complete = true;
                paragraph.layout.endLayout();
            }
        }
        if (line) {
            *isLastOfParagraph = line->textStart() + line->textLength() >= paragraph.length;
            return line;
        }
        position.paragraph += 1;
        position.line = 0;
    }
    return std::nullopt;
}

QVTReportTextLayoutManager::ParagraphLayout &QVTReportTextLayoutManager::paragraphLayout(std::size_t paragraph)
{
    if (m_paragraphs.size() <= paragraph)
        m_paragraphs.resize(m_storage.paragraphs().size());
    std::unique_ptr<ParagraphLayout> &layout = m_paragraphs[paragraph];
    if (!layout)
        layout = std::make_unique<ParagraphLayout>(m_storage.paragraphs()[paragraph], *m_faces);
    return *layout;
}
