/*
 * Converts dates to calendar dates and writes or compares their fields. The month texts and the
 * day comparison read date() as the given value holds it and convert nothing, so the zone a caller
 * passes in decides the result. Invalid dates are answered before any field is read: with an empty
 * text, false, or the date itself.
 */
#include "XNSCalendarDate.h"

#include "locale/DateFormatter.h"
#include "locale/Locale.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <QMutex>
#include <QMutexLocker>

#include <unicode/dtfmtsym.h>

#include <memory>

namespace {

bool isCalendarDate(const QDateTime &date)
{
    // Plain UTC and local time have other specs and so do not count.
    return date.timeSpec() == Qt::OffsetFromUTC || date.timeSpec() == Qt::TimeZone;
}

// One formatter per style pair, made on first use in the user's locale and
// the system time zone, and kept.
class SharedShortFormatter
{
public:
    explicit SharedShortFormatter(mirvo::DateFormatter::Style timeStyle)
        : m_timeStyle(timeStyle)
    {
    }

    QString format(const QDateTime &date)
    {
        if (!date.isValid())
            return {};
        // The formatter is shared between threads, so the lock covers its making as well as its
        // use.
        QMutexLocker lock(&m_mutex);
        if (!m_formatter) {
            m_formatter = std::make_unique<mirvo::DateFormatter>(mirvo::Locale::current());
            m_formatter->setDateStyle(mirvo::DateFormatter::Style::Short);
            m_formatter->setTimeStyle(m_timeStyle);
        }
        QString text = m_formatter->format(date);
        // Newer locale data puts a narrow no-break space before AM/PM; the
        // texts documents and exports were written with use a plain space.
        text.replace(QChar(0x202F), QLatin1Char(' '));
        return text;
    }

private:
    const mirvo::DateFormatter::Style m_timeStyle;
    QMutex m_mutex;
    std::unique_ptr<mirvo::DateFormatter> m_formatter;
};

QString abbreviatedMonthName(int month)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icu::Locale(mirvo::Locale::current().icuName().c_str()), status);
    if (U_FAILURE(status))
        return QString::number(month);
    int32_t count = 0;
    const icu::UnicodeString *names =
        symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
    // Checked before indexing, as the names count from 0: March is names[2]. A month outside the
    // list gives its number as text.
    if (!names || month < 1 || month > count)
        return QString::number(month);
    const icu::UnicodeString &name = names[month - 1];
    // Copies the characters, since the names belong to the local symbols object and end with it.
    return QString(reinterpret_cast<const QChar *>(name.getBuffer()), name.length());
}

} // namespace

QDateTime calendarDate(const QDateTime &date)
{
    if (!date.isValid() || isCalendarDate(date))
        return date;
    // Read back from its text form, which is UTC to the whole second.
    const qint64 ms = date.toMSecsSinceEpoch();
    // Rounds down on both sides of 1970: -1500 ms gives -(2499 / 1000) = -2, where plain division
    // would give -1, a later second.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

QString localizedShortFormatWithTimeString(const QDateTime &date)
{
    static SharedShortFormatter formatter(mirvo::DateFormatter::Style::Short);
    return formatter.format(date);
}

bool sameDayAsDate(const QDateTime &calendarDate, const QDateTime &other)
{
    if (!calendarDate.isValid() || !other.isValid())
        return false;
    // Fields are compared, not instants: 23:30 on March 14 at -05:00 and 04:30 on March 15 at UTC
    // are one instant, yet give false.
    return calendarDate.date() == other.date();
}

QString monthAndYearFormat(const QDateTime &calendarDate)
{
    if (!calendarDate.isValid())
        return {};
    const QDate day = calendarDate.date();
    return QStringLiteral("%1 %2").arg(day.month()).arg(day.year());
}

QString monthAndYearTextFormat(const QDateTime &calendarDate)
{
    if (!calendarDate.isValid())
        return {};
    const QDate day = calendarDate.date();
    const QString name = abbreviatedMonthName(day.month());
    // The month name itself is the lookup key; translate returns it unchanged when there is no
    // translation.
    const QString localized = QCoreApplication::translate("Localizable", name.toUtf8().constData());
    return QStringLiteral("%1 %2").arg(localized).arg(day.year());
}

QString monthFormat(const QDateTime &calendarDate)
{
    if (!calendarDate.isValid())
        return {};
    return QString::number(calendarDate.date().month());
}
