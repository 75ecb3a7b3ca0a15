/*
 * Checks how the outline view paints selected rows by grabbing its viewport into an image and
 * comparing pixels. The fixture fills a model with four rows, gives the view a blue and a grey
 * picture, shows it and takes the focus away. The fixture tests then change selection, focus or
 * pictures, grab again and probe the empty second column, where no text can disturb the colour.
 * The bar geometry is tested apart, on plain rectangles without a window.
 */
#include "views/GradientSelectionOutlineView.h"

#include "UiKitTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QColor kBlue(20, 90, 220);
const QColor kGrey(150, 150, 150);

// One flat colour makes exact pixel comparisons possible wherever in the picture the probe lands.
QImage solid(const QColor &color)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class GradientSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setColumnCount(2);
        for (int row = 0; row < 4; ++row) {
            model.appendRow({new QStandardItem(QStringLiteral("Account %1").arg(row)), new QStandardItem(QString())});
        }
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setSelectionImages(solid(kBlue), solid(kGrey));
        view.resize(300, 200);
        view.show();
        view.activateWindow();
        // Focus needs an active window, so the wait comes before clearFocus. A failed ASSERT here
        // also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.clearFocus();
        QCoreApplication::processEvents();
    }

    QRect rowRect(int row) const
    {
        const QRect cell = view.visualRect(model.index(row, 1));
        return QRect(0, cell.top(), view.viewport()->width(), cell.height());
    }

    // A spot in the empty second column, away from the text.
    QColor middleOf(const QImage &image, int row) const
    {
        const QRect cell = view.visualRect(model.index(row, 1));
        return image.pixelColor(cell.center().x(), cell.top() + cell.height() / 2);
    }

    // Declared before view, so it is destroyed after the view that refers to it.
    QStandardItemModel model;
    GradientSelectionOutlineView view;
};

TEST_F(GradientSelectionTest, OnlyTheMostRecentlySelectedRowGetsThePicture)
{
    const QImage unselected = view.viewport()->grab().toImage();
    const QColor background = middleOf(unselected, 0);
    // The Rows flag widens the index to its whole row, and Select without Clear keeps row 0
    // selected when row 2 follows.
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_FALSE(view.hasFocus());

    const QImage image = view.viewport()->grab().toImage();
    saveScreenshot(image, QStringLiteral("gradient-selection"));
    EXPECT_EQ(middleOf(image, 2), kGrey);
    // The earlier selected row shows no picture and no flat selection
    // colour, and its text keeps its colour.
    EXPECT_EQ(middleOf(image, 0), background);
    EXPECT_EQ(middleOf(image, 1), background);
    const QRect firstText = view.visualRect(model.index(0, 0));
    EXPECT_EQ(image.copy(firstText), unselected.copy(firstText));
    // The picture leaves the row's last 2 points free.
    const QRect row = rowRect(2);
    EXPECT_EQ(image.pixelColor(row.center().x(), row.bottom() - 2), kGrey);
    EXPECT_EQ(image.pixelColor(row.center().x(), row.bottom()), background);
    EXPECT_EQ(image.pixelColor(row.center().x(), row.bottom() - 1), background);

    // Deselecting it hands the picture to the row still selected.
    view.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    const QImage after = view.viewport()->grab().toImage();
    EXPECT_EQ(middleOf(after, 0), kGrey);
    EXPECT_EQ(middleOf(after, 2), background);
}

TEST_F(GradientSelectionTest, FocusAndEditingTurnThePictureBlue)
{
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(middleOf(view.viewport()->grab().toImage(), 1), kGrey);

    view.setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.hasFocus());
    EXPECT_EQ(middleOf(view.viewport()->grab().toImage(), 1), kBlue);

    // Editing moves the focus into the editor; the picture stays blue.
    view.edit(model.index(1, 0));
    QCoreApplication::processEvents();
    // With the focus in the editor the view itself has none, so blue here can't come from
    // hasFocus() alone.
    ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    ASSERT_FALSE(view.hasFocus());
    EXPECT_EQ(middleOf(view.viewport()->grab().toImage(), 1), kBlue);
}

TEST_F(GradientSelectionTest, WithoutPicturesTheSelectionIsNotPainted)
{
    const QColor background = middleOf(view.viewport()->grab().toImage(), 1);
    view.setSelectionImages(QImage(), QImage());
    // The row is selected in the model, yet with two null images it must look as it did before.
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(middleOf(view.viewport()->grab().toImage(), 1), background);
}

TEST(GradientSelectionGeometry, BarIsTwoPointsShorterThanTheRow)
{
    EXPECT_EQ(GradientSelectionOutlineView::selectionBarRect(QRect(0, 20, 300, 20)), QRect(0, 20, 300, 18));
    // Taking 2 from a height of 2 leaves 0, and from 1 leaves -1. isNull() is true just when width
    // and height are both 0, so an empty bar must come back as a null rectangle, not as one 300
    // wide and 0 high.
    EXPECT_TRUE(GradientSelectionOutlineView::selectionBarRect(QRect(0, 20, 300, 2)).isNull());
    EXPECT_TRUE(GradientSelectionOutlineView::selectionBarRect(QRect(0, 20, 300, 1)).isNull());
    EXPECT_TRUE(GradientSelectionOutlineView::selectionBarRect(QRect(0, 20, 0, 20)).isNull());
}

} // namespace
