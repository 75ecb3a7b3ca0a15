// The XY graph without a window: its durations kept in the user defaults, and
// selection by click and by key over several data sets.
#include "QVTXYGraph.h"
#include "QVTXYGraphContainerViewDataSource.h"

#include "defaults/UserDefaults.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Data sets of the given values, x the index, labelled "Set n".
class Series final : public QVTXYGraphContainerViewDataSource
{
public:
    QList<QList<double>> sets;
    qsizetype numberOfDataSetsForXYGraphContainerView(QVTXYGraph &) override { return sets.size(); }
    QVariant dataSetObjectAtIndex(QVTXYGraph &, qsizetype index) override { return index; }
    qsizetype numberOfDataPointsForDataSetObject(QVTXYGraph &, const QVariant &set) override
    {
        return sets[set.toLongLong()].size();
    }
    QVariant dataPointObjectAtIndex(QVTXYGraph &, qsizetype index, const QVariant &set) override
    {
        return QVariantList{set, index};
    }
    QVariant objectValueForKeyOfDataSetObject(QVTXYGraph &, const QString &key, const QVariant &set) override
    {
        return key == QLatin1String("label") ? QVariant(QStringLiteral("Set %1").arg(set.toLongLong())) : QVariant();
    }
    QVariant objectValueForKeyOfDataPointObject(QVTXYGraph &, const QString &key, const QVariant &point) override
    {
        const QVariantList at = point.toList();
        if (key == QLatin1String("yValue"))
            return sets[at[0].toLongLong()][at[1].toLongLong()];
        return key == QLatin1String("xValue") ? at[1] : QVariant();
    }
};

void paint(QVTXYGraph &graph)
{
    QImage image(graph.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    graph.paint(painter);
}

} // namespace

TEST(XYGraphDurations, AreWrittenWhenMissingAndReadOtherwise)
{
    QTemporaryDir folder;
    mirvo::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    EXPECT_EQ(QVTXYGraph::layoutDuration(defaults), 0.5);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("layoutDuration")), 0.5) << "written";
    defaults.setDouble(2, QStringLiteral("layoutDuration"));
    EXPECT_EQ(QVTXYGraph::layoutDuration(defaults), 2);
    EXPECT_EQ(QVTXYGraph::flipAnimationDuration(defaults, true), 3) << "Shift, whatever is stored";
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("flipAnimationDuration")).isValid());
    EXPECT_EQ(QVTXYGraph::flipAnimationDuration(defaults, false), 1.0);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("flipAnimationDuration")), 1.0);
}

TEST(XYGraphSelection, ClicksHitNodesOrBarsAndKeysStepThroughTheDataSetsWrapping)
{
    Series source;
    source.sets = {{10, 20, 30}, {5, 15, 25}, {30, 10, 20}};
    QVTXYGraph graph;
    graph.setSize(QSizeF(640, 200));
    graph.setDelegate(&source);
    graph.reloadData();
    paint(graph);

    // A click on the middle node of the second data set selects it, with that node.
    const QVTGraphDataSet &second = *graph.mainLayerHelper().dataSets[1];
    ASSERT_EQ(second.nodeRects.size(), 3);
    graph.mouseDown(second.nodeRects[1].center());
    EXPECT_EQ(graph.selectedDataSetIndex(), 1);
    EXPECT_EQ(second.selectedBarIndex, 1);
    EXPECT_EQ(graph.subtitle, QStringLiteral("Set 1"));
    graph.mouseDown(QPointF(2, 2));
    EXPECT_EQ(graph.selectedDataSetIndex(), -1) << "a miss selects nothing";
    EXPECT_TRUE(graph.subtitle.isEmpty());

    // Right and down towards the first, wrapping to the last; left and up the other way.
    const struct
    {
        void (QVTXYGraph::*move)();
        qsizetype selected;
    } steps[] = {{&QVTXYGraph::moveRight, 2}, {&QVTXYGraph::moveDown, 1}, {&QVTXYGraph::moveRight, 0},
                 {&QVTXYGraph::moveRight, 2}, {&QVTXYGraph::moveLeft, 0}, {&QVTXYGraph::moveUp, 1}};
    for (const auto &step : steps) {
        (graph.*step.move)();
        EXPECT_EQ(graph.selectedDataSetIndex(), step.selected);
    }
    graph.select();
    EXPECT_EQ(graph.selectedDataSetIndex(), 2) << "Return selects the last";

    // Bars are hit in the main layer's coordinates.
    graph.setIsBarGraph(true);
    graph.reloadData();
    paint(graph);
    const QVTGraphDataSet &first = *graph.mainLayerHelper().dataSets[0];
    ASSERT_EQ(first.nodeRects.size(), 3);
    graph.mouseDown(first.nodeRects[2].center() + graph.mainLayerFrame().topLeft());
    EXPECT_EQ(graph.selectedDataSetIndex(), 0);
    EXPECT_EQ(first.selectedBarIndex, 2);

    // A line without nodes: any click selects the first data set.
    graph.setIsBarGraph(false);
    graph.dataSetsDrawNodes = false;
    graph.reloadData();
    paint(graph);
    graph.mouseDown(QPointF(600, 5));
    EXPECT_EQ(graph.selectedDataSetIndex(), 0);
}
