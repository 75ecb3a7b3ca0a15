// The object cipher with which older documents kept their password.
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "Encrypt.h"

#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

// {"fn":"encrypt","key":"…","value":…} → base64 of the enciphered archive;
// {"fn":"decrypt","key":"…","data":"base64"} → the value. Null where there
// is nothing to encipher or decipher (no value, data or key).
ProbeResult legacyCipher(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> fn = probeRequiredString(request, "fn", &error);
    if (!fn)
        return ProbeResult::fail(error);
    // The comparison is case-sensitive. Once the next check has passed, false can only mean
    // "decrypt", which is why the second half of the function does not test it again.
    const bool encrypt = *fn == QLatin1String("encrypt");
    if (!encrypt && *fn != QLatin1String("decrypt"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"fn\" must be \"encrypt\" or \"decrypt\"")));
    const std::optional<QString> key = probeRequiredString(request, "key", &error);
    if (!key)
        return ProbeResult::fail(error);

    if (encrypt) {
        // Tests for the key itself, so an explicit null value goes on to the conversion while a
        // forgotten one is an error.
        if (!request.contains(QLatin1String("value")))
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"value\" is missing")));
        const QVariant value = probeValueFromJson(request.value(QLatin1String("value")), &error);
        if (error)
            return ProbeResult::fail(error);
        // The error has to be tested before the emptiness: an empty result without an error is
        // answered as null, not as a failure.
        const QByteArray stored = Encrypt::encryptObjectWithKey(value, *key, &error);
        if (error)
            return ProbeResult::fail(error);
        return ProbeResult::ok(stored.isEmpty() ? QJsonValue() : QJsonValue(QString::fromLatin1(stored.toBase64())));
    }

    // Reached only for "decrypt". The same error object serves every step, which works because
    // each failure returns at once.
    const std::optional<QByteArray> data = probeRequiredData(request, "data", &error);
    if (!data)
        return ProbeResult::fail(error);
    const QVariant value = Encrypt::decryptObjectWithData(*data, *key, &error);
    if (error)
        return ProbeResult::fail(error);
    return ProbeResult::ok(probeJsonFromValue(value));
}

} // namespace

MIRVO_PROBE_OP("legacyCipher", legacyCipher);
