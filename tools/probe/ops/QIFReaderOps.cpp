// The QIF reader, date-format guessing and the import text reader.
//   {"op":"qif.parse","text"|"path":…,"dateFormat":"M/d/y"|null,"maxAccountNameLength":31|null,
//    "cleanup":true,"today":"2026-03-15","timeZone":"UTC"}
//     -> {"registers":[{"name":…,"registerType":0,"transactions":[{…,"splits":[…]}]}],
//         "exampleDate":…,"problems":[{"line":7,"code":"date","text":"13/45/05"}]}
//   Absent: limit 31, clean-up on, today's date, UTC; a null format keeps
//   dates as written (the read is finished all the same). Keys as the reader writes them, decimals as text,
//   dates "yyyy-MM-ddTHH:mm:ss±hh:mm" in the zone. A file that cannot be
//   opened is the reader's error.
//   {"op":"date.guessFormat","dates":[…],"style":"pattern|percent"} or
//   {"op":"date.guessFormat","qif":"text","style":…} -> the format or null
//   (pattern style when no style is given).
//   {"op":"file.readText","path":…} -> {"text":…,"encoding":"windows-1252"} or the error.
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "readers/QIFUtilities.h"
#include "readers/QVTDateFormatInterpreter.h"
#include "readers/QVTImportTextReader.h"
#include "readers/QVTQIFDateFormatParser.h"

#include "decimal/Decimal.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <cstdlib>

namespace MIRVO_PROBE_FILE_ID {

// Writes the instant as wall time in the given zone, followed by that zone's offset at that
// instant. Midnight UTC on 2026-03-15 in a zone at +05:30 gives "2026-03-15T05:30:00+05:30".
QString qifIsoText(const QDateTime &instant, const QTimeZone &zone)
{
    const QDateTime local = instant.toTimeZone(zone);
    const QDate date = local.date();
    const QTime time = local.time();
    const int offset = local.offsetFromUtc();
    const int year = date.year();
    // The sign is split off before the digits are formatted, for year and offset alike. Year -44
    // becomes "-0044", where %04d on the negative number would give "-044". An offset of -12600
    // seconds gives '-', 12600 / 3600 = 3 and 1800 / 60 = 30, so "-03:30".
    return QString::asprintf("%s%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", year < 0 ? "-" : "", std::abs(year),
                             date.month(), date.day(), time.hour(), time.minute(), time.second(),
                             offset < 0 ? '-' : '+', std::abs(offset) / 3600, std::abs(offset) % 3600 / 60);
}

// Converts the reader's nested maps and lists by calling itself on each value, handing the same
// zone down so that dates at every depth are written alike.
QJsonValue qifJson(const QVariant &value, const QTimeZone &zone)
{
    if (!value.isValid())
        return QJsonValue();
    // Tested ahead of the switch because a custom type gets its id at run time and so cannot be a
    // case label. Text keeps the decimal's digits, which a JSON double might not.
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return value.value<mirvo::Decimal>().toString();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return qifIsoText(value.toDateTime(), zone);
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), qifJson(it.value(), zone));
        return object;
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            array.append(qifJson(item, zone));
        return array;
    }
    // Strings arrive here, and so does any type without a case above: a plain double would come
    // out as text, not as a number.
    default:
        return value.toString();
    }
}

// An empty result means *error is set; a missing zone is not a failure and gives UTC. Callers can
// therefore dereference the result once they have tested the error.
std::optional<QTimeZone> qifZone(const QJsonObject &request, mirvo::Error *error)
{
    const std::optional<QString> id = probeOptionalString(request, "timeZone", error);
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

// Validates all options, builds the reader from the text or the file, configures it, runs it and
// converts its registers to JSON.
ProbeResult qifParse(const QJsonObject &request)
{
    mirvo::Error error;
    const auto text = probeOptionalString(request, "text", &error);
    const auto path = probeOptionalString(request, "path", &error);
    const auto format = probeOptionalString(request, "dateFormat", &error);
    const auto todayText = probeOptionalString(request, "today", &error);
    // The five reads share one error that is tested once below; *zone is dereferenced later on the
    // strength of that test.
    const std::optional<QTimeZone> zone = qifZone(request, &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    // Equal flags mean that both sources were given or neither was, and both cases are refused.
    if (text.has_value() == path.has_value())
        return ProbeResult::fail(probeMalformed(QStringLiteral("give one of \"text\" and \"path\"")));

    // Absent keeps 31, null removes the limit, and anything else must read as an integer. The
    // assignment inside the condition tests whether a value was read, not whether it is non-zero,
    // so 0 passes as a limit.
    std::optional<int> limit = 31;
    const QJsonValue limitJson = request.value(QStringLiteral("maxAccountNameLength"));
    if (limitJson.isNull())
        limit = std::nullopt;
    else if (!limitJson.isUndefined() && !(limit = probeOptionalInt(request, "maxAccountNameLength", &error)))
        return ProbeResult::fail(error);
    // Only absence selects the default; an explicit null is refused, unlike for the name limit
    // above.
    const QJsonValue cleanup = request.value(QStringLiteral("cleanup"));
    if (!cleanup.isUndefined() && !cleanup.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"cleanup\" must be a boolean")));
    // The default is the machine's local date, not the date in "timeZone". Give "today" for
    // answers that must not change from day to day.
    QDate today = QDate::currentDate();
    if (todayText) {
        today = QDate::fromString(*todayText, Qt::ISODate);
        if (!today.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"today\" is not a date: %1").arg(*todayText)));
    }

    // An absent format becomes a null string, which is also what decides below whether the probe
    // has to finish the read itself.
    const QString dateFormat = format.value_or(QString());
    // Held in an optional because the constructor needs the text, which comes from one of two
    // branches; each branch fills it or returns.
    std::optional<QIFUtilities> parser;
    if (path) {
        QVTImportText read;
        if (!qvtReadImportTextFile(*path, &read, &error))
            return ProbeResult::fail(error);
        parser.emplace(read.text, dateFormat);
    } else {
        parser.emplace(*text, dateFormat);
    }
    // All settings go in before beginParsing, as the read starts there and has to find them in
    // place.
    parser->setMaxAccountNameLength(limit);
    parser->setTimeZone(*zone);
    parser->setToday(today);
    parser->setRemovesTransferTransactions(cleanup.toBool(true));
    parser->beginParsing();
    // Without a format the reader waits for its sheet; the probe finishes
    // the read as it stands, dates as written.
    if (dateFormat.isNull())
        parser->finishParsing();
    const QVariant exampleDate = parser->exampleDate();
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("registers"), qifJson(parser->registers(), *zone)},
        {QStringLiteral("exampleDate"), qifJson(exampleDate, *zone)},
        {QStringLiteral("problems"), probeJsonFromProblems(parser->problems())},
    });
}

// The strings to judge come from QIF text or from the list, and the interpreter then looks for a
// format that suits them.
ProbeResult dateGuessFormat(const QJsonObject &request)
{
    mirvo::Error error;
    const auto style = probeOptionalString(request, "style", &error);
    const auto qif = probeOptionalString(request, "qif", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    if (style && *style != QLatin1String("pattern") && *style != QLatin1String("percent"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"style\" must be \"pattern\" or \"percent\"")));
    QStringList dates;
    // "qif" takes precedence: when it is given, "dates" is neither used nor checked.
    if (qif) {
        dates = QVTQIFDateFormatParser::dateStringsFromQIF(*qif);
    } else {
        const QJsonValue list = request.value(QStringLiteral("dates"));
        if (!list.isArray())
            return ProbeResult::fail(probeMalformed(QStringLiteral("give \"dates\" (an array of strings) or \"qif\"")));
        // One entry that is not a string refuses the whole list, so the guess never rests on part
        // of the input.
        for (const QJsonValue &date : list.toArray()) {
            if (!date.isString())
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"dates\" must be an array of strings")));
            dates.append(date.toString());
        }
    }
    QVTDateFormatInterpreter interpreter(dates);
    interpreter.setUse10_4Style(style.value_or(QStringLiteral("pattern")) == QLatin1String("pattern"));
    const QString format = interpreter.dateFormatByParsing();
    // A null format means that none was found, and it is answered as a successful null, not as an
    // error.
    return ProbeResult::ok(format.isNull() ? QJsonValue() : QJsonValue(format));
}

// Goes through the same file reader as "qif.parse" with a "path", so it shows the text and
// encoding that parse would start from.
ProbeResult fileReadText(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    if (!path)
        return ProbeResult::fail(error);
    QVTImportText read;
    if (!qvtReadImportTextFile(*path, &read, &error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("text"), read.text}, {QStringLiteral("encoding"), read.encoding}});
}

} // namespace

MIRVO_PROBE_OP("qif.parse", qifParse);
MIRVO_PROBE_OP("date.guessFormat", dateGuessFormat);
MIRVO_PROBE_OP("file.readText", fileReadText);
