// The image resize button, the income level indicator, the titleless
// window and the vertically aligned text cell.
#include "cells/QVTVerticallyAlignedTextFieldCell.h"
#include "controls/ImageResizeButton.h"
#include "controls/IncomeLevelIndicator.h"
#include "windows/QVTTitlelessWindow.h"

#include "UiKitTestSupport.h"

#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A newly made QImage has undefined pixels until it is filled.
QImage solidImage(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A 40 × 40 button at (10, 50) in a parent, set up with `image`.
struct ButtonFixture
{
    // The geometry and image are in place before awakeFromLayout() runs, so the button wakes with
    // both set. The button is a child of `parent`, which deletes it; the raw pointer is good for
    // as long as the fixture lives.
    explicit ButtonFixture(const QImage &image)
    {
        parent.resize(200, 200);
        button = new ImageResizeButton(&parent);
        button->setGeometry(10, 50, 40, 40);
        button->setImage(image);
        button->awakeFromLayout();
    }
    QWidget parent;
    ImageResizeButton *button;
};

TEST(ImageResizeButtonTest, shrinkingScalesTheImageAndOnlyTheHeightFollows)
{
    ButtonFixture fixture(solidImage(32, 32, Qt::darkBlue));
    ImageResizeButton &button = *fixture.button;
    ASSERT_EQ(button.originalImage().size(), QSize(32, 32));

    button.setFrameByScalingImage(QRect(10, 50, 40, 30));
    // The height drops from 40 to 30, and the image loses the same 10 points: 32 - 10 = 22. Its
    // width stays at 32.
    EXPECT_EQ(button.image().size(), QSize(32, 22));
    EXPECT_EQ(button.size(), QSize(40, 30));
    // Same unflipped origin: x and the bottom edge stay.
    EXPECT_EQ(button.x(), 10);
    // The old frame's last row is 50 + 40 - 1 = 89. To keep it there at a height of 30, the top
    // moves down from 50 to 60.
    EXPECT_EQ(button.geometry().bottom(), 89);

    button.setFrameByScalingImage(QRect(10, 50, 60, 44)); // growing: full-size image, width unchanged
    EXPECT_EQ(button.image().size(), QSize(32, 32));
    EXPECT_EQ(button.size(), QSize(40, 44));
}

TEST(ImageResizeButtonTest, aNarrowImageIsNoOriginalSoResetsLeaveNoImage)
{
    ButtonFixture fixture(solidImage(16, 16, Qt::red));
    ImageResizeButton &button = *fixture.button;
    EXPECT_TRUE(button.originalImage().isNull());
    button.resetImage();
    EXPECT_TRUE(button.image().isNull());
    // Each reset has put the missing original, a null image, in place of the current one, so the
    // image is set again before the next way of resetting is tried.
    button.setImage(solidImage(16, 16, Qt::red));
    button.showImageWithoutChangingFrame();
    EXPECT_TRUE(button.image().isNull());
    button.setImage(solidImage(16, 16, Qt::red));
    button.setFrameByScalingImage(QRect(10, 50, 40, 30));
    EXPECT_TRUE(button.image().isNull());
}

TEST(ImageResizeButtonTest, hidingAndShowingTheImageKeepsTheFrame)
{
    ButtonFixture fixture(solidImage(32, 32, Qt::darkGreen));
    ImageResizeButton &button = *fixture.button;
    const QRect frame = button.geometry();
    button.hideImageWithoutChangingFrame();
    EXPECT_EQ(button.geometry(), frame);
    // Hiding swaps in a fully transparent image of the same size, so the layout sees no
    // difference.
    EXPECT_EQ(button.image().size(), QSize(32, 32));
    EXPECT_EQ(button.image().pixelColor(16, 16).alpha(), 0);
    button.showImageWithoutChangingFrame();
    EXPECT_EQ(button.geometry(), frame);
    EXPECT_EQ(button.image(), button.originalImage());
    button.setOriginalImage(QImage()); // ignored
    EXPECT_FALSE(button.originalImage().isNull());
}

TEST(ImageResizeButtonTest, aClickOpensTheMenuAtTheLeftEdgeFourPointsBelow)
{
    ButtonFixture fixture(solidImage(32, 32, Qt::darkGreen));
    ImageResizeButton &button = *fixture.button;
    QMenu menu;
    menu.addAction(QStringLiteral("Show Large Size"));
    button.setButtonMenu(&menu);
    fixture.parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.parent));

    QPoint openedAt;
    bool downWhileOpen = false;
    // Armed before the click, because the click does not return while the menu is open. The timer
    // fires inside the menu's own event loop, records the state and closes the menu, which lets
    // the test go on.
    QTimer::singleShot(50, &menu, [&] {
        openedAt = menu.pos();
        downWhileOpen = button.isDown();
        menu.close();
    });
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 20));
    // The button is 40 high and the gap is 4, hence 44. The x of 0 shows that the menu lines up
    // with the button's left edge and not with the click at 20.
    EXPECT_EQ(openedAt, button.mapToGlobal(QPoint(0, 44)));
    EXPECT_TRUE(downWhileOpen);
    EXPECT_FALSE(button.isDown());
}

TEST(ImageResizeButtonTest, aDisabledButtonWithAMenuDoesNothing)
{
    ButtonFixture fixture(solidImage(32, 32, Qt::darkGreen));
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    fixture.button->setButtonMenu(&menu);
    fixture.button->setEnabled(false);
    fixture.parent.show();
    bool opened = false;
    // Should the menu open after all, this also closes it, so the test fails instead of hanging.
    QTimer::singleShot(50, &menu, [&] {
        opened = menu.isVisible();
        menu.close();
    });
    QTest::mouseClick(fixture.button, Qt::LeftButton, {}, QPoint(20, 20));
    // Waits longer than the timer's 50 ms; otherwise `opened` could still be false merely because
    // nobody had looked yet.
    QTest::qWait(80);
    EXPECT_FALSE(opened);
}

TEST(IncomeLevelIndicatorTest, levelsAreSinglePrecisionFractionsOfTheMaximum)
{
    // The warning level is 0.9 in single precision, slightly less than 0.9, so for 200 it is about
    // 179.999995 and not 180. The critical level is one half, which a float holds exactly. A
    // maximum of 0 counts as 0.001 and gives 0.0005.
    const struct
    {
        double maximum;
        double warning;
        double critical;
    } cases[] = {
        {200, double(0.9f) * 200, 100},
        {1000, double(0.9f) * 1000, 500},
        {0, double(0.9f) * 0.001, 0.0005}, // a zero maximum is kept as 0.001
    };
    for (const auto &c : cases) {
        IncomeLevelIndicator indicator;
        indicator.setMaxValue(c.maximum);
        indicator.setDoubleValue(c.maximum);
        EXPECT_DOUBLE_EQ(indicator.warningValue(), c.warning) << c.maximum;
        EXPECT_DOUBLE_EQ(indicator.criticalValue(), c.critical) << c.maximum;
    }
    IncomeLevelIndicator indicator;
    indicator.setMaxValue(200);
    indicator.setDoubleValue(200);
    // Pins the single-precision result from both sides, since a factor of 0.9 in double precision
    // would reach 180.
    EXPECT_LT(indicator.warningValue(), 180.0); // just under
    EXPECT_GT(indicator.warningValue(), 179.99);
}

TEST(IncomeLevelIndicatorTest, fullerIsBetterAndClicksChangeNothing)
{
    // The bar as drawn, sampled just inside its left end.
    const auto barColor = [](double value) {
        // A new indicator for each sample keeps one colour from depending on the value before it.
        // grab() draws the widget without showing it.
        IncomeLevelIndicator indicator;
        indicator.resize(120, 16);
        indicator.setMaxValue(200);
        indicator.setDoubleValue(value);
        return indicator.grab().toImage().pixelColor(4, 8);
    };
    // For a maximum of 200 the levels lie at 100 and just under 180, so 40, 150 and 190 fall into
    // the three different bands.
    const QColor low = barColor(40);
    const QColor middle = barColor(150);
    const QColor high = barColor(190);
    EXPECT_GT(low.red(), low.green());
    EXPECT_GT(high.green(), high.red());
    EXPECT_NE(middle, low);
    EXPECT_NE(middle, high);
    // At the maximum it is the plain full bar, not the expense cell's check.
    EXPECT_EQ(barColor(200), high);

    IncomeLevelIndicator indicator;
    indicator.resize(120, 16);
    indicator.setMaxValue(200);
    indicator.setDoubleValue(120);
    indicator.show();
    // The click lands at 110 of 120 points, which would be about 183 if the bar took its value
    // from the mouse. It must stay at 120.
    QTest::mouseClick(&indicator, Qt::LeftButton, {}, QPoint(110, 8));
    EXPECT_DOUBLE_EQ(indicator.doubleValue(), 120);
    saveScreenshot(&indicator, QStringLiteral("kit-income-level-indicator"));
}

TEST(TitlelessWindowTest, isBorderlessWhateverItIsGivenAndCanBecomeKey)
{
    QVTTitlelessWindow window(QRect(40, 40, 200, 120));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.isWindow());
    EXPECT_TRUE(window.canBecomeKeyWindow());
    EXPECT_EQ(window.size(), QSize(200, 120));
    window.show();
    window.activateWindow();
    // Activation is granted by the window system some time after the request, so the test waits
    // for it instead of checking at once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(VerticallyAlignedTextFieldCellTest, centresTheTextInTheSpareHeight)
{
    // Half the spare height is added at the top, while the bottom edge stays put. In the first
    // case (40 - 20) / 2 = 10, so the top goes from 100 to 110 and the height from 40 to 30. In
    // the second half a point is kept, not rounded.
    const struct
    {
        QRectF frame;
        qreal natural;
        QRectF expected;
    } cases[] = {
        {QRectF(0, 100, 80, 40), 20, QRectF(0, 110, 80, 30)},
        {QRectF(5, 0, 80, 17), 16, QRectF(5, 0.5, 80, 16.5)},
        {QRectF(0, 0, 80, 16), 20, QRectF(0, 0, 80, 16)}, // no room: unchanged
    };
    for (const auto &c : cases)
        EXPECT_EQ(QVTVerticallyAlignedTextFieldCell::textFrame(c.frame, c.natural), c.expected);
}

TEST(VerticallyAlignedTextFieldCellTest, drawsTheTextLowerInATallRow)
{
    QStandardItemModel model(1, 1);
    // The model takes ownership of the item, whereas the view owns neither its model nor its
    // delegate, so both of those are locals.
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Groceries")));
    QTableView table;
    QVTVerticallyAlignedTextFieldCell cell;
    table.setItemDelegate(&cell);
    table.setModel(&model);
    table.verticalHeader()->setDefaultSectionSize(60);
    table.resize(240, 120);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const QImage picture = table.viewport()->grab().toImage();
    const QRect row = table.visualRect(model.index(0, 0));
    // Ink sits in the lower part of the row, below the middle's top edge.
    int firstInk = -1;
    // Scans from the top down for the first dark pixel. The break leaves only the inner loop; the
    // test on firstInk in the outer condition ends the search.
    for (int y = row.top(); y <= row.bottom() && firstInk < 0; ++y)
        for (int x = row.left(); x < row.right(); ++x)
            if (picture.pixelColor(x, y).lightness() < 128) {
                firstInk = y;
                break;
            }
    // Still -1 if no dark pixel was found, in which case the position below would mean nothing.
    ASSERT_GE(firstInk, 0);
    // The first ink must lie more than 15 pixels down the 60-pixel row, which text placed against
    // the top edge would not do.
    EXPECT_GT(firstInk - row.top(), 60 / 4);
    saveScreenshot(&table, QStringLiteral("kit-vertically-aligned-cell"));
}

} // namespace
