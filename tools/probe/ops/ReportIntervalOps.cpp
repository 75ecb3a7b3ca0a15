// Operations of this area are registered here with MIRVO_PROBE_OP.
//
// {"op":"report.interval","fn":"divide","start":"2012-01-01","end":"2013-01-01"} -> {"type":2,"count":12}
// {"op":"report.interval","fn":"index","index":1,"type":2,"round":1,"start":"..."} -> {"date":"..."}
// {"op":"report.interval","fn":"back","index":0,"count":3,"type":2,"round":1,"date":"..."} -> {"date":"..."}
// {"op":"report.interval","fn":"next","date":"...","type":2} -> {"date":"..."}
// {"op":"report.interval","fn":"displayEnd","date":"..."} -> {"date":"..."}
// {"op":"report.interval","fn":"label","date":"...","type":3,"locale":"en_US"} -> {"text":"Q2 2012"}
// {"op":"report.interval","fn":"unitName","type":2,"count":2,"capitalize":false} -> {"text":"months"}
// {"op":"report.interval","fn":"calendarUnit","type":3} -> {"unit":2048}
//
// Dates are "yyyy-MM-dd" (00:00) or ISO 8601 date-times; without an offset
// they are wall-clock times in "timeZone" (UTC when absent). Weeks start on
// "firstWeekday" (1 Sunday). Answers are "yyyy-MM-ddTHH:mm:ss+hh:mm" in that
// zone, or null for no date.
#include "ProbeRegistry.h"

#include "calendar/Calendar.h"
#include "locale/Locale.h"
#include "reports/QVTReportUtilities.h"

#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <limits>

using mirvo::Calendar;
using mirvo::DateComponents;

namespace MIRVO_PROBE_FILE_ID {

// Answers report.interval by passing the request's fields to the QVTReportUtilities function that
// "fn" selects. The field readers return an empty optional and set the error on bad input, and
// reportIntervalOp turns that into a failed result at once. The calendar is read before the dates
// because it decides what instant a text without an offset means, and the same calendar writes
// dates back, so input and output share one zone. Only "label" depends on the locale, which is
// replaced for that one call and then restored.
std::optional<QDateTime> dateFromText(const QString &text, const Calendar &calendar)
{
    // A plain date is tried first and keeps the 00:00 set below; only other text is parsed as a
    // date-time.
    QDate day = probeDateAlone(text);
    QTime time(0, 0);
    if (!day.isValid()) {
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!parsed.isValid())
            return std::nullopt;
        // Qt marks a text without an offset as local time, so any other kind already names an
        // exact instant and needs no calendar. "2012-01-01T00:00:00+02:00" becomes 2011-12-31
        // 22:00 UTC, whatever "timeZone" says.
        if (parsed.timeSpec() != Qt::LocalTime)
            return parsed.toUTC();
        // Only the clock fields are taken from the parsed value, because its zone is the
        // machine's, not the request's.
        day = parsed.date();
        time = parsed.time();
    }
    // The calendar turns the fields into an instant in its own zone: 09:30 on 2012-07-01 in New
    // York is 13:30 UTC.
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
    // The components above are filled only down to seconds, so the milliseconds are added to the
    // finished date.
    return date.addMSecs(time.msec());
}

QJsonValue dateJson(const QDateTime &date, const Calendar &calendar)
{
    if (!date.isValid())
        return QJsonValue::Null;
    // Converting first makes the offset the one in force on that date: New York gives -04:00 in
    // July and -05:00 in January.
    const QDateTime local = date.toTimeZone(calendar.timeZone());
    const int offset = local.offsetFromUtc();
    const QDate day = local.date();
    const QTime time = local.time();
    // The sign is printed separately and the parts come from the absolute offset, or a negative
    // offset would carry its minus into the minutes too. For -12600 seconds the sign is '-', 12600
    // / 3600 is 3, and 12600 % 3600 / 60 is 30, giving "-03:30". Milliseconds are not written.
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", day.year(), day.month(), day.day(),
                             time.hour(), time.minute(), time.second(), offset < 0 ? '-' : '+',
                             std::abs(offset) / 3600, std::abs(offset) % 3600 / 60);
}

// An absent or null field yields the fallback; passing no fallback makes the field required. An
// empty result therefore comes with the error set, and callers need to test only the optional.
std::optional<qint64> integerField(const QJsonObject &request, const char *key, std::optional<qint64> fallback,
                                   mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        if (!fallback)
            mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" is required").arg(QLatin1String(key))));
        return fallback;
    }
    // JSON numbers arrive as doubles, so 3.0 passes and 2.5 is refused. The bound is 2 to the
    // power 53, up to which a double holds each whole number exactly, and it keeps the conversion
    // to qint64 in range.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || std::floor(number) != number
        || std::abs(number) > 9007199254740992.0) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key))));
        return std::nullopt;
    }
    return qint64(number);
}

std::optional<QVTFCalendarIntervalType> typeField(const QJsonObject &request, mirvo::Error *error)
{
    const std::optional<qint64> type = integerField(request, "type", std::nullopt, error);
    if (!type)
        return std::nullopt;
    // Checked before narrowing, because 4294967298 would otherwise wrap to 2 and be taken for a
    // different, valid-looking type.
    if (*type < std::numeric_limits<qint32>::min() || *type > std::numeric_limits<qint32>::max()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"type\" must be a 32-bit integer")));
        return std::nullopt;
    }
    return static_cast<QVTFCalendarIntervalType>(qint32(*type));
}

// Both failures set the error: a missing text through probeRequiredString, an unreadable one here
// with the field's name.
std::optional<QDateTime> dateField(const QJsonObject &request, const char *key, const Calendar &calendar,
                                   mirvo::Error *error)
{
    const std::optional<QString> text = probeRequiredString(request, key, error);
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> date = dateFromText(*text, calendar);
    if (!date)
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" is not a date").arg(QLatin1String(key))));
    return date;
}

// The error pointer is read back after each optional field, so it must not be null.
std::optional<Calendar> calendarField(const QJsonObject &request, mirvo::Error *error)
{
    const QString zoneId = probeOptionalString(request, "timeZone", error).value_or(QStringLiteral("UTC"));
    // value_or puts "UTC" in place of a malformed field as well as an absent one, so only the
    // error tells the two apart.
    if (*error)
        return std::nullopt;
    const QTimeZone zone(zoneId.toUtf8());
    // An empty identifier is refused explicitly, so that only leaving the field out means UTC.
    if (zoneId.isEmpty() || !zone.isValid()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(zoneId)));
        return std::nullopt;
    }
    const int firstWeekday = probeOptionalInt(request, "firstWeekday", error).value_or(1);
    if (*error)
        return std::nullopt;
    if (firstWeekday < 1 || firstWeekday > 7) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"firstWeekday\" must be 1 to 7")));
        return std::nullopt;
    }
    return Calendar(zone, firstWeekday);
}

// Pins the user's locale for one request.
class LocaleForRequest
{
public:
    // The initializer list runs before the body, so the old locale is saved before the new one
    // replaces it.
    explicit LocaleForRequest(const QString &identifier) : m_saved(mirvo::Locale::current())
    {
        mirvo::Locale::setCurrent(mirvo::Locale(identifier));
    }
    // Restoring in the destructor covers each way out of the scope that holds the object.
    ~LocaleForRequest() { mirvo::Locale::setCurrent(m_saved); }

private:
    mirvo::Locale m_saved;
};

// The order of the branches follows the fields they share: the first three need no common field,
// the next three need "type", and the last two need "type" and "date". An unknown "fn" is thus
// reported only once "type" and "date" have been read; without them, the error is about the
// missing field.
ProbeResult reportIntervalOp(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> fn = probeRequiredString(request, "fn", &error);
    if (!fn)
        return ProbeResult::fail(error);
    const std::optional<Calendar> calendar = calendarField(request, &error);
    if (!calendar)
        return ProbeResult::fail(error);

    const auto dateAnswer = [&](const QDateTime &date) {
        return ProbeResult::ok(QJsonObject{{QStringLiteral("date"), dateJson(date, *calendar)}});
    };
    const auto textAnswer = [](const QString &text) {
        return ProbeResult::ok(QJsonObject{{QStringLiteral("text"), text}});
    };

    if (*fn == QLatin1String("divide")) {
        const std::optional<QDateTime> start = dateField(request, "start", *calendar, &error);
        // Each field is read only if the one before it succeeded, so the error names the first bad
        // field and a single test of the last optional covers them all. The "index" and "back"
        // branches chain their fields the same way.
        const std::optional<QDateTime> end = start ? dateField(request, "end", *calendar, &error) : std::nullopt;
        if (!end)
            return ProbeResult::fail(error);
        // Despite its name, this call returns an interval type and a count for the span, not a
        // date.
        const QVTReportIntervalDivision division = QVTReportUtilities::startDate(*start, *end, *calendar);
        return ProbeResult::ok(QJsonObject{{QStringLiteral("type"), qint64(division.type)},
                                           {QStringLiteral("count"), qint64(division.count)}});
    }

    if (*fn == QLatin1String("calendarUnit")) {
        const std::optional<QVTFCalendarIntervalType> type = typeField(request, &error);
        if (!type)
            return ProbeResult::fail(error);
        return ProbeResult::ok(QJsonObject{
            {QStringLiteral("unit"), qint64(QVTReportUtilities::calendarUnitFromCalendarInterval(*type))}});
    }

    if (*fn == QLatin1String("displayEnd")) {
        const std::optional<QDateTime> date = dateField(request, "date", *calendar, &error);
        if (!date)
            return ProbeResult::fail(error);
        return dateAnswer(QVTReportUtilities::displayDateForEndDate(*date, *calendar));
    }

    // From here on, each remaining function takes an interval type, so it is read once for them
    // all.
    const std::optional<QVTFCalendarIntervalType> type = typeField(request, &error);
    if (!type)
        return ProbeResult::fail(error);

    if (*fn == QLatin1String("unitName")) {
        const std::optional<qint64> count = integerField(request, "count", std::nullopt, &error);
        const QJsonValue capitalize = request.value(QLatin1String("capitalize"));
        if (!count)
            return ProbeResult::fail(error);
        // Only an absent field means false, through toBool() on an undefined value. An explicit
        // null is refused here, unlike the null of an integer field, which counts as absent.
        if (!capitalize.isUndefined() && !capitalize.isBool())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"capitalize\" must be a boolean")));
        return textAnswer(QVTReportUtilities::calendarUnitNameForIntervalType(*type, capitalize.toBool(), *count));
    }

    if (*fn == QLatin1String("index")) {
        // A negative index is let through, since this overload is given the signed value.
        const std::optional<qint64> index = integerField(request, "index", std::nullopt, &error);
        const std::optional<qint64> round = index ? integerField(request, "round", 1, &error) : std::nullopt;
        const std::optional<QDateTime> start = round ? dateField(request, "start", *calendar, &error) : std::nullopt;
        if (!start)
            return ProbeResult::fail(error);
        return dateAnswer(QVTReportUtilities::dateForIntervalIndex(*index, *type, qint32(*round), *calendar, *start));
    }

    if (*fn == QLatin1String("back")) {
        const std::optional<qint64> index = integerField(request, "index", std::nullopt, &error);
        const std::optional<qint64> count = index ? integerField(request, "count", std::nullopt, &error) : std::nullopt;
        const std::optional<qint64> round = count ? integerField(request, "round", 1, &error) : std::nullopt;
        const std::optional<QDateTime> base = round ? dateField(request, "date", *calendar, &error) : std::nullopt;
        if (!base)
            return ProbeResult::fail(error);
        // The overload called below takes unsigned values, and -1 would turn into
        // 18446744073709551615.
        if (*index < 0 || *count < 0)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"index\" and \"count\" must not be negative")));
        // The extra count argument selects the overload that works from the given base date,
        // unlike the "index" call above.
        return dateAnswer(QVTReportUtilities::dateForIntervalIndex(quint64(*index), quint64(*count), *type,
                                                                   qint32(*round), *calendar, *base));
    }

    // Both functions left, "next" and "label", work on a single date.
    const std::optional<QDateTime> date = dateField(request, "date", *calendar, &error);
    if (!date)
        return ProbeResult::fail(error);

    if (*fn == QLatin1String("next"))
        return dateAnswer(QVTReportUtilities::nextDateForDate(*date, *type, *calendar));

    if (*fn == QLatin1String("label")) {
        const QString locale = probeOptionalString(request, "locale", &error).value_or(QStringLiteral("en_US"));
        // A malformed "locale" would otherwise pass as the default "en_US".
        if (error)
            return ProbeResult::fail(error);
        // It has to be a named object: a temporary would restore the old locale at the end of this
        // statement, before the label is made. As it stands, the result is built first and the
        // locale is restored on return.
        const LocaleForRequest pinned(locale);
        return textAnswer(QVTReportUtilities::displayLabelForDate(*date, *type, *calendar));
    }

    return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown report.interval fn \"%1\"").arg(*fn)));
}

} // namespace

MIRVO_PROBE_OP("report.interval", reportIntervalOp);
