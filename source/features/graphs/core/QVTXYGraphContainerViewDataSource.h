#pragma once

#include <QString>
#include <QVariant>

class QVTXYGraph;

// What the XY graph asks of its data source: data sets, each an object of the
// source's own with points that are objects too, and the values of their
// keys. Data-set keys: "lineColor", "fillColor" (QColor; null: red) and
// "label" (text). Point keys: "yValue" (a number or a Decimal; null: left
// out and logged) and "xValue" (a number, a Decimal or a QDateTime; null:
// left out). Not owned by the graph.
class QVTXYGraphContainerViewDataSource
{
public:
    virtual ~QVTXYGraphContainerViewDataSource() = default;

    // Told before a reload asks anything; optional.
    virtual void xyGraphContainerViewWillBeginReloadData(QVTXYGraph &) {}
    virtual qsizetype numberOfDataSetsForXYGraphContainerView(QVTXYGraph &graph) = 0;
    virtual QVariant dataSetObjectAtIndex(QVTXYGraph &graph, qsizetype index) = 0;
    virtual qsizetype numberOfDataPointsForDataSetObject(QVTXYGraph &graph, const QVariant &dataSet) = 0;
    virtual QVariant dataPointObjectAtIndex(QVTXYGraph &graph, qsizetype index, const QVariant &dataSet) = 0;
    virtual QVariant objectValueForKeyOfDataSetObject(QVTXYGraph &graph, const QString &key,
                                                      const QVariant &dataSet) = 0;
    virtual QVariant objectValueForKeyOfDataPointObject(QVTXYGraph &graph, const QString &key,
                                                        const QVariant &dataPoint) = 0;
};
