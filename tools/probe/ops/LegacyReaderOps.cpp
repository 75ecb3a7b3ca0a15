// The one-line text reader and the older CSV and QFX readers.
//   {"op":"tcf.parse","text":…,"dateFormat":"%d/%m/%y"}
//   {"op":"csv.legacyParse","text":…,"separator":",","dateFormat":"%m/%d/%y","importOrder":["date","payee","amount"]}
//   {"op":"qfx.parse","text":…} (or "path": a file read instead of the text)
// each answer {"registers":[…],"problems":[{"line":…,"code":…,"text":…}],"investment":false,"error":null}.
// Decimals are text, dates "yyyy-MM-ddTHH:mm:ss±hh:mm" in "timeZone" (an IANA
// name, UTC when absent); "today" ("yyyy-MM-dd") fixes the two-digit-year window.
// An absent "dateFormat" is the reader's default; a null one for the CSV
// reader is no format (every row dated today).
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "readers/LegacyCSVReader.h"
#include "readers/QFXUtilities.h"
#include "readers/TextImportUtility.h"

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

namespace MIRVO_PROBE_FILE_ID {

// What the readers use when the request is silent. The current date is taken each time a settings
// object is made, so an answer that depends on it is repeatable only when the request gives
// "today".
struct LegacyReaderSettings
{
    QTimeZone zone = QTimeZone::utc();
    QDate today = QDate::currentDate();
};

// Returns false with the error set when either setting is unusable. The settings may already hold
// an invalid zone or date by then, so callers must not use them after a false.
bool legacyReaderSettings(const QJsonObject &request, LegacyReaderSettings *settings, mirvo::Error *error)
{
    const auto zoneName = probeOptionalString(request, "timeZone", error);
    const auto today = probeOptionalString(request, "today", error);
    if (*error)
        return false;
    if (zoneName) {
        // An unknown name does not fail by itself but gives an invalid zone, hence the test that
        // follows.
        settings->zone = QTimeZone(zoneName->toUtf8());
        if (!settings->zone.isValid()) {
            *error = probeMalformed(QStringLiteral("\"timeZone\" names no time zone"));
            return false;
        }
    }
    if (today) {
        // Text that is no real date, such as "2024-02-30", gives an invalid QDate and is refused
        // below.
        settings->today = QDate::fromString(*today, Qt::ISODate);
        if (!settings->today.isValid()) {
            *error = probeMalformed(QStringLiteral("\"today\" must be a date written yyyy-MM-dd"));
            return false;
        }
    }
    return true;
}

// Writes the moment as wall-clock time in the zone, followed by the offset.
QString legacyReaderDateText(const QDateTime &date, const QTimeZone &zone)
{
    const QDateTime inZone = date.toTimeZone(zone);
    // The offset belongs to this moment, not to the zone as a whole: Europe/Paris gives +01:00 in
    // January and +02:00 in July.
    const int offset = inZone.offsetFromUtc();
    // The sign is removed before dividing so that it is written once, in front. An offset of
    // -12600 seconds gives 210 minutes, then 3 and 30, written "-03:30"; 19800 gives "+05:30".
    const int minutes = std::abs(offset) / 60;
    return inZone.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
         + QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Converts by the exact type stored in the variant and calls itself for lists and maps, passing
// the zone down so that nested dates are written in it too. Types without a branch of their own
// end as text.
QJsonValue legacyReaderJson(const QVariant &value, const QTimeZone &zone)
{
    // Kept as text so that the digits do not pass through a floating-point number.
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return value.value<mirvo::Decimal>().toString();
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return legacyReaderDateText(value.toDateTime(), zone);
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            array.append(legacyReaderJson(item, zone));
        return array;
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), legacyReaderJson(it.value(), zone));
        return object;
    }
    // Without this branch a boolean would reach the last line and become the text "true" or
    // "false".
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool();
    if (value.metaType() == QMetaType::fromType<int>() || value.metaType() == QMetaType::fromType<qint64>())
        return value.toLongLong();
    // Must come before the text conversion, which would turn a missing value into an empty string
    // instead of null.
    if (!value.isValid())
        return QJsonValue();
    return value.toString();
}

// Shapes the answer shared by the three operations. A reader's error is carried inside a
// successful result, next to the registers and problems gathered, whereas a malformed request is a
// failed result.
QJsonObject legacyReaderAnswer(const QVariantList &registers, const QVTImportProblems &problems, bool investment,
                               const mirvo::Error &error, const QTimeZone &zone)
{
    // A default QJsonValue is null, which is what "error" shows when there is none.
    QJsonValue errorValue;
    if (error)
        errorValue = QJsonObject{{QStringLiteral("domain"), error.domain()},
                                 {QStringLiteral("code"), error.code()},
                                 {QStringLiteral("message"), error.localizedDescription()}};
    return QJsonObject{
        {QStringLiteral("registers"), legacyReaderJson(registers, zone)},
        {QStringLiteral("problems"), probeJsonFromProblems(problems)},
        {QStringLiteral("investment"), investment},
        {QStringLiteral("error"), errorValue},
    };
}

ProbeResult tcfParse(const QJsonObject &request)
{
    mirvo::Error error;
    LegacyReaderSettings settings;
    const auto text = probeRequiredString(request, "text", &error);
    const auto dateFormat = probeOptionalString(request, "dateFormat", &error);
    // The error is tested first, so the settings are not read after a failed argument. Past this
    // line the text is known to be present and can be dereferenced.
    if (error || !legacyReaderSettings(request, &settings, &error))
        return ProbeResult::fail(error);

    TextImportUtility reader(*text);
    // The three maps, the date format, the zone and the day are all set before parse(), and the
    // registers and problems are read after it.
    reader.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
    reader.setSplitsPartsParsingMap(TextImportUtility::tcfSplitsPartsParsingMap());
    reader.setTransactionTypeNamesMap(TextImportUtility::tcfTransactionTypeNamesMap());
    if (dateFormat)
        reader.setDateFormat(*dateFormat);
    reader.setTimeZone(settings.zone);
    reader.setToday(settings.today);
    reader.parse();
    // The empty error makes "error" null: this operation reports trouble through "problems" alone.
    return ProbeResult::ok(legacyReaderAnswer(reader.registers(), reader.problems(), false, {}, settings.zone));
}

ProbeResult csvLegacyParse(const QJsonObject &request)
{
    mirvo::Error error;
    LegacyReaderSettings settings;
    const auto text = probeRequiredString(request, "text", &error);
    const auto separator = probeOptionalString(request, "separator", &error);
    const auto dateFormat = probeOptionalString(request, "dateFormat", &error);
    if (error || !legacyReaderSettings(request, &settings, &error))
        return ProbeResult::fail(error);
    // Absent and null both leave the list empty, and that empty list is still handed to the
    // reader. Otherwise the keys keep the order of the request, duplicates included.
    const QJsonValue orderJson = request.value(QStringLiteral("importOrder"));
    QStringList order;
    if (!orderJson.isUndefined() && !orderJson.isNull()) {
        if (!orderJson.isArray())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"importOrder\" must be an array of keys")));
        for (const QJsonValue &key : orderJson.toArray()) {
            if (!key.isString())
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"importOrder\" must be an array of keys")));
            order.append(key.toString());
        }
    }

    LegacyCSVReader reader;
    if (separator)
        reader.setSeparatorString(*separator);
    // Three cases: text sets that format, an explicit null sets a null string, and an absent key
    // leaves the reader's default. The second test can tell the last two apart because an absent
    // key reads as undefined, for which isNull() is false.
    if (dateFormat)
        reader.setDateFormat(*dateFormat);
    else if (request.value(QStringLiteral("dateFormat")).isNull())
        reader.setDateFormat(QString());
    reader.setImportOrder(order);
    reader.setTimeZone(settings.zone);
    reader.setToday(settings.today);
    // Kept as a statement of its own so that the text is read before problems() is asked for.
    // Inside the call below, the order in which arguments are evaluated is not fixed.
    const QList<QVariantMap> items = reader.items(*text);
    return ProbeResult::ok(legacyReaderAnswer(LegacyCSVReader::registersForItems(items), reader.problems(), false,
                                              {}, settings.zone));
}

ProbeResult qfxParse(const QJsonObject &request)
{
    mirvo::Error error;
    LegacyReaderSettings settings;
    const auto text = probeOptionalString(request, "text", &error);
    const auto path = probeOptionalString(request, "path", &error);
    if (error || !legacyReaderSettings(request, &settings, &error))
        return ProbeResult::fail(error);
    // One source is enough. If both are given, both setters run, the path after the text.
    if (!text && !path)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"text\" or \"path\" is required")));

    QFXUtilities reader;
    if (text)
        reader.setQFXString(*text);
    if (path)
        reader.setFileURL(*path);
    reader.setTimeZone(settings.zone);
    reader.setToday(settings.today);
    reader.beginParsing();
    // Asked only after parsing, like the registers, problems and error below.
    const bool investment = reader.isInvestmentOFX();
    // Unlike the other two operations, this one passes on the reader's own error, so input it
    // could not read still gives an answer with "error" filled in.
    return ProbeResult::ok(
        legacyReaderAnswer(reader.registers(), reader.problems(), investment, reader.error(), settings.zone));
}

} // namespace

MIRVO_PROBE_OP("tcf.parse", tcfParse);
MIRVO_PROBE_OP("csv.legacyParse", csvLegacyParse);
MIRVO_PROBE_OP("qfx.parse", qfxParse);
