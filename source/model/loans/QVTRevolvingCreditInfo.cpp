/*
 * Builds the repayment schedule of a revolving balance, one row per period, until nothing is left.
 * The payment is settled once from the starting balance and then held, so its principal part grows
 * as interest shrinks. Failures return an empty list and discard rows already built.
 */
#include "QVTRevolvingCreditInfo.h"

#include "QVTLoanArithmetic.h"

#include "primary/QVTCurrency.h"

using mirvo::Decimal;
using mirvo::Error;

QVTRevolvingCreditInfo::QVTRevolvingCreditInfo(const QVTCurrency *currency, int paymentIntervalType)
    : QVTLoanInfoProtocol(currency, paymentIntervalType)
{
}

QString QVTRevolvingCreditInfo::displayNameForPaymentIntervalType(int paymentIntervalType)
{
    return qvtLoanPaymentIntervalName(paymentIntervalType);
}

Decimal QVTRevolvingCreditInfo::numberOfPaymentsPerYearForIntervalType(int paymentIntervalType)
{
    return qvtLoanPaymentsPerYear(paymentIntervalType);
}

QVTLoanPaymentInfos QVTRevolvingCreditInfo::paymentInfosForBalance(const Decimal &startingBalance,
                                                                  const std::optional<Decimal> &paymentAmount,
                                                                  const Decimal &interestRate, Error *error) const
{
    // Nothing owed gives no rows and leaves the error untouched, which tells this case from a
    // refused payment.
    if (startingBalance.sign() <= 0)
        return {};
    // Simple interest per period, no compounding.
    const Decimal rate = interestRate / numberOfPaymentsPerYear();
    Decimal payment;
    if (paymentAmount) {
        payment = *paymentAmount;
    } else {
        // Both parts are rounded as currency amounts: 1000.00 at a rate of 0.18, paid monthly,
        // gives 15.00 + 10.00 = 25.00.
        const std::optional<Decimal> interest = QVTCurrency::multiply(startingBalance, rate, error);
        const std::optional<Decimal> share = QVTCurrency::multiply(startingBalance, m_proportionTowardBalance, error);
        if (!interest || !share)
            return {};
        payment = *interest + *share;
    }
    const std::uint64_t maximumPayments = maximumNumberOfPayments();

    QVTLoanPaymentInfos rows;
    Decimal balance = startingBalance;
    for (std::uint64_t number = 1; balance.sign() > 0; ++number) {
        const std::optional<Decimal> interest = QVTCurrency::multiply(balance, rate, error);
        if (!interest)
            return {};
        Decimal principal = payment - *interest;
        // Checking the first row is enough: once some principal is repaid, the balance and its
        // interest do not rise again.
        if (number == 1 && principal.sign() <= 0) {
            mirvo::setError(error, paymentTooSmallError(*interest));
            return {};
        }
        if (number > maximumPayments) {
            mirvo::setError(error, paymentNeverRepaysError());
            return {};
        }
        balance = balance - principal;
        // The last payment overshoots: with 4.00 owed and 10.00 of principal, the balance becomes
        // -6.00, so principal is cut to 4.00.
        if (balance.isNegative()) {
            principal = principal + balance;
            balance = Decimal();
        }
        rows.append({number, *interest, principal, balance});
    }
    return rows;
}
