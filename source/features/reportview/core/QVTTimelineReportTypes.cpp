/*
 * Fills three slots of the type table, which the view session reads by report type to make the
 * data object and pick the layout, so this has to run before such a report is shown.
 */
#include "QVTTimelineReportTypes.h"

#include "QVTCategoryDetailReportData.h"
#include "QVTExpenseTableReportData.h"
#include "QVTForecastReportData.h"
#include "QVTReportDataTypes.h"

#include "reports/QVTReport.h"

void qvtRegisterTimelineReportTypes()
{
    QVTReportDataTypes::registerType(13, QVTReportDataTypes::entryOf<QVTExpenseTableReportData>(QStringLiteral("expense_table_report_layout")));
    QVTReportDataTypes::registerType(14, QVTReportDataTypes::entryOf<QVTCategoryDetailReportData>(QStringLiteral("category_detail")));
    QVTReportDataTypes::registerType(15, QVTReportDataTypes::entryOf<QVTForecastReportData>(QStringLiteral("forecast_layout")));
}
