#include "QVTCashFlowReportTypes.h"

#include "QVTDebtReportTypes.h"
#include "QVTExpenseReportData.h"
#include "QVTInvestmentReportTypes.h"
#include "QVTNetWorthReportTypes.h"
#include "QVTTimelineReportTypes.h"

// Each family of cash-flow data classes registers its own report types.
void qvtRegisterCashFlowReportTypes()
{
    qvtRegisterPayeeReportTypes();
    qvtRegisterLiabilityReportTypes();
    qvtRegisterNetWorthReportTypes();
    qvtRegisterExpenseReportTypes();
    qvtRegisterTimelineReportTypes(); // timeline, category detail and forecast
    // Investment reports
    qvtRegisterInvestmentReportTypes();
}
