#include "HiLoCloseGraphTestSupport.h"

#include "QVTHiLoCloseGraphModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Ten prices on an axis of 0 to 100; the graph is 200 high and shows 400
// points from the left.
class HiLoCloseGraphModelTest : public ::testing::Test
{
protected:
    SimulatedGraphHost host{400, 200, QRectF(0, 0, 400, 200)};
    RecordingGraphDataSource source;
    RecordingGraphDelegate delegate;
    QVTHiLoCloseGraphModel graph{host};

    void SetUp() override
    {
        for (int i = 0; i < 10; ++i)
            source.points.append(QVTHiLoCloseDataPointMake(10 + i, 20 + i, 30 + i, 5 + i));
        source.setSectionLengths({3, 2, 5});
        graph.setDataSource(&source);
        graph.setDelegate(&delegate);
    }

    // Selects without telling the delegate, reloads and draws everything
    // that shows.
    void start(qint64 selected)
    {
        graph.setDelegate(nullptr);
        graph.setSelectedIndex(selected);
        graph.setDelegate(&delegate);
        graph.reloadData();
        paint();
    }
    QVTHiLoCloseGraphPaint paint() { return graph.paint(host.visible); }
};

TEST_F(HiLoCloseGraphModelTest, NewGraphAndReloads)
{
    EXPECT_EQ(graph.selectedIndex(), 1);
    EXPECT_EQ(graph.dynamicDataPointWidth(), QVTHiLoCloseGraphModel::DATA_POINT_WIDTH);
    EXPECT_TRUE(graph.frameNeedsLayout());
    EXPECT_EQ(graph.selectionBarOrigin(), QPointF(0, 0));

    source.minimum = 3;
    source.maximum = 47;
    graph.reloadData();
    // Maximum before minimum, then the points and bands in order.
    EXPECT_EQ(source.asked.mid(0, 4), QStringList({"max", "min", "count", "point 0"}));
    EXPECT_EQ(source.asked.mid(13), QStringList({"sections", "section 0", "section 1", "section 2"}));
    EXPECT_EQ(graph.dataPoints(), source.points);
    EXPECT_EQ(graph.sectionInfos(), source.sections);
    EXPECT_TRUE(graph.verticalAxis() == QVTFMathematicalAxis(3, 47, 5));
    EXPECT_EQ(host.rulerRedisplays, 1);
    EXPECT_TRUE(delegate.indexes.isEmpty()); // points found: the index stays

    // Drawing asks only for the count, once, and sizes the frame.
    source.asked.clear();
    paint();
    paint();
    EXPECT_EQ(source.asked, QStringList({"count"}));
    EXPECT_EQ(host.frameRect.width(), 100);
    EXPECT_FALSE(graph.frameNeedsLayout());
}

TEST_F(HiLoCloseGraphModelTest, ReloadWithoutPoints)
{
    start(4);
    source.points.clear();
    graph.reloadData();
    EXPECT_EQ(graph.selectedIndex(), -1);
    EXPECT_EQ(delegate.indexes, QList<qint64>({-1}));
    EXPECT_TRUE(graph.dataPoints().isEmpty());
    const QVTHiLoCloseGraphPaint drawn = paint();
    EXPECT_EQ(host.frameRect.width(), 100); // keeps the width it had
    EXPECT_TRUE(drawn.bars.isEmpty());
    EXPECT_FALSE(drawn.selectionBarOrigin);
    EXPECT_EQ(drawn.bands.size(), 3); // the bands still come from the data source

    // Already -1: the delegate hears nothing.
    graph.reloadData();
    EXPECT_EQ(delegate.indexes.size(), 1);
}

TEST_F(HiLoCloseGraphModelTest, OnePointIsTenPointsWide)
{
    source.points = {QVTHiLoCloseDataPointMake(1, 2, 3, 0.5)};
    source.setSectionLengths({1});
    start(0);
    EXPECT_EQ(host.frameRect.width(), 10);
    const QVTHiLoCloseGraphPaint drawn = paint();
    ASSERT_EQ(drawn.bars.size(), 1);
    EXPECT_EQ(drawn.bars.first().x, 2.5);
    EXPECT_TRUE(drawn.bars.first().selected);
}

TEST_F(HiLoCloseGraphModelTest, BarsAtTheirPricesAndOnlyWhereTheCloseIs)
{
    start(5);
    // Axis 0..100 (steps of 25); the plot is 200 - 15 high.
    QVTHiLoCloseGraphPaint drawn = paint();
    ASSERT_EQ(drawn.bars.size(), 10);
    const QVTHiLoCloseGraphBar &bar = drawn.bars.at(5);
    EXPECT_EQ(bar.x, 52.5);
    EXPECT_DOUBLE_EQ(bar.open, 185 * 0.15 + 0.5);
    EXPECT_DOUBLE_EQ(bar.close, 185 * 0.25 + 0.5);
    EXPECT_DOUBLE_EQ(bar.high, 185 * 0.35 + 0.5);
    EXPECT_DOUBLE_EQ(bar.low, 185 * 0.10 + 0.5);
    EXPECT_TRUE(bar.selected);
    EXPECT_FALSE(drawn.bars.at(4).selected);
    ASSERT_TRUE(drawn.selectionBarOrigin);
    EXPECT_EQ(*drawn.selectionBarOrigin, QPointF(52.5, 0));
    EXPECT_EQ(drawn.selectionBarTop, 200);

    // A strip above the closes but crossed by the bars draws none of them;
    // the selection bar still goes in and starts at the strip.
    drawn = graph.paint(QRectF(0, 60, 400, 100));
    EXPECT_TRUE(drawn.bars.isEmpty());
    ASSERT_TRUE(drawn.selectionBarOrigin);
    EXPECT_EQ(graph.selectionBarOrigin(), QPointF(52.5, 60));
    EXPECT_EQ(drawn.selectionBarTop, 160); // the strip's top, not its height

    // A narrow column draws the prices whose close x lies in it, left
    // edge included and right edge excluded.
    QList<qsizetype> indexes;
    for (const QVTHiLoCloseGraphBar &shown : graph.paint(QRectF(22.5, 0, 20, 200)).bars)
        indexes.append(shown.index);
    EXPECT_EQ(indexes, QList<qsizetype>({2, 3}));
}

TEST_F(HiLoCloseGraphModelTest, EverySecondBandIsShadedWhereItIsDrawn)
{
    start(0);
    struct Case
    {
        QRectF area;
        QList<bool> shaded;
    };
    // Bands: [2, 32), [32, 52), [52, 102).
    const Case cases[] = {
        {QRectF(0, 0, 400, 200), {false, true, false}},
        {QRectF(52, 0, 100, 200), {false, false, false}}, // only touches the second band's edge
        {QRectF(40, 0, 5, 200), {false, true, false}},
        {QRectF(40, 0, 0, 200), {false, false, false}},
    };
    for (const Case &c : cases) {
        QList<bool> shaded;
        for (const QVTHiLoCloseGraphBand &band : graph.paint(c.area).bands)
            shaded.append(band.shaded);
        EXPECT_EQ(shaded, c.shaded) << c.area.x() << " " << c.area.width();
    }
    const QList<QVTHiLoCloseGraphBand> bands = paint().bands;
    ASSERT_EQ(bands.size(), 3);
    EXPECT_EQ(bands.at(1).x, 32);
    EXPECT_EQ(bands.at(1).width, 20);
    EXPECT_EQ(bands.at(1).height, 200);
}

TEST_F(HiLoCloseGraphModelTest, ABandTitleNeedsTheRightEndOfItsBaseline)
{
    start(0);
    // Titles 12 wide: the third band's title runs from 71 to 83 at y 182.
    const auto width = [](const QString &) { return 12.0; };
    struct Case
    {
        QRectF area;
        bool drawn;
    };
    const Case cases[] = {
        {QRectF(0, 0, 400, 200), true},  {QRectF(80, 150, 10, 40), true}, {QRectF(60, 150, 20, 40), false},
        {QRectF(83, 150, 10, 40), true}, {QRectF(0, 0, 400, 182), false},
    };
    for (const Case &c : cases) {
        const QVTHiLoCloseGraphBand band = graph.paint(c.area, width).bands.at(2);
        EXPECT_EQ(band.titleOrigin, QPointF(71, 182));
        EXPECT_EQ(band.title, QStringLiteral("S2"));
        EXPECT_EQ(band.drawsTitle, c.drawn) << c.area.x() << " " << c.area.y();
    }

    // Bounded at 6 a character, only the titles that could reach the area
    // are measured, and they come out as before.
    QStringList measured;
    const auto counting = [&measured](const QString &title) {
        measured.append(title);
        return 12.0;
    };
    const QList<QVTHiLoCloseGraphBand> bands = graph.paint(QRectF(80, 150, 10, 40), counting, 6).bands;
    EXPECT_EQ(measured, QStringList({"S2"}));
    ASSERT_EQ(bands.size(), 1);
    EXPECT_EQ(bands.first().index, 2);
    EXPECT_TRUE(bands.first().drawsTitle);
    measured.clear();
    graph.paint(QRectF(0, 0, 400, 200), counting, 6);
    EXPECT_EQ(measured, QStringList({"S0", "S1", "S2"}));
}

TEST_F(HiLoCloseGraphModelTest, ARedrawLaysOutOnlyTheBandsNearIt)
{
    // 600 bands of 1 to 4 prices titled "S0" to "S599", 5 a character: a
    // title could reach 10 right of its band's centre.
    source.points.clear();
    QList<quint64> lengths;
    for (int i = 0; i < 600; ++i) {
        lengths.append(1 + quint64(i % 4));
        for (quint64 k = 0; k < lengths.last(); ++k)
            source.points.append(QVTHiLoCloseDataPointMake(1, 2, 3, 0));
    }
    source.setSectionLengths(lengths);
    start(0);
    const auto width = [](const QString &title) { return 5.0 * double(title.size()); };

    struct Case
    {
        QRectF area;
        QList<qsizetype> indexes;
    };
    // Bands of 10, 20, 30, 40 points repeat every 100 from x = 2.
    const Case cases[] = {
        {QRectF(2, 0, 10, 200), {0}},               // band 0 exactly
        {QRectF(12, 0, 1, 200), {0, 1}},            // 0's title could reach 17
        {QRectF(500, 0, 100, 200), {19, 20, 21, 22, 23}}, // 19 ends at 502
        {QRectF(14990, 0, 100, 200), {599}},
        {QRectF(20000, 0, 100, 200), {}},
    };
    for (const Case &c : cases) {
        const QList<QVTHiLoCloseGraphBand> all = graph.backgroundSectionsInRect(c.area, width, 5);
        const QList<QVTHiLoCloseGraphBand> near = graph.paint(c.area, width, 5).bands;
        QList<qsizetype> indexes;
        for (const QVTHiLoCloseGraphBand &band : near) {
            indexes.append(band.index);
            const QVTHiLoCloseGraphBand &same = all.at(band.index);
            EXPECT_EQ(band.x, same.x);
            EXPECT_EQ(band.shaded, same.shaded);
            EXPECT_EQ(band.drawsTitle, same.drawsTitle);
        }
        EXPECT_EQ(indexes, c.indexes) << c.area.x();
        // Nothing shaded or titled is left out.
        for (const QVTHiLoCloseGraphBand &band : all) {
            if (band.shaded || band.drawsTitle) {
                EXPECT_TRUE(indexes.contains(band.index)) << c.area.x() << " " << band.index;
            }
        }
    }
}

TEST_F(HiLoCloseGraphModelTest, ClicksMeasureFromTheSelectionBar)
{
    struct Case
    {
        double x;
        qint64 selected; // after the click
        bool beeps;
    };
    // The bar stands at 52.5; offsets truncate toward zero.
    const Case cases[] = {
        {20, 2, false}, {24, 3, false}, {43, 5, false}, {62.4, 5, false}, {62.5, 6, false}, {99, 9, false},
        {102.5, 5, true}, {-5, 0, false}, {-20, 5, true},
    };
    for (const Case &c : cases) {
        delegate.indexes.clear();
        host.beeps = 0;
        start(5);
        graph.mouseDown(QPointF(c.x, 100));
        EXPECT_EQ(graph.selectedIndex(), c.selected) << c.x;
        EXPECT_EQ(host.beeps, c.beeps ? 1 : 0) << c.x;
        EXPECT_EQ(delegate.indexes, c.selected == 5 ? QList<qint64>() : QList<qint64>({c.selected})) << c.x;
        EXPECT_GT(host.firstResponderRequests, 0);
    }
}

TEST_F(HiLoCloseGraphModelTest, ArrowKeysStopAtTheEnds)
{
    struct Case
    {
        qint64 from;
        void (QVTHiLoCloseGraphModel::*key)();
        qint64 to;
        bool beeps;
    };
    const Case cases[] = {
        {5, &QVTHiLoCloseGraphModel::moveRight, 6, false}, {5, &QVTHiLoCloseGraphModel::moveUp, 6, false},
        {5, &QVTHiLoCloseGraphModel::moveLeft, 4, false},  {5, &QVTHiLoCloseGraphModel::moveDown, 4, false},
        {9, &QVTHiLoCloseGraphModel::moveRight, 9, true},  {9, &QVTHiLoCloseGraphModel::moveUp, 9, true},
        {0, &QVTHiLoCloseGraphModel::moveLeft, 0, true},   {0, &QVTHiLoCloseGraphModel::moveDown, 0, true},
    };
    for (const Case &c : cases) {
        delegate.indexes.clear();
        host.beeps = 0;
        start(c.from);
        (graph.*c.key)();
        EXPECT_EQ(graph.selectedIndex(), c.to) << c.from;
        EXPECT_EQ(host.beeps, c.beeps ? 1 : 0) << c.from;
        EXPECT_EQ(delegate.indexes.size(), c.beeps ? 0 : 1) << c.from;
    }
}

TEST_F(HiLoCloseGraphModelTest, SelectingScrollsTheBarIntoView)
{
    for (int i = 10; i < 100; ++i)
        source.points.append(QVTHiLoCloseDataPointMake(1, 2, 3, 0));
    host.visible = QRectF(0, 0, 200, 200);
    start(5); // bar at 52.5

    graph.setSelectedIndex(5);
    EXPECT_TRUE(delegate.indexes.isEmpty());
    EXPECT_TRUE(host.scrolls.isEmpty());

    // Still more than 8 points inside the right edge: no scroll.
    graph.setSelectedIndex(18); // 52.5 + 130 = 182.5
    EXPECT_TRUE(host.scrolls.isEmpty());
    paint();
    graph.setSelectedIndex(20); // 182.5 + 20 = 202.5 > 192
    ASSERT_EQ(host.scrolls.size(), 1);
    EXPECT_EQ(host.scrolls.last(), QPointF(202.5 - 190, 0));
    EXPECT_EQ(host.visible.x(), 12.5);

    // Backward past the left margin: the bar one width in from the left.
    paint();
    graph.setSelectedIndex(2); // 202.5 - 180 = 22.5, not below 12.5 + 8
    EXPECT_EQ(host.scrolls.size(), 1);
    paint();
    graph.setSelectedIndex(1); // 22.5 - 10 = 12.5 < 20.5
    ASSERT_EQ(host.scrolls.size(), 2);
    EXPECT_EQ(host.scrolls.last(), QPointF(12.5 - 10, 0));
    EXPECT_EQ(host.visible.x(), 2.5);
    EXPECT_EQ(delegate.indexes, QList<qint64>({18, 20, 2, 1}));
}

TEST_F(HiLoCloseGraphModelTest, DragsFollowOnlyFromTheBar)
{
    struct Case
    {
        qint64 from;
        double start;
        QList<double> moves; // pointer x after the first dragged event
        qint64 to;
    };
    // The bar of 5 at 52.5, its grab rectangle [47.5, 57.5).
    const Case cases[] = {
        {5, 52, {27}, 3},            // 25 back: two points, 5 left over
        {5, 52, {50, 45, 37, 27}, 3}, // the same in steps
        {5, 48, {80}, 8},
        {5, 57.4, {57.4 - 9.9}, 5}, // less than a point
        {5, 58, {20}, 5},           // started away from the bar
        {5, 46, {100}, 5},
        {1, 12, {-40}, 1},          // too far for one step
        {1, 12, {2, -8, -18}, 0},   // as far as the first point
        {8, 82, {92, 102, 112}, 9},
    };
    for (const Case &c : cases) {
        start(c.from);
        graph.mouseDragged(QPointF(c.start, 100));
        for (double x : c.moves)
            graph.mouseDragged(QPointF(x, 100));
        graph.mouseUp();
        EXPECT_EQ(graph.selectedIndex(), c.to) << c.from << " from " << c.start;
    }
}

TEST_F(HiLoCloseGraphModelTest, RulerStepsInsetFifteenPoints)
{
    source.minimum = 12.5;
    source.maximum = 1080;
    start(0); // axis 0..1500 in steps of 500: the most steps below five
    const QList<QVTHiLoCloseGraphRulerTick> ticks = graph.rulerTicks(200, QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(ticks.size(), 4);
    const double ys[] = {15, 15 + 170.0 / 3, 15 + 340.0 / 3, 185};
    const char *labels[] = {"0.00", "500.00", "1,000.00", "1,500.00"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(ticks.at(i).y, ys[i]);
        EXPECT_EQ(ticks.at(i).label, QLatin1String(labels[i]));
    }
    EXPECT_EQ(QVTHiLoCloseGraphModel::rulerLabel(2.5, QLocale::c()), QStringLiteral("2.50"));
    EXPECT_EQ(QVTHiLoCloseGraphModel::rulerLabel(-1e-12, QLocale::c()), QStringLiteral("0.00"));
}

} // namespace
