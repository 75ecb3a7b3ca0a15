/*
 * Works out which date format a QIF text uses and tests a chosen format against that text.
 * Guessing collects the texts behind the D codes with a light scan and leaves the decision to
 * QVTDateFormatInterpreter; testing runs a whole QIFUtilities parse and looks at the problems it
 * lists. Both start from the one string held and change nothing in the object, so they can be
 * called in any order.
 */
#include "readers/QVTQIFDateFormatParser.h"

#include "readers/QVTDateFormatInterpreter.h"
#include "readers/QIFUtilities.h"
#include "readers/QVTImportTextReader.h"

#include "primary/QVTAccountModelErrors.h"

namespace QVTQIFDateFormatParserDetail {

bool isQIFDateCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'/':
    case u'.':
    case u',':
    case u'-':
    case u'\'':
    case u' ':
        return true;
    default:
        return c.isDigit();
    }
}

} // namespace QVTQIFDateFormatParserDetail

QVTQIFDateFormatParser QVTQIFDateFormatParser::fromFileAtPath(const QString &path)
{
    return QVTQIFDateFormatParser(stringFromFileAtPath(path));
}

QString QVTQIFDateFormatParser::stringFromFileAtPath(const QString &path)
{
    QVTImportText read;
    if (!qvtReadImportTextFile(path, &read, nullptr))
        return QString();
    return read.text;
}

QStringList QVTQIFDateFormatParser::dateStringsFromQIF(QStringView text)
{
    using QVTQIFDateFormatParserDetail::isQIFDateCharacter;
    QStringList dates;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // To the next D or d, as a case-blind search for "D" stops at both.
        while (i < size && text[i] != u'D' && text[i] != u'd')
            ++i;
        // Only trailing text without another D was left.
        if (i >= size)
            break;
        const qsizetype start = i;
        while (i < size && !text[i].isSpace())
            ++i;
        const QStringView token = text.mid(start, i - start);
        // The whole token is dropped, and the scan goes on behind it: in "dD1/2/03" the small d
        // starts the token, so the date inside is not found.
        if (token.size() <= 2 || token[0] != u'D')
            continue;
        qsizetype run = 1;
        while (run < token.size() && isQIFDateCharacter(token[run]))
            ++run;
        // run counts the D as well. "D12/31/99" gives "12/31/99" and "D1/2" gives "1/2", but "D12"
        // has only two characters behind the D and "Deposit" has none, so both give nothing.
        if (run - 1 > 2)
            dates.append(token.mid(1, run - 1).toString());
    }
    return dates;
}

QString QVTQIFDateFormatParser::formatByParsing() const
{
    QVTDateFormatInterpreter interpreter(dateStringsFromQIF(m_qifString));
    interpreter.setUse10_4Style(true);
    return interpreter.dateFormatByParsing();
}

QString QVTQIFDateFormatParser::firstDateNotReadIn(const QString &format) const
{
    // The reader itself decides, as it will when the file is read.
    QIFUtilities reader(m_qifString, format);
    reader.parseWithNoCallback();
    // Problems of other kinds, such as a bad amount, say nothing about the format and are passed
    // over.
    for (const QVTImportProblem &problem : reader.problems())
        if (problem.code == QVTImportProblemCode::Date)
            return problem.text;
    return QString();
}

QString QVTQIFDateFormatParser::unreadableDateSentence(const QString &date)
{
    return qvtLocalizedString(QString::fromUtf8("The file’s date “%1” cannot be read in the chosen format."))
        .arg(date);
}
