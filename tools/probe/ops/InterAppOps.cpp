// The requests other processes make over the session bus, without the bus:
//   {"op":"interapp.add","path":"…","userInfo":{…}}
//       → the doc.addTransaction answer plus "title", saved; or
//         {"inserted":false,"reason":"…"} with nothing saved
//   {"op":"script.coerce","value":…,"as":"long"}
//       → {"dbus":"i|x|d|s|b|ay|av|a{sv}","value":…}
// The user information and the value are typed as ProbeValues.h reads them.
// interapp.add acts as a listener that is allowed to run, with the
// document as the one the document controller lists last.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "InterAppCommunication.h"
#include "QVTScriptResultConversion.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;

ProbeResult interAppAdd(const QJsonObject &request)
{
    Error error;
    const QJsonValue userInfoJson = request.value(QLatin1String("userInfo"));
    if (!userInfoJson.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"userInfo\" must be an object")));
    const QVariant userInfo = probeValueFromJson(userInfoJson, &error);
    if (error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTLineItem *line = InterAppCommunication::addTransaction(document.package(), userInfo.toMap(), &error);
    if (!line) {
        document.close(); // nothing is saved
        return ProbeResult::ok(QJsonObject{{QStringLiteral("inserted"), false},
                                           {QStringLiteral("reason"), error.localizedDescription()}});
    }
    QVTTransaction *transaction = line->transaction();
    QJsonObject answer = probeDescribeTransaction(transaction);
    answer.insert(QStringLiteral("title"), transaction->title().isNull() ? QJsonValue() : QJsonValue(transaction->title()));
    return document.answerAfterSaving(answer);
}

ProbeResult scriptCoerce(const QJsonObject &request)
{
    Error error;
    if (!request.contains(QLatin1String("value")))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"value\" is required")));
    const QVariant value = probeValueFromJson(request.value(QLatin1String("value")), &error);
    if (error)
        return ProbeResult::fail(error);
    // No "as", or null: no as clause.
    const QJsonValue as = request.value(QLatin1String("as"));
    if (!as.isUndefined() && !as.isNull() && !as.isString())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"as\" must be a type code or null")));
    const QVariant result = QVTScriptResultConversion::convertedResult(value.isValid() ? value : QVariant::fromValue(nullptr),
                                                                       as.toString());
    return ProbeResult::ok(QJsonObject{{QStringLiteral("dbus"), QVTScriptResultConversion::busSignature(result)},
                                       {QStringLiteral("value"), probeJsonFromValue(result)}});
}

MIRVO_PROBE_OP("interapp.add", interAppAdd);
MIRVO_PROBE_OP("script.coerce", scriptCoerce);

} // namespace
