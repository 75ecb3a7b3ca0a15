// Clearing the values a transaction type does not allow, on the copy the
// editor changes.
#include "FieldTestSupport.h"

#include "QVTEditorDistributionChoice.h"
#include "QVTEditorFieldFixUp.h"
#include "QVTEditorTransactionTypeChoice.h"

using namespace mirvo;

namespace {

using FixUpTest = FieldTest;

// Whether split lines survive is decided by type and distribution together. Dividend loses them
// for cash and for reinvesting and keeps them for a transfer, while Split keeps them because it
// has no transfer to choose.
TEST_F(FixUpTest, ATransferringTypeKeepsItsSplitLinesOnlyWhenItTransfers)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *fees = category(QStringLiteral("Fees"));
    const struct
    {
        const char *type;
        int distribution;
        bool keeps;
    } cases[] = {
        {"Dividend", QVTSecurityDistributionCash, false},
        {"Dividend", QVTSecurityDistributionReinvest, false},
        {"Dividend", QVTSecurityDistributionTransfer, true},
        {"Buy", QVTSecurityDistributionCash, false},
        {"Sell", QVTSecurityDistributionTransfer, true},
        // Types that cannot transfer keep theirs.
        {"Split", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.distribution));
        QVTLineItem *original = trade(brokerage, c.type, "4", c.distribution);
        // Gives the copy two recognisable split lines, one to Checking and one to Fees. The second
        // has a zero amount, so it adds nothing to the transaction's total.
        original->orderedSiblingLineItems().first()->setAccount(checking);
        addSplitLine(original, fees, "0");
        QVTLineItem *copy = editingCopy(original);
        ASSERT_NE(copy, nullptr);
        // Remembers the line objects themselves. Later they are only compared as pointers and
        // never read, which matters because the fix-up may have deleted them.
        const QList<QVTLineItem *> before = copy->orderedSiblingLineItems();
        ASSERT_EQ(before.size(), 2);

        const QVTEditorFieldFixUpResult result = QVTEditorFieldFixUp::fixUpFields(*copy);
        EXPECT_EQ(result.deletedSplitLines, !c.keeps);
        const QList<QVTLineItem *> after = copy->orderedSiblingLineItems();
        if (c.keeps) {
            for (QVTLineItem *kept : before)
                EXPECT_TRUE(after.contains(kept));
        } else {
            // Looks for the old objects rather than counting lines, since the transaction may hold
            // a new line after the deletion and a count alone could hide that.
            for (QVTLineItem *gone : before)
                EXPECT_FALSE(after.contains(gone));
            // The transaction balances itself with a fresh uncategorised line.
            for (QVTLineItem *fresh : after)
                EXPECT_EQ(fresh->account(), nullptr);
            EXPECT_TRUE(copy->transaction()->isTransactionBalanced());
        }
        // The fix-up was given the copy, so the document's line must still have both split lines
        // in every case.
        EXPECT_EQ(original->orderedSiblingLineItems().size(), 2) << "the document waits for the commit";
    }
}

// Changes the type first and the distribution second, to show which step drops the lines. The sale
// was a transfer and the dividend inherits that, so the type change deletes nothing. Only the
// choice of cash does.
TEST_F(FixUpTest, ChoosingADividendWithoutTransferDropsTheSplitLines)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTLineItem *original = trade(brokerage, "Sell", "-3", QVTSecurityDistributionTransfer);
    QVTLineItem *paid = original->orderedSiblingLineItems().first();
    paid->setAccount(checking);
    QVTLineItem *copy = editingCopy(original);
    ASSERT_NE(copy, nullptr);
    // Has to be looked up in the copy. The line called paid belongs to the document and would
    // never be found among the copy's split lines.
    QVTLineItem *copiedPaid = copy->orderedSiblingLineItems().first();

    QVTEditorTransactionTypeChange change;
    // Applying a type runs the fix-up as part of the change and reports its result inside change.
    ASSERT_TRUE(QVTEditorTransactionTypeChoice::applyTransactionType(*copy, type("Dividend"), {}, &change, nullptr));
    EXPECT_FALSE(change.fixUp.deletedSplitLines) << "still a transfer";
    EXPECT_TRUE(copy->orderedSiblingLineItems().contains(copiedPaid));

    QVTEditorFieldFixUpResult fixUp;
    // Applying a distribution runs the fix-up too, so no separate call is needed to remove the
    // lines.
    ASSERT_TRUE(QVTEditorDistributionChoice::applyDistribution(*copy, QVTSecurityDistributionCash, &fixUp, nullptr));
    EXPECT_TRUE(fixUp.deletedSplitLines);
    EXPECT_FALSE(copy->orderedSiblingLineItems().contains(copiedPaid));
}

// Shares, price and commission are cleared as a group when the type can't take shares in. A
// dividend loses them for cash but keeps them when it reinvests. Interest income loses them even
// for a transfer.
TEST_F(FixUpTest, SharesATypeCannotTakeAreCleared)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    const struct
    {
        const char *type;
        int distribution;
        bool cleared;
    } cases[] = {
        // An income type takes shares in only when reinvesting.
        {"Dividend", QVTSecurityDistributionCash, true},
        {"Interest Income", QVTSecurityDistributionTransfer, true},
        {"Dividend", QVTSecurityDistributionReinvest, false},
        {"Buy", QVTSecurityDistributionCash, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.distribution));
        QVTLineItem *copy = editingCopy(trade(brokerage, c.type, "5", c.distribution));
        ASSERT_NE(copy, nullptr);
        // Confirms that the copy starts with 5 shares. Without this, an empty value after the
        // fix-up could have been empty all along.
        ASSERT_EQ(copy->securityShares(), D("5"));
        const QVTEditorFieldFixUpResult result = QVTEditorFieldFixUp::fixUpFields(*copy);
        EXPECT_EQ(result.clearedSecurityValues, c.cleared);
        if (c.cleared) {
            // Cleared means that the values are absent, not zero.
            EXPECT_EQ(copy->securityShares(), std::nullopt);
            EXPECT_EQ(copy->securityPricePerShare(), std::nullopt);
            EXPECT_EQ(copy->securityCommission(), std::nullopt);
        } else {
            EXPECT_EQ(copy->securityShares(), D("5"));
            // The price of 10 is not set in this test but comes with the booked trade.
            EXPECT_EQ(copy->securityPricePerShare(), D("10"));
        }
    }
}

// An account amount is cleared when neither credit nor debit is open for the new type. Unlike the
// share values it becomes zero and not empty: 100 turns into 0 on the copy, while the document
// keeps 100.
TEST_F(FixUpTest, AnAmountNeitherDirectionTakesIsClearedWhereTheUserSetsIt)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    QVTLineItem *original = booked(brokerage, "Deposit", "100");
    QVTLineItem *copy = editingCopy(original);
    ASSERT_NE(copy, nullptr);

    // A dividend before its security is entered: no amount direction open.
    QVTEditorTransactionTypeChange change;
    ASSERT_TRUE(QVTEditorTransactionTypeChoice::applyTransactionType(*copy, type("Dividend"), {}, &change, nullptr));
    EXPECT_TRUE(change.fixUp.clearedAccountAmount);
    EXPECT_EQ(copy->accountAmount(), D("0"));
    EXPECT_EQ(original->accountAmount(), D("100"));

    // A withdrawal keeps its amount.
    QVTLineItem *withdrawal = editingCopy(booked(brokerage, "Withdrawal", "-8"));
    ASSERT_NE(withdrawal, nullptr);
    EXPECT_FALSE(QVTEditorFieldFixUp::fixUpFields(*withdrawal).changedAnything());
    EXPECT_EQ(withdrawal->accountAmount(), D("-8"));
}

TEST_F(FixUpTest, ATransactionWithoutTypeIsLeftAlone)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTLineItem *line = booked(checking, "Deposit", "60");
    addSplitLine(line, category(QStringLiteral("Salary")), "-10");
    // Removed only after the line is fully built. The count below is taken after this step, so it
    // measures the fix-up alone and not an effect of taking the type away.
    line->transaction()->setTransactionType(nullptr);
    const qsizetype splitLines = line->orderedSiblingLineItems().size();

    // Without a type there is nothing to say which values are allowed, so the amount of 60 and the
    // split lines must all stay.
    EXPECT_FALSE(QVTEditorFieldFixUp::fixUpFields(*line).changedAnything());
    EXPECT_EQ(line->accountAmount(), D("60"));
    EXPECT_EQ(line->orderedSiblingLineItems().size(), splitLines);
}

} // namespace
