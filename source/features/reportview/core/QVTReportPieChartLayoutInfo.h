#pragma once

#include "QVTReportObject.h"
#include "QVTReportPieChartGeometry.h"

#include <memory>

// A laid-out pie chart: the piece, the diameter and side chosen for it, and
// the chart's geometry at that size, so that drawing the piece asks the data
// source nothing more.
class QVTReportPieChartLayoutInfo : public QVTReportLayoutInfo
{
public:
    QVTReportPieChartLayoutInfo(QSizeF size, std::shared_ptr<const QVTReportPieChartGeometry> geometry)
        : QVTReportLayoutInfo(size), m_geometry(std::move(geometry))
    {
    }

    bool layoutHorizontal() const { return m_geometry->layoutHorizontal(); }
    qreal chartDiameter() const { return m_geometry->chartDiameter(); }
    const std::shared_ptr<const QVTReportPieChartGeometry> &geometry() const { return m_geometry; }

private:
    std::shared_ptr<const QVTReportPieChartGeometry> m_geometry;
};
