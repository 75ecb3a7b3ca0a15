// Operations of this area are registered here with MIRVO_PROBE_OP.
//
//   {"op":"predicate","format":"name CONTAINS[c] $S AND count > %@","args":[2],
//    "vars":{"S":"caf"},"object":{"name":"Café","count":3}}
//   -> {"format":"name CONTAINS[c] $S AND count > 2",
//       "substituted":"name CONTAINS[c] \"caf\" AND count > 2","value":true}
//
// "args", "vars" and "object" are optional (none, none, the empty
// dictionary) and hold typed values ({"$date":…}, {"$decimal":…}, …). The
// object's key paths run through nested dictionaries and arrays. A parse
// error, or a variable left without a value at evaluation, answers the
// predicate error (domain "MirvoPredicateErrorDomain").
//
// Predicates in keyed archives, as saved searches and import rules keep them:
//   {"op":"predicate.archive","format":"a LIKE[c] %@","args":["x*"]}
//   -> {"format":"a LIKE[c] \"x*\"","archive":"<base64>","unarchived":"a LIKE[c] \"x*\""}
//   {"op":"predicate.unarchive","data":"<base64>"} -> {"format":"…"}
// "unarchived" is the format text of the archive read back; reading allows
// only the predicate classes, and a refused or damaged archive answers the
// archive error (domain "MirvoKeyedArchive").
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "predicate/Predicate.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;
using mirvo::Predicate;

ProbeResult parseArguments(const QJsonObject &request, QVariantList *args)
{
    const QJsonValue argsJson = request.value(QStringLiteral("args"));
    if (!argsJson.isUndefined() && !argsJson.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"args\" must be an array")));
    Error error;
    for (const QJsonValue &arg : argsJson.toArray()) {
        args->append(probeValueFromJson(arg, &error));
        if (!error.isNull())
            return ProbeResult::fail(error);
    }
    return ProbeResult::ok(QJsonValue());
}

const QStringList &predicateClasses()
{
    static const QStringList classes{QStringLiteral("NSPredicate")};
    return classes;
}

ProbeResult predicateOp(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> format = probeRequiredString(request, "format", &error);
    if (!format)
        return ProbeResult::fail(error);

    const QJsonValue varsJson = request.value(QStringLiteral("vars"));
    const QJsonValue objectJson = request.value(QStringLiteral("object"));
    QVariantList args;
    ProbeResult parsedArgs = parseArguments(request, &args);
    if (parsedArgs.error)
        return parsedArgs;
    if (!varsJson.isUndefined() && !varsJson.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"vars\" must be an object")));

    QVariantMap variables;
    const QJsonObject varsObject = varsJson.toObject();
    for (auto it = varsObject.begin(); it != varsObject.end(); ++it) {
        variables.insert(it.key(), probeValueFromJson(it.value(), &error));
        if (!error.isNull())
            return ProbeResult::fail(error);
    }
    const QVariant object = objectJson.isUndefined() ? QVariant(QVariantMap()) : probeValueFromJson(objectJson, &error);
    if (!error.isNull())
        return ProbeResult::fail(error);

    const Predicate predicate = Predicate::parse(*format, args, &error);
    if (predicate.isNull())
        return ProbeResult::fail(error);
    const Predicate substituted = predicate.withSubstitutionVariables(variables);
    const bool value = substituted.evaluate(object, &error);
    if (!error.isNull())
        return ProbeResult::fail(error);

    QJsonObject result;
    result.insert(QStringLiteral("format"), predicate.predicateFormat());
    result.insert(QStringLiteral("substituted"), substituted.predicateFormat());
    result.insert(QStringLiteral("value"), value);
    return ProbeResult::ok(result);
}

ProbeResult predicateArchiveOp(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> format = probeRequiredString(request, "format", &error);
    if (!format)
        return ProbeResult::fail(error);
    QVariantList args;
    ProbeResult parsedArgs = parseArguments(request, &args);
    if (parsedArgs.error)
        return parsedArgs;
    const Predicate predicate = Predicate::parse(*format, args, &error);
    if (predicate.isNull())
        return ProbeResult::fail(error);

    const QByteArray archive = mirvo::KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(predicate), &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    const QVariant back = mirvo::KeyedUnarchiver::unarchive(archive, predicateClasses(), &error);
    if (!error.isNull())
        return ProbeResult::fail(error);

    QJsonObject result;
    result.insert(QStringLiteral("format"), predicate.predicateFormat());
    result.insert(QStringLiteral("archive"), QString::fromLatin1(archive.toBase64()));
    result.insert(QStringLiteral("unarchived"), back.value<Predicate>().predicateFormat());
    return ProbeResult::ok(result);
}

ProbeResult predicateUnarchiveOp(const QJsonObject &request)
{
    Error error;
    const std::optional<QByteArray> bytes = probeRequiredData(request, "data", &error);
    if (!bytes)
        return ProbeResult::fail(error);
    const QVariant value = mirvo::KeyedUnarchiver::unarchive(*bytes, predicateClasses(), &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    if (value.metaType() != QMetaType::fromType<Predicate>())
        return ProbeResult::fail(probeMalformed(QStringLiteral("the archive's root is not a predicate")));
    return ProbeResult::ok(QJsonObject{{QStringLiteral("format"), value.value<Predicate>().predicateFormat()}});
}

} // namespace

MIRVO_PROBE_OP("predicate", predicateOp);
MIRVO_PROBE_OP("predicate.archive", predicateArchiveOp);
MIRVO_PROBE_OP("predicate.unarchive", predicateUnarchiveOp);
