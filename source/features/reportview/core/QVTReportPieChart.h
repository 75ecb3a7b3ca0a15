#pragma once

#include "QVTReportObject.h"
#include "QVTReportPieChartDataSource.h"

// The report object of the slices of a total, with a title and a
// legend. It asks its data source, which it does not
// own, for everything it shows.
class QVTReportPieChart : public QVTReportObject
{
public:
    explicit QVTReportPieChart(QString objectId);
    ~QVTReportPieChart() override;

    QVTReportPieChartDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTReportPieChartDataSource *dataSource) { m_dataSource = dataSource; }

private:
    QVTReportPieChartDataSource *m_dataSource = nullptr;
};
