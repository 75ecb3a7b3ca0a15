// The ruling of a register row: which strokes each style draws, where, and
// in which grey.
#include "QVTRegisterGridLines.h"
#include "QVTTransactionEditorLayoutHelper.h"

#include <QRectF>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Helper = QVTTransactionEditorLayoutHelper;

// Starts from a helper without user defaults, so a stored picture-column or extra-height setting
// can't move the expected coordinates. The caller still chooses the cell rectangle and passes it
// to wireFrameStrokes apart from this width.
Helper rowHelper(int style, double width = 800, bool icons = true)
{
    Helper helper = Helper::withoutUserDefaults();
    helper.setEditorWidth(width);
    helper.setEditorLayoutStyle(style);
    helper.setShowTransactionIcons(icons);
    return helper;
}

// Keeps the order of the list, so a comparison with the result checks the drawing order as well as
// which strokes are present.
std::vector<int> numbers(const QList<QVTRegisterGridStroke> &strokes)
{
    std::vector<int> result;
    for (const QVTRegisterGridStroke &s : strokes)
        result.push_back(s.number);
    return result;
}

TEST(GridLinesTest, EachStyleDrawsItsStrokes)
{
    struct Case
    {
        const char *name;
        int style;
        bool income;
        std::vector<int> expected;
    };
    // Style 1 adds 16 and 17 to the plain set. Style 2 adds 5, 13, 14, 18 and 19 but drops 12, and
    // the income flag then trades 14 for 15. Stroke 0 comes last in each list.
    const Case cases[] = {
        {"plain", 0, false, {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 0}},
        {"foreign currency", 1, false, {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 16, 17, 0}},
        {"investment", 2, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 18, 19, 0}},
        {"investment with income", 2, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 18, 19, 0}},
    };
    for (const Case &c : cases) {
        Helper helper = rowHelper(c.style);
        helper.setShowSecurityIncome(c.income);
        const auto strokes = QVTRegisterGridLines::wireFrameStrokes(helper, QRectF(0, 0, 800, 48));
        EXPECT_EQ(numbers(strokes), c.expected) << c.name;
        // Stroke 0 is the row separator and is darker than the column rules: 0.65 against 0.85,
        // where 1 would be white.
        for (const QVTRegisterGridStroke &s : strokes)
            EXPECT_EQ(s.white, s.number == 0 ? 0.65 : 0.85) << c.name << ", stroke " << s.number;
    }
}

TEST(GridLinesTest, PlainRowStrokesInTheThirdRow)
{
    // The row's cell starts at y 96; the separator lies under the first text line.
    const auto strokes = QVTRegisterGridLines::wireFrameStrokes(rowHelper(0), QRectF(0, 96, 800, 48));
    struct Expected
    {
        int number;
        QPointF from, to;
    };
    // Vertical rules sit half a point left of a column's start: the date starts at 48, giving
    // 47.5, and the type at 130, giving 129.5. The middle line is 24.5 below the cell's top, 96 +
    // 24.5 = 120.5, and the cell ends at 96 + 48 = 144.
    const Expected expected[] = {
        {1, {47.5, 120.5}, {800, 120.5}},
        {2, {47.5, 144}, {47.5, 96}},
        {3, {129.5, 120.5}, {129.5, 96}},  // closes the date
        {4, {233.5, 120.5}, {233.5, 96}},  // just left of the category: closes the type
        {6, {702.5, 120.5}, {702.5, 96}},
        {7, {605.5, 120.5}, {605.5, 96}},
        {8, {129.5, 120.5}, {129.5, 144}},
        {9, {233.5, 120.5}, {233.5, 144}},
        {10, {371.5, 120.5}, {371.5, 144}},
        {11, {508.5, 120.5}, {508.5, 144}},
        {12, {508.5, 120.5}, {508.5, 96}},
        {0, {0, 143.5}, {800, 143.5}},  // the whole cell, picture included
    };
    // Must stop the test on a mismatch, because the loop indexes the expected array by the stroke
    // count.
    ASSERT_EQ(strokes.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        EXPECT_EQ(strokes[i].number, expected[i].number);
        EXPECT_EQ(strokes[i].from, expected[i].from) << "stroke " << expected[i].number;
        EXPECT_EQ(strokes[i].to, expected[i].to) << "stroke " << expected[i].number;
    }
}

TEST(GridLinesTest, StrokesFollowThePictureColumnAndTheCellOrigin)
{
    // Hiding the icons narrows the picture column by 26 points, so 47.5 becomes 21.5 and 129.5
    // becomes 103.5.
    const auto narrow = QVTRegisterGridLines::wireFrameStrokes(rowHelper(0, 800, false), QRectF(0, 0, 800, 48));
    EXPECT_EQ(narrow[0].from, QPointF(21.5, 24.5));
    EXPECT_EQ(narrow[1].from, QPointF(21.5, 48));
    EXPECT_EQ(narrow[2].from.x(), 103.5);

    const auto moved = QVTRegisterGridLines::wireFrameStrokes(rowHelper(1), QRectF(30, 10, 800, 48));
    const auto atOrigin = QVTRegisterGridLines::wireFrameStrokes(rowHelper(1), QRectF(0, 0, 800, 48));
    ASSERT_EQ(moved.size(), atOrigin.size());
    for (qsizetype i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(moved[i].from, atOrigin[i].from + QPointF(30, 10)) << "stroke " << moved[i].number;
        EXPECT_EQ(moved[i].to, atOrigin[i].to + QPointF(30, 10)) << "stroke " << moved[i].number;
    }
    // Index 12 holds stroke 17 because style 1 has no stroke 5: eleven strokes run from 1 to 12,
    // then come 16 and 17.
    EXPECT_EQ(moved[12].number, 17);
    EXPECT_EQ(moved[12].from, QPointF(30 + 702.5, 34.5));
    EXPECT_EQ(moved[12].to, QPointF(30 + 702.5, 58));
}

TEST(GridLinesTest, SecurityIsRuledOnlyWhenItEndsRightOfTheNumber)
{
    // The number ends at 211 in every width; the security at 232 + (W - 523) / 2.
    for (const auto &[width, ruled] : {std::pair{800.0, true}, std::pair{483.0, true}, std::pair{481.0, false},
                                       std::pair{400.0, false}}) {
        // The limit lies between the two middle widths. At 483 the security ends at 232 - 20 =
        // 212, right of 211, so it is ruled. At 481 it ends at 232 - 21 = 211, level with the
        // number, and the stroke is left out.
        const auto strokes = QVTRegisterGridLines::wireFrameStrokes(rowHelper(2, width), QRectF(0, 0, width, 48));
        const std::vector<int> n = numbers(strokes);
        EXPECT_EQ(std::count(n.begin(), n.end(), 5), ruled ? 1 : 0) << "W " << width;
    }
}

} // namespace
