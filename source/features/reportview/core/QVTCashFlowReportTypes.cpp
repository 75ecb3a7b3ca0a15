#include "QVTCashFlowReportTypes.h"

// Each family of cash-flow data classes registers its own report types.
void qvtRegisterCashFlowReportTypes()
{
}
