/*
 * Checks how a picture is joined with a faded mirror image of its lower part, and how two views
 * and a table cell show the result. The image functions are checked by size and pixel first. In
 * the views, setting an image only marks the reflection as stale; the next drawing builds the
 * combined picture and keeps it until an image is set again, while copying hands out the original.
 * The paste tests share the application's clipboard and check the undo step a paste registers.
 */
#include "images/QVTMImageReflection.h"
#include "images/QVTMReflectedImageView.h"
#include "images/QVTReflectedImageCell.h"
#include "images/QVTReflectedImageView.h"
#include "support/QVTMBeep.h"

#include "store/UndoManager.h"

#include "../UiKitTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// 100 × 100: red above, blue below.
QImage twoToneImage(int width = 100, int height = 100)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // At the default height rows 0 to 49 stay red and 50 to 99 turn blue, so a reflection that
    // starts with the source's bottom row starts blue.
    for (int y = height / 2; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, Qt::blue);
    }
    return image;
}

TEST(ImageReflection, ShowsTheBottomUpsideDownFadingFromHalfOpacity)
{
    const QImage source = twoToneImage();
    const QImage clipped = QVTMNSImage_Reflection::qvtmReflectedImage(source, 0.3, true);
    // With the last argument true the result is cut to the reflected part, 0.3 × 100 = 30 rows.
    ASSERT_EQ(clipped.size(), QSize(100, 30));
    const QColor top = clipped.pixelColor(50, 0);
    EXPECT_EQ(top.blue(), 255);
    EXPECT_EQ(top.red(), 0);
    // Opacity falls evenly from 0.5 at the top to 0 at row 30, so row 15 is near 0.25. A row is
    // worth about 0.017, which keeps the tolerance of 0.03 under two rows.
    EXPECT_NEAR(top.alphaF(), 0.5, 0.03);
    EXPECT_NEAR(clipped.pixelColor(50, 15).alphaF(), 0.25, 0.03);
    EXPECT_LT(clipped.pixelColor(50, 29).alphaF(), 0.03);

    // Unclipped, the picture keeps its full height with the same fade, and the rows past the first
    // 30 are transparent.
    const QImage full = QVTMNSImage_Reflection::qvtmReflectedImage(source, 0.3);
    ASSERT_EQ(full.size(), QSize(100, 100));
    EXPECT_EQ(full.pixelColor(50, 0), top);
    EXPECT_EQ(full.pixelColor(50, 60).alpha(), 0);

    // The amount is always the whole picture here.
    EXPECT_EQ(QVTMNSImage_Reflection::qvtmImageWithReflectionFromImage(source, 0.3).size(), QSize(100, 100));
    EXPECT_TRUE(QVTMNSImage_Reflection::qvtmReflectedImage(QImage(), 0.3, true).isNull());
}

TEST(ImageReflection, CombinedPicturesTallerThanWideClaimASquare)
{
    struct Case
    {
        QSize top;
        QSize bottom;
        QSize pixels;
        // The claimed size widens a tall picture to its height: 100 × 130 pixels claim 130 × 130,
        // while 200 × 65 is already wider than tall and claims just that.
        QSizeF size;
    };
    const Case cases[] = {
        {{100, 100}, {100, 30}, {100, 130}, {130, 130}},
        {{200, 50}, {200, 15}, {200, 65}, {200, 65}},
    };
    for (const Case &c : cases) {
        QImage bottom(c.bottom, QImage::Format_ARGB32);
        bottom.fill(Qt::green);
        const QVTMSizedImage combined = QVTMNSImage_Reflection::qvtmCombineImage(twoToneImage(c.top.width(), c.top.height()), bottom);
        EXPECT_EQ(combined.image.size(), c.pixels);
        EXPECT_EQ(combined.size, c.size);
        // The top picture above, the bottom one below it.
        EXPECT_EQ(combined.image.pixelColor(5, 0), QColor(Qt::red));
        // This is the first row of the lower picture, so a gap or overlap of one row would show.
        EXPECT_EQ(combined.image.pixelColor(5, c.top.height()), QColor(Qt::green));
    }
}

TEST(ReflectedImageTarget, KeepsThePixelsProportionsInTheClaimedSquare)
{
    const QVTMSizedImage picture = QVTMNSImage_Reflection::qvtmCombineImage(twoToneImage(), QVTMNSImage_Reflection::qvtmReflectedImage(twoToneImage(), 0.3, true));
    // The claimed 130 × 130 fits without scaling, so the pixels stay 100 × 130 and are centred:
    // (200 - 100) / 2 = 50 and (200 - 130) / 2 = 35.
    EXPECT_EQ(qvtmReflectedImageTargetRect(picture, QRectF(0, 0, 200, 200)), QRectF(50, 35, 100, 130));
    // Here the claimed square shrinks by half, giving 50 × 65 pixels with (65 - 50) / 2 = 7.5 left
    // on each side.
    EXPECT_EQ(qvtmReflectedImageTargetRect(picture, QRectF(0, 0, 65, 65)), QRectF(7.5, 0, 50, 65));
}

template <typename View>
class ReflectedImageViewTest : public ::testing::Test
{
};
using ReflectedImageViews = ::testing::Types<QVTMReflectedImageView, QVTReflectedImageView>;
// The fixture is empty; it exists so that each typed test below runs once for either view class.
TYPED_TEST_SUITE(ReflectedImageViewTest, ReflectedImageViews);

TYPED_TEST(ReflectedImageViewTest, MakesTheReflectionAtTheNextDrawing)
{
    TypeParam view;
    view.resize(130, 130);
    EXPECT_DOUBLE_EQ(view.reflectionPosition(), 0.3);
    const QImage source = twoToneImage();
    view.setImage(source);
    // Until a drawing happens, image() still returns the bare picture of 100 × 100.
    EXPECT_FALSE(view.updatedImage());
    EXPECT_EQ(view.image().size(), QSize(100, 100));

    const QImage shown = view.grab().toImage();
    EXPECT_TRUE(view.updatedImage());
    EXPECT_EQ(view.image().size(), QSize(100, 130));
    EXPECT_EQ(view.reflectionImage().size, QSizeF(130, 130));
    // Copies of a QImage share their cacheKey() and a newly built image gets a new one, so equal
    // keys mean the very same picture and different keys, as further down, mean a rebuild.
    EXPECT_EQ(view.originalImage().cacheKey(), source.cacheKey());
    // The picture stands in the middle; its reflection is blue below it.
    EXPECT_EQ(shown.pixelColor(65, 10), QColor(Qt::red));
    // The picture fills rows 0 to 99, so row 101 is in the reflection. That is half transparent
    // over the background, hence a comparison of channels instead of an exact colour.
    EXPECT_GT(shown.pixelColor(65, 101).blue(), shown.pixelColor(65, 101).red());
    saveScreenshot(&view, QStringLiteral("reflected-image-view"));

    // Drawing again keeps the picture; the same image set again remakes it.
    const qint64 made = view.image().cacheKey();
    view.grab();
    EXPECT_EQ(view.image().cacheKey(), made);
    view.setImage(source);
    EXPECT_FALSE(view.updatedImage());
    view.grab();
    EXPECT_NE(view.image().cacheKey(), made);
    EXPECT_EQ(view.image().size(), QSize(100, 130));

    view.deleteImage();
    view.grab();
    EXPECT_TRUE(view.image().isNull());
    // Having no image counts as up to date once drawn.
    EXPECT_TRUE(view.updatedImage());
}

TYPED_TEST(ReflectedImageViewTest, CopiesTheImageAsSetOrNothing)
{
    QClipboard *clipboard = QApplication::clipboard();
    // The text is a marker: copying from an empty view must not clear or replace the clipboard.
    clipboard->setText(QStringLiteral("untouched"));
    TypeParam view;
    view.copy();
    EXPECT_EQ(clipboard->text(), QStringLiteral("untouched"));

    view.setImage(twoToneImage());
    // After drawing, image() is the 100 × 130 combination, so the 100 × 100 copy below must come
    // from the original.
    view.grab();
    view.copy();
    const QImage copied = clipboard->image();
    EXPECT_EQ(copied.size(), QSize(100, 100));
    EXPECT_EQ(copied.pixelColor(5, 95), QColor(Qt::blue));
}

TEST(ReflectedImageViewPaste, UndoingAPasteBeepsAndKeepsTheImage)
{
    int beeps = 0;
    qvtmSetBeepHook([&beeps] { ++beeps; });
    mirvo::UndoManager undo;
    QVTReflectedImageView view;
    view.setUndoManager(&undo);
    QApplication::clipboard()->setImage(twoToneImage(40, 40));

    view.paste();
    EXPECT_EQ(view.image().size(), QSize(40, 40));
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Image Paste"));
    undo.undo();
    // The undo step only beeps and leaves the picture alone; cut() below does the same and brings
    // the count to 2.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(view.image().size(), QSize(40, 40));

    view.cut();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(view.image().size(), QSize(40, 40));

    // A paste with no image on the clipboard keeps the image shown.
    QApplication::clipboard()->setText(QStringLiteral("not a picture"));
    view.paste();
    EXPECT_EQ(view.image().size(), QSize(40, 40));
    // The hook refers to the local counter, so it must be gone before that counter is.
    qvtmSetBeepHook({});
}

TEST(ReflectedImageViewPaste, AViewThatGoesTakesItsUndoStepsAlong)
{
    mirvo::UndoManager undo;
    {
        QVTReflectedImageView view;
        view.setUndoManager(&undo);
        // The clipboard isn't set here, so the test relies on paste() registering its step
        // whatever the clipboard holds.
        view.paste();
        EXPECT_TRUE(undo.canUndo());
    }
    // A step left behind would act on a destroyed view.
    EXPECT_FALSE(undo.canUndo());
}

TEST(ReflectedImageCell, DrawsNoHigherThanTheRow)
{
    // Only the height is limited: 130 is cut to the row's 40, while 30 already fits and is kept.
    EXPECT_EQ(QVTReflectedImageCell::frameForRow(QRect(0, 0, 100, 130), 40), QRect(0, 0, 100, 40));
    EXPECT_EQ(QVTReflectedImageCell::frameForRow(QRect(0, 10, 100, 30), 40), QRect(0, 10, 100, 30));

    QStandardItemModel model(2, 1);
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    model.setData(model.index(0, 0), picture, Qt::DecorationRole);
    QTableView table;
    QVTReflectedImageCell cell;
    table.setItemDelegate(&cell);
    table.setModel(&model);
    // Row 0 covers y 0 to 59 and row 1 has no picture, so red from y 60 down would be spill from
    // the cell above.
    table.verticalHeader()->setDefaultSectionSize(60);
    table.setShowGrid(false);
    table.resize(200, 200);
    table.show();
    const QImage shown = table.viewport()->grab().toImage();
    saveScreenshot(&table, QStringLiteral("reflected-image-cell"));
    int redAbove = 0;
    int redBelow = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor color = shown.pixelColor(x, y);
            // Only solid red passes. The reflection, at most half opaque, comes out near (255,
            // 127, 127) over a white base and isn't counted.
            if (color.red() > 200 && color.green() < 60 && color.blue() < 60)
                ++(y < 60 ? redAbove : redBelow);
        }
    }
    EXPECT_GT(redAbove, 0);
    EXPECT_EQ(redBelow, 0);

    // Each image is combined once.
    const QVTMSizedImage first = cell.reflectionImage(picture);
    // The picture's 40 rows plus 0.3 × 40 = 12 reflected ones.
    EXPECT_EQ(first.image.size(), QSize(40, 52));
    EXPECT_EQ(cell.reflectionImage(picture).image.cacheKey(), first.image.cacheKey());
    EXPECT_TRUE(cell.reflectionImage(QImage()).image.isNull());
}

} // namespace
