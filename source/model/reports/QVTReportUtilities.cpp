#include "reports/QVTReportUtilities.h"

#include "base/QVTFNSCalendar+Date.h"
#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "primary/QVTAccountModelErrors.h"

#include <QTimeZone>

#include <array>
#include <optional>

using mirvo::Calendar;
using mirvo::CalendarUnit;
using mirvo::DateComponents;
using mirvo::DateFormatter;
using mirvo::Locale;

namespace {

std::optional<CalendarUnit> unitOfInterval(QVTFCalendarIntervalType type)
{
    switch (type) {
    case QVTFCalendarIntervalWeek: return CalendarUnit::Week;
    case QVTFCalendarIntervalMonth: return CalendarUnit::Month;
    case QVTFCalendarIntervalQuarter: return CalendarUnit::Quarter;
    case QVTFCalendarIntervalYear: return CalendarUnit::Year;
    case QVTFCalendarIntervalDay: return CalendarUnit::Day;
    case QVTFCalendarIntervalTwoWeeks: break;
    }
    return std::nullopt;
}

// The date rebuilt from its year, month and day and its seconds moved by
// `secondShift`; hours and minutes are dropped, so 00:00 less a second is the
// last second of the day before.
QDateTime dayWithSecondShift(const Calendar &calendar, const QDateTime &date, qint64 secondShift)
{
    DateComponents fields = calendar.components(
        CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Second,
        date);
    if (!fields.year || !fields.second)
        return {};
    fields.second = *fields.second + secondShift;
    return calendar.dateFromComponents(fields);
}

// Label formatters are asked for thousands of times per report; they depend
// only on the locale and the zone, so each thread keeps the last ones it made.
class LabelFormats
{
public:
    static LabelFormats &forLocale(const Locale &locale, const QTimeZone &zone)
    {
        thread_local std::optional<LabelFormats> cached;
        if (!cached || cached->m_locale != locale || cached->m_zone != zone)
            cached.emplace(locale, zone);
        return *cached;
    }

    LabelFormats(const Locale &locale, const QTimeZone &zone) : m_locale(locale), m_zone(zone), m_shortDate(locale)
    {
        m_shortDate.setDateStyle(DateFormatter::Style::Short);
        m_shortDate.setTimeStyle(DateFormatter::Style::None);
        m_shortDate.setTimeZone(zone);
    }

    QString shortDate(const QDateTime &date) const { return m_shortDate.format(date); }

    // The stand-alone (nominative) name of a month, 1 to 12.
    const QString &standaloneMonthName(qint64 month)
    {
        if (m_monthNames[0].isEmpty()) {
            DateFormatter names(m_locale);
            names.setDateFormat(QStringLiteral("LLLL"));
            names.setTimeZone(QTimeZone::utc());
            for (int index = 0; index < 12; ++index)
                m_monthNames[index] = names.format(QDateTime(QDate(2001, index + 1, 15), QTime(12, 0), Qt::UTC));
        }
        return m_monthNames[std::size_t(month - 1)];
    }

private:
    Locale m_locale;
    QTimeZone m_zone;
    DateFormatter m_shortDate;
    std::array<QString, 12> m_monthNames;
};

QString quarterSymbol(qint64 quarterIndex)
{
    static const char *const symbols[] = {"Q1", "Q2", "Q3", "Q4"};
    return qvtLocalizedString(QString::fromLatin1(symbols[quarterIndex]));
}

} // namespace

QString QVTReportUtilities::calendarUnitNameForIntervalType(QVTFCalendarIntervalType type, bool capitalize,
                                                            qint64 unitCount)
{
    struct Names
    {
        const char *singular, *plural, *singularCapitalized, *pluralCapitalized;
    };
    std::optional<Names> names;
    switch (type) {
    case QVTFCalendarIntervalDay: names = Names{"day", "days", "Day", "Days"}; break;
    case QVTFCalendarIntervalMonth: names = Names{"month", "months", "Month", "Months"}; break;
    case QVTFCalendarIntervalQuarter: names = Names{"quarter", "quarters", "Quarter", "Quarters"}; break;
    case QVTFCalendarIntervalWeek: names = Names{"week", "weeks", "Week", "Weeks"}; break;
    case QVTFCalendarIntervalYear: names = Names{"year", "years", "Year", "Years"}; break;
    case QVTFCalendarIntervalTwoWeeks: break;
    }
    const QString unknown = QStringLiteral("unknown");
    if (!names || unitCount < 1)
        return unknown;
    const bool plural = unitCount > 1;
    const char *english = capitalize ? (plural ? names->pluralCapitalized : names->singularCapitalized)
                                     : (plural ? names->plural : names->singular);
    const QString localized = qvtLocalizedString(QString::fromLatin1(english));
    return localized.isEmpty() ? unknown : localized;
}

QString QVTReportUtilities::displayLabelForDate(const QDateTime &date, QVTFCalendarIntervalType type,
                                                const Calendar &calendar)
{
    if (!date.isValid())
        return {};
    switch (type) {
    case QVTFCalendarIntervalMonth: {
        const DateComponents fields = calendar.components(CalendarUnit::Month, date);
        if (!fields.month || *fields.month < 1 || *fields.month > 12)
            return {};
        return LabelFormats::forLocale(Locale::current(), calendar.timeZone()).standaloneMonthName(*fields.month);
    }
    case QVTFCalendarIntervalQuarter: {
        const DateComponents fields = calendar.components(CalendarUnit::Year | CalendarUnit::Month, date);
        if (!fields.year || !fields.month || *fields.month < 1 || *fields.month > 12)
            return {};
        return QStringLiteral("%1 %2").arg(quarterSymbol((*fields.month - 1) / 3)).arg(*fields.year);
    }
    case QVTFCalendarIntervalYear: {
        const DateComponents fields = calendar.components(CalendarUnit::Year, date);
        return fields.year ? QString::number(*fields.year) : QString();
    }
    case QVTFCalendarIntervalWeek:
    case QVTFCalendarIntervalTwoWeeks:
    case QVTFCalendarIntervalDay:
        break;
    }
    const QDateTime lastMoment = dayWithSecondShift(calendar, date, -1);
    if (!lastMoment.isValid())
        return {};
    return LabelFormats::forLocale(Locale::current(), calendar.timeZone()).shortDate(lastMoment);
}

QVTReportIntervalDivision QVTReportUtilities::startDate(const QDateTime &startDate, const QDateTime &endDate,
                                                        const Calendar &calendar)
{
    // A reversed range has no intervals; counting it unsigned would wrap
    // into an endless number of years.
    if (!startDate.isValid() || !endDate.isValid() || endDate <= startDate)
        return {QVTFCalendarIntervalDay, 0};

    const DateComponents difference = calendar.components(
        CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Week | CalendarUnit::Day, startDate, endDate);
    const qint64 years = difference.year.value_or(0);
    const qint64 monthsLeft = difference.month.value_or(0);
    const qint64 weeks = difference.week.value_or(0);
    const qint64 days = difference.day.value_or(0);
    const quint64 months = quint64(years * 12 + monthsLeft);

    QVTReportIntervalDivision division;
    if (months >= 61) {
        division = {QVTFCalendarIntervalYear, quint64(years)};
    } else if (months >= 30) {
        division = {QVTFCalendarIntervalQuarter, months / 3};
    } else if (months >= 2) {
        division = {QVTFCalendarIntervalMonth, months};
    } else if (weeks >= 4) {
        division = {QVTFCalendarIntervalWeek, quint64(weeks + 4 * qint64(months) + (days > 0 ? 1 : 0))};
    } else if (months == 0) {
        division = {QVTFCalendarIntervalDay, quint64(days + 7 * weeks)};
    } else {
        division = {QVTFCalendarIntervalMonth, 1};
    }

    const QDateTime lastStart = dateForIntervalIndex(qint64(division.count), division.type, 1, calendar, startDate);
    if (lastStart.isValid() && lastStart < endDate)
        ++division.count;
    return division;
}

QDateTime QVTReportUtilities::dateForIntervalIndex(qint64 index, QVTFCalendarIntervalType type,
                                                   qint32 roundDirection, const Calendar &calendar,
                                                   const QDateTime &startDate)
{
    if (!startDate.isValid())
        return {};
    // Two weeks have no unit of their own: they step in pairs of weeks from
    // a week boundary.
    const bool twoWeeks = type == QVTFCalendarIntervalTwoWeeks;
    const std::optional<CalendarUnit> unit = twoWeeks ? std::optional(CalendarUnit::Week) : unitOfInterval(type);
    if (!unit)
        return startDate;
    const qint64 unitsPerInterval = twoWeeks ? 2 : 1;

    QDateTime start = startDate;
    if (roundDirection == 0) {
        start = qvtfDateByRoundingDateUpToCalendarUnit(calendar, startDate, *unit);
        if (start == startDate)
            index += 1;
    } else if (roundDirection == 1) {
        start = qvtfDateByRoundingDateDownToCalendarUnit(calendar, startDate, *unit);
    }
    if (!start.isValid())
        return {};
    return qvtfDateByAddingInterval(calendar, index * unitsPerInterval, *unit, start);
}

QDateTime QVTReportUtilities::dateForIntervalIndex(quint64 index, quint64 count, QVTFCalendarIntervalType type,
                                                   qint32 roundDirection, const Calendar &calendar,
                                                   const QDateTime &baseDate)
{
    DateComponents fields =
        calendar.components(CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day, baseDate);
    if (!fields.year || !fields.month || !fields.day)
        return {};
    // An index past the count moves forward from the base date.
    const qint64 back = qint64(count - index);
    const bool toFirstOfMonth = roundDirection == 1;
    switch (type) {
    case QVTFCalendarIntervalWeek: fields.day = *fields.day - 7 * back; break;
    case QVTFCalendarIntervalTwoWeeks: fields.day = *fields.day - 14 * back; break;
    case QVTFCalendarIntervalMonth:
        if (toFirstOfMonth)
            fields.day = 1;
        fields.month = *fields.month - back;
        break;
    case QVTFCalendarIntervalQuarter:
        if (toFirstOfMonth)
            fields.day = 1;
        fields.month = *fields.month - 3 * back;
        break;
    case QVTFCalendarIntervalYear:
        if (toFirstOfMonth)
            fields.day = 1;
        fields.year = *fields.year - back;
        break;
    case QVTFCalendarIntervalDay: fields.day = *fields.day - back; break;
    }
    return calendar.dateFromComponents(fields);
}

quint64 QVTReportUtilities::calendarUnitFromCalendarInterval(QVTFCalendarIntervalType type)
{
    const std::optional<CalendarUnit> unit = unitOfInterval(type);
    return unit ? quint64(mirvo::calendarUnitValue(*unit)) : 0;
}

QDateTime QVTReportUtilities::nextDateForDate(const QDateTime &date, QVTFCalendarIntervalType type)
{
    const Calendar calendar = Calendar::current();
    DateComponents fields =
        calendar.components(CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day, date);
    if (!fields.year || !fields.month || !fields.day)
        return {};
    switch (type) {
    case QVTFCalendarIntervalDay: fields.day = *fields.day + 1; break;
    case QVTFCalendarIntervalWeek: fields.day = *fields.day + 7; break;
    case QVTFCalendarIntervalTwoWeeks: fields.day = *fields.day + 14; break;
    case QVTFCalendarIntervalMonth: fields.month = *fields.month + 1; break;
    case QVTFCalendarIntervalQuarter: fields.month = *fields.month + 3; break;
    case QVTFCalendarIntervalYear: fields.year = *fields.year + 1; break;
    }
    return calendar.dateFromComponents(fields);
}

QDateTime QVTReportUtilities::displayDateForEndDate(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    return dayWithSecondShift(Calendar::current(), date, -1);
}
