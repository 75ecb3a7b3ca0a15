#include "writers/QVTFTabularDataWriter.h"

#include <algorithm>

QString QVTFTabularDataWriter::encodeValue(const QString &value)
{
    // A line break inside a value would split its row when the text is read
    // back, so it is quoted like a tab. The four characters have no case, so
    // one plain scan finds them (a folding search per character cost more
    // than the rest of a large copy).
    const auto needsQuotes = [](QChar c) {
        return c == QLatin1Char('"') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    };
    if (std::none_of(value.cbegin(), value.cend(), needsQuotes))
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
    for (unsigned tab = 0; tab < span; ++tab)
        m_string.append(QLatin1Char('\t'));
}

void QVTFTabularDataWriter::writeNewRow(unsigned count)
{
    if (count == 0)
        return;
    ensureStarted();
    m_string.append(QString(qsizetype(count), QLatin1Char('\n')));
}
