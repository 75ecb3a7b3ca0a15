#pragma once

#include <QColor>
#include <QSet>
#include <QString>

class QObject;
class QVTReportPieChart;

// What a pie chart asks of the data class that fills it. Optional calls
// have a `respondsTo…` companion the chart asks first.
class QVTReportPieChartDataSource
{
public:
    virtual ~QVTReportPieChartDataSource() = default;

    virtual QString reportPieChartTitle(QVTReportPieChart &chart) = 0;
    virtual quint64 reportPieChartSliceCount(QVTReportPieChart &chart) = 0;
    // 0 or more; slices share the circle in proportion.
    virtual double reportPieChartValueForSliceIndex(QVTReportPieChart &chart, quint64 slice) = 0;
    virtual QColor reportPieChartColorForSliceIndex(QVTReportPieChart &chart, quint64 slice) = 0;
    virtual QString reportPieChartLegendForSliceIndex(QVTReportPieChart &chart, quint64 slice) = 0;
    virtual QString reportPieChartNoDataString(QVTReportPieChart &chart) = 0;

    // Only a source that takes clicks makes the chart react to the mouse.
    virtual bool respondsToDidClickOnActiveSliceIndex() const { return false; }
    virtual void reportPieChartDidClickOnActiveSliceIndex(QVTReportPieChart &, quint64, QObject *) {}

    // The slices that light up with those given (possibly none).
    virtual bool respondsToActiveSlicesForIndexes() const { return false; }
    virtual QSet<quint64> reportPieChartActiveSlicesForIndexes(QVTReportPieChart &, const QSet<quint64> &indexes)
    {
        return indexes;
    }
};
