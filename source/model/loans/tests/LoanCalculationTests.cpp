/*
 * Checks the loan arithmetic, the fixed-rate and revolving calculators, and the choice of
 * calculator for an account. Amounts are written as decimal text and compared exactly, so a
 * rounding change of one cent fails a test. Schedules are checked in two steps: the first row
 * against figures worked out by hand, then the whole list by running the balance down to zero.
 * Most calculators here have no currency; the account test at the end uses ledger records and a
 * real one, because the terms lookup and the error text depend on them.
 */
#include "QVTLoanArithmetic.h"
#include "QVTLoanInfo.h"
#include "QVTPrimaryAccountLoanInfo.h"
#include "QVTRevolvingCreditInfo.h"

#include "LedgerTestSupport.h"

#include "base/QVTFNumberFormatter.h"
#include "store/ManagedObjectContext.h"

using mirvo::Decimal;
using mirvo::Error;

namespace {

// The null default currency keeps these tests independent of any ledger data; amounts then come
// out with two decimals, as the expected rows show.
QVTLoanInfo fixedLoan(int interval, const char *compounding, const char *minimumPayment,
                      const QVTCurrency *currency = nullptr)
{
    QVTLoanInfo info(currency, interval);
    info.setCompoundingPeriodsPerYear(D(compounding));
    info.setMinPaymentAmount(D(minimumPayment));
    return info;
}

void expectRow(const QVTLoanPaymentInfo &row, std::uint64_t number, const char *interest, const char *principal,
               const char *remaining)
{
    // These checks are non-fatal, so one wrong row reports all its differing columns together.
    EXPECT_EQ(row.paymentNumber, number);
    EXPECT_EQ(row.interestPayment, D(interest)) << row.interestPayment.toString().toStdString();
    EXPECT_EQ(row.principlePayment, D(principal)) << row.principlePayment.toString().toStdString();
    EXPECT_EQ(row.remainingBalance, D(remaining)) << row.remainingBalance.toString().toStdString();
}

// Each row repays its principal, the balances run down to exactly zero, and
// the last row takes only what was left.
void expectSchedulePaysOff(const QVTLoanPaymentInfos &rows, const Decimal &balance)
{
    // A fatal assertion leaves just this helper: it keeps last() off an empty list, but the
    // calling test carries on.
    ASSERT_FALSE(rows.isEmpty());
    Decimal left = balance;
    for (const QVTLoanPaymentInfo &row : rows) {
        left = left - row.principlePayment;
        EXPECT_EQ(row.remainingBalance, left) << "row " << row.paymentNumber;
    }
    EXPECT_TRUE(rows.last().remainingBalance.isZero());
}

} // namespace

TEST(LoanArithmetic, PaymentIntervalsCountPaymentsAndHaveNames)
{
    // The last two cases, 7 and -1, lie outside the known intervals: they count as monthly but
    // have no name.
    const struct {
        int type;
        int perYear;
        const char *name;
    } cases[] = {{0, 12, "month"}, {1, 24, "2x month"}, {2, 26, "2 weeks"}, {3, 4, "quarter"},
                 {4, 1, "year"},   {5, 52, "week"},     {7, 12, ""},        {-1, 12, ""}};
    for (const auto &c : cases) {
        EXPECT_EQ(QVTRevolvingCreditInfo::numberOfPaymentsPerYearForIntervalType(c.type), Decimal(c.perYear)) << c.type;
        EXPECT_EQ(QVTRevolvingCreditInfo::displayNameForPaymentIntervalType(c.type), QString::fromLatin1(c.name))
            << c.type;
        // The fixed-rate calculator must agree with the revolving one on the same interval
        // numbers.
        EXPECT_EQ(QVTLoanInfo(nullptr, c.type).numberOfPaymentsPerYear(), Decimal(c.perYear)) << c.type;
    }
}

TEST(LoanArithmetic, DecimalRootsAreExactWhereTheRootIsShortAndPreciseElsewhere)
{
    // 1.005 is the monthly growth at 6 % a year, so a stray final digit in its root would leak
    // into the periodic rate. The root of 2 never ends and is checked to 34 significant digits.
    EXPECT_EQ(qvtDecimalRoot(D("1.005").power(12), 12), D("1.005"));
    EXPECT_EQ(qvtDecimalRoot(D("1.0609"), 2), D("1.03"));
    EXPECT_EQ(qvtDecimalRoot(D("2"), 2), D("1.414213562373095048801688724209698"));
    EXPECT_EQ(qvtDecimalRoot(D("27"), 3), D("3"));
    EXPECT_EQ(qvtDecimalRoot(D("7"), 1), D("7"));
    // Zero has a zero root, while an even root of a negative number and a zeroth root give NaN
    // instead of failing.
    EXPECT_TRUE(qvtDecimalRoot(Decimal(), 12).isZero());
    EXPECT_TRUE(qvtDecimalRoot(D("-4"), 2).isNaN());
    EXPECT_TRUE(qvtDecimalRoot(D("4"), 0).isNaN());
}

TEST(LoanArithmetic, PercentagesBecomeFractionsAndOneIsOnePercent)
{
    // Values below 1 stay as they are and larger ones are scaled down until they are fractions: 6
    // loses one factor of 100, 600 loses two. The boundary value 1 counts as a percentage.
    const struct {
        const char *stored;
        const char *fraction;
    } cases[] = {{"0.06", "0.06"}, {"6", "0.06"}, {"600", "0.06"}, {"1", "0.01"}, {"12.5", "0.125"}, {"0", "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(qvtLoanRateAsFraction(D(c.stored)), D(c.fraction)) << c.stored;
    // A missing rate stays missing and does not turn into 0, which would mean an interest-free
    // loan.
    EXPECT_FALSE(qvtLoanRateAsFraction(std::nullopt).has_value());

    // A loan whose terms say 1 pays one per cent a year, not one hundred.
    const QVTLoanInfo loan = fixedLoan(0, "12", "200");
    const QVTLoanPaymentInfos rows = loan.paymentInfosForBalance(D("12000.00"), std::nullopt,
                                                                 *qvtLoanRateAsFraction(D("1")), nullptr);
    ASSERT_FALSE(rows.isEmpty());
    // 12000.00 × 0.01 / 12 = 10.00; reading the 1 as one hundred per cent would give 1000.00.
    EXPECT_EQ(rows.first().interestPayment, D("10.00"));
}

TEST(FixedRateLoan, MonthlyMortgageLevelPaymentAndSchedule)
{
    // Monthly compounding makes the periodic rate 0.06 / 12 = 0.005. The first month's interest is
    // 100000.00 × 0.005 = 500.00, which leaves 599.55 - 500.00 = 99.55 for principal.
    const QVTLoanInfo loan = fixedLoan(0, "12", "599.55");
    EXPECT_EQ(loan.periodicCompoundingRateForInterestRate(D("0.06")), D("0.005"));
    EXPECT_EQ(loan.calculateMinimumPaymentForPrincipal(D("100000.00"), D("0.06"), 360), D("599.55"));

    Error error;
    const QVTLoanPaymentInfos rows = loan.paymentInfosForBalance(D("100000.00"), D("599.55"), D("0.06"), &error);
    EXPECT_TRUE(error.isNull());
    expectRow(rows.first(), 1, "500.00", "99.55", "99900.45");
    expectSchedulePaysOff(rows, D("100000.00"));
    // The payment rounded to cents repays within the term, give or take a last, smaller row.
    EXPECT_GE(rows.size(), 359);
    EXPECT_LE(rows.size(), 361);
    EXPECT_LT(rows.last().interestPayment + rows.last().principlePayment, D("599.55"));
    // The minimum equals the total of the first row, 500.00 + 99.55.
    EXPECT_EQ(loan.minimumPaymentForBalance(D("100000.00"), D("0.06")), D("599.55"));
}

TEST(FixedRateLoan, SemiAnnualCompounding)
{
    // With two compounding periods a year, 3 % accrues over six monthly payments, so the periodic
    // rate is the sixth root of 1.03 less 1, about 0.0049386. That makes the first interest
    // 493.86, where monthly compounding gives 500.00.
    const QVTLoanInfo loan = fixedLoan(0, "2", "594.82");
    EXPECT_EQ(loan.calculateMinimumPaymentForPrincipal(D("100000.00"), D("0.06"), 360), D("594.82"));
    // No payment is passed, so the schedule falls back on the loan's own minimum payment of
    // 594.82.
    const QVTLoanPaymentInfos rows = loan.paymentInfosForBalance(D("100000.00"), std::nullopt, D("0.06"), nullptr);
    expectRow(rows.first(), 1, "493.86", "100.96", "99899.04");
    expectSchedulePaysOff(rows, D("100000.00"));
}

TEST(FixedRateLoan, ZeroRatePaysNoInterest)
{
    const QVTLoanInfo loan = fixedLoan(0, "12", "100.00");
    // The level payment at rate 0 is pinned to zero. The schedule below does not use it: it runs
    // on the loan's own 100.00, and 1200.00 / 100.00 gives the 12 rows.
    EXPECT_EQ(loan.calculateMinimumPaymentForPrincipal(D("1200.00"), D("0"), 12), Decimal());
    const QVTLoanPaymentInfos rows = loan.paymentInfosForBalance(D("1200.00"), std::nullopt, D("0"), nullptr);
    ASSERT_EQ(rows.size(), 12);
    for (const QVTLoanPaymentInfo &row : rows)
        EXPECT_TRUE(row.interestPayment.isZero());
    expectSchedulePaysOff(rows, D("1200.00"));
}

TEST(FixedRateLoan, RefusesPaymentsThatCannotRepay)
{
    // 1000.00 at 12 % a year owes 10.00 the first month: 5.00 never repays it.
    AssertionRecorder assertions;
    QVTLoanInfo loan = fixedLoan(0, "12", "5.00");
    Error error;
    EXPECT_TRUE(loan.paymentInfosForBalance(D("1000.00"), std::nullopt, D("0.12"), &error).isEmpty());
    // Domain, code and texts are all pinned. The amount in the suggestion is the first month's
    // interest, 1000.00 × 0.12 / 12.
    EXPECT_EQ(error.domain(), QStringLiteral("QVTLoanCalculationError"));
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("The minimum payment is too small."));
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("The minimum payment is too small."));
    EXPECT_EQ(error.localizedRecoverySuggestion(), QStringLiteral("The minimum payment should be more than 10.00."));
    // Without a workable schedule there is no minimum payment to report, so the result is empty
    // and not zero.
    EXPECT_FALSE(loan.minimumPaymentForBalance(D("1000.00"), D("0.12")).has_value());

    // A payment with more than two decimals whose principal rounds up past it.
    loan.setMinPaymentAmount(D("100.005"));
    // Cleared before each new attempt, so that a code left by the previous call cannot satisfy the
    // next check.
    error = Error();
    EXPECT_TRUE(loan.paymentInfosForBalance(D("1000.00"), D("100.005"), D("0.12"), &error).isEmpty());
    EXPECT_EQ(error.code(), 1);

    // Covering the interest by a cent at a rate of 0 would take a thousand years.
    loan = fixedLoan(0, "12", "0.01");
    error = Error();
    EXPECT_TRUE(loan.paymentInfosForBalance(D("1000.00"), std::nullopt, D("0"), &error).isEmpty());
    // Code 2 and not 1, because the payment does reduce the balance; but 1000.00 / 0.01 means
    // 100,000 payments, more than a schedule may have.
    EXPECT_EQ(error.code(), 2);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("The payment is too small to repay the balance."));
    // Refusals are ordinary results delivered through the error and must not trip an assertion.
    EXPECT_TRUE(assertions.failures.isEmpty()) << assertions.failures.join(u'\n').toStdString();
}

TEST(FixedRateLoan, NothingOwedGivesNoRowsAndNoError)
{
    // A balance of zero and one in credit behave alike. The null error matters, since an empty
    // list by itself would look like a refusal.
    const QVTLoanInfo loan = fixedLoan(0, "12", "100.00");
    for (const char *balance : {"0", "-50.00"}) {
        Error error;
        EXPECT_TRUE(loan.paymentInfosForBalance(D(balance), std::nullopt, D("0.05"), &error).isEmpty());
        EXPECT_TRUE(error.isNull());
    }
}

TEST(FixedRateLoan, BrokenPreconditionsAreReportedAndTheScheduleGoesOn)
{
    AssertionRecorder assertions;
    QVTLoanInfo loan(nullptr, 0); // neither compounding nor minimum payment
    const QVTLoanPaymentInfos rows = loan.paymentInfosForBalance(D("100.00"), D("60.00"), D("0.12"), nullptr);
    // The passed 60.00 cannot clear 100.00 at once, so a second, smaller row follows. The two
    // missing settings are recorded as failures without stopping the calculation.
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(assertions.failures.size(), 2);
    // A missing rate is recorded as well, yet the result still holds a number; last() picks out
    // that newest failure.
    EXPECT_FALSE(loan.calculateMinimumPaymentForPrincipal(D("100.00"), std::nullopt, 2)->isNaN());
    EXPECT_TRUE(assertions.failures.last().contains(QStringLiteral("The interest rate can't be nil")));
}

TEST(RevolvingCredit, MinimumPaymentOfInterestAndOnePercent)
{
    const QVTRevolvingCreditInfo card(nullptr, 0);
    EXPECT_EQ(card.proportionTowardBalance(), D("0.01"));
    const QVTLoanPaymentInfos rows = card.paymentInfosForBalance(D("1000.00"), std::nullopt, D("0.18"), nullptr);
    ASSERT_EQ(rows.size(), 62);
    // Interest is 1000.00 × 0.18 / 12 = 15.00 and the one per cent share is 10.00.
    expectRow(rows.first(), 1, "15.00", "10.00", "990.00");
    // The loop stops short of the final row, which takes what is left and may total less than
    // 25.00.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i)
        EXPECT_EQ(rows[i].interestPayment + rows[i].principlePayment, D("25.00")) << i;
    expectSchedulePaysOff(rows, D("1000.00"));
    EXPECT_EQ(card.minimumPaymentForBalance(D("1000.00"), D("0.18")), D("25.00"));
}

TEST(RevolvingCredit, StopsWhenThePaymentCannotRepay)
{
    const QVTRevolvingCreditInfo card(nullptr, 0);
    // One per cent of 0.40 rounds to nothing: the payment only meets the interest.
    Error error;
    // Interest is 0.40 × 0.015 = 0.006, rounded to 0.01, and the share of 0.004 rounds to 0.00.
    // The payment of 0.01 therefore leaves no principal in the first row.
    EXPECT_TRUE(card.paymentInfosForBalance(D("0.40"), std::nullopt, D("0.18"), &error).isEmpty());
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(error.localizedRecoverySuggestion(), QStringLiteral("The minimum payment should be more than 0.01."));

    error = Error();
    // At rate 0 the whole cent is principal, so the first-row check passes and the limit on the
    // number of payments ends the schedule.
    EXPECT_TRUE(card.paymentInfosForBalance(D("1000.00"), D("0.01"), D("0"), &error).isEmpty());
    EXPECT_EQ(error.code(), 2);

    error = Error();
    EXPECT_TRUE(card.paymentInfosForBalance(D("0"), std::nullopt, D("0.18"), &error).isEmpty());
    EXPECT_TRUE(error.isNull());
}

// Adds nothing to LedgerTest; it gives the account test a suite name of its own.
class AccountLoanInfoTest : public LedgerTest
{
};

TEST_F(AccountLoanInfoTest, AccountsHandOutTheCalculatorThatSuitsThem)
{
    QVTPrimaryAccount *card = account(QStringLiteral("Visa"), 2);
    QVTPrimaryAccount *mortgage = account(QStringLiteral("Mortgage"), 10);
    QVTPrimaryAccount *owed = account(QStringLiteral("Owed"), 8);
    // Card and mortgage get identical terms, so a different calculator can come only from the
    // account type. The third account is left without terms on purpose.
    for (QVTPrimaryAccount *a : {card, mortgage}) {
        mirvo::ManagedObject *terms = context->insertNewObject(QStringLiteral("LoanDetails"));
        terms->setStringValue(QStringLiteral("accountID"), a->uniqueID());
        terms->setDecimalValue(QStringLiteral("minimumPayment"), D("594.82"));
        terms->setIntegerValue(QStringLiteral("paymentInterval"), 0);
        terms->setBoolValue(QStringLiteral("compoundSemiAnnually"), true);
    }

    const auto cardInfo = qvtLoanInfo(card);
    // Fatal, because the next line dereferences the pointer.
    ASSERT_TRUE(dynamic_cast<const QVTRevolvingCreditInfo *>(cardInfo.get()));
    EXPECT_EQ(cardInfo->currency(), usd);

    const auto mortgageInfo = qvtLoanInfo(mortgage);
    const auto *fixed = dynamic_cast<const QVTLoanInfo *>(mortgageInfo.get());
    ASSERT_TRUE(fixed);
    // Two periods come from the semi-annual flag; the monthly interval alone would give 12.
    EXPECT_EQ(fixed->compoundingPeriodsPerYear(), Decimal(2));
    EXPECT_EQ(fixed->minPaymentAmount(), D("594.82"));

    EXPECT_EQ(qvtLoanInfo(owed), nullptr);
    EXPECT_EQ(qvtLoanInfo(nullptr), nullptr);

    // The error text names the interest in the account's currency.
    Error error;
    QVTLoanInfo small(usd, 0);
    small.setCompoundingPeriodsPerYear(D("12"));
    small.setMinPaymentAmount(D("5.00"));
    small.paymentInfosForBalance(D("1000.00"), std::nullopt, D("0.12"), &error);
    // The expected amount goes through the currency's own formatter, so the test does not depend
    // on how that currency is written.
    EXPECT_EQ(error.localizedRecoverySuggestion(),
              QStringLiteral("The minimum payment should be more than %1.")
                  .arg(usd->currencyFormatter().stringFromNumber(D("10.00"))));
}
