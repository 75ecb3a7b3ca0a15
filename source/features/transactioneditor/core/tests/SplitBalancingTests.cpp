// Who takes up the difference when a split line's amount changes in the
// editor's copy: the register line, an empty split line (then hidden from
// the list), or a new line.
#include "SplitTestSupport.h"

#include "QVTTransactionEditorDetailsColumns.h"

#include "primary/QVTAccountModelErrors.h"

using mirvo::Decimal;
using Answer = QVTTransactionEditorSplitLines::Answer;
namespace Columns = QVTTransactionEditorDetailsColumns;

namespace {

// One row of the edit table: these lines are booked, one cell of the copy is set to a new value,
// and the last four fields give the state that must follow. The setting decides whether the
// register line or another line takes the difference.
struct EditCase {
    const char *name;
    bool useMainLineItemForBalance;
    QList<SplitLine> lines;
    qsizetype row;
    const char *column;
    const char *value;
    // The register line's amount in the copy after the edit. It moves only when the setting is on;
    // otherwise it stays at the negated sum that was booked.
    const char *registerAmount;
    QList<SplitLine> shownAfter;
    // No value means that no line is hidden, which the test compares as "(none)".
    std::optional<SplitLine> suppressedAfter;
    // Kept apart from suppressedAfter because a line can be suppressed without its details being
    // shown: that happens when its amount is zero.
    bool showSuppressedAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditCase. Failure messages then print the case name instead of raw bytes.
void PrintTo(const EditCase &c, std::ostream *os)
{
    *os << c.name;
}

class SplitEditTest : public SplitLinesTest, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(SplitEditTest, BalancesOntoTheChosenLine)
{
    const EditCase &c = GetParam();
    // Stored before edit(), because edit() builds a new split lines object from these defaults.
    // The assertion after it confirms that the setting was picked up, so a wrong balance can't be
    // blamed on the setup.
    defaults->setBool(c.useMainLineItemForBalance, QString::fromLatin1(kTransactionEditorUseMainLineItemForBalanceKey));
    QVTLineItem *original = bookSplits(c.lines);
    // Taken before the edit so that the last check can tell whether the saved transaction was
    // touched through its copy.
    const Decimal originalAmount = original->transactionAmount();
    QVTLineItem *copy = edit(original);
    ASSERT_TRUE(copy);
    ASSERT_EQ(splitLines->useMainLineItemForBalance(), c.useMainLineItemForBalance);

    mirvo::Error error;
    ASSERT_EQ(splitLines->setValue(c.row, QString::fromLatin1(c.column), QString::fromLatin1(c.value), &error),
              Answer::Done)
        << error.localizedDescription().toStdString();

    EXPECT_EQ(copy->transactionAmount(), D(c.registerAmount));
    EXPECT_EQ(shownLines(), describe(c.shownAfter));
    // Expected and actual lines go through the same describe() form, so 20.00 and 20 compare equal
    // and a null line reads "(none)" instead of crashing the test.
    EXPECT_EQ(describe(splitLines->suppressedLineItem()),
              c.suppressedAfter ? describe({*c.suppressedAfter}).first() : QStringLiteral("(none)"));
    EXPECT_EQ(splitLines->showSuppressedLineItemDetails(), c.showSuppressedAfter);
    // Sums all line items of the copy, the hidden one included. With Food raised from 20 to 25 and
    // the register line kept at -20, only the hidden -5 brings the total to zero.
    EXPECT_TRUE(sumOf(copy->transaction()).isZero());
    // Only the copy changes while editing.
    EXPECT_EQ(original->transactionAmount(), originalAmount);
}

// A number typed in this column becomes a positive split amount, while the same number typed in
// the debit column becomes a negative one: 10 typed as debit on Fuel turns 30 into -10.
const char *kCredit = Columns::kAccountCreditAmountColumn;
const char *kDebit = Columns::kAccountDebitAmountColumn;

// With the setting on, the register line is the negated sum of the splits: 20 and 30 give -50, and
// raising 20 to 25 gives -55. With it off, the register line keeps its amount and a line without
// account and memo takes the opposite of the change, so 0.1 raised to 0.15 leaves -0.05 there. A
// memo alone rules a line out, and a new line is made instead. Case names become part of the test
// names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitEditTest,
    ::testing::Values(
        EditCase{"RegisterLineTakesARaise", true, {{"Food", "", "20"}, {"Fuel", "", "30"}}, 0, kCredit, "25", "-55",
                 {{"Food", "", "25"}, {"Fuel", "", "30"}}, std::nullopt, false},
        EditCase{"RegisterLineTakesAWithdrawal", true, {{"Food", "", "20"}, {"Fuel", "", "30"}}, 1, kDebit, "10", "-10",
                 {{"Food", "", "20"}, {"Fuel", "", "-10"}}, std::nullopt, false},
        EditCase{"RegisterLineTakesAnAccountAmount", true, {{"Food", "", "20"}, {"Fuel", "", "30"}}, 0,
                 Columns::kAccountAmountColumn, "-5", "-25", {{"Food", "", "-5"}, {"Fuel", "", "30"}}, std::nullopt,
                 false},
        EditCase{"RegisterLineSumsExactly", true, {{"Food", "", "0.1"}, {"Fuel", "", "0.2"}}, 1,
                 Columns::kTransactionAmountColumn, "0.3", "-0.4", {{"Food", "", "0.1"}, {"Fuel", "", "0.3"}},
                 std::nullopt, false},
        EditCase{"EmptySplitStaysShownWhenTheRegisterLineBalances", true, {{"Food", "", "20"}, {nullptr, "", "0"}}, 0,
                 kCredit, "25", "-25", {{"Food", "", "25"}, {nullptr, "", "0"}}, std::nullopt, false},
        EditCase{"EmptySplitAbsorbsAndLeavesTheList", false, {{"Food", "", "20"}, {nullptr, "", "0"}}, 0, kCredit,
                 "25", "-20", {{"Food", "", "25"}}, SplitLine{nullptr, "", "-5"}, true},
        EditCase{"EmptySplitAbsorbsExactly", false, {{"Food", "", "0.1"}, {"Fuel", "", "0.2"}, {nullptr, "", "0"}}, 0,
                 kCredit, "0.15", "-0.3", {{"Food", "", "0.15"}, {"Fuel", "", "0.2"}}, SplitLine{nullptr, "", "-0.05"},
                 true},
        EditCase{"UnchangedAmountHidesTheZeroSuppressedLine", false, {{"Food", "", "20"}, {nullptr, "", "0"}}, 0,
                 kCredit, "20", "-20", {{"Food", "", "20"}}, SplitLine{nullptr, "", "0"}, false},
        EditCase{"LineWithAMemoIsNoCandidate", false, {{"Food", "", "20"}, {nullptr, "tip", "0"}}, 0, kCredit, "25",
                 "-20", {{"Food", "", "25"}, {nullptr, "tip", "0"}}, SplitLine{nullptr, "", "-5"}, true},
        EditCase{"WithoutAnEmptySplitANewLineAbsorbs", false, {{"Food", "", "20"}, {"Fuel", "", "30"}}, 1, kCredit,
                 "35", "-50", {{"Food", "", "20"}, {"Fuel", "", "35"}}, SplitLine{nullptr, "", "-5"}, true}),
    [](const ::testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

// The setting is never stored here, so it is off. The first edit finds no empty split and creates
// a line with -5; the second raises Fuel by 10 and must bring that same line to -15.
TEST_F(SplitLinesTest, LaterEditsKeepBalancingOnTheSuppressedLine)
{
    QVTLineItem *copy = edit(bookSplits({{"Food", "", "20"}, {"Fuel", "", "30"}}));
    ASSERT_TRUE(copy);
    ASSERT_EQ(splitLines->setValue(0, QString::fromLatin1(kCredit), QStringLiteral("25")), Answer::Done);
    // The pointer is kept to prove identity later: equal amounts alone would not show that the
    // line was reused.
    QVTLineItem *absorbing = splitLines->suppressedLineItem();
    ASSERT_TRUE(absorbing);
    ASSERT_EQ(splitLines->setValue(1, QString::fromLatin1(kCredit), QStringLiteral("40")), Answer::Done);
    EXPECT_EQ(splitLines->suppressedLineItem(), absorbing);
    EXPECT_EQ(absorbing->transactionAmount(), D("-15"));
    // Register line, Food, Fuel and the absorbing line. A fifth item would mean that the second
    // edit had made another line of its own.
    EXPECT_EQ(copy->transaction()->orderedLineItems().size(), 4);
    EXPECT_EQ(copy->transactionAmount(), D("-50"));
}

// The setting is off and row 1 is an empty split, so a rebalancing would hide it at once. That it
// stays in the list shows that only amount edits look for a balancing line.
TEST_F(SplitLinesTest, NamesAndMemosAreWrittenWithoutRebalancing)
{
    QVTLineItem *copy = edit(bookSplits({{"Food", "", "20"}, {nullptr, "", "0"}}));
    ASSERT_TRUE(copy);
    // The typed name is matched without regard to outer blanks or case, so " rent " ends up as the
    // category "Rent".
    ASSERT_EQ(splitLines->setValue(0, QString::fromLatin1(Columns::kCategoryColumn), QStringLiteral(" rent ")),
              Answer::Done);
    ASSERT_EQ(splitLines->setValue(1, QString::fromLatin1(Columns::kMemoColumn), QStringLiteral("tip")), Answer::Done);
    EXPECT_EQ(shownLines(), describe({{"Rent", "", "20"}, {nullptr, "tip", "0"}}));
    EXPECT_EQ(copy->transactionAmount(), D("-20"));
    EXPECT_EQ(splitLines->suppressedLineItem(), nullptr);
}

// One edit that must be turned down, with the answer and the error it reports. All cases share the
// same booking: Food 20, an empty split of 0 and a register line of -20.
struct RefusalCase {
    const char *name;
    // When false, the split lines show the saved original instead of a copy in the scratch pad.
    bool editing;
    qsizetype row;
    const char *column;
    QVariant value;
    Answer answer;
    const char *domain;
    int code;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class SplitRefusalTest : public SplitLinesTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// A refusal has to leave no half-done work behind, so the test compares the shown lines, the
// register amount and the number of line items, not just the answer.
TEST_P(SplitRefusalTest, ChangesNothing)
{
    const RefusalCase &c = GetParam();
    // This is the copy when editing and the original otherwise. Both start from the same amounts,
    // so the checks below hold for either.
    QVTLineItem *lineItem = edit(bookSplits({{"Food", "", "20"}, {nullptr, "", "0"}}), c.editing);
    ASSERT_TRUE(lineItem);
    const QStringList before = shownLines();

    mirvo::Error error;
    EXPECT_EQ(splitLines->setValue(c.row, QString::fromLatin1(c.column), c.value, &error), c.answer);
    EXPECT_EQ(error.domain(), QString::fromLatin1(c.domain));
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(shownLines(), before);
    EXPECT_EQ(lineItem->transactionAmount(), D("-20"));
    // Register line, Food and the empty split. This catches a balancing line that was inserted
    // before the edit was refused.
    EXPECT_EQ(lineItem->transaction()->orderedLineItems().size(), 3);
}

// The booking has rows 0 and 1, so row 2 is the first one past the end. A failed category lookup
// reports an error domain of its own, unlike the row, column and value type errors of the details
// columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitRefusalTest,
    ::testing::Values(
        RefusalCase{"WhileOnlyShowing", false, 0, kCredit, QStringLiteral("25"), Answer::NeedsEditing, "", 0},
        RefusalCase{"RowPastTheEnd", true, 2, kCredit, QStringLiteral("25"), Answer::Refused,
                    Columns::kQVTTransactionEditorDetailsErrorDomain, Columns::QVTDetailsNoSplitLine},
        RefusalCase{"UnknownColumn", true, 0, "payee", QStringLiteral("Bakery"), Answer::Refused,
                    Columns::kQVTTransactionEditorDetailsErrorDomain, Columns::QVTDetailsUnknownColumn},
        RefusalCase{"AmountThatIsNoNumber", true, 0, Columns::kAccountAmountColumn, QStringLiteral("lots"),
                    Answer::Refused, Columns::kQVTTransactionEditorDetailsErrorDomain, Columns::QVTDetailsValueType},
        RefusalCase{"CategoryThatDoesNotExist", true, 0, Columns::kCategoryColumn, QStringLiteral("Nowhere"),
                    Answer::Refused, "QVT Internal Error Domain", 1000}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// ---- the balancing setting ------------------------------------------------------

struct SettingCase {
    const char *name;
    // No value leaves the key unwritten, which must read as off.
    std::optional<bool> storedDefault;
    // Applied in order after the split lines are set up. It needs at least one entry, because the
    // test reads the last one as the final state.
    QList<bool> settings;
    QList<SplitLine> shownAfter;
    std::optional<SplitLine> suppressedAfter;
};

void PrintTo(const SettingCase &c, std::ostream *os)
{
    *os << c.name;
}

class SplitSettingTest : public SplitLinesTest, public ::testing::WithParamInterface<SettingCase>
{
};

// Food 20 and an empty split of -5 put the register line at -15. The split already has an amount,
// so this also shows that a line counts as empty by its lack of account and memo, not by a zero.
TEST_P(SplitSettingTest, SuppressesTheBalancingLineAndRemembersTheSetting)
{
    const SettingCase &c = GetParam();
    const QString key = QString::fromLatin1(kTransactionEditorUseMainLineItemForBalanceKey);
    if (c.storedDefault)
        defaults->setBool(*c.storedDefault, key);
    ASSERT_TRUE(edit(bookSplits({{"Food", "", "20"}, {nullptr, "", "-5"}})));
    EXPECT_EQ(splitLines->useMainLineItemForBalance(), c.storedDefault.value_or(false));

    for (bool use : c.settings)
        splitLines->setUseMainLineItemForBalance(use);

    EXPECT_EQ(splitLines->useMainLineItemForBalance(), c.settings.last());
    // An absent key also reads as off, so comparing the value alone could not prove that turning
    // the setting off was written.
    ASSERT_TRUE(defaults->objectForKey(key).isValid());
    EXPECT_EQ(defaults->boolForKey(key), c.settings.last());
    EXPECT_EQ(shownLines(), describe(c.shownAfter));
    EXPECT_EQ(describe(splitLines->suppressedLineItem()),
              c.suppressedAfter ? describe({*c.suppressedAfter}).first() : QStringLiteral("(none)"));
    // The suppressed line here has -5, not zero, so its details are shown exactly when there is
    // such a line.
    EXPECT_EQ(splitLines->showSuppressedLineItemDetails(), c.suppressedAfter.has_value());
}

// The first two cases both end with off but start differently. Starting from off, the empty split
// is hidden; starting from on, the register line is the balancing line found, and since that one
// is never hidden the list stays whole. The third hides the split and then brings it back with its
// -5 unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitSettingTest,
    ::testing::Values(
        SettingCase{"OffSuppressesTheEmptySplit", std::nullopt, {false}, {{"Food", "", "20"}},
                    SplitLine{nullptr, "", "-5"}},
        SettingCase{"OffAfterOnFindsTheRegisterLineAndSuppressesNothing", true, {false}, {{"Food", "", "20"}, {nullptr, "", "-5"}},
                    std::nullopt},
        SettingCase{"OnBringsTheSuppressedLineBack", false, {false, true}, {{"Food", "", "20"}, {nullptr, "", "-5"}},
                    std::nullopt}),
    [](const ::testing::TestParamInfo<SettingCase> &info) { return std::string(info.param.name); });

// A category line seen from its own register is not the transaction's main
// line: it must neither hide nor keep absorbing once the setting is off.
TEST_F(SplitLinesTest, RegisterLineIsNeverSuppressed)
{
    // Started as on, so that switching it off below is a real change and the register line is what
    // had been balancing.
    defaults->setBool(true, QString::fromLatin1(kTransactionEditorUseMainLineItemForBalanceKey));
    QVTLineItem *checkingLine = bookSplits({{"Food", "", "20"}, {"Fuel", "", "30"}});
    // Siblings come in booking order, so the first is Food. Passing it to edit() makes Food the
    // register line and leaves Checking -50 and Fuel 30 as the splits.
    QVTLineItem *foodLine = checkingLine->orderedSiblingLineItems().first();
    ASSERT_EQ(foodLine->account()->name(), QStringLiteral("Food"));
    QVTLineItem *copy = edit(foodLine);
    ASSERT_TRUE(copy);

    splitLines->setUseMainLineItemForBalance(false);
    EXPECT_EQ(splitLines->suppressedLineItem(), nullptr);
    // Both remaining splits have an account, so there is no candidate, and the register line must
    // not be offered in its place.
    EXPECT_EQ(splitLines->lineItemForBalancing(nullptr), nullptr);

    const qsizetype fuelRow = 1;
    ASSERT_EQ(describe(splitLines->splitItemAtRowIndex(fuelRow)), QStringLiteral("Fuel 30"));
    ASSERT_EQ(splitLines->setValue(fuelRow, QString::fromLatin1(kCredit), QStringLiteral("35")), Answer::Done);
    // Food keeps its 20 although Fuel rose by 5. The new line takes the -5: 20 - 50 + 35 - 5 is
    // zero.
    EXPECT_EQ(copy->transactionAmount(), D("20"));
    EXPECT_EQ(shownLines(), QStringList({QStringLiteral("Checking -50"), QStringLiteral("Fuel 35")}));
    EXPECT_EQ(describe(splitLines->suppressedLineItem()), QStringLiteral("- -5"));
}

// ---- following the transaction ---------------------------------------------------

TEST_F(SplitLinesTest, FollowsLineItemsAddedAndDeletedElsewhere)
{
    // The line items are changed through the transaction, not through the split lines object,
    // which has to notice by itself and keep its list and suppressed line in step.
    QVTLineItem *copy = edit(bookSplits({{"Food", "", "20"}, {"Fuel", "", "30"}, {nullptr, "", "0"}}));
    ASSERT_TRUE(copy);
    int changes = 0;
    QObject::connect(splitLines.get(), &QVTTransactionEditorSplitLines::contentChanged, [&] { ++changes; });
    QVTTransaction *t = copy->transaction();

    QVTLineItem *added = t->insertNewLineItem();
    // One insertion must give exactly one signal, so that listeners don't refresh twice.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(splitLines->splitLines().last(), added);

    // Fetched before the deletion; afterwards the pointer is only compared, never followed.
    QVTLineItem *fuel = splitLines->splitItemAtRowIndex(1);
    t->deleteLineItem(fuel);
    EXPECT_FALSE(splitLines->splitLines().contains(fuel));

    // A suppressed line deleted elsewhere is forgotten.
    splitLines->setUseMainLineItemForBalance(false);
    QVTLineItem *suppressed = splitLines->suppressedLineItem();
    ASSERT_TRUE(suppressed);
    t->deleteLineItem(suppressed);
    EXPECT_EQ(splitLines->suppressedLineItem(), nullptr);
    EXPECT_FALSE(splitLines->showSuppressedLineItemDetails());
    // Of five line items two were deleted, which leaves the register line, Food and one empty
    // split. The register line is the one not listed, so the remaining empty split is shown and
    // has not been suppressed in place of the deleted one.
    EXPECT_EQ(shownLines().size(), t->orderedLineItems().size() - 1);
}

} // namespace
