#include "ReportClickOpSupport.h"

#include <QHash>

namespace {

QHash<QString, ProbeHandler> &clickHandlers()
{
    static QHash<QString, ProbeHandler> handlers;
    return handlers;
}

ProbeResult reportClick(const QJsonObject &request)
{
    const QJsonValue report = request.value(QLatin1String("report"));
    const auto found = report.isString() ? clickHandlers().constFind(report.toString()) : clickHandlers().constEnd();
    if (found == clickHandlers().constEnd()) {
        QStringList known = clickHandlers().keys();
        known.sort();
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"report\" must be one of: %1").arg(known.join(u", "))));
    }
    return (*found)(request);
}

MIRVO_PROBE_OP("report.click", reportClick);

} // namespace

ProbeReportClickRegistration::ProbeReportClickRegistration(const char *report, ProbeHandler handler)
{
    clickHandlers().insert(QString::fromLatin1(report), std::move(handler));
}
