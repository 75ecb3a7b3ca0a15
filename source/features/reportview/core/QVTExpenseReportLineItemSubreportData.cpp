/*
 * Construction only stores the parent; until setters run, the list means uncategorized income.
 */
#include "QVTExpenseReportLineItemSubreportData.h"

#include "QVTExpenseReportData.h"

QVTExpenseReportLineItemSubreportData::QVTExpenseReportLineItemSubreportData(std::shared_ptr<QVTExpenseReportData> parent)
    : m_parent(std::move(parent))
{
}
