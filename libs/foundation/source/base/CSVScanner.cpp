#include "base/CSVScanner.h"

#include <QHash>

#include <array>
#include <iterator>

namespace {

// The white-space-and-line-end characters that are not plain white space.
constexpr bool isLineEnd(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The lines a run of line ends ends: a carriage return and line feed
// together end one.
int csvLineEndsInRun(QStringView run)
{
    int lines = 0;
    for (qsizetype i = 0; i < run.size(); ++i) {
        if (run[i] == u'\r' && i + 1 < run.size() && run[i + 1] == u'\n')
            ++i;
        ++lines;
    }
    return lines;
}

// The one scanner of both readings. `onRow` gets each row's fields and, when
// `trackLines`, the 1-based line each field begins on.
template<typename OnRow>
void scanCSVRows(QStringView text, char16_t separator, bool trackLines, OnRow onRow)
{
    const auto isStop = [separator](char16_t c) { return c == u'"' || c == separator || isLineEnd(c); };
    // Blanks after a separator are skipped, unless the separator is one.
    const auto isSkippedBlank = [separator](QChar c) {
        return (c == u' ' || c == u'\t') && c != QChar(separator);
    };

    const qsizetype size = text.size();
    qsizetype pos = 0;
    int line = 1;
    while (pos < size) {
        QStringList row;
        QList<int> lines;
        QString field;
        int fieldLine = line;
        bool inQuotes = false;
        for (;;) {
            const qsizetype start = pos;
            while (pos < size && !isStop(text[pos].unicode()))
                ++pos;
            field.append(text.mid(start, pos - start));
            if (pos >= size)
                break;

            const char16_t c = text[pos].unicode();
            if (isLineEnd(c)) {
                const qsizetype runStart = pos;
                while (pos < size && isLineEnd(text[pos].unicode()))
                    ++pos;
                if (trackLines)
                    line += csvLineEndsInRun(text.mid(runStart, pos - runStart));
                if (!inQuotes)
                    break;
                field.append(text.mid(runStart, pos - runStart));
            } else if (c == u'"') {
                ++pos;
                if (inQuotes && pos < size && text[pos] == u'"') {
                    ++pos;
                    field.append(QLatin1Char('"'));
                } else {
                    inQuotes = !inQuotes;
                }
            } else { // the separator
                ++pos;
                if (inQuotes) {
                    field.append(QChar(separator));
                } else {
                    row.append(field);
                    lines.append(fieldLine);
                    field.clear();
                    while (pos < size && isSkippedBlank(text[pos]))
                        ++pos;
                    fieldLine = line;
                }
            }
        }
        if (!field.isEmpty()) {
            row.append(field);
            lines.append(fieldLine);
        }
        if (!row.isEmpty())
            onRow(std::move(row), std::move(lines));
    }
}

// The separators a text is tried with, in the order that breaks a tie. A
// comma also stands inside amounts written with a decimal comma
// ("Miete;-12,50"), so it comes last.
constexpr char16_t kCandidateSeparators[] = {u';', u'\t', u'|', u','};
constexpr int kCandidates = int(std::size(kCandidateSeparators));

// Line ends and the quote cannot separate fields: they keep their roles.
char16_t usableSeparator(QChar separator)
{
    return isLineEnd(separator.unicode()) || separator == u'"' ? u',' : separator.unicode();
}

} // namespace

QChar csvSeparatorOf(QStringView text)
{
    // A quote switches a quoted stretch whatever the separator, so one walk
    // counts every candidate's fields on each row.
    std::array<QHash<int, qsizetype>, kCandidates> rowsByFieldCount;
    std::array<int, kCandidates> fields{};
    fields.fill(1);
    bool inQuotes = false;
    bool rowHasText = false;
    // Blanks after another separator pad the field ("a,\tb"), as the
    // scanner skips them: such a tab separates nothing.
    bool padding = false;
    const auto endRow = [&] {
        if (rowHasText) {
            for (int i = 0; i < kCandidates; ++i)
                ++rowsByFieldCount[i][fields[i]];
        }
        fields.fill(1);
        rowHasText = false;
        padding = false;
    };
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'"') {
            inQuotes = !inQuotes;
            padding = false;
        } else if (!inQuotes && isLineEnd(c)) {
            endRow();
            continue;
        } else if (!inQuotes) {
            const bool blank = c == u' ' || c == u'\t';
            for (int i = 0; i < kCandidates; ++i) {
                if (c == kCandidateSeparators[i] && !(c == u'\t' && padding))
                    ++fields[i];
            }
            padding = (padding && blank) || c == u',' || c == u';' || c == u'|';
        }
        rowHasText = true;
    }
    endRow();

    char16_t best = u',';
    qsizetype bestRows = 0;
    int bestFields = 0;
    for (int i = 0; i < kCandidates; ++i) {
        for (auto it = rowsByFieldCount[i].cbegin(); it != rowsByFieldCount[i].cend(); ++it) {
            if (it.key() < 2)
                continue;
            if (it.value() > bestRows || (it.value() == bestRows && it.key() > bestFields)) {
                best = kCandidateSeparators[i];
                bestRows = it.value();
                bestFields = it.key();
            }
        }
    }
    return QChar(best);
}

QList<QStringList> csvRows(QStringView text)
{
    return csvRows(text, csvSeparatorOf(text));
}

QList<int> csvRowLines(QStringView text)
{
    return csvRowLines(text, csvSeparatorOf(text));
}

QList<QStringList> csvRows(QStringView text, QChar separator)
{
    QList<QStringList> rows;
    scanCSVRows(text, usableSeparator(separator), false,
                [&rows](QStringList &&row, QList<int> &&) { rows.append(std::move(row)); });
    return rows;
}

QList<int> csvRowLines(QStringView text, QChar separator)
{
    QList<int> lines;
    scanCSVRows(text, usableSeparator(separator), true, [&lines](QStringList &&, QList<int> &&fieldLines) {
        lines.append(fieldLines.constFirst());
    });
    return lines;
}

QList<CSVRow> csvRowsWithLines(QStringView text, QChar separator)
{
    QList<CSVRow> rows;
    scanCSVRows(text, usableSeparator(separator), true, [&rows](QStringList &&fields, QList<int> &&lines) {
        rows.append(CSVRow{std::move(fields), std::move(lines)});
    });
    return rows;
}
