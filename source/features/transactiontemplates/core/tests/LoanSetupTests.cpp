// The loan setup sheet's rules on a real document on disk: the remaining
// principal, the payoff preview, the percentage fields, the term, the rate
// adjustment, and what OK and Cancel leave in the document.
#include "LoanTestSupport.h"

#include "QVTLoanSetup.h"

#include "primary/QVTLineItem.h"

#include <gtest/gtest.h>

using mirvo::Decimal;
using mirvo::Error;

namespace {

// Gives each test a loan sheet over a saved document. The sheet's today is fixed at 20 May 2025,
// so results don't depend on the day the tests run.
class LoanSetupTest : public LoanTest
{
protected:
    // A failed ASSERT leaves only this function, not the test that called it; the test is still
    // marked as failed.
    void saveDocument()
    {
        Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    // Uses EXPECT because ASSERT needs a function returning void. A sheet comes back even when
    // editing could not begin, with the failure recorded.
    std::unique_ptr<QVTLoanSetup> editing(QVTLoanDetails *loan)
    {
        saveDocument();
        auto setup = std::make_unique<QVTLoanSetup>(package.get());
        setup->setToday(local(2025, 5, 20));
        Error error;
        EXPECT_TRUE(setup->beginEditingLoan(loan, &error)) << error.localizedDescription().toStdString();
        return setup;
    }

    std::unique_ptr<QVTLoanSetup> newLoan()
    {
        saveDocument();
        auto setup = std::make_unique<QVTLoanSetup>(package.get());
        setup->setToday(local(2025, 5, 20));
        Error error;
        EXPECT_TRUE(setup->beginNewLoanForAccount(mortgage, &error)) << error.localizedDescription().toStdString();
        return setup;
    }
};

TEST_F(LoanSetupTest, TheBalanceOwedReadsPositiveAndThePreviewRunsToZero)
{
    owe("-100000.00");
    auto setup = editing(terms());
    EXPECT_EQ(setup->remainingPrinciple(), D("100000.00"));
    EXPECT_EQ(setup->nextInterestPaymentAmount(), D("500.00"));
    EXPECT_EQ(setup->nextPrincipalPaymentAmount(), D("99.55"));
    const QVTLoanPaymentInfos &rows = setup->paymentInfos();
    // The exact level payment over 360 months is about 599.5505, so paying 599.55 falls slightly
    // short and may need a small payment after the 360th. Hence at least 360 and not exactly.
    ASSERT_GE(rows.size(), 360);
    EXPECT_EQ(rows.first().remainingBalance, D("99900.45"));
    EXPECT_EQ(rows.last().remainingBalance, D("0"));
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].paymentNumber, quint64(i + 1));
}

TEST_F(LoanSetupTest, ARateStoredAsAPercentageGivesTheSamePreview)
{
    owe("-100000.00");
    auto fraction = editing(terms("0.06"));
    // A copy, because the sheet that owns the rows is dropped before the comparison.
    const QVTLoanPaymentInfos expected = fraction->paymentInfos();
    // The sheet goes before its loan is deleted, and the loan goes before terms makes another for
    // the same mortgage.
    fraction.reset();
    loans().deleteLoan(QVTLoanDetails::loanForAccount(mortgage), nullptr);
    auto percent = editing(terms("6"));
    EXPECT_EQ(percent->paymentInfos(), expected);
    EXPECT_EQ(percent->interestRateText(), QStringLiteral("6")); // not 600
}

TEST_F(LoanSetupTest, PercentFieldsStoreFractionsAndRefuseOutOfRange)
{
    owe("-100000.00");
    auto setup = editing(terms());
    // Typed numbers are percentages and the stored rate is a hundredth of them: 7.25 becomes
    // 0.0725, and 1 becomes 0.01, not a rate of one. Zero is accepted; 99.99 is the highest value
    // tried.
    const struct { const char *typed; const char *stored; } accepted[] = {
        {"6", "0.06"}, {"1", "0.01"}, {"0.5", "0.005"}, {"0", "0"}, {"7.25%", "0.0725"}, {"99.99", "0.9999"}};
    for (const auto &c : accepted) {
        Error error;
        EXPECT_TRUE(setup->setInterestRateText(QString::fromLatin1(c.typed), &error)) << c.typed;
        EXPECT_EQ(setup->scratchPadLoanDetails()->interestRate(), D(c.stored)) << c.typed;
        EXPECT_EQ(setup->interestRateText(), QString::fromLatin1(c.typed).remove(QLatin1Char('%'))) << c.typed;
        EXPECT_TRUE(setup->refusedFields().isEmpty());
    }
    // The last accepted entry was 99.99, so each refusal has to leave 0.9999 in place. 100 itself
    // is out of range, and a decimal comma is refused.
    for (const char *typed : {"-1", "100", "250", "six", "6,5"}) {
        Error error;
        EXPECT_FALSE(setup->setInterestRateText(QString::fromLatin1(typed), &error)) << typed;
        EXPECT_EQ(error.domain(), QString::fromLatin1(QVTLoanSetupErrorDomain));
        EXPECT_EQ(setup->scratchPadLoanDetails()->interestRate(), D("0.9999")) << "unchanged by " << typed;
        // Repeated refusals of one field list it once.
        EXPECT_EQ(setup->refusedFields(), QStringList{QStringLiteral("rate")});
    }
}

TEST_F(LoanSetupTest, TheTermIsAWholeNumberFromOneAndARefusalKeepsTheSheet)
{
    owe("-100000.00");
    QVTLoanDetails *loan = terms();
    loan->setTotalNumberOfPayments(360);
    auto setup = editing(loan);
    for (const char *typed : {"0", "-3", "12.5", "many"}) {
        Error error;
        EXPECT_FALSE(setup->setTotalNumberOfPaymentsText(QString::fromLatin1(typed), &error)) << typed;
        EXPECT_EQ(setup->scratchPadLoanDetails()->totalNumberOfPayments(), 360);
    }
    // A valid change made beside the refused term. It shows that one refused field holds back the
    // whole sheet, not just its own value.
    setup->setLenderName(QStringLiteral("Other Bank"));
    Error error;
    EXPECT_EQ(setup->applyChanges(&error), nullptr);
    EXPECT_EQ(error.code(), QVTLoanSetupFieldRefused);
    EXPECT_EQ(loan->lenderName(), QStringLiteral("First Bank")); // nothing applied

    // An accepted entry lifts the refusal of that field, so applyChanges succeeds. It answers the
    // very loan that was being edited, and the later entry, 240, is the one applied.
    EXPECT_TRUE(setup->setTotalNumberOfPaymentsText(QStringLiteral("1"), &error));
    EXPECT_TRUE(setup->setTotalNumberOfPaymentsText(QStringLiteral("240"), &error));
    EXPECT_EQ(setup->applyChanges(&error), loan);
    EXPECT_EQ(loan->totalNumberOfPayments(), 240);
    EXPECT_EQ(loan->lenderName(), QStringLiteral("Other Bank"));
}

TEST_F(LoanSetupTest, ALongerPrincipalLineIsExtraPrincipal)
{
    owe("-100000.00");
    QVTLoanDetails *loan = terms();
    // The calculated split puts 99.55 toward principal, so a principal line of 149.55 holds 50.00
    // extra.
    paymentSchedule(loan, "-749.55", "149.55", "500.00", nullptr);
    auto setup = editing(loan);
    EXPECT_EQ(setup->additionalPrincipalAmount(), D("50.00"));

    // A principal line below the split leaves the extra principal alone.
    loans().deleteLoan(QVTLoanDetails::loanForAccount(mortgage), nullptr);
    QVTLoanDetails *smaller = terms();
    // 90.00 is less than the calculated 99.55. The answer is no amount at all, neither zero nor a
    // negative one.
    paymentSchedule(smaller, "-590.00", "90.00", "500.00", nullptr);
    auto other = editing(smaller);
    EXPECT_EQ(other->additionalPrincipalAmount(), std::nullopt);
}

TEST_F(LoanSetupTest, TheRateAdjustmentProposesTheRateThroughTheRateRuleOrOnePercent)
{
    owe("-100000.00");
    // Stored as 6, the rate is proposed as the fraction 0.06.
    QVTLoanDetails *loan = terms("6");
    auto setup = editing(loan);
    setup->showVariableRateAdjustment();
    EXPECT_EQ(setup->variableRateInterestRate(), D("0.06"));
    EXPECT_EQ(setup->variableRateMinimumPayment(), D("599.55"));
    Error error;
    ASSERT_TRUE(setup->setVariableRateInterestRateText(QStringLiteral("4.5"), &error));
    // The refused 120 leaves the 4.5 entered before it, so the commit writes 0.045.
    EXPECT_FALSE(setup->setVariableRateInterestRateText(QStringLiteral("120"), &error));
    setup->commitVariableRate();
    EXPECT_EQ(setup->scratchPadLoanDetails()->interestRate(), D("0.045"));

    loans().deleteLoan(QVTLoanDetails::loanForAccount(mortgage), nullptr);
    QVTLoanDetails *rateless = terms();
    // With no rate to start from, the proposal is one percent: 0.01 as a value and 1 as text.
    rateless->setInterestRate(std::nullopt);
    auto fresh = editing(rateless);
    fresh->showVariableRateAdjustment();
    EXPECT_EQ(fresh->variableRateInterestRate(), D("0.01"));
    EXPECT_EQ(fresh->variableRateInterestRateText(), QStringLiteral("1"));
}

TEST_F(LoanSetupTest, ANewLoansBalanceReachesTheDocumentsOpeningLine)
{
    owe("-10.00");
    auto setup = newLoan();
    EXPECT_TRUE(setup->makingNewLoan());
    // The account holds -10.00; the sheet shows what is owed as a positive number.
    EXPECT_EQ(setup->remainingPrinciple(), D("10.00"));
    Error error;
    ASSERT_TRUE(setup->setRemainingPrincipleText(QStringLiteral("25000"), &error));
    EXPECT_EQ(setup->remainingPrinciple(), D("25000"));
    ASSERT_TRUE(setup->setInterestRateText(QStringLiteral("6"), &error));
    ASSERT_TRUE(setup->setMinimumPaymentText(QStringLiteral("599.55"), &error));
    ASSERT_TRUE(setup->setInterestCategory(interest, &error));
    ASSERT_TRUE(setup->setPayingAccount(checking, &error));
    setup->setLenderName(QStringLiteral("First Bank"));
    setup->refreshPayoffSchedule();
    // 25000 x 0.06 / 12 = 125.00, so the balance typed in the sheet is used, not the document's
    // 10.00.
    EXPECT_EQ(setup->nextInterestPaymentAmount(), D("125.00"));

    Error calculation;
    QVTLoanDetails *loan = setup->applyChanges(&error, &calculation);
    ASSERT_NE(loan, nullptr) << error.localizedDescription().toStdString();
    EXPECT_TRUE(calculation.isNull());
    saveDocument();
    EXPECT_EQ(QVTLoanDetails::loanForAccount(mortgage), loan);
    EXPECT_EQ(loan->interestRate(), D("0.06"));
    // Still one line: the opening line's amount was changed, with the sign turned back, and no
    // second line was added.
    ASSERT_EQ(mortgage->orderedLineItems().size(), 1);
    EXPECT_EQ(mortgage->orderedLineItems().first()->accountAmount(), D("-25000"));
    ASSERT_NE(loan->transactionTemplate(), nullptr);
    // The payment of 599.55 less 125.00 interest leaves 474.55 for principal.
    EXPECT_EQ(amounts(loan->transactionTemplate()), (Amounts{D("474.55"), D("125.00")}));
}

TEST_F(LoanSetupTest, CancellingLeavesTheDocumentAsItWas)
{
    owe("-10.00");
    {
        // The sheet lives only inside this block and applyChanges is never called, which is what
        // cancelling amounts to.
        auto setup = newLoan();
        Error error;
        ASSERT_TRUE(setup->setRemainingPrincipleText(QStringLiteral("25000"), &error));
        ASSERT_TRUE(setup->setPayingAccount(checking, &error));
    } // dropped with its scratch pad
    EXPECT_EQ(QVTLoanDetails::loanForAccount(mortgage), nullptr);
    EXPECT_EQ(mortgage->orderedLineItems().first()->accountAmount(), D("-10.00"));
}

TEST_F(LoanSetupTest, OnlyLiabilityAndLoanAccountsAndRealPayersAreTaken)
{
    owe("-100000.00");
    saveDocument();
    QVTLoanSetup refused(package.get());
    Error error;
    EXPECT_FALSE(refused.beginNewLoanForAccount(checking, &error));
    EXPECT_TRUE(bool(error));

    auto setup = editing(terms());
    Error payer;
    EXPECT_FALSE(setup->setPayingAccount(mortgage, &payer)); // a loan does not pay itself
    EXPECT_EQ(setup->refusedFields(), QStringList{QStringLiteral("payFrom")});
    EXPECT_FALSE(setup->setPaymentInterval(6, &payer));
    // Both refusals stand together. The list is not in the order of refusal: the payer was refused
    // first but comes second.
    EXPECT_EQ(setup->refusedFields(), (QStringList{QStringLiteral("interval"), QStringLiteral("payFrom")}));
}

TEST_F(LoanSetupTest, APaymentTooSmallShowsNoSplitAndTheError)
{
    owe("-100000.00");
    // A month's interest is 500.00, so a payment of 400.00 would never bring the balance down and
    // no schedule can be worked out.
    auto setup = editing(terms("0.06", "400.00"));
    const Error error = setup->refreshPayoffSchedule();
    EXPECT_EQ(error.domain(), QStringLiteral("QVTLoanCalculationError"));
    EXPECT_EQ(setup->nextInterestPaymentAmount(), D("0"));
    EXPECT_EQ(setup->nextPrincipalPaymentAmount(), D("0"));
    EXPECT_TRUE(setup->paymentInfos().isEmpty());
}

} // namespace
