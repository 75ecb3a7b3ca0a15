/*
 * Turns one request line into one reply line and holds the table of handlers that do the work.
 * answer() parses the line, picks a handler by the request's "op" string, passes it the whole
 * request object and encodes what comes back. Failures found on the way, such as bad JSON or an
 * unknown op, go through the same encoder, so they have the shape of a handler's own errors. The
 * field readers at the end are for handlers: they return the value or fill an error that the
 * handler can pass on.
 */
#include "ProbeRegistry.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

ProbeRegistry &ProbeRegistry::instance()
{
    // Built on the first call, so registrations that run during static initialization in other
    // translation units find a live table whatever their order.
    static ProbeRegistry registry;
    return registry;
}

void ProbeRegistry::add(const QString &op, ProbeHandler handler)
{
    // Checked only where asserts are compiled in; elsewhere insert() replaces the earlier handler
    // of the same name.
    Q_ASSERT(!m_handlers.contains(op));
    m_handlers.insert(op, std::move(handler));
}

const ProbeHandler *ProbeRegistry::find(const QString &op) const
{
    const auto it = m_handlers.constFind(op);
    // Points into the hash, so it must not be kept across a later add(), which may move the
    // entries.
    return it == m_handlers.cend() ? nullptr : &it.value();
}

QStringList ProbeRegistry::operations() const
{
    QStringList names = m_handlers.keys();
    // QHash gives its keys in no fixed order; sorting makes the list repeatable.
    names.sort();
    return names;
}

static QByteArray encode(const ProbeResult &result)
{
    QJsonObject answer;
    // The error alone decides the outcome: a null value with no error is still a success.
    if (result.error.isNull()) {
        answer.insert(QStringLiteral("ok"), true);
        answer.insert(QStringLiteral("result"), result.value);
    } else {
        QJsonObject error;
        error.insert(QStringLiteral("domain"), result.error.domain());
        error.insert(QStringLiteral("code"), result.error.code());
        error.insert(QStringLiteral("message"), result.error.localizedDescription());
        // The texts an alert shows below the message, when the error has them.
        const QVariantMap &info = result.error.userInfo();
        if (info.contains(QString::fromLatin1(mirvo::kLocalizedFailureReasonErrorKey)))
            error.insert(QStringLiteral("failureReason"), result.error.localizedFailureReason());
        if (info.contains(QString::fromLatin1(mirvo::kLocalizedRecoverySuggestionErrorKey)))
            error.insert(QStringLiteral("recoverySuggestion"), result.error.localizedRecoverySuggestion());
        answer.insert(QStringLiteral("ok"), false);
        answer.insert(QStringLiteral("error"), error);
    }
    // Compact output has no line breaks, and those inside strings are escaped, which keeps the
    // reply to one line.
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QByteArray ProbeRegistry::answer(const QByteArray &line) const
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return encode(ProbeResult::fail(probeMalformed(QStringLiteral("Not JSON: %1").arg(parseError.errorString()))));
    if (!document.isObject())
        return encode(ProbeResult::fail(probeMalformed(QStringLiteral("A request is a JSON object"))));

    const QJsonObject request = document.object();
    const QJsonValue op = request.value(QStringLiteral("op"));
    if (!op.isString())
        return encode(ProbeResult::fail(probeMalformed(QStringLiteral("The request has no \"op\" string"))));

    const ProbeHandler *handler = find(op.toString());
    if (!handler) {
        return encode(ProbeResult::fail(mirvo::Error(QString::fromLatin1(kProbeErrorDomain), ProbeUnknownOperation,
                                                     QStringLiteral("Unknown op \"%1\"").arg(op.toString()))));
    }
    return encode((*handler)(request));
}

mirvo::Error probeMalformed(const QString &why)
{
    return mirvo::Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest, why);
}

std::optional<QString> probeOptionalString(const QJsonObject &request, const char *key, mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Absent and mistyped both give nullopt, so a caller tells them apart by the error, which only
    // the mistyped case sets.
    if (!value.isString()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key))));
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QString> probeRequiredString(const QJsonObject &request, const char *key, mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" is required").arg(QLatin1String(key))));
        return std::nullopt;
    }
    // The field is present by now, so nullopt from here means it was not a string, and the error
    // is already set.
    return probeOptionalString(request, key, error);
}

std::optional<int> probeOptionalInt(const QJsonObject &request, const char *key, mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble(std::nan(""));
    // JSON numbers are doubles: 3.0 passes as 3, while 3.5 differs from its floor and is refused.
    // The 1e9 bound keeps the cast below within a 32-bit int.
    if (!value.isDouble() || std::floor(number) != number || std::abs(number) > 1e9) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key))));
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<QByteArray> probeRequiredData(const QJsonObject &request, const char *key, mirvo::Error *error)
{
    const std::optional<QString> text = probeRequiredString(request, key, error);
    if (!text)
        return std::nullopt;
    // Without the abort option Qt skips invalid characters and returns altered bytes. An empty
    // string decodes to empty bytes, which counts as success.
    const auto bytes = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" is not base64").arg(QLatin1String(key))));
        return std::nullopt;
    }
    return *bytes;
}

QDate probeDateAlone(const QString &text)
{
    // The length test turns away "2024-03-05T10:00" (16 characters); "2024-02-30" passes it but
    // still gives an invalid date from the parser.
    constexpr qsizetype kDateLength = 10; // yyyy-MM-dd
    return text.size() == kDateLength ? QDate::fromString(text, Qt::ISODate) : QDate();
}
