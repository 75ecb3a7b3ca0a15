/*
 * Drives the bar and pie chart views with simulated mouse input and checks what they select, draw
 * and send back. A fixture supplies the values and records the clicks; the chart computes a layout
 * piece from it, and the view is built from the geometry of that piece. The tests take their
 * pointer positions from the same geometry, so they do not depend on fixed pixel positions. Hover
 * state is checked twice, through the view's own state and through the colours of a grabbed image.
 * The last test covers the function that chooses the view class for a piece.
 */
#include "QVTReportBarChartGeometry.h"
#include "QVTReportBarChartLayoutInfo.h"
#include "QVTReportBarChartView.h"
#include "QVTReportChartViews.h"
#include "QVTReportPieChartGeometry.h"
#include "QVTReportPieChartLayoutInfo.h"
#include "QVTReportPieChartView.h"
#include "ReportChartFixtures.h"
#include "UiKitTestSupport.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// A year of month-end assets and liabilities.
std::vector<std::vector<double>> netWorthYear()
{
    std::vector<std::vector<double>> months;
    // The first value climbs from 18000 to 27900, the second cycles between 6000 and 7000, and the
    // third stays negative, from -9500 to -6200, so the chart has bars on both sides of zero.
    for (int month = 0; month < 12; ++month)
        months.push_back({18000.0 + 900 * month, 6000.0 + 250 * (month % 5), -9500.0 + 300 * month});
    return months;
}

// Draws the widget afresh on each call, so the colour reflects the hover state at that moment. The
// point is in the view's own coordinates and is rounded to a whole pixel.
QColor colorAt(QWidget &view, QPointF at)
{
    return view.grab().toImage().pixelColor(at.toPoint());
}

TEST(ReportBarChartViewTest, OutlinesTheHoveredSegmentWithThePointingHandAndSendsTheClick)
{
    BarChartFixture source(netWorthYear(), -10000, 30000);
    source.takesClicks = true;
    QVTReportBarChart chart(QStringLiteral("bar_chart"));
    chart.setDataSource(&source);
    // The cast gives null for any other kind of piece, which the assertion catches before the
    // geometry is used.
    const auto piece = std::dynamic_pointer_cast<QVTReportBarChartLayoutInfo>(chart.layoutInfoForSize({640, 300}, 0));
    ASSERT_TRUE(piece);

    QWidget page;
    page.setStyleSheet(QStringLiteral("background: white"));
    page.resize(660, 220);
    auto *view = new QVTReportBarChartView(&chart, piece->geometry(), &page);
    // Moved off the corner of the page; the mouse positions and colours below are still relative
    // to the view.
    view->move(10, 10);
    EXPECT_EQ(view->size(), QSize(640, 200));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    const auto &geometry = view->chartGeometry();
    // Group 5 is the sixth month and item 1 its second value, 6000 + 250 * (5 % 5) = 6000. The
    // selection further down names the item first and the group second.
    const QRectF segment = geometry.barFrameForGroup(5, 1);
    const QPointF inside = segment.center();
    // The state before hovering, so that the outline and the cursor seen later are known to come
    // from the pointer.
    EXPECT_EQ(colorAt(*view, inside), BarChartFixture::color(1));
    EXPECT_NE(view->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseMove(view, inside.toPoint());
    EXPECT_EQ(view->selection(), (QVTReportBarChartSelection{1, 5, QVTReportBarChartSelection::Segment}));
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    // The outline runs along the segment's left edge.
    EXPECT_LT(qGray(colorAt(*view, {segment.left(), inside.y()}).rgb()), 60);
    saveScreenshot(&page, QStringLiteral("report-bar"));

    QTest::mouseClick(view, Qt::LeftButton, {}, inside.toPoint());
    ASSERT_EQ(source.clicks.size(), 1u);
    EXPECT_EQ(source.clicks[0].group, 5u);
    EXPECT_EQ(source.clicks[0].item, 1u);
    EXPECT_EQ(source.clicks[0].view, view);

    // Between two bars nothing reacts any more.
    const QPointF gap(segment.right() + geometry.slotWidth() / 2, inside.y());
    // Half a slot to the right of the segment's edge, at the same height, so only the horizontal
    // position takes the pointer off the bar.
    QTest::mouseMove(view, gap.toPoint());
    EXPECT_EQ(view->selection(), QVTReportBarChartSelection());
    EXPECT_NE(view->cursor().shape(), Qt::PointingHandCursor);
    // The edge that was dark is back in the segment's own colour, so the outline was erased and
    // not merely dropped from the selection.
    EXPECT_EQ(colorAt(*view, {segment.left(), inside.y()}), BarChartFixture::color(1));
}

TEST(ReportPieChartViewTest, LightsTheSliceUnderThePointerAndItsLegendEntry)
{
    // The values add up to 2820. The first takes 420 / 2820 * 360, about 53.6 degrees, and the
    // second about 210.6 more, which ends it near 264.3.
    PieChartFixture source({420, 1650, 310, 260, 180});
    source.takesClicks = true;
    QVTReportPieChart chart(QStringLiteral("expense_pie_chart"));
    chart.setDataSource(&source);
    chart.setLayoutHorizontal(true);
    const auto piece = std::dynamic_pointer_cast<QVTReportPieChartLayoutInfo>(chart.layoutInfoForSize({460, 400}, 0));
    ASSERT_TRUE(piece && piece->layoutHorizontal());

    QWidget page;
    page.setStyleSheet(QStringLiteral("background: white"));
    page.resize(480, int(piece->size().height()) + 20);
    auto *view = new QVTReportPieChartView(&chart, piece->geometry(), &page);
    view->move(10, 10);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    const auto &geometry = view->chartGeometry();
    const QPointF centre = geometry.chartFrame().center();
    // Housing is the second and largest slice: from about 54 to 264
    // degrees, so it holds nine o'clock.
    const QPointF onHousing = centre + QPointF(-50, 0);
    // Confirms the premise first: if the point lay in another slice, the checks below would be
    // about the wrong one.
    ASSERT_EQ(geometry.sliceIndexForPoint(onHousing), 1u);
    EXPECT_EQ(colorAt(*view, onHousing), PieChartFixture::color(1));

    QTest::mouseMove(view, onHousing.toPoint());
    EXPECT_EQ(view->activeSlices(), QSet<quint64>{1});
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    // The lit slice is outlined in black along its rim.
    const qreal radius = geometry.chartFrame().width() / 2 - 2;
    const QImage lit = view->grab().toImage();
    int dark = 0;
    // Probes four neighbouring pixels across the rim, because rounding can shift the thin outline
    // by a pixel; one dark pixel is enough.
    for (int dx = -2; dx <= 1; ++dx)
        dark += qGray(lit.pixel((centre + QPointF(-radius + dx, 0)).toPoint())) < 80;
    EXPECT_GT(dark, 0);
    saveScreenshot(&page, QStringLiteral("report-pie"));

    QTest::mouseClick(view, Qt::LeftButton, {}, onHousing.toPoint());
    ASSERT_EQ(source.clicks.size(), 1u);
    EXPECT_EQ(source.clicks[0].slice, 1u);
    EXPECT_EQ(source.clicks[0].view, view);

    // Off the pie and the legend nothing is lit.
    QTest::mouseMove(view, (centre + QPointF(radius * 0.8, radius * 0.8)).toPoint());
    // The pointer is at 0.8 of the radius both across and down, about 1.13 radii from the centre:
    // outside the circle though still within its square frame. With nothing lit there is no value
    // at all, rather than an empty set.
    EXPECT_FALSE(view->activeSlices());
    EXPECT_NE(view->cursor().shape(), Qt::PointingHandCursor);
}

TEST(ReportChartViewsTest, MakesTheViewOfEachChartPieceAtItsSize)
{
    BarChartFixture bars({{1, 2}}, 0, 3);
    QVTReportBarChart barChart(QStringLiteral("bar_chart"));
    barChart.setDataSource(&bars);
    PieChartFixture slices({1, 2});
    QVTReportPieChart pieChart(QStringLiteral("pie_chart"));
    pieChart.setDataSource(&slices);

    const auto barPiece = barChart.layoutInfoForSize({300, 250}, 0);
    const auto piePiece = pieChart.layoutInfoForSize({300, 600}, 0);
    ASSERT_TRUE(barPiece && piePiece);
    QWidget page;
    QWidget *barView = newReportChartViewForLayoutInfo(barChart, barPiece, &page);
    QWidget *pieView = newReportChartViewForLayoutInfo(pieChart, piePiece, &page);
    ASSERT_TRUE(qobject_cast<QVTReportBarChartView *>(barView));
    ASSERT_TRUE(qobject_cast<QVTReportPieChartView *>(pieView));
    // Compared with the size of the piece, not with the size offered to the chart, since a piece
    // may take less room than it is given.
    EXPECT_EQ(barView->size(), barPiece->size().toSize());
    EXPECT_EQ(pieView->size(), piePiece->size().toSize());
    EXPECT_EQ(barView->parent(), &page);
    // A piece of another object, or of the other chart, gets no chart view.
    EXPECT_EQ(newReportChartViewForLayoutInfo(pieChart, barPiece, &page), nullptr);
}

} // namespace
