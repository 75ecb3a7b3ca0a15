#include "QVTCashFlowReportTypes.h"

#include "QVTExpenseReportData.h"

// Each family of cash-flow data classes registers its own report types.
void qvtRegisterCashFlowReportTypes()
{
    qvtRegisterExpenseReportTypes();
}
