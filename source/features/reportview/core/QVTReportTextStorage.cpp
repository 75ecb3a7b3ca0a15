/*
 * Splits styled text into paragraphs and counts changes in a revision number. Edits report through
 * changed(), which raises the revision at once or, inside an editing pair, leaves a flag that the
 * outermost endEditing turns into a single step. The layout manager drops its broken lines only
 * when the revision differs, so code that alters the paragraphs must end in changed().
 */
#include "QVTReportTextStorage.h"

#include <QStringList>

#include <algorithm>

namespace {

bool isParagraphSeparator(QChar c)
{
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator;
}

// The formats that fall into [start, end), moved to start at 0.
QList<QTextLayout::FormatRange> formatsWithin(const QList<QTextLayout::FormatRange> &formats, qsizetype start,
                                              qsizetype end)
{
    QList<QTextLayout::FormatRange> within;
    for (const QTextLayout::FormatRange &range : formats) {
        // A range over 2 to 8 cut to a paragraph at 5 to 12 gives 5 to 8, stored as start 0,
        // length 3. Ranges that merely touch the paragraph come out empty and are dropped.
        const qsizetype from = std::max<qsizetype>(range.start, start);
        const qsizetype to = std::min<qsizetype>(range.start + range.length, end);
        if (from < to)
            within.append({int(from - start), int(to - from), range.format});
    }
    return within;
}

} // namespace

void QVTReportTextStorage::endEditing()
{
    // An end without a begin is ignored, so the depth never goes below zero here.
    if (m_editingDepth == 0)
        return;
    if (--m_editingDepth == 0 && m_changedWhileEditing) {
        m_changedWhileEditing = false;
        ++m_revision;
    }
}

void QVTReportTextStorage::appendAttributedString(const QVTAttributedString &text)
{
    if (text.isEmpty())
        return;
    // A line end closes a paragraph; one at the very end opens none.
    const qsizetype length = text.text.size();
    for (qsizetype start = 0;;) {
        qsizetype end = start;
        while (end < length && !isParagraphSeparator(text.text.at(end)))
            ++end;
        m_paragraphs.push_back({text.text.mid(start, end - start), formatsWithin(text.formats, start, end),
                                text.paragraph});
        // True at the end of the text and at a separator in last place: "a\n" gives one paragraph,
        // while "a\n\nb" gives "a", an empty one and "b".
        if (end >= length - 1)
            break;
        start = end + 1;
    }
    changed();
}

void QVTReportTextStorage::setAttributedString(const QVTAttributedString &text)
{
    // Groups the clearing and the appending into one revision step.
    beginEditing();
    clear();
    appendAttributedString(text);
    endEditing();
}

void QVTReportTextStorage::clear()
{
    if (m_paragraphs.empty())
        return;
    m_paragraphs.clear();
    changed();
}

QString QVTReportTextStorage::string() const
{
    QStringList texts;
    texts.reserve(qsizetype(m_paragraphs.size()));
    for (const QVTAttributedString &paragraph : m_paragraphs)
        texts.append(paragraph.text);
    // A closing line end is not restored, and paragraph separators come back as line feeds.
    return texts.join(QLatin1Char('\n'));
}

void QVTReportTextStorage::changed()
{
    if (m_editingDepth > 0)
        m_changedWhileEditing = true;
    else
        ++m_revision;
}
