/*
 * Pins down how the single graphics of a check behave: knob geometry and resizing, padding of
 * amount fields, fonts, attribute dictionaries and the position read-out. Most tests build
 * graphics on the stack and compare exact rectangles or strings. The MICR font and read-out tests
 * also write to the standard user defaults, which every test in the process shares, so they set
 * the keys they depend on before reading a result.
 */
#include "ImageGraphic.h"
#include "QVTCheckTextAttributes.h"
#include "QVTMicrFont.h"
#include "TextGraphic.h"

#include "defaults/UserDefaults.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A missing font falls back to a default QFont, so the comparison fails with a readable family
// name and no empty optional is dereferenced.
QString family(const TextGraphic &g)
{
    return QVTCheckText::font(g.textAttributes()).value_or(QFont()).family();
}

// Constraint bit 1 frees the width and shows the side knobs 6 and 8; bit 2 frees the height and
// shows 5 and 7. The corner knobs 1 to 4 need both bits. Parts 0 and 9 lie outside the knob range
// and must give empty rectangles.
TEST(GraphicTest, KnobsShowByTheResizeConstraints)
{
    Graphic g;
    g.setBounds(QRectF(10, 20, 100, 40));
    const struct {
        unsigned constraints;
        QList<int> shown;
    } cases[] = {{0, {}}, {1, {6, 8}}, {2, {5, 7}}, {3, {1, 2, 3, 4, 5, 6, 7, 8}}};
    for (const auto &c : cases) {
        g.setResizeConstraints(c.constraints);
        QList<int> shown;
        for (int part = 0; part <= 9; ++part)
            if (!g.rectForPart(part).isEmpty())
                shown.append(part);
        EXPECT_EQ(shown, c.shown) << c.constraints;
    }
    g.setResizeConstraints(3);
    // Knobs are 5 by 5 and centred on their point: the corner (110, 20) less 2.5 each way gives
    // (107.5, 17.5).
    EXPECT_EQ(g.rectForPart(3), QRectF(107.5, 17.5, 5, 5)); // top-right in the flipped view
    EXPECT_EQ(g.partHitByPoint(QPointF(110, 60)), 2);
    // A tiny graphic's knobs overlap: the lower part number wins.
    g.setBounds(QRectF(0, 0, 2, 2));
    EXPECT_EQ(g.partHitByPoint(QPointF(1, 1)), 1);
    EXPECT_FALSE(Graphic().containsPoint(QPointF(0, 0))); // zero size holds no point
}

TEST(GraphicTest, DraggingAKnobResizesWithinTheLimits)
{
    // Knobs on the left or top edge move the origin and shrink the size by the same amount. Part 1
    // dragged by (5, 6) takes x from 10 to 15, the width from 100 to 95 and the height from 40 to
    // 46. Sizes are held between 4 and 4000, and part 9 is no knob, so nothing changes.
    const struct {
        int part;
        QSizeF delta;
        QRectF result;
    } cases[] = {
        {1, {5, 6}, {15, 20, 95, 46}},  {2, {5, 6}, {10, 20, 105, 46}}, {3, {5, 6}, {10, 26, 105, 34}},
        {4, {5, 6}, {15, 26, 95, 34}},  {5, {5, 6}, {10, 20, 100, 46}}, {6, {5, 6}, {10, 20, 105, 40}},
        {7, {5, 6}, {10, 26, 100, 34}}, {8, {5, 6}, {15, 20, 95, 40}},  {9, {5, 6}, {10, 20, 100, 40}},
        // Past the minimum the origin keeps moving: the far edge goes instead.
        {8, {200, 0}, {210, 20, 4, 40}}, {2, {5000, 5000}, {10, 20, 4000, 4000}},
    };
    for (const auto &c : cases) {
        Graphic g;
        g.setBounds(QRectF(10, 20, 100, 40));
        g.movePart(c.part, c.delta);
        EXPECT_EQ(g.bounds(), c.result) << c.part;
    }
    // Already at the minimum width of 4, so dragging the left knob 10 to the right shifts the
    // whole graphic from x 10 to 20.
    Graphic narrow;
    narrow.setBounds(QRectF(10, 0, 4, 20));
    narrow.movePart(8, QSizeF(10, 0));
    EXPECT_EQ(narrow.bounds(), QRectF(20, 0, 4, 20));
    Graphic fixed;
    // Without constraint bits even a direct movePart() call leaves the bounds alone; hiding the
    // knobs is not the only guard.
    fixed.setResizeConstraints(0);
    fixed.setBounds(QRectF(0, 0, 50, 50));
    fixed.movePart(2, QSizeF(10, 10));
    EXPECT_EQ(fixed.bounds(), QRectF(0, 0, 50, 50));
}

TEST(GraphicTest, FillFieldsPadTheirTextUpToTheBounds)
{
    FillCharactersTextGraphic fill;
    fill.setBounds(QRectF(0, 0, 100, 20));
    fill.setString(QStringLiteral("12.00"));
    const QString filled = fill.text();
    EXPECT_TRUE(filled.startsWith(QStringLiteral("12.00 * *")));
    // Padding stops at the first " *" piece that brings the text to a width of 90 in a field 100
    // wide. Removing that last piece, two characters, must therefore drop below 90.
    const double width = QVTCheckText::width(filled, fill.textAttributes());
    EXPECT_GE(width, 90);
    EXPECT_LT(QVTCheckText::width(filled.chopped(2), fill.textAttributes()), 90); // the last piece reached it
    // The fill starts from the original string, not from the padded text, so setting the string
    // twice must not pad it twice.
    fill.setString(QStringLiteral("12.00")); // the same text changes nothing
    EXPECT_EQ(fill.text(), filled);
    EXPECT_EQ(fill.originalString(), QStringLiteral("12.00"));

    FillCharactersTextGraphic before;
    before.setFillRightOfText(false);
    before.setBounds(QRectF(0, 0, 100, 20));
    before.setString(QString());
    EXPECT_TRUE(before.text().startsWith(QStringLiteral(" *")));
    EXPECT_GE(QVTCheckText::width(before.text(), before.textAttributes()), 90);
    before.setString(QStringLiteral("7"));
    EXPECT_TRUE(before.text().endsWith(QStringLiteral(" *7")));

    // A narrower font adds pieces beside those there; a fill adding no width ends.
    const QString wide = fill.text();
    fill.setTextAttributes(QVTCheckText::attributes(QVTCheckText::fontNamed(QStringLiteral("Copperplate"), 6)));
    EXPECT_TRUE(fill.text().startsWith(wide));
    EXPECT_GT(fill.text().size(), wide.size());
    FillCharactersTextGraphic empty;
    empty.setFillString(QString());
    empty.setBounds(QRectF(0, 0, 100, 20));
    empty.setString(QStringLiteral("1"));
    EXPECT_EQ(empty.text(), QStringLiteral("1"));
}

// A fixed-font field refuses new text attributes by both routes, the setter and the attribute key,
// while its string can still be changed.
TEST(GraphicTest, TextFieldsStartInCopperplateAndFixedFieldsKeepTheMicrFont)
{
    TextGraphic text;
    EXPECT_EQ(family(text), QStringLiteral("Copperplate"));
    EXPECT_EQ(QVTCheckText::font(text.textAttributes())->pointSizeF(), 12);
    FixedFontTextGraphic micr;
    EXPECT_EQ(micr.textAttributes(), QVTMicrFont::micrFontAttributes());
    EXPECT_EQ(family(micr), QStringLiteral("GnuMICR"));
    micr.setString(QStringLiteral("a0110a"));
    micr.setTextAttributes(QVTCheckText::attributes(QVTCheckText::fontNamed(QStringLiteral("Serif"), 30)));
    micr.setAttribute(QStringLiteral("textAttributes"), TextGraphic::defaultTextAttributes());
    EXPECT_EQ(family(micr), QStringLiteral("GnuMICR"));
    EXPECT_EQ(micr.text(), QStringLiteral("a0110a"));
}

TEST(GraphicTest, TheMicrFontComesFromTheDefaultsOrTheShippedFile)
{
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    // Resets the font state before each read, so that the defaults written just before the call
    // decide the result.
    const auto micrFamily = [] {
        QVTMicrFont::resetForTesting();
        return QVTCheckText::font(QVTMicrFont::micrFontAttributes()).value_or(QFont()).family();
    };
    defaults.removeObjectForKey(QStringLiteral("useFontInBundle"));
    defaults.removeObjectForKey(QStringLiteral("MICRFontPath"));
    EXPECT_EQ(micrFamily(), QStringLiteral("GnuMICR"));
    // With neither key set, looking up the font also writes both defaults: the flag as true and
    // the path of the shipped file.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("useFontInBundle")));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("MICRFontPath")), QVTMicrFont::bundledFontPath());
    EXPECT_EQ(QVTCheckText::color(QVTMicrFont::micrFontAttributes()), QColor(Qt::black));
    EXPECT_EQ(QVTCheckText::font(QVTMicrFont::micrFontAttributes())->pointSizeF(), 12);

    // Another font file, named after its file; one that does not load falls back.
    const QString other = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    defaults.setBool(false, QStringLiteral("useFontInBundle"));
    defaults.setObject(other, QStringLiteral("MICRFontPath"));
    // The family is only compared where this font file is installed; the fallback check below runs
    // on every machine.
    if (QFile::exists(other))
        EXPECT_EQ(micrFamily(), QStringLiteral("DejaVuSansMono"));
    defaults.setObject(QStringLiteral("/no/such/Font.ttf"), QStringLiteral("MICRFontPath"));
    EXPECT_EQ(micrFamily(), QStringLiteral("GnuMICR"));
    // Clears both keys and the font state again, so that later tests in the process start from the
    // shipped font.
    defaults.removeObjectForKey(QStringLiteral("useFontInBundle"));
    defaults.removeObjectForKey(QStringLiteral("MICRFontPath"));
    QVTMicrFont::resetForTesting();
}

TEST(GraphicTest, AttributeDictionariesCarryIdentifiedFieldsOnly)
{
    TextGraphic text;
    text.setBounds(QRectF(1.5, 2, 30, 40));
    // Without an identifier the dictionary holds the text attributes alone; bounds, frame type and
    // identifier join it once an identifier is set.
    EXPECT_EQ(text.attributes().keys(), QStringList{QStringLiteral("textAttributes")});
    text.setIdentifier(QStringLiteral("memo"));
    const QVariantMap attributes = text.attributes();
    EXPECT_EQ(attributes.value(QStringLiteral("boundsFromString")), QStringLiteral("{{1.5, 2}, {30, 40}}"));
    EXPECT_EQ(attributes.value(QStringLiteral("frameType")).toInt(), 0);
    EXPECT_EQ(attributes.value(QStringLiteral("identifier")), QStringLiteral("memo"));

    TextGraphic copy;
    copy.setAttributes(attributes);
    copy.setAttribute(QStringLiteral("boundsFromString"), QStringLiteral("garbage")); // ignored
    EXPECT_EQ(copy.bounds(), text.bounds());
    EXPECT_EQ(copy.identifier(), QStringLiteral("memo"));

    // An image field takes its size from the image, starts at (10, 10) and brings its own
    // identifier, so its attributes are complete without further set-up.
    ImageGraphic picture(QImage(30, 20, QImage::Format_ARGB32));
    EXPECT_EQ(picture.bounds(), QRectF(10, 10, 30, 20));
    EXPECT_EQ(picture.identifier(), QStringLiteral("customImageGraphic"));
    EXPECT_TRUE(picture.attributes().contains(QStringLiteral("image")));
}

TEST(GraphicTest, TheReadOutShowsThePositionInTheUsersUnit)
{
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    Graphic g;
    // Bounds are in points, 72 to the inch: 72 and 36 read 1.00 and 0.50. For centimetres, 72 /
    // 2.54 is 28.3464567 points, which reads 1.00. The unit is set before the bounds each time.
    defaults.setObject(QStringLiteral("Inches"), QStringLiteral("AppleMeasurementUnits"));
    g.setBounds(QRectF(72, 36, 10, 10));
    EXPECT_EQ(g.boundsIndicatorText(), QStringLiteral("1.00, 0.50"));
    defaults.setObject(QStringLiteral("Centimeters"), QStringLiteral("AppleMeasurementUnits"));
    g.setBounds(QRectF(28.3464567, 0, 10, 10));
    EXPECT_EQ(g.boundsIndicatorText(), QStringLiteral("1.00, 0.00"));
}

} // namespace
