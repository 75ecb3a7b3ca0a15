/*
 * Checks the pie chart from its layout down to its pixels: the size and placing of a layout piece,
 * the angles and hit tests of its geometry, the hover state with its clicks, and the painted
 * image. A fixture acts as the chart's data source, supplying values and recording requests and
 * clicks. The layout tests ask the chart for a piece and read the geometry from it. The others
 * build a geometry directly from a chart, a size, a diameter and a horizontal flag, then hand it
 * to the hover object or the painter.
 */
#include "QVTReportNotFound.h"
#include "QVTReportPieChart.h"
#include "QVTReportPieChartGeometry.h"
#include "QVTReportPieChartHover.h"
#include "QVTReportPieChartLayoutInfo.h"
#include "QVTReportPieChartPainter.h"
#include "ReportChartFixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// A chart together with its source. The chart is given the source's address, and the source is
// declared first, so it is destroyed after the chart.
struct Pie
{
    explicit Pie(std::vector<double> values) : source(std::move(values)) { chart.setDataSource(&source); }

    PieChartFixture source;
    QVTReportPieChart chart{QStringLiteral("expense_pie_chart")};
};

// Null when the chart gives no piece, and also when the piece is not a pie chart's.
std::shared_ptr<QVTReportPieChartLayoutInfo> layOut(QVTReportPieChart &chart, QSizeF size, qreal slop = 0)
{
    return std::dynamic_pointer_cast<QVTReportPieChartLayoutInfo>(chart.layoutInfoForSize(size, slop));
}

TEST(ReportPieChartLayoutTest, TakesItsDiameterFromTheExpanseCappedByTheWidth)
{
    struct Case
    {
        double expanse;
        qreal width;
        qreal diameter;
    };
    // Expanses of 0 and 1 both end at a diameter of 180, while 240 is taken as it is. The width
    // then caps either: 180 becomes 150 in a width of 150, and 240 becomes 200 in a width of 200.
    for (const Case &c : {Case{0, 500, 180}, Case{0, 150, 150}, Case{240, 500, 240}, Case{1, 500, 180},
                          Case{240, 200, 200}}) {
        Pie pie({1});
        pie.chart.setExpanse(c.expanse);
        EXPECT_EQ(pie.chart.chartDiameterForWidth(c.width), c.diameter) << c.expanse << " " << c.width;
    }
}

TEST(ReportPieChartLayoutTest, SitsBesideItsTextsOnlyWhenTwiceItsDiameterFits)
{
    Pie narrow({1, 2});
    narrow.chart.setLayoutHorizontal(true);
    // Twice 180 is 360, more than the 300 offered, so the horizontal wish gives way to the stacked
    // layout.
    const auto vertical = layOut(narrow.chart, {300, 1000});
    ASSERT_TRUE(vertical);
    EXPECT_FALSE(vertical->layoutHorizontal());
    const auto &g = *vertical->geometry();
    EXPECT_EQ(vertical->size().height(), 180 + g.titleHeight() + g.legendHeight());
    // Centred across the width, (300 - 180) / 2 = 60, and placed directly below the title.
    EXPECT_EQ(g.chartFrame(), QRectF(60, g.titleHeight(), 180, 180));

    Pie wide({1, 2});
    wide.chart.setLayoutHorizontal(true);
    // Exactly twice the diameter, the smallest width that still allows the pie beside its texts.
    const auto beside = layOut(wide.chart, {360, 1000});
    ASSERT_TRUE(beside);
    EXPECT_TRUE(beside->layoutHorizontal());
    EXPECT_EQ(beside->size(), QSizeF(360, 180));
    EXPECT_EQ(beside->geometry()->chartFrame(), QRectF(0, 0, 180, 180));
    EXPECT_EQ(beside->geometry()->legendOrigin(), QPointF(180, beside->geometry()->titleHeight()));
}

TEST(ReportPieChartLayoutTest, BesideALongLegendTheTextsSetTheHeight)
{
    Pie pie(std::vector<double>(30, 1));
    pie.chart.setLayoutHorizontal(true);
    const auto piece = layOut(pie.chart, {400, 2000});
    ASSERT_TRUE(piece && piece->layoutHorizontal());
    const auto &g = *piece->geometry();
    // Makes sure thirty entries really outgrow the pie; otherwise the height below would be the
    // pie's own 180 and prove nothing about the texts.
    ASSERT_GT(g.titleHeight() + g.legendHeight(), 180);
    EXPECT_EQ(piece->size().height(), g.titleHeight() + g.legendHeight());
}

TEST(ReportPieChartLayoutTest, IsLaidOutOncePerLayoutAndOnlyWhereItFits)
{
    Pie pie({1, 2});
    const auto fitting = layOut(pie.chart, {400, 10});
    EXPECT_FALSE(fitting);
    EXPECT_TRUE(pie.chart.hasUnlaydoutData());
    // The needed height is measured on a second chart with the same values, because a successful
    // layout would use up the one under test.
    Pie measure({1, 2});
    const qreal height = layOut(measure.chart, {400, 1000})->size().height();
    // The slop is added to the height offered: height - 11 + 10 falls one short, while height - 10
    // + 10 just fits.
    EXPECT_FALSE(layOut(pie.chart, {400, height - 11}, 10));
    const auto piece = layOut(pie.chart, {400, height - 10}, 10);
    ASSERT_TRUE(piece);
    EXPECT_FALSE(pie.chart.hasUnlaydoutData());
    // Refused despite ample room, because the chart is already laid out. Removing the piece below
    // makes it available again.
    EXPECT_FALSE(layOut(pie.chart, {400, 1000}));
    piece->setReportObject(&pie.chart);
    piece->removeFromLayout();
    EXPECT_TRUE(layOut(pie.chart, {400, 1000}));
    // The values were asked once in the chart's life.
    EXPECT_EQ(pie.source.valueRequests, 2);
}

TEST(ReportPieChartGeometryTest, SlicesGoClockwiseFromThreeOClockInProportion)
{
    Pie pie({1, 1, 2});
    // The values add up to 4, so a value of 1 takes 360 / 4 = 90 degrees and the 2 takes 180.
    const QVTReportPieChartGeometry geometry(pie.chart, {400, 400}, 180, false);
    const auto &slices = geometry.slices();
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].startAngle, 0);
    EXPECT_EQ(slices[0].endAngle, 90);
    EXPECT_EQ(slices[1].endAngle, 180);
    EXPECT_EQ(slices[2].startAngle, 180);
    EXPECT_EQ(slices[2].endAngle, 360);

    // y grows downwards: a quarter clockwise from three o'clock is six.
    const QPointF centre = geometry.chartFrame().center();
    // With y downwards these four offsets lie at about 27, 153, 207 and 333 degrees, one in each
    // quarter; the last two share the half circle of slice 2.
    EXPECT_EQ(geometry.sliceIndexForPoint(centre + QPointF(40, 20)), 0u);
    EXPECT_EQ(geometry.sliceIndexForPoint(centre + QPointF(-40, 20)), 1u);
    EXPECT_EQ(geometry.sliceIndexForPoint(centre + QPointF(-40, -20)), 2u);
    EXPECT_EQ(geometry.sliceIndexForPoint(centre + QPointF(40, -20)), 2u);
    // 95 is outside the radius of 90.
    EXPECT_EQ(geometry.sliceIndexForPoint(centre + QPointF(95, 0)), QVTReportNotFound);
}

TEST(ReportPieChartGeometryTest, ATotalOfZeroOrLessHasNoSlicesAndNoHits)
{
    // The totals are 0, -3, not a number, and that of an empty list. The NaN case matters because
    // a plain test for total <= 0 is false for it.
    for (const std::vector<double> &values : {std::vector<double>{0, 0}, std::vector<double>{-1, -2},
                                              std::vector<double>{std::nan(""), 0}, std::vector<double>{}}) {
        Pie pie(values);
        const QVTReportPieChartGeometry geometry(pie.chart, {400, 400}, 180, false);
        EXPECT_TRUE(geometry.slices().empty());
        EXPECT_EQ(geometry.indexForPoint(geometry.chartFrame().center()), QVTReportNotFound);
        EXPECT_EQ(geometry.indexForPoint(geometry.legendOrigin() + QPointF(20, 5)), QVTReportNotFound);
    }
    // Here the total is positive, but the diameter is zero. Drawing it with slice 0 marked active
    // must cope with an index that has no slice.
    Pie none({2, 3});
    const QVTReportPieChartGeometry empty(none.chart, {0, 0}, 0, false);
    EXPECT_TRUE(empty.slices().empty());
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    drawReportPieChart(painter, empty, QSet<quint64>{0});
}

TEST(ReportPieChartHoverTest, LightsTheSlicesTheSourceGroupsAndSendsTheirClicks)
{
    Pie pie({1, 1, 2});
    pie.source.takesClicks = true;
    const QVTReportPieChartGeometry geometry(pie.chart, {400, 400}, 180, false);
    const QPointF onSlice0 = geometry.chartFrame().center() + QPointF(40, 20);
    const QPointF onLegend1 = [&] {
        // The middle of the second legend entry.
        const auto widths = geometry.legend().legendWidths();
        // The row of entries is centred in the legend, so half the unused width comes first, then
        // entry 0, a gap of 10 and half of entry 1.
        const qreal left = (geometry.legend().legendSize().width() - geometry.legend().actualWidth()) / 2;
        return geometry.legendOrigin() + QPointF(left + widths[0] + 10 + widths[1] / 2,
                                                 geometry.legend().legendRowHeight() / 2);
    }();
    // Confirms the computed point before the hover checks rely on it.
    ASSERT_EQ(geometry.legendIndexForPoint(onLegend1), 1u);

    QVTReportPieChartHover hover;
    EXPECT_TRUE(hover.mouseMoved(pie.chart, geometry, onSlice0));
    // No grouping is set on the source yet, so the slice under the mouse lights alone.
    EXPECT_EQ(hover.activeSlices(), QSet<quint64>{0});
    EXPECT_TRUE(hover.showsPointingHand());
    EXPECT_TRUE(hover.mouseMoved(pie.chart, geometry, onLegend1));
    EXPECT_EQ(hover.activeSlices(), QSet<quint64>{1});

    QObject view;
    EXPECT_TRUE(hover.mouseUp(pie.chart, geometry, onLegend1, &view));
    ASSERT_EQ(pie.source.clicks.size(), 1u);
    EXPECT_EQ(pie.source.clicks[0].slice, 1u);
    EXPECT_EQ(pie.source.clicks[0].view, &view);

    // Slices 0 and 1 belong together; slice 2 reacts to nothing.
    pie.source.activeSlices = [](const QSet<quint64> &indexes) {
        return indexes.contains(2) ? QSet<quint64>{} : QSet<quint64>{0, 1};
    };
    EXPECT_TRUE(hover.mouseMoved(pie.chart, geometry, onSlice0));
    EXPECT_EQ(hover.activeSlices(), (QSet<quint64>{0, 1}));
    const QPointF onSlice2 = geometry.chartFrame().center() + QPointF(0, -40);
    EXPECT_TRUE(hover.mouseMoved(pie.chart, geometry, onSlice2));
    // An empty set, not an absent one: the mouse is on a slice, but the source lights nothing for
    // it. Leaving the chart is what clears the value altogether, and that still counts as a
    // change.
    EXPECT_EQ(hover.activeSlices(), QSet<quint64>{});
    EXPECT_FALSE(hover.showsPointingHand());
    EXPECT_FALSE(hover.mouseUp(pie.chart, geometry, onSlice2, &view));
    EXPECT_EQ(pie.source.clicks.size(), 1u);

    EXPECT_TRUE(hover.mouseExited());
    EXPECT_FALSE(hover.activeSlices());
}

TEST(ReportPieChartHoverTest, ASourceWithoutClicksLightsNothing)
{
    Pie pie({1, 1});
    const QVTReportPieChartGeometry geometry(pie.chart, {400, 400}, 180, false);
    QVTReportPieChartHover hover;
    // About 18 degrees, inside slice 0, so the refusals below come from the source and not from a
    // missed hit.
    const QPointF onSlice = geometry.chartFrame().center() + QPointF(30, 10);
    EXPECT_FALSE(hover.mouseMoved(pie.chart, geometry, onSlice));
    EXPECT_FALSE(hover.activeSlices());
    EXPECT_FALSE(hover.showsPointingHand());
    EXPECT_FALSE(hover.mouseUp(pie.chart, geometry, onSlice, nullptr));
    EXPECT_TRUE(pie.source.clicks.empty());
}

TEST(ReportPieChartDrawingTest, ASingleSliceIsAFullCircleAndNoDataADashedOne)
{
    Pie one({5});
    const QVTReportPieChartGeometry full(one.chart, {300, 300}, 180, true);
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        drawReportPieChart(painter, full, std::nullopt);
    }
    const QPointF centre = full.chartFrame().center();
    // One point in each direction, all within the radius of 90. A full turn starts and ends at the
    // same angle, so it could easily be drawn as nothing.
    for (const QPointF offset : {QPointF(60, 0), QPointF(-60, 0), QPointF(0, 60), QPointF(0, -60)})
        EXPECT_EQ(image.pixelColor((centre + offset).toPoint()), PieChartFixture::color(0));

    Pie empty({0});
    const QVTReportPieChartGeometry dashed(empty.chart, {300, 300}, 180, true);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawReportPieChart(painter, dashed, std::nullopt);
    }
    // Along the circle's top edge ink and paper alternate every 4 points.
    const QRectF oval = dashed.chartFrame().adjusted(2, 2, -2, -2);
    int ink = 0;
    int paper = 0;
    // The inset circle has a radius of 88, so 12 points from its top it has dropped only about 144
    // / 176 = 0.8, and the three rows read below still hold it. The 24 columns cover three dashes'
    // worth of ink and paper, about 12 each; more than 4 leaves room for soft edges.
    for (int x = int(oval.center().x()) - 12; x < int(oval.center().x()) + 12; ++x) {
        bool inked = false;
        for (int y = int(oval.top()) - 1; y <= int(oval.top()) + 1; ++y)
            inked = inked || qGray(image.pixel(x, y)) < 200;
        (inked ? ink : paper) += 1;
    }
    EXPECT_GT(ink, 4);
    EXPECT_GT(paper, 4);
    // The circle is only an outline; its middle stays unpainted.
    EXPECT_EQ(image.pixelColor(oval.center().toPoint()), QColor(Qt::white));
}

} // namespace
