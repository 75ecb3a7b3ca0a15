#pragma once
// One request to the conformance harness (the test target defines
// MIRVO_PROBE_PATH), for tests that compare an op with the window's road.

#include "ProbeClient.h"

// The harness's answer to the request: {"ok","result"} or {"ok","error"};
// empty when the harness could not be started.
inline QJsonObject askProbe(const QJsonObject &request)
{
    return testsupport::askProbe(QStringLiteral(MIRVO_PROBE_PATH), {request}).value(0);
}
