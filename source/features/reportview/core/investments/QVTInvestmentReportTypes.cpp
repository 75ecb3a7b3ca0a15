/*
 * Ties the report type ids 5, 9 and 12 to the investment, US tax and securities data classes, each
 * with the name of its layout, so that the shared registry can look them up.
 */
#include "QVTInvestmentReportTypes.h"

#include "QVTInvestmentReportData.h"
#include "QVTSecurityReportTableData.h"
#include "QVTUSTaxReportData.h"

#include "QVTReportDataTypes.h"

#include "reports/QVTReport.h"

void qvtRegisterInvestmentReportTypes()
{
    QVTReportDataTypes::registerType(5, QVTReportDataTypes::entryOf<QVTInvestmentReportData>(QStringLiteral("investment_report_layout")));
    QVTReportDataTypes::registerType(9, QVTReportDataTypes::entryOf<QVTUSTaxReportData>(QStringLiteral("ustax_layout")));
    QVTReportDataTypes::registerType(12, QVTReportDataTypes::entryOf<QVTSecurityReportTableData>(QStringLiteral("securities_layout")));
}
