#pragma once
// The transaction list as the report ops describe it, whichever drill-down
// made it (ops/ReportTransactionsOps.cpp).

#include "core/Error.h"

#include <QJsonObject>

class QVTLineItemTableData;

// "style", "showAccount" and "title" (null or "" for the default) of the request.
bool probeConfigureLineItemTable(QVTLineItemTableData &list, const QJsonObject &request, mirvo::Error *error);
// {"title","header","rows","striped","copy"}.
QJsonObject probeDescribeLineItemTable(QVTLineItemTableData &list);
