// The OFX engine: requests as text, answers parsed and mapped, and one
// request posted over HTTPS.
//   {"op":"ofx.request","info":{"QVTOFXUsername":"u",…},"types":[1],"now":"ISO","timeZone":"…","defaults":{…}}
//     -> {"text":"OFXHEADER:100…","info":{…}}
//   {"op":"ofx.parse","text":"…"|"data":"base64","putTransactionsIntoAccounts":false,
//    "mapping":"builtin"|null|{…},"timeZone":"UTC"}
//     -> {"valid","parsed","final","balanceInfo","debugInfo","parseError"}
//   {"op":"ofx.post","url":"https://…","body":"…","caFile":"…","defaults":{…}}
//     -> {"callbacks":[{"name":…},…],"state":{…}}
// Values are typed as ProbeValues.h says ("$date", "$decimal"). "now",
// "timeZone" (the local zone), "defaults" (user defaults, in a file of
// their own) and "caFile" (PEM certificates trusted besides the system's)
// hold for the one call. "parsed" is the result before the key mapping,
// "final" after it ({} without a mapping), "balanceInfo" the balance
// dictionary (mapped when there is a mapping) or null.
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"
#include "request/QVTOFXRequest.h"
#include "transport/QVTOFXConnect.h"

#include "defaults/UserDefaults.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <memory>

namespace OFXOpsDetail {

using mirvo::Error;

// Gives an empty result only when it has set the error, so callers test the optional alone. A
// request without "timeZone" gets the fallback, which differs by caller: the system's zone for
// ofx.request, UTC for ofx.parse.
std::optional<QTimeZone> requestZone(const QJsonObject &request, const QTimeZone &fallback, Error *error)
{
    const std::optional<QString> id = probeOptionalString(request, "timeZone", error);
    // An empty optional can mean "absent" or "wrong type", and only the error tells the two apart.
    // It must be looked at before the fallback is chosen, or a malformed value would pass as a
    // missing one.
    if (!error->isNull())
        return std::nullopt;
    if (!id)
        return fallback;
    const QTimeZone zone(id->toUtf8());
    // The empty text is refused by its own test, whatever QTimeZone makes of it, so "timeZone":""
    // is an error and not another way to ask for the fallback.
    if (id->isEmpty() || !zone.isValid()) {
        *error = probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*id));
        return std::nullopt;
    }
    return zone;
}

// User defaults of this call only, in a temporary file.
struct CallDefaults
{
    // Declared before the defaults so that it is destroyed after them: members go in reverse
    // order, and the defaults object must be gone before its folder is removed.
    QTemporaryDir folder;
    std::unique_ptr<mirvo::UserDefaults> defaults;

    // Creates the defaults object before looking at the request, so after a true result the
    // pointer is set even when no "defaults" were given. False comes with the error set; values
    // stored before the bad one stay in the temporary file, which goes away with the call.
    bool read(const QJsonObject &request, Error *error)
    {
        defaults = std::make_unique<mirvo::UserDefaults>(folder.filePath(QStringLiteral("defaults.ini")));
        const QJsonValue json = request.value(QLatin1String("defaults"));
        if (json.isUndefined() || json.isNull())
            return true;
        if (!json.isObject()) {
            *error = probeMalformed(QStringLiteral("\"defaults\" must be an object"));
            return false;
        }
        const QJsonObject values = json.toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            // Values pass through the typed reader, so a default can be a date or a decimal and
            // not just plain JSON.
            const QVariant value = probeValueFromJson(it.value(), error);
            if (!error->isNull())
                return false;
            defaults->setObject(value, it.key());
        }
        return true;
    }
};

// No error becomes JSON null, so the caller can put the key into its answer without a test of its
// own.
QJsonValue errorJson(const Error &error)
{
    if (error.isNull())
        return QJsonValue();
    return QJsonObject{{QStringLiteral("domain"), error.domain()},
                       {QStringLiteral("code"), error.code()},
                       {QStringLiteral("message"), error.localizedDescription()}};
}

// Checks the request piece by piece, sets up one QVTOFXRequest with info, types, zone, clock and
// defaults, and only then asks for the text. "info" in the answer is read back from the engine
// after formatting, so it shows the dictionary as the engine left it, not as the caller sent it.
ProbeResult request(const QJsonObject &request)
{
    Error error;
    const QJsonValue infoJson = request.value(QLatin1String("info"));
    if (!infoJson.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"info\" must be an object")));
    const QVariant info = probeValueFromJson(infoJson, &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    const QJsonValue typesJson = request.value(QLatin1String("types"));
    if (!typesJson.isUndefined() && !typesJson.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"types\" must be an array of numbers")));
    // One zone serves twice: it gives meaning to a "now" without an offset, and the engine takes
    // it as the local zone.
    const std::optional<QTimeZone> zone = requestZone(request, QTimeZone::systemTimeZone(), &error);
    if (!zone)
        return ProbeResult::fail(error);
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The optional stays in scope for the else branch: no text with an error is a bad "now", no
    // text without one leaves the current time in place.
    if (const std::optional<QString> nowText = probeOptionalString(request, "now", &error)) {
        now = QDateTime::fromString(*nowText, Qt::ISODateWithMs);
        // Qt reads a text without an offset as the machine's local time. Its date and clock fields
        // are kept and placed in the requested zone instead: "2024-03-01T12:00:00" with
        // "America/New_York" becomes noon there, 17:00 UTC, on whatever machine it runs. A text
        // ending in "Z" or an offset already names its instant and is left alone.
        if (now.isValid() && now.timeSpec() == Qt::LocalTime)
            now = QDateTime(now.date(), now.time(), *zone);
        // Tested after the zone step so that one check covers both a text that did not parse and a
        // rebuilt time that is not valid.
        if (!now.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"now\" is no ISO date: %1").arg(*nowText)));
    } else if (!error.isNull()) {
        return ProbeResult::fail(error);
    }
    CallDefaults defaults;
    if (!defaults.read(request, &error))
        return ProbeResult::fail(error);

    QVTOFXRequest ofx;
    ofx.info() = info.toMap();
    // When "types" is absent, toArray() gives an empty array and no type is added. Otherwise the
    // types are added in the order given, repeats included.
    for (const QJsonValue &type : typesJson.toArray()) {
        if (!type.isDouble())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"types\" must be an array of numbers")));
        ofx.addRequestType(type.toInt());
    }
    ofx.setLocalTimeZone(*zone);
    // The clock holds a copy of the instant, so each time the engine asks during this call it gets
    // the same answer and the text can be compared between runs.
    ofx.setClock([now] { return now; });
    // Passed as a plain pointer. The defaults are declared before the engine object and so outlive
    // it.
    ofx.setUserDefaults(defaults.defaults.get());
    const QString text = ofx.formattedSGMLString();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("text"), text},
                                       {QStringLiteral("info"), probeJsonFromValue(ofx.info())}});
}

// Runs the parser once and reports its state at two points, before and after the key mapping.
// Input that is not valid OFX is still a successful call: the verdict and the parse error are part
// of the answer, and only a malformed request fails.
ProbeResult parse(const QJsonObject &request)
{
    Error error;
    QByteArray data;
    // "data" wins when both keys are present. It carries raw bytes, so it can hold input in an
    // encoding that a JSON text, always turned into UTF-8 below, cannot express.
    if (request.contains(QLatin1String("data"))) {
        const std::optional<QByteArray> bytes = probeRequiredData(request, "data", &error);
        if (!bytes)
            return ProbeResult::fail(error);
        data = *bytes;
    } else {
        const std::optional<QString> text = probeRequiredString(request, "text", &error);
        if (!text)
            return ProbeResult::fail(error);
        data = text->toUtf8();
    }
    const QJsonValue put = request.value(QLatin1String("putTransactionsIntoAccounts"));
    if (!put.isUndefined() && !put.isNull() && !put.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"putTransactionsIntoAccounts\" must be a boolean")));
    const std::optional<QTimeZone> zone = requestZone(request, QTimeZone::utc(), &error);
    if (!zone)
        return ProbeResult::fail(error);

    // Stays empty when "mapping" is absent or null, and the conversion is then skipped. Any other
    // string than "builtin", and numbers, flags or arrays, are refused, so a mistyped mapping is
    // not taken for none.
    std::optional<QVTOFXKeyMapping> mapping;
    const QJsonValue mappingJson = request.value(QLatin1String("mapping"));
    if (mappingJson.isString()) {
        if (mappingJson.toString() != QLatin1String("builtin"))
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"mapping\" must be \"builtin\", null or an object")));
        mapping = QVTOFXKeyMapping::builtIn(&error);
        if (!error.isNull())
            return ProbeResult::fail(error);
    } else if (mappingJson.isObject()) {
        const QVariant dictionary = probeValueFromJson(mappingJson, &error);
        if (!error.isNull())
            return ProbeResult::fail(error);
        mapping = QVTOFXKeyMapping::fromDictionary(dictionary.toMap());
    } else if (!mappingJson.isUndefined() && !mappingJson.isNull()) {
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"mapping\" must be \"builtin\", null or an object")));
    }

    QVTOFXParser parser(data);
    parser.setPutTransactionsIntoAccounts(put.toBool(false));
    parser.setTimeZone(*zone);
    // The verdict is taken before parsing and does not decide whether parsing happens, so
    // "parsed", "debugInfo" and "parseError" are reported for refused input too.
    const bool valid = parser.isValidOFX();
    parser.parse();
    // Both dictionaries are copied here, before the conversion, so that nothing the mapping does
    // to the parser can show in them.
    const QVariantMap parsed = parser.parsedOFXInfo();
    const QVariantMap debugInfo = parser.debugInfo();
    if (mapping)
        parser.convertParsedOFXInfoUsingKeyMappingDictionary(*mapping);
    // Must follow the conversion, or the balance would come out unmapped even when a mapping was
    // given.
    const std::optional<QVariantMap> balance = parser.balanceInfo();
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("valid"), valid},
        {QStringLiteral("parsed"), probeJsonFromValue(parsed)},
        {QStringLiteral("final"), probeJsonFromValue(parser.finalParsedOFXInfo())},
        {QStringLiteral("balanceInfo"), balance ? probeJsonFromValue(*balance) : QJsonValue()},
        {QStringLiteral("debugInfo"), probeJsonFromValue(debugInfo)},
        {QStringLiteral("parseError"), errorJson(parser.parseError())},
    });
}

// The callbacks of one post, as the harness lists them.
class CallbackRecorder : public QVTOFXConnectDelegate
{
public:
    void OFXConnectWillTryToConnect(QVTOFXConnect &) override { add({{QStringLiteral("name"), "willTryToConnect"}}); }
    void OFXConnectWillLoadDataOfSize(QVTOFXConnect &, qint64 size) override
    {
        add({{QStringLiteral("name"), "willLoadDataOfSize"}, {QStringLiteral("size"), size}});
    }
    void OFXConnectDidLoadDataOfSize(QVTOFXConnect &, qint64 size) override
    {
        add({{QStringLiteral("name"), "didLoadDataOfSize"}, {QStringLiteral("size"), size}});
    }
    void OFXConnectOFXParserDidFinishParsingOFXResponse(QVTOFXConnect &, QVTOFXParser &,
                                                        const std::optional<QVariantMap> &result) override
    {
        add({{QStringLiteral("name"), "didFinishParsing"},
             {QStringLiteral("result"), result ? probeJsonFromValue(*result) : QJsonValue()}});
        // Set by the two callbacks that end a post, this one and the failure below. The waiting
        // loop in post() watches it.
        finished = true;
    }
    // Lists only domain and code. The description is left out of the callback entry.
    void OFXConnectConnectionDidFailWithError(QVTOFXConnect &, const Error &error) override
    {
        add({{QStringLiteral("name"), "connectionDidFail"},
             {QStringLiteral("error"), QJsonObject{{QStringLiteral("domain"), error.domain()},
                                                   {QStringLiteral("code"), error.code()}}}});
        finished = true;
    }

    // Entries stand in the order the callbacks arrived.
    QJsonArray callbacks;
    bool finished = false;

private:
    void add(const QJsonObject &callback) { callbacks.append(callback); }
};

// Checks everything first, so a malformed request sends nothing. It then starts the post, runs an
// event loop until the recorder has seen an ending callback, and reads the connection's final
// state. A failed connection is still a successful call, with the failure told in "callbacks" and
// "state".
ProbeResult post(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> url = probeRequiredString(request, "url", &error);
    if (!url)
        return ProbeResult::fail(error);
    const std::optional<QString> body = probeRequiredString(request, "body", &error);
    if (!body)
        return ProbeResult::fail(error);
    const std::optional<QString> caFile = probeOptionalString(request, "caFile", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    QList<QSslCertificate> authorities;
    if (caFile) {
        // Qt returns an empty list both for a file it cannot read and for one without a PEM
        // certificate. Either is an error, since posting without the requested authorities would
        // test something else.
        authorities = QSslCertificate::fromPath(*caFile, QSsl::Pem);
        if (authorities.isEmpty())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"caFile\" holds no certificate: %1").arg(*caFile)));
    }
    CallDefaults defaults;
    if (!defaults.read(request, &error))
        return ProbeResult::fail(error);

    CallbackRecorder recorder;
    QVTOFXConnect connect;
    // The recorder and the defaults are handed over as plain pointers and declared before the
    // connection, so they outlive it. The delegate is set before the post starts so that no
    // callback is missed.
    connect.setDelegate(&recorder);
    connect.setUserDefaults(defaults.defaults.get());
    connect.setAdditionalCaCertificates(authorities);
    connect.setServerURL(QUrl(*url));
    connect.setOFXBodyData(body->toUtf8());
    connect.postOFXRequest();

    // The transport's own inactivity limit ends every post; this only
    // guards against a post that never starts.
    if (connect.establishingConnection() || connect.connectionEstablished()) {
        // The transfer advances through Qt events, so a loop has to run for it to get anywhere. It
        // is skipped when the connection is neither being made nor established after the call
        // above, as there is then nothing to wait for.
        QEventLoop loop;
        QTimer poll;
        // A flag is polled because quitting a loop that does not run yet has no effect. An ending
        // callback that came before exec() is still noticed at the first tick, about 2 ms in.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (recorder.finished)
                loop.quit();
        });
        poll.start(2);
        // 15 * 60 * 1000 is 900,000 ms, a quarter of an hour. If this ends the wait, the call
        // still answers, with a callback list that has no ending entry. The loop is the timer's
        // context, so nothing fires once it is gone.
        QTimer::singleShot(15 * 60 * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // An empty image name is reported as null. The error message below becomes null only when the
    // QString itself is null, so a message that is set but empty stays "".
    const QString image = connect.buttonImage();
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("callbacks"), recorder.callbacks},
        {QStringLiteral("state"),
         QJsonObject{{QStringLiteral("downloadComplete"), connect.downloadComplete()},
                     {QStringLiteral("hadError"), connect.hadError()},
                     {QStringLiteral("errorMessage"), connect.errorMessage().isNull() ? QJsonValue() : QJsonValue(connect.errorMessage())},
                     {QStringLiteral("downloadSize"), connect.downloadSize()},
                     {QStringLiteral("maxDownloadSize"), connect.maxDownloadSize()},
                     {QStringLiteral("buttonImage"), image.isEmpty() ? QJsonValue() : QJsonValue(image)}}},
    });
}

} // namespace OFXOpsDetail

MIRVO_PROBE_OP("ofx.request", OFXOpsDetail::request);
MIRVO_PROBE_OP("ofx.parse", OFXOpsDetail::parse);
MIRVO_PROBE_OP("ofx.post", OFXOpsDetail::post);
