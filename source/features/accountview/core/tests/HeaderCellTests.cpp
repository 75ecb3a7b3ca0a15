// The register header: its segments per layout style, hit tests, the draw
// plan a header widget paints and the tracking of a click.
#include "QVTTransactionTableHeaderCell.h"
#include "QVTTransactionTableHeaderClickTracker.h"
#include "QVTRegisterSortOrders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// QRectF. The Qt macros open that namespace when Qt is built with one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
QT_END_NAMESPACE

namespace {

using Helper = QVTTransactionEditorLayoutHelper;
using Cell = QVTTransactionTableHeaderCell;

// Compares the four values exactly, since QRectF's own == accepts small differences and could hide
// a rounding slip in the layout.
bool same(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// One segment a plan should contain. The picture name is not listed, because expectPlan derives it
// from the field number.
struct Expected
{
    int field;
    QRectF rect;
    const char *title;
    Qt::Alignment alignment;
};

constexpr Qt::Alignment C = Qt::AlignHCenter;
constexpr Qt::Alignment R = Qt::AlignRight;

// The fields every style shows, for W = 800, icons shown.
const Expected kAlways[] = {
    {1, {0, 0, 48, 17}, "", C},
    {2, {48, 0, 82, 17}, "Date", C},
    {3, {130, 16, 104, 17}, "#", C},  // row 2, over the disclosure button too
    {9, {509, 0, 97, 17}, "Withdrawal", R},
    {10, {606, 0, 97, 17}, "Deposit", R},
    {13, {48, 16, 82, 17}, "", C},
    {14, {0, 16, 48, 17}, "", C},
    {15, {130, 0, 104, 17}, "Type", C},
    {16, {234, 16, 138, 17}, "Category", C},
    {17, {372, 16, 137, 17}, "Memo", C},
};

// The cell and the tests work on one shared layout helper: a flag set through helper() reaches the
// cell without being handed over again.
class HeaderCellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto helper = std::make_shared<Helper>(Helper::withoutUserDefaults());
        // With the running balance on, the last column of row 1 belongs to field 11. With it off,
        // field 12 takes the same place.
        helper->setShowRunningBalance(true);
        cell.setLayoutHelper(helper);
    }

    // Dereferences the cell's pointer, so it may be used only once SetUp has given the cell a
    // helper.
    Helper &helper() { return *cell.layoutHelper(); }

    // Draws the header once, as the widget would before any hit test.
    QList<QVTTransactionTableHeaderSegment> draw(int style, double width = 800)
    {
        helper().setEditorLayoutStyle(style);
        // The two rows share one line, hence the minus one: with a row height of 17 the header is
        // 33 high and row 2 starts at 16. Drawing also passes the width on to the helper, and hit
        // tests and frames rely on that width afterwards.
        return cell.drawPlan(QRectF(0, 0, width, 2 * cell.headerRowHeight() - 1));
    }

    // Merges a style's own segments with those every style shows, then compares field by field.
    // Call it with the plan from draw() at a width of 800, the width kAlways is written for.
    void expectPlan(const QList<QVTTransactionTableHeaderSegment> &plan, QList<Expected> expected, const char *name)
    {
        for (const Expected &always : kAlways)
            expected.append(always);
        // Sorting the expected list by field means the plan itself must arrive in ascending field
        // order.
        std::sort(expected.begin(), expected.end(), [](const Expected &a, const Expected &b) { return a.field < b.field; });
        // Guards the indexing below. A fatal failure here leaves only this function, and the
        // calling test goes on with its remaining checks.
        ASSERT_EQ(plan.size(), expected.size()) << name;
        for (qsizetype i = 0; i < plan.size(); ++i) {
            const auto &s = plan[i];
            const Expected &e = expected[i];
            EXPECT_EQ(s.field, e.field) << name;
            EXPECT_PRED2(same, s.rect, e.rect) << name << ", field " << e.field;
            EXPECT_EQ(s.title, QString::fromLatin1(e.title)) << name << ", field " << e.field;
            EXPECT_EQ(s.alignment, e.alignment) << name << ", field " << e.field;
            EXPECT_EQ(s.imageName, e.field == 13 ? QStringLiteral("line_item_reconciled_small.png") : QString())
                << name << ", field " << e.field;
        }
    }

    // Uses the fixed 800 by 33 frame, so the last draw must have had the width 800. Otherwise the
    // segments are laid out for another width than the one tested.
    int hit(double x, double y) const { return cell.fieldForPoint(QPointF(x, y), QRectF(0, 0, 800, 33)); }

    Cell cell{QStringLiteral("Register")};
};

TEST_F(HeaderCellTest, PlainStyleShowsNoSecurityOrForeignFields)
{
    expectPlan(draw(0),
               {
                   {5, {234, 0, 275, 17}, "Payee", C},
                   {11, {703, 0, 97, 17}, "Balance", R},
                   // The filler spans row 2 from right of the memo to the balance's right edge.
                   {22, {509, 16, 291, 17}, "", C},
               },
               "plain");
    // Together with the 13 fields expected in the plan, these nine account for all numbers from 1
    // to 22.
    for (int hidden : {4, 6, 7, 8, 12, 18, 19, 20, 21})
        EXPECT_FALSE(cell.isFiledVisible(hidden)) << hidden;
    // In the investment style x 380 falls in the price segment, 372 to 440. Here the payee covers
    // 234 to 509, so a hidden field must not answer for its old place.
    EXPECT_EQ(hit(380, 5), 5) << "the price's place is the payee's";
    EXPECT_EQ(hit(520, 20), 22) << "no exchange rate";
    EXPECT_EQ(hit(620, 20), 22) << "no foreign amount";
}

TEST_F(HeaderCellTest, ForeignStyleShowsRateAndAmountUnderTheAmounts)
{
    // The exchange rate and the foreign amount take 509 to 703 of row 2, so the filler shrinks
    // from 291 points to the 97 under the balance.
    expectPlan(draw(1),
               {
                   {5, {234, 0, 275, 17}, "Payee", C},
                   {11, {703, 0, 97, 17}, "Balance", R},
                   {18, {509, 16, 97, 17}, "Exchange Rt", C},
                   {21, {606, 16, 97, 17}, "Foreign", C},
                   {22, {703, 16, 97, 17}, "", C},
               },
               "foreign");
    EXPECT_EQ(hit(520, 20), 18);
    EXPECT_EQ(hit(620, 20), 21);
    EXPECT_EQ(hit(720, 20), 22);
}

TEST_F(HeaderCellTest, InvestmentStyleReplacesThePayee)
{
    // Price and commission divide the 137 points above the memo into 68 and 69, and the security
    // stands above the category.
    expectPlan(draw(2),
               {
                   {4, {234, 0, 138, 17}, "Security", C},
                   {6, {372, 0, 68, 17}, "Price/Share", C},
                   {7, {440, 0, 69, 17}, "Commission", C},
                   {11, {703, 0, 97, 17}, "Balance", R},
                   {19, {509, 16, 97, 17}, "Shares Out", C},
                   {20, {606, 16, 97, 17}, "Shares In", C},
                   {22, {703, 16, 97, 17}, "", C},
               },
               "investment");
    EXPECT_FALSE(cell.isFiledVisible(5));
    EXPECT_TRUE(cell.isFiledVisible(3)) << "# is shown in every style";
    EXPECT_EQ(hit(300, 5), 4);

    // The flag puts field 8 into the rectangle field 7 had, 440 to 509, and nothing else in the
    // plan changes.
    helper().setShowSecurityIncome(true);
    expectPlan(draw(2),
               {
                   {4, {234, 0, 138, 17}, "Security", C},
                   {6, {372, 0, 68, 17}, "Price/Share", C},
                   {8, {440, 0, 69, 17}, "Div/Int Income", C},
                   {11, {703, 0, 97, 17}, "Balance", R},
                   {19, {509, 16, 97, 17}, "Shares Out", C},
                   {20, {606, 16, 97, 17}, "Shares In", C},
                   {22, {703, 16, 97, 17}, "", C},
               },
               "investment with income");
    EXPECT_EQ(hit(450, 5), 8);
}

TEST_F(HeaderCellTest, AccountTakesTheBalanceColumnWhenTheBalanceIsHidden)
{
    // SetUp turned the balance on. Turning it off swaps field 11 for 12 at the same place and with
    // the same right alignment.
    helper().setShowRunningBalance(false);
    expectPlan(draw(0),
               {
                   {5, {234, 0, 275, 17}, "Payee", C},
                   {12, {703, 0, 97, 17}, "Account", R},
                   {22, {509, 16, 291, 17}, "", C},
               },
               "balance hidden");
    EXPECT_FALSE(cell.isFiledVisible(11));
    EXPECT_EQ(hit(750, 5), 12);
}

TEST_F(HeaderCellTest, HitTestsTakeTheLowestFieldAndExcludeTheFarEdges)
{
    // Draws first because the hit tests below read the width this stores in the helper.
    draw(0);
    struct Case
    {
        double x, y;
        int field;
    };
    // Row 1 covers y from 0 up to 17 and row 2 from 16 up to 33, so between 16 and 17 two segments
    // contain a point and the lower field number wins. At (60, 16.5) that is 2 over 13. At (140,
    // 16.5) it is 3 over 15, although 3 belongs to row 2.
    const Case cases[] = {
        {60, 16.5, 2},    // date and cleared overlap where the rows do
        {10, 16, 1},      // the two picture segments
        {140, 16.5, 3},   // number under the type: the number wins
        {60, 17, 13},     // row 1 ends at 17
        {47.9, 5, 1},
        {48, 5, 2},       // a segment's right edge is outside it
        {799.9, 5, 11},
        {800, 5, 0},
        {5, 32.9, 14},
        {5, 33, 0},
        {5, -0.1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hit(c.x, c.y), c.field) << "(" << c.x << ", " << c.y << ")";
}

TEST_F(HeaderCellTest, SegmentsFollowTheCellFrameAndRowHeight)
{
    draw(0);
    // The cell's origin is added to the segment's place: 20 + 48 = 68 across, and 50 + 16 = 66
    // down for row 2.
    EXPECT_PRED2(same, cell.frameForField(2, QRectF(20, 50, 800, 33)), QRectF(68, 50, 82, 17));
    EXPECT_PRED2(same, cell.frameForField(13, QRectF(20, 50, 800, 33)), QRectF(68, 66, 82, 17));
    EXPECT_EQ(cell.fieldForPoint(QPointF(25, 55), QRectF(20, 50, 800, 33)), 1);

    // Only the start of row 2 depends on the row height, 20 - 1 = 19. The segments stay 17 high.
    cell.setHeaderRowHeight(20);
    EXPECT_PRED2(same, cell.frameForField(16, QRectF(0, 0, 800, 39)), QRectF(234, 19, 138, 17));
    EXPECT_PRED2(same, cell.frameForField(2, QRectF(0, 0, 800, 39)), QRectF(48, 0, 82, 17));

    for (int none : {0, 23, -1})
        EXPECT_TRUE(cell.frameForField(none, QRectF(0, 0, 800, 33)).isNull()) << none;
    EXPECT_FALSE(cell.isFiledVisible(0));
    EXPECT_FALSE(cell.isFiledVisible(-1));
    // Being visible and having a frame are separate answers: 23 gets a null rectangle above, yet
    // counts as visible here.
    EXPECT_TRUE(cell.isFiledVisible(23));

    // The x is added to the cell's, 5 + 10 = 15, while y and height come from the cell and the
    // width is kept. The second function only widens the rectangle by 2 points.
    EXPECT_PRED2(same, Cell::adjustRect(QRectF(10, 4, 30, 19), QRectF(5, 16, 800, 17)), QRectF(15, 16, 30, 17));
    EXPECT_PRED2(same, Cell::adjustRectForNoFrameEditControl(QRectF(10, 4, 30, 19)), QRectF(10, 4, 32, 19));
}

TEST_F(HeaderCellTest, DrawPlanMarksSortAndPressAndResizesTheSharedHelper)
{
    // The sort field drives the highlighted mark, while the cell's highlight field drives the
    // pressed mark. The two are independent, so two different segments carry them here.
    cell.setSortField(5);
    cell.setSortAscending(false);
    cell.setHighlightField(10);
    const auto plan = draw(0);
    for (const auto &s : plan) {
        EXPECT_EQ(s.highlighted, s.field == 5) << s.field;
        EXPECT_EQ(s.pressed, s.field == 10) << s.field;
        // The direction is copied to each segment, not just to the one that carries the sort mark.
        EXPECT_FALSE(s.ascending);
    }

    cell.setSortField(0);
    for (const auto &s : draw(0))
        EXPECT_FALSE(s.highlighted) << "field 0 is never drawn, so nothing carries the indicator";

    // A copy shares the helper; its drawing changes the widths hit tests use.
    Cell copy = cell;
    EXPECT_EQ(copy.layoutHelper(), cell.layoutHelper());
    copy.drawPlan(QRectF(0, 0, 600, 33));
    EXPECT_EQ(cell.layoutHelper()->editorWidth(), 600);
    // The balance column is anchored to the right edge: 600 - 97 = 503. The original cell sees
    // this although only its copy was drawn.
    EXPECT_PRED2(same, cell.frameForField(11, QRectF(0, 0, 600, 33)), QRectF(503, 0, 97, 17));
    EXPECT_EQ(cell.fieldForPoint(QPointF(550, 5), QRectF(0, 0, 600, 33)), 11);
}

TEST_F(HeaderCellTest, WithoutALayoutHelperTheTitleStandsInBothRows)
{
    // With no helper there are no fields: the plan is the title twice, each across the full width,
    // a hit test answers 0 and frames are null.
    Cell plain(QStringLiteral("Register"));
    const auto plan = plain.drawPlan(QRectF(10, 0, 800, 33));
    ASSERT_EQ(plan.size(), 2);
    EXPECT_PRED2(same, plan[0].rect, QRectF(10, 0, 800, 17));
    EXPECT_PRED2(same, plan[1].rect, QRectF(10, 16, 800, 17));
    for (const auto &s : plan) {
        EXPECT_EQ(s.title, QStringLiteral("Register"));
        EXPECT_EQ(s.field, 0);
    }
    EXPECT_EQ(plain.fieldForPoint(QPointF(11, 1), QRectF(10, 0, 800, 33)), 0);
    EXPECT_TRUE(plain.frameForField(2, QRectF(10, 0, 800, 33)).isNull());
}

TEST(HeaderCellFieldsTest, OnlyThePictureSegmentsTheFillerAndNoFieldRefuseClicks)
{
    // Runs one past both ends of the valid numbers. The check names the refused fields only, so -1
    // and 23 count as clickable, and callers can't use it as a range check.
    for (int field = -1; field <= 23; ++field) {
        const bool refused = field == 0 || field == 1 || field == 14 || field == 22;
        EXPECT_EQ(Cell::isClickableField(field), !refused) << field;
    }
}

TEST(HeaderCellFieldsTest, EverySortOrderShowsOnAClickableTitledSegment)
{
    for (int order = 0; order < QVTRegisterSortOrders::kCount; ++order) {
        const int field = QVTRegisterSortOrders::headerField(order);
        EXPECT_TRUE(Cell::isClickableField(field)) << "order " << order;
        // The cleared segment shows a picture instead of a title.
        EXPECT_NE(Cell::titleForField(field).isEmpty(), Cell::imageNameForField(field).isEmpty()) << "order " << order;
    }
}

// Runs the tracker against a plain header that has already been drawn. The tracker shows its state
// through the cell's highlight field, which the tests read after each step.
class HeaderClickTest : public HeaderCellTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because draw() needs the layout helper it installs.
        HeaderCellTest::SetUp();
        draw(0);
    }
    // The result tells whether the press belonged to the header, not whether a click is now being
    // followed. Ask isTracking() for that.
    bool press(double x, double y) { return tracker.mousePressed(&cell, QPointF(x, y), frame); }
    void drag(double x, double y) { tracker.mouseDragged(cell, QPointF(x, y), frame); }
    int release(double x, double y) { return tracker.mouseReleased(cell, QPointF(x, y), frame); }

    const QRectF frame{0, 0, 800, 33};
    QVTTransactionTableHeaderClickTracker tracker;
};

TEST_F(HeaderClickTest, PressAndReleaseOnASegmentClicksIt)
{
    EXPECT_TRUE(press(650, 5));
    EXPECT_EQ(cell.highlightField(), 10);
    // The release need not hit the same point, just the same segment: 650 and 660 both lie in the
    // deposit, 606 to 703.
    EXPECT_EQ(release(660, 8), 10);
    EXPECT_EQ(cell.highlightField(), 0);
    EXPECT_FALSE(tracker.isTracking());
    EXPECT_EQ(release(660, 8), 0) << "one click per press";
}

TEST_F(HeaderClickTest, DraggingOffAndBackFollowsTheSegment)
{
    ASSERT_TRUE(press(400, 20));
    EXPECT_EQ(cell.highlightField(), 17);
    // x 600 in row 1 is the withdrawal. Tracking goes on although the highlight is cleared, which
    // is why coming back can restore it further down.
    drag(600, 5);
    EXPECT_EQ(cell.highlightField(), 0) << "off the memo";
    // A release over another field clicks neither that field nor the pressed one.
    EXPECT_EQ(release(600, 5), 0) << "released over another field";
    EXPECT_EQ(cell.highlightField(), 0);

    // A fresh press has to work after the cancelled click, so the release above must have ended
    // the tracking.
    ASSERT_TRUE(press(400, 20));
    drag(600, 5);
    drag(420, 22);
    EXPECT_EQ(cell.highlightField(), 17) << "back over the memo";
    EXPECT_EQ(release(421, 22), 17);
    EXPECT_EQ(cell.highlightField(), 0);
}

TEST_F(HeaderClickTest, PressesThatTrackNothingAreStillTheHeaders)
{
    struct Case
    {
        const char *name;
        double x, y;
    };
    const Case cases[] = {
        {"picture, row 1", 10, 5},
        {"picture, row 2", 10, 25},
        {"row-2 filler", 700, 25},
        {"no segment", 900, 5},
    };
    // Each press is taken by the header but starts nothing, so the drag and the release that
    // follow must leave the highlight alone and report no field.
    for (const Case &c : cases) {
        EXPECT_TRUE(press(c.x, c.y)) << c.name;
        EXPECT_FALSE(tracker.isTracking()) << c.name;
        EXPECT_EQ(cell.highlightField(), 0) << c.name;
        drag(c.x, c.y);
        EXPECT_EQ(cell.highlightField(), 0) << c.name;
        EXPECT_EQ(release(c.x, c.y), 0) << c.name;
    }
    // With no header cell to work on, the tracker returns false, unlike for the presses above.
    EXPECT_FALSE(tracker.mousePressed(nullptr, QPointF(650, 5), frame)) << "another kind of cell";
}

TEST_F(HeaderClickTest, ADelegateMayRefuseAField)
{
    // The predicate is asked about the field under the press. Refusing 10 still consumes the press
    // but starts no tracking, while 9 goes through and is returned on release.
    QVTTransactionTableHeaderClickTracker refusing([](int field) { return field != 10; });
    EXPECT_TRUE(refusing.mousePressed(&cell, QPointF(650, 5), frame));
    EXPECT_FALSE(refusing.isTracking());
    EXPECT_EQ(cell.highlightField(), 0);
    EXPECT_TRUE(refusing.mousePressed(&cell, QPointF(520, 5), frame));
    EXPECT_EQ(refusing.mouseReleased(cell, QPointF(520, 5), frame), 9);
}

} // namespace
