// Withdrawal and deposit, shares, and the foreign amount and rate of a line item.
#include "DisplayTestSupport.h"

#include "primary/QVTSecurity.h"

using namespace mirvo;
namespace Display = QVTLineItemFeatureDisplay;

namespace {

// Exercises the display functions that turn a line item's signed amounts, shares and exchange rate
// into editor fields and back. Most tests follow the path of an edit: a typed value goes through a
// validate function, which may rewrite it in place or refuse it, then through the setter, and the
// model is read back. Between them, cashTrade and foreignLeg supply the two hard cases, an amount
// fixed by a security and a line whose two amounts differ by a rate. Each test starts from a fresh
// Checking account and Food category.
class DisplayAmountsTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        food = categoryNamed(QStringLiteral("Food"));
    }

    // A security trade of 10 shares at 5.00 paid in cash: the account amount
    // is fixed to the security amount, -50.00.
    QVTLineItem *cashTrade()
    {
        QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4, usd);
        QVTSecurity *fund = package->insertNewSecurity(QStringLiteral("Index Fund"), QStringLiteral("IDXF"), usd, nullptr);
        QVTLineItem *trade = brokerage->insertNewTransaction(dayAt(2024, 2, 1));
        // The four values are set within one editing session, and the trade is handed out with
        // that session closed. 10 shares at 5.00 make 50.00, which leaves the account as -50.00.
        trade->transaction()->beginEditing();
        trade->setSecurity(fund);
        trade->setSecurityShares(D("10"));
        trade->setSecurityPricePerShare(D("5.00"));
        trade->setSecurityDistribution(1);
        trade->transaction()->endEditing();
        return trade;
    }

    // A EUR transaction from the EUR account "Giro" whose other leg, in the
    // USD account "Dollars", has the two amounts (the rate follows).
    QVTLineItem *foreignLeg(const char *transactionAmount, const char *accountAmount)
    {
        // The counter is raised here and only read for the second account below, so one call
        // yields "Giro 1" and "Dollars 1" and the next "Giro 2" and "Dollars 2". A test can thus
        // ask for several legs without repeating an account name.
        QVTLineItem *main = account(QStringLiteral("Giro %1").arg(++m_accounts), 0, eur)->insertNewTransaction(dayAt(2024, 3, 1));
        QVTLineItem *leg = otherLineItem(main);
        leg->setAccount(account(QStringLiteral("Dollars %1").arg(m_accounts), 0, usd));
        // The empty middle argument is the rate, which is then derived: -50 / -40 = 1.25. EXPECT
        // is used because ASSERT returns without a value and would not compile in a function that
        // returns a pointer.
        EXPECT_TRUE(leg->setTransactionAmount(D(transactionAmount), std::nullopt, D(accountAmount)));
        return leg;
    }

    // The three values that depend on each other, compared in one go. A setter that gets one right
    // but disturbs another still fails the test.
    struct Triple
    {
        Decimal transactionAmount;
        OptionalDecimal rate;
        Decimal accountAmount;
        bool operator==(const Triple &) const = default;
    };
    // The values are copied out, so a triple taken before an edit can be compared with one taken
    // after it.
    static Triple tripleOf(const QVTLineItem *lineItem)
    {
        return {lineItem->transactionAmount(), lineItem->exchangeRate(), lineItem->accountAmount()};
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;

private:
    int m_accounts = 0;
};

TEST_F(DisplayAmountsTest, TheSignedAmountShowsInOneColumn)
{
    struct Case {
        const char *accountAmount;
        OptionalDecimal debit, credit;
    };
    // The sign picks the column and is dropped there: -25.00 is a debit of 25.00. Zero belongs to
    // neither side and leaves both empty instead of showing 0.
    const Case cases[] = {
        {"0", std::nullopt, std::nullopt},
        {"-25.00", D("25.00"), std::nullopt},
        {"25.00", std::nullopt, D("25.00")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.accountAmount);
        const QVTLineItem *line = transactionOf(checking, c.accountAmount, {});
        EXPECT_EQ(Display::accountDebitAmount(*line), c.debit);
        EXPECT_EQ(Display::accountCreditAmount(*line), c.credit);
    }
}

TEST_F(DisplayAmountsTest, TypedWithdrawalsAndDepositsAreStoredSigned)
{
    struct Case {
        const char *name;
        bool withdrawal;
        OptionalDecimal typed;
        OptionalDecimal validated; // what stays in the field
        const char *stored;        // the account amount after setting it
        OptionalDecimal debit, credit;
    };
    // A withdrawal is stored negated and a deposit as it is, so a typed minus sign moves the
    // amount to the other column. 12.345 is rounded to 12.35 by validation and stored as -12.35.
    // An emptied field is validated to 0, which is stored as 0 and then shows in neither column.
    const Case cases[] = {
        {"withdrawal", true, D("40"), D("40"), "-40", D("40"), std::nullopt},
        {"negative withdrawal is a deposit", true, D("-40"), D("-40"), "40", std::nullopt, D("40")},
        {"emptied withdrawal", true, std::nullopt, D("0"), "0", std::nullopt, std::nullopt},
        {"withdrawal in cents", true, D("12.345"), D("12.35"), "-12.35", D("12.35"), std::nullopt},
        {"deposit", false, D("25"), D("25"), "25", std::nullopt, D("25")},
        {"negative deposit is a withdrawal", false, D("-25"), D("-25"), "-25", D("25"), std::nullopt},
        {"emptied deposit", false, std::nullopt, D("0"), "0", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new line for each case, starting at -10. Emptying the field is then a real change from
        // -10 to 0, and no case inherits the amount of the one before.
        QVTLineItem *line = transactionOf(checking, "-10", {{food, "10"}});
        OptionalDecimal value = c.typed;
        Error error;
        const bool accepted = c.withdrawal ? Display::validateAccountDebitAmount(*line, &value, &error)
                                           : Display::validateAccountCreditAmount(*line, &value, &error);
        ASSERT_TRUE(accepted) << error.code();
        EXPECT_EQ(value, c.validated);
        EXPECT_EQ(line->accountAmount(), D("-10")) << "validating changes nothing";

        // The setter receives the validated value, not the typed one, as 12.35 in the case of
        // cents shows.
        if (c.withdrawal)
            Display::setAccountDebitAmount(*line, value);
        else
            Display::setAccountCreditAmount(*line, value);
        EXPECT_EQ(line->accountAmount(), D(c.stored));
        EXPECT_EQ(Display::accountDebitAmount(*line), c.debit);
        EXPECT_EQ(Display::accountCreditAmount(*line), c.credit);
        // Each edit has to reach both legs: a withdrawal of 40 leaves -40 here and 40 in Food.
        EXPECT_EQ(otherLineItem(line)->accountAmount(), D(c.stored).negated()) << "the category leg balances";
    }
}

TEST_F(DisplayAmountsTest, AnAmountTheSecurityFixesIsRefusedAndLeftAsTyped)
{
    QVTLineItem *trade = cashTrade();
    ASSERT_EQ(trade->accountAmount(), D("-50"));

    // A withdrawal of 10 would mean -10 against the fixed -50. The deposit of 50 further down has
    // the right size but the wrong sign, +50, and is refused too.
    OptionalDecimal withdrawal = D("10");
    Error error;
    EXPECT_FALSE(Display::validateAccountDebitAmount(*trade, &withdrawal, &error));
    EXPECT_EQ(withdrawal, D("10"));
    EXPECT_EQ(error, internalError(QVTInternalErrorAccountAmountInconsistent));
    OptionalDecimal deposit = D("50");
    EXPECT_FALSE(Display::validateAccountCreditAmount(*trade, &deposit, &error));
    EXPECT_EQ(deposit, D("50"));

    // 50 withdrawn is -50, exactly what the security demands, so a fixed amount may still be
    // confirmed. The null error pointer shows that a caller need not ask for the reason.
    OptionalDecimal theFixedAmount = D("50");
    EXPECT_TRUE(Display::validateAccountDebitAmount(*trade, &theFixedAmount, nullptr));
    EXPECT_EQ(theFixedAmount, D("50"));

    // The amount setters leave the check to the model, which reports and keeps the amount.
    AssertionRecorder recorder;
    // The recorder has to be in place before this call, since it collects the failure that the
    // refused amount raises. One refused set counts as one failure.
    Display::setAccountDebitAmount(*trade, D("10"));
    EXPECT_EQ(trade->accountAmount(), D("-50"));
    EXPECT_EQ(recorder.failures.size(), 1);
}

TEST_F(DisplayAmountsTest, SharesShowInAndOutAndAreStoredSigned)
{
    // No shares have been set on this trade yet, so both columns start out empty.
    QVTLineItem *trade = account(QStringLiteral("Brokerage"), 4, usd)->insertNewTransaction(dayAt(2024, 2, 1));
    EXPECT_EQ(Display::securitySharesIn(*trade), std::nullopt);
    EXPECT_EQ(Display::securitySharesOut(*trade), std::nullopt);

    struct Step {
        bool out;
        OptionalDecimal typed;
        OptionalDecimal stored, in, shownOut;
    };
    // The steps run in order on one trade, each replacing the shares of the last. Shares out are
    // stored negated: 10 becomes -10, and -3 becomes 3 and shows as shares in. Zero is stored but
    // shown in neither column, while an empty value is stored as empty and not as 0.
    const Step steps[] = {
        {true, D("10"), D("-10"), std::nullopt, D("10")},
        {false, D("4"), D("4"), D("4"), std::nullopt},
        {true, D("-3"), D("3"), D("3"), std::nullopt},
        {false, D("0"), D("0"), std::nullopt, std::nullopt},
        {true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.typed ? step.typed->toString().toStdString() : "nil");
        if (step.out)
            Display::setSecuritySharesOut(*trade, step.typed);
        else
            Display::setSecuritySharesIn(*trade, step.typed);
        EXPECT_EQ(trade->securityShares(), step.stored);
        EXPECT_EQ(Display::securitySharesIn(*trade), step.in);
        EXPECT_EQ(Display::securitySharesOut(*trade), step.shownOut);
    }
}

TEST_F(DisplayAmountsTest, AForeignAmountKeepsTheAccountAmountAndMovesTheRate)
{
    QVTLineItem *leg = foreignLeg("-40", "-50");
    ASSERT_EQ(leg->exchangeRate(), D("1.25"));
    EXPECT_EQ(Display::transactionExchangeAmount(*leg), D("-40"));
    EXPECT_EQ(Display::accountExchangeRate(*leg), D("1.25"));

    // Typed without a sign, 30 takes the minus of the account amount -50.
    OptionalDecimal typed = D("30");
    ASSERT_TRUE(Display::validateTransactionExchangeAmount(*leg, &typed, nullptr));
    EXPECT_EQ(typed, D("-30")) << "the account amount's sign";
    // Validation rewrote only the typed value; the line keeps -40 until the setter runs.
    EXPECT_EQ(leg->transactionAmount(), D("-40"));
    Display::setTransactionExchangeAmount(*leg, typed);
    // The account amount stays at -50, so the rate has to become 50 / 30. That has no finite
    // decimal form, so the expected rate is written as the same division instead of a rounded
    // literal.
    EXPECT_EQ(tripleOf(leg), (Triple{D("-30"), D("50") / D("30"), D("-50")}));

    // Emptied, the field comes back with the stored amount.
    OptionalDecimal emptied;
    ASSERT_TRUE(Display::validateTransactionExchangeAmount(*leg, &emptied, nullptr));
    EXPECT_EQ(emptied, D("-30"));
}

TEST_F(DisplayAmountsTest, AtAZeroAccountAmountTheRateStaysAndTheAccountAmountFollows)
{
    QVTLineItem *leg = foreignLeg("-40", "-50");
    // This time the rate is given and the account amount is left to follow: 0 * 1.25 = 0. The line
    // reaches zero without losing its rate.
    ASSERT_TRUE(leg->setTransactionAmount(D("0"), D("1.25"), std::nullopt));
    ASSERT_TRUE(leg->accountAmount().isZero());

    // With nothing in the account to hold on to, the amount is multiplied by the kept rate: 30
    // gives 37.5 and -8 gives -10.
    for (const char *typed : {"30", "-8"}) {
        SCOPED_TRACE(typed);
        OptionalDecimal value = D(typed);
        ASSERT_TRUE(Display::validateTransactionExchangeAmount(*leg, &value, nullptr));
        EXPECT_EQ(value, D(typed)) << "no sign to take";
        Display::setTransactionExchangeAmount(*leg, value);
        EXPECT_EQ(tripleOf(leg), (Triple{D(typed), D("1.25"), D(typed) * D("1.25")}));
        // Back to zero for the next pass. Left at 37.5, the account amount would lend its plus
        // sign to the typed -8 and the rate would move instead.
        ASSERT_TRUE(leg->setTransactionAmount(D("0"), D("1.25"), std::nullopt));
    }
}

TEST_F(DisplayAmountsTest, AForeignAmountOnALineAtRateOneMovesBothAmounts)
{
    // The EUR line of a EUR transaction: its rate is fixed at 1.
    QVTLineItem *leg = foreignLeg("-40", "-50");
    // The leg's -40 EUR is balanced by 40 EUR on this line, in an account of the transaction's own
    // currency.
    QVTLineItem *main = otherLineItem(leg);
    ASSERT_EQ(main->accountAmount(), D("40"));
    ASSERT_FALSE(main->canVaryExchangeRate());

    // The sign still comes from the account amount, so -25 becomes 25. The rate cannot absorb the
    // change, so the account amount goes from 40 to 25 along with it.
    OptionalDecimal typed = D("-25");
    ASSERT_TRUE(Display::validateTransactionExchangeAmount(*main, &typed, nullptr));
    EXPECT_EQ(typed, D("25"));
    Display::setTransactionExchangeAmount(*main, typed);
    EXPECT_EQ(tripleOf(main), (Triple{D("25"), D("1"), D("25")}));
}

TEST_F(DisplayAmountsTest, ARateKeepsTheAccountAmountAndIsWorkedOutFromTheRoundedAmount)
{
    QVTLineItem *leg = foreignLeg("-40", "-50");
    struct Case {
        const char *typed;
        Decimal validated;
        Decimal transactionAmount;
    };
    // The new foreign amount is the account amount divided by the rate, rounded to cents. 50 / 1.6
    // = 31.25 is exact and 1.6 stands. 50 / 1.3 = 38.4615... becomes 38.46, and the rate is taken
    // again as 50 / 38.46, slightly above 1.3, so that the three values agree.
    const Case cases[] = {
        {"1.6", D("1.6"), D("-31.25")},
        {"1.3", D("50") / D("38.46"), D("-38.46")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        OptionalDecimal rate = D(c.typed);
        ASSERT_TRUE(Display::validateAccountExchangeRate(*leg, &rate, nullptr));
        EXPECT_EQ(rate, c.validated);
        // The setter gets the rate as typed, so it has to do the same rounding as the validation.
        // The account amount remains -50, which lets the next case reuse this leg.
        Display::setAccountExchangeRate(*leg, D(c.typed));
        EXPECT_EQ(tripleOf(leg), (Triple{c.transactionAmount, c.validated, D("-50")}));
    }
}

TEST_F(DisplayAmountsTest, RefusedRatesAndForeignAmountsChangeNothing)
{
    QVTLineItem *leg = foreignLeg("-40", "-50");
    QVTLineItem *main = otherLineItem(leg);
    struct Case {
        const char *name;
        QVTLineItem *lineItem;
        bool rateField;
        const char *typed;
        int code;
    };
    // A rate must be above zero, and it must be 1 on the EUR line of the EUR transaction. A
    // foreign amount of 0 is refused because no rate turns it into -50.00.
    const Case cases[] = {
        {"rate zero", leg, true, "0", QVTInternalErrorExchangeRateNotPositive},
        {"negative rate", leg, true, "-1.5", QVTInternalErrorExchangeRateNotPositive},
        {"rate not 1 where it is fixed", main, true, "2", QVTInternalErrorExchangeRateNotOne},
        {"zero foreign amount against -50.00", leg, false, "0", QVTInternalErrorAmountSigns},
    };
    // One recorder spans all cases, ahead of the first setter call.
    AssertionRecorder recorder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before validation, so a change by either the validate function or the setter is
        // caught.
        const Triple before = tripleOf(c.lineItem);
        OptionalDecimal value = D(c.typed);
        Error error;
        const bool accepted = c.rateField ? Display::validateAccountExchangeRate(*c.lineItem, &value, &error)
                                          : Display::validateTransactionExchangeAmount(*c.lineItem, &value, &error);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(error, internalError(c.code));
        EXPECT_EQ(value, D(c.typed));

        // The setters check first and leave the line item alone.
        if (c.rateField)
            Display::setAccountExchangeRate(*c.lineItem, D(c.typed));
        else
            Display::setTransactionExchangeAmount(*c.lineItem, D(c.typed));
        EXPECT_EQ(tripleOf(c.lineItem), before);
    }
    // Unlike the amount setters on a trade with a fixed amount, these setters give up before the
    // model reports a failure.
    EXPECT_TRUE(recorder.failures.isEmpty()) << recorder.failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
