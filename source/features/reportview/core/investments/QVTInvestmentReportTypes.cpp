#include "QVTInvestmentReportTypes.h"

#include "QVTInvestmentReportData.h"
#include "QVTSecurityReportTableData.h"
#include "QVTUSTaxReportData.h"

#include "QVTReportDataTypes.h"

#include "reports/QVTReport.h"

void qvtRegisterInvestmentReportTypes()
{
    QVTReportDataTypes::registerType(5, {QStringLiteral("investment_report_layout"), [](QVTReport &report) {
                                             auto data = std::make_shared<QVTInvestmentReportData>();
                                             data->setDataSource(&report);
                                             return std::shared_ptr<QVTReportCoordinatorDataSource>(data);
                                         }});
    QVTReportDataTypes::registerType(9, {QStringLiteral("ustax_layout"), [](QVTReport &report) {
                                             auto data = std::make_shared<QVTUSTaxReportData>();
                                             data->setDataSource(&report);
                                             return std::shared_ptr<QVTReportCoordinatorDataSource>(data);
                                         }});
    QVTReportDataTypes::registerType(12, {QStringLiteral("securities_layout"), [](QVTReport &report) {
                                              auto data = std::make_shared<QVTSecurityReportTableData>();
                                              data->setDataSource(&report);
                                              return std::shared_ptr<QVTReportCoordinatorDataSource>(data);
                                          }});
}
