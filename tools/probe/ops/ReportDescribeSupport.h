#pragma once
// The doc.report description of a report (ops/ReportOps.cpp), for the ops
// that make or change a report another way.

#include "core/Error.h"

#include <QJsonObject>

class QVTReport;

// Empty, with the error, when the request's calendar or today is malformed.
QJsonObject probeDescribeReport(QVTReport *report, const QJsonObject &request, mirvo::Error *error);
