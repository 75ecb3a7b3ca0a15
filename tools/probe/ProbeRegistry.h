#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// The answer of one probe operation: a JSON result or an error.
struct ProbeResult
{
    QJsonValue value;
    mirvo::Error error;

    static ProbeResult ok(QJsonValue value) { return {std::move(value), {}}; }
    static ProbeResult fail(mirvo::Error error) { return {QJsonValue(), std::move(error)}; }
};

using ProbeHandler = std::function<ProbeResult(const QJsonObject &request)>;

// The table of operations by their "op" name. Operations register
// themselves at start-up through MIRVO_PROBE_OP, so each area keeps its
// operations in its own file.
class ProbeRegistry
{
public:
    static ProbeRegistry &instance();

    void add(const QString &op, ProbeHandler handler);
    const ProbeHandler *find(const QString &op) const;
    QStringList operations() const;

    // Answers one request line with one JSON line (without the newline).
    QByteArray answer(const QByteArray &line) const;

private:
    QHash<QString, ProbeHandler> m_handlers;
};

struct ProbeOpRegistration
{
    ProbeOpRegistration(const char *op, ProbeHandler handler)
    {
        ProbeRegistry::instance().add(QString::fromLatin1(op), std::move(handler));
    }
};

#define MIRVO_PROBE_CONCAT_(a, b) a##b
#define MIRVO_PROBE_CONCAT(a, b) MIRVO_PROBE_CONCAT_(a, b)
// The op files compile in unity batches, where each file's helpers live in a
// namespace of its own (the build names it per file); a file compiled alone
// keeps them in an unnamed one. A registration opens that namespace, so its
// handler is looked up among its own file's helpers first.
#ifndef MIRVO_PROBE_FILE_ID
#define MIRVO_PROBE_FILE_ID
#endif
#define MIRVO_PROBE_OP(name, handler) \
    namespace MIRVO_PROBE_FILE_ID { \
    static const ProbeOpRegistration MIRVO_PROBE_CONCAT(probeOpRegistration_, __LINE__)(name, handler); \
    } \
    static_assert(true, "a registration ends with a semicolon")

// The probe's own error domain: code 1 for a malformed request (not JSON,
// not an object, a missing or mistyped field), code 2 for an unknown op.
inline constexpr auto kProbeErrorDomain = "MirvoProbe";
enum ProbeErrorCode { ProbeMalformedRequest = 1, ProbeUnknownOperation = 2 };

mirvo::Error probeMalformed(const QString &why);

// Field readers: a present field of the wrong type is malformed; an absent
// field gives nullopt (optional) or a malformed error (required).
std::optional<QString> probeOptionalString(const QJsonObject &request, const char *key, mirvo::Error *error);
std::optional<QString> probeRequiredString(const QJsonObject &request, const char *key, mirvo::Error *error);
std::optional<int> probeOptionalInt(const QJsonObject &request, const char *key, mirvo::Error *error);
// Bytes given as base64, required.
std::optional<QByteArray> probeRequiredData(const QJsonObject &request, const char *key, mirvo::Error *error);
// The day of a text that is a date and nothing more (yyyy-MM-dd); invalid
// for anything else. QDate's own ISO reading takes the date off the front
// of a date and time, which would drop the time.
QDate probeDateAlone(const QString &text);
