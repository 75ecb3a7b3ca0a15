/*
 * Drives the draggable indicator of a line chart and the detail boxes beside it, without a window
 * or a painter. The fixture builds lines, a chart and a geometry of known width; tests then pass
 * positions or mouse points to the indicator and read its location, its boxes and the calls
 * recorded by the source. Placement of boxes is tested apart from the chart, by handing hand-made
 * boxes to the static layout functions. Most expected numbers follow from a plot 400 wide, a
 * distance of 10 from the indicator to a box and a gap of 5 between boxes.
 */
#include "ReportLineChartFixture.h"

#include "QVTReportLineChartGeometry.h"
#include "QVTReportLineChartIndicator.h"

#include <gtest/gtest.h>

namespace {

using Box = QVTReportLineChartViewDetailInfo;

// The base is constructed first, so chart and source are already joined when the constructor body
// adds the lines. The geometry sits in an optional because it is built from the chart and has to
// wait until those lines exist.
struct IndicatorFixture : FixtureLineChart
{
    std::optional<QVTReportLineChartGeometry> geometry;
    QVTReportLineChartIndicator indicator;

    // 365 points over a plot 400 wide: groups of 4.
    explicit IndicatorFixture(int points = 365, int lines = 2)
    {
        for (int line = 0; line < lines; ++line) {
            std::vector<double> values;
            for (int i = 0; i < points; ++i)
                values.push_back(20 + line * 10 + (i % 7));
            source.addLine(QStringLiteral("Account %1").arg(line), QColor(40 * line, 90, 200), values);
        }
        // The axis labels take their width from the view, so it is added here to leave exactly 400
        // for the plot.
        geometry.emplace(chart, QSizeF(400 + chart.yAxisLabelWidth(), 460));
    }
    QRectF body() const { return geometry->chartBodyFrame(); }
};

// Boxes as filled: 10 right of the indicator at x, their bottom 6 above
// the pointer's tip.
std::vector<Box> boxesAt(double x, const std::vector<double> &tips, double height = 40, double width = 80)
{
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < tips.size(); ++i) {
        Box box;
        box.line = i;
        box.location = QPointF(x, tips[i]);
        // With a tip at 150 and a height of 40 the box goes from 104 to 144. These are the wanted
        // places that the layout then corrects.
        box.frame = QRectF(x + 10, tips[i] - height - 6, width, height);
        boxes.push_back(box);
    }
    return boxes;
}

// The pointers lead into the caller's vector, so layout moves the caller's boxes. The vector must
// not grow or be destroyed while they are in use.
std::vector<Box *> pointers(std::vector<Box> &boxes)
{
    std::vector<Box *> all;
    for (Box &box : boxes)
        all.push_back(&box);
    return all;
}

TEST(ReportLineChartIndicatorTest, StartsAtTheInitialPointOnlyWhenTheSourceNamesOne)
{
    IndicatorFixture without;
    // -1 stands for an indicator that has no place yet, and without a place there are no boxes to
    // lay out.
    EXPECT_EQ(without.indicator.indicatorXLocation(without.chart, *without.geometry), -1);
    EXPECT_FALSE(without.indicator.layoutDetailsForIndicator(without.chart, *without.geometry));

    IndicatorFixture with;
    // 40 is a multiple of the group size 4, so the box reports 40 itself and not an earlier point.
    with.source.initialPoint = 40;
    EXPECT_DOUBLE_EQ(with.indicator.indicatorXLocation(with.chart, *with.geometry), with.body().left() + 40 * 400.0 / 365);
    EXPECT_TRUE(with.source.lastDetailPoints.isEmpty()); // placed without telling
    ASSERT_TRUE(with.indicator.layoutDetailsForIndicator(with.chart, *with.geometry));
    EXPECT_EQ(with.indicator.detailDisplayInfos().at(0).point, 40u);
}

TEST(ReportLineChartIndicatorTest, EachMoveReportsTheGroupsFirstPointOnce)
{
    IndicatorFixture f;
    // Point 9 is 9.86 from the left edge. Half a unit further still belongs to point 9, whose
    // group of 4 starts at 8.
    const double over9 = f.geometry->xLocationForPoint(9) + 0.5;
    EXPECT_TRUE(f.indicator.setIndicatorXLocation(f.chart, *f.geometry, over9));
    // The same place again is no move, so nothing is added to lastDetailPoints.
    EXPECT_FALSE(f.indicator.setIndicatorXLocation(f.chart, *f.geometry, over9));
    EXPECT_EQ(f.source.lastDetailPoints, QList<quint64>{8});
    ASSERT_TRUE(f.indicator.fillDetailInfosForXPoistion(f.chart, *f.geometry, over9));
    EXPECT_EQ(f.indicator.detailDisplayInfos().at(1).point, 8u);
    EXPECT_EQ(f.source.detailCounts.last(), 4u);

    // Past the right edge it stops there; pushing on is no move.
    EXPECT_TRUE(f.indicator.setIndicatorXLocation(f.chart, *f.geometry, f.body().right() + 50));
    EXPECT_EQ(f.indicator.indicatorXLocation(f.chart, *f.geometry), f.body().right());
    EXPECT_FALSE(f.indicator.setIndicatorXLocation(f.chart, *f.geometry, f.body().right() + 80));
    EXPECT_TRUE(f.indicator.setIndicatorXLocation(f.chart, *f.geometry, f.body().left() - 50));
    EXPECT_EQ(f.indicator.indicatorXLocation(f.chart, *f.geometry), f.body().left());
    // One entry for each real move. The right edge is point 365, which rounds down to 364, and the
    // left edge is point 0.
    EXPECT_EQ(f.source.lastDetailPoints, (QList<quint64>{8, 364, 0}));
}

TEST(ReportLineChartIndicatorTest, AtTheRightEdgeTheBoxesTakeTheLastValue)
{
    IndicatorFixture f(400); // 400 points, groups of 4: the right edge is point 400
    // 400 divides by 4, so the right edge is not rounded down and names a point one past the last,
    // 399. With 365 points this case does not arise.
    ASSERT_EQ(f.geometry->pointForXLocation(f.body().right()), 400u);
    ASSERT_TRUE(f.indicator.fillDetailInfosForXPoistion(f.chart, *f.geometry, f.body().right()));
    const Box &box = f.indicator.detailDisplayInfos().at(0);
    EXPECT_EQ(box.point, 400u);
    // No points are left from 400 on, so the source is asked for details of 0 points.
    EXPECT_EQ(f.source.detailCounts.last(), 0u);
    // With nothing at point 400 the value is taken from point 399. 399 is 57 * 7, so the remainder
    // is 0 and the value is 20.
    EXPECT_EQ(box.location.y(), f.geometry->yForValue(20 + 399 % 7));
    // Every box as wide as the widest, ending 6 above its tip.
    EXPECT_EQ(f.indicator.detailDisplayInfos().at(1).frame.width(), box.frame.width());
    EXPECT_DOUBLE_EQ(box.frame.bottom(), box.location.y() - 6);
}

TEST(ReportLineChartIndicatorTest, TitleBoxStaysWithinThePlot)
{
    IndicatorFixture f;
    const QRectF body = f.body();
    // The box is 60 wide and would be centred on the indicator, but at the left edge that would
    // put half of it outside, so it starts at the edge.
    EXPECT_EQ(QVTReportLineChartIndicator::indicatorTitleFrameForXLocation(*f.geometry, body.left()),
              QRectF(body.left(), body.bottom() + 5, 60, 20));
    // Here the box ends 1 short of the right edge: 60 wide, starting 61 before it.
    EXPECT_EQ(QVTReportLineChartIndicator::indicatorTitleFrameForXLocation(*f.geometry, body.right()).left(),
              body.right() - 61);
    EXPECT_EQ(QVTReportLineChartIndicator::indicatorTitleFrameForXLocation(*f.geometry, body.center().x()).left(),
              body.center().x() - 30);
}

TEST(ReportLineChartIndicatorTest, StacksOneColumnJustAboveTheTipsWithoutOverlap)
{
    const QRectF plot(50, 20, 400, 300);
    // The wanted tops are 104, 114 and 254. The first box ends at 144, so the second moves from
    // 114 to 149 and ends at 189, which leaves the third where it wants to be.
    std::vector<Box> boxes = boxesAt(100, {150, 160, 300});
    QVTReportLineChartIndicator::positionDetailDisplayInfos(pointers(boxes), plot);
    EXPECT_EQ(boxes[0].frame.topLeft(), QPointF(110, 104)); // wanted place
    EXPECT_EQ(boxes[1].frame.top(), 149);                   // pushed below the first, 5 apart
    EXPECT_EQ(boxes[2].frame.top(), 254);                   // wanted place
    for (const Box &box : boxes)
        EXPECT_EQ(box.frame.left(), 110);

    // Near the plot's bottom they keep 5 above it.
    std::vector<Box> low = boxesAt(100, {330, 335});
    QVTReportLineChartIndicator::positionDetailDisplayInfos(pointers(low), plot);
    // The plot ends at 320, so the last box ends at 315 and starts at 275. The one above has to
    // give way in turn and ends at 270.
    EXPECT_EQ(low[1].frame.bottom(), plot.bottom() - 5);
    EXPECT_EQ(low[0].frame.bottom(), low[1].frame.top() - 5);
}

TEST(ReportLineChartIndicatorTest, GoesLeftWhenTheRightSideIsTooNarrow)
{
    const QRectF plot(50, 20, 400, 300);
    // A box on the right would run from 380 to 460, past the plot's right edge at 450.
    std::vector<Box> boxes = boxesAt(370, {150, 250});
    QVTReportLineChartIndicator::positionDetailDisplayInfos(pointers(boxes), plot);
    for (const Box &box : boxes)
        EXPECT_EQ(box.frame.left(), 370 - 10 - 80);
}

TEST(ReportLineChartIndicatorTest, TooManyBoxesSplitOddLinesIntoASecondColumn)
{
    const QRectF plot(50, 20, 400, 300);
    // Room on both sides: odd lines go left of the indicator.
    std::vector<Box> boxes = boxesAt(250, {60, 90, 120, 150, 180, 210, 240, 270});
    QVTReportLineChartIndicator::positionDetailDisplayInfos(pointers(boxes), plot);
    for (const Box &box : boxes) {
        EXPECT_EQ(box.frame.left(), box.line % 2 ? 250 - 10 - 80 : 260) << box.line;
        EXPECT_GE(box.frame.top(), plot.top());
        EXPECT_LE(box.frame.bottom(), plot.bottom());
    }
    // Each column on its own: 5 apart, never overlapping.
    for (std::size_t i = 2; i < boxes.size(); ++i)
        EXPECT_GE(boxes[i].frame.top(), boxes[i - 2].frame.bottom() + 5) << i;

    // No room on the left: the even lines make a second column further right.
    std::vector<Box> right = boxesAt(60, {60, 90, 120, 150, 180, 210, 240, 270});
    QVTReportLineChartIndicator::positionDetailDisplayInfos(pointers(right), plot);
    for (const Box &box : right)
        EXPECT_EQ(box.frame.left(), box.line % 2 ? 70 : 70 + 80 + 10) << box.line;

    // No room on the right: both columns on the left.
    std::vector<Box> left = boxesAt(430, {60, 90, 120, 150, 180, 210, 240, 270});
    QVTReportLineChartIndicator::positionDetailDisplayInfos(pointers(left), plot);
    for (const Box &box : left)
        EXPECT_EQ(box.frame.left(), box.line % 2 ? 430 - 10 - 80 - 90 : 430 - 10 - 80) << box.line;
}

TEST(ReportLineChartIndicatorTest, AColumnTallerThanThePlotSpreadsWithEvenOverlap)
{
    const QRectF plot(50, 20, 400, 300);
    std::vector<Box> boxes = boxesAt(100, {100, 100, 100, 100, 100}, 76);
    std::vector<Box *> column = pointers(boxes);
    // Five boxes of 76 and 4 gaps of 5 come to 400, which is 100 more than the plot's height.
    // Spread over the 4 steps, each one shrinks by 25, from 81 to 56.
    QVTReportLineChartIndicator::verticallyLayoutDetialDisplayInfos(column, plot, 400);
    // The tops are 20, 76, 132, 188 and 244, so the last box ends at 320, exactly the plot's
    // bottom.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_DOUBLE_EQ(boxes[i].frame.top(), 20 + double(i) * (76 + 5 - 25)) << i;
}

TEST(ReportLineChartIndicatorTest, AClickNeedsPressAndReleaseOnTheSameBox)
{
    IndicatorFixture f;
    f.source.takesClicks = true;
    f.source.initialPoint = 100;
    // The boxes have to be laid out first, since the hit test below works on their frames.
    ASSERT_TRUE(f.indicator.layoutDetailsForIndicator(f.chart, *f.geometry));
    const QPointF onBox = f.indicator.detailDisplayInfos().at(1).frame.center();
    // Near the lower left corner, away from the indicator, which stands about 110 from the left
    // edge, and from the boxes beside it.
    const QPointF off(f.body().left() + 2, f.body().bottom() - 2);
    ASSERT_EQ(f.indicator.detailsInfoForPoint(onBox), 1);

    EXPECT_TRUE(f.indicator.mouseDown(f.chart, *f.geometry, onBox));
    EXPECT_EQ(f.indicator.hilightedDetails(), 1);
    // Leaving the box drops the highlight but not the press, so coming back lights it again and
    // the release still counts.
    EXPECT_TRUE(f.indicator.mouseDragged(f.chart, *f.geometry, off));
    EXPECT_EQ(f.indicator.hilightedDetails(), QVTReportLineChartIndicator::kNoBox);
    EXPECT_TRUE(f.indicator.mouseDragged(f.chart, *f.geometry, onBox));
    EXPECT_EQ(f.indicator.hilightedDetails(), 1);
    f.indicator.mouseUp(f.chart, onBox, nullptr);
    ASSERT_EQ(f.source.clicks.size(), 1);
    EXPECT_EQ(f.source.clicks[0].line, 1u);
    EXPECT_EQ(f.source.clicks[0].point, 100u);

    // A press on the box released elsewhere gives no click, so the count stays at 1.
    f.indicator.mouseDown(f.chart, *f.geometry, onBox);
    f.indicator.mouseUp(f.chart, off, nullptr);
    EXPECT_EQ(f.source.clicks.size(), 1);

    // A source without clicks: no highlight, no click.
    f.source.takesClicks = false;
    EXPECT_FALSE(f.indicator.mouseDown(f.chart, *f.geometry, onBox));
    f.indicator.mouseUp(f.chart, onBox, nullptr);
    EXPECT_EQ(f.source.clicks.size(), 1);
}

TEST(ReportLineChartIndicatorTest, PressOnTheIndicatorDragsIt)
{
    IndicatorFixture f;
    f.source.initialPoint = 100;
    // Asking for the location also puts the indicator at the initial point, which the source is
    // not told about.
    const double x = f.indicator.indicatorXLocation(f.chart, *f.geometry);
    EXPECT_TRUE(f.indicator.wantsResizeCursorAt(f.chart, *f.geometry, QPointF(x + 1, f.body().center().y())));
    f.indicator.mouseDown(f.chart, *f.geometry, QPointF(x + 1, f.body().center().y()));
    ASSERT_TRUE(f.indicator.isDragingIndicator());
    // The height 0 lies above the plot: once the drag has begun, only the horizontal position
    // matters.
    EXPECT_TRUE(f.indicator.mouseDragged(f.chart, *f.geometry, QPointF(x + 40, 0)));
    // The indicator goes to the pointer itself. The 1 by which the press missed it is not kept as
    // an offset.
    EXPECT_EQ(f.indicator.indicatorXLocation(f.chart, *f.geometry), x + 40);
    f.indicator.mouseUp(f.chart, QPointF(x + 40, 0), nullptr);
    // A press away from it moves nothing.
    f.indicator.mouseDown(f.chart, *f.geometry, QPointF(x + 100, f.body().center().y()));
    EXPECT_FALSE(f.indicator.mouseDragged(f.chart, *f.geometry, QPointF(x + 150, 0)));
    // Only the drag was told. The initial placement and the press away from the indicator added
    // nothing.
    EXPECT_EQ(f.source.lastDetailPoints.size(), 1);
}

} // namespace
