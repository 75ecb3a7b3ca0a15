// Operations of this area are registered here with MIRVO_PROBE_OP.
//
// {"op":"calendar","fn":"roundDown|add|count","date":"2006-03-15T10:30:00Z",
//  "to":"...","interval":0,"count":1,"timeZone":"UTC","firstWeekday":1}
#include "ProbeRegistry.h"

#include "base/QVTFCalendarInterval.h"
#include "calendar/Calendar.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <optional>

using mirvo::Calendar;
using mirvo::CalendarUnit;
using mirvo::DateComponents;

namespace MIRVO_PROBE_FILE_ID {

// "yyyy-MM-ddTHH:mm:ss", optional fraction, then "Z", "+hh:mm", "+hhmm" or nothing.
const QRegularExpression &isoPattern()
{
    // Compiled once on the first call and shared by later calls. Groups 1 to 6 hold the date and
    // time fields, 7 the fraction digits without the dot, 8 the zone text. An optional group that
    // did not take part reads as an empty string, which parseIso relies on.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(Z|[+-]\d{2}:?\d{2})?$)"));
    return pattern;
}

// Gives the instant the text names, or nothing when the shape or a value is wrong. Text with a
// zone suffix is resolved by plain arithmetic in UTC; text without one goes through the calendar,
// so the result then depends on the request's zone.
std::optional<QDateTime> parseIso(const QString &text, const Calendar &calendar)
{
    const QRegularExpressionMatch match = isoPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern only counts digits, so impossible values such as 2006-02-30 or 25:00:00 are
    // stopped here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    // Pads on the right and then cuts to three digits: "5" becomes "500" and gives 500 ms, "1239"
    // gives 123 ms, and a missing fraction becomes "000" and gives 0.
    const int ms = match.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt();

    const QString zone = match.captured(8);
    if (zone.isEmpty()) {
        // Wall-clock time in the request's zone, resolved as the calendar does.
        DateComponents fields;
        fields.year = day.year();
        fields.month = day.month();
        fields.day = day.day();
        fields.hour = time.hour();
        fields.minute = time.minute();
        fields.second = time.second();
        const QDateTime date = calendar.dateFromComponents(fields);
        if (!date.isValid())
            return std::nullopt;
        // DateComponents is filled to the second only, so the fraction is added to the resolved
        // instant.
        return date.addMSecs(ms);
    }

    int offsetSeconds = 0;
    if (zone != QLatin1String("Z")) {
        // Dropping the colon lets both offset spellings share one path: "+05:30" and "+0530" both
        // leave "0530", which gives 5 hours and 30 minutes, or 19800 seconds.
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.mid(2, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QDateTime utc(day, time, Qt::UTC);
    // The fields were read as if they were UTC, so the offset is taken off again: 10:30 at +05:30
    // is 05:00 UTC.
    return utc.addSecs(-offsetSeconds).addMSecs(ms);
}

// The date as wall-clock time in the calendar's zone with that zone's offset.
QString formatIso(const QDateTime &date, const Calendar &calendar)
{
    const DateComponents f = calendar.components(CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month
                                                     | CalendarUnit::Day | CalendarUnit::Hour | CalendarUnit::Minute
                                                     | CalendarUnit::Second,
                                                 date);
    // A date the calendar cannot break into all seven fields gives an empty string.
    if (!f.era || !f.year || !f.month || !f.day || !f.hour || !f.minute || !f.second)
        return {};
    // Turns years of an era below 1 into a continuous count: year 1 there becomes 0 and year 45
    // becomes -44.
    const qint64 year = *f.era >= 1 ? *f.year : 1 - *f.year;

    // The offset is what the calendar's own zone rules put between the
    // wall-clock fields and the instant.
    DateComponents wall;
    wall.era = f.era;
    wall.year = f.year;
    wall.month = f.month;
    wall.day = f.day;
    wall.hour = f.hour;
    wall.minute = f.minute;
    wall.second = f.second;
    const QDateTime asUtc = Calendar().dateFromComponents(wall);
    // Rounds down to a whole second, because the wall-clock fields carry no milliseconds. The
    // double remainder keeps this right before 1970: for -1500 the inner remainder is -500, the
    // outer one 500, and the result -2000.
    const qint64 wholeSeconds = date.toMSecsSinceEpoch() - ((date.toMSecsSinceEpoch() % 1000) + 1000) % 1000;
    const qint64 offsetMinutes = (asUtc.toMSecsSinceEpoch() - wholeSeconds) / 60000;
    // The sign is written on its own, so hours and minutes come from the magnitude: -210 is
    // written as "-03:30".
    const qint64 absolute = std::abs(offsetMinutes);

    return QStringLiteral("%1-%2-%3T%4:%5:%6%7%8:%9")
        .arg(QString::number(year).rightJustified(year < 0 ? 5 : 4, QLatin1Char('0')))
        .arg(*f.month, 2, 10, QLatin1Char('0'))
        .arg(*f.day, 2, 10, QLatin1Char('0'))
        .arg(*f.hour, 2, 10, QLatin1Char('0'))
        .arg(*f.minute, 2, 10, QLatin1Char('0'))
        .arg(*f.second, 2, 10, QLatin1Char('0'))
        .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absolute / 60, 2, 10, QLatin1Char('0'))
        .arg(absolute % 60, 2, 10, QLatin1Char('0'));
}

// A whole number that a double holds exactly.
std::optional<qint64> requiredInteger(const QJsonObject &request, const char *key, mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    // A key set to null counts as missing.
    if (value.isUndefined() || value.isNull()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" is required").arg(QLatin1String(key))));
        return std::nullopt;
    }
    const double number = value.toDouble(std::nan(""));
    // The floor test refuses fractions such as 1.5. The limit is 2^53, up to which a double holds
    // each whole number exactly, so the cast below loses nothing.
    if (!value.isDouble() || !std::isfinite(number) || std::floor(number) != number || std::abs(number) > 9007199254740992.0) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key))));
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

// The calendar must already carry the request's zone, since a date without a suffix is read in it.
std::optional<QDateTime> requiredDate(const QJsonObject &request, const char *key, const Calendar &calendar,
                                      mirvo::Error *error)
{
    const std::optional<QString> text = probeRequiredString(request, key, error);
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> date = parseIso(*text, calendar);
    if (!date)
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" is not an ISO 8601 date-time").arg(QLatin1String(key))));
    return date;
}

ProbeResult calendarOp(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> fn = probeRequiredString(request, "fn", &error);
    if (!fn)
        return ProbeResult::fail(error);

    const QString zoneId = probeOptionalString(request, "timeZone", &error).value_or(QStringLiteral("UTC"));
    if (error)
        return ProbeResult::fail(error);
    const QTimeZone zone(zoneId.toUtf8());
    // The UTC default covers only an absent zone; an empty name given in the request is refused.
    if (zoneId.isEmpty() || !zone.isValid())
        return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(zoneId)));

    const int firstWeekday = probeOptionalInt(request, "firstWeekday", &error).value_or(1);
    if (error)
        return ProbeResult::fail(error);
    if (firstWeekday < 1 || firstWeekday > 7)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"firstWeekday\" must be 1 to 7")));

    const Calendar calendar(zone, firstWeekday);

    const std::optional<qint64> interval = requiredInteger(request, "interval", &error);
    if (!interval)
        return ProbeResult::fail(error);
    // Checked before the narrowing cast, which would otherwise wrap: 4294967297 would turn into
    // interval 1.
    if (*interval < std::numeric_limits<qint32>::min() || *interval > std::numeric_limits<qint32>::max())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"interval\" must be a 32-bit integer")));
    const auto type = static_cast<QVTFCalendarIntervalType>(static_cast<qint32>(*interval));

    const std::optional<QDateTime> date = requiredDate(request, "date", calendar, &error);
    if (!date)
        return ProbeResult::fail(error);

    // An invalid result is still a successful answer, given as JSON null.
    auto dateResult = [&](const QDateTime &result) {
        return ProbeResult::ok(result.isValid() ? QJsonValue(formatIso(result, calendar)) : QJsonValue(QJsonValue::Null));
    };

    if (*fn == QLatin1String("roundDown"))
        return dateResult(dateByRoundingDownDate(calendar, *date, type));

    if (*fn == QLatin1String("add")) {
        // Here "count" is how many intervals to add, and it may be negative. It is required for
        // this function alone.
        const std::optional<qint64> count = requiredInteger(request, "count", &error);
        if (!count)
            return ProbeResult::fail(error);
        return dateResult(dateByAddingInterval(calendar, type, *count, *date));
    }

    if (*fn == QLatin1String("count")) {
        const std::optional<QDateTime> to = requiredDate(request, "to", calendar, &error);
        if (!to)
            return ProbeResult::fail(error);
        return ProbeResult::ok(QJsonValue(numberOfIntervals(calendar, type, *date, *to)));
    }

    // Reached only after "interval" and "date" have been read, so an error in either is reported
    // before an unknown function name.
    return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown calendar fn \"%1\"").arg(*fn)));
}

} // namespace

MIRVO_PROBE_OP("calendar", calendarOp);
