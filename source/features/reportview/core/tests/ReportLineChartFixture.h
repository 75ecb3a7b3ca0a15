/*
 * Feeds a line chart from plain vectors and records what the chart reports back, so a test can set
 * data, drive the chart and then read the recordings. The chart pulls its title, counts, values,
 * axis, colours and labels through the overrides, which answer straight from the public members at
 * the moment of the call. Filling an optional member, or setting the click flag, is what switches
 * the matching optional call on. The struct at the end joins a source and a chart, so that a test
 * needs only one object.
 */
#pragma once

#include "QVTReportLineChart.h"
#include "QVTReportLineChartDataSource.h"

#include <QList>

#include <optional>
#include <vector>

// A data source of lines given point by point, answering the optional
// calls only when told to, and recording what the chart tells it.
class FixtureLineSource : public QVTReportLineChartDataSource
{
public:
    struct Line
    {
        QString title;
        QColor color;
        std::vector<std::optional<QVTReportLineChartValue>> points;
    };

    QString title = QStringLiteral("Balances");
    std::vector<Line> lines;
    // Kept apart from the vectors in lines: addLine raises it, but a test that pushes a Line
    // directly must set it itself or the chart sees no points.
    quint64 points = 0;
    double axisMin = 0;
    double axisMax = 100;
    QList<quint64> labelPoints;
    // Rows of every box: label and value.
    QStringList rows = {QStringLiteral("Balance"), QStringLiteral("12.00")};
    std::optional<quint64> initialPoint;
    // Serves as both the switch and the answer: while it is empty, the matching respondsTo call
    // returns false.
    std::optional<QVTReportPointRange> effectiveRange;
    bool takesClicks = false;

    // What the chart told.
    QList<quint64> lastDetailPoints;
    struct Click
    {
        quint64 line;
        quint64 point;
        QObject *view;
    };
    QList<Click> clicks;
    QList<quint64> detailCounts;

    // A line with one value per point: low = value - 1, high = value + 1.
    void addLine(const QString &name, const QColor &color, const std::vector<double> &values)
    {
        Line line{name, color, {}};
        for (const double v : values)
            line.points.push_back(QVTReportLineChartValue{v - 1, v + 1, v});
        // Grows to the longest line and never shrinks. After lines of 30 and 10 values it is 30,
        // and the shorter line answers nullopt for points 10 to 29.
        points = std::max<quint64>(points, values.size());
        lines.push_back(std::move(line));
    }

    QString reportLineChartTitle(QVTReportLineChart &) override { return title; }
    quint64 reportLineChartLineCount(QVTReportLineChart &) override { return lines.size(); }
    quint64 reportLineChartPointCount(QVTReportLineChart &) override { return points; }
    std::optional<QVTReportLineChartValue> reportLineChartValueForLine(QVTReportLineChart &, quint64 line,
                                                                       quint64 point) override
    {
        // An unknown line throws from at(), while a point past the line's end is an ordinary gap.
        // Charts do ask past the end: at the right edge of 400 points the first point is 400.
        const auto &values = lines.at(line).points;
        return point < values.size() ? values[point] : std::nullopt;
    }
    QVTReportAxis reportLineChartAxisWithRequestedStepCount(QVTReportLineChart &, quint64 steps) override
    {
        return QVTReportAxis(axisMin, axisMax, steps);
    }
    QString reportLineChartLegendTitleForLine(QVTReportLineChart &, quint64 line) override
    {
        return lines.at(line).title;
    }
    QColor reportLineChartColorForLine(QVTReportLineChart &, quint64 line) override { return lines.at(line).color; }
    QStringList reportLineChartDetailsForLine(QVTReportLineChart &, quint64, quint64, quint64 count) override
    {
        // Records how many points the box covers, which is the group size, or 0 at the right edge
        // past the last point.
        detailCounts.append(count);
        return rows;
    }
    QList<quint64> horizontalAxisLabelPointsForReportLineChart(QVTReportLineChart &) override { return labelPoints; }
    QString reportLineChartHorizontalAxisLabelForPoint(QVTReportLineChart &, quint64 point) override
    {
        return QStringLiteral("Day %1").arg(point);
    }

    bool respondsToDidClickOnDetailsForLine() const override { return takesClicks; }
    void reportLineChartDidClickOnDetailsForLine(QVTReportLineChart &, quint64 line, quint64 point,
                                                 QObject *view) override
    {
        clicks.append({line, point, view});
    }
    bool respondsToSetLastDetailPoint() const override { return true; }
    void reportLineChartSetLastDetailPoint(QVTReportLineChart &, quint64 point) override
    {
        lastDetailPoints.append(point);
    }
    bool respondsToInitialDetailPoint() const override { return initialPoint.has_value(); }
    // Dereferences without a check, so it may be called only after respondsToInitialDetailPoint
    // has returned true.
    quint64 initialDetailPointForReportLineChart(QVTReportLineChart &) override { return *initialPoint; }
    bool respondsToIndicatorEffectiveRangeForRange() const override { return effectiveRange.has_value(); }
    QVTReportPointRange reportLineChartIndicatorEffectiveRangeForRange(QVTReportLineChart &,
                                                                       QVTReportPointRange) override
    {
        return *effectiveRange;
    }
};

// A chart wired to its source.
struct FixtureLineChart
{
    // Declared before the chart because the chart is given its address: members are destroyed in
    // reverse order, so the source outlives the chart.
    FixtureLineSource source;
    QVTReportLineChart chart{QStringLiteral("line_graph")};
    FixtureLineChart() { chart.setDataSource(&source); }
};
