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
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "predicate/Predicate.h"

#include <QJsonArray>

namespace {

using mirvo::Error;
using mirvo::Predicate;

ProbeResult predicateOp(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> format = probeRequiredString(request, "format", &error);
    if (!format)
        return ProbeResult::fail(error);

    const QJsonValue argsJson = request.value(QStringLiteral("args"));
    const QJsonValue varsJson = request.value(QStringLiteral("vars"));
    const QJsonValue objectJson = request.value(QStringLiteral("object"));
    if (!argsJson.isUndefined() && !argsJson.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"args\" must be an array")));
    if (!varsJson.isUndefined() && !varsJson.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"vars\" must be an object")));

    QVariantList args;
    for (const QJsonValue &arg : argsJson.toArray()) {
        args.append(probeValueFromJson(arg, &error));
        if (!error.isNull())
            return ProbeResult::fail(error);
    }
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

} // namespace

MIRVO_PROBE_OP("predicate", predicateOp);
