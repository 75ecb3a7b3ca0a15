/*
 * Answers a chart's questions from public fields, so a test can change a value or a switch between
 * two calls and the next answer follows it. An optional call has two halves: a respondsTo method
 * reads a flag or checks that a function is set, and the matching method is meant to be called
 * after a yes. Values flow from the vectors to the chart, clicks come back into a list in the
 * order they arrive, and counters record some of the questions. Value indexes must stay below the
 * reported counts, since they go straight into the vectors.
 */
#pragma once

// Data sources of bar and pie charts for tests: values given as tables,
// each optional call switched on or off, clicks recorded.

#include "QVTReportBarChart.h"
#include "QVTReportBarChartDataSource.h"
#include "QVTReportPieChart.h"
#include "QVTReportPieChartDataSource.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <vector>

struct BarClick
{
    quint64 group = 0;
    quint64 item = 0;
    QObject *view = nullptr;
};

class BarChartFixture : public QVTReportBarChartDataSource
{
public:
    // groups[g][k]: the value of item k in group g.
    explicit BarChartFixture(std::vector<std::vector<double>> groups, double axisMin = 0, double axisMax = 0,
                             quint64 axisSteps = 0)
        : groups(std::move(groups)), axisMin(axisMin), axisMax(axisMax), axisSteps(axisSteps)
    {
    }

    std::vector<std::vector<double>> groups;
    double axisMin;
    double axisMax;
    quint64 axisSteps; // 0: the steps the chart asks for
    QString title = QStringLiteral("Assets and Liabilities");
    bool labelsSteps = false;
    bool takesClicks = false;
    std::function<int(quint64 item, quint64 group)> selectionType;
    std::vector<BarClick> clicks;
    int axisRequests = 0;

    // Static, so a test can work out the expected colour without a fixture. Item 5 takes the
    // colour of item 1, since 5 % 4 = 1.
    static QColor color(quint64 item)
    {
        static const QColor colors[] = {QColor(40, 110, 200), QColor(220, 60, 40), QColor(60, 170, 70),
                                        QColor(230, 170, 20)};
        return colors[item % 4];
    }

    QString reportBarChartTitle(QVTReportBarChart &) override { return title; }
    // The first group sets the item count for the whole chart, so each further group needs at
    // least as many values. {{1, 2}, {3, 4}} gives 2 groups of 2 items.
    quint64 reportBarChartItemCount(QVTReportBarChart &) override { return groups.empty() ? 0 : groups[0].size(); }
    quint64 reportBarChartGroupCount(QVTReportBarChart &) override { return groups.size(); }
    double reportBarChartValueForItem(QVTReportBarChart &, quint64 item, quint64 group) override
    {
        // The call passes the item first, but the table is indexed by group first: item 1 of group
        // 0 in {{1, 2}, {3, 4}} is 2.
        return groups[group][item];
    }
    QVTReportAxis reportBarChartAxisWithRequestedStepCount(QVTReportBarChart &, quint64 stepCount) override
    {
        ++axisRequests;
        // An axisSteps of 4 overrides a request for 6, while 0 lets the 6 through.
        return QVTReportAxis(axisMin, axisMax, axisSteps ? axisSteps : stepCount);
    }
    QString reportBarChartLegendTitleForItem(QVTReportBarChart &, quint64 item) override
    {
        return QStringLiteral("Series %1").arg(item + 1);
    }
    QString reportBarChartLabelForGroup(QVTReportBarChart &, quint64 group) override
    {
        return QStringLiteral("Month %1").arg(group + 1);
    }
    QColor reportBarChartColorForItem(QVTReportBarChart &, quint64 item) override { return color(item); }

    bool respondsToLabelForYAxisStep() const override { return labelsSteps; }
    QString reportBarChartLabelForYAxisStep(QVTReportBarChart &, quint64 step, double) override
    {
        return QStringLiteral("step %1").arg(step);
    }
    bool respondsToDidClickOnActiveGroup() const override { return takesClicks; }
    void reportBarChartDidClickOnActiveGroup(QVTReportBarChart &, quint64 group, quint64 item, QObject *view) override
    {
        // The braces fill BarClick in the order of its fields. Group and item have the same type,
        // so a swap would compile unnoticed.
        clicks.push_back({group, item, view});
    }
    bool respondsToSelectionTypeForItem() const override { return bool(selectionType); }
    int reportBarChartSelectionTypeForItem(QVTReportBarChart &, quint64 item, quint64 group) override
    {
        // Calling an empty std::function throws, so this needs a yes from
        // respondsToSelectionTypeForItem first.
        return selectionType(item, group);
    }
};

struct PieClick
{
    quint64 slice = 0;
    QObject *view = nullptr;
};

class PieChartFixture : public QVTReportPieChartDataSource
{
public:
    explicit PieChartFixture(std::vector<double> values) : values(std::move(values)) {}

    std::vector<double> values;
    QString title = QStringLiteral("Expenses by Category");
    bool takesClicks = false;
    // Receives the slice indexes the chart passes and returns the set to answer with. Left empty,
    // it switches the optional call off.
    std::function<QSet<quint64>(const QSet<quint64> &)> activeSlices;
    std::vector<PieClick> clicks;
    int valueRequests = 0;

    static QColor color(quint64 slice)
    {
        static const QColor colors[] = {QColor(40, 110, 200), QColor(220, 60, 40), QColor(60, 170, 70),
                                        QColor(230, 170, 20), QColor(150, 80, 190)};
        return colors[slice % 5];
    }

    QString reportPieChartTitle(QVTReportPieChart &) override { return title; }
    quint64 reportPieChartSliceCount(QVTReportPieChart &) override { return values.size(); }
    double reportPieChartValueForSliceIndex(QVTReportPieChart &, quint64 slice) override
    {
        // Counts single values, not passes over the chart: reading three slices once adds 3.
        ++valueRequests;
        return values[slice];
    }
    QColor reportPieChartColorForSliceIndex(QVTReportPieChart &, quint64 slice) override { return color(slice); }
    QString reportPieChartLegendForSliceIndex(QVTReportPieChart &, quint64 slice) override
    {
        static const char *names[] = {"Groceries", "Housing", "Transport", "Dining", "Insurance"};
        // Names repeat after five, in step with the colours, so slice 7 has both the name and the
        // colour of slice 2.
        return QString::fromLatin1(names[slice % 5]);
    }
    QString reportPieChartNoDataString(QVTReportPieChart &) override { return QStringLiteral("No expenses"); }

    bool respondsToDidClickOnActiveSliceIndex() const override { return takesClicks; }
    void reportPieChartDidClickOnActiveSliceIndex(QVTReportPieChart &, quint64 slice, QObject *view) override
    {
        clicks.push_back({slice, view});
    }
    bool respondsToActiveSlicesForIndexes() const override { return bool(activeSlices); }
    QSet<quint64> reportPieChartActiveSlicesForIndexes(QVTReportPieChart &, const QSet<quint64> &indexes) override
    {
        return activeSlices(indexes);
    }
};
