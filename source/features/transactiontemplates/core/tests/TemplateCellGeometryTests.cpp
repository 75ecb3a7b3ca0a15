// A template row's geometry: its ruling, where its texts and picture go,
// with and without pictures, for a row anywhere in the table.
#include "QVTTransactionTemplateCellGeometry.h"
#include "QVTTransactionTemplateEditorLayoutHelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using CellHelper = QVTTransactionTemplateEditorLayoutHelper;
namespace Geometry = QVTTransactionTemplateCellGeometry;

// Compares the numbers exactly, since QRectF's own == lets small rounding differences pass. As a
// named predicate it lets EXPECT_PRED2 print both rectangles when they differ.
bool sameCellRect(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// The row cell's own helper: offset 0, the row's width.
CellHelper rowCellHelper(bool icons, double width = 600)
{
    CellHelper helper = CellHelper::withoutUserDefaults();
    helper.setEditorWidth(width);
    helper.setShowTransactionIcons(icons);
    return helper;
}

struct StrokeCase
{
    int number;
    QPointF from, to;
};

// Checks strokes by position, number and direction: from and to are compared apart, so a line
// drawn the other way round fails. The ASSERT on the size keeps the loop inside both lists, but it
// leaves just this function, and the calling test goes on.
void expectStrokes(const QList<QVTTransactionTemplateGridStroke> &strokes, const std::vector<StrokeCase> &expected,
                   const char *name)
{
    ASSERT_EQ(strokes.size(), qsizetype(expected.size())) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        const QVTTransactionTemplateGridStroke &s = strokes[qsizetype(i)];
        EXPECT_EQ(s.number, expected[i].number) << name << ", stroke " << i;
        EXPECT_EQ(s.from, expected[i].from) << name << ", stroke " << s.number;
        EXPECT_EQ(s.to, expected[i].to) << name << ", stroke " << s.number;
        EXPECT_EQ(s.white, s.number == 9 ? 0.65 : 0.85) << name << ", stroke " << s.number;
    }
}

// Upright strokes lie 0.5 left of the field they open: the payee's frame starts at x 150, so
// strokes 3 and 5 stand at 149.5. The row's top is added to y: 96 + 24.5 = 120.5 for the middle
// line, 96 + 48 - 0.5 = 143.5 for the bottom one.
TEST(TemplateCellGeometryTest, StrokesComeFromTheFrames)
{
    // The third row: the cell starts at y 96, the middle line under the date.
    expectStrokes(Geometry::wireFrameStrokes(rowCellHelper(true), QRectF(0, 96, 600, 48)),
                  {
                      {1, {47.5, 120.5}, {600, 120.5}},
                      {2, {47.5, 144}, {47.5, 96}},    // beside the picture, full height
                      {3, {149.5, 120.5}, {149.5, 96}},  // closes the date
                      {4, {501.5, 120.5}, {501.5, 96}},  // between withdrawal and deposit
                      {5, {149.5, 120.5}, {149.5, 144}},  // opens the category
                      {6, {277.5, 120.5}, {277.5, 144}},
                      {7, {404.5, 120.5}, {404.5, 144}},  // closes the memo, under line 8
                      {8, {404.5, 120.5}, {404.5, 96}},  // closes the payee
                      {9, {0, 143.5}, {600, 143.5}},
                  },
                  "with pictures");
}

// The strokes keep their numbers when 2 drops out, so index and number no longer match. The date's
// right edge moves 44 to the left, 149.5 to 105.5, which widens the payee by 44. Category and memo
// share the gain, as stroke 6 moves by 22, 277.5 to 255.5.
TEST(TemplateCellGeometryTest, WithoutPicturesLineOneStartsAtZeroAndLineTwoIsGone)
{
    expectStrokes(Geometry::wireFrameStrokes(rowCellHelper(false), QRectF(0, 0, 600, 48)),
                  {
                      {1, {0, 24.5}, {600, 24.5}},
                      {3, {105.5, 24.5}, {105.5, 0}},
                      {4, {501.5, 24.5}, {501.5, 0}},
                      {5, {105.5, 24.5}, {105.5, 48}},
                      {6, {255.5, 24.5}, {255.5, 48}},
                      {7, {404.5, 24.5}, {404.5, 48}},
                      {8, {404.5, 24.5}, {404.5, 0}},
                      {9, {0, 47.5}, {600, 47.5}},
                  },
                  "without pictures");
}

// The row is 200 wider than in the tests above, and strokes 4 and 8 move by the whole 200. With
// pictures, stroke n is at index n - 1, so strokes[3] is number 4.
TEST(TemplateCellGeometryTest, StrokesFollowTheWidth)
{
    const auto strokes = Geometry::wireFrameStrokes(rowCellHelper(true, 800), QRectF(0, 0, 800, 48));
    ASSERT_EQ(strokes.size(), 9);
    EXPECT_EQ(strokes[0].to, QPointF(800, 24.5));
    EXPECT_EQ(strokes[3].from.x(), 701.5);  // the amounts stay right-anchored
    EXPECT_EQ(strokes[7].from.x(), 604.5);  // the payee grows
}

// A frame's y is the row's top plus 4 for the upper fields and plus 25 for the lower: 100 and 121
// here. The places must come in this table's order, with the account before the type.
TEST(TemplateCellGeometryTest, TextPlacesAreTheFramesOneDownAndInsetByTwo)
{
    using Field = QVTTransactionTemplateCellField;
    using Style = QVTTransactionTemplateCellTextStyle;
    struct Expected
    {
        Field field;
        QRectF frame;
        Qt::Alignment alignment;
        Style style;
    };
    const Expected expected[] = {
        {Field::Date, {48, 100, 100, 19}, Qt::AlignLeft, Style::Plain},
        {Field::Payee, {150, 100, 253, 19}, Qt::AlignLeft, Style::Bold},
        {Field::Withdrawal, {405, 100, 95, 19}, Qt::AlignRight, Style::Bold},
        {Field::Deposit, {502, 100, 95, 19}, Qt::AlignRight, Style::Bold},
        {Field::Account, {405, 121, 192, 19}, Qt::AlignRight, Style::Plain},
        {Field::Type, {48, 121, 79, 19}, Qt::AlignLeft, Style::Plain},
        {Field::Category, {150, 121, 126, 19}, Qt::AlignLeft, Style::Grey},
        {Field::Memo, {278, 121, 125, 19}, Qt::AlignLeft, Style::Grey},
    };
    const auto places = Geometry::textPlaces(rowCellHelper(true), QRectF(0, 96, 600, 48));
    ASSERT_EQ(places.size(), std::size(expected));
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QVTTransactionTemplateCellTextPlace &place = places[i];
        const Expected &e = expected[i];
        EXPECT_EQ(place.field, e.field) << i;
        EXPECT_PRED2(sameCellRect, place.frame, e.frame) << i;
        // Two off each side, then one down, hence + 3 for y: the payee's {150, 100, 253, 19} gives
        // {152, 103, 249, 15}.
        const QRectF text(e.frame.x() + 2, e.frame.y() + 3, e.frame.width() - 4, e.frame.height() - 4);
        EXPECT_PRED2(sameCellRect, place.textRect, text) << i;
        EXPECT_EQ(place.alignment, e.alignment) << i;
        EXPECT_EQ(place.style, e.style) << i;
    }
}

// The row starts at x 5 to show that the cell's origin counts: the picture stands 4 further in, at
// 5 + 4 = 9 and 48 + 4 = 52.
TEST(TemplateCellGeometryTest, PictureAreaOnlyWithPictures)
{
    const QRectF row(5, 48, 600, 48);
    EXPECT_PRED2(sameCellRect, Geometry::imageBackgroundRect(rowCellHelper(true), row), QRectF(5, 48, 47, 47));
    EXPECT_PRED2(sameCellRect, Geometry::imageRect(rowCellHelper(true), row), QRectF(9, 52, 38, 38));
    EXPECT_TRUE(Geometry::imageBackgroundRect(rowCellHelper(false), row).isNull());
    EXPECT_TRUE(Geometry::imageRect(rowCellHelper(false), row).isNull());
}

// adjustRect moves the first rectangle by the second's origin and ignores its size, here 99 by 99.
// The image step takes 4 off each side: 46 - 8 = 38.
TEST(TemplateCellGeometryTest, RectangleSteps)
{
    EXPECT_PRED2(sameCellRect, Geometry::adjustRect(QRectF(1, 2, 3, 4), QRectF(10, 20, 99, 99)), QRectF(11, 22, 3, 4));
    EXPECT_PRED2(sameCellRect, Geometry::adjustRectForNoFrameEditControl(QRectF(10, 10, 100, 19)),
                 QRectF(12, 13, 96, 15));
    EXPECT_PRED2(sameCellRect, Geometry::adjustRectForNoFrameImageControl(QRectF(0, 0, 46, 46)), QRectF(4, 4, 38, 38));
}

} // namespace
