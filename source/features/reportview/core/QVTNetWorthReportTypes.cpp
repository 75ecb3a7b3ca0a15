#include "QVTNetWorthReportTypes.h"

#include "QVTNetWorthReportData.h"
#include "QVTReportDataTypes.h"

#include "reports/QVTReport.h"

void qvtRegisterNetWorthReportTypes()
{
    QVTReportDataTypes::registerType(3, {QStringLiteral("networth_report_layout"), [](QVTReport &report) {
                                             auto data = std::make_shared<QVTNetWorthReportData>();
                                             data->setDataSource(&report);
                                             return std::shared_ptr<QVTReportCoordinatorDataSource>(data);
                                         }});
}
