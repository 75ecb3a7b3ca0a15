/*
 * Checks how a chart legend is arranged, hit-tested and painted. The geometry tests pass plain
 * entry sizes to fit(), which chooses columns and rows for a width, and then ask the result which
 * entry lies under a point. The primitive tests use real text: strings and swatch colours are set
 * first, layoutWithWidth() measures them, and only then is the legend drawn into an image whose
 * pixels are compared. Fonts differ between machines, so these tests derive positions from the
 * legend's own geometry and font metrics instead of fixed text widths.
 */
#include "QVTReportLegendGeometry.h"
#include "QVTReportLegendPrimitive.h"
#include "QVTReportStyle+Primitives.h"
#include "QVTWrappedAttributedString.h"

#include "UiKitTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kNotFound = QVTReportLegendGeometry::kNotFound;

// Gives all entries one height, so with the default of 15 an expected legend height is simply 15
// times the number of rows.
QList<QSizeF> entries(std::initializer_list<qreal> widths, qreal height = 15)
{
    QList<QSizeF> sizes;
    for (const qreal width : widths)
        sizes.append(QSizeF(width, height));
    return sizes;
}

TEST(ReportLegendGeometry, ColumnsFitTheWidth)
{
    // A column is its widest entry plus 16 for the swatch, with 10 between columns. Three entries
    // of 50 give 3 * 66 + 2 * 10 = 218. For seven entries of 30 in 200, three columns take 158 and
    // a fourth would need 214, which leaves three rows or 45. A column wider than the legend is
    // cut to the legend's width.
    const struct {
        const char *name;
        QList<QSizeF> sizes;
        qreal width;
        QList<qreal> columns;
        qreal actualWidth;
        qreal height;
    } cases[] = {
        {"one row", entries({50, 50, 50}), 300, {66, 66, 66}, 218, 15},
        // 200 - 66 - 10 - 66 - 10 leaves 48 for the third: two columns, three rows.
        {"rebalanced", entries({50, 50, 50, 50, 50}), 200, {66, 66}, 142, 45},
        {"three of seven", entries({30, 30, 30, 30, 30, 30, 30}), 200, {46, 46, 46}, 158, 45},
        // Three columns fit, but two rows of four need only two.
        {"no more columns than rows need", entries({30, 30, 30, 30}), 200, {46, 46}, 102, 30},
        {"too wide", entries({400}), 300, {300}, 300, 15},
        {"too wide among others", entries({50, 400, 50}), 300, {300}, 300, 45},
        // The third entry widens the first column until both no longer fit.
        {"widened column", entries({20, 100, 150, 20}), 200, {166}, 166, 60},
        {"never laid out", entries({50, 50}), 0, {0}, 0, 30},
        {"no entries", {}, 300, {}, 0, 0},
        {"room must exceed the entry", entries({84}), 100, {100}, 100, 15},
        {"fractions round up", entries({50.2, 50.2}, 15.5), 300, {66.2, 66.2}, 143, 16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QVTReportLegendGeometry geometry = QVTReportLegendGeometry::fit(c.sizes, c.width);
        EXPECT_EQ(geometry.columnWidths(), c.columns);
        EXPECT_EQ(geometry.actualWidth(), c.actualWidth);
        EXPECT_EQ(geometry.height(), c.height);
        // The size keeps the width that was offered, not the width used: the first case reports
        // 300 by 15 although its columns take 218.
        EXPECT_EQ(geometry.size(), QSizeF(c.width, c.height));
    }
}

TEST(ReportLegendGeometry, RowHeightIsTheLastEntryMeasured)
{
    QList<QSizeF> sizes = entries({50, 50});
    sizes.append(QSizeF(50, 18));
    // The rows take the height of the last entry, 18, and not the 15 of the two before it. All
    // three fit in one row, so the legend is 18 high as well.
    EXPECT_EQ(QVTReportLegendGeometry::fit(sizes, 300).rowHeight(), 18);
    EXPECT_EQ(QVTReportLegendGeometry::fit(sizes, 300).height(), 18);
}

TEST(ReportLegendGeometry, PointsFindTheirEntry)
{
    // Five entries in two columns of 66 centred in 200: the block starts at
    // 29, the gap runs from 95 to 105, the second column ends at 171.
    const QVTReportLegendGeometry geometry = QVTReportLegendGeometry::fit(entries({50, 50, 50, 50, 50}), 200);
    // The two columns and their gap take 66 + 10 + 66 = 142, and half of the remaining 58 goes to
    // the left.
    ASSERT_EQ(geometry.leftInset(), 29);
    // The right edge of a column still belongs to it: 95 hits the first and 171 the second, while
    // 105, where the second begins, is still a miss. The row is y divided by 15, so (150, 29) is
    // row 1, column 1, giving 1 * 2 + 1 = 3. The bottom edge at 45 is already outside.
    const struct {
        QPointF point;
        qint64 index;
    } cases[] = {
        {{29, 0}, 0},        {{60, 14}, 0},   {{95, 1}, 0},         {{100, 1}, kNotFound}, {{105, 1}, kNotFound},
        {{106, 1}, 1},       {{171, 1}, 1},   {{172, 1}, kNotFound}, {{60, 16}, 2},         {{150, 29}, 3},
        {{60, 40}, 4},
        {{150, 40}, kNotFound}, // under the missing sixth entry
        {{10, 5}, kNotFound},   // left of the centred columns
        {{28.9, 20}, kNotFound},
        {{-1, 5}, kNotFound},   {{60, -1}, kNotFound}, {{60, 45}, kNotFound}, {{200, 5}, kNotFound},
    };
    for (const auto &c : cases)
        EXPECT_EQ(geometry.indexForPoint(c.point), c.index) << c.point.x() << "," << c.point.y();

    EXPECT_EQ(QVTReportLegendGeometry::fit({}, 200).indexForPoint({100, 0}), kNotFound);
}

// Real text in the chart legend's face.
class ReportLegendPrimitiveTest : public ::testing::Test
{
protected:
    // Must be declared before the legend, whose initializer reads it.
    QVTReportStyle style;
    QVTReportLegendPrimitive legend = newLegendPrimitive(style);

    void SetUp() override
    {
        // Strings and colours are matched by index, so both lists need the same length and order.
        legend.setLegendStrings({QStringLiteral("Checking"), QStringLiteral("Savings"), QStringLiteral("Brokerage"),
                                 QStringLiteral("House"), QStringLiteral("Car Loan")});
        legend.setLegendSwatchColors({style.assetColor(0), style.assetColor(1), style.assetColor(2),
                                      style.liabilityColor(0), style.liabilityColor(1)});
    }

    QImage draw(QSizeF size) const
    {
        // Leaves a white border of 10 on each side, so pixel positions in the image are legend
        // positions plus 10. The size passed in comes from the legend, which must therefore be
        // laid out first.
        QImage image(size.toSize() + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        legend.drawLegendAtPoint(painter, QPointF(10, 10));
        return image;
    }
};

TEST_F(ReportLegendPrimitiveTest, DressedInTheLegendRole)
{
    EXPECT_EQ(legend.legendFont(), style.reportChartLegendFontForSize(13));
    EXPECT_EQ(legend.legendTextColor(), QColor(0, 0, 0));
    EXPECT_EQ(legend.legendSwatchStyle(), QVTReportLegendSwatchStyle::Square);
    EXPECT_EQ(legend.legendAlignment(), QVTTextAlignment::Left);

    const QVTReportLegendPrimitive bare;
    // A primitive built without a style already has a usable font size of its own.
    EXPECT_EQ(bare.legendFont().pixelSize(), 13);
}

TEST_F(ReportLegendPrimitiveTest, ColumnsAreTheTextsPlusTheSwatch)
{
    // Wide enough for all five entries in one row, so each column holds a single text and can be
    // compared with that text's own width.
    legend.layoutWithWidth(2000);
    const QList<qreal> widths = legend.legendWidths();
    ASSERT_EQ(widths.size(), 5);
    const QFontMetricsF metrics(legend.legendFont());
    for (qsizetype i = 0; i < widths.size(); ++i)
        EXPECT_NEAR(widths.at(i), metrics.horizontalAdvance(legend.legendStrings().at(i)) + 16, 0.5) << i;
    EXPECT_GE(legend.legendRowHeight(), 13);
    EXPECT_EQ(legend.legendSize().height(), std::ceil(legend.legendRowHeight()));

    // Narrower, the same entries take more rows; the cache follows the width.
    legend.layoutWithWidth(160);
    EXPECT_LT(legend.legendWidths().size(), 5);
    EXPECT_GT(legend.legendSize().height(), legend.legendRowHeight());
    // Asking for 2000 again must give the widths measured first, even though the legend was laid
    // out at 160 in between.
    EXPECT_EQ(legend.ledgendWidthsForWidth(2000), widths);
    EXPECT_EQ(legend.legendWidths().size(), legend.ledgendWidthsForWidth(160).size());

    // New strings lay out again; the active entries only change the drawing.
    legend.setLegendStrings({QStringLiteral("A")});
    // No layoutWithWidth() call is needed after new strings; reading the widths already reflects
    // them.
    EXPECT_EQ(legend.legendWidths().size(), 1);
    legend.setActiveLegends({0});
    EXPECT_EQ(legend.legendWidths().size(), 1);
}

TEST_F(ReportLegendPrimitiveTest, ActiveEntriesAreUnderlined)
{
    EXPECT_FALSE(legend.legendTextAtrributesForLegendIndex(1).character.fontUnderline());
    legend.setActiveLegends({1});
    EXPECT_TRUE(legend.legendTextAtrributesForLegendIndex(1).character.fontUnderline());
    EXPECT_FALSE(legend.legendTextAtrributesForLegendIndex(0).character.fontUnderline());
    const QVTAttributedString text = legend.attributedLegendString(QStringLiteral("Savings"), 1);
    EXPECT_TRUE(text.formats.first().format.fontUnderline());
    EXPECT_TRUE(text.paragraph.nonBreakableLines()); // cut at the tail, never wrapped

    legend.layoutWithWidth(600);
    legend.setActiveLegends({});
    // Laid out once for all three drawings, so they differ just in the active entries. The last
    // one shows that clearing the list takes the underline away again.
    const QImage plain = draw(legend.legendSize());
    legend.setActiveLegends({1});
    const QImage underlined = draw(legend.legendSize());
    EXPECT_NE(plain, underlined);
    legend.setActiveLegends({});
    EXPECT_EQ(draw(legend.legendSize()), plain);
}

TEST_F(ReportLegendPrimitiveTest, SwatchesAreSquaresOrCircles)
{
    legend.layoutWithWidth(600);
    const QImage image = draw(legend.legendSize());
    const qreal left = 10 + std::floor(legend.geometry().leftInset());
    // The swatch starts 11 above the text's baseline, which is the bottom of the row less the
    // font's descent. The 10 is the border added by draw(), and the rounding down puts the swatch
    // on whole pixels.
    const qreal top = std::floor(10 + legend.legendRowHeight() - QFontMetricsF(legend.legendFont()).descent() - 11);
    const QPoint corner{int(left), int(top)};
    const QPoint centre(int(left) + 6, int(top) + 6);
    EXPECT_EQ(image.pixelColor(centre), style.assetColor(0));
    EXPECT_EQ(image.pixelColor(corner), style.assetColor(0));

    legend.setLegendSwatchStyle(QVTReportLegendSwatchStyle::Circle);
    const QImage round = draw(legend.legendSize());
    EXPECT_EQ(round.pixelColor(centre), style.assetColor(0));
    // The corner tells the shapes apart: a square fills it and a circle leaves it white, while the
    // centre is coloured in both.
    EXPECT_EQ(round.pixelColor(corner), QColor(Qt::white));

    legend.setLegendSwatchStyle(QVTReportLegendSwatchStyle::SquareBox);
    EXPECT_EQ(draw(legend.legendSize()), image);
}

TEST_F(ReportLegendPrimitiveTest, TooLongTextIsCutInOneFullWidthColumn)
{
    legend.setLegendStrings({QStringLiteral("An account with a name far too long for any legend of a chart")});
    legend.layoutWithWidth(120);
    // The text and its swatch need more than 120, so the single column is cut to exactly the width
    // on offer.
    EXPECT_EQ(legend.legendWidths(), QList<qreal>{120});
    EXPECT_EQ(legend.actualWidth(), 120);
    const QImage image = draw(legend.legendSize());
    // Nothing is drawn past the column.
    for (int y = 0; y < image.height(); ++y) {
        // The column ends at 10 + 120 = 130 in the image, so the scan starts one pixel further and
        // runs through the right border.
        for (int x = 131; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    }
}

// The entry that sets its column's width fits it whole, at any fraction of
// a unit: drawn as the legend draws it, and alone at no width at all.
TEST_F(ReportLegendPrimitiveTest, WidestEntryIsDrawnWhole)
{
    for (const QString &text : {QStringLiteral("Checking"), QStringLiteral("Brokerage"), QStringLiteral("Car Loan")}) {
        legend.setLegendStrings({text});
        legend.layoutWithWidth(300);
        const QImage image = draw(legend.legendSize());

        QImage alone(image.size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::white);
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&alone);
            const QVTWrappedAttributedString whole(legend.attributedLegendString(text, 0), 0);
            // The text starts after the 16 kept for the swatch and is moved by the border of 10,
            // as in draw().
            const qreal x = std::floor(10 + legend.geometry().leftInset() + 16);
            whole.draw(painter, QRectF(x, 10, 1000, 100));
        }
        const int textLeft = int(std::floor(10 + legend.geometry().leftInset() + 16));
        // Cropped at the start of the text, because the image drawn alone has no swatch to
        // compare.
        EXPECT_EQ(image.copy(textLeft, 0, image.width() - textLeft, image.height()),
                  alone.copy(textLeft, 0, image.width() - textLeft, image.height()))
            << qPrintable(text);
    }
}

TEST_F(ReportLegendPrimitiveTest, PicturedInTwoRows)
{
    legend.layoutWithWidth(300);
    legend.setActiveLegends({2});
    // The rest of the test needs at least two rows, so a font narrow enough to fit one row stops
    // it here.
    ASSERT_GT(legend.legendSize().height(), legend.legendRowHeight());
    const QImage image = draw(legend.legendSize());
    saveScreenshot(image, QStringLiteral("report-legend"));
    // Every entry's swatch is drawn where the hit test finds its entry.
    for (qint64 i = 0; i < legend.legendStrings().size(); ++i) {
        const qsizetype columns = legend.legendWidths().size();
        qreal x = legend.geometry().leftInset();
        // Adds up the columns to the left of the entry, each with its gap of 10. With three
        // columns, entry 4 is in column 4 % 3 = 1 and row 4 / 3 = 1.
        for (qsizetype c = 0; c < i % columns; ++c)
            x += legend.legendWidths().at(c) + 10;
        const qreal y = qreal(i / columns) * legend.legendRowHeight();
        // Hit testing uses the legend's own coordinates, so the border of 10 is left out here and
        // added back for the pixel check below.
        EXPECT_EQ(legend.legendIndexForPoint(QPointF(x + 6, y + legend.legendRowHeight() / 2)), i);
        const qreal swatchTop = std::floor(y + legend.legendRowHeight() - QFontMetricsF(legend.legendFont()).descent() - 11);
        EXPECT_EQ(image.pixelColor(int(std::floor(10 + x)) + 6, int(10 + swatchTop) + 6), legend.colorForLegendIndex(i))
            << i;
    }
}

} // namespace
