// Message frames, the Blowfish cipher and SHA-1 digests.
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "crypto/QVTFEncryption.h"
#include "crypto/QVTFHash.h"
#include "messaging/QVTFMessage.h"
#include "messaging/QVTFMessageFrame.h"
#include "messaging/QVTFMessagingSettings.h"

#include <QJsonObject>

#include <limits>

namespace MIRVO_PROBE_FILE_ID {

// Builds one frame from "type", "params" and "key" and answers it as base64 text, since JSON
// cannot carry raw bytes. frameRead takes the same fields apart again.
ProbeResult frameWrite(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<int> type = probeOptionalInt(request, "type", &error);
    // An empty optional alone does not tell a missing field from an unreadable one, so the error
    // is tested first. A missing "type" then fails the range test below.
    if (error)
        return ProbeResult::fail(error);
    // Tested before the cast to qint16 below, which would otherwise wrap: 40000 would go out as
    // -25536. Both ends, -32768 and 32767, are accepted.
    if (!type || *type < std::numeric_limits<qint16>::min() || *type > std::numeric_limits<qint16>::max())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"type\" must be a 16-bit integer")));
    const std::optional<QString> key = probeOptionalString(request, "key", &error);
    if (error)
        return ProbeResult::fail(error);

    QVariantMap parameters;
    const QJsonValue params = request.value(QLatin1String("params"));
    // Left out and null mean the same: the message goes out with an empty parameter map.
    if (!params.isUndefined() && !params.isNull()) {
        if (!params.isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"params\" must be an object")));
        const QVariant value = probeValueFromJson(params, &error);
        if (error)
            return ProbeResult::fail(error);
        // QVariant::toMap() gives an empty map for a type it cannot convert, so without this test
        // the parameters would vanish silently.
        if (value.metaType().id() != QMetaType::QVariantMap)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"params\" must be a dictionary")));
        parameters = value.toMap();
    }
    const QByteArray frame = qvtfDataForMessage(QVTFMessage(qint16(*type), parameters), key.value_or(QString()));
    return ProbeResult::ok(QString::fromLatin1(frame.toBase64()));
}

// Decodes a frame with the same optional key that frameWrite takes, and answers the message's type
// and parameters as JSON.
ProbeResult frameRead(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QByteArray> data = probeRequiredData(request, "data", &error);
    if (!data)
        return ProbeResult::fail(error);
    const std::optional<QString> key = probeOptionalString(request, "key", &error);
    if (error)
        return ProbeResult::fail(error);
    const std::optional<QVTFMessage> message =
        qvtfMessageUsingEncyrptionKey(*data, key.value_or(QString()), &error, kQVTFMessageDefaultMaximumFrameLength);
    if (!message)
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("type"), message->messageType()},
                                       {QStringLiteral("params"), probeJsonFromValue(message->parameters())}});
}

// Takes no key: whether a frame is complete is judged from its bytes alone, and "not complete" is
// an answer, not an error.
ProbeResult frameComplete(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QByteArray> data = probeRequiredData(request, "data", &error);
    if (!data)
        return ProbeResult::fail(error);
    return ProbeResult::ok(qvtfIsMessageComplete(*data));
}

// Runs the cipher one way over "data" and answers the result as base64. The key comes as text in
// "key" or as bytes in "keyHex".
ProbeResult blowfish(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> fn = probeRequiredString(request, "fn", &error);
    if (!fn)
        return ProbeResult::fail(error);
    const bool encipher = *fn == QLatin1String("encipher");
    if (!encipher && *fn != QLatin1String("decipher"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"fn\" must be \"encipher\" or \"decipher\"")));
    // Not const: the cipher functions return nothing here and change this buffer in place.
    std::optional<QByteArray> data = probeRequiredData(request, "data", &error);
    if (!data)
        return ProbeResult::fail(error);

    const std::optional<QString> key = probeOptionalString(request, "key", &error);
    if (error)
        return ProbeResult::fail(error);
    const std::optional<QString> keyHex = probeOptionalString(request, "keyHex", &error);
    if (error)
        return ProbeResult::fail(error);
    if (key && keyHex)
        return ProbeResult::fail(probeMalformed(QStringLiteral("Give \"key\" or \"keyHex\", not both")));

    if (keyHex) {
        const QByteArray hex = keyHex->toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // fromHex() skips characters that are not hex digits, so the bytes are written back and
        // compared: "zz41" decodes to one byte, comes back as "41" and is refused. toLower() is
        // there because toHex() writes small letters and capitals are allowed.
        if (hex.size() % 2 != 0 || bytes.toHex() != hex.toLower())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"keyHex\" must be pairs of hex digits")));
        if (encipher)
            encryptDataWithBlowfishKeyBytes(*data, bytes);
        else
            decyrptDataWithBlowfishKeyBytes(*data, bytes);
    } else if (encipher) {
        encryptDataWithBlowfishKey(*data, key.value_or(QString()));
    } else {
        decyrptDataWithBlowfishKey(*data, key.value_or(QString()));
    }
    return ProbeResult::ok(QString::fromLatin1(data->toBase64()));
}

// Answers the digest as lowercase hex, unlike the base64 of the frame and cipher ops.
ProbeResult sha1(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QByteArray> data = probeRequiredData(request, "data", &error);
    if (!data)
        return ProbeResult::fail(error);
    return ProbeResult::ok(QString::fromLatin1(qvtfSHAHash(*data).toHex()));
}

} // namespace

// The text is what a request gives in its "op" field, so changing it breaks callers; the function
// can be renamed freely.
MIRVO_PROBE_OP("frame.write", frameWrite);
MIRVO_PROBE_OP("frame.read", frameRead);
MIRVO_PROBE_OP("frame.complete", frameComplete);
MIRVO_PROBE_OP("blowfish", blowfish);
MIRVO_PROBE_OP("sha1", sha1);
