#include "writers/QVTFTabularDataWriter.h"

#include "base/StringUtils.h"

QString QVTFTabularDataWriter::encodeValue(const QString &value)
{
    // A line break inside a value would split its row when the text is read
    // back, so it is quoted like a tab.
    if (!qvtfContainsString(value, u"\"") && !qvtfContainsString(value, u"\t") && !qvtfContainsString(value, u"\n")
        && !qvtfContainsString(value, u"\r"))
        return value;
    QString encoded = value;
    encoded.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + encoded + QLatin1Char('"');
}

void QVTFTabularDataWriter::ensureStarted()
{
    if (m_string.isNull())
        m_string = QLatin1String("");
}

void QVTFTabularDataWriter::writeColumnValue(const QString &value, unsigned span)
{
    if (span == 0)
        return;
    ensureStarted();
    m_string.append(encodeValue(value));
    m_string.append(QString(qsizetype(span), QLatin1Char('\t')));
}

void QVTFTabularDataWriter::writeNewRow(unsigned count)
{
    if (count == 0)
        return;
    ensureStarted();
    m_string.append(QString(qsizetype(count), QLatin1Char('\n')));
}
