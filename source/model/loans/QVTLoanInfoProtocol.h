#pragma once

#include "QVTLoanPaymentInfo.h"

#include "core/Error.h"

#include <optional>

class QVTCurrency;

inline constexpr auto QVTLoanCalculationErrorDomain = "QVTLoanCalculationError";
enum QVTLoanCalculationErrorCode {
    // The payment does not cover the first period's interest.
    QVTLoanPaymentTooSmallError = 1,
    // The payment covers the interest but would take over a century to repay.
    QVTLoanPaymentNeverRepaysError = 2,
};

// What fixed-rate loans and revolving credit answer alike: a payoff
// schedule for a balance, and the minimum payment it starts with. The
// calculators are plain values made on demand; they store nothing.
class QVTLoanInfoProtocol
{
public:
    virtual ~QVTLoanInfoProtocol() = default;

    // The currency whose rounding (cents, halves away from zero) and
    // formatter the calculator uses; may be null, then amounts in error
    // texts are plain numbers with two decimals.
    const QVTCurrency *currency() const { return m_currency; }
    int paymentIntervalType() const { return m_paymentIntervalType; }
    mirvo::Decimal numberOfPaymentsPerYear() const;

    // The first row's interest plus principal of the schedule without a
    // given payment, or none when that schedule has no rows.
    std::optional<mirvo::Decimal> minimumPaymentForBalance(const mirvo::Decimal &balance,
                                                           const mirvo::Decimal &interestRate) const;

    // One row per payment until the balance is repaid; empty for a balance
    // of zero or less, and empty with an error (domain
    // QVTLoanCalculationError) for a payment that cannot repay it.
    virtual QVTLoanPaymentInfos paymentInfosForBalance(const mirvo::Decimal &balance,
                                                       const std::optional<mirvo::Decimal> &paymentAmount,
                                                       const mirvo::Decimal &interestRate,
                                                       mirvo::Error *error) const = 0;

protected:
    QVTLoanInfoProtocol(const QVTCurrency *currency, int paymentIntervalType)
        : m_currency(currency), m_paymentIntervalType(paymentIntervalType)
    {
    }

    // The longest schedule either calculator makes: a hundred years of payments.
    std::uint64_t maximumNumberOfPayments() const;
    mirvo::Error paymentTooSmallError(const mirvo::Decimal &firstInterest) const;
    static mirvo::Error paymentNeverRepaysError();

private:
    const QVTCurrency *m_currency = nullptr;
    int m_paymentIntervalType = 0;
};
