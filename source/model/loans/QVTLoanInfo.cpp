/*
 * Works out the figures of a fixed-rate loan: the rate of one payment period, the level payment
 * that repays a principal, and the row-by-row payoff schedule. The other two both start from
 * periodicCompoundingRateForInterestRate. The schedule also reads the regular payment and the
 * compounding periods, so these must be set first; nothing is changed by asking.
 */
#include "QVTLoanInfo.h"

#include "QVTLoanArithmetic.h"

#include "base/QVTFAssertionHandler.h"
#include "primary/QVTCurrency.h"

using mirvo::Decimal;
using mirvo::Error;

QVTLoanInfo::QVTLoanInfo(const QVTCurrency *currency, int paymentInterval)
    : QVTLoanInfoProtocol(currency, paymentInterval)
{
}

// At a yearly rate of 0.06 compounded twice a year and paid monthly, 1.03 squared is 1.0609 and
// its twelfth root is about 1.0049386, so one month costs about 0.0049386. The payments per year
// serve as the degree of the root and must be a whole number above zero.
Decimal QVTLoanInfo::periodicCompoundingRateForInterestRate(const Decimal &interestRate) const
{
    const Decimal paymentsPerYear = numberOfPaymentsPerYear();
    // Without compounding periods interest compounds once a payment.
    const Decimal compounding = m_compoundingPeriodsPerYear && m_compoundingPeriodsPerYear->sign() > 0
                                    ? *m_compoundingPeriodsPerYear
                                    : paymentsPerYear;
    const Decimal perCompounding = Decimal(1) + interestRate / compounding;
    const std::int64_t wholePeriods = compounding.toInt64().value_or(0);
    const Decimal perYear = perCompounding.power(unsigned(std::max<std::int64_t>(wholePeriods, 0)));
    const Decimal perPayment = qvtDecimalRoot(perYear, unsigned(*paymentsPerYear.toInt64()));
    return perPayment - Decimal(1);
}

// For 1200 at 0.01 a period over 12 payments, the interest is 12.00 and the repaid share about
// 0.11255, which gives 106.62. The number of payments is capped so that it fits the exponent's
// type.
std::optional<Decimal> QVTLoanInfo::calculateMinimumPaymentForPrincipal(const Decimal &principal,
                                                                       const std::optional<Decimal> &interestRate,
                                                                       std::uint64_t totalNumberOfPayments) const
{
    QVTFAssert(interestRate.has_value(), QStringLiteral("The interest rate can't be nil"));
    const Decimal rate = periodicCompoundingRateForInterestRate(interestRate.value_or(Decimal()));
    const std::optional<Decimal> interest = QVTCurrency::multiply(principal, rate);
    if (!interest)
        return std::nullopt;
    // 1 − (1 + i)^−n, as 1 − 1 / (1 + i)^n in 38-digit arithmetic.
    const Decimal growth = (Decimal(1) + rate).power(unsigned(std::min<std::uint64_t>(totalNumberOfPayments, 1u << 30)));
    const Decimal repaidShare = Decimal(1) - Decimal(1) / growth;
    // A rate of zero or no payments at all leaves a growth of 1 and a share of 0, which cannot be
    // divided by.
    if (repaidShare.isZero())
        return Decimal();
    return QVTCurrency::divide(*interest, repaidShare);
}

// For 1000 at 0.01 a period and payments of 400, the rows repay 390.00, 393.90 and 216.10. Any
// failure returns an empty list, never the rows made so far.
QVTLoanPaymentInfos QVTLoanInfo::paymentInfosForBalance(const Decimal &startingBalance,
                                                       const std::optional<Decimal> &paymentAmount,
                                                       const Decimal &interestRate, Error *error) const
{
    QVTFAssert(m_minPaymentAmount.has_value(), QStringLiteral("we must have a minimum payment for a fixed rate loan"));
    QVTFAssert(m_compoundingPeriodsPerYear.has_value(),
               QStringLiteral("we must have numberPaymentsPerAmortization for a fixed rate loan"));
    QVTFAssert(interestRate <= Decimal(1), QStringLiteral("interest rate must be less than 1"));
    QVTFAssert(!paymentAmount || *paymentAmount >= m_minPaymentAmount.value_or(Decimal()),
               QStringLiteral("payment must be greater or equal to than min payment"));

    const Decimal rate = periodicCompoundingRateForInterestRate(interestRate);
    const Decimal payment = paymentAmount.value_or(m_minPaymentAmount.value_or(Decimal()));
    const std::uint64_t maximumPayments = maximumNumberOfPayments();

    QVTLoanPaymentInfos rows;
    Decimal balance = startingBalance;
    for (std::uint64_t number = 1; balance.sign() > 0; ++number) {
        const std::optional<Decimal> interest = QVTCurrency::multiply(balance, rate, error);
        if (!interest)
            return {};
        std::optional<Decimal> principal = QVTCurrency::subtract(payment, *interest, error);
        if (!principal)
            return {};
        // Checking the first row is enough: once the principal part is positive the balance falls,
        // and later interest falls with it.
        if (number == 1 && (*interest + *principal > payment || principal->sign() <= 0)) {
            mirvo::setError(error, paymentTooSmallError(*interest));
            return {};
        }
        // Reached only with a balance still open after the longest permitted schedule, so this
        // also bounds the loop.
        if (number > maximumPayments) {
            mirvo::setError(error, paymentNeverRepaysError());
            return {};
        }
        balance = balance - *principal;
        // The last payment overshoots: 216.10 - 397.84 leaves -181.74, and adding that to the
        // principal brings it down to the 216.10 still owed.
        if (balance.isNegative()) {
            *principal = *principal + balance;
            balance = Decimal();
        }
        rows.append({number, *interest, *principal, balance});
    }
    return rows;
}
