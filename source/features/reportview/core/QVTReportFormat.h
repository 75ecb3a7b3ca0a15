#pragma once

#include <QString>
#include <QStringList>

// Fills a report text's "%@" and "%d" conversions in order, each with the
// text of its argument; a conversion without an argument stays empty.
inline QString qvtReportFormat(const QString &format, const QStringList &arguments)
{
    QString text;
    text.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u'@' || format[i + 1] == u'd')) {
            if (next < arguments.size())
                text += arguments[next];
            ++next;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}
