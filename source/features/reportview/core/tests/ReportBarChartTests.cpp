/*
 * Takes the bar chart from layout through geometry and pointer handling to painted pixels, without
 * a window. A fixture source supplies values and axis range to the chart, and a geometry computed
 * from the chart and a size yields the frames. Hover and painter both work from that geometry, so
 * what is hit and what is drawn follow the same frames. The source also records axis requests and
 * clicks, which lets the tests see what the chart asked for and sent back.
 */
#include "QVTReportBarChart.h"
#include "QVTReportBarChartGeometry.h"
#include "QVTReportBarChartHover.h"
#include "QVTReportBarChartLayoutInfo.h"
#include "QVTReportBarChartPainter.h"
#include "QVTReportNotFound.h"
#include "ReportChartFixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Keeps a chart together with its data source. The chart refers to the source member by address,
// so the two have to stay in the same object.
struct Chart
{
    explicit Chart(BarChartFixture fixture) : source(std::move(fixture)) { chart.setDataSource(&source); }

    // Declared before the chart so that it is built first and destroyed last.
    BarChartFixture source;
    QVTReportBarChart chart{QStringLiteral("bar_chart")};
};

// The width at which the body of the chart is exactly `bodyWidth` wide.
qreal widthForBody(QVTReportBarChart &chart, qreal bodyWidth)
{
    // The labels' width is measured in a throwaway geometry and added to the wanted body width.
    // This relies on that width being the same at the final size, which the tests confirm by
    // checking the body or slot width.
    return QVTReportBarChartGeometry(chart, {400, 200}).yAxisLabelWidth() + bodyWidth;
}

TEST(ReportBarChartLayoutTest, IsOnePieceTwoHundredHighOnlyWhenTheOfferAndSlopReachIt)
{
    Chart bars(BarChartFixture({{1, 2}}, 0, 3));
    // The offer of 150 and a slop of 49 make 199, one short of the fixed height of 200, so no
    // piece is made and the data stays waiting. One more point of slop is enough.
    EXPECT_EQ(bars.chart.layoutInfoForSize({500, 150}, 49), nullptr);
    EXPECT_TRUE(bars.chart.hasUnlaydoutData());

    const auto piece = bars.chart.layoutInfoForSize({500, 150}, 50);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->size(), QSizeF(500, 200));
    // A taller offer does not stretch the chart, and asking again after it has been laid out still
    // gives a piece.
    EXPECT_EQ(bars.chart.layoutInfoForSize({500, 700}, 0)->size(), QSizeF(500, 200));
    EXPECT_FALSE(bars.chart.hasUnlaydoutData());

    // A page given back lays the chart out again.
    piece->setReportObject(&bars.chart);
    // The piece reaches the chart through the report object set just before, so that has to happen
    // first.
    piece->removeFromLayout();
    EXPECT_TRUE(bars.chart.hasUnlaydoutData());
}

TEST(ReportBarChartLayoutTest, InvalidatingAsksForANewAxis)
{
    Chart bars(BarChartFixture({{1}}, 0, 10));
    bars.chart.axis();
    bars.chart.axis();
    // The chart keeps its axis after the first call and does not ask the source again until the
    // layout is invalidated.
    EXPECT_EQ(bars.source.axisRequests, 1);
    bars.chart.invalidateLayout();
    EXPECT_TRUE(bars.chart.hasUnlaydoutData());
    bars.chart.axis();
    EXPECT_EQ(bars.source.axisRequests, 2);
}

TEST(ReportBarChartGeometryTest, OneGroupTakesTheMiddleThirdOfTheBody)
{
    Chart bars(BarChartFixture({{10}}, 0, 10));
    const QVTReportBarChartGeometry geometry(bars.chart, {widthForBody(bars.chart, 300), 200});
    const QRectF body = geometry.chartBodyFrame();
    EXPECT_EQ(body.width(), 300);
    // A gap stands before, between and after the bars, all as wide as a bar, so n groups need 2n +
    // 1 slots. One group makes three slots of 100 out of 300.
    EXPECT_EQ(geometry.slotWidth(), 100);
    const QRectF bar = geometry.barFrameForGroup(0, 0);
    // The left edge is rounded down to a whole point, since the label width before the body need
    // not be whole.
    EXPECT_EQ(bar.left(), std::floor(body.x() + 100));
    EXPECT_EQ(bar.width(), 100);
    // The body lies under the title and leaves 50 points for the group
    // labels above the legend.
    EXPECT_EQ(body.y(), geometry.titleHeight());
    EXPECT_EQ(body.height(), 200 - geometry.titleHeight() - geometry.legendHeight() - 50);
    EXPECT_GT(geometry.legendHeight(), 0);
}

TEST(ReportBarChartGeometryTest, StacksPositiveValuesUpAndNegativeValuesDownFromZero)
{
    // The items 5 and 2 stack from 0 to 5 and from 5 to 7, while -3 hangs from 0 down to -3. The
    // net value is 5 - 3 + 2 = 4.
    Chart bars(BarChartFixture({{5, -3, 2}}, -5, 10));
    const QVTReportBarChartGeometry geometry(bars.chart, {400, 300});
    const QRectF body = geometry.chartBodyFrame();
    const QVTReportAxis &axis = geometry.axis();
    // The heights below depend on these ends, so the test stops if the axis was rounded to others.
    ASSERT_EQ(axis.axisMin(), -5);
    ASSERT_EQ(axis.axisMax(), 10);
    // Coordinates grow downwards, so a value's share of the height is taken off the bottom. On
    // this axis zero sits a third of the way up, 5 of 15.
    const auto yOf = [&](double value) {
        return body.bottom() - std::floor(body.height() * axis.scaledValue(value));
    };
    const QRectF first = geometry.barFrameForGroup(0, 0);
    const QRectF below = geometry.barFrameForGroup(0, 1);
    const QRectF stacked = geometry.barFrameForGroup(0, 2);
    // Segment edges may differ by a point from rounding, so they are compared with a tolerance,
    // while the net line has to match exactly.
    EXPECT_NEAR(first.bottom(), yOf(0), 1);
    EXPECT_NEAR(first.top(), yOf(5), 1);
    EXPECT_NEAR(below.top(), yOf(0), 1);
    EXPECT_NEAR(below.bottom(), yOf(-3), 1);
    EXPECT_NEAR(stacked.bottom(), first.top(), 1);
    EXPECT_NEAR(stacked.top(), yOf(7), 1);
    EXPECT_EQ(geometry.netValueY(0), yOf(4));
    EXPECT_EQ(geometry.segmentFrames(0).size(), 3u);
}

TEST(ReportBarChartGeometryTest, AZeroValueHasNoSegmentAndIsNeverHit)
{
    Chart bars(BarChartFixture({{4, 0}}, 0, 4));
    const QVTReportBarChartGeometry geometry(bars.chart, {400, 300});
    EXPECT_TRUE(geometry.barFrameForGroup(0, 1).isEmpty());
    const QRectF first = geometry.barFrameForGroup(0, 0);
    // Just above the bottom of the bar, where a zero item would stack.
    const QPointF point(first.center().x(), first.top() + 1);
    // One point below the bar's top edge still belongs to item 0, and one point above it there is
    // no item. The zero item, which would stack at that edge, is never returned.
    EXPECT_EQ(geometry.itemIndexForPoint(point, 0), 0u);
    EXPECT_EQ(geometry.itemIndexForPoint(QPointF(first.center().x(), first.top() - 1), 0), QVTReportNotFound);
}

TEST(ReportBarChartGeometryTest, AValueThatIsNotANumberCountsAsZero)
{
    Chart bars(BarChartFixture({{std::nan(""), 3}}, 0, 3));
    const QVTReportBarChartGeometry geometry(bars.chart, {400, 300});
    EXPECT_TRUE(geometry.barFrameForGroup(0, 0).isEmpty());
    const QRectF second = geometry.barFrameForGroup(0, 1);
    // The first item adds no height, so the second starts at zero, which is the bottom of the body
    // on this axis. The net value is then 0 + 3, the top of the second item.
    EXPECT_EQ(second.bottom(), geometry.chartBodyFrame().bottom());
    EXPECT_EQ(geometry.netValueY(0), second.top());
}

TEST(ReportBarChartGeometryTest, FindsBarsOnlyOverTheirOwnColumns)
{
    // Three groups in a body 700 wide: slots of 100, bars at 100, 300, 500.
    Chart bars(BarChartFixture({{1}, {2}, {3}}, 0, 3));
    const QVTReportBarChartGeometry geometry(bars.chart, {widthForBody(bars.chart, 700), 300});
    const QRectF body = geometry.chartBodyFrame();
    ASSERT_EQ(geometry.slotWidth(), 100);
    const qreal y = body.center().y();
    struct Probe
    {
        qreal x;
        quint64 group;
    };
    // Bar n covers 100 + 200n to 200 + 200n from the body's left edge, both ends included: 550 and
    // 600 fall in group 2, 250 in the gap between groups 0 and 1.
    const Probe probes[] = {
        {0, QVTReportNotFound},    // the body's left edge, where the division gives -1
        {50, QVTReportNotFound},   // the gap before the first bar
        {100, 0},                  // a bar's edges belong to it
        {150, 0},   {200, 0},  {250, QVTReportNotFound}, {300, 1}, {550, 2}, {600, 2},
        {650, QVTReportNotFound},  // the gap after the last bar, where it gives the group count
        {699.5, QVTReportNotFound},
    };
    for (const Probe &probe : probes)
        EXPECT_EQ(geometry.groupIndexForPoint({body.x() + probe.x, y}), probe.group) << "at " << probe.x;
    EXPECT_EQ(geometry.groupIndexForPoint({body.x() + 150, body.top() - 1}), QVTReportNotFound);
    // Unlike a bar's side edges, the bottom edge of the body is already outside.
    EXPECT_EQ(geometry.groupIndexForPoint({body.x() + 150, body.bottom()}), QVTReportNotFound);
}

TEST(ReportBarChartGeometryTest, WritesValueLabelsWithPercentGUnlessTheSourceLabelsThem)
{
    Chart bars(BarChartFixture({{2500000}}, 0, 5000000, 3));
    const QVTReportBarChartGeometry plain(bars.chart, {400, 300});
    ASSERT_EQ(plain.axis().stepSize(), 2500000);
    // The %g form keeps six significant digits and turns to an exponent from a million upwards, so
    // 2500000 becomes 2.5e+06 while 1000 below stays as it is.
    EXPECT_EQ(plain.stepLabelTexts(), (std::vector<QString>{"0", "2.5e+06", "5e+06"}));

    Chart thousands(BarChartFixture({{1000}}, 0, 2000, 3));
    EXPECT_EQ(QVTReportBarChartGeometry(thousands.chart, {400, 300}).stepLabelTexts(),
              (std::vector<QString>{"0", "1000", "2000"}));

    bars.source.labelsSteps = true;
    // The chart holds on to what it got from the source, as the axis test shows, so a change in
    // the source is followed by invalidating the layout before a new geometry is made.
    bars.chart.invalidateLayout();
    EXPECT_EQ(QVTReportBarChartGeometry(bars.chart, {400, 300}).stepLabelTexts(),
              (std::vector<QString>{"step 0", "step 1", "step 2"}));
}

TEST(ReportBarChartGeometryTest, WithoutALegendTheBodyReachesFiftyPointsAboveTheBottom)
{
    Chart bars(BarChartFixture({{1, 2}}, 0, 3));
    bars.chart.setHasLegend(false);
    const QVTReportBarChartGeometry geometry(bars.chart, {400, 200});
    EXPECT_FALSE(geometry.legend());
    // With no legend only the 50 points for the group labels come off the height of 200.
    EXPECT_EQ(geometry.chartBodyFrame().bottom(), 150);
}

TEST(ReportBarChartGeometryTest, APlotWithoutRoomOrRangeDrawsAndHitsNothing)
{
    struct Case
    {
        const char *what;
        double axisMin, axisMax;
        QSizeF bounds;
    };
    // At a height of 60 the group labels take 50 and leave 10 for title and legend, at a width of
    // 1 the value labels leave no body, and an axis of no number has neither length nor steps.
    const Case cases[] = {
        {"no height", 0, 10, {400, 60}},
        {"no width", 0, 10, {1, 300}},
        {"axis of no number", std::nan(""), std::nan(""), {400, 300}},
    };
    for (const Case &c : cases) {
        Chart bars(BarChartFixture({{4, -2}, {3, 1}}, c.axisMin, c.axisMax));
        const QVTReportBarChartGeometry geometry(bars.chart, c.bounds);
        EXPECT_FALSE(geometry.hasPlot()) << c.what;
        EXPECT_TRUE(geometry.gridLines().empty()) << c.what;
        EXPECT_TRUE(geometry.barFrameForGroup(0, 0).isEmpty()) << c.what;
        EXPECT_EQ(geometry.groupIndexForPoint(geometry.chartBodyFrame().center()), QVTReportNotFound) << c.what;
        // Even without a plot the net line's position has to be a finite number, since it would be
        // of no use as a coordinate otherwise.
        EXPECT_TRUE(std::isfinite(geometry.netValueY(0))) << c.what;
        QImage image(c.bounds.toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Nothing is compared afterwards; the call only has to return. It is given a selected item
        // so that drawing with a selection is tried without a plot too.
        drawReportBarChart(painter, geometry, {0, 0, QVTReportBarChartSelection::Segment});
    }
}

TEST(ReportBarChartHoverTest, ASourceWithoutClicksLightsNothing)
{
    Chart bars(BarChartFixture({{4}}, 0, 4));
    const QVTReportBarChartGeometry geometry(bars.chart, {400, 300});
    QVTReportBarChartHover hover;
    const QPointF onBar = geometry.barFrameForGroup(0, 0).center();
    // The result tells whether the selection changed. This source takes no clicks, so even a
    // pointer right on a bar changes nothing.
    EXPECT_FALSE(hover.mouseMoved(bars.chart, geometry, onBar));
    EXPECT_FALSE(hover.showsPointingHand());
    EXPECT_EQ(hover.selection().type, QVTReportBarChartSelection::None);
    EXPECT_FALSE(hover.mouseUp(bars.chart, geometry, onBar, nullptr));
    EXPECT_TRUE(bars.source.clicks.empty());
}

TEST(ReportBarChartHoverTest, OutlinesTheSegmentUnderThePointerAndSendsItsClickWithTheView)
{
    Chart bars(BarChartFixture({{4, 2}, {3, 3}}, 0, 6));
    bars.source.takesClicks = true;
    const QVTReportBarChartGeometry geometry(bars.chart, {400, 300});
    QVTReportBarChartHover hover;
    const QPointF onSecondItem = geometry.barFrameForGroup(1, 1).center();

    EXPECT_TRUE(hover.mouseMoved(bars.chart, geometry, onSecondItem));
    EXPECT_TRUE(hover.showsPointingHand());
    EXPECT_EQ(hover.selection(), (QVTReportBarChartSelection{1, 1, QVTReportBarChartSelection::Segment}));
    // One point further the pointer is still on the same item, so no change is reported.
    EXPECT_FALSE(hover.mouseMoved(bars.chart, geometry, onSecondItem + QPointF(1, 0)));

    QObject view;
    // True means the click went to the source, which gets group, item and the view exactly as
    // passed in.
    EXPECT_TRUE(hover.mouseUp(bars.chart, geometry, onSecondItem, &view));
    ASSERT_EQ(bars.source.clicks.size(), 1u);
    EXPECT_EQ(bars.source.clicks[0].group, 1u);
    EXPECT_EQ(bars.source.clicks[0].item, 1u);
    EXPECT_EQ(bars.source.clicks[0].view, &view);

    // Over the bar's column above its segments: no item, so nothing reacts.
    const QPointF aboveBar(onSecondItem.x(), geometry.chartBodyFrame().top() + 1);
    // Leaving the segment counts as a change because the old selection is dropped, although
    // nothing new is selected.
    EXPECT_TRUE(hover.mouseMoved(bars.chart, geometry, aboveBar));
    EXPECT_FALSE(hover.showsPointingHand());
    EXPECT_EQ(hover.selection(), QVTReportBarChartSelection());
    EXPECT_FALSE(hover.mouseUp(bars.chart, geometry, aboveBar, &view));
    EXPECT_EQ(bars.source.clicks.size(), 1u);
}

TEST(ReportBarChartHoverTest, TheSourceChoosesHowMuchLightsUp)
{
    Chart bars(BarChartFixture({{4, 2}, {3, 3}}, 0, 6));
    bars.source.takesClicks = true;
    // The whole bar, also over its column off the segments.
    bars.source.selectionType = [](quint64, quint64) { return int(QVTReportBarChartSelection::Bar); };
    const QVTReportBarChartGeometry geometry(bars.chart, {400, 300});
    QVTReportBarChartHover hover;
    const QPointF aboveBar(geometry.barFrameForGroup(0, 0).center().x(), geometry.chartBodyFrame().top() + 1);
    EXPECT_TRUE(hover.mouseMoved(bars.chart, geometry, aboveBar));
    // The selection lists the item first and then the group, the reverse of barFrameForGroup. A
    // whole bar has no item, so that place holds QVTReportNotFound.
    EXPECT_EQ(hover.selection(),
              (QVTReportBarChartSelection{QVTReportNotFound, 0, QVTReportBarChartSelection::Bar}));
    EXPECT_TRUE(hover.showsPointingHand());
    // Reports a change because there was a selection to take away.
    EXPECT_TRUE(hover.mouseExited(bars.chart));
    EXPECT_FALSE(hover.showsPointingHand());
    EXPECT_EQ(hover.selection(), QVTReportBarChartSelection());
}

// Rounds to the nearest pixel, so a position close to an edge may land on its neighbour.
QColor pixel(const QImage &image, QPointF at)
{
    return image.pixelColor(at.toPoint());
}

TEST(ReportBarChartDrawingTest, FillsSegmentsDrawsTheNetLineAndOutlinesTheSelection)
{
    Chart bars(BarChartFixture({{5, -3, 2}, {4, 1, 0}}, -5, 10));
    const QVTReportBarChartGeometry geometry(bars.chart, {400, 300});
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the pixels are read.
        QPainter painter(&image);
        drawReportBarChart(painter, geometry, {1, 0, QVTReportBarChartSelection::Segment});
    }
    for (quint64 item = 0; item < 3; ++item) {
        const QRectF segment = geometry.barFrameForGroup(0, item);
        EXPECT_EQ(pixel(image, segment.center() + QPointF(0, 2)), BarChartFixture::color(item)) << item;
    }
    // The net line of group 1 crosses its bar, black.
    const QRectF bar1 = geometry.barFrameForGroup(1, 0);
    // Group 1 adds up to 4 + 1 + 0 = 5, so its line lies at the top of its stack.
    EXPECT_EQ(pixel(image, {bar1.center().x(), geometry.netValueY(1)}), QColor(Qt::black));
    // The outline of item 1 in group 0 runs along its left edge; item 1 of
    // group 1 is not outlined.
    const QRectF selected = geometry.barFrameForGroup(0, 1);
    // A dark gray is enough for the outline; it need not be pure black.
    EXPECT_LT(qGray(pixel(image, {selected.left(), selected.center().y()}).rgb()), 60);
    const QRectF other = geometry.barFrameForGroup(1, 1);
    // One point inside the left edge the plain fill shows, so selecting item 1 in one group does
    // not mark the same item in another.
    EXPECT_EQ(pixel(image, {other.left() + 1, other.center().y()}), BarChartFixture::color(1));
}

} // namespace
