/*
 * Checks the kit's empty-message drawing, selection text and icon cells, first as arithmetic and
 * then as pixels. The static geometry and style functions get literal frames, so a failure there
 * points at a formula rather than at painting. The view tests show real widgets, grab the viewport
 * into an image and compare sample pixels, because model contents and selection come together
 * while painting. Measured text is compared with other measured text or with font metrics, not
 * with fixed numbers, since font sizes in pixels differ between machines.
 */
#include "cells/ImageAndTextCell.h"
#include "cells/QVTWhiteSelectionTextFieldCell.h"
#include "cells/SelectionTextDrawing.h"
#include "views/EmptyMessageDrawing.h"
#include "views/QVTMOutlineView.h"
#include "views/QVTMTableView.h"

#include "UiKitTestSupport.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

TEST(EmptyMessage, TextRectangleStartsAtTheCentredPosition)
{
    // The origin centres the bare text, (200 - 60) / 2 = 70 and (100 - 20) / 2 = 40, while the
    // size is the text's plus 10 each way. The extra 10 therefore extends to the right and below
    // and does not shift the origin.
    EXPECT_EQ(qvtmEmptyMessageTextRect(QRectF(0, 0, 200, 100), QSizeF(60, 20)), QRectF(70, 40, 70, 30));
    // A frame away from zero shows that its origin is added: 10 + (100 - 40) / 2 = 40 and 20 + (50
    // - 10) / 2 = 40.
    EXPECT_EQ(qvtmEmptyMessageTextRect(QRectF(10, 20, 100, 50), QSizeF(40, 10)), QRectF(40, 40, 50, 20));
}

TEST(EmptyMessage, DrawsOnlyWhenItFits)
{
    QImage image(300, 150, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    EXPECT_TRUE(qvtmDrawEmptyMessage(painter, QRectF(0, 0, 300, 150), QStringLiteral("No Items"), Qt::white));
    // The return value tells whether the message was drawn. Here the width of 20 is too small, and
    // below it the height of 5, so each direction is checked by itself.
    EXPECT_FALSE(qvtmDrawEmptyMessage(painter, QRectF(0, 0, 20, 150), QStringLiteral("No Items"), Qt::white));
    EXPECT_FALSE(qvtmDrawEmptyMessage(painter, QRectF(0, 0, 300, 5), QStringLiteral("No Items"), Qt::white));
}

template <typename View>
class EmptyMessageViewTest : public ::testing::Test
{
};
using EmptyMessageViews = ::testing::Types<QVTMTableView, QVTMOutlineView>;
// Binds the type list to the fixture and must precede the TYPED_TEST, whose body is compiled once
// for each view with TypeParam standing for it.
TYPED_TEST_SUITE(EmptyMessageViewTest, EmptyMessageViews);

TYPED_TEST(EmptyMessageViewTest, ShowsTheMessageOnlyWithoutRows)
{
    // Declared before the view so that the view, destroyed first, does not outlive its model.
    QStandardItemModel model(0, 1);
    TypeParam view;
    view.setModel(&model);
    view.resize(320, 200);
    view.show();
    const QImage empty = view.viewport()->grab().toImage();

    view.setEmptyMessage(QStringLiteral("No Transactions"));
    const QImage withMessage = view.viewport()->grab().toImage();
    EXPECT_NE(withMessage, empty);
    // The badge's grey sits in the middle; the corners keep the background.
    const QColor centre = withMessage.pixelColor(withMessage.width() / 2 - 40, withMessage.height() / 2 - 3);
    EXPECT_LT(centre.lightness(), 240);
    EXPECT_EQ(withMessage.pixelColor(2, 2), empty.pixelColor(2, 2));
    // The class name in the screenshot's name keeps the table's picture apart from the outline's.
    saveScreenshot(&view, QStringLiteral("empty-message-%1").arg(QString::fromUtf8(view.metaObject()->className())));

    model.appendRow(new QStandardItem(QStringLiteral("Checking")));
    // Taken while the message is still set. Clearing the message must then leave the picture
    // unchanged, which shows that nothing of it was drawn over the row.
    const QImage withRows = view.viewport()->grab().toImage();
    view.setEmptyMessage(QString());
    EXPECT_EQ(view.viewport()->grab().toImage(), withRows);

    // Too small for the message: just the background.
    model.removeRows(0, 1);
    view.setEmptyMessage(QStringLiteral("A message far too long to fit in so narrow a view"));
    view.resize(60, 200);
    const QImage narrow = view.viewport()->grab().toImage();
    EXPECT_EQ(narrow.pixelColor(narrow.width() / 2, narrow.height() / 2), narrow.pixelColor(1, 1));
}

// The second line keeps its own size of 9 points when it turns bold, so the two fonts must be
// derived separately. White text applies to both kinds of list, bold and shadow to source lists.
TEST(SelectionText, SourceListsAreBoldAndShadowed)
{
    QFont name(QStringLiteral("DejaVu Sans"), 12);
    QFont balance(QStringLiteral("DejaVu Sans"), 9);
    const QVTMSelectionTextStyle list = QVTMSelectionTextStyle::forSelection(name, balance, true);
    EXPECT_TRUE(list.firstLineFont.bold());
    EXPECT_TRUE(list.secondLineFont.bold());
    EXPECT_EQ(list.secondLineFont.pointSize(), 9);
    EXPECT_EQ(list.color, QColor(Qt::white));
    EXPECT_TRUE(list.shadow);
    const QVTMSelectionTextStyle table = QVTMSelectionTextStyle::forSelection(name, balance, false);
    EXPECT_FALSE(table.firstLineFont.bold());
    EXPECT_FALSE(table.shadow);
    EXPECT_EQ(table.color, QColor(Qt::white));
}

TEST(SelectionText, TextRectangle)
{
    const QRectF frame(10, 0, 100, 30);
    // The plain case moves the text 2 to the right, from 10 to 12; the first flag moves it 2 to
    // the left instead, to 8. The second flag lowers it by 7, half of the height 14. The size
    // stays that of the frame in each case.
    EXPECT_EQ(qvtmSelectionTextRect(frame, false, false, 14), QRectF(12, 0, 100, 30));
    EXPECT_EQ(qvtmSelectionTextRect(frame, true, false, 14), QRectF(8, 0, 100, 30));
    EXPECT_EQ(qvtmSelectionTextRect(frame, false, true, 14), QRectF(12, 7, 100, 30));
    // A text ending in a line break is one line high.
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    EXPECT_EQ(qvtmTextHeight(QStringLiteral("Checking\n"), font, font), qvtmTextHeight(QStringLiteral("Checking"), font, font));
    EXPECT_GT(qvtmTextHeight(QStringLiteral("Checking\n12.00"), font, font), qvtmTextHeight(QStringLiteral("Checking"), font, font));
}

TEST(ImageAndTextCellGeometry, ImageAndEditFrames)
{
    // The icon sits 3 in from the left and is centred vertically: 10 + (20 - 16) / 2 = 12. A cell
    // without an image gets an empty rectangle.
    EXPECT_EQ(ImageAndTextCell::imageFrameForCellFrame(QRectF(0, 10, 100, 20), QSizeF(16, 16)), QRectF(3, 12, 16, 16));
    EXPECT_EQ(ImageAndTextCell::imageFrameForCellFrame(QRectF(0, 10, 100, 20), QSizeF()), QRectF());
    struct Case
    {
        QRectF cell;
        QSizeF image;
        QRectF edit;
    };
    // The editor starts after the margin and the icon, 3 + 16 = 19, and takes the remaining 200 -
    // 19 = 181. Rows of 22 and 36 are halved to 11 and 18, while a row of 20 keeps its full
    // height.
    const Case cases[] = {
        {{0, 0, 200, 36}, {16, 16}, {19, 0, 181, 18}}, // two-line row: the upper line only
        {{0, 0, 200, 20}, {16, 16}, {19, 0, 181, 20}},
        {{0, 40, 200, 22}, {0, 0}, {3, 40, 197, 11}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageAndTextCell::editFrameForCellFrame(c.cell, c.image), c.edit);
}

TEST(ImageAndTextCellGeometry, WidthAddsTheImageStrip)
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Checking"));
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    item->setData(icon, Qt::DecorationRole);
    model.appendRow(item);
    model.appendRow(new QStandardItem(QStringLiteral("Checking")));
    ImageAndTextCell cell;
    QStyleOptionViewItem option;
    option.font = QFont(QStringLiteral("DejaVu Sans"), 10);
    const qreal text = QFontMetricsF(option.font).horizontalAdvance(QStringLiteral("Checking"));
    // The hint is the text's advance plus the margin of 3 and the icon's 16, rounded up to whole
    // pixels. The second row has no decoration, so the 16 drops out but the margin stays.
    EXPECT_EQ(cell.sizeHint(option, model.index(0, 0)).width(), qCeil(text + 3 + 16));
    EXPECT_EQ(cell.sizeHint(option, model.index(1, 0)).width(), qCeil(text + 3));
}

struct SelectionCase
{
    bool sourceList;
    bool focused;
    bool imageCellDraws;
    bool whiteCellDraws;
};

TEST(SelectionCells, WhenSelectedTextTurnsWhite)
{
    QWidget window;
    auto *view = new QTreeView(&window);
    view->resize(200, 100);
    window.show();
    const SelectionCase cases[] = {
        {true, false, true, true},
        {false, false, false, false},
    };
    for (const SelectionCase &c : cases) {
        ImageAndTextCell imageCell;
        QVTWhiteSelectionTextFieldCell whiteCell;
        imageCell.setIsSourcelist(c.sourceList);
        whiteCell.setIsSourcelist(c.sourceList);
        QStyleOptionViewItem option;
        // No view is painting here, so the option has to be given its widget by hand.
        option.widget = view;
        EXPECT_EQ(imageCell.drawsSelectionText(option), c.imageCellDraws);
        EXPECT_EQ(whiteCell.drawsSelectionText(option), c.whiteCellDraws);
    }
}

TEST(SelectionCells, SourceListRowIsWhiteBoldAndShadowedWithoutFocus)
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Checking\n1,234.00"));
    QPixmap icon(16, 16);
    icon.fill(QColor(30, 140, 60));
    item->setData(icon, Qt::DecorationRole);
    item->setData(QFont(QStringLiteral("DejaVu Sans"), 8), QVTWhiteSelectionTextFieldCell::SecondLineFontRole);
    model.appendRow(item);
    model.appendRow(new QStandardItem(QStringLiteral("Savings")));

    QTreeView view;
    view.setHeaderHidden(true);
    // Keeps the keyboard focus away, so that white text can come from the source list setting and
    // not from an active selection. The assertion below ends the test if the view has focus after
    // all.
    view.setFocusPolicy(Qt::NoFocus);
    auto *cell = new ImageAndTextCell(&view);
    cell->setIsSourcelist(true);
    view.setItemDelegate(cell);
    view.setModel(&model);
    view.resize(220, 120);
    view.show();
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    ASSERT_FALSE(view.hasFocus());

    const QImage image = view.viewport()->grab().toImage();
    const QRect row = view.visualRect(model.index(0, 0));
    // Sampled 2 pixels inside the row's top right corner, clear of the short text, as the
    // reference for what counts as dark.
    const int background = image.pixelColor(row.right() - 2, row.top() + 2).lightness();
    int white = 0;
    int dark = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        // Starting 20 pixels in skips the icon, which covers 3 to 19, so its green is not counted
        // as shadow.
        for (int x = row.left() + 20; x <= row.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            white += c == QColor(Qt::white);
            dark += c.lightness() < background - 25;
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(dark, 5); // the shadow
    // The point 5 pixels in and halfway down lies on the icon. Its exact colour must survive, so
    // the selection may not tint it.
    EXPECT_EQ(image.pixelColor(row.left() + 5, row.top() + row.height() / 2), QColor(30, 140, 60));
    saveScreenshot(&view, QStringLiteral("source-list-cell"));
}

} // namespace
