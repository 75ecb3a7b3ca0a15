// Column layouts of the kit's tables that remember their columns.
//   {"op":"kit.columns","columns":["A","B","C"],"stored":…}
//     -> {"visible":[{"identifier":"B","width":80.0},…]}
// The view's columns are 100.0 wide before the stored value is applied.
// "stored" is what the user defaults hold under the view's key, typed as in
// ProbeValues.h (a list of "identifier"/"width" dictionaries, or the older
// keyed archive as {"$data":…}); null or absent means nothing is stored,
// so every column stays visible.
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "tables/QVTPersistentColumnsState.h"

#include <QJsonArray>
#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

ProbeResult kitColumns(const QJsonObject &request)
{
    const QJsonValue columnsValue = request.value(QStringLiteral("columns"));
    if (!columnsValue.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"columns\" must be an array of identifiers")));
    QList<QVTPersistentColumn> columns;
    for (const QJsonValue &identifier : columnsValue.toArray()) {
        if (!identifier.isString())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"columns\" must be an array of identifiers")));
        columns.append({identifier.toString(), 100.0});
    }

    QVTPersistentColumnsState state(columns);
    const QJsonValue stored = request.value(QStringLiteral("stored"));
    if (!stored.isNull() && !stored.isUndefined()) {
        mirvo::Error error;
        const QVariant value = probeValueFromJson(stored, &error);
        if (error)
            return ProbeResult::fail(error);
        state.loadStoredValue(value);
    }

    QJsonArray visible;
    for (const QVTPersistentColumn &column : state.visibleColumns())
        visible.append(QJsonObject{{QStringLiteral("identifier"), column.identifier},
                                   {QStringLiteral("width"), column.width}});
    return ProbeResult::ok(QJsonObject{{QStringLiteral("visible"), visible}});
}

} // namespace

MIRVO_PROBE_OP("kit.columns", kitColumns);
