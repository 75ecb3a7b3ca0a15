#pragma once

#include "QVTReportObject.h"
#include "QVTReportBarChartDataSource.h"

// The report object of stacked bars of several series, one bar a
// group, over a value axis. It asks its data source, which it does not
// own, for everything it shows.
class QVTReportBarChart : public QVTReportObject
{
public:
    explicit QVTReportBarChart(QString objectId);
    ~QVTReportBarChart() override;

    QVTReportBarChartDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTReportBarChartDataSource *dataSource) { m_dataSource = dataSource; }

private:
    QVTReportBarChartDataSource *m_dataSource = nullptr;
};
