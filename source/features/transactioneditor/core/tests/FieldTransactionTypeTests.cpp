// Choosing a transaction type in the editor: which types it offers, when
// it refuses, and what the change does to amount, shares and check number.
#include "FieldTestSupport.h"

#include "QVTEditorTransactionTypeChoice.h"

using namespace mirvo;
namespace Choice = QVTEditorTransactionTypeChoice;

namespace {

using TypeChoiceTest = FieldTest;

// The sign of the amount decides its column, so moving it means negating it. This happens only if
// the old type took that direction and the new one does not: a deposit of 100 becomes -100 as a
// withdrawal, but stays 100 as ATM, which takes both.
TEST_F(TypeChoiceTest, TheAmountMovesToTheColumnTheNewTypeOpens)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *food = category(QStringLiteral("Food"));
    const struct
    {
        const char *from;
        const char *amount;
        const char *to;
        const char *expected;
    } cases[] = {
        {"Deposit", "100", "Withdrawal", "-100"},
        {"Deposit", "100", "Check", "-100"},
        {"Withdrawal", "-40", "Deposit", "40"},
        {"Transfer", "25", "POS", "-25"},
        // The new type takes both directions: nothing moves.
        {"Deposit", "100", "ATM", "100"},
        // The old type did not take this direction: the user meant it.
        {"Deposit", "-30", "Withdrawal", "-30"},
        // Zero has no direction.
        {"Deposit", "0", "Withdrawal", "0"},
        {"Withdrawal", "0", "Deposit", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.amount + " to " + c.to);
        QVTLineItem *original = booked(checking, c.from, c.amount, food);
        QVTLineItem *copy = editingCopy(original);
        ASSERT_NE(copy, nullptr);

        QVTEditorTransactionTypeChange change;
        Error error;
        // The type passed in is the document's object. The copy must end up with the scratch pad's
        // counterpart, as with currencies.
        ASSERT_TRUE(Choice::applyTransactionType(*copy, type(c.to), {}, &change, &error))
            << error.localizedDescription().toStdString();
        EXPECT_EQ(copy->transaction()->transactionType()->identifier(), QString::fromLatin1(c.to));
        EXPECT_EQ(copy->transaction()->transactionType()->managedObjectContext(), copy->managedObjectContext())
            << "the scratch pad's own type";
        EXPECT_EQ(copy->accountAmount(), D(c.expected));
        // The expected flag is derived from the row: 100 to -100 must report a negation, while -30
        // kept as -30 and zero must not.
        EXPECT_EQ(change.negatedAmount, D(c.expected) != D(c.amount));
        // The category line has to be negated along with the account's line, or the two would no
        // longer add up.
        EXPECT_TRUE(copy->transaction()->isTransactionBalanced());
        EXPECT_EQ(original->accountAmount(), D(c.amount)) << "the document waits for the commit";
        EXPECT_EQ(original->transaction()->transactionType()->identifier(), QString::fromLatin1(c.from));
    }
}

// A Buy takes shares in and a Sell gives them out, so 10 turns into -10 and -4 into 4. Changing a
// Buy to a Split leaves the 10 shares alone and must not report a negation.
TEST_F(TypeChoiceTest, SharesMoveLikeTheAmount)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    const struct
    {
        const char *from;
        const char *shares;
        const char *to;
        const char *expected;
    } cases[] = {
        {"Buy", "10", "Sell", "-10"},
        {"Sell", "-4", "Buy to Open", "4"},
        {"Buy", "10", "Split", "10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        QVTLineItem *copy = editingCopy(trade(brokerage, c.from, c.shares));
        ASSERT_NE(copy, nullptr);
        QVTEditorTransactionTypeChange change;
        ASSERT_TRUE(Choice::applyTransactionType(*copy, type(c.to), {}, &change, nullptr));
        EXPECT_EQ(copy->securityShares(), D(c.expected));
        EXPECT_EQ(change.negatedShares, D(c.expected) != D(c.shares));
    }
}

TEST_F(TypeChoiceTest, ACheckNumberIsFilledOnlyWhenMissingAndClearedOnlyWhenNotTyped)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTLineItem *earlierCheck = booked(checking, "Check", "-10");
    earlierCheck->transaction()->setCheckNumber(300);
    // Read once before the loop. Only the first row expects this value, and its number is filled
    // in on the scratch-pad copy, so the document's numbering does not move.
    const qint64 next = checking->nextTransactionNumber();
    ASSERT_GT(next, 300);

    using Field = QVTEditorNumberFieldChange;
    const struct
    {
        const char *name;
        const char *from;
        std::optional<qint64> number;
        // Whether the user typed the number during this edit. It decides between the last two
        // rows: 77 is cleared on leaving Check if nobody typed it, and stays if somebody did.
        bool typed;
        const char *to;
        std::optional<qint64> expected;
        Field field;
        // The edited flag as it must be after the change. Filling in a number sets it although
        // nothing was typed, clearing leaves it false, and a typed number keeps it true.
        bool editedAfter;
    } cases[] = {
        {"a check without number gets the next", "Deposit", std::nullopt, false, "Check", next, Field::Filled, true},
        {"a number is kept for a check", "Deposit", 77, false, "Check", 77, Field::Unchanged, false},
        {"a number nobody typed goes", "Check", 77, false, "Withdrawal", std::nullopt, Field::Cleared, false},
        {"a typed number stays", "Check", 77, true, "Withdrawal", 77, Field::Unchanged, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVTLineItem *original = booked(checking, c.from, "-20");
        original->transaction()->setCheckNumber(c.number);
        QVTLineItem *copy = editingCopy(original);
        ASSERT_NE(copy, nullptr);
        QVTEditorTransactionTypeChange change;
        ASSERT_TRUE(
            Choice::applyTransactionType(*copy, type(c.to), {.editedTransactionNumber = c.typed}, &change, nullptr));
        EXPECT_EQ(copy->transaction()->checkNumber(), c.expected);
        EXPECT_EQ(change.numberField, c.field);
        EXPECT_EQ(change.editedTransactionNumber, c.editedAfter);
    }
}

// Two accounts could supply the next number: the document's, which knows entries made since
// editing began, and the copy's in the scratch pad, which does not. The caller passes the
// document's account to have those entries counted.
TEST_F(TypeChoiceTest, TheDocumentsAccountNumbersTheCheckWithItsUnsavedNumbers)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    booked(checking, "Check", "-10")->transaction()->setCheckNumber(300);
    QVTLineItem *original = booked(checking, "Withdrawal", "-20");
    // Has to come before check 410 is booked. editingCopy saves the document and then copies from
    // it, so a later call would give the pad that number too and both accounts would agree.
    QVTLineItem *copy = editingCopy(original);
    ASSERT_NE(copy, nullptr);
    // Entered in another register after editing began, not saved yet.
    booked(checking, "Check", "-5")->transaction()->setCheckNumber(410);
    const qint64 fromTheDocument = checking->nextTransactionNumber();
    const qint64 fromTheCopy = dynamic_cast<QVTPrimaryAccount *>(copy->account())->nextTransactionNumber();
    // Without a difference between the two numbers the rows below could not tell which account was
    // asked.
    ASSERT_NE(fromTheDocument, fromTheCopy);

    const struct
    {
        const char *name;
        // Used only if it is the document's side of the copy's own account. Null and an unrelated
        // account such as savings both fall back to the copy's account.
        QVTPrimaryAccount *numberingAccount;
        qint64 expected;
    } cases[] = {
        {"the document's account", checking, fromTheDocument},
        {"no account given", nullptr, fromTheCopy},
        {"another account is not asked", savings, fromTheCopy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one copy, so the number from the previous row must go first. Nobody typed
        // it, so changing to Withdrawal clears it; otherwise the next change to Check would keep
        // it and test nothing.
        ASSERT_TRUE(Choice::applyTransactionType(*copy, type("Withdrawal"), {}, nullptr, nullptr));
        ASSERT_EQ(copy->transaction()->checkNumber(), std::nullopt);
        ASSERT_TRUE(Choice::applyTransactionType(*copy, type("Check"), {.numberingAccount = c.numberingAccount},
                                                 nullptr, nullptr));
        EXPECT_EQ(copy->transaction()->checkNumber(), c.expected);
    }
}

TEST_F(TypeChoiceTest, ThePopUpOffersTheAccountsTypesWithTheCurrentOneSelected)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTLineItem *deposit = booked(checking, "Deposit", "50");

    const QVTEditorPopUpContents contents = Choice::transactionTypePopUpContents(*deposit);
    QStringList expected;
    // The account supplies both the types and their order, so a type it does not accept, such as
    // Buy in checking, never reaches the list.
    for (QVTTransactionType *valid : checking->validTransactionTypes())
        expected.append(valid->localizedName());
    EXPECT_EQ(contents.titles(), expected);
    EXPECT_FALSE(contents.titles().contains(QStringLiteral("Buy")));
    ASSERT_NE(contents.selectedItem(), nullptr);
    EXPECT_EQ(contents.selectedItem()->representedObject, type("Deposit"));
    EXPECT_TRUE(contents.enabled);
    EXPECT_TRUE(contents.toolTip.isEmpty());

    // Without a type any of the account's types may be chosen; none is selected.
    deposit->transaction()->setTransactionType(nullptr);
    const QVTEditorPopUpContents untyped = Choice::transactionTypePopUpContents(*deposit);
    EXPECT_EQ(untyped.titles(), expected);
    EXPECT_EQ(untyped.selectedItem(), nullptr);
    EXPECT_TRUE(untyped.enabled);
}

// The type belongs to the line that created the transaction. The two cases differ in the account
// of the other line: a cash account, where Buy is not valid, and a second brokerage, where it
// would be.
TEST_F(TypeChoiceTest, ATypeOfAnotherAccountIsShownAloneAndCannotBeChanged)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    QVTPrimaryAccount *otherBrokerage = account(QStringLiteral("Other Brokerage"), 4);

    // A purchase paid from checking, seen from the checking side.
    QVTLineItem *purchase = trade(brokerage, "Buy", "5", 2);
    // Distribution 2 is a transfer, and the trade's sibling line can then be moved to another
    // account to act as the far side.
    QVTLineItem *paying = purchase->orderedSiblingLineItems().first();
    paying->setAccount(checking);
    ASSERT_EQ(paying->account(), checking);
    // A purchase whose security sits on the other line of two brokerages.
    QVTLineItem *moved = trade(otherBrokerage, "Buy", "3", 2);
    QVTLineItem *receiving = moved->orderedSiblingLineItems().first();
    receiving->setAccount(brokerage);
    // Shows that the account's kind is not enough to decide: this line sits in a brokerage, yet it
    // cannot vary the security amount, so its type must stay fixed.
    ASSERT_FALSE(receiving->canVarySecurityAmount());

    const QString toolTip =
        QStringLiteral("The type for this transaction can only be changed in the account that created it.");
    for (QVTLineItem *line : {paying, receiving}) {
        SCOPED_TRACE(line->account()->name().toStdString());
        EXPECT_FALSE(Choice::transactionTypeMayBeChanged(*line));
        const QVTEditorPopUpContents contents = Choice::transactionTypePopUpContents(*line);
        // Only the current type is listed and selected, so the disabled pop-up still shows what
        // the transaction is.
        EXPECT_EQ(contents.titles(), QStringList{QStringLiteral("Buy")});
        EXPECT_EQ(contents.selectedIndex, 0);
        EXPECT_FALSE(contents.enabled);
        EXPECT_EQ(contents.toolTip, toolTip);

        QVTLineItem *copy = editingCopy(line);
        ASSERT_NE(copy, nullptr);
        Error error;
        // The disabled pop-up is not the only guard. Applying a type to the copy must fail by
        // itself and leave Buy in place.
        EXPECT_FALSE(Choice::applyTransactionType(*copy, type("Sell"), {}, nullptr, &error));
        EXPECT_EQ(error, fieldError(QVTEditorFieldErrorTypeNotChangeable));
        EXPECT_EQ(copy->transaction()->transactionType()->identifier(), QStringLiteral("Buy"));
    }
    // The purchase's own line remains changeable even though its sibling is not, so the rule
    // applies to the line and not to the whole transaction.
    EXPECT_TRUE(Choice::transactionTypeMayBeChanged(*purchase));
}

TEST_F(TypeChoiceTest, ATypeThePopUpWouldNotOfferIsRefused)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTLineItem *original = booked(checking, "Deposit", "100");
    original->transaction()->setCheckNumber(12);
    QVTLineItem *copy = editingCopy(original);
    ASSERT_NE(copy, nullptr);

    const struct
    {
        const char *name;
        QVTTransactionType *chosen;
        QVTEditorFieldErrorCode code;
    } cases[] = {
        {"a security type in a cash account", type("Buy"), QVTEditorFieldErrorTypeNotValid},
        {"no type", nullptr, QVTEditorFieldErrorNoCounterpart},
    };
    // One copy serves both rows because a refusal must leave it untouched. Type, amount and check
    // number are all checked, since an accepted change could alter each of them and a late refusal
    // might leave some changed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        EXPECT_FALSE(Choice::applyTransactionType(*copy, c.chosen, {}, nullptr, &error));
        EXPECT_EQ(error, fieldError(c.code));
        EXPECT_EQ(copy->transaction()->transactionType()->identifier(), QStringLiteral("Deposit"));
        EXPECT_EQ(copy->accountAmount(), D("100"));
        EXPECT_EQ(copy->transaction()->checkNumber(), 12);
    }
}

} // namespace
