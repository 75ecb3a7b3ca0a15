/*
 * Paints delegates and a text field into images and judges them by their pixels. render() draws
 * one model item through a delegate onto a solid ground, with or without the selected state;
 * count() and inkBox() then reduce the image to the number of matching pixels or to the box around
 * them. The checks therefore speak of colours and positions and not of exact glyph shapes. The
 * ground colour, the test font and the option set up in render() are shared, so a change to one of
 * them shifts the thresholds in several tests. Pure geometry and text cutting are checked by
 * direct calls with plain numbers.
 */
#include "cells/GradientTextCell.h"
#include "cells/QVTTitledImageCell.h"
#include "cells/QVTVerticallyAlignedTextCell.h"
#include "cells/SelectedWhiteTextFieldCell.h"
#include "views/EtchedTextField.h"

#include "UiKitTestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Neither white, black nor gray, so text in those colours stands out from it. Its lightness is
// (160 + 40) / 2 = 100, and the shadow check below counts as shadow what is darker than 80.
const QColor kBackground(40, 70, 160);

// render() and the font metrics in the tests both use this font, which is what lets measured
// heights and widths be compared with painted ones.
QFont testFont(int size = 11)
{
    return QFont(QStringLiteral("DejaVu Sans"), size);
}

// The bounding box of the pixels that match, in image coordinates.
QRect inkBox(const QImage &image, const std::function<bool(const QColor &)> &matches)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. If nothing
    // matches the box stays empty, so tests check isEmpty() before they rely on its edges.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (matches(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int count(const QImage &image, const std::function<bool(const QColor &)> &matches)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += matches(image.pixelColor(x, y));
    }
    return n;
}

// Compares channel by channel with the limit included: with a tolerance of 10, a channel of 120
// matches 110 to 130. Alpha is ignored.
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Paints one item with the cell into an image of `size` on a coloured
// background; the style paints no flat selection, as in the gradient view.
QImage render(QStyledItemDelegate &cell, const QModelIndex &index, const QSize &size, bool selected,
              QWidget *view = nullptr)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.font = testFont();
    // Null unless the test passes a view. A cell that asks for the focus of its view then has none
    // to ask.
    option.widget = view;
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    // A selection drawn by the style would cover the ground and upset the pixel counts, so its
    // colour is made transparent.
    option.palette.setColor(QPalette::Highlight, Qt::transparent);
    // Black marks text painted in the palette's plain colour, which the tests can tell from a
    // colour the cell picks itself.
    option.palette.setColor(QPalette::Text, Qt::black);
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = Qt::ElideNone;
    option.decorationSize = QSize(32, 32);
    QPainter painter(&image);
    cell.paint(&painter, option, index);
    return image;
}

TEST(VerticallyAlignedTextCell, ClipsEachLineToTheWidth)
{
    const QFont font = testFont();
    const QFontMetricsF metrics(font);
    const QString longLine = QStringLiteral("Checking account at the savings bank");
    struct Case
    {
        QString text;
        qreal width;
        QString shown;
    };
    // A line of a single character is not shown: in front of another line it leaves just the line
    // break, and as the last line it leaves two. An empty line between two others is kept.
    const Case cases[] = {
        {QStringLiteral("A\nChecking"), 200, QStringLiteral("\nChecking")},
        {QStringLiteral("Checking\nB"), 200, QStringLiteral("Checking\n\n")},
        {QStringLiteral("Checking\n\nSavings"), 200, QStringLiteral("Checking\n\nSavings")},
        {QStringLiteral("Checking"), 200, QStringLiteral("Checking")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTVerticallyAlignedTextCell::clippedText(c.text, font, c.width), c.shown) << c.text.toStdString();

    // A line too wide is cut to a prefix, by the width of its first two
    // characters; a line that fits with room to spare is kept whole.
    const qreal width = 120;
    const QString cut = QVTVerticallyAlignedTextCell::clippedText(longLine + QStringLiteral("\nBank"), font, width);
    const QString firstLine = cut.section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(longLine.startsWith(firstLine));
    // The number of characters is the width less 4, divided by the width of the first two
    // characters and rounded down. If those two measured 16, then 116 / 16 = 7.25 would keep 7
    // characters. The cut is an estimate from that pair and not a measurement of the whole line.
    EXPECT_EQ(firstLine.size(), qsizetype((width - 4) / metrics.horizontalAdvance(longLine.left(2))));
    // Each line is cut on its own, so the short second line comes through whole.
    EXPECT_EQ(cut.section(QLatin1Char('\n'), 1), QStringLiteral("Bank"));
}

TEST(VerticallyAlignedTextCell, GrayInTheMiddleAndWhiteWithShadowWhenSelected)
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Checking"));
    item->setForeground(QColor(Qt::red)); // the configured colour is not used
    model.appendRow(item);
    QVTVerticallyAlignedTextCell cell;
    const QSize size(160, 60);

    const QImage plain = render(cell, model.index(0, 0), size, false);
    saveScreenshot(plain, QStringLiteral("vertically-aligned-cell"));
    const auto isGray = [](const QColor &c) { return near(c, QVTVerticallyAlignedTextCell::textColor(), 10); };
    EXPECT_GT(count(plain, isGray), 15);
    EXPECT_EQ(count(plain, [](const QColor &c) { return c.red() > 200 && c.green() < 80; }), 0);
    // Lowered to the middle, and 4 more.
    const qreal lineHeight = QFontMetricsF(testFont()).height();
    const QRect ink = inkBox(plain, [](const QColor &c) { return c != kBackground; });
    // With a line height of 18, for example, the text starts at (60 − 18) / 2 + 4 = 25. The ink
    // must lie within one line height from there, with a pixel to spare for rounding.
    const qreal top = (size.height() - lineHeight) / 2 + 4;
    EXPECT_GE(ink.top(), int(top));
    EXPECT_LE(ink.bottom(), int(top + lineHeight) + 1);

    const QImage selected = render(cell, model.index(0, 0), size, true);
    // Only fully covered pixels are exactly white, as the soft edges of the glyphs blend with what
    // lies below. The vertical checks on the shadow therefore allow equality.
    const QRect white = inkBox(selected, [](const QColor &c) { return c == QColor(Qt::white); });
    const QRect shadow = inkBox(selected, [](const QColor &c) { return c.lightness() < kBackground.lightness() - 20; });
    ASSERT_FALSE(white.isEmpty());
    ASSERT_FALSE(shadow.isEmpty());
    // The kit's selection shadow: one point left and one down.
    EXPECT_GE(shadow.top(), white.top());
    EXPECT_GE(shadow.bottom(), white.bottom());
    EXPECT_LT(shadow.left(), white.left());
    EXPECT_EQ(count(selected, isGray), 0);
}

TEST(TitledImageCell, TitleSitsCentredOnTheBottomEdge)
{
    // The title is centred at (200 − 60) / 2 = 70 and ends on the bottom edge, 80 − 14 = 66. An
    // image that fits is centred both ways, at 34 and 24. One that is too large shrinks in
    // proportion: 80 by 80 in a height of 40 becomes 40 by 40, at (100 − 40) / 2 = 30.
    EXPECT_EQ(QVTTitledImageCell::titleRect(QRectF(0, 0, 200, 80), QSizeF(60, 14)), QRectF(70, 66, 60, 14));
    EXPECT_EQ(QVTTitledImageCell::imageRect(QRectF(0, 0, 100, 80), QSizeF(32, 32)), QRectF(34, 24, 32, 32));
    EXPECT_EQ(QVTTitledImageCell::imageRect(QRectF(0, 0, 100, 40), QSizeF(80, 80)), QRectF(30, 0, 40, 40));

    QStandardItemModel model;
    auto *item = new QStandardItem;
    QPixmap icon(32, 32);
    icon.fill(QColor(200, 30, 30));
    item->setData(icon, Qt::DecorationRole);
    model.appendRow(item);
    QVTTitledImageCell cell;
    // Green for the title and red for the icon, so one colour test separates the two.
    cell.setAttributedImageTitle({QStringLiteral("Reports"), testFont(10), QColor(10, 200, 10)});
    const QSize size(120, 90);

    const QImage plain = render(cell, model.index(0, 0), size, false);
    saveScreenshot(plain, QStringLiteral("titled-image-cell"));
    // The middle of the cell lies inside the centred icon, which spans 44 to 75 across and 29 to
    // 60 down.
    EXPECT_EQ(plain.pixelColor(60, 45), QColor(200, 30, 30));
    const QRect title = inkBox(plain, [](const QColor &c) { return c.green() > 150 && c.red() < 60; });
    ASSERT_FALSE(title.isEmpty());
    const qreal titleHeight = QFontMetricsF(testFont(10)).height();
    EXPECT_GE(title.top(), size.height() - int(titleHeight) - 1);
    EXPECT_NEAR(title.center().x(), size.width() / 2.0, 3);

    const QImage selected = render(cell, model.index(0, 0), size, true);
    EXPECT_EQ(count(selected, [](const QColor &c) { return c.green() > 150 && c.red() < 60; }), 0);
    // Looks for nearly white pixels. The icon has a lightness of 115, so it can't be mistaken for
    // the title.
    EXPECT_GT(count(selected, [](const QColor &c) { return c.lightness() > 220 && c.saturation() < 30; }), 10);

    // The item's own text replaces the cell's title.
    item->setText(QStringLiteral("A much longer title"));
    const QImage longer = render(cell, model.index(0, 0), size, false);
    EXPECT_GT(inkBox(longer, [](const QColor &c) { return c.green() > 150 && c.red() < 60; }).width(), title.width());
}

TEST(GradientTextCell, WhiteOnTheSelectionAndShiftedByAlignment)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Groceries")));
    auto *right = new QStandardItem(QStringLiteral("1,234.00"));
    right->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.appendRow(right);
    model.appendRow(new QStandardItem(QString()));
    GradientTextCell cell;
    const QSize size(150, 20);
    // Exact colours are enough here, since the strokes leave sufficient fully covered pixels and
    // blended edges match neither colour.
    const auto isWhite = [](const QColor &c) { return c == QColor(Qt::white); };
    const auto isBlack = [](const QColor &c) { return c == QColor(Qt::black); };

    const QImage plain = render(cell, model.index(0, 0), size, false);
    EXPECT_GT(count(plain, isBlack), 10);
    EXPECT_EQ(count(plain, isWhite), 0);
    const QImage selected = render(cell, model.index(0, 0), size, true);
    EXPECT_EQ(count(selected, isBlack), 0);
    EXPECT_GT(count(selected, isWhite), 10);
    EXPECT_GE(inkBox(selected, isWhite).left(), 2);

    // Right-aligned: 2 right, then 4 back left, so the text ends 2 before the edge.
    const QImage rightSelected = render(cell, model.index(1, 0), size, true);
    const QRect ink = inkBox(rightSelected, isWhite);
    // In a width of 150 the last inked column may be 147 at most, which leaves two columns free.
    // The lower limit of 142 allows for the blank space beside the last digit.
    EXPECT_LE(ink.right(), size.width() - 3);
    EXPECT_GE(ink.right(), size.width() - 8);

    const QImage empty = render(cell, model.index(2, 0), size, true);
    // An empty text leaves the ground untouched even when selected.
    EXPECT_EQ(count(empty, [](const QColor &c) { return c != kBackground; }), 0);
}

TEST(SelectedWhiteTextFieldCell, WhiteOnlyInTheFocusedView)
{
    QWidget window;
    auto *focused = new QTreeView(&window);
    auto *other = new QTreeView(&window);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Exactly one of the two trees has the focus, which is the difference the cases below turn on.
    focused->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(focused->hasFocus());

    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Checking"));
    item->setForeground(QColor(Qt::red));
    model.appendRow(item);
    SelectedWhiteTextFieldCell cell;
    const auto isWhite = [](const QColor &c) { return c == QColor(Qt::white); };
    const auto isGray = [](const QColor &c) { return near(c, SelectedWhiteTextFieldCell::grayTextColor(), 10); };
    const auto isRed = [](const QColor &c) { return c.red() > 200 && c.green() < 80; };
    struct Case
    {
        QWidget *view;
        bool selected;
        bool white;
    };
    // White needs both the selection and a focused view. A selected item painted without a view
    // counts as unfocused and is gray.
    const Case cases[] = {
        {focused, true, true},
        {other, true, false}, // selected in an unfocused table: gray
        {focused, false, false},
        {nullptr, true, false},
    };
    for (const Case &c : cases) {
        const QImage image = render(cell, model.index(0, 0), QSize(150, 20), c.selected, c.view);
        EXPECT_EQ(count(image, isWhite) > 10, c.white);
        // Gray and white exclude each other, so each case checks both. The red set on the item
        // must not show in any of them.
        EXPECT_EQ(count(image, isGray) > 10, !c.white);
        EXPECT_EQ(count(image, isRed), 0);
    }
}

TEST(EtchedTextField, LightCopyOnePointBelowTheText)
{
    struct Case
    {
        Qt::Alignment alignment;
        // A value of -2 stands for "ends at the right".
        qreal expectedCentre; // of the text's ink, -1 for "starts at the left"
    };
    const Case cases[] = {
        {Qt::AlignHCenter, 100},
        {Qt::AlignRight, -2},
        {Qt::AlignLeft, -1},
    };
    for (const Case &c : cases) {
        EtchedTextField field(QStringLiteral("Net Worth"));
        field.setFont(testFont(12));
        field.setAlignment(c.alignment);
        field.resize(200, 24);
        QPalette colors = field.palette();
        // A middle gray ground lies between the two limits used below, under 40 for the text and
        // over 200 for its light copy, so neither count picks up the ground.
        colors.setColor(QPalette::Window, QColor(128, 128, 128));
        field.setPalette(colors);
        field.setAutoFillBackground(true);
        const QImage image = field.grab().toImage();
        saveScreenshot(image, QStringLiteral("etched-text-field"));

        const QRect text = inkBox(image, [](const QColor &col) { return col.lightness() < 40; });
        const QRect etch = inkBox(image, [](const QColor &col) { return col.lightness() > 200; });
        ASSERT_FALSE(text.isEmpty());
        ASSERT_FALSE(etch.isEmpty());
        EXPECT_EQ(etch.bottom(), text.bottom() + 1);
        // The ink is compared with a tolerance of 3, as glyphs have blank space at their sides. In
        // a field 200 wide the centre is 100 and the last column 199.
        if (c.expectedCentre > 0)
            EXPECT_NEAR(text.center().x(), c.expectedCentre, 3);
        else if (c.expectedCentre == -2)
            EXPECT_NEAR(text.right(), 199, 3);
        else
            EXPECT_LE(text.left(), 3);
    }
}

} // namespace
