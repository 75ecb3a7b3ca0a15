/*
 * Formats a listing entry as one line of text and orders entries by name, walking both names in
 * step and comparing digit runs as numbers of any length.
 */
#include "webdav/QVTFRemoteFileInfo.h"

#include <QTimeZone>

namespace {

QString dateText(const QDateTime &date)
{
    if (!date.isValid())
        return QStringLiteral("(null)");
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

bool isDigit(QChar c)
{
    // ASCII digits only; digits of other scripts are compared as ordinary code units.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString QVTFRemoteFileInfo::description() const
{
    // The name goes in through a single arg call with the texts after it, so a "%3" inside a file
    // name is not taken for a placeholder.
    return QStringLiteral("d:%1 n:\"%2\" c:%3 m:%4 url:%5")
        .arg(m_directory ? QLatin1Char('Y') : QLatin1Char('N'))
        .arg(m_name.isNull() ? QStringLiteral("(null)") : m_name, dateText(m_creationDate),
             dateText(m_modificationDate),
             m_url.isEmpty() ? QStringLiteral("(null)") : m_url.toString(QUrl::FullyEncoded));
}

int QVTFRemoteFileInfo::displayCompare(const QVTFRemoteFileInfo &other) const
{
    return qvtfNumericLiteralCompare(m_name, other.m_name);
}

int qvtfNumericLiteralCompare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare the runs by value: skip leading zeros, then the longer
            // run is larger, then the first differing digit decides.
            qsizetype endA = i;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            qsizetype endB = j;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            // Stops one short of the end so that "000" keeps one digit and equals "0". For "007"
            // against "10" the lengths left are 1 and 2, so "007" comes first.
            qsizetype startA = i;
            while (startA < endA - 1 && a[startA] == QLatin1Char('0'))
                ++startA;
            qsizetype startB = j;
            while (startB < endB - 1 && b[startB] == QLatin1Char('0'))
                ++startB;
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (qsizetype k = 0; k < lengthA; ++k) {
                if (a[startA + k] != b[startB + k])
                    return a[startA + k] < b[startB + k] ? -1 : 1;
            }
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is a prefix of the other by value, and the shorter comes first: "file" before
    // "file1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    // Equal by value ("file01" and "file1"): the code units decide.
    const int literal = a.compare(b);
    return literal < 0 ? -1 : (literal > 0 ? 1 : 0);
}
