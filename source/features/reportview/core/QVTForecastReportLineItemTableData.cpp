/*
 * Makes the parent forecast the table's data source, while m_parent keeps it alive.
 */
#include "QVTForecastReportLineItemTableData.h"

#include "QVTForecastReportData.h"

QVTForecastReportLineItemTableData::QVTForecastReportLineItemTableData(std::shared_ptr<QVTForecastReportData> parent)
    : m_parent(std::move(parent))
{
    if (m_parent)
        setDataSource(m_parent.get());
}
