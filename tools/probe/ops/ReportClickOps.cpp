// report.click: the drill-downs of the report kinds that registered theirs.
#include "ReportClickOpSupport.h"
#include "ReportDataOpSupport.h"
#include "ReportTransactionsOpSupport.h"

#include "QVTLineItemTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"

#include <QHash>
#include <QJsonArray>

using mirvo::Error;

namespace {

// Replays a list of clicks on a real report coordinator and describes the level that is showing at
// the end. Each report kind registers handlers under its name, and a request picks them by that
// name to build the root data, take clicks and describe levels. The root is loaded before the
// first click, and each newly opened level before the next one, so a click acts on loaded data.
QHash<QString, ProbeReportClickKind> &clickKinds()
{
    // Created on first use, because kinds register during start-up and the order in which source
    // files initialise their globals is not fixed.
    static QHash<QString, ProbeReportClickKind> kinds;
    return kinds;
}

ProbeResult reportClick(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> kindName = probeRequiredString(request, "report", &error);
    if (!kindName)
        return ProbeResult::fail(error);
    const auto kind = clickKinds().constFind(*kindName);
    if (kind == clickKinds().constEnd())
        return ProbeResult::fail(probeMalformed(QStringLiteral("No report kind \"%1\"").arg(*kindName)));
    const QJsonValue clicks = request.value(QLatin1String("clicks"));
    if (!clicks.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"clicks\" must be an array")));

    ProbeReportRequest opened;
    if (!opened.open(request, &error, nullptr))
        return ProbeResult::fail(error);
    const auto root = kind->makeRoot(opened, request, &error);
    if (!root)
        return ProbeResult::fail(error);
    auto layout = qvtShippedReportLayout(kind->rootLayout, &error);
    if (!layout)
        return ProbeResult::fail(error);
    QVTReportCoordinator coordinator;
    coordinator.setRootReportLayout(std::move(layout), root);
    if (!probeLoadReportData(*root, &error))
        return ProbeResult::fail(error);

    for (const QJsonValue &click : clicks.toArray()) {
        if (!click.isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("A click must be an object")));
        // A changed record count shows that the click moved to another level, whose data then
        // needs loading. A click that did nothing leaves the count alone and causes no reload.
        const std::size_t records = coordinator.reportData().size();
        if (!kind->click(coordinator, click.toObject(), &error))
            return ProbeResult::fail(error);
        if (coordinator.reportData().size() != records && coordinator.dataSource()
            && !probeLoadReportData(*coordinator.dataSource(), &error))
            return ProbeResult::fail(error);
    }

    QVTReportCoordinatorDataSource *current = coordinator.dataSource();
    // A single record is the root itself, so no click has led to another level.
    if (coordinator.reportData().size() < 2 || !current)
        return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), QJsonValue()}});
    // Checked before the kind's own describe, so kinds need not handle transaction lists
    // themselves.
    if (auto *list = dynamic_cast<QVTLineItemTableData *>(current))
        return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), QStringLiteral("transactions_layout")},
                                           {QStringLiteral("data"), probeDescribeLineItemTable(*list)}});
    if (const auto described = kind->describe(*current, opened))
        return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), described->first},
                                           {QStringLiteral("data"), described->second}});
    return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), QJsonValue()}});
}

} // namespace

// Registering the same name again replaces the earlier handlers.
void probeRegisterReportClickKind(const QString &kind, ProbeReportClickKind handlers)
{
    clickKinds().insert(kind, std::move(handlers));
}

MIRVO_PROBE_OP("report.click", reportClick);
