/*
 * Settles whether day or month comes first in a list of date texts and writes the answer as a
 * format string. Texts are cut at a separator, the first two parts are read as numbers, and the
 * first text with one number above 12 and the other not decides for the whole list. The public
 * entry tries the apostrophe form before the plain separators, then turns the percent format into
 * pattern style if that is asked for. A null string means undecided at each step.
 */
#include "readers/QVTDateFormatInterpreter.h"

#include <climits>

namespace QVTDateFormatInterpreterDetail {

// The first parts of a text cut at one separator, and how many there are;
// counted without allocating, since a long file's dates are all looked at.
struct GuessDateParts
{
    qsizetype count = 0;
    QStringView part[3];
};

// The parts are views into the text, so they must not outlive it. An empty text gives one empty
// part, not none.
GuessDateParts guessDatePartsSplitAt(QStringView text, QChar separator)
{
    GuessDateParts parts;
    qsizetype start = 0;
    // The index runs one past the end so that the last part is closed like those before it.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != separator)
            continue;
        // Counting goes on after the third part, so 1/2/3/4 gives 4 and fails the callers' tests
        // for exactly two or three.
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
int guessDatePartNumber(QStringView text)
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
    // Stops at the first character that is no digit: 25'05, the second slash part of 12/25'05,
    // gives 25.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Leaving here keeps the sum well inside long long, however many digits follow.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

enum class GuessOrder { None, DayFirst, MonthFirst };

GuessOrder guessOrderOfThreeParts(const GuessDateParts &parts)
{
    const int first = guessDatePartNumber(parts.part[0]);
    const int second = guessDatePartNumber(parts.part[1]);
    // A longer first part is taken for a year: without this test 2005/12/25 would pass as day
    // first, since 2005 is above 12.
    const bool shortFirst = parts.part[0].size() <= 2;
    if (first > 12 && first != 0 && second <= 12 && second != 0 && shortFirst)
        return GuessOrder::DayFirst;
    if (first <= 12 && second > 12 && shortFirst)
        return GuessOrder::MonthFirst;
    return GuessOrder::None;
}

// The apostrophe form (12/25'05) has no zero test.
GuessOrder guessOrderOfTwoParts(const GuessDateParts &parts)
{
    const int first = guessDatePartNumber(parts.part[0]);
    const int second = guessDatePartNumber(parts.part[1]);
    const bool shortFirst = parts.part[0].size() <= 2;
    if (first > 12 && second <= 12 && shortFirst)
        return GuessOrder::DayFirst;
    if (first <= 12 && second > 12 && shortFirst)
        return GuessOrder::MonthFirst;
    return GuessOrder::None;
}

QString guessPercentFormat(GuessOrder order, QChar daySeparator, QChar yearSeparator, bool fourDigitYear)
{
    QString format = order == GuessOrder::DayFirst ? QStringLiteral("%d") : QStringLiteral("%m");
    format += daySeparator;
    format += order == GuessOrder::DayFirst ? QStringLiteral("%m") : QStringLiteral("%d");
    format += yearSeparator;
    // 25.12.2005 comes out as %d.%m.%Y and 25.12.05 as %d.%m.%y.
    format += fourDigitYear ? QStringLiteral("%Y") : QStringLiteral("%y");
    return format;
}

} // namespace QVTDateFormatInterpreterDetail

using namespace QVTDateFormatInterpreterDetail;

QVTDateFormatInterpreter::QVTDateFormatInterpreter(QStringList dateStrings) : m_dateStrings(std::move(dateStrings)) { }

QString QVTDateFormatInterpreter::formatByTryingDayMonthSeparator(QChar daySeparator, QChar yearSeparator) const
{
    for (const QString &text : m_dateStrings) {
        const GuessDateParts dayMonth = guessDatePartsSplitAt(text, daySeparator);
        if (dayMonth.count == 3 && daySeparator == yearSeparator) {
            const GuessOrder order = guessOrderOfThreeParts(dayMonth);
            if (order != GuessOrder::None)
                return guessPercentFormat(order, daySeparator, yearSeparator, dayMonth.part[2].size() > 2);
            // An undecided text such as 1/5/05 does not end the search; a later one may still
            // tell.
            continue;
        }
        if (dayMonth.count != 2 || daySeparator == yearSeparator)
            continue;
        // 12/25'05 is cut twice: at the slash into 12 and 25'05 for the order, at the apostrophe
        // into 12/25 and 05 for the year's length.
        const GuessDateParts year = guessDatePartsSplitAt(text, yearSeparator);
        if (year.count != 2)
            continue;
        const GuessOrder order = guessOrderOfTwoParts(dayMonth);
        if (order != GuessOrder::None)
            return guessPercentFormat(order, daySeparator, yearSeparator, year.part[1].size() > 2);
    }
    return QString();
}

// Looks at the shape only, so 1/5/05 counts here although it decides no order.
bool QVTDateFormatInterpreter::formatExistsWithDayMonthSeparator(QChar daySeparator, QChar yearSeparator) const
{
    for (const QString &text : m_dateStrings) {
        const qsizetype count = guessDatePartsSplitAt(text, daySeparator).count;
        if (count == 3)
            return true;
        if (count == 2 && daySeparator != yearSeparator && guessDatePartsSplitAt(text, yearSeparator).count == 2)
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
        // Month first is kept in its slash form, with %y even where the apostrophe year had four
        // digits. Day first is dropped to null, which lets the loop below decide again from the
        // slash dates.
        if (format == QLatin1String("%m/%d'%y") || format == QLatin1String("%m/%d'%Y"))
            format = QStringLiteral("%m/%d/%y");
        else
            format = QString();
    }
    for (const QChar separator : {QChar(u'/'), QChar(u'-'), QChar(u'.')}) {
        if (!format.isNull())
            break;
        // The order of the separators matters in a mixed list: a deciding slash date wins over
        // dates with hyphens or dots, wherever they stand.
        format = formatByTryingDayMonthSeparator(separator, separator);
    }
    if (m_use10_4Style && !format.isEmpty())
        format = patternStyleFormat(format);
    return format;
}

QString QVTDateFormatInterpreter::patternStyleFormat(const QString &guessPercentFormat)
{
    QString pattern = guessPercentFormat;
    pattern.replace(QLatin1String("%m"), QLatin1String("M"));
    pattern.replace(QLatin1String("%d"), QLatin1String("d"));
    // Both year codes can share a single y because the pattern reader takes two or four digits for
    // a y that touches no other number.
    pattern.replace(QLatin1String("%y"), QLatin1String("y"));
    pattern.replace(QLatin1String("%Y"), QLatin1String("y"));
    return pattern;
}
