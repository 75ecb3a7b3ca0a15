// Keyed archives: round trips, archive files and reading archives made elsewhere.
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "archive/AtomicFile.h"
#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"

#include <QJsonArray>
#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

// Turns JSON values into keyed archives and back, so that a request can try a round trip, write an
// archive to a path or read archive bytes it supplies. The round trip and the write share one step
// that converts a request field to a QVariant before archiving; reading starts from the bytes
// instead. Work stops at the first failure, whose error becomes the answer. On success a decoded
// value goes back as JSON, while a write answers true.
ProbeResult archiveRequestValue(const QJsonObject &request, const char *key, QVariant *value)
{
    if (!request.contains(QLatin1String(key)))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"%1\" is required").arg(QLatin1String(key))));
    mirvo::Error error;
    *value = probeValueFromJson(request.value(QLatin1String(key)), &error);
    if (error)
        return ProbeResult::fail(error);
    // The null merely marks success: the value itself leaves through the pointer, and the callers
    // test the error alone.
    return ProbeResult::ok(QJsonValue());
}

ProbeResult archiveRoundtrip(const QJsonObject &request)
{
    QVariant value;
    ProbeResult parsed = archiveRequestValue(request, "plist", &value);
    if (parsed.error)
        return parsed;
    mirvo::Error error;
    const QByteArray archive = mirvo::KeyedArchiver::archivedDataWithRootObject(value, &error);
    if (error)
        return ProbeResult::fail(error);
    // Allows all registered class names, since the archive was made just above from the request's
    // own value; archiveRead takes its list from the request instead.
    const QStringList everything = mirvo::KeyedArchiveRegistry::shared().registeredClassNames();
    const QVariant back = mirvo::KeyedUnarchiver::unarchive(archive, everything, &error);
    if (error)
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("value"), probeJsonFromValue(back)},
                                       {QStringLiteral("archive"), QString::fromLatin1(archive.toBase64())}});
}

ProbeResult archiveWrite(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> path = probeRequiredString(request, "path", &error);
    if (!path)
        return ProbeResult::fail(error);
    QVariant value;
    ProbeResult parsed = archiveRequestValue(request, "value", &value);
    if (parsed.error)
        return parsed;
    const QByteArray archive = mirvo::KeyedArchiver::archivedDataWithRootObject(value, &error);
    if (error)
        return ProbeResult::fail(error);
    // The file is touched last, so a value that cannot be read or archived leaves the path as it
    // was.
    if (!mirvo::writeFileAtomically(*path, archive, &error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(true);
}

ProbeResult archiveRead(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QByteArray> bytes = probeRequiredData(request, "data", &error);
    if (!bytes)
        return ProbeResult::fail(error);

    // A missing "allow" is undefined, hence no array, and is refused; an empty array passes and
    // names no classes.
    const QJsonValue allow = request.value(QLatin1String("allow"));
    if (!allow.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"allow\" must be an array of class names")));
    QStringList allowed;
    for (const QJsonValue &name : allow.toArray()) {
        if (!name.isString())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"allow\" must be an array of class names")));
        allowed.append(name.toString());
    }

    const QVariant value = mirvo::KeyedUnarchiver::unarchive(*bytes, allowed, &error);
    if (error)
        return ProbeResult::fail(error);
    return ProbeResult::ok(probeJsonFromValue(value));
}

} // namespace

MIRVO_PROBE_OP("archive.roundtrip", archiveRoundtrip);
MIRVO_PROBE_OP("archive.write", archiveWrite);
MIRVO_PROBE_OP("archive.read", archiveRead);
