#include "base/CSVScanner.h"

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

char16_t csvSeparatorOf(QStringView text)
{
    return text.contains(u"\";\"") ? u';' : u',';
}

} // namespace

QList<QStringList> csvRows(QStringView text)
{
    QList<QStringList> rows;
    scanCSVRows(text, csvSeparatorOf(text), false, [&rows](QStringList &&row, QList<int> &&) { rows.append(std::move(row)); });
    return rows;
}

QList<int> csvRowLines(QStringView text)
{
    QList<int> lines;
    scanCSVRows(text, csvSeparatorOf(text), true, [&lines](QStringList &&, QList<int> &&fieldLines) {
        lines.append(fieldLines.constFirst());
    });
    return lines;
}

QList<CSVRow> csvRowsWithLines(QStringView text, QChar separator)
{
    QList<CSVRow> rows;
    // Line ends and the quote cannot separate fields: they keep their roles.
    const char16_t usable = isLineEnd(separator.unicode()) || separator == u'"' ? u',' : separator.unicode();
    scanCSVRows(text, usable, true, [&rows](QStringList &&fields, QList<int> &&lines) {
        rows.append(CSVRow{std::move(fields), std::move(lines)});
    });
    return rows;
}
