#pragma once

#include "QVTReportAxis.h"
#include "QVTReportLineChartValue.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QObject;
class QVTReportLineChart;

// What a line chart asks of the data class that fills it: lines are the
// series, sharing one run of points. Optional calls have a `respondsTo…`
// companion the chart asks first.
class QVTReportLineChartDataSource
{
public:
    virtual ~QVTReportLineChartDataSource() = default;

    virtual QString reportLineChartTitle(QVTReportLineChart &chart) = 0;
    virtual quint64 reportLineChartLineCount(QVTReportLineChart &chart) = 0;
    virtual quint64 reportLineChartPointCount(QVTReportLineChart &chart) = 0;
    // None when the line has no value at the point.
    virtual std::optional<QVTReportLineChartValue> reportLineChartValueForLine(QVTReportLineChart &chart, quint64 line,
                                                                               quint64 point) = 0;
    // Covering every value drawn; the chart asks for 6 steps.
    virtual QVTReportAxis reportLineChartAxisWithRequestedStepCount(QVTReportLineChart &chart, quint64 stepCount) = 0;
    virtual QString reportLineChartLegendTitleForLine(QVTReportLineChart &chart, quint64 line) = 0;
    virtual QColor reportLineChartColorForLine(QVTReportLineChart &chart, quint64 line) = 0;
    // Label and value of each row of a detail box, in turn, for the group
    // of `count` points from `point`.
    virtual QStringList reportLineChartDetailsForLine(QVTReportLineChart &chart, quint64 line, quint64 point,
                                                      quint64 count) = 0;
    // The points that get a label below the plot.
    virtual QList<quint64> horizontalAxisLabelPointsForReportLineChart(QVTReportLineChart &chart) = 0;
    // Null for no label.
    virtual QString reportLineChartHorizontalAxisLabelForPoint(QVTReportLineChart &chart, quint64 point) = 0;

    // None: the value written with "%g".
    virtual bool respondsToLabelForYAxisStep() const { return false; }
    virtual QString reportLineChartLabelForYAxisStep(QVTReportLineChart &, quint64, double) { return QString(); }

    // Only a source that takes clicks makes the detail boxes react to the mouse.
    virtual bool respondsToDidClickOnDetailsForLine() const { return false; }
    virtual void reportLineChartDidClickOnDetailsForLine(QVTReportLineChart &, quint64, quint64, QObject *) {}

    // Told the first point of the group under the indicator after each move.
    virtual bool respondsToSetLastDetailPoint() const { return false; }
    virtual void reportLineChartSetLastDetailPoint(QVTReportLineChart &, quint64) {}

    // None: no indicator.
    virtual bool respondsToInitialDetailPoint() const { return false; }
    virtual quint64 initialDetailPointForReportLineChart(QVTReportLineChart &) { return QVTReportNotFound; }

    // The points shaded behind the indicator; none: no band.
    virtual bool respondsToIndicatorEffectiveRangeForRange() const { return false; }
    virtual QVTReportPointRange reportLineChartIndicatorEffectiveRangeForRange(QVTReportLineChart &,
                                                                               QVTReportPointRange)
    {
        return {};
    }
};
