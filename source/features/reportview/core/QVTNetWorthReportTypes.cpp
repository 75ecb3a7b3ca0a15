/*
 * Ties report type 3 to QVTNetWorthReportData and its "networth_report_layout" string in
 * QVTReportDataTypes.
 */
#include "QVTNetWorthReportTypes.h"

#include "QVTNetWorthReportData.h"
#include "QVTReportDataTypes.h"

#include "reports/QVTReport.h"

void qvtRegisterNetWorthReportTypes()
{
    QVTReportDataTypes::registerType(3, QVTReportDataTypes::entryOf<QVTNetWorthReportData>(QStringLiteral("networth_report_layout")));
}
