/*
 * Lays out a three-line chart from a fixture source, shows it in a real widget, and checks it by
 * pixels, by mouse and by keys. The source supplies the balances and records the clicks and detail
 * points that come back, so each test drives the view and then reads the source. A piece from
 * layoutInfoForSize comes first and the view is built on it. The detail boxes get their frames
 * when the view is drawn, which is why the tests grab it before they read or click a box.
 */
#include "QVTReportLineChartView.h"

#include "QVTReportLineChart.h"
#include "ReportLineChartFixture.h"
#include "UiKitTestSupport.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Daily balances of a few accounts over four months.
struct ViewFixture : FixtureLineChart
{
    // Fills the source before any layout is asked for. The detail rows are label and value pairs,
    // two for each box.
    ViewFixture()
    {
        const QColor colors[] = {QColor(31, 119, 180), QColor(214, 39, 40), QColor(44, 160, 44)};
        const char *names[] = {"Checking", "Savings", "Credit Card"};
        for (int line = 0; line < 3; ++line) {
            // The lines start 150 apart and rise by one a day with a wave of at most 60 on top.
            // The lowest value stays above 140 and the highest below 200 + 300 + 60 + 119 = 679,
            // so all fit the axis from 100 to 700.
            std::vector<double> values;
            for (int day = 0; day < 120; ++day)
                values.push_back(200 + 150 * line + 60 * std::sin(day / (9.0 + line)) + day);
            source.addLine(QString::fromLatin1(names[line]), colors[line], values);
        }
        source.axisMin = 100;
        source.axisMax = 700;
        source.labelPoints = {0, 30, 60, 90};
        source.initialPoint = 60;
        source.effectiveRange = QVTReportPointRange{56, 8};
        source.takesClicks = true;
        source.rows = {QStringLiteral("Balance"), QStringLiteral("$1,234.00"), QStringLiteral("Change"),
                       QStringLiteral("+$12.00")};
    }
};

// All three channels must be under 60, which leaves room for smoothed edges yet rejects the line
// colours: each of those has at least one channel above 100.
bool isDark(const QColor &c)
{
    return c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

TEST(ReportLineChartViewTest, ShowsTheIndicatorAndOneDetailBoxPerLine)
{
    ViewFixture f;
    const auto piece = f.chart.layoutInfoForSize({700, 600}, 0);
    ASSERT_TRUE(piece);
    f.chart.placeLayoutInfo(*piece); // as the paged view does before it makes the view
    EXPECT_FALSE(f.chart.hasUnlaydoutData());
    QVTReportLineChartView view(f.chart, piece);
    // Widget sizes are whole pixels, so the piece's height is rounded up; rounding down could cut
    // off its last row of pixels.
    EXPECT_EQ(view.size(), QSize(700, int(std::ceil(piece->size().height()))));
    view.show();
    const QImage shot = view.grab().toImage();
    saveScreenshot(shot, QStringLiteral("report-line"));

    const QRectF body = view.geometry().chartBodyFrame();
    const double x = view.indicatorXLocation();
    // The 120 days span the full width of the plot, so point 60 lies exactly at its middle.
    ASSERT_DOUBLE_EQ(x, body.left() + 60 * body.width() / 120);
    // The indicator: a black line down the plot.
    EXPECT_TRUE(isDark(shot.pixelColor(int(x + 0.5), int(body.center().y()) + 37)) ||
                isDark(shot.pixelColor(int(x + 0.5) - 1, int(body.center().y()) + 37)));
    // The band behind it, and the plain plot away from it.
    EXPECT_EQ(shot.pixelColor(int(x) - 4, int(body.bottom()) - 3), QColor(210, 224, 226));
    // Three pixels in from the left and bottom edges is far from point 60 and clear of the plot's
    // border.
    EXPECT_EQ(shot.pixelColor(int(body.left()) + 3, int(body.bottom()) - 3), QColor(227, 234, 236));

    const auto &boxes = view.indicator().detailDisplayInfos();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto &box : boxes) {
        EXPECT_EQ(box.point, 60u);
        EXPECT_TRUE(body.contains(box.frame)) << box.line;
        // The header band in the line's colour.
        EXPECT_EQ(shot.pixelColor(int(box.frame.left()) + 4, int(box.frame.top()) + 3),
                  f.chart.colorForLine(box.line))
            << box.line;
        // The rows below the header are written.
        int ink = 0;
        // Starts 22 pixels down to skip the header band and stays 2 pixels off the other edges, so
        // that neither header text nor a frame counts as ink of the rows.
        for (int y = int(box.frame.top()) + 22; y < int(box.frame.bottom()) - 2; ++y)
            for (int x0 = int(box.frame.left()) + 2; x0 < int(box.frame.right()) - 2; ++x0)
                ink += isDark(shot.pixelColor(x0, y));
        EXPECT_GT(ink, 40) << box.line;
    }
    EXPECT_GE(boxes[0].frame.left(), x); // right of the indicator: there is room
}

TEST(ReportLineChartViewTest, DragsTheIndicatorAndDeliversBoxClicksWithTheView)
{
    ViewFixture f;
    const auto piece = f.chart.layoutInfoForSize({700, 600}, 0);
    ASSERT_TRUE(piece);
    QVTReportLineChartView view(f.chart, piece);
    view.show();
    view.grab(); // lays the boxes out
    const QRectF body = view.geometry().chartBodyFrame();
    const QPoint onIndicator(int(view.indicatorXLocation()), int(body.center().y()));

    // The press has to land on the indicator itself, or the moves after it would not be a drag.
    QTest::mousePress(&view, Qt::LeftButton, {}, onIndicator);
    QTest::mouseMove(&view, onIndicator + QPoint(50, 0));
    QTest::mouseMove(&view, onIndicator + QPoint(50, 0));
    // Goes 40 pixels past the plot's right edge to show that the indicator stops at the edge.
    QTest::mouseMove(&view, QPoint(int(body.right()) + 40, onIndicator.y()));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(int(body.right()) + 40, onIndicator.y()));
    EXPECT_EQ(view.indicatorXLocation(), body.right());
    // Three moves to two different places, and a release at the second, leave two recorded points.
    // The last is 120, the far end of the axis.
    ASSERT_EQ(f.source.lastDetailPoints.size(), 2);
    EXPECT_EQ(f.source.lastDetailPoints.last(), 120u);

    // Puts the indicator back on point 60, the middle of the plot, which is the point the click
    // below must report. The grab then gives the boxes their new frames.
    view.setIndicatorXLocation(body.center().x());
    view.grab();
    const auto &boxes = view.indicator().detailDisplayInfos();
    const QPoint onBox = boxes.at(2).frame.center().toPoint();
    // A press and a release at the same spot make a click rather than a drag. It must arrive once,
    // with the line and point of the box and the address of this view.
    QTest::mousePress(&view, Qt::LeftButton, {}, onBox);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, onBox);
    ASSERT_EQ(f.source.clicks.size(), 1);
    EXPECT_EQ(f.source.clicks[0].line, 2u);
    EXPECT_EQ(f.source.clicks[0].point, 60u);
    EXPECT_EQ(f.source.clicks[0].view, &view);
}

// By keys: Left and Right move the indicator a step of the x axis (never
// off its ends), Down and Up go from box to box, and Return delivers what a
// click on that box delivers.
TEST(ReportLineChartViewTest, TheKeysMoveTheIndicatorChooseABoxAndOpenItAsAClickDoes)
{
    ViewFixture f;
    const auto piece = f.chart.layoutInfoForSize({700, 600}, 0);
    ASSERT_TRUE(piece);
    QVTReportLineChartView view(f.chart, piece);
    view.show();
    view.grab();
    ASSERT_TRUE(view.focusPolicy() & Qt::TabFocus) << "a chart whose boxes open takes Tab";
    view.setFocus(Qt::TabFocusReason);
    const QVTReportLineChartGeometry &geometry = view.geometry();
    // A step size of zero is raised to one, so that the expected position still differs from the
    // start.
    const quint64 step = std::max<quint64>(geometry.xStepSize(), 1);
    const quint64 start = geometry.pointForXLocation(view.indicatorXLocation());
    // Three steps right and one left make a net move of two steps from the starting point.
    for (int right = 0; right < 3; ++right)
        QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(geometry.pointForXLocation(view.indicatorXLocation()), start + 2 * step);

    // Three lines, three boxes: Down stops at the last, Up goes back.
    for (int down = 0; down < 4; ++down)
        QTest::keyClick(&view, Qt::Key_Down);
    // Four presses for three boxes: the choice runs 0, 1, 2 and then stays at 2.
    EXPECT_EQ(view.keyBox(), 2);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.keyBox(), 1);
    // The indicator has moved since the last drawing, so the view is drawn again before the box
    // frames are read for the mouse click.
    view.grab();
    const auto &boxes = view.indicator().detailDisplayInfos();
    ASSERT_EQ(boxes.size(), 3u);
    // The key's click is recorded first and a mouse click on the same box second, so the two
    // entries can be compared field by field.
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(f.source.clicks.size(), 1);
    const QPoint onBox = boxes.at(1).frame.center().toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, onBox);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, onBox);
    ASSERT_EQ(f.source.clicks.size(), 2);
    EXPECT_EQ(f.source.clicks[0].line, f.source.clicks[1].line);
    EXPECT_EQ(f.source.clicks[0].point, f.source.clicks[1].point);
    EXPECT_EQ(f.source.clicks[0].view, &view);

    // At the first point Left goes nowhere.
    view.setIndicatorXLocation(geometry.chartBodyFrame().left());
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(view.indicatorXLocation(), geometry.chartBodyFrame().left());
}

} // namespace
