/*
 * Rewrites text one UTF-16 unit at a time for two targets: line-based records, where breaks turn
 * into blanks, and script literals, where special characters are escaped.
 */
#include "QVTExportText.h"

namespace {

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

void appendUnicodeEscape(QString &out, char16_t c)
{
    out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

} // namespace

bool QVTExportText::hasLineBreak(const QString &value)
{
    for (const QChar c : value) {
        if (isLineBreak(c.unicode()))
            return true;
    }
    return false;
}

QString QVTExportText::singleLine(const QString &value)
{
    // The common case returns the value itself, without building a new string.
    if (!hasLineBreak(value))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        if (!isLineBreak(c)) {
            out += QChar(c);
            continue;
        }
        out += QLatin1Char(' ');
        // Skips the LF of a CRLF pair, so "A\r\nB" becomes "A B", while "A\n\nB" keeps two blanks.
        if (c == u'\r' && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    return out;
}

QString QVTExportText::scriptStringLiteral(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        // These need no escape in a string literal as such; they are escaped because of the HTML
        // around it.
        case u'<':
        case u'>':
        case u'&':
        case 0x2028:
        case 0x2029: appendUnicodeEscape(out, c); break;
        default:
            if (c < 0x20 || c == 0x7F)
                appendUnicodeEscape(out, c);
            else
                out += ch;
        }
    }
    out += QLatin1Char('"');
    return out;
}
