#include "QVTBudgetTableReportLineItemSubreportData.h"
