/*
 * Chooses the widget for a laid-out chart piece from the run-time types of both the object and the
 * piece, and gives it the geometry the piece already holds. Both must match: a bar chart paired
 * with a pie piece gives null, which callers must expect.
 */
#include "QVTReportChartViews.h"

#include "QVTReportBarChart.h"
#include "QVTReportBarChartLayoutInfo.h"
#include "QVTReportBarChartView.h"
#include "QVTReportPieChart.h"
#include "QVTReportPieChartLayoutInfo.h"
#include "QVTReportPieChartView.h"

QWidget *newReportChartViewForLayoutInfo(QVTReportObject &object, const std::shared_ptr<QVTReportLayoutInfo> &piece,
                                         QWidget *parent)
{
    if (auto *bars = dynamic_cast<QVTReportBarChart *>(&object)) {
        if (const auto barPiece = std::dynamic_pointer_cast<QVTReportBarChartLayoutInfo>(piece))
            return new QVTReportBarChartView(bars, barPiece->geometry(), parent);
    }
    if (auto *pie = dynamic_cast<QVTReportPieChart *>(&object)) {
        if (const auto piePiece = std::dynamic_pointer_cast<QVTReportPieChartLayoutInfo>(piece))
            return new QVTReportPieChartView(pie, piePiece->geometry(), parent);
    }
    return nullptr;
}
