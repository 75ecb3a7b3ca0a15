#include "HiLoCloseGraphTestSupport.h"
#include "UiKitTestSupport.h"

#include "QVTHiLoCloseGraph.h"
#include "QVTHiLoCloseGraphModel.h"
#include "QVTHiLoCloseGraphRulerView.h"
#include "QVTHiLoCloseGraphScrollArea.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBandFill(242, 246, 247);
const QColor kBandOutline(183, 203, 219);
const QColor kBar(93, 135, 183);
const QColor kBlack(0, 0, 0);
const QColor kRulerGray(128, 128, 128);

// A graph in its scroll area with the ruler installed, 30 prices in bands of
// 10, 12 and 8 on an axis of 0 to 100.
class HiLoCloseGraphWidgetTest : public ::testing::Test
{
protected:
    std::unique_ptr<QVTHiLoCloseGraphScrollArea> area = std::make_unique<QVTHiLoCloseGraphScrollArea>();
    QVTHiLoCloseGraph *graph = new QVTHiLoCloseGraph;
    RecordingGraphDataSource source;
    RecordingGraphDelegate delegate;

    void SetUp() override
    {
        for (int i = 0; i < 30; ++i)
            source.points.append(QVTHiLoCloseDataPointMake(40 + i, 50 + i, 60 + i, 30 + i));
        source.setSectionLengths({10, 12, 8});
        area->resize(240, 200);
        area->setWidget(graph);
        ASSERT_TRUE(graph->installRuler());
        graph->setDataSource(&source);
        graph->setDelegate(&delegate);
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    }

    void startAt(qint64 selected)
    {
        graph->setDelegate(nullptr);
        graph->setSelectedIndex(selected);
        graph->setDelegate(&delegate);
        graph->reloadData();
        QApplication::processEvents();
        graph->grab(); // draws once, which places the selection bar
    }

    // The pixel row of a price: y-up point H s(v) + 0.5 with H = height - 15.
    int rowOf(double price) const
    {
        const double h = graph->height();
        return int(std::floor(h - ((h - 15) * price / 100 + 0.5)));
    }
    static int columnOf(int index) { return 2 + 10 * index; }

    // Mouse events at a graph x, half-way up.
    void send(QEvent::Type type, double x, Qt::MouseButtons buttons)
    {
        const QPointF local(x, graph->height() / 2.0);
        QMouseEvent event(type, local, graph->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(graph, &event);
    }
    void click(double x)
    {
        send(QEvent::MouseButtonPress, x, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, x, Qt::NoButton);
    }
};

TEST_F(HiLoCloseGraphWidgetTest, InstallsTheRulerAndSizesToTheData)
{
    EXPECT_EQ(graph->selectedIndex(), 1);
    EXPECT_EQ(graph->rulerView()->graphView(), graph);
    EXPECT_EQ(area->verticalRulerView(), graph->rulerView());
    EXPECT_EQ(area->ruleThickness(), 40);
    EXPECT_EQ(area->viewport()->geometry().left(), area->frameWidth() + 40);
    EXPECT_EQ(graph->rulerView()->width(), 40);
    EXPECT_EQ(graph->rulerView()->height(), area->viewport()->height());
    EXPECT_EQ(graph->rulerView()->geometry().right() + 1, area->viewport()->geometry().left());

    startAt(3);
    EXPECT_EQ(graph->width(), 300);
    EXPECT_EQ(graph->height(), area->viewport()->height());

    // No prices: nothing selected, the width stays.
    source.points.clear();
    graph->reloadData();
    graph->grab();
    EXPECT_EQ(graph->selectedIndex(), -1);
    EXPECT_EQ(delegate.indexes, QList<qint64>({-1}));
    EXPECT_EQ(graph->width(), 300);

    // A graph outside the scroll area has no ruler to install.
    QVTHiLoCloseGraph alone;
    EXPECT_FALSE(alone.installRuler());
}

TEST_F(HiLoCloseGraphWidgetTest, BandsBarsAndTheSelectionBarInTheirColours)
{
    startAt(12);
    const QImage image = graph->grab().toImage();
    const int h = image.height();
    const auto at = [&image](int x, int y) { return image.pixelColor(x, y); };

    // First band [2, 102) white, second [102, 222) shaded and outlined,
    // third white again; looked at below every bar's low.
    const int floor = h - 3;
    EXPECT_EQ(at(50, floor), kWhite);
    EXPECT_EQ(at(150, floor), kBandFill);
    EXPECT_EQ(at(102, floor), kBandOutline);
    EXPECT_EQ(at(221, floor), kBandOutline);
    EXPECT_EQ(at(102, h - 1), kBandOutline);
    EXPECT_EQ(at(260, floor), kWhite);

    // Price 5 (open 45, close 55, high 65, low 35): the bar, the opening
    // tick to the left and the closing tick to the right.
    const int x = columnOf(5);
    EXPECT_EQ(at(x, (rowOf(65) + rowOf(35)) / 2), kBar);
    EXPECT_EQ(at(x, rowOf(65)), kBar);
    EXPECT_EQ(at(x, rowOf(35)), kBar);
    EXPECT_EQ(at(x, rowOf(65) - 2), kWhite);
    EXPECT_EQ(at(x - 2, rowOf(45)), kBar);
    EXPECT_EQ(at(x + 2, rowOf(55)), kBar);
    EXPECT_EQ(at(x + 2, rowOf(45)), kWhite);
    EXPECT_EQ(at(x - 2, rowOf(55)), kWhite);

    // The selected price 12 is black on its two-point selection bar, which
    // runs the full height.
    const int s = columnOf(12);
    EXPECT_EQ(at(s, (rowOf(72) + rowOf(42)) / 2), kBlack);
    EXPECT_EQ(at(s + 2, rowOf(62)), kBlack);
    EXPECT_EQ(at(s, 1), kBar);
    EXPECT_EQ(at(s + 1, 1), kBar);
    EXPECT_EQ(at(s, h - 1), kBar);
    EXPECT_EQ(at(s - 1, 1), kBandFill);
    EXPECT_EQ(at(s + 2, 1), kBandFill);
    EXPECT_EQ(graph->selectionBarOrigin(), QPointF(s + 0.5, 0));
}

TEST_F(HiLoCloseGraphWidgetTest, NumbersThatCannotBeDrawnLeaveTheRest)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    source.points[3] = QVTHiLoCloseDataPointMake(nan, 50, inf, -inf);
    source.points[4] = QVTHiLoCloseDataPointMake(50, nan, 60, 40);
    startAt(0);
    const QImage image = graph->grab().toImage();
    // The bar with an infinite range runs the plot's height; the price
    // without a close is left out.
    EXPECT_EQ(image.pixelColor(columnOf(3) + 2, rowOf(50)), kBar);
    EXPECT_EQ(image.pixelColor(columnOf(3), 20), kBar);
    EXPECT_EQ(image.pixelColor(columnOf(4), rowOf(50)), kWhite);
    EXPECT_EQ(image.pixelColor(columnOf(5), rowOf(55)), kBar);
}

TEST_F(HiLoCloseGraphWidgetTest, RulerTicksEveryStepInsetFifteenPoints)
{
    startAt(0);
    QVTHiLoCloseGraphRulerView *ruler = graph->rulerView();
    const QImage image = ruler->grab().toImage();
    const int h = image.height();
    ASSERT_EQ(image.width(), 40);
    // Axis 0..100 in steps of 25: ticks at 15 + (h - 30) i / 4 from the
    // bottom, two points long left of the axis line at x 39.
    for (int i = 0; i <= 4; ++i) {
        const int row = int(std::floor(h - (15 + (h - 30) * i / 4.0)));
        EXPECT_EQ(image.pixelColor(37, row), kRulerGray) << i;
        EXPECT_EQ(image.pixelColor(38, row), kRulerGray) << i;
        EXPECT_NE(image.pixelColor(38, row + 4), kRulerGray) << i;
    }
    EXPECT_EQ(image.pixelColor(39, 0), kRulerGray);
    EXPECT_EQ(image.pixelColor(39, h - 1), kRulerGray);

    // A redraw of the lower half puts the ticks where the whole ruler has
    // them.
    QImage half(ruler->size(), QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::red);
    const QRect lower(0, h / 2, 40, h - h / 2);
    ruler->render(&half, lower.topLeft(), QRegion(lower));
    for (int y = lower.top(); y < h; ++y)
        EXPECT_EQ(half.pixelColor(38, y) == kRulerGray, image.pixelColor(38, y) == kRulerGray) << y;
    const QList<QVTHiLoCloseGraphRulerTick> ticks = graph->model().rulerTicks(h, QLocale::c());
    ASSERT_EQ(ticks.size(), 5);
    EXPECT_EQ(ticks.at(1).label, QStringLiteral("25.00"));
}

TEST_F(HiLoCloseGraphWidgetTest, ClicksAndKeysMoveTheSelection)
{
    struct Step
    {
        // A click at the x, else the key.
        double clickX;
        Qt::Key key;
        qint64 selected;
    };
    // Starting at 5, its bar at 52.5; each click measures from where the
    // bar was drawn last.
    const Step steps[] = {
        {20, Qt::Key_unknown, 2},   {27, Qt::Key_unknown, 2},    {-1, Qt::Key_Right, 3}, {-1, Qt::Key_Up, 4},
        {-1, Qt::Key_Down, 3},      {-1, Qt::Key_Left, 2},       {-1, Qt::Key_Left, 1},  {-1, Qt::Key_Left, 0},
        {-1, Qt::Key_Left, 0},      {299, Qt::Key_unknown, 29},  {-1, Qt::Key_Right, 29},
    };
    startAt(5);
    QList<qint64> expected;
    for (const Step &step : steps) {
        const qint64 before = graph->selectedIndex();
        if (step.clickX >= 0)
            click(step.clickX);
        else
            QTest::keyClick(graph, step.key);
        if (step.selected != before)
            expected.append(step.selected);
        EXPECT_EQ(graph->selectedIndex(), step.selected) << step.clickX << " " << step.key;
        graph->grab();
    }
    EXPECT_EQ(delegate.indexes, expected);
    EXPECT_TRUE(graph->hasFocus());
}

TEST_F(HiLoCloseGraphWidgetTest, DraggingTheSelectionBarAndScrolling)
{
    startAt(5);
    // From beside the bar: the press changes nothing, the drag moves it.
    send(QEvent::MouseButtonPress, 54, Qt::LeftButton);
    send(QEvent::MouseMove, 55, Qt::LeftButton);
    send(QEvent::MouseMove, 90, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 90, Qt::NoButton);
    EXPECT_EQ(graph->selectedIndex(), 8);
    graph->grab();

    // From away from the bar: the press is a click, the drag moves nothing.
    send(QEvent::MouseButtonPress, 120, Qt::LeftButton);
    EXPECT_EQ(graph->selectedIndex(), 11);
    send(QEvent::MouseMove, 121, Qt::LeftButton);
    send(QEvent::MouseMove, 200, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 200, Qt::NoButton);
    EXPECT_EQ(graph->selectedIndex(), 11);
    EXPECT_EQ(delegate.indexes, QList<qint64>({8, 11}));

    // Selecting past the right edge scrolls the bar into view.
    graph->grab();
    graph->setSelectedIndex(29);
    QScrollBar *bar = area->horizontalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->value(), 0);
    graph->grab();
    graph->setSelectedIndex(0);
    EXPECT_EQ(bar->value(), 0);
}

// What a person sees: four months of prices with the ruler, one selected.
TEST(HiLoCloseGraphScreenshotTest, HiLoCloseGraph)
{
    RecordingGraphDataSource source;
    double close = 42;
    const QDate start(2012, 3, 1);
    QList<quint64> lengths;
    for (int month = 0; month < 4; ++month) {
        const QDate first = start.addMonths(month);
        const int days = first.daysInMonth() - 9;
        for (int day = 0; day < days; ++day) {
            const double open = close;
            close = open + std::sin(0.7 * (month * 31 + day)) * 1.6 + 0.15;
            source.points.append(QVTHiLoCloseDataPointMake(open, close, std::max(open, close) + 0.8,
                                                           std::min(open, close) - 0.7));
        }
        source.sections.append({{0, quint64(days)},
                                QStringLiteral("%1 %2").arg(QLocale::c().standaloneMonthName(first.month())).arg(first.year())});
    }
    source.minimum = 1e9;
    source.maximum = -1e9;
    for (const QVTHiLoCloseDataPoint &point : source.points) {
        source.minimum = std::min(source.minimum, point.low);
        source.maximum = std::max(source.maximum, point.high);
    }

    QVTHiLoCloseGraphScrollArea area;
    auto *graph = new QVTHiLoCloseGraph;
    area.resize(700, 260);
    area.setWidget(graph);
    ASSERT_TRUE(graph->installRuler());
    graph->setDataSource(&source);
    graph->reloadData();
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    graph->setSelectedIndex(40);
    QApplication::processEvents();
    EXPECT_EQ(graph->width(), 10 * source.points.size());
    saveScreenshot(&area, QStringLiteral("hi-lo-close-graph"));
}

} // namespace
