// The bank web sites and the bank browser's rules.
//
//   {"op":"web.sites","path","password"?} -> {"sites":[{"name","url","subtitle"}]}   (list order)
//   {"op":"web.policy","mimeType","url","headers":{name:value}|[[name,value]]|null,"canShow"?,
//    "suggestedFilename"?} -> {"decision":"download"|"show","filename":text|null}
//     "headers" given (even empty) is an HTTP response; absent or null is another kind. "canShow"
//     absent: whether the browser shows that MIME type. "filename" is the name the response gives
//     its download (mended), null for none; with "suggestedFilename" a download answers the name
//     it is saved under (the response's, else the suggestion mended, else the default).
//   {"op":"web.userAgent","WebBrowserIdentifierType":0?} -> {"applicationName"}
//     Absent: the registered default 1.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTBankWebsiteAccounts.h"
#include "QVTBankWebsitePolicy.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTWebsiteInfoPackage.h"

#include <QJsonArray>
#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

// Lists the sites held in the document. Nothing is saved, as the operation only reads, and a
// document without the website package answers an empty list instead of an error.
ProbeResult webSites(const QJsonObject &request)
{
    mirvo::Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTWebsiteInfoFeaturePackage *feature = qvtWebsiteInfoPackage(document.package());
    QJsonArray sites;
    if (feature)
        for (const auto &info : feature->websiteInfos())
            sites.append(QJsonObject{{QStringLiteral("name"), info->name()},
                                     {QStringLiteral("url"), info->websiteURLText()},
                                     {QStringLiteral("subtitle"), info->subtitle()}});
    return ProbeResult::ok(QJsonObject{{QStringLiteral("sites"), sites}});
}

// Adds the request's headers to the response. On failure the error is set and the response may
// already hold some of them, so the caller must drop it.
bool readHeaders(const QJsonValue &value, QVTWebResponseInfo *response, mirvo::Error *error)
{
    // Returns without touching isHTTP, which is how a response that is not HTTP is expressed.
    if (value.isUndefined() || value.isNull())
        return true;
    // Set before the headers are looked at, so an empty object or list still counts as an HTTP
    // response.
    response->isHTTP = true;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // A JSON object holds each name once and is walked in key order. A request that needs a
        // repeated header or a certain order must use the list of pairs.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString()) {
                *error = probeMalformed(QStringLiteral("header \"%1\" must be a string").arg(it.key()));
                return false;
            }
            response->headers.append({it.key(), it.value().toString()});
        }
        return true;
    }
    if (value.isArray()) {
        for (const QJsonValue &pair : value.toArray()) {
            const QJsonArray fields = pair.toArray();
            // toArray() gives an empty array for anything that is not one, so reading the fields
            // first does no harm; elements that are not a pair of strings are refused here.
            if (!pair.isArray() || fields.size() != 2 || !fields.at(0).isString() || !fields.at(1).isString()) {
                *error = probeMalformed(QStringLiteral("each header must be [name, value] of strings"));
                return false;
            }
            response->headers.append({fields.at(0).toString(), fields.at(1).toString()});
        }
        return true;
    }
    *error = probeMalformed(QStringLiteral("\"headers\" must be an object, a list of pairs or null"));
    return false;
}

// Puts together a response from the request, lets the policy decide on it and answers the action
// and file name. It needs no document, so the rules can be tried on their own.
ProbeResult webPolicy(const QJsonObject &request)
{
    mirvo::Error error;
    const auto mimeType = probeOptionalString(request, "mimeType", &error);
    const auto url = probeOptionalString(request, "url", &error);
    const auto suggested = probeOptionalString(request, "suggestedFilename", &error);
    if (error)
        return ProbeResult::fail(error);
    QVTWebResponseInfo response;
    // A missing MIME type or URL becomes an empty one and is still given to the policy, not
    // refused.
    response.mimeType = mimeType.value_or(QString());
    response.url = QUrl(url.value_or(QString()));
    if (!readHeaders(request.value(QLatin1String("headers")), &response, &error))
        return ProbeResult::fail(error);
    const QJsonValue canShow = request.value(QLatin1String("canShow"));
    if (!canShow.isUndefined() && !canShow.isNull() && !canShow.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"canShow\" must be a boolean")));
    // An explicit boolean overrides the browser's own answer for the MIME type; null counts as
    // absent. It must be set before decide() gets the response.
    response.canShow = canShow.isBool() ? canShow.toBool() : QVTBankWebsitePolicy::canShowMIMEType(response.mimeType);

    const QVTWebPolicyDecision decision = QVTBankWebsitePolicy::decide(response);
    const bool download = decision.action == QVTWebPolicyDecision::Download;
    QJsonValue filename = decision.filename ? QJsonValue(*decision.filename) : QJsonValue();
    // The suggestion matters only for a download. When the page is shown, the answer keeps the
    // response's own name, or null if it gave none.
    if (download && suggested)
        filename = QVTBankWebsitePolicy::downloadFilename(decision.filename, *suggested);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("decision"), download ? QStringLiteral("download") : QStringLiteral("show")},
                                       {QStringLiteral("filename"), filename}});
}

ProbeResult webUserAgent(const QJsonObject &request)
{
    const QJsonValue type = request.value(QLatin1String(kQVTWebBrowserUserAgentIdentifierTypeKey));
    // The cast drops any fraction, so comparing it with the original finds numbers that are not
    // whole: 1.5 becomes 1 and is refused, while 0 and 1 pass.
    if (!type.isUndefined() && !type.isNull() && (!type.isDouble() || type.toDouble() != double(qint64(type.toDouble()))))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"WebBrowserIdentifierType\" must be an integer")));
    // The default replaces only an absent or null type; an explicit 0 is passed on as 0.
    const qint64 value = type.isDouble() ? qint64(type.toDouble()) : 1;
    return ProbeResult::ok(
        QJsonObject{{QStringLiteral("applicationName"), QVTBankWebsite::applicationNameForIdentifierType(value)}});
}

// Of these three operations only web.sites opens a document; the other two work from the request
// alone.
MIRVO_PROBE_OP("web.sites", webSites);
MIRVO_PROBE_OP("web.policy", webPolicy);
MIRVO_PROBE_OP("web.userAgent", webUserAgent);

} // namespace
