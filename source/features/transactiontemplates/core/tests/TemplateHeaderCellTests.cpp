// The template list's header: where each label sits in the two rows, which
// field a point hits, and what drawing paints with and without pictures.
#include "QVTTransactionTemplateTableHeaderViewCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using HeaderCell = QVTTransactionTemplateTableHeaderViewCell;
using HeaderHelper = QVTTransactionTemplateEditorLayoutHelper;

bool sameHeaderRect(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// The header as the list gives it: a copy of the editor's helper at offset
// 0, drawn once so its width is the header's.
HeaderCell drawnHeader(bool icons, double width = 600, double rowHeight = 17)
{
    auto helper = std::make_shared<HeaderHelper>(HeaderHelper::withoutUserDefaults());
    helper->setShowTransactionIcons(icons);
    helper->setShowEditingControlls(true);
    HeaderCell cell(QStringLiteral("Templates"));
    cell.setLayoutHelper(helper);
    cell.setHeaderRowHeight(rowHeight);
    (void)cell.drawPlan(QRectF(0, 0, width, 2 * rowHeight - 1));
    return cell;
}

struct HeaderFieldCase
{
    int field;
    QRectF expected;
};

TEST(TemplateHeaderCellTest, LabelsStandAboveTheirFieldsInTwoRows)
{
    const HeaderCell cell = drawnHeader(true);
    const QRectF frame(0, 0, 600, 33);
    // Upper row at y 0, lower row h - 1 = 16 down; every label 17 high and
    // 2 wider than its field; deposit and account reach the width.
    const HeaderFieldCase cases[] = {
        {1, {0, 0, 48, 17}},   {2, {48, 0, 102, 17}},  {3, {150, 0, 255, 17}}, {4, {405, 0, 97, 17}},
        {5, {502, 0, 100, 17}}, {6, {0, 16, 48, 17}},  {7, {48, 16, 102, 17}}, {8, {150, 16, 128, 17}},
        {9, {278, 16, 127, 17}}, {10, {405, 16, 197, 17}},
    };
    for (const HeaderFieldCase &c : cases)
        EXPECT_PRED2(sameHeaderRect, cell.frameForField(c.field, frame), c.expected) << "field " << c.field;
    EXPECT_TRUE(cell.frameForField(0, frame).isNull());
    EXPECT_TRUE(cell.frameForField(11, frame).isNull());
}

TEST(TemplateHeaderCellTest, CellOriginAndRowHeightPlaceTheRows)
{
    const HeaderCell cell = drawnHeader(true, 600, 20);
    const QRectF frame(10, 5, 600, 39);
    EXPECT_PRED2(sameHeaderRect, cell.frameForField(3, frame), QRectF(160, 5, 255, 17));
    EXPECT_PRED2(sameHeaderRect, cell.frameForField(8, frame), QRectF(160, 24, 128, 17));
    EXPECT_PRED2(sameHeaderRect, cell.rowFrame(2, frame), QRectF(10, 24, 600, 20));
}

TEST(TemplateHeaderCellTest, TheLowestNumberHitsFirstAndRightAndBottomEdgesAreOutside)
{
    const HeaderCell cell = drawnHeader(true);
    const QRectF frame(0, 0, 600, 33);
    struct Case
    {
        QPointF point;
        int field;
    };
    const Case cases[] = {
        {{0, 0}, 1},          // left and top edges inside
        {{47.9, 5}, 1},
        {{48, 5}, 2},         // the picture's right edge is outside
        {{150, 5}, 3},
        {{404.9, 5}, 3},
        {{405, 5}, 4},
        {{501.9, 5}, 4},
        {{502, 5}, 5},
        {{601.9, 5}, 5},      // the deposit label is 2 wider than the width
        {{602, 5}, 0},
        {{100, 16}, 2},       // the shared line: the upper row's lower number wins
        {{100, 16.9}, 2},
        {{100, 17}, 7},       // the upper row's bottom edge is outside
        {{10, 20}, 6},
        {{200, 20}, 8},
        {{300, 20}, 9},
        {{500, 32.9}, 10},
        {{500, 33}, 0},       // the lower row's bottom edge is outside
        {{100, -0.1}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cell.fieldForPoint(c.point, frame), c.field) << c.point.x() << ", " << c.point.y();
}

TEST(TemplateHeaderCellTest, WithoutPicturesThePictureFieldsAreNeitherDrawnNorHit)
{
    HeaderCell cell = drawnHeader(false);
    const QRectF frame(0, 0, 600, 33);
    EXPECT_TRUE(cell.frameForField(1, frame).isNull());
    EXPECT_TRUE(cell.frameForField(6, frame).isNull());
    // "Date" and "Type" start at the left edge.
    EXPECT_PRED2(sameHeaderRect, cell.frameForField(2, frame), QRectF(0, 0, 106, 17));
    EXPECT_PRED2(sameHeaderRect, cell.frameForField(7, frame), QRectF(0, 16, 106, 17));
    EXPECT_EQ(cell.fieldForPoint(QPointF(0, 0), frame), 2);
    EXPECT_EQ(cell.fieldForPoint(QPointF(1, 20), frame), 7);

    std::vector<int> drawn;
    for (const QVTTransactionTemplateHeaderSegment &segment : cell.drawPlan(frame))
        drawn.push_back(segment.field);
    EXPECT_EQ(drawn, (std::vector<int>{2, 3, 4, 5, 7, 8, 9, 10}));
}

TEST(TemplateHeaderCellTest, DrawPlanCarriesLabelsAlignmentsAndTheSortState)
{
    HeaderCell cell = drawnHeader(true);
    cell.setSortField(3);
    cell.setSortAscending(false);
    cell.setHighlightField(8);
    struct Expected
    {
        int field;
        const char *label;
        Qt::Alignment alignment;
    };
    const Expected expected[] = {
        {1, "", Qt::AlignHCenter},       {2, "Date", Qt::AlignHCenter},    {3, "Payee", Qt::AlignHCenter},
        {4, "Withdrawal", Qt::AlignRight}, {5, "Deposit", Qt::AlignRight}, {6, "", Qt::AlignHCenter},
        {7, "Type", Qt::AlignHCenter},   {8, "Category", Qt::AlignHCenter}, {9, "Memo", Qt::AlignHCenter},
        {10, "Account", Qt::AlignHCenter},
    };
    const QList<QVTTransactionTemplateHeaderSegment> plan = cell.drawPlan(QRectF(0, 0, 600, 33));
    ASSERT_EQ(plan.size(), std::size(expected));
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const QVTTransactionTemplateHeaderSegment &segment = plan[i];
        EXPECT_EQ(segment.field, expected[i].field);
        EXPECT_EQ(segment.label, QString::fromLatin1(expected[i].label)) << segment.field;
        EXPECT_EQ(segment.alignment, expected[i].alignment) << segment.field;
        EXPECT_EQ(segment.highlighted, segment.field == 3) << segment.field;
        EXPECT_EQ(segment.pressed, segment.field == 8) << segment.field;
        EXPECT_FALSE(segment.ascending) << segment.field;
    }
}

TEST(TemplateHeaderCellTest, DrawingFollowsTheWidthOfTheDrawnFrame)
{
    HeaderCell cell = drawnHeader(true);
    const QList<QVTTransactionTemplateHeaderSegment> plan = cell.drawPlan(QRectF(0, 0, 800, 33));
    EXPECT_EQ(cell.layoutHelper()->editorWidth(), 800);
    EXPECT_PRED2(sameHeaderRect, plan[4].rect, QRectF(702, 0, 100, 17));
    // A copy shares the helper, so it hits with the last drawn width.
    const HeaderCell copy = cell;
    EXPECT_EQ(copy.fieldForPoint(QPointF(750, 5), QRectF(0, 0, 800, 33)), 5);
}

TEST(TemplateHeaderCellTest, WithoutAHelperTheTitleShowsInBothRows)
{
    HeaderCell cell(QStringLiteral("Templates"));
    const QRectF frame(0, 0, 600, 33);
    const QList<QVTTransactionTemplateHeaderSegment> plan = cell.drawPlan(frame);
    ASSERT_EQ(plan.size(), 2);
    EXPECT_PRED2(sameHeaderRect, plan[0].rect, QRectF(0, 0, 600, 17));
    EXPECT_PRED2(sameHeaderRect, plan[1].rect, QRectF(0, 16, 600, 17));
    for (const QVTTransactionTemplateHeaderSegment &segment : plan) {
        EXPECT_EQ(segment.label, QStringLiteral("Templates"));
        EXPECT_EQ(segment.field, 0);
    }
    EXPECT_EQ(cell.fieldForPoint(QPointF(100, 5), frame), 0);
    EXPECT_TRUE(cell.frameForField(3, frame).isNull());
}

} // namespace
