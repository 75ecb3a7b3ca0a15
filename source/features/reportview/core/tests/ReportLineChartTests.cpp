/*
 * Checks a line chart from its layout to its pixels: the height it asks for, how points are
 * grouped and mapped to x positions, how a group becomes one value, and what the painter draws.
 * Each test fills the fixture's source, builds a geometry for a plot of chosen width and compares
 * the results with numbers worked out from that width. The source has to be filled before the
 * geometry is made. The drawing tests paint into an image and look at single pixels, so their line
 * colours are chosen to stand out from the rest of the chart.
 */
#include "ReportLineChartFixture.h"

#include "QVTReportHorizontalAxisLabelPrimitive.h"
#include "QVTReportLineChartGeometry.h"
#include "QVTReportLineChartPainter.h"
#include "QVTWrappedAttributedString.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// Values climb from 10 to 59 and start again, so with the low and high that addLine puts around
// them they stay within 9 to 60, inside the fixture's axis of 0 to 100.
std::vector<double> ramp(int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(10 + (i % 50));
    return values;
}

// A view wide enough that the plot is exactly `plotWidth` wide.
QVTReportLineChartGeometry geometryWithPlotWidth(FixtureLineChart &fixture, double plotWidth, double height = 420)
{
    return QVTReportLineChartGeometry(fixture.chart, QSizeF(plotWidth + fixture.chart.yAxisLabelWidth(), height));
}

TEST(ReportLineChartTest, NeedsThreeHundredPointsPlusLegendAndLabelsOnOnePage)
{
    FixtureLineChart fixture;
    fixture.source.addLine(QStringLiteral("Checking"), Qt::blue, ramp(30));
    fixture.source.addLine(QStringLiteral("Savings"), Qt::red, ramp(30));
    fixture.source.labelPoints = {0, 10, 20};
    QVTReportLineChart &chart = fixture.chart;

    // A height of 10000 cannot be the limit, so this call lets the legend and labels be laid out
    // for a width of 500 before their heights are read.
    ASSERT_TRUE(chart.layoutInfoForSize({500, 10000}, 0));
    const double legend = chart.legend()->legendSize().height();
    const double labels = chart.horizontalAxisLabel().axisSize().height();
    ASSERT_GT(legend, 0);
    ASSERT_GT(labels, 0);
    // The heights depend on the fonts of the machine, so they are taken from the chart and not
    // written as numbers.
    const double needed = 300 + legend + labels;

    EXPECT_FALSE(chart.layoutInfoForSize({500, needed - 10}, 0));
    // The slop is how much may be missing: 10 short passes with a slop of 10. The result still has
    // the full height, not the one offered.
    const auto withSlop = chart.layoutInfoForSize({500, needed - 10}, 10);
    ASSERT_TRUE(withSlop);
    EXPECT_EQ(withSlop->size(), QSizeF(500, needed));
    EXPECT_EQ(withSlop->reportObject(), &chart);

    // Without a legend only the labels add to the plot's room.
    chart.setHasLegend(false);
    EXPECT_EQ(chart.legend(), nullptr);
    // More room does not make the chart taller: of the 1000 offered it takes only what it needs.
    EXPECT_EQ(chart.layoutInfoForSize({500, 1000}, 0)->size().height(), 300 + labels);
}

TEST(ReportLineChartTest, GroupsPointsAtMostOneGroupPerFourPointsOfWidth)
{
    const struct
    {
        int points;
        // 400 / 4 allows 100 groups, and the step is points / 100 rounded up: 365 gives 3.65 and
        // so 4, while 7300 gives exactly 73. No points give step 0.
        quint64 step;
    } cases[] = {{100, 1}, {365, 4}, {7300, 73}, {0, 0}};
    for (const auto &c : cases) {
        FixtureLineChart fixture;
        fixture.source.addLine(QStringLiteral("Checking"), Qt::blue, ramp(c.points));
        const auto geometry = geometryWithPlotWidth(fixture, 400);
        // The expected steps hold only for this width, so a wrong width should stop the test here.
        ASSERT_DOUBLE_EQ(geometry.chartBodyFrame().width(), 400);
        EXPECT_EQ(geometry.xStepSize(), c.step) << c.points << " points";
    }
}

TEST(ReportLineChartTest, MapsPointsToXAndBackToTheFirstPointOfTheirGroup)
{
    FixtureLineChart fixture;
    fixture.source.addLine(QStringLiteral("Checking"), Qt::blue, ramp(365));
    const auto geometry = geometryWithPlotWidth(fixture, 400);
    const QRectF body = geometry.chartBodyFrame();
    ASSERT_EQ(geometry.xStepSize(), 4u);

    // The point count itself is a valid position, the right edge. One more is already outside and
    // gives -1.
    EXPECT_EQ(geometry.xLocationForPoint(365), body.right());
    EXPECT_EQ(geometry.xLocationForPoint(366), -1);
    EXPECT_EQ(geometry.xLocationForPoint(QVTReportNotFound), -1);
    // 73 is a fifth of 365, and a fifth of 400 is 80.
    EXPECT_DOUBLE_EQ(geometry.xLocationForPoint(73), body.left() + 80);

    // A little right of point 9 is still point 9, which rounds down to the group starting at 8.
    EXPECT_EQ(geometry.pointForXLocation(geometry.xLocationForPoint(9) + 0.1), 8u);
    EXPECT_EQ(geometry.pointForXLocation(body.left()), 0u);
    // Outside the plot on either side there is no point, while both edges still belong to it.
    EXPECT_EQ(geometry.pointForXLocation(body.left() - 1), QVTReportNotFound);
    EXPECT_EQ(geometry.pointForXLocation(body.right() + 1), QVTReportNotFound);
    EXPECT_EQ(geometry.pointForXLocation(body.right()), 364u); // 365 rounded down to the step
    // Every group's own x maps back to it, whatever the rounding.
    for (quint64 point = 0; point < 365; point += 4)
        ASSERT_EQ(geometry.pointForXLocation(geometry.xLocationForPoint(point)), point);

    FixtureLineChart empty;
    // The line is pushed directly, so the source's point count stays 0, and mapping must not
    // divide by it.
    empty.source.lines.push_back({QStringLiteral("None"), Qt::blue, {}});
    const auto none = geometryWithPlotWidth(empty, 400);
    EXPECT_EQ(none.xLocationForPoint(0), none.chartBodyFrame().left());
    EXPECT_EQ(none.pointForXLocation(none.chartBodyFrame().left() + 5), 0u);
}

TEST(ReportLineChartTest, GroupTakesLowestLowHighestHighAndLastValue)
{
    FixtureLineChart fixture;
    // Set by hand because the line below is pushed without addLine. It counts the gaps too.
    fixture.source.points = 6;
    fixture.source.lines.push_back({QStringLiteral("Card"),
                                    Qt::blue,
                                    {QVTReportLineChartValue{1, 2, 1.5}, std::nullopt,
                                     QVTReportLineChartValue{5, 9, 7}, std::nullopt,
                                     QVTReportLineChartValue{3, 8, 4},
                                     // A value that is not a number counts as none.
                                     QVTReportLineChartValue{std::nan(""), 1, 1}}});
    QVTReportLineChart &chart = fixture.chart;

    // Points 2 to 5: the low 3 comes from point 4, the high 9 from point 2, and the value 4 from
    // point 4, the last one that has a value. Point 5 is left out altogether, or its value 1 would
    // win.
    EXPECT_EQ(QVTReportLineChartGeometry::lineChartValue(chart, 0, 2, 4, false), (QVTReportLineChartValue{3, 9, 4}));
    // Without the backward search an empty group stays empty.
    EXPECT_EQ(QVTReportLineChartGeometry::lineChartValue(chart, 0, 1, 1, false), std::nullopt);
    // Backward search takes the nearest earlier value whole.
    EXPECT_EQ(QVTReportLineChartGeometry::lineChartValue(chart, 0, 1, 1, true), (QVTReportLineChartValue{1, 2, 1.5}));
    // Point 5 has a low that is not a number, so the search passes over it to point 4.
    EXPECT_EQ(QVTReportLineChartGeometry::lineChartValue(chart, 0, 5, 1, true), (QVTReportLineChartValue{3, 8, 4}));
    // Point 6 with a count of 0 is what the right edge of the plot can yield: an empty group one
    // past the last point.
    EXPECT_EQ(QVTReportLineChartGeometry::lineChartValue(chart, 0, 6, 0, true), (QVTReportLineChartValue{3, 8, 4}));
}

TEST(ReportLineChartTest, ValueLabelsFallBackToShortestDecimalForm)
{
    FixtureLineChart fixture;
    // The fixture's source offers no text for axis steps, so the chart has to form these labels
    // from the number alone.
    EXPECT_EQ(fixture.chart.labelForYAxisStep(1, 250), QStringLiteral("250"));
    EXPECT_EQ(fixture.chart.labelForYAxisStep(1, 0.25), QStringLiteral("0.25"));
    EXPECT_EQ(fixture.chart.labelForYAxisStep(1, 1e6), QStringLiteral("1e+06"));
}

TEST(ReportLineChartTest, AxisIsAskedOnceUntilTheLayoutIsInvalidated)
{
    FixtureLineChart fixture;
    fixture.source.addLine(QStringLiteral("Checking"), Qt::blue, ramp(10));
    EXPECT_EQ(fixture.chart.axis().axisMax(), 100);
    fixture.source.axisMax = 1234;
    // The chart keeps the axis from its first request, so the source's new maximum is not seen
    // yet.
    EXPECT_EQ(fixture.chart.axis().axisMax(), 100);
    // Cleared first so that the check below proves that invalidateLayout sets it.
    fixture.chart.setHasUnlaydoutData(false);
    fixture.chart.invalidateLayout();
    EXPECT_TRUE(fixture.chart.hasUnlaydoutData());
    // The axis is asked for again, and its maximum is rounded up from 1234 to 1250.
    EXPECT_EQ(fixture.chart.axis().axisMax(), 1250);
}

TEST(ReportLineChartTest, PointLabelsSitUnderTheirPointsSlanted)
{
    FixtureLineChart fixture;
    fixture.source.addLine(QStringLiteral("Checking"), Qt::blue, ramp(40));
    fixture.source.labelPoints = {0, 20};
    const QVTReportHorizontalAxisLabelPrimitive &labels = fixture.chart.horizontalAxisLabel();
    ASSERT_EQ(labels.labelCount(), 2);
    // Locations are fractions of the axis width: point 20 of 40 is 0.5.
    EXPECT_EQ(labels.locationForLabelAtIndex(1), 0.5);
    EXPECT_EQ(labels.labelAtIndex(0).text, QStringLiteral("Day 0"));

    QVTReportHorizontalAxisLabelPrimitive primitive;
    EXPECT_EQ(primitive.labelFont().pointSizeF(), 13);
    QTextCharFormat own;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(20);
    own.setFont(font);
    primitive.addLabel(QStringLiteral("Jan"), 0);
    // The format covers all 13 characters of the text. The 13 here is a length, not the default
    // font size checked above.
    primitive.addLabel(QVTAttributedString{QStringLiteral("February 2021"), {{0, 13, own}}, {}}, 1);
    EXPECT_EQ(primitive.labelAtIndex(1).formats.at(0).format.font().pointSizeF(), 20);
    // Plain text takes the label font of 13, while text that brings its own format keeps its size
    // of 20.
    EXPECT_EQ(primitive.labelAtIndex(0).formats.at(0).format.font().pointSizeF(), 13);
    primitive.layoutWithWidth(400);
    const QVTWrappedAttributedString tallest(primitive.labelAtIndex(1), 0);
    // A text turned by 45 degrees is (width + height) * sqrt(0.5) high: 100 by 20 would need about
    // 84.9. The longest label decides for the whole axis.
    EXPECT_NEAR(primitive.axisSize().height(), (tallest.naturalWidth() + tallest.height()) * std::sqrt(0.5), 1e-9);
    EXPECT_EQ(primitive.axisSize().width(), 400);
}

// Sizes and axes that would divide by zero give nothing to draw and no
// value that is not a number.
TEST(ReportLineChartTest, EmptyPlotsZeroPointsAndRangelessAxesDrawNoValues)
{
    // Used for both ends of an axis, which then has no range to place a value in.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char *name;
        double plotWidth;
        double height;
        int points;
        double axisMin;
        double axisMax;
        // Differs from having points: a chart without points still has a plot and an axis and
        // could place a value, so it is true there.
        bool canPlot;
    } cases[] = {
        {"plot 0 wide", 0, 420, 30, 0, 100, false},
        {"plot 0 high", 400, 40, 30, 0, 100, false},
        {"no points", 400, 420, 0, 0, 100, true},
        {"axis without range", 400, 420, 30, nan, nan, false},
    };
    for (const auto &c : cases) {
        FixtureLineChart fixture;
        fixture.source.addLine(QStringLiteral("Checking"), QColor(255, 0, 0), ramp(c.points));
        // With a count of 0 the location of label 5 would be a division by zero, so the labels
        // have to be dropped in that case.
        fixture.source.labelPoints = {0, 5};
        fixture.source.axisMin = c.axisMin;
        fixture.source.axisMax = c.axisMax;
        fixture.source.initialPoint = 0;
        fixture.chart.setHasLegend(false); // its swatch has the line's colour
        const auto geometry = geometryWithPlotWidth(fixture, c.plotWidth, c.height);
        // The step is 0 in all four cases. The 30 points of the others would give 1 on a plot 400
        // wide that can be drawn.
        EXPECT_EQ(geometry.xStepSize(), 0u) << c.name;
        EXPECT_EQ(geometry.canPlotValues(), c.canPlot) << c.name;
        if (c.points == 0) // labels have no place without points
            EXPECT_EQ(fixture.chart.horizontalAxisLabel().labelCount(), 0) << c.name;

        QImage image(500, 500, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QVTReportLineChartPainter::draw(painter, fixture.chart, geometry, nullptr);
        painter.end();
        // Counts pixels in exactly the line's colour; even one means that a value was drawn.
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixelColor(x, y) == QColor(255, 0, 0);
        EXPECT_EQ(red, 0) << c.name;
    }
}

TEST(ReportLineChartTest, DrawsAStepLineHeldFlatUntilTheNextGroup)
{
    FixtureLineChart fixture;
    // Four points on a plot 400 wide stand 100 apart, so the points start at 0, 100, 200 and 300
    // from the left edge.
    fixture.source.addLine(QStringLiteral("Checking"), QColor(200, 0, 0), {20, 20, 80, 80});
    // Cleared after addLine, so the source still counts 4 points.
    fixture.source.lines[0].points[1] = std::nullopt; // no value: the line simply continues
    const auto geometry = geometryWithPlotWidth(fixture, 400, 420);
    const QRectF body = geometry.chartBodyFrame();
    QImage image(geometry.bounds().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QVTReportLineChartPainter::draw(painter, fixture.chart, geometry, nullptr);
    painter.end();

    // The limits leave room for smoothed edges: over white, a pixel passes when the line covers a
    // little more than two thirds of it.
    const auto isLine = [&](double x, double y) {
        const QColor c = image.pixelColor(int(x), int(y));
        return c.red() > 150 && c.green() < 80 && c.blue() < 80;
    };
    const double y20 = geometry.yForValue(20);
    const double y80 = geometry.yForValue(80);
    // 150 lies in the stretch of point 1, which has no value, so the line from point 0 goes on at
    // 20.
    EXPECT_TRUE(isLine(body.left() + 150, y20)); // held through the point without a value
    EXPECT_FALSE(isLine(body.left() + 150, y80));
    EXPECT_TRUE(isLine(body.left() + 250, y80));
    // At point 2 a bar spans the group's low to high, 79 to 81.
    EXPECT_TRUE(isLine(body.left() + 200, geometry.yForValue(80)));
    // The step from 20 to 80 is not joined by an upright stroke, so the middle between them stays
    // free.
    EXPECT_FALSE(isLine(body.left() + 200, (y20 + y80) / 2));
    EXPECT_TRUE(isLine(body.right() - 3, y80));               // held to the plot's right edge
    // A spot near the top that no line reaches, showing the plot's own background.
    EXPECT_EQ(image.pixelColor(int(body.left() + 50), int(body.top() + 5)), QColor(227, 234, 236));
}

} // namespace
