/*
 * Checks the reversed box's gradient colours, then renders it and the base box at one size and
 * compares their edge pixels, expecting one's top to match the other's bottom.
 */
#include "views/QVTGrayBackgroundBox.h"
#include "views/QVTReverseGrayBackgroundBox.h"

#include "../UiKitTestSupport.h"

#include <gtest/gtest.h>

TEST(ReverseGrayBackgroundBox, PaintsTheBaseBoxesGreysTheOtherWayUp)
{
    QVTReverseGrayBackgroundBox reverse;
    EXPECT_EQ(reverse.gradientStartColor().spec(), QColor::Rgb);
    // The start colour belongs to the bottom edge: 0.82 is expected there again in the rendered
    // pixels.
    EXPECT_NEAR(reverse.gradientStartColor().redF(), 0.82, 1e-3);
    EXPECT_NEAR(reverse.gradientEndColor().redF(), 0.92, 1e-3);
    EXPECT_NEAR(reverse.gradientEndColor().alphaF(), 1.0, 1e-3);

    QVTGrayBackgroundBox base;
    const auto edges = [](QVTGrayBackgroundBox &box) {
        box.resize(80, 40);
        const QImage image = box.grab().toImage();
        // Rows count down from 0, so at height 40 row 39 is the bottom; callers unpack bottom
        // first.
        return std::pair(image.pixelColor(40, 39), image.pixelColor(40, 0));
    };
    const auto [reverseBottom, reverseTop] = edges(reverse);
    const auto [baseBottom, baseTop] = edges(base);
    saveScreenshot(&reverse, QStringLiteral("reverse-gray-background-box"));
    // Darker below, lighter above: grey, and where the base box is not.
    EXPECT_NEAR(reverseBottom.redF(), 0.82, 0.01);
    EXPECT_NEAR(reverseTop.redF(), 0.92, 0.01);
    EXPECT_EQ(reverseTop.red(), reverseTop.blue());
    // One 8-bit level is 1/255, about 0.0039, so 0.005 lets the edges differ by one level but not
    // two.
    EXPECT_NEAR(reverseBottom.redF(), baseTop.redF(), 0.005);
    EXPECT_NEAR(reverseTop.redF(), baseBottom.redF(), 0.005);
    EXPECT_GT(baseBottom.red(), baseTop.red());
}
