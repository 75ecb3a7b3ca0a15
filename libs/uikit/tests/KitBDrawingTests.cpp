// Gradient boxes, the level indicator, the metal header pieces, the caution
// bar, the metal slider and the white view.
#include "cells/iTableColumnHeaderCell.h"
#include "controls/ExpenseLevelIndicator.h"
#include "controls/QVTMMetalSliderCell.h"
#include "support/QVTMNamedImage.h"
#include "views/QVTDarkGrayBackgroundBox.h"
#include "views/QVTGrayBackgroundBox.h"
#include "views/QVTMCautionBarView.h"
#include "views/QVTMetalFrame.h"
#include "views/QVTWhiteBackgroundView.h"

#include "UiKitTestSupport.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks how boxes, level indicators, header cells, frames and sliders compute their colours and
// geometry, and how they look once painted. Many tests first compare calculated rectangles or
// levels with exact numbers, then render the widget or cell into an image and sample a few telling
// pixels. Painted widgets are mostly captured without being shown; tests that depend on window
// activation or a laid-out table show a real window and wait for it. Some tests also save a
// screenshot for viewing, which plays no part in the checks.
void expectColor(const QColor &actual, float red, float green, float blue, float alpha = 1.0f)
{
    // A colour that kept its HSV form would fail here even if its channels matched.
    EXPECT_EQ(actual.spec(), QColor::Rgb);
    // The tolerance absorbs rounding, as QColor stores its channels as integers and not as the
    // floats passed in.
    EXPECT_NEAR(actual.redF(), red, 1e-3);
    EXPECT_NEAR(actual.greenF(), green, 1e-3);
    EXPECT_NEAR(actual.blueF(), blue, 1e-3);
    EXPECT_NEAR(actual.alphaF(), alpha, 1e-3);
}

// Renders the widget without needing it on screen and brings the result to one fixed pixel format.
QImage grabbed(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The light box runs from 0.92 to 0.82 and the dark one from 0.82 to 0.94, so their gradients go
// in opposite directions.
TEST(GrayBackgroundBox, LoadsItsGreysAndStoresAnyColourAsRgb)
{
    QVTGrayBackgroundBox box;
    expectColor(box.gradientStartColor(), 0.92f, 0.92f, 0.92f);
    expectColor(box.gradientEndColor(), 0.82f, 0.82f, 0.82f);
    QVTDarkGrayBackgroundBox dark;
    expectColor(dark.gradientStartColor(), 0.82f, 0.82f, 0.82f);
    expectColor(dark.gradientEndColor(), 0.94f, 0.94f, 0.94f);

    // A white-only colour (a grey level) comes back as equal RGB.
    box.setGradientStartColor(QColor::fromHsvF(0, 0, 0.5f, 0.25f));
    // With no saturation, the HSV value 0.5 becomes 0.5 in all three channels, and the alpha of
    // 0.25 survives the conversion.
    expectColor(box.gradientStartColor(), 0.5f, 0.5f, 0.5f, 0.25f);
}

TEST(GrayBackgroundBox, PaintsFromTruncatedEdgesStartColourAtTheBottom)
{
    // The edges are truncated, not the size. Left 0.7 becomes 0 and right 11.6 becomes 11, giving
    // a width of 11 although 10.9 would truncate to 10. Negative edges go towards zero: -2.5 and
    // 2.5 become -2 and 2, a width of 4.
    EXPECT_EQ(QVTGrayBackgroundBox::gradientRect(QRectF(0.7, 1.6, 10.9, 20.3)), QRectF(0, 1, 11, 20));
    EXPECT_EQ(QVTGrayBackgroundBox::gradientRect(QRectF(-2.5, 0, 5, 10)), QRectF(-2, 0, 4, 10));

    QVTGrayBackgroundBox box;
    box.setGradientStartColor(Qt::red);
    box.setGradientEndColor(Qt::blue);
    const QLinearGradient gradient = box.gradientForBounds(QRectF(0, 0, 80, 40));
    // Widget coordinates grow downwards, so a start at y = 40 puts the start colour at the bottom
    // edge.
    EXPECT_EQ(gradient.start(), QPointF(0, 40));
    EXPECT_EQ(gradient.finalStop(), QPointF(0, 0));

    box.resize(80, 40);
    const QImage image = grabbed(box);
    const QColor bottom = image.pixelColor(40, 39);
    const QColor top = image.pixelColor(40, 0);
    // The limits are loose because the sampled pixels lie slightly inside the gradient and already
    // hold a trace of the other colour.
    EXPECT_GT(bottom.red(), 200);
    EXPECT_LT(bottom.blue(), 40);
    EXPECT_GT(top.blue(), 200);
    EXPECT_LT(top.red(), 40);
}

TEST(GrayBackgroundBox, SizeCommandsFollowTheHeight)
{
    struct Case
    {
        int height;
        bool large;
        bool small;
    };
    // 45 is the dividing height, where neither command is available. Below it (40, 44) the box can
    // only grow, above it (46, 50) only shrink.
    const Case cases[] = {{45, false, false}, {40, true, false}, {50, false, true}, {44, true, false},
                          {46, false, true}};
    for (const Case &c : cases) {
        QVTGrayBackgroundBox box;
        box.resize(100, c.height);
        EXPECT_EQ(box.validateMenuItem(QStringLiteral("showLargeSize:")), c.large) << c.height;
        EXPECT_EQ(box.validateMenuItem(QStringLiteral("showSmallSize:")), c.small) << c.height;
        // Commands other than the two sizes stay enabled whatever the height.
        EXPECT_TRUE(box.validateMenuItem(QStringLiteral("copy:"))) << c.height;
    }
}

// Walks through the sources of the name: no view, a view without a name, a table, a scroll area's
// content, and a view that is neither.
TEST(GrayBackgroundBox, AutosaveNameComesFromTheUpperViewsContent)
{
    QVTGrayBackgroundBox box;
    EXPECT_FALSE(box.autosaveName().has_value());

    QTableView table;
    box.setUpperView(&table);
    EXPECT_FALSE(box.autosaveName().has_value());
    table.setProperty("autosaveName", QStringLiteral("Plain"));
    EXPECT_EQ(box.autosaveName(), QStringLiteral("ToolbarBox State Autosave Plain"));
    // Both properties are set now, and the persistent columns name wins over the plain one.
    table.setProperty("persistentColumnsAutosaveName", QStringLiteral("Register"));
    EXPECT_EQ(box.autosaveName(), QStringLiteral("ToolbarBox State Autosave Register"));

    QScrollArea area;
    // The scroll area takes ownership of its content in setWidget(), so this pointer is never
    // deleted here.
    auto *content = new QWidget;
    content->setProperty("autosaveName", QStringLiteral("Inside"));
    area.setWidget(content);
    // The area itself has no name; the one expected below belongs to the widget inside it.
    box.setUpperView(&area);
    EXPECT_EQ(box.autosaveName(), QStringLiteral("ToolbarBox State Autosave Inside"));

    // A plain widget is no scroll view.
    QWidget plain;
    plain.setProperty("autosaveName", QStringLiteral("Nope"));
    box.setUpperView(&plain);
    EXPECT_FALSE(box.autosaveName().has_value());
    EXPECT_TRUE(box.createToolbarMenu());
}

TEST(ExpenseLevelIndicator, LevelsAndFullness)
{
    ExpenseLevelIndicatorCell cell;
    cell.setMaxValue(200);
    cell.setDoubleValue(10);
    // The default levels follow from the maximum: 75% of 200 is 150 for the warning, and the
    // maximum itself is the critical level.
    EXPECT_EQ(cell.warningValue(), 150);
    EXPECT_EQ(cell.criticalValue(), 200);

    cell.setMaxValue(0);
    // A maximum of zero is raised to 0.001. A value of 0 then counts as full but still earns no
    // check mark.
    EXPECT_EQ(cell.maxValue(), 0.001);
    cell.setDoubleValue(0);
    EXPECT_TRUE(cell.isFull());
    EXPECT_FALSE(cell.showsCheckMark());

    struct Case
    {
        double value;
        double maximum;
        bool checkMark;
    };
    // The check mark depends on the amounts agreeing to two decimals: 99.996 rounds to 100.00 and
    // gets it, 99.994 rounds to 99.99 and does not. A value slightly over, 100.004, still matches.
    const Case cases[] = {{99.996, 100.00, true}, {100, 100, true}, {99.994, 100, false}, {50, 100, false},
                          {100.004, 100, true}, {0, 100, false}};
    for (const Case &c : cases) {
        ExpenseLevelIndicatorCell probe;
        probe.setMaxValue(c.maximum);
        probe.setDoubleValue(c.value);
        EXPECT_EQ(probe.showsCheckMark(), c.checkMark) << c.value << " of " << c.maximum;
    }
}

// The control swaps in reversed levels when its value reaches the maximum and goes back to the
// ordinary ones at the next lower value.
TEST(ExpenseLevelIndicator, ControlTakesTheIncomeLevelsOnlyAtTheMaximum)
{
    ExpenseLevelIndicator control;
    control.setMaxValue(200);
    control.setDoubleValue(200);
    // At 200 of 200 the warning level sits just under 180, hence the narrow range instead of an
    // exact comparison. The critical level is half the maximum, below the warning.
    EXPECT_LT(control.cell().warningValue(), 180);
    EXPECT_GT(control.cell().warningValue(), 179.999);
    EXPECT_EQ(control.cell().criticalValue(), 100);

    control.setDoubleValue(120);
    EXPECT_EQ(control.cell().warningValue(), 150);
    EXPECT_EQ(control.cell().criticalValue(), 200);

    // A new maximum keeps the levels until the next value.
    control.setMaxValue(400);
    // 75% of the new maximum would be 300, but the levels are worked out again only when a value
    // is set.
    EXPECT_EQ(control.cell().warningValue(), 150);

    control.resize(100, 16);
    // The press lies a tenth of the way along the control, far from the current value, so any
    // reaction to the mouse would change the 120.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 8), QPointF(10, 8), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&control, &press);
    EXPECT_EQ(control.doubleValue(), 120);
}

// With levels at 75 and 100, the values 10, 80 and 120 fall into the three ranges and must give
// three different colours.
TEST(ExpenseLevelIndicator, BarColoursFollowTheLevels)
{
    ExpenseLevelIndicatorCell cell;
    cell.setMaxValue(100);
    cell.setDoubleValue(10);
    const QColor normal = cell.barColor();
    cell.setDoubleValue(80);
    const QColor warning = cell.barColor();
    cell.setDoubleValue(120);
    const QColor critical = cell.barColor();
    EXPECT_NE(normal, warning);
    EXPECT_NE(warning, critical);
    EXPECT_NE(normal, critical);

    // Reversed (income) levels: a low value is the critical one.
    cell.setWarningValue(90);
    cell.setCriticalValue(50);
    // The value is still 120, which lies above both reversed levels and therefore counts as
    // normal.
    EXPECT_EQ(cell.barColor(), normal);
    cell.setDoubleValue(40);
    // Setting both levels again after the value keeps this check independent of whatever
    // setDoubleValue() does to them. 40 lies below the critical 50.
    cell.setWarningValue(90);
    cell.setCriticalValue(50);
    EXPECT_EQ(cell.barColor(), critical);
}

TEST(ExpenseLevelIndicator, FullValueDrawsTheCheckMarkNotTheBar)
{
    const QPixmap check = qvtmNamedImage(QStringLiteral("green_check.png"));
    // The picture's width enters the expected positions below, so the test cannot go on without
    // it.
    ASSERT_FALSE(check.isNull());
    // The mark is a 16 by 16 square whose left edge is the middle of the bounds, 10 + 50 = 60,
    // less half the picture's width. A picture 16 wide would start at 52.
    EXPECT_EQ(ExpenseLevelIndicatorCell::checkMarkRect(QRectF(10, 4, 100, 16), check.width()),
              QRectF(60 - check.width() / 2.0, 4, 16, 16));

    ExpenseLevelIndicator control;
    control.resize(100, 16);
    control.setMaxValue(100);
    control.setDoubleValue(60);
    const QImage partial = grabbed(control);
    const QColor bar = control.cell().barColor();
    // 60 of 100 fills the bar well past x = 4, so this pixel must show the bar's colour.
    EXPECT_EQ(partial.pixelColor(4, 8).rgb(), bar.rgb());

    // Just short of the maximum, but equal to it at two decimals, so the mark replaces the bar.
    control.setDoubleValue(99.996);
    const QImage full = grabbed(control);
    saveScreenshot(&control, QStringLiteral("expense-level-full"));
    EXPECT_NE(full.pixelColor(4, 8).rgb(), bar.rgb());
    int checkInk = 0;
    for (int x = 0; x < full.width(); ++x) {
        for (int y = 0; y < full.height(); ++y) {
            const QColor c = full.pixelColor(x, y);
            // Picks out clearly green pixels; each must lie within the 16 columns where the mark
            // belongs.
            if (c.green() > 120 && c.red() < 90 && c.blue() < 110) {
                ++checkInk;
                EXPECT_GE(x, 50 - check.width() / 2);
                EXPECT_LT(x, 50 - check.width() / 2 + 16);
            }
        }
    }
    // Without this count the loop would also pass if no mark had been drawn at all.
    EXPECT_GT(checkInk, 10);
}

TEST(ExpenseLevelIndicator, ColumnCellDrawsEachRowAgainstItsOwnMaximum)
{
    QStandardItemModel model;
    const auto addRow = [&](double spent, double limit) {
        auto *item = new QStandardItem;
        item->setData(spent, Qt::DisplayRole);
        // Each row carries its own limit in the model, so one delegate can serve rows with
        // different maximums.
        item->setData(limit, ExpenseLevelIndicatorCell::MaxValueRole);
        model.appendRow(item);
    };
    addRow(99.996, 100);
    addRow(30, 100);
    addRow(30, 40);
    QTableView table;
    table.setModel(&model);
    // The view does not take ownership of a delegate; the table as parent makes sure it is
    // deleted.
    auto *cell = new ExpenseLevelIndicatorCell(&table);
    table.setItemDelegateForColumn(0, cell);
    table.setColumnWidth(0, 120);
    table.resize(200, 140);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    saveScreenshot(&table, QStringLiteral("expense-level-column"));

    const QImage image = table.viewport()->grab().toImage();
    // Counts the pixels in a row's cell that match the colour exactly, so blended edge pixels are
    // left out.
    const auto count = [&](int row, const QColor &color) {
        const QRect rect = table.visualRect(model.index(row, 0));
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += image.pixelColor(x, y).rgb() == color.rgb();
        return n;
    };
    const QColor normal = ExpenseLevelIndicatorCell::barColor(30, 75, 100);
    // 22.5 is 75% of 40. Spending 30 passes that level but not 40, so row 2 warns while the same
    // 30 against 100 in row 1 stays normal.
    const QColor warned = ExpenseLevelIndicatorCell::barColor(30, 22.5, 40);
    EXPECT_NE(normal.rgb(), warned.rgb());
    // Row 0 counts as full and shows the check mark in place of a bar.
    EXPECT_EQ(count(0, normal), 0);
    EXPECT_GT(count(1, normal), 20);
    EXPECT_EQ(count(1, warned), 0);
    EXPECT_GT(count(2, warned), 20);
}

TEST(MetalHeader, TitleCentresOverTheTable)
{
    const float titleWidth = float(QFontMetricsF(iTableColumnHeaderCell::titleFont())
                                       .horizontalAdvance(QStringLiteral("Payee")));
    iTableColumnHeaderCell cell(QStringLiteral("Payee"));
    cell.setTableWidth(300);
    const QRectF rect = cell.titleRect(QRectF(200, 0, 90, 17));
    // The title is centred over the table's 300 pixels, shifted by 2, and not over the cell that
    // starts at 200.
    EXPECT_FLOAT_EQ(float(rect.x()), 150 - titleWidth / 2 + 2);
    EXPECT_EQ(rect.y(), 2);
    EXPECT_EQ(rect.width(), 300);

    // Without a table width the title falls back to its own cell: 200 plus the same shift of 2,
    // and only as wide as its text.
    cell.setTableWidth(0);
    const QRectF own = cell.titleRect(QRectF(200, 0, 90, 17));
    EXPECT_EQ(own.x(), 202);
    EXPECT_FLOAT_EQ(float(own.width()), titleWidth);

    // Braces are needed, since parentheses around QString() would declare a function. A null
    // string means no title, and then the rectangle is empty even with a table width.
    iTableColumnHeaderCell untitled{QString()};
    EXPECT_FALSE(untitled.title().has_value());
    untitled.setTableWidth(300);
    EXPECT_TRUE(untitled.titleRect(QRectF(0, 0, 90, 17)).size().isNull());
}

TEST(MetalHeader, SixtyWideTitleOverThreeHundredStartsAt122)
{
    // Whatever the cell's own place.
    for (const qreal x : {0.0, 7.0, 240.0}) {
        // 300 / 2 - 60 / 2 + 2 = 122. The cell's x does not enter the sum, so all three positions
        // give the same rectangle.
        const QRectF rect = iTableColumnHeaderCell::titleRect(QRectF(x, 0, 50, 17), 300, QSizeF(60, 13));
        EXPECT_EQ(rect, QRectF(122, 2, 300, 13)) << x;
    }

    // Drawing takes the table width from the header view.
    iTableColumnHeaderCell cell(QStringLiteral("Amount"));
    QWidget header;
    header.resize(300, 17);
    QImage image(300, 17, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.drawWithFrame(painter, QRectF(40, 0, 100, 17), &header);
    painter.end();
    EXPECT_EQ(cell.tableWidth(), 300);
    // The dark copy of the title lies right of the cell, over the table's middle.
    bool darkInkRightOfCell = false;
    // The cell covers x = 40 to 139, so ink found from 141 on shows that the title is not confined
    // to its cell.
    for (int x = 141; x < 300 && !darkInkRightOfCell; ++x) {
        for (int y = 0; y < 17; ++y)
            darkInkRightOfCell |= image.pixelColor(x, y).lightness() < 60 && image.pixelColor(x, y).alpha() > 200;
    }
    // The alpha test in the loop matters: untouched transparent pixels read as black and would
    // otherwise count as dark ink.
    EXPECT_TRUE(darkInkRightOfCell);
    saveScreenshot(image, QStringLiteral("metal-column-header"));
}

TEST(MetalFrame, GreyFrameInsideAndWhiteEdgesOpenAtTheTop)
{
    QVTMetalFrame frame;
    EXPECT_EQ(frame.contentViewMargins(), QSizeF(1, 1));
    EXPECT_EQ(frame.contentsMargins(), QMargins(1, 1, 1, 1));
    // The grey frame is inset by 1 on every side, which leaves the outermost pixels to the white
    // highlight.
    EXPECT_EQ(QVTMetalFrame::greyFrameRect(QRectF(0, 0, 100, 50)), QRectF(1, 1, 98, 48));
    // Up from the bottom-left, along the bottom, up the right: nothing on top.
    const QPolygonF path = QVTMetalFrame::highlightPath(QRectF(0, 0, 100, 50));
    EXPECT_EQ(path, QPolygonF({QPointF(0, 1), QPointF(0, 50), QPointF(100, 50), QPointF(100, 1)}));

    frame.resize(100, 50);
    const QImage image = grabbed(frame);
    // Samples the grey line one pixel down, the white left edge, and the top edge, where the
    // highlight is missing.
    EXPECT_EQ(image.pixelColor(50, 1), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(0, 25), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(50, 0), QColor(Qt::white));
}

TEST(CautionBar, RepeatsWholeStripesPastTheRightEdge)
{
    // Copies 16 wide start at 5, 21, 37 and 53. The last begins before the right edge at 55 and
    // runs past it to 69, because stripes are not cut to fit.
    const QList<QRectF> rects = QVTMCautionBarView::stripeRects(QRectF(5, 2, 50, 10), 16);
    ASSERT_EQ(rects.size(), 4);
    EXPECT_EQ(rects.first(), QRectF(5, 2, 16, 10));
    EXPECT_EQ(rects.last(), QRectF(53, 2, 16, 10));

    QVTMCautionBarView bar;
    bar.resize(60, 20);
    ASSERT_FALSE(bar.stripeImage().isNull());
    const QImage striped = grabbed(bar);
    saveScreenshot(&bar, QStringLiteral("caution-bar"));
    // The stripe repeats: the same column of every copy looks alike.
    const int width = bar.stripeImage().width();
    EXPECT_EQ(striped.pixelColor(2, 10), striped.pixelColor(2 + width, 10));
    EXPECT_EQ(striped.pixelColor(2, 10), striped.pixelColor(2 + 2 * width, 10));

    // Without the picture nothing is drawn.
    bar.setStripeImage(QPixmap());
    // With background filling off and empty render flags, only the bar's own painting could colour
    // the image, so a transparent pixel proves that it drew nothing.
    bar.setAutoFillBackground(false);
    QImage empty(60, 20, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    bar.render(&empty, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(empty.pixelColor(2, 10).alpha(), 0);
}

TEST(WhiteBackgroundView, FillsWhite)
{
    QVTWhiteBackgroundView view;
    view.resize(30, 20);
    QImage image(30, 20, QImage::Format_ARGB32);
    // Starting transparent and rendering without the window background shows that the white comes
    // from the view itself. The last pixel checked is the far corner.
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(image.pixelColor(29, 19), QColor(Qt::white));
}

TEST(MetalSlider, PicturesFollowStateAndWindow)
{
    struct Case
    {
        bool highlighted, enabled, keyWindow;
        const char *knob, *gutter;
    };
    // The knob depends on highlight and enabling, the gutter on enabling and the key window. The
    // second row separates them: an enabled slider in another window keeps its normal knob over
    // the disabled gutter.
    const Case cases[] = {
        {false, true, true, "metal_knob.png", "slider_gutter.png"},
        {false, true, false, "metal_knob.png", "slider_gutter_disabled.png"},
        {false, false, true, "metal_knob_disabled.png", "slider_gutter_disabled.png"},
        {true, true, true, "metal_knob_down.png", "slider_gutter.png"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QVTMMetalSliderCell::knobImageName(c.highlighted, c.enabled), QLatin1String(c.knob));
        EXPECT_EQ(QVTMMetalSliderCell::gutterImageName(c.enabled, c.keyWindow), QLatin1String(c.gutter));
        // A name alone proves little, so each picture must also load.
        EXPECT_FALSE(qvtmNamedImage(QLatin1String(c.knob)).isNull()) << c.knob;
        EXPECT_FALSE(qvtmNamedImage(QLatin1String(c.gutter)).isNull()) << c.gutter;
    }
    // Exact centring would give (12.5, 5.5); the expected knob sits one pixel further left and
    // half a pixel higher.
    EXPECT_EQ(QVTMMetalSliderCell::knobImageRect(QRectF(10, 3, 20, 20), QSizeF(15, 15)), QRectF(11.5, 5, 15, 15));
    // The gutter keeps the left edge and width of its bounds, takes the picture's height of 5, and
    // starts 4 below the top.
    EXPECT_EQ(QVTMMetalSliderCell::gutterImageRect(QRectF(4, 8, 100, 6), 5), QRectF(4, 12, 100, 5));
}

TEST(MetalSlider, EnabledSliderInAnInactiveWindowShowsTheDisabledGutterOnly)
{
    QWidget window;
    auto *slider = new QVTMMetalSliderCell(Qt::Horizontal, &window);
    slider->resize(120, 24);
    window.resize(140, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(slider->currentGutterImageName(), QStringLiteral("slider_gutter.png"));

    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    // Activating the second window takes effect through the event loop, so the test waits until
    // the first has really lost its active state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isActiveWindow(); }));
    EXPECT_TRUE(slider->isEnabled());
    // The slider is still enabled; only its window changed, and of the two pictures only the
    // gutter follows that.
    EXPECT_EQ(slider->currentGutterImageName(), QStringLiteral("slider_gutter_disabled.png"));
    EXPECT_EQ(slider->currentKnobImageName(), QStringLiteral("metal_knob.png"));
    saveScreenshot(&window, QStringLiteral("metal-slider-inactive"));

    slider->setEnabled(false);
    EXPECT_EQ(slider->currentKnobImageName(), QStringLiteral("metal_knob_disabled.png"));
}
