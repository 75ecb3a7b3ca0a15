#pragma once
// One request to the conformance harness (the test target defines
// MIRVO_PROBE_PATH), for tests that compare an op with the window's road.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

// The harness's answer to the request: {"ok","result"} or {"ok","error"};
// empty when the harness could not be started.
inline QJsonObject askProbe(const QJsonObject &request)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(MIRVO_PROBE_PATH), {});
    if (!probe.waitForStarted(30000))
        return {};
    probe.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    probe.closeWriteChannel();
    probe.waitForFinished(120000);
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}
