#include "QVTDebtReportTypes.h"

#include "QVTLiabilityReportData.h"
#include "QVTPayeeReportTableData.h"
#include "QVTReportDataTypes.h"

#include "reports/QVTReport.h"

void qvtRegisterPayeeReportTypes()
{
    QVTReportDataTypes::registerType(6, {QStringLiteral("payee_layout"), [](QVTReport &report) {
                                             auto data = std::make_shared<QVTPayeeReportTableData>();
                                             data->setDataSource(&report);
                                             return std::shared_ptr<QVTReportCoordinatorDataSource>(data);
                                         }});
}

void qvtRegisterLiabilityReportTypes()
{
    QVTReportDataTypes::registerType(8, {QStringLiteral("debit_liability_layout"), [](QVTReport &report) {
                                             auto data = std::make_shared<QVTLiabilityReportData>();
                                             data->setDataSource(&report);
                                             return std::shared_ptr<QVTReportCoordinatorDataSource>(data);
                                         }});
}
