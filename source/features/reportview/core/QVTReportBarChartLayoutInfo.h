#pragma once

#include "QVTReportBarChartGeometry.h"
#include "QVTReportObject.h"

#include <memory>

// A laid-out bar chart: the piece and the chart's geometry at its size, so
// that drawing the piece asks the data source nothing more.
class QVTReportBarChartLayoutInfo : public QVTReportLayoutInfo
{
public:
    QVTReportBarChartLayoutInfo(QSizeF size, std::shared_ptr<const QVTReportBarChartGeometry> geometry)
        : QVTReportLayoutInfo(size), m_geometry(std::move(geometry))
    {
    }

    const std::shared_ptr<const QVTReportBarChartGeometry> &geometry() const { return m_geometry; }

private:
    std::shared_ptr<const QVTReportBarChartGeometry> m_geometry;
};
