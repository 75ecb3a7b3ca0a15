#pragma once

#include "QVTReportAxis.h"

#include <QColor>
#include <QString>

#include <optional>

class QObject;
class QVTReportBarChart;

// What a bar chart asks of the data class that fills it: items are the
// series stacked in every bar, groups the bars. Optional calls have a
// `respondsTo…` companion the chart asks first.
class QVTReportBarChartDataSource
{
public:
    virtual ~QVTReportBarChartDataSource() = default;

    virtual QString reportBarChartTitle(QVTReportBarChart &chart) = 0;
    virtual quint64 reportBarChartItemCount(QVTReportBarChart &chart) = 0;
    virtual quint64 reportBarChartGroupCount(QVTReportBarChart &chart) = 0;
    virtual double reportBarChartValueForItem(QVTReportBarChart &chart, quint64 item, quint64 group) = 0;
    virtual QVTReportAxis reportBarChartAxisWithRequestedStepCount(QVTReportBarChart &chart, quint64 stepCount) = 0;
    virtual QString reportBarChartLegendTitleForItem(QVTReportBarChart &chart, quint64 item) = 0;
    virtual QString reportBarChartLabelForGroup(QVTReportBarChart &chart, quint64 group) = 0;
    virtual QColor reportBarChartColorForItem(QVTReportBarChart &chart, quint64 item) = 0;

    // None: the value written with "%g".
    virtual bool respondsToLabelForYAxisStep() const { return false; }
    virtual QString reportBarChartLabelForYAxisStep(QVTReportBarChart &, quint64, double) { return QString(); }

    // Only a source that takes clicks makes the chart react to the mouse.
    virtual bool respondsToDidClickOnActiveGroup() const { return false; }
    virtual void reportBarChartDidClickOnActiveGroup(QVTReportBarChart &, quint64, quint64, QObject *) {}

    // 0 nothing, 1 the segment, 2 the whole bar, 3 the item in every group;
    // the item is not found over a bar's column but off its segments.
    virtual bool respondsToSelectionTypeForItem() const { return false; }
    virtual int reportBarChartSelectionTypeForItem(QVTReportBarChart &, quint64, quint64) { return 0; }
};
