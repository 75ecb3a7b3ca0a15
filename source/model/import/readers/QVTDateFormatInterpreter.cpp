#include "readers/QVTDateFormatInterpreter.h"

#include <climits>

namespace QVTDateFormatInterpreterDetail {

// The first parts of a text cut at one separator, and how many there are;
// counted without allocating, since a long file's dates are all looked at.
struct DateParts
{
    qsizetype count = 0;
    QStringView part[3];
};

DateParts datePartsSplitAt(QStringView text, QChar separator)
{
    DateParts parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != separator)
            continue;
        if (parts.count < 3)
            parts.part[parts.count] = text.mid(start, i - start);
        ++parts.count;
        start = i + 1;
    }
    return parts;
}

// The integer its leading digits write, as a scanner reads it: blanks
// skipped, an optional sign, 0 without digits, large values held at the
// integer's limits.
int datePartNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

enum class Order { None, DayFirst, MonthFirst };

Order orderOfThreeParts(const DateParts &parts)
{
    const int first = datePartNumber(parts.part[0]);
    const int second = datePartNumber(parts.part[1]);
    const bool shortFirst = parts.part[0].size() <= 2;
    if (first > 12 && first != 0 && second <= 12 && second != 0 && shortFirst)
        return Order::DayFirst;
    if (first <= 12 && second > 12 && shortFirst)
        return Order::MonthFirst;
    return Order::None;
}

// The apostrophe form (12/25'05) has no zero test.
Order orderOfTwoParts(const DateParts &parts)
{
    const int first = datePartNumber(parts.part[0]);
    const int second = datePartNumber(parts.part[1]);
    const bool shortFirst = parts.part[0].size() <= 2;
    if (first > 12 && second <= 12 && shortFirst)
        return Order::DayFirst;
    if (first <= 12 && second > 12 && shortFirst)
        return Order::MonthFirst;
    return Order::None;
}

QString percentFormat(Order order, QChar daySeparator, QChar yearSeparator, bool fourDigitYear)
{
    QString format = order == Order::DayFirst ? QStringLiteral("%d") : QStringLiteral("%m");
    format += daySeparator;
    format += order == Order::DayFirst ? QStringLiteral("%m") : QStringLiteral("%d");
    format += yearSeparator;
    format += fourDigitYear ? QStringLiteral("%Y") : QStringLiteral("%y");
    return format;
}

} // namespace QVTDateFormatInterpreterDetail

using namespace QVTDateFormatInterpreterDetail;

QVTDateFormatInterpreter::QVTDateFormatInterpreter(QStringList dateStrings) : m_dateStrings(std::move(dateStrings)) { }

QString QVTDateFormatInterpreter::formatByTryingDayMonthSeparator(QChar daySeparator, QChar yearSeparator) const
{
    for (const QString &text : m_dateStrings) {
        const DateParts dayMonth = datePartsSplitAt(text, daySeparator);
        if (dayMonth.count == 3 && daySeparator == yearSeparator) {
            const Order order = orderOfThreeParts(dayMonth);
            if (order != Order::None)
                return percentFormat(order, daySeparator, yearSeparator, dayMonth.part[2].size() > 2);
            continue;
        }
        if (dayMonth.count != 2 || daySeparator == yearSeparator)
            continue;
        const DateParts year = datePartsSplitAt(text, yearSeparator);
        if (year.count != 2)
            continue;
        const Order order = orderOfTwoParts(dayMonth);
        if (order != Order::None)
            return percentFormat(order, daySeparator, yearSeparator, year.part[1].size() > 2);
    }
    return QString();
}

bool QVTDateFormatInterpreter::formatExistsWithDayMonthSeparator(QChar daySeparator, QChar yearSeparator) const
{
    for (const QString &text : m_dateStrings) {
        const qsizetype count = datePartsSplitAt(text, daySeparator).count;
        if (count == 3)
            return true;
        if (count == 2 && daySeparator != yearSeparator && datePartsSplitAt(text, yearSeparator).count == 2)
            return true;
    }
    return false;
}

QString QVTDateFormatInterpreter::dateFormatByParsing() const
{
    QString format = formatByTryingDayMonthSeparator(u'/', u'\'');
    // A file that also writes 12/25/99 is month first with slashes
    // throughout; a day-first apostrophe guess there is not trusted.
    if (!format.isNull() && formatExistsWithDayMonthSeparator(u'/', u'/')) {
        if (format == QLatin1String("%m/%d'%y") || format == QLatin1String("%m/%d'%Y"))
            format = QStringLiteral("%m/%d/%y");
        else
            format = QString();
    }
    for (const QChar separator : {QChar(u'/'), QChar(u'-'), QChar(u'.')}) {
        if (!format.isNull())
            break;
        format = formatByTryingDayMonthSeparator(separator, separator);
    }
    if (m_use10_4Style && !format.isEmpty())
        format = patternStyleFormat(format);
    return format;
}

QString QVTDateFormatInterpreter::patternStyleFormat(const QString &percentFormat)
{
    QString pattern = percentFormat;
    pattern.replace(QLatin1String("%m"), QLatin1String("M"));
    pattern.replace(QLatin1String("%d"), QLatin1String("d"));
    pattern.replace(QLatin1String("%y"), QLatin1String("y"));
    pattern.replace(QLatin1String("%Y"), QLatin1String("y"));
    return pattern;
}
