#pragma once
// report.click, shared by the report kinds whose figures drill down
// (ops/ReportClickOps.cpp): the request of the kind's own op plus
// "report" (the kind) and "clicks", walked in order on a real coordinator.
//   {"op":"report.click", ...request..., "report":"incomeExpense",
//    "clicks":[{"bar":g}|{"pie":"expense_pie_chart","slice":i}|{"row":r}]}
//     → {"layout":"transactions_layout","data":{...}} or {"layout":null}
// "data" has the shape of the op that shows that level.

#include "core/Error.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ProbeReportRequest;
class QVTReportCoordinator;
class QVTReportCoordinatorDataSource;

struct ProbeReportClickKind
{
    QString rootLayout;
    // The root data object of the request, its parameters the request's.
    std::function<std::shared_ptr<QVTReportCoordinatorDataSource>(ProbeReportRequest &request,
                                                                 const QJsonObject &json, mirvo::Error *error)>
        makeRoot;
    // One click on the coordinator's current data; a click this kind's data
    // cannot take does nothing. False with the error for a malformed click.
    std::function<bool(QVTReportCoordinator &coordinator, const QJsonObject &click, mirvo::Error *error)> click;
    // The layout name and description of a level this kind shows; none for
    // data of another class.
    std::function<std::optional<std::pair<QString, QJsonObject>>(QVTReportCoordinatorDataSource &data,
                                                                 ProbeReportRequest &request)>
        describe;
};

// Called at start-up by each kind's ops file.
void probeRegisterReportClickKind(const QString &kind, ProbeReportClickKind handlers);
