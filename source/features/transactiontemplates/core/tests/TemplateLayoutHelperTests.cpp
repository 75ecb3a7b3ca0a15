// The template editor's layout helper: the frames of the worked example and
// its variants, the editor's height, the lazy layout, copies and the splits
// height kept in the user defaults.
#include "QVTTransactionTemplateEditorLayoutHelper.h"

#include "defaults/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

using TemplateHelper = QVTTransactionTemplateEditorLayoutHelper;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// QRectF. The macros open that namespace when Qt is built with one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
QT_END_NAMESPACE

namespace {

// QRectF's == is fuzzy; the layout is exact.
bool sameTemplateRect(const QRectF &a, const QRectF &b)
{
    // Plain == on the four components: a difference of a tiny fraction of a point fails, and so
    // does a NaN on either side.
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

struct TemplateFrameCase
{
    const char *name;
    // A const member function, so one table can go through many frames of the same helper.
    QRectF (TemplateHelper::*frame)() const;
    QRectF expected;
};

// Asks the helper for the frames in table order. The first question lays out a helper whose layout
// is pending, the later ones are answered from that layout.
void expectTemplateFrames(const TemplateHelper &helper, std::initializer_list<TemplateFrameCase> cases)
{
    for (const TemplateFrameCase &c : cases)
        EXPECT_PRED2(sameTemplateRect, (helper.*c.frame)(), c.expected) << c.name;
}

// W = 600 at (0, 1), editing with the splits shown and no extra height: the
// editor as the list opens it over a row.
TemplateHelper editingExample(bool icons = true, bool details = true)
{
    // Detached from the user defaults, so the extra height starts at 0 and no test here depends on
    // what an earlier one stored.
    TemplateHelper helper = TemplateHelper::withoutUserDefaults();
    helper.setEditorWidth(600);
    helper.setOffset(QPointF(0, 1));
    helper.setShowTransactionIcons(icons);
    helper.setShowEditingControlls(true);
    helper.setShowDetails(details);
    return helper;
}

// Gives each test its own defaults file in a temporary directory and counts the changes reported
// for the extra-height key. The count is how the tests tell a value that was written from one that
// was merely kept.
class TemplateLayoutDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no defaults are opened
        // under an invalid path.
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_unique<mirvo::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.ini")));
        m_token = m_defaults->observeKey(QString::fromLatin1(kQVTTransactionTemplateEditorDetailsViewAdditionalHeight),
                                         [this](const QString &, const QVariant &) { ++m_writes; });
    }

    // Members are destroyed in reverse order: the observer token goes before the defaults it came
    // from, and those go before the directory that holds their file.
    QTemporaryDir m_dir;
    std::unique_ptr<mirvo::UserDefaults> m_defaults;
    mirvo::ObserverToken m_token;
    int m_writes = 0;
};

// The frames follow from gaps of 2. From the left, 48 + 100 + 2 = 150 starts the payee and 150 +
// 253 + 2 = 405 the debit; the credit ends at 597, 3 short of the width. The category and memo
// share the payee's 253: 126 + 2 + 125. The drag strip, 131 to 139, lies across the bottom edge of
// the splits table at 135.
TEST(TemplateLayoutHelperTest, WorkedExampleWithEveryPartShown)
{
    const TemplateHelper helper = editingExample();
    EXPECT_EQ(helper.editorHeight(), 143);
    expectTemplateFrames(helper, {
        {"image", &TemplateHelper::imageFrame, {0, 1, 46, 46}},
        {"date", &TemplateHelper::dateFrame, {48, 5, 100, 19}},
        {"payee", &TemplateHelper::payeeFrame, {150, 5, 253, 19}},
        {"debit", &TemplateHelper::debitFrame, {405, 5, 95, 19}},
        {"credit", &TemplateHelper::creditFrame, {502, 5, 95, 19}},
        {"type", &TemplateHelper::transactionTypeFrame, {48, 26, 79, 19}},
        {"disclosure", &TemplateHelper::lineItemsDisclosureFrame, {129, 26, 19, 19}},
        {"category", &TemplateHelper::categoryFrame, {150, 26, 126, 19}},
        {"memo", &TemplateHelper::memoFrame, {278, 26, 125, 19}},
        {"account", &TemplateHelper::accountFrame, {405, 26, 192, 19}},
        {"splits table", &TemplateHelper::lineItemTableFrame, {48, 47, 355, 88}},
        {"drag strip", &TemplateHelper::adjustDetailsViewFrame, {48, 131, 355, 8}},
        {"add", &TemplateHelper::addLineItemButtonFrame, {31, 115, 18, 18}},
        {"remove", &TemplateHelper::removeLineItemButtonFrame, {31, 100, 18, 18}},
        {"save", &TemplateHelper::commitButtonFrame, {503, 122, 95, 17}},
        {"revert", &TemplateHelper::revertButtonFrame, {503, 103, 95, 17}},
    });
}

// QRectF's right() is x plus width, without the one-off of QRect, so edges can be compared
// directly. The widths are whole or end in a half, which a double holds exactly, hence EXPECT_EQ
// without a tolerance.
TEST(TemplateLayoutHelperTest, ColumnsLineUpAcrossTheTwoRows)
{
    // Whatever the width: the memo ends where the payee ends, the account
    // starts at the debit column, the splits end 2 left of the account.
    for (double width : {600.0, 731.0, 1024.5}) {
        const TemplateHelper helper = editingExample();
        TemplateHelper wide = helper;
        wide.setEditorWidth(width);
        // At width 600 this is 278 + 125 = 150 + 253 = 403.
        EXPECT_EQ(wide.memoFrame().right(), wide.payeeFrame().right()) << width;
        EXPECT_EQ(wide.accountFrame().x(), wide.debitFrame().x()) << width;
        EXPECT_EQ(wide.accountFrame().right(), wide.creditFrame().right()) << width;
        EXPECT_EQ(wide.lineItemTableFrame().right(), wide.accountFrame().x() - 2) << width;
        EXPECT_EQ(wide.creditFrame().right(), width - 3) << width;
    }
}

// With the splits hidden the buttons share one line at y 49 instead of standing one above the
// other: 406 + 95 + 2 = 503. The save button keeps its x, the revert button moves to its left.
TEST(TemplateLayoutHelperTest, DetailsHiddenPutsTheButtonsSideBySide)
{
    const TemplateHelper helper = editingExample(true, false);
    EXPECT_EQ(helper.editorHeight(), 70);
    expectTemplateFrames(helper, {
        {"save", &TemplateHelper::commitButtonFrame, {503, 49, 95, 17}},
        {"revert", &TemplateHelper::revertButtonFrame, {406, 49, 95, 17}},
    });
}

// The height is a base of 48, 69 or 142, plus the y offset, plus the extra height when the details
// are shown. For example 142 + 1 + 30.5 = 173.5, while the same kind of extra with details hidden
// leaves 69 + 1 = 70.
TEST(TemplateLayoutHelperTest, EditorHeightFollowsTheSwitches)
{
    struct Case
    {
        const char *name;
        double offsetY;
        bool editing;
        bool details;
        double extra;
        double expected;
    };
    const Case cases[] = {
        {"fresh helper", 0, false, false, 0, 48},
        {"row offset only", 1, false, false, 0, 49},
        {"editing", 0, true, false, 0, 69},
        {"details without editing", 0, false, true, 0, 142},
        {"details take precedence over editing", 1, true, true, 0, 143},
        {"extra height adds to the splits", 1, true, true, 30.5, 173.5},
        {"extra height ignored with details hidden", 1, true, false, 30, 70},
    };
    for (const Case &c : cases) {
        TemplateHelper helper = TemplateHelper::withoutUserDefaults();
        // The x offset of 7 is there to show that it does not enter the height.
        helper.setOffset(QPointF(7, c.offsetY));
        helper.setShowEditingControlls(c.editing);
        helper.setShowDetails(c.details);
        helper.setLineItemTableExtraHeight(c.extra);
        EXPECT_EQ(helper.editorHeight(), c.expected) << c.name;
    }
    // The static default has to agree with a fresh helper, 48, or a caller using it would reserve
    // the wrong height.
    EXPECT_EQ(TemplateHelper::withoutUserDefaults().editorHeight(), TemplateHelper::defaultEditorHeight());
}

// Dropping the picture moves the date from 48 to 4. The payee starts 44 further left but still
// ends at 403, so it grows from 253 to 297, and category and memo split that as 148 + 2 + 147. The
// add button stays 17 left of the splits table: 22 - 17 = 5, as 48 - 17 = 31 with pictures.
TEST(TemplateLayoutHelperTest, WithoutPicturesTheColumnsMoveLeft)
{
    const TemplateHelper helper = editingExample(false);
    expectTemplateFrames(helper, {
        {"image keeps y and height only", &TemplateHelper::imageFrame, {0, 1, 0, 46}},
        {"date", &TemplateHelper::dateFrame, {4, 5, 100, 19}},
        {"payee", &TemplateHelper::payeeFrame, {106, 5, 297, 19}},
        {"type", &TemplateHelper::transactionTypeFrame, {4, 26, 79, 19}},
        {"disclosure", &TemplateHelper::lineItemsDisclosureFrame, {85, 26, 19, 19}},
        {"category", &TemplateHelper::categoryFrame, {106, 26, 148, 19}},
        {"memo", &TemplateHelper::memoFrame, {256, 26, 147, 19}},
        // Raised to 22 clear of the buttons, but as wide as from x 4: it
        // reaches 16 points into the account column.
        {"splits table", &TemplateHelper::lineItemTableFrame, {22, 47, 399, 88}},
        {"add", &TemplateHelper::addLineItemButtonFrame, {5, 115, 18, 18}},
    });
    // The table ends at 22 + 399 = 421 and the account starts at 405.
    EXPECT_EQ(helper.lineItemTableFrame().right() - helper.accountFrame().x(), 16);
}

// The amounts are placed from the right edge, so an x offset of 10 leaves them alone and the payee
// pays for it: 160 + 243 still ends at 403. The y offset moves both groups.
TEST(TemplateLayoutHelperTest, OffsetMovesTheLeftColumnsButNotTheAmounts)
{
    TemplateHelper helper = editingExample();
    helper.setOffset(QPointF(10, 0));
    expectTemplateFrames(helper, {
        {"image", &TemplateHelper::imageFrame, {10, 0, 46, 46}},
        {"date", &TemplateHelper::dateFrame, {58, 4, 100, 19}},
        {"payee", &TemplateHelper::payeeFrame, {160, 4, 243, 19}},
        {"debit", &TemplateHelper::debitFrame, {405, 4, 95, 19}},
        {"credit", &TemplateHelper::creditFrame, {502, 4, 95, 19}},
    });
    // Without pictures the image frame drops the x offset too, while the date keeps it: 4 + 10 =
    // 14.
    helper.setShowTransactionIcons(false);
    EXPECT_PRED2(sameTemplateRect, helper.imageFrame(), QRectF(0, 0, 0, 46));
    EXPECT_EQ(helper.dateFrame().x(), 14);
}

// A width too small for the fixed columns gives negative widths instead of being raised to a
// minimum, so callers have to expect them. The debit starts at 300 - 195 = 105.
TEST(TemplateLayoutHelperTest, NarrowWidthsAreNotClamped)
{
    TemplateHelper helper = TemplateHelper::withoutUserDefaults();
    helper.setEditorWidth(300);
    EXPECT_EQ(helper.debitFrame().x(), 105);
    EXPECT_EQ(helper.payeeFrame().width(), -47);  // F = 105 - 148 = -43
    // Half of -47 - 2 is -24.5, rounded up to -24; the same rounding makes 126 of 125.5 at width
    // 600.
    EXPECT_EQ(helper.categoryFrame().width(), -24);
}

// Setters mark the layout as stale when a value really changes, and the next frame asked for
// brings it up to date. The frame getters are const, so the flag changes behind a const call.
TEST(TemplateLayoutHelperTest, LayoutIsLazyAndOnlyRealChangesMarkIt)
{
    TemplateHelper helper = editingExample();
    EXPECT_TRUE(helper.needsLayout());
    (void)helper.payeeFrame();
    EXPECT_FALSE(helper.needsLayout());

    // The same values again leave the frames current.
    helper.setEditorWidth(600);
    helper.setOffset(QPointF(0, 1));
    helper.setShowTransactionIcons(true);
    helper.setShowEditingControlls(true);
    helper.setShowDetails(true);
    helper.setLineItemTableExtraHeight(0);
    // Raised to 0 before it is compared, and 0 is what is stored, so this is no change either.
    helper.setLineItemTableExtraHeight(-5);
    EXPECT_FALSE(helper.needsLayout());

    helper.setEditorWidth(700);
    EXPECT_TRUE(helper.needsLayout());
    // 700 - 98 = 602; asking for the frame does the pending layout.
    EXPECT_EQ(helper.creditFrame().x(), 602);
    EXPECT_FALSE(helper.needsLayout());
    helper.setLineItemTableExtraHeight(12);
    EXPECT_TRUE(helper.needsLayout());
    // The extra 12 goes into the splits table, 88 + 12, and pushes the save button down by as
    // much, 122 + 12 = 134.
    EXPECT_EQ(helper.lineItemTableFrame().height(), 100);
    EXPECT_EQ(helper.commitButtonFrame().y(), 134);
}

TEST(TemplateLayoutHelperTest, CopyAnswersTheSameFramesAndHeight)
{
    TemplateHelper original = editingExample(false);
    original.setLineItemTableExtraHeight(40);
    // Copied while the layout is still pending, so the copy has to carry the inputs and be able to
    // lay itself out, although it is const.
    const TemplateHelper copy = original;
    EXPECT_EQ(copy.editorHeight(), original.editorHeight());
    for (auto frame : {&TemplateHelper::imageFrame, &TemplateHelper::payeeFrame, &TemplateHelper::lineItemTableFrame,
                       &TemplateHelper::revertButtonFrame, &TemplateHelper::adjustDetailsViewFrame}) {
        EXPECT_PRED2(sameTemplateRect, (copy.*frame)(), (original.*frame)());
    }
    // And it is its own: changing the original leaves it alone.
    original.setEditorWidth(900);
    // Still 600 - 98; sharing state with the original would give 802.
    EXPECT_EQ(copy.creditFrame().x(), 502);
}

TEST(TemplateLayoutHelperTest, NotANumberChangesNothing)
{
    TemplateHelper helper = editingExample();
    helper.setLineItemTableExtraHeight(20);
    // NaN differs from every number, itself included, so a bare test for a changed value would let
    // it through and spoil the heights computed from it.
    helper.setLineItemTableExtraHeight(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(helper.lineItemTableExtraHeight(), 20);
}

TEST_F(TemplateLayoutDefaultsTest, ExtraHeightIsRaisedToZeroAndWrittenOnlyOnAChange)
{
    struct Case
    {
        const char *name;
        double set;
        double stored;
        int writes;  // total so far
    };
    // From an unset default, so the helper starts at 0.
    const Case steps[] = {
        {"negative stores 0 and writes nothing", -10, 0, 0},
        {"zero again writes nothing", 0, 0, 0},
        {"a real change is written", 25, 25, 1},
        {"the same value again writes nothing", 25, 25, 1},
        {"a fraction is written", 12.5, 12.5, 2},
        {"a negative after a height writes 0", -3, 0, 3},
    };
    TemplateHelper helper(*m_defaults);
    EXPECT_EQ(helper.lineItemTableExtraHeight(), 0);
    for (const Case &step : steps) {
        helper.setLineItemTableExtraHeight(step.set);
        EXPECT_EQ(helper.lineItemTableExtraHeight(), step.stored) << step.name;
        EXPECT_EQ(m_writes, step.writes) << step.name;
        // Until the first write the key is unset and reads as 0.
        EXPECT_EQ(m_defaults->doubleForKey(QString::fromLatin1(kQVTTransactionTemplateEditorDetailsViewAdditionalHeight)),
                  m_writes ? step.stored : 0)
            << step.name;
    }
}

TEST_F(TemplateLayoutDefaultsTest, NewHelpersReadTheSharedPreferences)
{
    {
        // The helper is gone before the next one is made, so the 33 can reach that one through the
        // defaults alone.
        TemplateHelper dragged(*m_defaults);
        dragged.setLineItemTableExtraHeight(33);
    }
    TemplateHelper next(*m_defaults);
    EXPECT_EQ(next.lineItemTableExtraHeight(), 33);
    EXPECT_TRUE(next.showTransactionIcons());

    // The register's picture-column switch hides the pictures here too; a
    // negative height edited into the file reads as 0.
    m_defaults->setBool(true, QStringLiteral("RegisterImageColumnHidden"));
    // Written straight to the defaults, past the setter that would raise it to 0, so the reading
    // side has to do the raising itself.
    m_defaults->setDouble(-8, QString::fromLatin1(kQVTTransactionTemplateEditorDetailsViewAdditionalHeight));
    const TemplateHelper hidden(*m_defaults);
    EXPECT_FALSE(hidden.showTransactionIcons());
    EXPECT_EQ(hidden.lineItemTableExtraHeight(), 0);

    // A helper without defaults reads and writes nothing.
    const int writes = m_writes;
    TemplateHelper detached = TemplateHelper::withoutUserDefaults();
    EXPECT_TRUE(detached.showTransactionIcons());
    // The detached helper takes the height for itself; the write count, taken just before, must
    // not move.
    detached.setLineItemTableExtraHeight(80);
    EXPECT_EQ(m_writes, writes);
}

} // namespace
