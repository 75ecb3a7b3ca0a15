/*
 * Reads date texts by one format, given in pattern or percent style. The constructor turns the
 * format into a list of tokens and then settles which numbers have a fixed width; both styles
 * share everything after that. Reading walks the tokens and the text side by side and gives
 * nothing at the first mismatch, so a caller gets either a complete, existing date or none. The
 * two public results differ only in whether the time of day is kept, and reading changes none of
 * the reader's own state.
 */
#include "readers/QVTImportDateReader.h"

#include <QLocale>

namespace {


// The English month names and their three-letter forms; bank files write
// these whatever the reader's language.
int monthFromName(QStringView name)
{
    // The C locale keeps the names English on any system. Only the full name and the short form
    // match, in any letter case, so Sept is not a month here.
    const QLocale c = QLocale::c();
    for (int month = 1; month <= 12; ++month) {
        if (name.compare(c.monthName(month, QLocale::LongFormat), Qt::CaseInsensitive) == 0
            || name.compare(c.monthName(month, QLocale::ShortFormat), Qt::CaseInsensitive) == 0)
            return month;
    }
    return -1;
}

} // namespace

QVTImportDateReader::QVTImportDateReader(const QString &format, Style style, QDate today)
    : m_today(today)
{
    if (style == Style::Pattern)
        tokenizePattern(normalizedPattern(format));
    else
        tokenizePercent(format);
    // Must come after the tokens are complete, since a token's width depends on both its
    // neighbours.
    setFixedWidths();
}

QString QVTImportDateReader::normalizedPattern(const QString &pattern)
{
    QString result = pattern;
    result.replace(QLatin1Char('Y'), QLatin1Char('y'));
    result.replace(QLatin1Char('D'), QLatin1Char('d'));
    // A lowercase m means month only when the pattern has no capital M: mm/dd/yyyy becomes
    // MM/dd/yyyy, while M/d/y h:mm keeps its minutes.
    if (!result.contains(QLatin1Char('M')))
        result.replace(QLatin1Char('m'), QLatin1Char('M'));
    return result;
}

void QVTImportDateReader::appendLiteral(QChar c)
{
    if (!m_tokens.isEmpty() && m_tokens.last().field == Field::Literal)
        m_tokens.last().literal.append(c);
    else
        m_tokens.append(Token{Field::Literal, QString(c), 0});
}

void QVTImportDateReader::tokenizePattern(const QString &pattern)
{
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar letter = pattern.at(i);
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == letter)
            ++run;
        const int count = int(run);
        Token token;
        switch (letter.unicode()) {
        case 'd':
            token = {Field::Day, {}, 2};
            break;
        case 'M':
        case 'L':
            // Three or more letters ask for a name, one or two for a number.
            token = count >= 3 ? Token{Field::MonthName, {}, 0} : Token{Field::Month, {}, 2};
            break;
        case 'y':
            // Even yy makes a Year token, not a TwoDigitYear. Its width of 2 counts only when it
            // touches another number, as in yyMMdd; in M/d/yy it reads 12/25/2005 as well as
            // 12/25/05.
            token = {Field::Year, {}, count == 2 ? 2 : 4};
            break;
        case 'H':
        case 'h':
            token = {Field::Hour, {}, 2};
            break;
        case 'm':
            token = {Field::Minute, {}, 2};
            break;
        case 's':
            token = {Field::Second, {}, 2};
            break;
        default:
            // Quotes have no special meaning and land here too, so the apostrophe in M/d'yy is
            // matched as a plain character.
            for (qsizetype k = 0; k < run; ++k)
                appendLiteral(letter);
            i += run;
            continue;
        }
        m_tokens.append(token);
        i += run;
    }
}

void QVTImportDateReader::tokenizePercent(const QString &format)
{
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A percent sign at the very end has no code after it and stands for itself.
        if (c != QLatin1Char('%') || i + 1 == format.size()) {
            appendLiteral(c);
            continue;
        }
        const QChar code = format.at(++i);
        switch (code.unicode()) {
        case 'd':
        case 'e':
            m_tokens.append({Field::Day, {}, 2});
            break;
        case 'm':
            m_tokens.append({Field::Month, {}, 2});
            break;
        case 'b':
        case 'B':
        case 'h':
            m_tokens.append({Field::MonthName, {}, 0});
            break;
        case 'y':
            // Stricter than the pattern's yy: at most two digits are taken, so 12/25/2005 fails
            // under %m/%d/%y with 05 left over.
            m_tokens.append({Field::TwoDigitYear, {}, 2});
            break;
        case 'Y':
            m_tokens.append({Field::Year, {}, 4});
            break;
        case 'H':
            m_tokens.append({Field::Hour, {}, 2});
            break;
        case 'M':
            m_tokens.append({Field::Minute, {}, 2});
            break;
        case 'S':
            m_tokens.append({Field::Second, {}, 2});
            break;
        default: // "%%" and codes without a meaning here stand for themselves
            appendLiteral(code);
            break;
        }
    }
}

// A number only has a width of its own when no separator stands between it
// and another number ("%Y%m%d"): there each field takes exactly its digits.
void QVTImportDateReader::setFixedWidths()
{
    auto isNumber = [this](qsizetype i) {
        // A month name does not count as a number, since its letters already end the digits beside
        // it: %d%b%Y reads 5Dec2005.
        return i >= 0 && i < m_tokens.size() && m_tokens[i].field != Field::Literal
               && m_tokens[i].field != Field::MonthName;
    };
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        if (!isNumber(i - 1) && !isNumber(i + 1))
            m_tokens[i].fixedWidth = 0;
    }
}

bool QVTImportDateReader::isValid() const
{
    // A format lacking any of the three parts can make no date, and read() then refuses every
    // text.
    bool day = false, month = false, year = false;
    for (const Token &token : m_tokens) {
        day |= token.field == Field::Day;
        month |= token.field == Field::Month || token.field == Field::MonthName;
        year |= token.field == Field::Year || token.field == Field::TwoDigitYear;
    }
    return day && month && year;
}

int QVTImportDateReader::windowedYear(int twoDigits) const
{
    // The window covers 100 years from 80 years back. With today in 2024 it runs from 1944 to
    // 2043, so 44 gives 1944, 43 gives 2043 and 05 gives 2005.
    const int lowest = m_today.year() - 80;
    // The remainder of a negative number is negative in C++, hence the added 100: 5 - 1944 is
    // -1939, its remainder -39 becomes 61, and 1944 + 61 is 2005.
    return lowest + ((twoDigits - lowest) % 100 + 100) % 100;
}

std::optional<QVTImportDateReader::Reading> QVTImportDateReader::read(const QString &text) const
{
    if (!isValid())
        return std::nullopt;
    Reading reading;
    qsizetype at = 0;
    const qsizetype size = text.size();
    auto skipBlanks = [&] {
        while (at < size && text.at(at).isSpace())
            ++at;
    };

    for (const Token &token : m_tokens) {
        if (token.field == Field::Literal) {
            for (const QChar expected : token.literal) {
                // A blank in the format matches any number of blanks in the text, including none.
                if (expected.isSpace()) {
                    skipBlanks();
                    continue;
                }
                // Blanks before a separator are passed over, as they are before each field, so 1/
                // 5/05 and 1 / 5 / 05 both read.
                skipBlanks();
                if (at >= size || text.at(at) != expected)
                    return std::nullopt;
                ++at;
            }
            continue;
        }
        skipBlanks();
        if (token.field == Field::MonthName) {
            const qsizetype start = at;
            while (at < size && text.at(at).isLetter())
                ++at;
            reading.month = monthFromName(QStringView(text).mid(start, at - start));
            if (reading.month < 0)
                return std::nullopt;
            continue;
        }
        // Without a fixed width the number may be shorter than its limit, so 1/5/05 and 01/05/05
        // read alike.
        const int maxDigits = token.fixedWidth > 0 ? token.fixedWidth : (token.field == Field::Year ? 4 : 2);
        const qsizetype start = at;
        int value = 0;
        // isDigit() also accepts digits of other scripts, whose codes do not count up from '0';
        // the ASCII test keeps them out of the sum.
        while (at < size && at - start < maxDigits && text.at(at).isDigit() && text.at(at).unicode() < 128) {
            value = value * 10 + (text.at(at).unicode() - '0');
            ++at;
        }
        const qsizetype digits = at - start;
        // A fixed-width field must be filled: under %Y%m%d the text 2005125 leaves one digit for
        // the day and is refused.
        if (digits == 0 || (token.fixedWidth > 0 && digits != token.fixedWidth))
            return std::nullopt;
        switch (token.field) {
        case Field::Day:
            reading.day = value;
            break;
        case Field::Month:
            reading.month = value;
            break;
        case Field::Year:
            // Three digits are neither a short year nor a full one.
            if (digits == 3)
                return std::nullopt;
            reading.year = digits <= 2 ? windowedYear(value) : value;
            break;
        case Field::TwoDigitYear:
            reading.year = windowedYear(value);
            break;
        case Field::Hour:
            reading.hour = value;
            break;
        case Field::Minute:
            reading.minute = value;
            break;
        case Field::Second:
            reading.second = value;
            break;
        case Field::Literal:
        case Field::MonthName:
            break;
        }
    }
    skipBlanks();
    // Leftover text is a mismatch: 12/25/05 10:30 does not read by a format that has only the
    // date.
    if (at != size)
        return std::nullopt;
    if (reading.hour > 23 || reading.minute > 59 || reading.second > 59)
        return std::nullopt;
    // QDate refuses what does not exist (13/45/05, 29 February 2023) instead of rolling over.
    const QDate date(reading.year, reading.month, reading.day);
    // The lower limit applies only when a valid minimum date is set; the minimum day itself is
    // still accepted.
    if (!date.isValid() || (m_minimumDate.isValid() && date < m_minimumDate))
        return std::nullopt;
    return reading;
}

std::optional<QDate> QVTImportDateReader::date(const QString &text) const
{
    const std::optional<Reading> reading = read(text);
    if (!reading)
        return std::nullopt;
    return QDate(reading->year, reading->month, reading->day);
}

std::optional<QDateTime> QVTImportDateReader::dateTime(const QString &text, const QTimeZone &zone) const
{
    const std::optional<Reading> reading = read(text);
    if (!reading)
        return std::nullopt;
    const QDate date(reading->year, reading->month, reading->day);
    // The time is taken as local time in the given zone, not converted to it. The range check in
    // read() has already refused hours such as 24.
    return QDateTime(date, QTime(reading->hour, reading->minute, reading->second), zone);
}
