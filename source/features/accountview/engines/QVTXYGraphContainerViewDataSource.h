#pragma once

#include <QString>
#include <QVariant>

class QVTXYGraphContainerView;

// What the line graph asks of its data source: data sets, each an object of
// the source's own with points that are objects too, and the values of
// their keys. Not owned by the graph.
//
// Data-set keys: "lineColor", "fillColor" (QColor) and "label" (text).
// Point keys: "xValue" and "yValue" (a number, a Decimal or a QDateTime).
// A null QVariant means the graph's own default; a point without an x or a
// y is left out.
class QVTXYGraphContainerViewDataSource
{
public:
    virtual ~QVTXYGraphContainerViewDataSource() = default;

    virtual qsizetype numberOfDataSetsForXYGraphContainerView(QVTXYGraphContainerView &graph) = 0;
    virtual QVariant dataSetObjectAtIndex(QVTXYGraphContainerView &graph, qsizetype index) = 0;
    virtual qsizetype numberOfDataPointsForDataSetObject(QVTXYGraphContainerView &graph, const QVariant &dataSet) = 0;
    virtual QVariant dataPointObjectAtIndex(QVTXYGraphContainerView &graph, qsizetype index,
                                            const QVariant &dataSet) = 0;
    virtual QVariant objectValueForKeyOfDataSetObject(QVTXYGraphContainerView &graph, const QString &key,
                                                      const QVariant &dataSet) = 0;
    virtual QVariant objectValueForKeyOfDataPointObject(QVTXYGraphContainerView &graph, const QString &key,
                                                        const QVariant &dataPoint) = 0;
};
