/*
 * Makes the clicked timeline the list's data source, so the timeline supplies its line items.
 */
#include "QVTExpenseTableReportLineItemSubreportData.h"

#include "QVTExpenseTableReportData.h"

QVTExpenseTableReportLineItemSubreportData::QVTExpenseTableReportLineItemSubreportData(
    std::shared_ptr<QVTExpenseTableReportData> parent)
    : m_parent(std::move(parent))
{
    if (m_parent)
        setDataSource(m_parent.get());
}
