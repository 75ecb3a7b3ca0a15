#include "QVTTimelineReportTypes.h"

#include "QVTCategoryDetailReportData.h"
#include "QVTExpenseTableReportData.h"
#include "QVTForecastReportData.h"
#include "QVTReportDataTypes.h"

#include "reports/QVTReport.h"

void qvtRegisterTimelineReportTypes()
{
    QVTReportDataTypes::registerType(13, {QStringLiteral("expense_table_report_layout"), [](QVTReport &report) {
                                              auto data = std::make_shared<QVTExpenseTableReportData>();
                                              data->setDataSource(&report);
                                              return std::shared_ptr<QVTReportCoordinatorDataSource>(data);
                                          }});
    QVTReportDataTypes::registerType(14, {QStringLiteral("category_detail"), [](QVTReport &report) {
                                              auto data = std::make_shared<QVTCategoryDetailReportData>();
                                              data->setDataSource(&report);
                                              return std::shared_ptr<QVTReportCoordinatorDataSource>(data);
                                          }});
    QVTReportDataTypes::registerType(15, {QStringLiteral("forecast_layout"), [](QVTReport &report) {
                                              auto data = std::make_shared<QVTForecastReportData>();
                                              data->setDataSource(&report);
                                              return std::shared_ptr<QVTReportCoordinatorDataSource>(data);
                                          }});
}
