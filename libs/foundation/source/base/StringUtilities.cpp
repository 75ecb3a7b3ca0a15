/*
 * Searches and rewrites text through plain substitutions on a copy, leaving the receiver
 * untouched. The functions share no state. Where replacements are chained, each pass sees the
 * output of the one before, so their order is part of the result.
 */
#include "base/StringUtilities.h"

bool stringContainsStrings(QStringView receiver, const QStringList &strings, bool atLeastOne)
{
    if (strings.isEmpty())
        return true;
    for (const QString &string : strings) {
        const bool found = receiver.contains(string);
        if (atLeastOne && found)
            return true;
        if (!atLeastOne && !found)
            return false;
    }
    // Without an early return, atLeastOne means nothing was found, so false; otherwise nothing was
    // missing, so true.
    return !atLeastOne;
}

QString replaceAll(QStringView receiver, const QString &search, const QString &replacement)
{
    // Splitting at an empty separator would put the replacement between all
    // characters; there is nothing to split at.
    if (search.isEmpty())
        return receiver.toString();
    // Empty parts are kept, so replacing "," by ";" in "a,,b" gives "a;;b".
    return receiver.toString().split(search).join(replacement);
}

QString convertEntities(QStringView receiver)
{
    QString text = receiver.toString();
    // Run last, this step would leave "&amp;lt;" as "&lt;".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    return text;
}

QString convertCustomEscapes(QStringView receiver)
{
    QString text = receiver.toString();
    text.replace(QLatin1Char('\''), QLatin1String("-!1-"));
    // A bare "&" stays as it is; the round trip through convertCustomEntities turns "&amp;" into
    // "&", not back into the entity.
    text.replace(QLatin1String("&amp;"), QLatin1String("-!!-"));
    return text;
}

QString convertCustomEntities(QStringView receiver)
{
    QString text = receiver.toString();
    text.replace(QLatin1String("-!1-"), QLatin1String("'"));
    text.replace(QLatin1String("-!!-"), QLatin1String("&"));
    return text;
}

QString lastCharacter(QStringView receiver)
{
    // back() needs a non-empty view.
    if (receiver.isEmpty())
        return QString();
    return QString(receiver.back());
}

QString convertHighCharsToEntities(QStringView receiver)
{
    QString text;
    text.reserve(receiver.size());
    for (const QChar c : receiver) {
        // U+00E9 becomes "&233;", and the pair for U+1F600 becomes "&55357;&56832;".
        if (c.unicode() > 127)
            text += QLatin1Char('&') + QString::number(c.unicode()) + QLatin1Char(';');
        else
            text += c;
    }
    return text;
}

QString removeOddCharactersForWeb(QStringView receiver)
{
    QString text = receiver.toString();
    for (const char16_t removed : {u'\\', u'&', u'"', u'/', u';'})
        text.remove(QChar(removed), Qt::CaseInsensitive);
    // Replaced one for one, so a carriage return and line feed leave two spaces.
    for (const char16_t spaced : {u'\n', u'\r', u'\u2022', u'\t'})
        text.replace(QChar(spaced), QLatin1Char(' '), Qt::CaseInsensitive);
    return text;
}
