#include "base/CSVScanner.h"

namespace {

// The white-space-and-line-end characters that are not plain white space.
constexpr bool isLineEnd(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

QList<QStringList> csvRows(QStringView text)
{
    const char16_t separator = text.contains(u"\";\"") ? u';' : u',';
    const auto isStop = [separator](char16_t c) { return c == u'"' || c == separator || isLineEnd(c); };

    QList<QStringList> rows;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        QStringList row;
        QString field;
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
                    field.clear();
                    while (pos < size && (text[pos] == u' ' || text[pos] == u'\t'))
                        ++pos;
                }
            }
        }
        if (!field.isEmpty())
            row.append(field);
        if (!row.isEmpty())
            rows.append(row);
    }
    return rows;
}
