#include "base/QVTFISO8601.h"

#include "locale/DateFormatter.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// One formatter for the whole process. A formatter is not safe for two
// threads at once, so every use holds its lock.
struct SharedISO8601Formatter
{
    QMutex mutex;
    mirvo::DateFormatter formatter{mirvo::Locale(QStringLiteral("en_US_POSIX"))};

    SharedISO8601Formatter()
    {
        // No time zone of its own: text is written in the process's zone.
        formatter.setDateFormat(QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZ"));
    }
};

// Made on first use (thread-safe static initialisation), never released.
SharedISO8601Formatter &ISO8601Formatter()
{
    static SharedISO8601Formatter sISO8601;
    return sISO8601;
}

} // namespace

QDateTime qvtfDateFromISO8601String(const QString &text)
{
    QString source = text;
    if (source.endsWith(QLatin1Char('Z'))) {
        source.chop(1);
        source += QLatin1String("-0000");
    }
    SharedISO8601Formatter &shared = ISO8601Formatter();
    QMutexLocker lock(&shared.mutex);
    return shared.formatter.dateFromString(source);
}

QString qvtfISO8601StringFromDate(const QDateTime &date)
{
    SharedISO8601Formatter &shared = ISO8601Formatter();
    QMutexLocker lock(&shared.mutex);
    return shared.formatter.format(date);
}
