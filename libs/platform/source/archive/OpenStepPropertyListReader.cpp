/*
 * Parses the old ASCII property-list text into QVariants by recursive descent. read() decides
 * whether the text is a bare dictionary or a single value, and readValue() picks a reader from the
 * next character; arrays and dictionaries call back into it one level deeper. The methods share
 * the position m_pos, which moves past what was read, and m_error, which holds the failure. A
 * failing method returns false or an invalid QVariant and its caller stops, so a partly built
 * container is dropped. read() starts from the current position, so one object reads one text.
 */
#include "archive/OpenStepPropertyListReader.h"

#include "archive/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace mirvo {

namespace {

// Characters a string may hold without quotes, ASCII only. Minus, dot and slash count, so -1.5 and
// /usr/lib are plain strings, while an accented letter needs quotes.
bool isBareStringChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$'
           || u == '+' || u == '/' || u == ':' || u == '.' || u == '-';
}

// Gives 0 to 15 for a hex digit of either case and -1 for anything else, which callers use both to
// reject a character and to find the end of a run of digits.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// The text is held as a view, so the caller's characters must outlive the reader. Strings in the
// result are copies and do not depend on it.
OpenStepPropertyListReader::OpenStepPropertyListReader(QStringView text, int maxDepth)
    : m_text(text), m_maxDepth(maxDepth)
{
}

void OpenStepPropertyListReader::fail(const QString &why)
{
    // The first failure wins: its message and position stay even if fail() is called again before
    // read() reports it.
    if (m_error.isNull()) {
        m_error = Error(QString::fromLatin1(kPropertyListErrorDomain), PropertyListReadCorrupt,
                        QStringLiteral("The property list is damaged: %1 at character %2.").arg(why).arg(m_pos));
    }
}

// Skips white space and comments; false (with an error) for an unclosed comment.
bool OpenStepPropertyListReader::skipSpace()
{
    while (!atEnd()) {
        const QChar c = m_text[m_pos];
        if (c.isSpace()) {
            ++m_pos;
        } else if (c == QLatin1Char('/') && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('/')) {
            // Stops on the line end without consuming it; the next round of the loop takes it as
            // white space. A comment that runs to the end of the text is complete.
            while (!atEnd() && m_text[m_pos] != QLatin1Char('\n') && m_text[m_pos] != QLatin1Char('\r'))
                ++m_pos;
        } else if (c == QLatin1Char('/') && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('*')) {
            const qsizetype end = m_text.indexOf(u"*/", m_pos + 2);
            if (end < 0) {
                fail(QStringLiteral("unclosed comment"));
                return false;
            }
            m_pos = end + 2;
        } else {
            // A slash that opens no comment is left in place, since it can begin a bare string
            // such as /usr/lib.
            break;
        }
    }
    return true;
}

QVariant OpenStepPropertyListReader::read(Error *error)
{
    QVariant result;
    if (skipSpace()) {
        if (atEnd()) {
            // Text that holds nothing but white space and comments counts as an empty dictionary,
            // as an empty strings file does.
            result = QVariantMap();
        } else {
            // A leading string followed by "=" starts a bare dictionary.
            const qsizetype start = m_pos;
            // This string is read only to find out what follows it. Its content is dropped,
            // because the position is put back and the chosen reader takes the key again.
            QString first;
            bool bare = false;
            if (peek() != QLatin1Char('{') && peek() != QLatin1Char('(') && peek() != QLatin1Char('<')
                && readString(&first) && skipSpace() && peek() == QLatin1Char('=')) {
                bare = true;
            }
            // The trial read may have failed, for example on an unclosed quote. Its error is
            // cleared before the real read, which starts from the same place and meets the same
            // fault again if there is one.
            m_error = Error();
            m_pos = start;
            result = bare ? readDictionaryBody(1, QChar()) : readValue(1);
            if (m_error.isNull() && skipSpace() && !atEnd())
                fail(QStringLiteral("unexpected text after the value"));
        }
    }
    if (!m_error.isNull()) {
        setError(error, m_error);
        return QVariant();
    }
    return result;
}

QVariant OpenStepPropertyListReader::readValue(int depth)
{
    // The outermost value has depth 1, so m_maxDepth nested arrays are accepted and a value inside
    // the innermost one is refused. The limit keeps the recursion from exhausting the stack.
    if (depth > m_maxDepth) {
        // Set directly and not through fail(), because this failure has its own code, too complex
        // instead of corrupt.
        m_error = Error(QString::fromLatin1(kPropertyListErrorDomain), PropertyListReadTooComplex,
                        QStringLiteral("The property list nests deeper than %1 levels.").arg(m_maxDepth));
        return QVariant();
    }
    if (!skipSpace())
        return QVariant();
    if (atEnd()) {
        fail(QStringLiteral("a value is missing"));
        return QVariant();
    }
    const QChar c = peek();
    if (c == QLatin1Char('{')) {
        ++m_pos;
        return readDictionaryBody(depth, QLatin1Char('}'));
    }
    if (c == QLatin1Char('('))
        return readArray(depth);
    if (c == QLatin1Char('<')) {
        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('*'))
            return readTyped();
        return readData();
    }
    QString string;
    if (!readString(&string))
        return QVariant();
    return string;
}

// Entries up to `terminator`, or to the end of the text when it is null.
QVariant OpenStepPropertyListReader::readDictionaryBody(int depth, QChar terminator)
{
    QVariantMap map;
    for (;;) {
        if (!skipSpace())
            return QVariant();
        if (atEnd()) {
            // A bare dictionary has no closing brace, so the end of the text closes it; a braced
            // one is damaged if the text ends first.
            if (terminator.isNull())
                return map;
            fail(QStringLiteral("unclosed dictionary"));
            return QVariant();
        }
        if (!terminator.isNull() && peek() == terminator) {
            ++m_pos;
            return map;
        }
        QString key;
        if (!readString(&key))
            return QVariant();
        if (!skipSpace())
            return QVariant();
        QVariant value;
        if (peek() == QLatin1Char('=')) {
            ++m_pos;
            value = readValue(depth + 1);
            if (!m_error.isNull())
                return QVariant();
            if (!skipSpace())
                return QVariant();
        } else if (terminator.isNull() && peek() == QLatin1Char(';')) {
            // Strings files allow "key"; meaning the key is its own value.
            value = key;
        } else {
            fail(QStringLiteral("\"=\" expected"));
            return QVariant();
        }
        // A repeated key replaces the earlier value.
        map.insert(key, value);
        // The semicolon may be left out before a closing brace, as in {a = 1}, but not in a bare
        // dictionary. There the terminator is null and peek() also gives a null character at the
        // end of the text, so without the isNull() test the two would match and a missing last
        // semicolon would pass.
        if (peek() == QLatin1Char(';')) {
            ++m_pos;
        } else if (terminator.isNull() || peek() != terminator) {
            fail(QStringLiteral("\";\" expected"));
            return QVariant();
        }
    }
}

QVariant OpenStepPropertyListReader::readArray(int depth)
{
    ++m_pos; // (
    QVariantList list;
    for (;;) {
        if (!skipSpace())
            return QVariant();
        if (atEnd()) {
            fail(QStringLiteral("unclosed array"));
            return QVariant();
        }
        if (peek() == QLatin1Char(')')) {
            ++m_pos;
            return list;
        }
        list.append(readValue(depth + 1));
        if (!m_error.isNull() || !skipSpace())
            return QVariant();
        // After a comma the loop looks for the closing parenthesis first, so (a, b,) is accepted
        // with two members, while (a,,b) fails when a value is read at the second comma.
        if (peek() == QLatin1Char(',')) {
            ++m_pos;
        } else if (peek() != QLatin1Char(')')) {
            fail(QStringLiteral("\",\" or \")\" expected"));
            return QVariant();
        }
    }
}

QVariant OpenStepPropertyListReader::readData()
{
    ++m_pos; // <
    QByteArray bytes;
    // Holds the first digit of a byte until the second arrives, or -1 between bytes. It survives
    // white space, so <0f b a> gives the two bytes 0F and BA.
    int high = -1;
    for (;;) {
        if (atEnd()) {
            fail(QStringLiteral("unclosed data"));
            return QVariant();
        }
        const QChar c = m_text[m_pos++];
        if (c == QLatin1Char('>'))
            break;
        if (c.isSpace())
            continue;
        const int nibble = hexValue(c);
        if (nibble < 0) {
            fail(QStringLiteral("bad character in data"));
            return QVariant();
        }
        if (high < 0) {
            high = nibble;
        } else {
            bytes.append(char((high << 4) | nibble));
            high = -1;
        }
    }
    if (high >= 0) {
        fail(QStringLiteral("odd number of hex digits in data"));
        return QVariant();
    }
    return bytes;
}

QVariant OpenStepPropertyListReader::readTyped()
{
    m_pos += 2; // <*
    const qsizetype end = m_text.indexOf(QLatin1Char('>'), m_pos);
    if (end < 0 || end == m_pos) {
        fail(QStringLiteral("unclosed typed value"));
        return QVariant();
    }
    const QChar kind = m_text[m_pos];
    // For <*I12> the position is on the I, so the body is "12"; reading then goes on behind the
    // closing bracket.
    const QString body = m_text.sliced(m_pos + 1, end - m_pos - 1).toString();
    m_pos = end + 1;
    bool ok = false;
    switch (kind.unicode()) {
    case 'I': {
        const qint64 value = body.toLongLong(&ok);
        if (ok)
            return QVariant::fromValue<qint64>(value);
        break;
    }
    case 'R': {
        const double value = body.toDouble(&ok);
        if (ok)
            return value;
        break;
    }
    case 'B':
        if (body == QLatin1String("Y"))
            return true;
        if (body == QLatin1String("N"))
            return false;
        break;
    case 'D': {
        // "2001-01-01 00:00:00 +0000"
        const QDateTime withOffset = QDateTime::fromString(body.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString zone = body.mid(20);
        // The size is tested before the zone is indexed: 19 characters of date and time, a space
        // and a five-character zone make 25.
        if (withOffset.isValid() && body.size() == 25 && body[19] == QLatin1Char(' ') && (zone[0] == QLatin1Char('+') || zone[0] == QLatin1Char('-'))) {
            bool hoursOk = false, minutesOk = false;
            const int hours = zone.mid(1, 2).toInt(&hoursOk);
            const int minutes = zone.mid(3, 2).toInt(&minutesOk);
            if (hoursOk && minutesOk && hours < 24 && minutes < 60) {
                // The offset is in seconds east of UTC: +0130 gives 5400, so 02:00:00 +0130
                // becomes 00:30:00 UTC.
                const int offset = (zone[0] == QLatin1Char('-') ? -1 : 1) * (hours * 3600 + minutes * 60);
                QDateTime instant(withOffset.date(), withOffset.time(), QTimeZone(offset));
                return instant.toUTC();
            }
        }
        break;
    }
    default:
        break;
    }
    fail(QStringLiteral("bad typed value"));
    return QVariant();
}

bool OpenStepPropertyListReader::readString(QString *out)
{
    if (atEnd()) {
        fail(QStringLiteral("a string is missing"));
        return false;
    }
    const QChar c = peek();
    if (c == QLatin1Char('"') || c == QLatin1Char('\''))
        return readQuoted(out);
    const qsizetype start = m_pos;
    while (!atEnd() && isBareStringChar(m_text[m_pos]))
        ++m_pos;
    if (m_pos == start) {
        fail(QStringLiteral("unexpected character"));
        return false;
    }
    *out = m_text.sliced(start, m_pos - start).toString();
    return true;
}

bool OpenStepPropertyListReader::readQuoted(QString *out)
{
    const QChar quote = m_text[m_pos++];
    QString text;
    for (;;) {
        if (atEnd()) {
            fail(QStringLiteral("unclosed string"));
            return false;
        }
        const QChar c = m_text[m_pos++];
        // Only the kind of quote that opened the string closes it; the other kind is ordinary text
        // inside.
        if (c == quote)
            break;
        if (c != QLatin1Char('\\')) {
            text.append(c);
            continue;
        }
        if (atEnd()) {
            fail(QStringLiteral("unclosed string"));
            return false;
        }
        const QChar e = m_text[m_pos++];
        switch (e.unicode()) {
        case 'a': text.append(QChar(0x07)); break;
        case 'b': text.append(QChar(0x08)); break;
        case 'f': text.append(QChar(0x0C)); break;
        case 'n': text.append(QChar(0x0A)); break;
        case 'r': text.append(QChar(0x0D)); break;
        case 't': text.append(QChar(0x09)); break;
        case 'v': text.append(QChar(0x0B)); break;
        case 'U':
        case 'u': {
            int value = 0;
            int digits = 0;
            // Takes at most four hex digits and stops early at another character, so \U41 followed
            // by a space gives 0x41, the letter A.
            while (digits < 4 && !atEnd() && hexValue(m_text[m_pos]) >= 0) {
                value = value * 16 + hexValue(m_text[m_pos++]);
                ++digits;
            }
            if (digits == 0) {
                fail(QStringLiteral("bad \\U escape"));
                return false;
            }
            // Each escape adds one UTF-16 unit, so a character above U+FFFF takes two:
            // \UD83D\UDE00.
            text.append(QChar(char16_t(value)));
            break;
        }
        default:
            if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                int value = e.unicode() - '0';
                // Up to two more octal digits follow the first: \101 gives 65, the letter A. Three
                // digits can reach 511, so the mask below keeps the low eight bits.
                for (int i = 0; i < 2 && !atEnd() && m_text[m_pos] >= QLatin1Char('0')
                                && m_text[m_pos] <= QLatin1Char('7');
                     ++i)
                    value = value * 8 + (m_text[m_pos++].unicode() - '0');
                text.append(QChar(char16_t(value & 0xFF)));
            } else {
                // \\, \", \' and any other character stand for themselves.
                text.append(e);
            }
            break;
        }
    }
    *out = text;
    return true;
}

} // namespace mirvo
