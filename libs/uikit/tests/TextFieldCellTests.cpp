// The image-and-text field cell and the combo box that takes its list's
// highlighted entry.
#include "cells/QVTMTextFieldCell.h"
#include "controls/QVTMComboBox.h"
#include "support/QVTMFlippedGeometry.h"

#include "UiKitTestSupport.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Checks how a cell splits, places, colours and paints text of one or two lines, and how the combo
// box takes an entry from its open list. The geometry and style rules are tested first through
// static and free functions that need no window. The later tests then paint through the delegate,
// into a live tree view or a plain image, and judge the result by counting or locating pixels. The
// tests that depend on focus first wait for their window to become active.
TEST(TextFieldCell, LinesOfAValue)
{
    struct Case
    {
        QString text;
        QStringList lines;
    };
    // The split falls at the first line feed, and only if text follows it, so there are at most
    // two entries. "A\nB\nC" gives "A" and "B\nC", while "Checking\n" stays whole and keeps its
    // line feed. A null string gives no lines.
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("Checking"), {QStringLiteral("Checking")}},
        {QStringLiteral("Checking\n"), {QStringLiteral("Checking\n")}},
        {QStringLiteral("Checking\n$12.50"), {QStringLiteral("Checking"), QStringLiteral("$12.50")}},
        {QStringLiteral("A\nB\nC"), {QStringLiteral("A"), QStringLiteral("B\nC")}},
        {QStringLiteral("\n"), {QStringLiteral("\n")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qvtmTextLines(c.text), c.lines) << c.text.toStdString();

    // A trailing line feed adds no second line's height.
    const QFont font(QStringLiteral("DejaVu Sans"), 11);
    EXPECT_EQ(qvtmTextHeight(QStringLiteral("Checking\n"), font, font), QFontMetricsF(font).height());
    // Both lines use the same font here, so the sum is exactly twice one height and can be
    // compared without a tolerance.
    EXPECT_EQ(qvtmTextHeight(QStringLiteral("Checking\nB"), font, font), 2 * QFontMetricsF(font).height());
}

TEST(TextFieldCell, TextFrameBesideTheImageAndCentredUnrounded)
{
    struct Case
    {
        const char *name;
        QSizeF image;
        qreal textHeight;
        bool align;
        QRectF expected;
    };
    // Centring moves the top by half the free height, (30 - 15) / 2 = 7.5, and leaves the frame's
    // height at 30. An image takes its width plus 3 off the text's width; the further 2 only
    // shifts the text. The default QSizeF is invalid and stands for no image, which leaves x and
    // width as they were.
    const Case cases[] = {
        {"image, centred", QSizeF(16, 16), 15, true, QRectF(10 + 16 + 3 + 2, 20 + 7.5, 100 - 19, 30)},
        {"no image, centred", QSizeF(), 14, true, QRectF(10, 28, 100, 30)},
        {"image, top", QSizeF(16, 16), 14, false, QRectF(31, 20, 81, 30)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTMTextFieldCell::textFrame(QRectF(10, 20, 100, 30), c.image, c.textHeight, c.align), c.expected)
            << c.name;

    QVTMTextFieldCell cell;
    // Centring is on by default, so the drawing test below has to switch it off.
    EXPECT_TRUE(cell.alignVertically());
    // Editing leaves the image strip (3 points even without an image).
    EXPECT_EQ(ImageAndTextCell::editFrameForCellFrame(QRectF(0, 0, 100, 20), QSizeF(0, 0)), QRectF(3, 0, 97, 20));
}

TEST(TextFieldCell, SelectedTextStyleByFocusAndSourceList)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 11);
    const QColor plain(Qt::black);
    struct Case
    {
        bool selected, focused, sourcelist;
        bool white, bold, shadow;
    };
    // The rule behind the table: text turns white when it is selected and either focused or in a
    // source list; bold and shadow need selection and a source list, whatever the focus. Without
    // selection nothing changes.
    const Case cases[] = {
        {true, false, true, true, true, true},   {true, true, true, true, true, true},
        {true, true, false, true, false, false}, {true, false, false, false, false, false},
        {false, true, true, false, false, false}, {false, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        const QVTMSelectionTextStyle style =
            QVTMTextFieldCell::textStyle(c.selected, c.focused, c.sourcelist, font, font, plain);
        const auto label = testing::Message() << c.selected << c.focused << c.sourcelist;
        EXPECT_EQ(style.color == QColor(Qt::white), c.white) << label;
        EXPECT_EQ(style.firstLineFont.bold(), c.bold) << label;
        EXPECT_EQ(style.shadow, c.shadow) << label;
    }
    // One point left and one point down, as (-1, -1) with y counted upwards.
    EXPECT_EQ(QVTMSelectionTextStyle::shadowOffset(), qvtmFlippedOffset(QPointF(-1, -1)));
}

TEST(TextFieldCell, UnfocusedSourceListDrawsWhiteTextOrdinaryListDoesNot)
{
    // The view does not own its model, so the model is declared before the window and outlives it.
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Household Checking")));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new QTreeView;
    view->setHeaderHidden(true);
    view->setModel(&model);
    // A view does not take ownership of its delegate either; here the view is the cell's parent
    // and deletes it.
    auto *cell = new QVTMTextFieldCell(view);
    view->setItemDelegate(cell);
    QPalette palette = view->palette();
    // Highlight and base share one dark colour, so the row's background is dark whether or not it
    // is drawn as selected. Only the text can then supply white pixels.
    palette.setColor(QPalette::Highlight, QColor(40, 70, 160));
    palette.setColor(QPalette::Base, QColor(40, 70, 160));
    palette.setColor(QPalette::Text, Qt::black);
    view->setPalette(palette);
    auto *elsewhere = new QLineEdit;
    layout->addWidget(view);
    layout->addWidget(elsewhere);
    window.resize(240, 120);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setCurrentIndex(model.index(0, 0));
    // Focus goes to another widget in the same window, so the row stays selected while the view
    // itself is unfocused.
    elsewhere->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }));

    const QRect row = view->visualRect(model.index(0, 0));
    // Counts the nearly white pixels of the row. visualRect is in viewport coordinates, which is
    // why the viewport is grabbed and not the view.
    const auto whitePixels = [&] {
        const QImage image = view->viewport()->grab(row).toImage();
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                white += image.pixelColor(x, y).lightness() > 240;
        return white;
    };
    EXPECT_EQ(whitePixels(), 0);
    // Only this flag changes between the two counts, so the white text must come from it.
    cell->setIsSourcelist(true);
    view->viewport()->update();
    EXPECT_GT(whitePixels(), 20);
    saveScreenshot(view, QStringLiteral("text-field-cell-source-list"));
}

TEST(ComboBox, ReturnAndTabTakeTheHighlightedEntryWhileTheListIsOpen)
{
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Backtab}) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new QVTMComboBox;
        box->setEditable(true);
        box->addItems({QStringLiteral("Groceries"), QStringLiteral("Rent"), QStringLiteral("Travel")});
        auto *next = new QLineEdit;
        layout->addWidget(box);
        layout->addWidget(next);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        box->setCurrentIndex(0);

        box->showPopup();
        ASSERT_TRUE(box->qvtmIsPopupVisible());
        // Highlights the third entry while the first is still current; the text can become
        // "Travel" only if the key takes the highlight over.
        box->view()->setCurrentIndex(box->model()->index(2, 0));
        // The key goes to the list, not the box, as it does when a user types with the popup open.
        QTest::keyClick(box->view(), key);
        EXPECT_EQ(box->currentText(), QStringLiteral("Travel")) << key;
        EXPECT_FALSE(box->qvtmIsPopupVisible()) << key;
        // Tab and Backtab must only choose here: focus has to come back to the box instead of
        // moving along the window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); })) << key;

        // With the list closed, Tab moves on as usual.
        if (key == Qt::Key_Tab) {
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_TRUE(next->hasFocus());
            EXPECT_EQ(box->currentText(), QStringLiteral("Travel"));
        }
        // With the list closed there is nothing to take, and the call says so by returning false.
        EXPECT_FALSE(box->takeHighlightedEntry());
    }
}

TEST(TextFieldCell, DrawsOneOrTwoLines)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    const qreal lineHeight = QFontMetricsF(font).height();
    // The rows of the image that hold dark ink.
    const auto inkRows = [&](const QString &text) {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(text));
        QVTMTextFieldCell cell;
        // Centred text would start higher with two lines than with one, and the tops compared
        // below would differ.
        cell.setAlignVertically(false);
        QImage image(200, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.font = font;
        option.state = QStyle::State_Enabled;
        option.palette.setColor(QPalette::Text, Qt::black);
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        QPainter painter(&image);
        cell.paint(&painter, option, model.index(0, 0));
        painter.end();
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).lightness() < 100) {
                    // The first inked row is kept, while bottom is overwritten until the last one.
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        }
        return std::pair(top, bottom);
    };
    const auto [oneTop, oneBottom] = inkRows(QStringLiteral("Checking\n"));
    // Without this, a blank image would pass the next check, as its bottom is -1.
    ASSERT_GE(oneTop, 0);
    EXPECT_LT(oneBottom, lineHeight + 1);
    const auto [twoTop, twoBottom] = inkRows(QStringLiteral("Checking\n$12.50"));
    EXPECT_EQ(twoTop, oneTop);
    // Ink below the first line's height shows that the second line was drawn, and the next check
    // that it stays within two.
    EXPECT_GT(twoBottom, lineHeight);
    EXPECT_LT(twoBottom, 2 * lineHeight + 1);
}
