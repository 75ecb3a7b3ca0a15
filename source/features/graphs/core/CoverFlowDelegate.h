#pragma once

#include "QVTCoverFlowControllerDelegate.h"
#include "QVTXYGraphContainerViewDataSource.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>

// A sample source for a cover flow and its graph: 300 entries "Title n" /
// "Subtitle n" whose amounts climb by 3.4 from -300 and drop to -1500 from
// entry 50 on, one day apart from two years ago. For trying the views out.
class CoverFlowDelegate : public QVTCoverFlowControllerDelegate, public QVTXYGraphContainerViewDataSource
{
public:
    // `now` is the moment entry 0 is two years before; invalid: the clock.
    explicit CoverFlowDelegate(const QDateTime &now = QDateTime());

    QList<QVariantMap> items;
    // The graph the sample feeds; not owned.
    QVTXYGraph *xyGraph = nullptr;
    // Loads the graph, as the sample does once it is wired up.
    void awakeFromNib();

    qsizetype numberOfCoverItemsForView(QVTCoverFlowController &coverFlow) override;
    QVariant objectValueForKey(const QString &key, qint64 index) override;
    // The cover flow tells every selection; the sample has nothing to do with it.
    void coverFlowFiew(QVTCoverFlowController &, qint64) override {}

    qsizetype numberOfDataSetsForXYGraphContainerView(QVTXYGraph &graph) override;
    QVariant dataSetObjectAtIndex(QVTXYGraph &graph, qsizetype index) override;
    qsizetype numberOfDataPointsForDataSetObject(QVTXYGraph &graph, const QVariant &dataSet) override;
    QVariant dataPointObjectAtIndex(QVTXYGraph &graph, qsizetype index, const QVariant &dataSet) override;
    QVariant objectValueForKeyOfDataSetObject(QVTXYGraph &graph, const QString &key, const QVariant &dataSet) override;
    QVariant objectValueForKeyOfDataPointObject(QVTXYGraph &graph, const QString &key, const QVariant &dataPoint) override;
};
