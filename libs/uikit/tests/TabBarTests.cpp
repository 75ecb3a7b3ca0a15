// The gradient tab style's geometry and the tab bar built on it.
#include "controls/PSMUnifiedGradientTabStyle.h"
#include "controls/QVTMTabBarControl.h"

#include "UiKitTestSupport.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the tab style's widths, rectangles, shapes and colours as plain numbers, then the tab bar
// that sizes its tabs with them. The style tests describe a tab through tabCell, whose frame runs
// from 10 to 170 across and 0 to 22 down, so expected coordinates are sums from those edges. Text
// widths are measured at run time with the style's own fonts. The control tests put tabs into a
// QVTMTabBarControl and compare it with the style it returns.
PSMTabCellDescription tabCell(bool close, bool icon, int count, bool indicator)
{
    PSMTabCellDescription cell;
    cell.frame = QRectF(10, 0, 160, 22);
    cell.title = QStringLiteral("Checking");
    cell.hasCloseButton = close;
    if (icon) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        cell.icon = pixmap;
    }
    cell.count = count;
    cell.indicatorVisible = indicator;
    return cell;
}

// Restores the default locale after a test that sets one.
struct DefaultLocaleGuard
{
    // A default-constructed QLocale copies the default in force at that moment, so the guard has
    // to exist before the test's first setDefault call.
    QLocale saved;
    ~DefaultLocaleGuard() { QLocale::setDefault(saved); }
};

} // namespace

TEST(GradientTabStyle, MinimumAndDesiredWidthsAddUpTheParts)
{
    const PSMUnifiedGradientTabStyle style;
    const qreal close = style.closeButtonImage().width();
    // A null pixmap is 0 wide; the sums below would then no longer show whether the button's width
    // is counted.
    ASSERT_GT(close, 0);
    const qreal titleWidth = QFontMetricsF(PSMUnifiedGradientTabStyle::titleFont()).horizontalAdvance(
        QStringLiteral("Checking"));
    struct Case
    {
        const char *name;
        bool close, icon;
        int count;
        bool indicator;
        qreal parts; // everything but the title
    };
    // Each part brings its own gap and the two outer margins are 6 each. The bare tab has 12 of
    // parts, so its minimum is 12 + 30 = 42.
    const Case cases[] = {
        {"everything", true, true, 3, true, 6 + (close + 4) + 20 + (20 + 4) + 20 + 6},
        {"bare", false, false, 0, false, 6 + 6},
        {"icon only", false, true, 0, false, 6 + 20 + 6},
        {"count only", false, false, 7, false, 6 + (20 + 4) + 6},
    };
    for (const Case &c : cases) {
        const PSMTabCellDescription cell = tabCell(c.close, c.icon, c.count, c.indicator);
        // The minimum grants the title a flat 30, whatever its text, while the desired width uses
        // the measured text. Both are rounded up to whole points, so a fractional text width is
        // not cut short.
        EXPECT_EQ(style.minimumWidthOfTabCell(cell), std::ceil(c.parts + 30)) << c.name;
        EXPECT_EQ(style.desiredWidthOfTabCell(cell), std::ceil(c.parts + titleWidth)) << c.name;
    }

    // A suppressed close button takes no room.
    PSMTabCellDescription suppressed = tabCell(true, false, 0, false);
    suppressed.closeButtonSuppressed = true;
    EXPECT_EQ(style.minimumWidthOfTabCell(suppressed), 6 + 30 + 6);
}

TEST(GradientTabStyle, FourDigitCountIsGroupedAndWidensTheCounter)
{
    const DefaultLocaleGuard guard;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(PSMUnifiedGradientTabStyle::objectCountText(1234), QStringLiteral("1,234"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(PSMUnifiedGradientTabStyle::objectCountText(1234), QStringLiteral("1.234"));
    // Qt's C locale leaves out group separators by default, so the comma here shows that the style
    // groups the digits even then.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(PSMUnifiedGradientTabStyle::objectCountText(1234), QStringLiteral("1,234"));

    const PSMUnifiedGradientTabStyle style;
    const QFontMetricsF metrics(PSMUnifiedGradientTabStyle::objectCountFont());
    const PSMTabCellDescription wide = tabCell(false, false, 1234, false);
    const QRectF counter = style.objectCounterRectForTabCell(wide);
    // The counter is its text plus 8, once that exceeds the least width of 20. With no indicator
    // it ends at the right margin, 170 - 6 = 164.
    EXPECT_DOUBLE_EQ(counter.width(), metrics.horizontalAdvance(QStringLiteral("1,234")) + 8);
    EXPECT_EQ(counter.height(), 14);
    EXPECT_DOUBLE_EQ(counter.right(), wide.frame.right() - 6);

    // One digit: the counter keeps its least width of 20, moved left past a
    // visible indicator.
    const PSMTabCellDescription narrow = tabCell(false, false, 3, true);
    // The indicator reserves 20, its 16 and a gap of 4, so the counter spans 124 to 144. Its
    // height of 14 is centred in 22, which gives y = 4.
    EXPECT_EQ(style.objectCounterRectForTabCell(narrow), QRectF(170 - 6 - 20 - 20, 4, 20, 14));
    // A count of 0 means no counter at all, not a counter showing 0.
    EXPECT_TRUE(style.objectCounterRectForTabCell(tabCell(false, false, 0, true)).isNull());
}

TEST(GradientTabStyle, PartRectangles)
{
    const PSMUnifiedGradientTabStyle style;
    const qreal close = style.closeButtonImage().width();
    const PSMTabCellDescription all = tabCell(true, true, 3, true);
    EXPECT_EQ(style.closeButtonRectForTabCell(all), QRectF(QPointF(16, 4), style.closeButtonImage().size()));
    // Parts are placed from left to right: the close button at 10 + 6 = 16, then the icon 4 past
    // the button's right edge.
    EXPECT_EQ(style.iconRectForTabCell(all), QRectF(16 + close + 4, 4, 16, 16));
    EXPECT_EQ(style.indicatorRectForTabCell(all), QRectF(170 - 6 - 16, 2, 16, 16));
    const PSMTabCellDescription none = tabCell(false, false, 0, false);
    EXPECT_TRUE(style.closeButtonRectForTabCell(none).isNull());
    EXPECT_TRUE(style.iconRectForTabCell(none).isNull());
    EXPECT_TRUE(style.indicatorRectForTabCell(none).isNull());
    // Without a close button the icon moves up to the left margin; no gap is kept for the missing
    // button.
    EXPECT_EQ(style.iconRectForTabCell(tabCell(false, true, 0, false)), QRectF(16, 4, 16, 16));

    // The label starts 4 before the running position and leaves room for
    // the counter and the indicator.
    const QRectF label = style.labelRect(all, 13);
    EXPECT_EQ(label.x(), 16 + (close + 4) + (16 + 4) - 4);
    EXPECT_EQ(label.y(), (22 - 13) / 2.0 - 1);
    // The close button's width cancels out of the right edge: 170 - 4 - 20 - 24 = 122, which stops
    // 2 short of the counter at 124.
    EXPECT_EQ(label.width(), 160 - (label.x() - 10) - 4 - 20 - (20 + 4));
}

TEST(GradientTabStyle, TabShapeAndFills)
{
    struct Case
    {
        QRectF frame;
        qreal radius;
    };
    // The radius is 6, but at most half of either side of the tabRect. A frame 11 wide gives a
    // rectangle 10 wide and so a radius of 5; one 9 high gives 4.5.
    const Case cases[] = {{QRectF(0, 0, 100, 22), 6}, {QRectF(0, 0, 11, 22), 5}, {QRectF(0, 0, 40, 9), 4.5}};
    for (const Case &c : cases)
        EXPECT_EQ(PSMUnifiedGradientTabStyle::cornerRadius(PSMUnifiedGradientTabStyle::tabRect(c.frame)), c.radius)
            << c.frame.width();

    // Half a point comes off each side and the whole is raised by half a point, so the bottom edge
    // lies at 21.5.
    EXPECT_EQ(PSMUnifiedGradientTabStyle::tabRect(QRectF(10, 0, 100, 22)), QRectF(10.5, -0.5, 99, 22));
    const QPainterPath path = PSMUnifiedGradientTabStyle::tabPath(QRectF(10, 0, 100, 22));
    // Square at the bottom, rounded at the top.
    EXPECT_TRUE(path.contains(QPointF(10.6, 21.4)));
    EXPECT_TRUE(path.contains(QPointF(109.4, 21.4)));
    // This point is only 0.3 inside the rectangle's top left corner, where the curve of radius 6
    // has already cut it away. The bottom points are 0.1 from their corners and still inside.
    EXPECT_FALSE(path.contains(QPointF(10.8, -0.2)));
    EXPECT_FALSE(path.contains(QPointF(109.2, -0.2)));
    EXPECT_TRUE(path.contains(QPointF(60, 0)));

    // With both flags set the fill differs from the one the second flag gives alone, so hovering
    // does not replace the look of a selected tab.
    const auto selected = PSMUnifiedGradientTabStyle::tabFill(true, true);
    EXPECT_NEAR(selected.start.redF(), 0.91, 1e-3);
    EXPECT_NEAR(selected.end.redF(), 0.791, 1e-3);
    const auto hovered = PSMUnifiedGradientTabStyle::tabFill(false, true);
    EXPECT_NEAR(hovered.start.redF(), 0.70, 1e-3);
    EXPECT_NEAR(hovered.end.redF(), 0.73, 1e-3);
    const auto plain = PSMUnifiedGradientTabStyle::tabFill(false, false);
    EXPECT_NEAR(plain.start.redF(), 0.71, 1e-3);
    EXPECT_NEAR(plain.start.alphaF(), 0.6, 1e-3);
    EXPECT_NEAR(plain.end.alphaF(), 0.7, 1e-3);
    const auto bar = PSMUnifiedGradientTabStyle::barFill();
    EXPECT_NEAR(bar.start.blueF(), 229 / 255.0, 1e-3);
    EXPECT_NEAR(bar.start.alphaF(), 0.9, 1e-3);
    EXPECT_NEAR(bar.end.greenF(), 210 / 255.0, 1e-3);
}

TEST(TabBarControl, NamesMarginsAndImages)
{
    QVTMTabBarControl bar;
    EXPECT_EQ(bar.tabStyle().name(), QStringLiteral("Unified"));
    // Asking for the style already in place returns false.
    EXPECT_FALSE(bar.setStyleNamed(QStringLiteral("Unified")));
    EXPECT_FALSE(bar.tabsClosable());
    EXPECT_EQ(bar.tabStyle().leftMarginForTabBarControl(), 5);
    EXPECT_EQ(bar.tabStyle().rightMarginForTabBarControl(), 24);
    for (const QPixmap &image : {bar.tabStyle().closeButtonImage(), bar.tabStyle().closeButtonPressedImage(),
                                 bar.tabStyle().closeButtonRolloverImage(), bar.tabStyle().addTabButtonImage(),
                                 bar.tabStyle().addTabButtonPressedImage(),
                                 bar.tabStyle().addTabButtonRolloverImage()})
        EXPECT_FALSE(image.isNull());

    bar.resize(300, 30);
    // The cell lies between the two margins, 271 wide, and sits on the bar's bottom edge: 30 - 22
    // = 8.
    EXPECT_EQ(bar.genericCellRect(), QRectF(5, 8, 300 - 5 - 24, 22));
}

TEST(TabBarControl, TabsTakeTheStylesWidthsAndCannotBeDragged)
{
    QVTMTabBarControl bar;
    bar.addTab(QStringLiteral("Checking"));
    bar.addTab(QStringLiteral("Savings"));
    bar.addTab(QStringLiteral("Visa"));
    bar.setTabObjectCount(1, 1234);
    bar.setTabIndicatorVisible(2, true);
    EXPECT_EQ(bar.tabObjectCount(1), 1234);
    EXPECT_TRUE(bar.tabIndicatorVisible(2));
    // Counts and indicators belong to the tab, not to its index: after the removal those of
    // Savings and Visa must be found one place lower.
    bar.removeTab(0);
    EXPECT_EQ(bar.tabObjectCount(0), 1234);
    EXPECT_TRUE(bar.tabIndicatorVisible(1));
    bar.insertTab(0, QStringLiteral("Checking"));
    // The inserted tab starts with a count of 0 and does not inherit the one that stood at its
    // index.
    EXPECT_EQ(bar.tabObjectCount(0), 0);
    EXPECT_EQ(bar.tabObjectCount(1), 1234);

    // The 40 to spare keeps the tabs from being squeezed, since the loop below expects each at its
    // full desired width.
    bar.resize(bar.sizeHint().width() + 40, 22);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    for (int index = 0; index < bar.count(); ++index) {
        // The desired width is already a whole number, so the cast to int drops nothing.
        EXPECT_EQ(bar.tabRect(index).width(), int(bar.tabStyle().desiredWidthOfTabCell(bar.cellDescription(index))));
        EXPECT_EQ(bar.tabRect(index).height(), 22);
    }
    saveScreenshot(&bar, QStringLiteral("tab-bar"));

    // Even when asked to be movable, a drag leaves the order alone.
    bar.setMovable(true);
    const QPoint from = bar.tabRect(0).center();
    const QPoint to = bar.tabRect(2).center();
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, from);
    // The pointer travels in ten even steps, the last one exactly on the third tab's centre, so
    // the move is a real drag and not a single jump.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&bar, from + (to - from) * step / 10);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(bar.tabText(0), QStringLiteral("Checking"));
    EXPECT_EQ(bar.tabText(2), QStringLiteral("Visa"));
}
