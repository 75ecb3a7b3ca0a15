/*
 * Checks where checks land on the sheets of the page view and what size that view takes. Sheets
 * are 612 by 792 with a gap of 5 between them, so the second starts at 797. The layout reports
 * each frame through a callback instead of holding the checks itself.
 */
#include "MultiplePageCheckLayout.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the owner of the checks and records their frames. The callback captures this, so a
// Stack must not be copied or moved once checks were added.
struct Stack
{
    MultiplePageCheckLayout pages;
    QList<QRectF> frames;
    void add(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The slot has to exist before addCheck(), which makes the layout write into it by
            // index.
            frames.append(QRectF());
            pages.setChecks(frames.size() - 1, [this](qsizetype index, const QRectF &frame) { frames[index] = frame; });
            pages.addCheck();
        }
    }
};

TEST(CheckPagesTest, ChecksStackThreeToASheet)
{
    Stack stack;
    stack.add(5);
    // Three checks take 756 of 792 points; a fourth would end at 1008, so it opens the next sheet.
    const QList<double> tops{0, 252, 504, 797, 797 + 252};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stack.frames[i], QRectF(0, tops[i], 612, 252)) << i;
    EXPECT_EQ(stack.pages.numberOfPages(), 2);
    EXPECT_EQ(stack.pages.viewSize(), QSizeF(612, 2 * 792 + 5));
}

TEST(CheckPagesTest, ACheckThatEndsBelowTheSheetMovesOnAndPagesAreNeverTakenBack)
{
    Stack stack;
    stack.pages.setTopMargin(100);
    stack.add(3);
    // With a margin of 100 the third check would end at 100 + 756 = 856, past 792.
    EXPECT_EQ(stack.frames[2].top(), 797 + 100);
    EXPECT_EQ(stack.pages.numberOfPages(), 2);
    stack.pages.setTopMargin(0);
    EXPECT_EQ(stack.frames[2].top(), 504);
    EXPECT_EQ(stack.pages.numberOfPages(), 2);
    stack.pages.setNumberOfPages(3);
    EXPECT_EQ(stack.pages.viewSize().height(), 3 * 792 + 10);
}

TEST(CheckPagesTest, PagesAndSlotsFollowThePrintSettings)
{
    MultiplePageCheckLayout pages;
    CheckPrintInfo info;
    info.margins = QMarginsF(36, 18, 36, 18);
    pages.setPrintInfo(info);
    // The side margins add up to 72, but the width is reduced by 62: the area is 10 points wider
    // than they leave, and its left edge lies at 33 instead of 36.
    EXPECT_EQ(pages.documentSizeInPage(), QSizeF(612 - 62, 792 - 36));
    EXPECT_EQ(pages.rectForPage(1), QRectF(33, 18, 550, 756));
    EXPECT_EQ(pages.rectForPage(2), QRectF(33, 797 + 18, 550, 756));
    // Slots count from 0 and pages from 1. A slot is a third of the printable height, 756 / 3 =
    // 252.
    EXPECT_EQ(pages.checkRectForPageNumber(1, 1), QRectF(33, 18 + 252, 550, 252));
    EXPECT_EQ(pages.checkRectForPageNumber(1, 3), QRectF(33, 18 + 756, 550, 252)); // below the printable area
}

TEST(CheckPagesTest, ThePageLabelEndsAtTheRightMargin)
{
    CheckPrintInfo info;
    info.margins = QMarginsF(20, 20, 50, 20);
    const QVTPageLabel label = qvtPageLabel(2, 3, info);
    EXPECT_EQ(label.text, QStringLiteral("Page 2 of 3"));
    EXPECT_DOUBLE_EQ(label.rect.right(), 612 - 50);
    EXPECT_DOUBLE_EQ(label.rect.top(), 2 * label.rect.height());
}

} // namespace
