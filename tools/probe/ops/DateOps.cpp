// Operations of this area are registered here with MIRVO_PROBE_OP.
//
//   {"op":"date.parse","text":"5","locale":"en_US","today":"2026-03-15","timeZone":"UTC",
//    "minimumDate":"2000-01-01"}
//     -> "2026-03-05T00:00:00+00:00" (in the request's zone), or the reader's error
//   {"op":"date.iso8601","text":"2012-05-01T10:00:00+0200"}
//     -> "2012-05-01T08:00:00+00:00", or null when the text is no such date
#include "ProbeRegistry.h"

#include "base/QVTFDateFormatter.h"
#include "base/QVTFISO8601.h"

#include <QTimeZone>

#include <cstdlib>

namespace MIRVO_PROBE_FILE_ID {

// "yyyy-MM-ddTHH:mm:ss±hh:mm" in the zone.
QString isoText(const QDateTime &instant, const QTimeZone &zone)
{
    // The offset is taken from the converted instant, not from the zone in general, so a zone with
    // summer time gives the offset in force at that very moment.
    const QDateTime local = instant.toTimeZone(zone);
    const QDate date = local.date();
    const QTime time = local.time();
    const int offset = local.offsetFromUtc();
    const int year = date.year();
    // The sign and the absolute value are printed apart, because padding a negative year directly
    // would lose a digit: -5 comes out as "-0005", where %04d alone would give "-005". The offset
    // is split the same way: -12600 seconds gives '-', 12600 / 3600 = 3 and 1800 / 60 = 30, so
    // "-03:30".
    return QString::asprintf("%s%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", year < 0 ? "-" : "", std::abs(year),
                             date.month(), date.day(), time.hour(), time.minute(), time.second(),
                             offset < 0 ? '-' : '+', std::abs(offset) / 3600, std::abs(offset) % 3600 / 60);
}

std::optional<QTimeZone> timeZoneField(const QJsonObject &request, mirvo::Error *error)
{
    const std::optional<QString> id = probeOptionalString(request, "timeZone", error);
    // An empty id can mean an absent field or a failed read, so the error decides first. After
    // that an empty id can be read as UTC, and a caller that gets nullopt knows the error is set.
    if (!error->isNull())
        return std::nullopt;
    if (!id)
        return QTimeZone::utc();
    const QTimeZone zone(id->toUtf8());
    if (!zone.isValid()) {
        *error = probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*id));
        return std::nullopt;
    }
    return zone;
}

// A date alone ("2000-01-01") is its midnight in the zone; a date and time
// without an offset is wall-clock time there.
std::optional<QDateTime> instantField(const QString &text, const QTimeZone &zone)
{
    // The date alone is tried first because QDateTime's own ISO parsing accepts it too, as a time
    // in the machine's zone. startOfDay also copes with a day whose midnight is skipped by a clock
    // change.
    if (const QDate date = probeDateAlone(text); date.isValid())
        return date.startOfDay(zone);
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        return std::nullopt;
    // Qt marks a text without an offset as local time. The same clock reading is rebuilt in the
    // request's zone rather than converted: 10:00 in a zone at +02:00 becomes 08:00 UTC, whatever
    // zone the machine runs in.
    if (dateTime.timeSpec() == Qt::LocalTime)
        return QDateTime(dateTime.date(), dateTime.time(), zone);
    return dateTime;
}

ProbeResult parseDate(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> text = probeRequiredString(request, "text", &error);
    const std::optional<QString> localeId = probeOptionalString(request, "locale", &error);
    const std::optional<QString> todayText = probeOptionalString(request, "today", &error);
    const std::optional<QString> minimumText = probeOptionalString(request, "minimumDate", &error);
    // One check covers the four reads above, and text is dereferenced further down on the strength
    // of it.
    if (!error.isNull())
        return ProbeResult::fail(error);
    const std::optional<QTimeZone> zone = timeZoneField(request, &error);
    if (!zone)
        return ProbeResult::fail(error);

    // Without "today" this stays a null QDate, and it is handed to the formatter in that state.
    QDate today;
    if (todayText) {
        today = QDate::fromString(*todayText, Qt::ISODate);
        if (!today.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"today\" must be a date like 2026-03-15")));
    }
    std::optional<QDateTime> minimum;
    if (minimumText) {
        // This has to follow the zone's own reading, since a minimum without an offset has no
        // instant until the zone is known.
        minimum = instantField(*minimumText, *zone);
        if (!minimum)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"minimumDate\" must be an ISO 8601 date")));
    }

    // Without "locale" the process's current locale is used, so the reading of the text can then
    // differ between machines.
    QVTFDateFormatter formatter{localeId ? mirvo::Locale(*localeId) : mirvo::Locale::current()};
    formatter.setTimeZone(*zone);
    formatter.setToday(today);
    if (minimum)
        formatter.setMinimunDate(*minimum);

    QDateTime date;
    if (!formatter.getObjectValue(&date, *text, nullptr, &error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(isoText(date, *zone));
}

ProbeResult parseISO8601(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> text = probeRequiredString(request, "text", &error);
    if (!text)
        return ProbeResult::fail(error);
    const QDateTime date = qvtfDateFromISO8601String(*text);
    // Text that cannot be read is a successful answer of null here, while a missing "text" field
    // is a failure. date.parse differs: unreadable text fails there with the formatter's error.
    if (!date.isValid())
        return ProbeResult::ok(QJsonValue::Null);
    return ProbeResult::ok(isoText(date, QTimeZone::utc()));
}

} // namespace

MIRVO_PROBE_OP("date.parse", parseDate);
MIRVO_PROBE_OP("date.iso8601", parseISO8601);
