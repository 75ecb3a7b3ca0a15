/*
 * Writes a date in the locale's short style through one formatter that every thread shares.
 */
#include "XNSDate.h"

#include "locale/DateFormatter.h"
#include "locale/Locale.h"

#include <QMutex>
#include <QMutexLocker>

#include <memory>

QString localizedShortFormatString(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    static QMutex mutex;
    static std::unique_ptr<mirvo::DateFormatter> formatter;
    // Held until the text is made, so two threads can neither build the formatter twice nor use it
    // at once.
    QMutexLocker lock(&mutex);
    if (!formatter) {
        formatter = std::make_unique<mirvo::DateFormatter>(mirvo::Locale::current());
        formatter->setDateStyle(mirvo::DateFormatter::Style::Short);
        formatter->setTimeStyle(mirvo::DateFormatter::Style::None);
    }
    return formatter->format(date);
}
