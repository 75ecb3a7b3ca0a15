/*
 * Checks the height, look and drawing of report titles. Tests start from a chart title made from a
 * default style, set a width and text, and compare its size with lines measured separately through
 * QVTWrappedAttributedString. Setters need no new layout call: the next titleSize() already
 * reflects them. Drawing is checked by painting onto white images and looking for the pixels that
 * changed.
 */
#include "QVTReportStyle+Primitives.h"
#include "QVTReportTitlePrimitive.h"
#include "QVTWrappedAttributedString.h"

#include "UiKitTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kLongTitle = QStringLiteral("Income and expenses of every account of the household, month by month, "
                                          "from January to December");

// Measured on a single letter, so wrapping plays no part and the width can be 0.
qreal lineHeight(const QFont &font)
{
    QTextCharFormat character;
    character.setFont(font);
    return QVTWrappedAttributedString(QVTAttributedString{QStringLiteral("X"), {{0, 1, character}}, {}}, 0)
        .firstLineHeight();
}

// The rows of an image that hold anything but white.
std::pair<int, int> inkedRows(const QImage &image)
{
    // Both values stay -1 for a blank image, so callers check the first before relying on the
    // second. Faint edge pixels count as ink too, since anything but pure white does.
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != QColor(Qt::white)) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// The caller picks the image size instead of taking the title's own, so that ink falling below the
// title's height would show up.
QImage drawn(const QVTReportTitlePrimitive &title, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    title.drawTitleAtPoint(painter, QPointF(0, 0));
    return image;
}

class ReportTitleTest : public ::testing::Test
{
protected:
    QVTReportStyle style;
    // Built from style, which must stay declared above it because members are initialised in the
    // order of their declaration. Each test gets a new fixture, so changes to the title don't
    // carry over.
    QVTReportTitlePrimitive title = newChartTitlePrimitive(style);
};

TEST_F(ReportTitleTest, DressedInTheChartOrTableTitleRole)
{
    EXPECT_EQ(title.titleFont(), style.reportChartTitleFontForSize(13));
    EXPECT_EQ(title.titleColor(), QColor(75, 100, 83));
    EXPECT_EQ(title.titleAlignment(), QVTTextAlignment::Center);
    EXPECT_EQ(title.maxTitleLines(), 2u);

    // The table title shares the font and colour of the chart title but is held to one line
    // instead of two.
    const QVTReportTitlePrimitive table = newTableTitlePrimitive(style);
    EXPECT_EQ(table.titleFont(), title.titleFont());
    EXPECT_EQ(table.titleColor(), title.titleColor());
    EXPECT_EQ(table.maxTitleLines(), 1u);

    const QVTReportTitlePrimitive bare;
    EXPECT_EQ(bare.titleFont().pixelSize(), 13);
    EXPECT_EQ(bare.titleColor(), QColor(0, 0, 0));
    EXPECT_EQ(bare.maxTitleLines(), 0u);
}

TEST_F(ReportTitleTest, HeightFollowsTheWrappedLinesUpToTheLimit)
{
    const qreal line = lineHeight(title.titleFont());
    title.setTitleString(kLongTitle);
    title.layoutWithWidth(200);
    const int lines = QVTWrappedAttributedString(title.titleAttributedString(), 200).lineCount();
    // With fewer than three lines the limit of two would cut nothing, and the heights below would
    // prove nothing about it.
    ASSERT_GE(lines, 3) << "the title must wrap to three lines at least";

    // The total is rounded up once, not line by line: two lines of 15.2 would give 31, not 32.
    EXPECT_EQ(title.titleSize(), QSizeF(200, std::ceil(2 * line)));
    // A limit of 0 means no limit, so all the wrapped lines count.
    title.setMaxTitleLines(0);
    EXPECT_EQ(title.titleSize().height(), std::ceil(lines * line));
    title.setMaxTitleLines(1);
    EXPECT_EQ(title.titleSize().height(), std::ceil(line));

    // A short title takes one line whatever the limit; no title is one empty line.
    title.setMaxTitleLines(2);
    title.setTitleString(QStringLiteral("Net Worth"));
    EXPECT_EQ(title.titleSize().height(), std::ceil(line));
    title.setTitleString(QString());
    EXPECT_EQ(title.titleSize().height(), std::ceil(line));
    EXPECT_EQ(title.titleAttributedString().text, QString());
}

TEST_F(ReportTitleTest, ChangesLayOutAgain)
{
    title.setTitleString(kLongTitle);
    title.layoutWithWidth(1000);
    const qreal oneLine = title.titleSize().height();
    // The width alone is changed, with no call to layoutWithWidth(), and the size must still
    // follow.
    title.setTitleWidth(200);
    EXPECT_GT(title.titleSize().height(), oneLine);
    EXPECT_EQ(title.titleWidth(), 200);

    title.setTitleFont(style.reportMainTitleFontForSize(30));
    // The limit of two lines still holds, so the title is two lines of the 30 size and must be
    // taller than two lines of the 13 size.
    EXPECT_GT(title.titleSize().height(), 2 * lineHeight(style.reportMainTitleFontForSize(13)));
    title.setTitleColor(QColor(200, 0, 0));
    EXPECT_EQ(title.titleAttributedString().formats.first().format.foreground().color(), QColor(200, 0, 0));
    title.setTitleAlignment(QVTTextAlignment::Right);
    // The mask drops the vertical flags. AlignAbsolute keeps the title on the right even for
    // right-to-left text, where Qt would otherwise swap the sides.
    EXPECT_EQ(title.titleAttributedString().paragraph.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
}

TEST_F(ReportTitleTest, CopiesKeepTextLookAndWidth)
{
    title.setTitleString(kLongTitle);
    title.layoutWithWidth(240);
    // The copy brings its width along, so it has a size without being laid out again. Changing its
    // text afterwards must leave the original as it was.
    QVTReportTitlePrimitive copy = title;
    EXPECT_EQ(copy.titleString(), kLongTitle);
    EXPECT_EQ(copy.titleSize(), title.titleSize());
    EXPECT_EQ(copy.titleFont(), title.titleFont());
    copy.setTitleString(QStringLiteral("Other"));
    EXPECT_EQ(title.titleString(), kLongTitle);
    EXPECT_LT(copy.titleSize().height(), title.titleSize().height());
}

TEST_F(ReportTitleTest, DrawnWithinItsSizeAndCutAtTheLimit)
{
    title.setTitleString(kLongTitle);
    title.layoutWithWidth(200);
    const QSizeF size = title.titleSize();
    const QImage cut = drawn(title, QSize(200, 120));
    saveScreenshot(cut, QStringLiteral("report-title"));
    const auto [first, last] = inkedRows(cut);
    ASSERT_GE(first, 0);
    // Rows count from 0, so the last inked row has to be below the height itself.
    EXPECT_LT(last, int(size.height()));
    // Its second line ends in an ellipsis instead of the rest of the text:
    // drawn without a limit, the third line's ink lies below.
    title.setMaxTitleLines(0);
    const QImage whole = drawn(title, QSize(200, 120));
    EXPECT_GE(inkedRows(whole).second, int(size.height()));
    // The strip covers just the two lines that both drawings share, so a difference there comes
    // from how the second line ends.
    EXPECT_NE(cut.copy(0, 0, 200, int(size.height())), whole.copy(0, 0, 200, int(size.height())));

    // Centred: the ink of a short title sits in the middle.
    title.setTitleString(QStringLiteral("Net Worth"));
    const QImage centred = drawn(title, QSize(200, 40));
    // The bounds start at the opposite edges, so the first inked pixel sets both of them.
    int left = 200;
    int right = 0;
    for (int y = 0; y < centred.height(); ++y) {
        for (int x = 0; x < centred.width(); ++x) {
            if (centred.pixelColor(x, y) != QColor(Qt::white)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // The middle of the 200 wide title is 100. The small tolerance allows for letters that don't
    // fill their advance evenly on both sides.
    EXPECT_NEAR((left + right) / 2.0, 100, 3);
}

} // namespace
