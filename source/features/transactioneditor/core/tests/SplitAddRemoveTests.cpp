// Adding and removing split lines in the editor's copy, and when either is
// allowed.
#include "SplitTestSupport.h"

using Answer = QVTTransactionEditorSplitLines::Answer;

namespace {

// Books a transaction, opens it through edit() and drives splitLines, the object that adds,
// removes and fills the rows shown. Its answers are Done, Refused or NeedsEditing, and each test
// checks that the rows match the answer. When a removal takes an amount away, the register line or
// a split line without category takes it up, so that the copy still sums to zero. Which of the two
// does so depends on the setting for balancing with the main line item.
TEST_F(SplitLinesTest, AddingAppendsAnEmptyLineToTheCopy)
{
    QVTLineItem *original = bookSplits({{"Food", "", "20"}, {"Fuel", "", "30"}});
    QVTLineItem *copy = edit(original);
    ASSERT_TRUE(copy);
    qsizetype row = -1;
    ASSERT_EQ(splitLines->addSplitItem(&row), Answer::Done);
    // The row reported is the index of the new line: two rows were there, so it is 2.
    EXPECT_EQ(row, 2);
    EXPECT_EQ(shownLines(), describe({{"Food", "", "20"}, {"Fuel", "", "30"}, {nullptr, "", "0"}}));
    EXPECT_EQ(copy->transactionAmount(), D("-50"));
    // Only the copy has grown; the document's transaction keeps its two split lines.
    EXPECT_EQ(original->orderedSiblingLineItems().size(), 2);
}

TEST_F(SplitLinesTest, AddingAndRemovingWhileOnlyShowingAskToBeginEditing)
{
    // With false the transaction is only shown and not copied for editing.
    QVTLineItem *original = edit(bookSplits({{"Food", "", "20"}, {"Fuel", "", "30"}}), false);
    // Starts from a value that is neither the answer nor a likely row, so the -1 below must have
    // been written by the call.
    qsizetype row = 7;
    EXPECT_EQ(splitLines->addSplitItem(&row), Answer::NeedsEditing);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(splitLines->removeSplitItems({0}, 0, &row), Answer::NeedsEditing);
    EXPECT_EQ(shownLines(), describe({{"Food", "", "20"}, {"Fuel", "", "30"}}));
    EXPECT_EQ(original->transactionAmount(), D("-50"));
}

// ---- which types take split lines ----------------------------------------------------

struct TypeCase {
    const char *type;
    qint32 distribution;
    // Holds for adding and for removing alike.
    bool allowed;
};

void PrintTo(const TypeCase &c, std::ostream *os)
{
    *os << c.type << " " << c.distribution;
}

class SplitTypeTest : public SplitLinesTest, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(SplitTypeTest, AddsOnlyWhereTheTypeHasCashToSplit)
{
    const TypeCase &c = GetParam();
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    auto *security = context->insertNewObject<QVTSecurity>(QStringLiteral("Security"));
    security->setStringValue(QStringLiteral("name"), QStringLiteral("Index Fund"));
    security->setToOne(QStringLiteral("currency"), usd);
    QVTLineItem *trade = brokerage->insertNewTransaction(dayAt(2026, 3, 2));
    QVTTransaction *t = trade->transaction();
    t->beginEditing();
    t->setTransactionType(package->transactionTypeForIdentifier(QString::fromLatin1(c.type)));
    trade->setSecurity(security);
    trade->setSecurityShares(D("10"));
    trade->setSecurityPricePerShare(D("5.00"));
    trade->setSecurityDistribution(c.distribution);
    // A further line makes sure that at least two are shown. Otherwise a refused removal could
    // come from there being just one line and say nothing about the type.
    t->insertNewLineItem();
    t->endEditing();
    ASSERT_EQ(t->transactionType()->identifier(), QString::fromLatin1(c.type));
    QVTLineItem *copy = edit(trade);
    ASSERT_TRUE(copy);
    // How many lines are shown depends on the type, so the check after adding is relative to this
    // count.
    const qsizetype shown = splitLines->splitLines().size();
    ASSERT_GE(shown, 2);

    // The question whether a line can be added and the attempt to add it must agree for each type.
    EXPECT_EQ(splitLines->canAddSplitItem(), c.allowed);
    EXPECT_EQ(splitLines->canRemoveSplitItem({0}), c.allowed);
    EXPECT_EQ(splitLines->addSplitItem(), c.allowed ? Answer::Done : Answer::Refused);
    EXPECT_EQ(splitLines->splitLines().size(), c.allowed ? shown + 1 : shown);
}

// Buy and Sell differ by distribution: refused with 1, allowed with 2. Move Shares and Split are
// refused even with 2, so the distribution alone does not decide.
INSTANTIATE_TEST_SUITE_P(Cases, SplitTypeTest,
                         ::testing::Values(TypeCase{"Buy", 1, false}, TypeCase{"Buy", 2, true},
                                           TypeCase{"Sell", 1, false}, TypeCase{"Sell", 2, true},
                                           TypeCase{"Move Shares", 2, false}, TypeCase{"Split", 2, false},
                                           TypeCase{"Deposit", 0, true}, TypeCase{"Transfer", 0, true}),
                         [](const ::testing::TestParamInfo<TypeCase> &info) {
                             // The number keeps names such as Buy1 and Buy2 apart. GoogleTest
                             // accepts no spaces in them, so "Move Shares" with 2 becomes
                             // MoveShares2.
                             QString name = QStringLiteral("%1%2").arg(QString::fromLatin1(info.param.type))
                                                .arg(info.param.distribution);
                             name.remove(QLatin1Char(' '));
                             return name.toStdString();
                         });

// ---- removing ------------------------------------------------------------------------

struct RemoveCase {
    // Also serves as the suffix of the test name, so it must be unique and free of spaces.
    const char *name;
    bool useMainLineItemForBalance;
    bool suppressFirst;
    QList<SplitLine> lines;
    QList<qsizetype> selectedRows;
    // The row to go on from after the removal, given apart from selectedRows; -1 stands for none.
    qsizetype selectedRow;
    // The register line's amount after the removal, not as booked.
    const char *registerAmount;
    QList<SplitLine> shownAfter;
    qsizetype rowToSelect;
};

void PrintTo(const RemoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class SplitRemoveTest : public SplitLinesTest, public ::testing::WithParamInterface<RemoveCase>
{
};

TEST_P(SplitRemoveTest, KeepsTheCopyBalanced)
{
    const RemoveCase &c = GetParam();
    defaults->setBool(c.useMainLineItemForBalance, QString::fromLatin1(kTransactionEditorUseMainLineItemForBalanceKey));
    QVTLineItem *copy = edit(bookSplits(c.lines));
    ASSERT_TRUE(copy);
    if (c.suppressFirst) {
        // Switching the register line off for balancing hides the empty split line here. The
        // assertion makes sure that the case really runs with a suppressed line.
        splitLines->setUseMainLineItemForBalance(false);
        ASSERT_TRUE(splitLines->suppressedLineItem());
    }

    // Neither a row nor the -1 for no selection, so a result that was never written would be
    // noticed.
    qsizetype rowToSelect = -2;
    ASSERT_EQ(splitLines->removeSplitItems(c.selectedRows, c.selectedRow, &rowToSelect), Answer::Done);
    EXPECT_EQ(copy->transactionAmount(), D(c.registerAmount));
    EXPECT_EQ(shownLines(), describe(c.shownAfter));
    EXPECT_EQ(rowToSelect, c.rowToSelect);
    // Sums the transaction's lines and not just the rows shown, so a suppressed line counts: 20 on
    // Food, 30 hidden and -50 on the register make zero.
    EXPECT_TRUE(sumOf(copy->transaction()).isZero());
}

// With the register line balancing, its amount shrinks: without 30, -50 becomes -20. Otherwise it
// keeps its amount and a line without category absorbs the rest: the removed 30 of Fuel moves to
// the empty line. If the balancing line itself goes, its -5 moves to the next empty line, or a new
// line is inserted for the -10. The row to select stays where it was if it still exists, and
// otherwise falls back to the last one: row 2 becomes 0 when one line is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitRemoveTest,
    ::testing::Values(
        RemoveCase{"RegisterLineTakesBackTheLastRow", true, false, {{"Food", "", "20"}, {"Fuel", "", "30"}}, {1}, 1,
                   "-20", {{"Food", "", "20"}}, 0},
        RemoveCase{"MiddleRowKeepsItsIndex", true, false, {{"Food", "", "20"}, {"Fuel", "", "30"}, {"Rent", "", "50"}},
                   {1}, 1, "-70", {{"Food", "", "20"}, {"Rent", "", "50"}}, 1},
        RemoveCase{"SeveralRowsAtOnce", true, false, {{"Food", "", "20"}, {"Fuel", "", "30"}, {"Rent", "", "50"}},
                   {0, 2}, 2, "-30", {{"Fuel", "", "30"}}, 0},
        RemoveCase{"BalancingMovesToTheNextEmptyLine", false, false,
                   {{"Food", "", "20"}, {nullptr, "", "-5"}, {nullptr, "", "0"}}, {1}, 1, "-15",
                   {{"Food", "", "20"}, {nullptr, "", "-5"}}, 1},
        RemoveCase{"RemovingTheOnlyBalancingLineInsertsANewOne", false, false,
                   {{"Food", "", "20"}, {"Fuel", "", "30"}, {nullptr, "", "-10"}}, {2}, 2, "-40",
                   {{"Food", "", "20"}, {"Fuel", "", "30"}, {nullptr, "", "-10"}}, 2},
        RemoveCase{"EmptyLineTakesUpARemovedAmount", false, false,
                   {{"Food", "", "20"}, {"Fuel", "", "30"}, {nullptr, "", "0"}}, {1}, 1, "-50",
                   {{"Food", "", "20"}, {nullptr, "", "30"}}, 1},
        RemoveCase{"SuppressedLineTakesUpARemovedAmount", false, true,
                   {{"Food", "", "20"}, {"Fuel", "", "30"}, {nullptr, "", "0"}}, {1}, 1, "-50", {{"Food", "", "20"}},
                   0},
        RemoveCase{"NoSelectedRowSelectsNothing", true, false, {{"Food", "", "20"}, {"Fuel", "", "30"}}, {0}, -1, "-30",
                   {{"Fuel", "", "30"}}, -1}),
    [](const ::testing::TestParamInfo<RemoveCase> &info) { return std::string(info.param.name); });

TEST_F(SplitLinesTest, RemovingTheBalancingLineMovesBalancingOffIt)
{
    QVTLineItem *copy = edit(bookSplits({{"Food", "", "20"}, {nullptr, "", "-5"}, {nullptr, "", "0"}}));
    ASSERT_TRUE(copy);
    // Both pointers are taken before the removal, because the rows shift: the second line moves
    // from row 2 to row 1.
    QVTLineItem *first = splitLines->splitItemAtRowIndex(1);
    QVTLineItem *second = splitLines->splitItemAtRowIndex(2);
    // Two lines have no category, and the first of them is the one that balances.
    ASSERT_EQ(splitLines->lineItemForBalancing(nullptr), first);
    ASSERT_EQ(splitLines->removeSplitItems({1}, 1), Answer::Done);
    // A removed line item is detached from its transaction.
    EXPECT_EQ(first->transaction(), nullptr);
    EXPECT_EQ(splitLines->lineItemForBalancing(nullptr), second);
    // The amount moves along with the role; otherwise the copy would be off by 5.
    EXPECT_EQ(second->transactionAmount(), D("-5"));
}

struct RemoveRefusalCase {
    const char *name;
    QList<SplitLine> lines;
    QList<qsizetype> selectedRows;
};

void PrintTo(const RemoveRefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class SplitRemoveRefusalTest : public SplitLinesTest, public ::testing::WithParamInterface<RemoveRefusalCase>
{
};

TEST_P(SplitRemoveRefusalTest, RemovesNothing)
{
    const RemoveRefusalCase &c = GetParam();
    QVTLineItem *copy = edit(bookSplits(c.lines));
    ASSERT_TRUE(copy);
    const QStringList before = shownLines();
    EXPECT_FALSE(splitLines->canRemoveSplitItem(c.selectedRows));
    // Must become -1 even though the row passed in is 0: a refusal selects nothing.
    qsizetype rowToSelect = -2;
    EXPECT_EQ(splitLines->removeSplitItems(c.selectedRows, 0, &rowToSelect), Answer::Refused);
    EXPECT_EQ(rowToSelect, -1);
    EXPECT_EQ(shownLines(), before);
    // The register line is the one added to the split lines. Counting the transaction itself shows
    // that nothing was removed behind the rows shown.
    EXPECT_EQ(copy->transaction()->orderedLineItems().size(), c.lines.size() + 1);
}

// The three reasons for a refusal: the last remaining line has to stay, an empty selection names
// nothing, and row 2 does not exist where the rows are 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitRemoveRefusalTest,
    ::testing::Values(RemoveRefusalCase{"OneLineShown", {{"Food", "", "20"}}, {0}},
                      RemoveRefusalCase{"NothingSelected", {{"Food", "", "20"}, {"Fuel", "", "30"}}, {}},
                      RemoveRefusalCase{"SelectionPastTheEnd", {{"Food", "", "20"}, {"Fuel", "", "30"}}, {2}}),
    [](const ::testing::TestParamInfo<RemoveRefusalCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST_F(SplitLinesTest, ACategoryGivenToTheLastLineOpensAnEmptyLineAfterIt)
{
    // The register line balances here, so the split line without category keeps its 30 and is an
    // ordinary line to be filled.
    defaults->setBool(true, QString::fromLatin1(kTransactionEditorUseMainLineItemForBalanceKey));
    QVTLineItem *copy = edit(bookSplits({{"Food", "", "20"}, {nullptr, "", "30"}}));
    ASSERT_TRUE(copy);
    const QString category = QString::fromLatin1(Columns::kCategoryColumn);
    // Not the last line: nothing more.
    ASSERT_EQ(splitLines->setValue(0, category, QStringLiteral("Rent")), Answer::Done);
    EXPECT_EQ(shownLines(), describe({{"Rent", "", "20"}, {nullptr, "", "30"}}));
    // The last line filled: an empty one follows, the amounts untouched.
    ASSERT_EQ(splitLines->setValue(1, category, QStringLiteral("Fuel")), Answer::Done);
    // The new line starts at 0, which is why the register amount can stay at -50.
    EXPECT_EQ(shownLines(), describe({{"Rent", "", "20"}, {"Fuel", "", "30"}, {nullptr, "", "0"}}));
    EXPECT_EQ(copy->transactionAmount(), D("-50"));
    // Filled in turn, it is followed by the next.
    ASSERT_EQ(splitLines->setValue(2, category, QStringLiteral("Food")), Answer::Done);
    // Row 2 was the line opened by the step before; being last, it opens a fourth when it gets a
    // category.
    EXPECT_EQ(splitLines->splitLines().size(), 4);
    // A memo alone fills nothing.
    ASSERT_EQ(splitLines->setValue(3, QString::fromLatin1(Columns::kMemoColumn), QStringLiteral("tip")), Answer::Done);
    // Row 3 is the last line, yet without a category it opens no fifth.
    EXPECT_EQ(splitLines->splitLines().size(), 4);
}

} // namespace
