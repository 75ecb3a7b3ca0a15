/*
 * Checks colour, name and drag-image helpers of the kit against fixed expected values. The colour
 * and name tests run through small tables of cases, with a trace or message that tells which case
 * failed. The drag-image test paints a real widget and looks at one pixel of the result. The tests
 * share no state, so they can run in any order.
 */
#include "additions/QVTColor.h"
#include "additions/QVTFViewDragImage.h"
#include "additions/QVTMPersonName.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// QColor keeps its channels as integers, so a fraction such as 0.776 does not come back exactly;
// the tolerance covers that.
void expectRgb(const QColor &color, double red, double green, double blue, double alpha)
{
    EXPECT_NEAR(color.redF(), red, 1e-3);
    EXPECT_NEAR(color.greenF(), green, 1e-3);
    EXPECT_NEAR(color.blueF(), blue, 1e-3);
    EXPECT_NEAR(color.alphaF(), alpha, 1e-3);
}

TEST(RainbowColors, TwentyOneHuesThenTheCycleRepeats)
{
    EXPECT_TRUE(QVTColor::rainbowOfColorsOfLength(0).isEmpty());
    EXPECT_TRUE(QVTColor::rainbowOfColorsOfLength(-3).isEmpty());
    const QList<QColor> colors = QVTColor::rainbowOfColorsOfLength(22);
    ASSERT_EQ(colors.size(), 22);
    // Hues climb by 0.04 an index: 10 gives 0.4 and 20 gives 0.8. Index 21 starts over at 0.
    const std::pair<int, double> hues[] = {{0, 0.0}, {1, 0.04}, {10, 0.4}, {20, 0.8}, {21, 0.0}};
    for (const auto &[index, hue] : hues) {
        const QColor color = colors.at(index);
        EXPECT_EQ(color.spec(), QColor::Rgb);
        // The colours come back as RGB, so hue, saturation and value are read from a converted
        // copy, with some room for rounding.
        const QColor hsv = color.toHsv();
        EXPECT_NEAR(hsv.hsvHueF(), hue, 1e-3) << index;
        EXPECT_NEAR(hsv.hsvSaturationF(), 1.0, 1e-3) << index;
        EXPECT_NEAR(hsv.valueF(), 0.9, 1e-3) << index;
        EXPECT_EQ(color.alphaF(), 1.0f);
    }
    EXPECT_EQ(colors.at(21), colors.at(0));
}

TEST(ColorByLightening, MovesTowardsBlueOrAnswersFixedGrey)
{
    struct Case
    {
        QColor color;
        bool gray;
        double red, green, blue, alpha;
    };
    // Without grey, 0.224, 0.174 and 0.124 come off red, green and blue, and alpha is kept: white
    // gives 0.776, 0.826, 0.876. A channel stops at 0, as red 0.1 does in the third case. With
    // grey, neither the colour nor its alpha matters.
    const Case cases[] = {
        {QColor::fromRgbF(1, 1, 1), false, 0.776, 0.826, 0.876, 1.0},
        {QColor::fromRgbF(0.5, 0.5, 0.5, 0.4f), false, 0.276, 0.326, 0.376, 0.4},
        {QColor::fromRgbF(0.1f, 0.2f, 0.9f), false, 0.0, 0.026, 0.776, 1.0},
        {QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.3f), true, 0.79, 0.79, 0.79, 1.0},
        {QColor::fromRgbF(1, 1, 1), true, 0.79, 0.79, 0.79, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.color.name(QColor::HexArgb).toStdString() + (c.gray ? " grey" : ""));
        expectRgb(QVTColor::colorByLightening(c.color, c.gray), c.red, c.green, c.blue, c.alpha);
    }
}

TEST(PersonName, CompanyFirstAndLastInThatOrder)
{
    struct Case
    {
        const char *name;
        QVTMPersonCard card;
        std::optional<QString> expected;
    };
    const QString ann = QStringLiteral("Ann");
    const QString lee = QStringLiteral("Lee");
    const QString acme = QStringLiteral("Acme Plumbing");
    // The flag puts the company first, but a company also stands in when there is no name at all.
    // A first name that is present but empty still brings its joining space, which is why " Lee"
    // is expected.
    const Case cases[] = {
        {"only a first name", {ann, std::nullopt, std::nullopt, 0}, ann},
        {"company without the flag", {ann, lee, acme, 0}, QStringLiteral("Ann Lee")},
        {"company with the flag", {ann, lee, acme, QVTMPersonCard::showAsCompanyFlag}, acme},
        {"flag but no company", {ann, lee, std::nullopt, QVTMPersonCard::showAsCompanyFlag}, QStringLiteral("Ann Lee")},
        {"only a last name", {std::nullopt, lee, std::nullopt, 0}, lee},
        {"only a company", {std::nullopt, std::nullopt, acme, 0}, acme},
        {"an empty first name is present", {QString(), lee, std::nullopt, 0}, QStringLiteral(" Lee")},
        {"nothing", {}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTM_ABPerson::qvtmFormattedCompanyFirstLastName(c.card), c.expected) << c.name;
}

TEST(ViewDragImage, IsThePartOfTheViewAtEightyPercent)
{
    QWidget view;
    view.resize(120, 80);
    // Without this the widget would not fill itself with the palette's window colour, and the
    // pixel check would have nothing to find.
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, QColor(30, 120, 200));
    view.setPalette(palette);
    const QImage image = QVTFNSView_Image::qvtfDragImageForRect(&view, QRect(10, 20, 40, 30));
    ASSERT_EQ(image.size(), QSize(40, 30));
    const QColor pixel = image.pixelColor(20, 15);
    // Eighty percent of 255 is 204. Red and blue stay near the palette's values, because the
    // fading is in the alpha.
    EXPECT_NEAR(pixel.alpha(), 204, 1);
    EXPECT_NEAR(pixel.red(), 30, 2);
    EXPECT_NEAR(pixel.blue(), 200, 2);
    // An empty rectangle or a missing view gives a null image.
    EXPECT_TRUE(QVTFNSView_Image::qvtfDragImageForRect(&view, QRect()).isNull());
    EXPECT_TRUE(QVTFNSView_Image::qvtfDragImageForRect(nullptr, QRect(0, 0, 5, 5)).isNull());
}

} // namespace
