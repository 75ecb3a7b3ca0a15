// The register layout helper: frames, what the styles show, the editor's
// height, the lazy layout and the extra height kept in the user defaults.
#include "QVTTransactionEditorLayoutHelper.h"

#include "defaults/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using Helper = QVTTransactionEditorLayoutHelper;

// Without this, GoogleTest would print a mismatched rectangle as raw bytes. It is inline so that
// another test source linked into the same program may define the same function.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
QT_END_NAMESPACE

namespace {

// QRectF's == is fuzzy; the layout is exact.
bool same(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// A macro rather than a function, so that a failure is reported at the line of the calling test.
#define EXPECT_RECT(actual, x, y, w, h) EXPECT_PRED2(same, actual, QRectF(x, y, w, h))

// Holds a pointer to a getter, so one table can list frames by name and expectFrames can call each
// of them on the helper under test.
struct FrameCase
{
    const char *name;
    QRectF (Helper::*frame)() const;
    QRectF expected;
};

// Each test gets its own fixture object and so a fresh temporary directory. Settings written by
// one test can't reach another.
class LayoutHelperTest : public ::testing::Test
{
protected:
    QString defaultsPath() const { return m_dir.filePath(QStringLiteral("defaults.ini")); }

    // W = 800 at (0, 0), details open with 100 points of extra height.
    static Helper workedExample(bool icons)
    {
        Helper helper = Helper::withoutUserDefaults();
        helper.setEditorWidth(800);
        helper.setShowTransactionIcons(icons);
        helper.setShowDetails(true);
        helper.setLineItemTableExtraHeight(100);
        return helper;
    }

    static void expectFrames(const Helper &helper, std::initializer_list<FrameCase> cases)
    {
        // Non-fatal checks, so one run shows every frame that is off and not just the first.
        for (const FrameCase &c : cases)
            EXPECT_PRED2(same, (helper.*c.frame)(), c.expected) << c.name;
    }

    QTemporaryDir m_dir;
};

TEST_F(LayoutHelperTest, WorkedExampleWithIcons)
{
    const Helper helper = workedExample(true);
    // 48 for the two rows, 90 for the open details and the 100 points of extra height.
    EXPECT_EQ(helper.editorHeight(), 238);
    // Neighbouring fields are 2 points apart: the date ends at 128 and the type starts at 130. The
    // right-hand columns are placed from the right edge in steps of 97, so 800 gives 703, 606 and
    // 509. What remains, 234 to 507, goes to the payee, and other fields split the same span. The
    // line-item table runs from the type's left edge to the credit's right edge, 130 to 701.
    expectFrames(helper, {
        {"image", &Helper::imageFrame, {0, 0, 46, 46}},
        {"date", &Helper::dateFrame, {48, 4, 80, 19}},
        {"transaction type", &Helper::transactionTypeFrame, {130, 4, 102, 19}},
        {"payee", &Helper::payeeFrame, {234, 4, 273, 19}},
        {"security", &Helper::securityFrame, {234, 4, 136, 19}},
        {"security price", &Helper::securityPriceFrame, {372, 4, 66, 19}},
        {"security commission", &Helper::securityCommissionFrame, {440, 4, 67, 19}},
        {"security income", &Helper::securityIncomeFrame, {440, 4, 67, 19}},
        {"debit", &Helper::debitFrame, {509, 4, 95, 19}},
        {"credit", &Helper::creditFrame, {606, 4, 95, 19}},
        {"balance", &Helper::balanceFrame, {703, 4, 95, 19}},
        {"account", &Helper::accountFrame, {703, 4, 95, 19}},
        {"cleared", &Helper::clearedFrame, {50, 25, 78, 19}},
        {"transaction number", &Helper::transactionNumberFrame, {130, 25, 81, 19}},
        {"line-items disclosure", &Helper::lineItemsDisclosureFrame, {213, 25, 19, 19}},
        {"category", &Helper::categoryFrame, {234, 25, 136, 19}},
        {"memo", &Helper::memoFrame, {372, 25, 135, 19}},
        {"shares out", &Helper::securitySharesOutFrame, {509, 25, 95, 19}},
        {"exchange rate", &Helper::exchangeRateFrame, {509, 25, 95, 19}},
        {"shares in", &Helper::securitySharesInFrame, {606, 25, 95, 19}},
        {"transaction amount", &Helper::transactionAmountFrame, {606, 25, 95, 19}},
        {"currency", &Helper::currecnyFrame, {710, 25, 80, 19}},
        {"distribution", &Helper::distributionFrame, {710, 25, 80, 19}},
        {"line-item table", &Helper::lineItemTableFrame, {130, 46, 571, 188}},
        {"commit button", &Helper::commitButtonFrame, {703, 217, 95, 17}},
        {"revert button", &Helper::revertButtonFrame, {703, 198, 95, 17}},
    });
    // The details end where the commit button does.
    EXPECT_EQ(helper.lineItemTableFrame().bottom(), helper.commitButtonFrame().bottom());
}

TEST_F(LayoutHelperTest, WorkedExampleWithIconsHidden)
{
    const Helper helper = workedExample(false);
    // The picture column is 26 points narrower, 20 instead of 46. The left group moves left by
    // that much, the right group stays, and the payee gains the difference: 273 + 26 = 299.
    expectFrames(helper, {
        {"image", &Helper::imageFrame, {0, 0, 20, 46}},
        {"date", &Helper::dateFrame, {22, 4, 80, 19}},
        {"transaction type", &Helper::transactionTypeFrame, {104, 4, 102, 19}},
        {"payee", &Helper::payeeFrame, {208, 4, 299, 19}},
        {"security", &Helper::securityFrame, {208, 4, 149, 19}},
        {"category", &Helper::categoryFrame, {208, 25, 149, 19}},
        {"security price", &Helper::securityPriceFrame, {359, 4, 73, 19}},
        {"security commission", &Helper::securityCommissionFrame, {434, 4, 73, 19}},
        {"memo", &Helper::memoFrame, {359, 25, 148, 19}},
        {"cleared", &Helper::clearedFrame, {24, 25, 78, 19}},
        {"transaction number", &Helper::transactionNumberFrame, {104, 25, 81, 19}},
        {"line-items disclosure", &Helper::lineItemsDisclosureFrame, {187, 25, 19, 19}},
        {"debit", &Helper::debitFrame, {509, 4, 95, 19}},
        {"credit", &Helper::creditFrame, {606, 4, 95, 19}},
        {"balance", &Helper::balanceFrame, {703, 4, 95, 19}},
        {"currency", &Helper::currecnyFrame, {710, 25, 80, 19}},
        {"line-item table", &Helper::lineItemTableFrame, {104, 46, 597, 188}},
    });
}

TEST_F(LayoutHelperTest, MiddleGroupFollowsTheWidthUnclamped)
{
    struct Case
    {
        double width;
        bool icons;
        double payeeWidth;
        double halfWidth;  // security and category
        double memoWidth;
        double priceWidth;
        double commissionWidth;
    };
    // The free span is W less 527 or 501. Security and category take half, rounded down; the memo
    // gets the rest less a gap of 2, and price and commission split the memo the same way. For
    // 800: 273 gives 136, then 273 - 136 - 2 = 135, then 66 and 67. Rounding goes towards minus
    // infinity, so at 500 half of -27 is -14, not -13. Widths may turn negative and are left so.
    const Case cases[] = {
        {800, true, 273, 136, 135, 66, 67},  // odd free span rounds down
        {801, true, 274, 137, 135, 66, 67},
        {800, false, 299, 149, 148, 73, 73},
        {553, false, 52, 26, 24, 11, 11},
        {527, true, 0, 0, -2, -2, -2},
        {501, false, 0, 0, -2, -2, -2},
        {500, true, -27, -14, -15, -9, -8},
        {0, true, -527, -264, -265, -134, -133},
    };
    for (const Case &c : cases) {
        Helper helper = Helper::withoutUserDefaults();
        helper.setShowTransactionIcons(c.icons);
        helper.setEditorWidth(c.width);
        const QString name = QStringLiteral("W %1, icons %2").arg(c.width).arg(c.icons);
        // Checks the rule as well as the table, so a wrong number in a row is told apart from a
        // wrong layout.
        EXPECT_EQ(helper.payeeFrame().width(), c.width - (c.icons ? 527 : 501)) << qPrintable(name);
        EXPECT_EQ(helper.payeeFrame().width(), c.payeeWidth) << qPrintable(name);
        EXPECT_EQ(helper.securityFrame().width(), c.halfWidth) << qPrintable(name);
        EXPECT_EQ(helper.categoryFrame().width(), c.halfWidth) << qPrintable(name);
        EXPECT_EQ(helper.memoFrame().width(), c.memoWidth) << qPrintable(name);
        EXPECT_EQ(helper.securityPriceFrame().width(), c.priceWidth) << qPrintable(name);
        EXPECT_EQ(helper.securityCommissionFrame().width(), c.commissionWidth) << qPrintable(name);
        // Payee, memo and commission all end 2 points left of the debit column.
        const double end = helper.debitFrame().x() - 2;
        // The odd point from rounding must end up in the last field of each split. If both halves
        // were rounded down, the memo or the commission would end short of this edge.
        EXPECT_EQ(helper.payeeFrame().right(), end) << qPrintable(name);
        EXPECT_EQ(helper.memoFrame().right(), end) << qPrintable(name);
        EXPECT_EQ(helper.securityCommissionFrame().right(), end) << qPrintable(name);
    }

    // Before a width is set it counts as 0, so the right-hand columns land at negative x: -97 for
    // the balance and 3 × -97 = -291 for the debit. Callers have to set the width before they use
    // the frames.
    Helper unsized = Helper::withoutUserDefaults();
    EXPECT_RECT(unsized.balanceFrame(), -97, 4, 95, 19);
    EXPECT_RECT(unsized.debitFrame(), -291, 4, 95, 19);
    EXPECT_LT(unsized.lineItemTableFrame().width(), 0);
}

TEST_F(LayoutHelperTest, OffsetMovesTheLeftGroupAndEveryRow)
{
    Helper helper = workedExample(true);
    helper.setOffset(QPointF(10, 30));
    // The vertical offset is part of the height: 238 + 30 = 268.
    EXPECT_EQ(helper.editorHeight(), 268);
    // Every y moves by 30, but only fields placed from the left move by 10. The payee starts at
    // 244 and still ends at 507, so its width falls from 273 to 263, and the table loses the same
    // 10 points.
    expectFrames(helper, {
        {"image", &Helper::imageFrame, {10, 30, 46, 46}},
        {"date", &Helper::dateFrame, {58, 34, 80, 19}},
        {"cleared", &Helper::clearedFrame, {60, 55, 78, 19}},
        // The right-hand group keeps its x, so the middle group narrows.
        {"payee", &Helper::payeeFrame, {244, 34, 263, 19}},
        {"debit", &Helper::debitFrame, {509, 34, 95, 19}},
        {"balance", &Helper::balanceFrame, {703, 34, 95, 19}},
        {"currency", &Helper::currecnyFrame, {710, 55, 80, 19}},
        {"line-item table", &Helper::lineItemTableFrame, {140, 76, 561, 188}},
        {"commit button", &Helper::commitButtonFrame, {703, 247, 95, 17}},
        {"revert button", &Helper::revertButtonFrame, {703, 228, 95, 17}},
    });
}

TEST_F(LayoutHelperTest, EditorHeightAndButtons)
{
    struct Case
    {
        bool details;
        bool controls;
        double offsetY;
        double height;
        QRectF commit;
        QRectF revert;
    };
    // Editing controls add 21 to the base height of 48, open details add 90, and with both on only
    // the 90 counts. The commit button always starts 21 above the bottom here: 69 - 21 = 48. The
    // revert button stands 97 to its left while the details are closed, and 19 above it when they
    // are open.
    const Case cases[] = {
        {false, false, 0, 48, {703, 27, 95, 17}, {606, 27, 95, 17}},
        {false, true, 0, 69, {703, 48, 95, 17}, {606, 48, 95, 17}},
        {true, false, 0, 138, {703, 117, 95, 17}, {703, 98, 95, 17}},
        {true, true, 0, 138, {703, 117, 95, 17}, {703, 98, 95, 17}},  // only the details term
        {false, true, 12, 81, {703, 60, 95, 17}, {606, 60, 95, 17}},
    };
    for (const Case &c : cases) {
        Helper helper = Helper::withoutUserDefaults();
        helper.setEditorWidth(800);
        helper.setShowDetails(c.details);
        helper.setShowEditingControlls(c.controls);
        helper.setOffset(QPointF(0, c.offsetY));
        const std::string name = "details " + std::to_string(c.details) + ", controls " + std::to_string(c.controls)
            + ", offset " + std::to_string(c.offsetY);
        EXPECT_EQ(helper.editorHeight(), c.height) << name;
        EXPECT_PRED2(same, helper.commitButtonFrame(), c.commit) << name;
        EXPECT_PRED2(same, helper.revertButtonFrame(), c.revert) << name;
    }
    EXPECT_EQ(Helper::defaultEditorHeight(), 48);
}

TEST_F(LayoutHelperTest, PredicatesPerStyleAndFlag)
{
    struct Case
    {
        int style;
        bool incomeFlag;
        bool distributionFlag;
        bool number, payee, security, price, shares, commission, income, rate, amount, distribution;
    };
    // Income and distribution flags count only in style 2: in the second and third rows both are
    // set and change nothing. In style 2 the income flag shows the income in place of the
    // commission, whose frame it shares.
    const Case cases[] = {
        {0, false, false, true, true, false, false, false, false, false, false, false, false},
        {0, true, true, true, true, false, false, false, false, false, false, false, false},
        {1, true, true, true, true, false, false, false, false, false, true, true, false},
        {2, false, false, false, false, true, true, true, true, false, false, false, false},
        {2, true, true, false, false, true, true, true, false, true, false, false, true},
    };
    for (const Case &c : cases) {
        Helper helper = Helper::withoutUserDefaults();
        helper.setEditorLayoutStyle(c.style);
        helper.setShowSecurityIncome(c.incomeFlag);
        helper.setShowDistributionControlls(c.distributionFlag);
        const std::string name = "style " + std::to_string(c.style) + ", flags " + std::to_string(c.incomeFlag);
        EXPECT_EQ(helper.showTransactionNumber(), c.number) << name;
        EXPECT_EQ(helper.showPayee(), c.payee) << name;
        EXPECT_EQ(helper.showSecurity(), c.security) << name;
        EXPECT_EQ(helper.showSecurityPrice(), c.price) << name;
        EXPECT_EQ(helper.showSecurityShares(), c.shares) << name;
        EXPECT_EQ(helper.showSecurityCommission(), c.commission) << name;
        EXPECT_EQ(helper.showSecurityIncome(), c.income) << name;
        EXPECT_EQ(helper.showExchangeRate(), c.rate) << name;
        EXPECT_EQ(helper.showTransactionAmount(), c.amount) << name;
        EXPECT_EQ(helper.showDistributionControlls(), c.distribution) << name;
    }

    Helper helper = Helper::withoutUserDefaults();
    // The account is shown exactly when the running balance is not, as the two have the same
    // frame. A new helper starts with the balance off.
    EXPECT_TRUE(helper.showAccount());
    helper.setShowRunningBalance(true);
    EXPECT_FALSE(helper.showAccount());
    helper.setShowCurrencyControlls(true);
    // Unlike the distribution controls, the currency controls follow their flag in each of the
    // three styles.
    for (int style : {0, 1, 2}) {
        helper.setEditorLayoutStyle(style);
        EXPECT_TRUE(helper.showCurrencyControlls()) << "style " << style;
    }
}

TEST_F(LayoutHelperTest, OnlyRealChangesOfGeometryMarkTheLayoutStale)
{
    struct Case
    {
        const char *name;
        std::function<void(Helper &)> sameValue;  // null: the setter never marks
        std::function<void(Helper &)> change;
    };
    // The tiny x offset needs an exact comparison: QPointF's == treats 1e-13 as equal to 0 and
    // would miss the change. For the extra height, -5 counts as an equal value because it clamps
    // to the 0 already there.
    const Case cases[] = {
        {"width", [](Helper &h) { h.setEditorWidth(800); }, [](Helper &h) { h.setEditorWidth(801); }},
        {"offset x", [](Helper &h) { h.setOffset({0, 0}); }, [](Helper &h) { h.setOffset({1e-13, 0}); }},
        {"offset y", [](Helper &h) { h.setOffset({0, 0}); }, [](Helper &h) { h.setOffset({0, 3}); }},
        {"style", [](Helper &h) { h.setEditorLayoutStyle(0); }, [](Helper &h) { h.setEditorLayoutStyle(2); }},
        {"running balance", [](Helper &h) { h.setShowRunningBalance(false); },
         [](Helper &h) { h.setShowRunningBalance(true); }},
        {"editing controls", [](Helper &h) { h.setShowEditingControlls(false); },
         [](Helper &h) { h.setShowEditingControlls(true); }},
        {"details", [](Helper &h) { h.setShowDetails(false); }, [](Helper &h) { h.setShowDetails(true); }},
        {"icons", [](Helper &h) { h.setShowTransactionIcons(true); },
         [](Helper &h) { h.setShowTransactionIcons(false); }},
        {"extra height", [](Helper &h) { h.setLineItemTableExtraHeight(-5); },
         [](Helper &h) { h.setLineItemTableExtraHeight(7); }},
    };
    for (const Case &c : cases) {
        Helper helper = Helper::withoutUserDefaults();
        helper.setEditorWidth(800);
        // Lays out first, so the flag starts clear and what is seen afterwards comes from the
        // setter alone.
        helper.layout();
        ASSERT_FALSE(helper.needsLayout());
        c.sameValue(helper);
        EXPECT_FALSE(helper.needsLayout()) << c.name << ": an equal value";
        c.change(helper);
        EXPECT_TRUE(helper.needsLayout()) << c.name << ": a change";
        helper.layoutIfNeeded();
        EXPECT_FALSE(helper.needsLayout()) << c.name;
    }

    Helper helper = Helper::withoutUserDefaults();
    helper.layout();
    // These flags change what is shown but not where it goes, so computed frames stay valid. A
    // flag that starts to influence a frame has to mark the layout stale as well.
    helper.setShowCurrencyControlls(true);
    helper.setShowSecurityIncome(true);
    helper.setShowDistributionControlls(true);
    EXPECT_FALSE(helper.needsLayout()) << "the three plain flags move nothing";
}

TEST_F(LayoutHelperTest, FramesFollowEveryChangeThroughTheGetters)
{
    Helper helper = Helper::withoutUserDefaults();
    // A new helper has no computed frames yet. The first getter computes them, so callers need not
    // call layout() themselves.
    EXPECT_TRUE(helper.needsLayout());
    helper.setEditorWidth(800);
    EXPECT_RECT(helper.debitFrame(), 509, 4, 95, 19);
    EXPECT_FALSE(helper.needsLayout()) << "a getter lays out";

    // The old frames were already computed at this point, so this fails if a getter returns them
    // without looking at the stale flag.
    helper.setEditorWidth(900);
    EXPECT_RECT(helper.debitFrame(), 609, 4, 95, 19);
    helper.setShowTransactionIcons(false);
    EXPECT_RECT(helper.imageFrame(), 0, 0, 20, 46);
    EXPECT_PRED2(same, helper.securityIncomeFrame(), helper.securityCommissionFrame());
    helper.setLineItemTableExtraHeight(40);
    // The table is 88 high without extra height, so 88 + 40 = 128.
    EXPECT_EQ(helper.lineItemTableFrame().height(), 128);
    helper.setShowRunningBalance(true);
    // Reads the pairs again after another change: frames that share a place must be renewed
    // together, whichever of them is asked for first.
    EXPECT_PRED2(same, helper.accountFrame(), helper.balanceFrame());
    EXPECT_PRED2(same, helper.securityIncomeFrame(), helper.securityCommissionFrame());
}

TEST_F(LayoutHelperTest, CopiesAreFieldByField)
{
    Helper original = workedExample(false);
    original.setOffset(QPointF(5, 6));
    original.setEditorLayoutStyle(2);
    original.setShowSecurityIncome(true);
    original.setShowCurrencyControlls(true);

    // Copied before any frame was read, so the copy has to bring the stale flag along. With the
    // flag cleared it would hand out frames that were never computed.
    const Helper stale = original;
    EXPECT_TRUE(stale.needsLayout()) << "the stale flag is copied";
    EXPECT_EQ(stale.editorWidth(), 800);
    EXPECT_EQ(stale.offset(), QPointF(5, 6));
    EXPECT_EQ(stale.editorLayoutStyle(), 2);
    EXPECT_TRUE(stale.showSecurityIncome());
    EXPECT_TRUE(stale.showCurrencyControlls());
    EXPECT_TRUE(stale.showDetails());
    EXPECT_FALSE(stale.showTransactionIcons());
    EXPECT_EQ(stale.lineItemTableExtraHeight(), 100);

    // The second copy is taken after a layout and can answer from the copied frames without
    // computing them again.
    original.layout();
    Helper laidOut = original;
    EXPECT_FALSE(laidOut.needsLayout()) << "computed frames are copied";
    EXPECT_PRED2(same, laidOut.memoFrame(), original.memoFrame());

    laidOut.setEditorWidth(600);
    EXPECT_EQ(original.editorWidth(), 800) << "a copy is independent";
    // The copy was resized to 600, but the original still has 800 - 291 = 509. The x offset of 5
    // plays no part, since this column is placed from the right edge.
    EXPECT_EQ(original.debitFrame().x(), 509);
}

TEST_F(LayoutHelperTest, ConstructionReadsTheTwoDefaults)
{
    // Settings are read when a helper is constructed, so each state below is checked with a new
    // helper after the defaults have changed.
    mirvo::UserDefaults defaults(defaultsPath());
    {
        const Helper helper(defaults);
        EXPECT_TRUE(helper.showTransactionIcons()) << "absent: the picture column is wide";
        EXPECT_EQ(helper.lineItemTableExtraHeight(), 0);
        EXPECT_TRUE(helper.needsLayout());
    }
    // The stored setting says hidden while the helper's flag says shown, so true here must come
    // out as false there.
    defaults.setBool(true, QString::fromLatin1(kQVTRegisterImageColumnHiddenPrefKey));
    defaults.setDouble(120.5, QString::fromLatin1(kQVTTransactionEditorDetailsViewAdditionalHeight));
    {
        const Helper helper(defaults);
        EXPECT_FALSE(helper.showTransactionIcons());
        EXPECT_EQ(helper.lineItemTableExtraHeight(), 120.5);
        EXPECT_EQ(helper.imageFrame().width(), 20);
    }
    // A value edited into the file comes in range.
    defaults.setString(QStringLiteral("9000"), QString::fromLatin1(kQVTTransactionEditorDetailsViewAdditionalHeight));
    // The stored text is read as a number and then limited to the range 0 to 540, the same limits
    // the setter applies.
    EXPECT_EQ(Helper(defaults).lineItemTableExtraHeight(), 540);
    defaults.setDouble(-3, QString::fromLatin1(kQVTTransactionEditorDetailsViewAdditionalHeight));
    EXPECT_EQ(Helper(defaults).lineItemTableExtraHeight(), 0);

    // The key strings are fixed on purpose: saved settings are found by name, and after a rename
    // the values users already have would no longer be read.
    EXPECT_STREQ(kQVTRegisterImageColumnHiddenPrefKey, "RegisterImageColumnHidden");
    EXPECT_STREQ(kQVTTransactionEditorDetailsViewAdditionalHeight, "TransactionEditorDetailsViewAdditionalHeight");
}

TEST_F(LayoutHelperTest, ExtraHeightIsClampedAndWrittenOnlyWhenItChanges)
{
    const QString key = QString::fromLatin1(kQVTTransactionEditorDetailsViewAdditionalHeight);
    mirvo::UserDefaults defaults(defaultsPath());
    QList<QVariant> written;
    // Records each write of this key, so the steps below can tell a skipped write from one that
    // stores the same value again.
    const mirvo::ObserverToken token =
        defaults.observeKey(key, [&written](const QString &, const QVariant &value) { written.append(value); });

    Helper helper(defaults);
    struct Step
    {
        double set;
        double stored;
        bool writes;
    };
    // The steps build on each other. After 600 has been stored as 540, both 540 and 1e9 come to
    // the same value and must not write. The comparison is therefore made after clamping, not on
    // the number passed in.
    const Step steps[] = {
        {-10, 0, false},  // clamps to the value it already has
        {600, 540, true},
        {540, 540, false},
        {1e9, 540, false},
        {100.1, 100.1, true},
        {100.1, 100.1, false},
        {-0.5, 0, true},
    };
    for (const Step &s : steps) {
        const qsizetype before = written.size();
        // Clears the stale flag left by the previous step, so that the check below belongs to this
        // one.
        helper.layout();
        helper.setLineItemTableExtraHeight(s.set);
        EXPECT_EQ(helper.lineItemTableExtraHeight(), s.stored) << "set " << s.set;
        EXPECT_EQ(written.size() - before, s.writes ? 1 : 0) << "set " << s.set;
        // Writing and marking the layout stale go together: a value that changes nothing does
        // neither.
        EXPECT_EQ(helper.needsLayout(), s.writes) << "set " << s.set;
    }
    ASSERT_EQ(written.size(), 3);
    // Written as a float, as the editor always kept it.
    EXPECT_EQ(written[0].toDouble(), 540.0);
    // The helper itself keeps 100.1 in double precision, as the loop checked, while the stored
    // value is rounded to float. The two differ slightly, so compare with the float here.
    EXPECT_EQ(written[1].toDouble(), double(100.1f));
    EXPECT_EQ(written[2].toDouble(), 0.0);

    // NaN compares unequal to everything, so a plain test for a changed value would take it as new
    // and store it. It has to be turned away before that, leaving the height at 0 and the count of
    // writes at 3.
    helper.setLineItemTableExtraHeight(std::nan(""));
    EXPECT_EQ(helper.lineItemTableExtraHeight(), 0) << "not a number changes nothing";
    EXPECT_EQ(written.size(), 3);

    // 250 is exact as a float, so it survives the rounding on the way to the defaults and can be
    // compared directly.
    helper.setLineItemTableExtraHeight(250);
    EXPECT_EQ(Helper(defaults).lineItemTableExtraHeight(), 250) << "a new helper starts from it";

    // Without defaults nothing is read or written, the value still clamps.
    Helper detached = Helper::withoutUserDefaults();
    detached.setLineItemTableExtraHeight(600);
    EXPECT_EQ(detached.lineItemTableExtraHeight(), 540);
    // Still the 250 stored before: the detached helper's 540 stays in that object.
    EXPECT_EQ(defaults.doubleForKey(key), 250);
}

} // namespace

// A wider type column (a longer type name in the shown language) takes its
// room from the middle group: the fields right of it move over by as much,
// the right-hand group stays, and the split table starts under the type.
TEST_F(LayoutHelperTest, AWiderTypeColumnTakesItsRoomFromTheMiddleGroup)
{
    // With icons and a width of 800 the starting frames are those of the first worked example,
    // which the numbers below can be compared with.
    Helper helper = workedExample(true);
    EXPECT_EQ(helper.transactionTypeWidth(), 102);
    helper.layout();
    helper.setTransactionTypeWidth(102);
    EXPECT_FALSE(helper.needsLayout()) << "the same width changes nothing";
    // 29 points more than the 102 it starts with.
    helper.setTransactionTypeWidth(131);
    EXPECT_TRUE(helper.needsLayout());
    // The payee moves from 234 to 263 and shrinks from 273 to 244, which then splits into 122 and
    // 120, and the 120 into 59 and 59. In row 2 the disclosure button stays at the type's right
    // end, 213 + 29 = 242, and the number widens from 81 to 110. The table keeps its frame because
    // it starts at the type's left edge, which doesn't move.
    expectFrames(helper, {
                             {"transaction type", &Helper::transactionTypeFrame, {130, 4, 131, 19}},
                             {"payee", &Helper::payeeFrame, {263, 4, 244, 19}},
                             {"security", &Helper::securityFrame, {263, 4, 122, 19}},
                             {"category", &Helper::categoryFrame, {263, 25, 122, 19}},
                             {"memo", &Helper::memoFrame, {387, 25, 120, 19}},
                             {"security price", &Helper::securityPriceFrame, {387, 4, 59, 19}},
                             {"security commission", &Helper::securityCommissionFrame, {448, 4, 59, 19}},
                             {"line-items disclosure", &Helper::lineItemsDisclosureFrame, {242, 25, 19, 19}},
                             {"transaction number", &Helper::transactionNumberFrame, {130, 25, 110, 19}},
                             {"debit", &Helper::debitFrame, {509, 4, 95, 19}},
                             {"balance", &Helper::balanceFrame, {703, 4, 95, 19}},
                             {"line-item table", &Helper::lineItemTableFrame, {130, 46, 571, 188}},
                         });
    // Copies must carry the width along with the other settings: a copy that fell back to 102
    // would place its middle columns 29 points left of the original's.
    Helper copy = helper;
    EXPECT_EQ(copy.transactionTypeWidth(), 131) << "copies keep it, as the header's copy must";
}
