/*
 * Maps report types 6 and 8 to the data class and layout name each is built from, with one
 * registration function apiece.
 */
#include "QVTDebtReportTypes.h"

#include "QVTLiabilityReportData.h"
#include "QVTPayeeReportTableData.h"
#include "QVTReportDataTypes.h"

#include "reports/QVTReport.h"

void qvtRegisterPayeeReportTypes()
{
    QVTReportDataTypes::registerType(6, QVTReportDataTypes::entryOf<QVTPayeeReportTableData>(QStringLiteral("payee_layout")));
}

void qvtRegisterLiabilityReportTypes()
{
    QVTReportDataTypes::registerType(8, QVTReportDataTypes::entryOf<QVTLiabilityReportData>(QStringLiteral("debit_liability_layout")));
}
