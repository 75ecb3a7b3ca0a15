/*
 * Tests page settings held as points, and the dialog that lets a person change them. A shared
 * Letter setup feeds both tests: the first reads and edits the values directly, the second opens
 * the dialog as a sheet, picks A4 landscape, and reads the result before pressing OK. The sheet
 * does not block, so its answer arrives through a callback, 1 for OK and 0 for Cancel. The
 * accessory view is only lent to the dialog and has to be taken back before the dialog is deleted.
 */
#include "UiKitTestSupport.h"

#include "printing/PrintInfo.h"
#include "printing/QVTMPageLayoutDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Letter is 612 by 792 points, so the area at (18, 18) sized 576 by 756 leaves 18 points, a
// quarter inch, on all four edges. The margins differ from top to bottom so that swapped edges
// would show.
PrintInfo letterWithQuarterInchBorder()
{
    return PrintInfo(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 54, 36, 72),
                                 QPageLayout::Point),
                     QRectF(18, 18, 576, 756));
}

// Papers are matched by size rather than by name, and -1 means the list offers no such paper.
int paperIndex(const QComboBox *choice, QPageSize::PageSizeId id)
{
    for (int i = 0; i < choice->count(); ++i) {
        if (choice->itemData(i).value<QPageSize>().isEquivalentTo(QPageSize(id)))
            return i;
    }
    return -1;
}

QPushButton *pageLayoutButton(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox *>()->button(which);
}

} // namespace

TEST(PrintInfoTest, KeepsPointsAndAnImageableAreaOnThePaper)
{
    const PrintInfo info = letterWithQuarterInchBorder();
    EXPECT_EQ(info.paperSize(), QSizeF(612, 792));
    EXPECT_EQ(info.imageablePageBounds(), QRectF(18, 18, 576, 756));
    EXPECT_EQ(info.margins(), QMarginsF(36, 54, 36, 72));

    // Millimetre layouts come in as points.
    const PrintInfo a4(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                   QPageLayout::Millimeter));
    EXPECT_EQ(a4.pageLayout().units(), QPageLayout::Point);
    // 10 mm is 10 / 25.4 * 72 = 28.35 points. The width is A4's long side, 297 mm or 842 points,
    // because the layout is landscape.
    EXPECT_NEAR(a4.margins().left(), 28.35, 0.01);
    EXPECT_NEAR(a4.paperSize().width(), 842, 0.5);
    EXPECT_EQ(a4.imageablePageBounds(), QRectF(QPointF(), a4.paperSize())); // none given: the whole paper

    PrintInfo clipped = info;
    // The area is cut to the paper: x from -10..90 becomes 0..90, and y from 700..900 ends at 792,
    // which leaves a height of 92.
    clipped.setImageablePageBounds(QRectF(-10, 700, 100, 200));
    EXPECT_EQ(clipped.imageablePageBounds(), QRectF(0, 700, 90, 92));

    // A driver's area measured from the bottom edge lands in page coordinates.
    EXPECT_EQ(info.pageRectFromUnflipped(QRectF(18, 36, 576, 720)), QRectF(18, 36, 576, 720));
    // The new top is the paper height less the rectangle's bottom and height: 792 - 0 - 50 = 742.
    // The rectangle before it is centred on the page (792 - 36 - 720 = 36), so it maps to itself.
    EXPECT_EQ(info.pageRectFromUnflipped(QRectF(0, 0, 100, 50)), QRectF(0, 742, 100, 50));

    const struct
    {
        const char *name;
        QMarginsF margins;
        bool accepted;
    } cases[] = {
        {"quarter inch", QMarginsF(18, 18, 18, 18), true},
        {"zero", QMarginsF(), true},
        {"negative", QMarginsF(-1, 18, 18, 18), false},
        {"no room across", QMarginsF(306, 18, 306, 18), false},
        {"no room down", QMarginsF(18, 400, 18, 400), false},
    };
    // A refused edit must leave the earlier margins in place. Margins that use up the paper
    // exactly are refused too: 306 + 306 = 612 leaves no width.
    for (const auto &c : cases) {
        PrintInfo edited = info;
        EXPECT_EQ(edited.setMargins(c.margins), c.accepted) << c.name;
        EXPECT_EQ(edited.margins(), c.accepted ? c.margins : info.margins()) << c.name;
    }
}

TEST(PageLayoutDialogTest, OKGivesTheChosenPaperAndOrientationCancelGivesNothing)
{
    QWidget window;
    window.resize(640, 480);
    window.show();
    const PrintInfo letter = letterWithQuarterInchBorder();

    auto *dialog = new QVTMPageLayoutDialog(letter, &window);
    EXPECT_EQ(dialog->paperSizeChoice()->currentIndex(), paperIndex(dialog->paperSizeChoice(), QPageSize::Letter));
    EXPECT_EQ(dialog->orientationChoice()->checkedId(), int(QPageLayout::Portrait));
    EXPECT_EQ(dialog->printInfo(), letter); // untouched choices change nothing

    QPointer<QLabel> accessory = new QLabel(QStringLiteral("margins"));
    dialog->setAccessoryView(accessory);
    EXPECT_EQ(accessory->parentWidget(), dialog);
    // Empty until the callback runs, so a missing answer cannot pass for Cancel's 0.
    std::optional<int> returnCode;
    dialog->beginSheetModalForWindow(&window, [&](int code) { returnCode = code; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    EXPECT_TRUE(accessory->isVisible());

    dialog->paperSizeChoice()->setCurrentIndex(paperIndex(dialog->paperSizeChoice(), QPageSize::A4));
    dialog->orientationChoice()->button(QPageLayout::Landscape)->click();
    saveScreenshot(dialog, QStringLiteral("page-layout-dialog"));
    const PrintInfo chosen = dialog->printInfo();
    EXPECT_TRUE(chosen.pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
    EXPECT_EQ(chosen.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(chosen.paperSize().width(), 842, 0.5);
    EXPECT_EQ(chosen.margins(), letter.margins());
    // The printer's unmarked border stays a quarter inch on every edge.
    const QRectF imageable = chosen.imageablePageBounds();
    EXPECT_NEAR(imageable.left(), 18, 1e-9);
    EXPECT_NEAR(imageable.top(), 18, 1e-9);
    EXPECT_NEAR(chosen.paperSize().width() - imageable.right(), 18, 1e-9);
    EXPECT_NEAR(chosen.paperSize().height() - imageable.bottom(), 18, 1e-9);

    QTest::mouseClick(pageLayoutButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(returnCode, 1);

    // The lent view comes back to no one and outlives the dialog.
    EXPECT_EQ(dialog->takeAccessoryView(), accessory.data());
    // Without a parent the label is no longer deleted along with the dialog, so the test has to
    // delete it itself. The QPointer would turn null if the dialog had taken it along.
    EXPECT_EQ(accessory->parentWidget(), nullptr);
    delete dialog;
    ASSERT_FALSE(accessory.isNull());
    delete accessory.data();

    auto *cancelled = new QVTMPageLayoutDialog(letter, &window);
    returnCode.reset();
    cancelled->beginSheetModalForWindow(&window, [&](int code) { returnCode = code; });
    QTest::mouseClick(pageLayoutButton(cancelled, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(returnCode, 0);
    delete cancelled;
}
