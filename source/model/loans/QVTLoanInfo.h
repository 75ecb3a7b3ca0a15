#pragma once

#include "QVTLoanInfoProtocol.h"

// A fixed-rate loan: interest compounds `compoundingPeriodsPerYear` times a
// year and is paid at the loan's payment interval; every payment is at
// least `minPaymentAmount`.
class QVTLoanInfo : public QVTLoanInfoProtocol
{
public:
    QVTLoanInfo(const QVTCurrency *currency, int paymentInterval);

    // 2 for semi-annual compounding, else the payments per year. Must be
    // set before a schedule is asked for.
    std::optional<mirvo::Decimal> compoundingPeriodsPerYear() const { return m_compoundingPeriodsPerYear; }
    void setCompoundingPeriodsPerYear(const std::optional<mirvo::Decimal> &periods) { m_compoundingPeriodsPerYear = periods; }
    // The regular payment, used when none is given.
    std::optional<mirvo::Decimal> minPaymentAmount() const { return m_minPaymentAmount; }
    void setMinPaymentAmount(const std::optional<mirvo::Decimal> &amount) { m_minPaymentAmount = amount; }

    // The effective rate of one payment period, (1 + r/c)^(c/p) − 1, in
    // decimal arithmetic throughout.
    mirvo::Decimal periodicCompoundingRateForInterestRate(const mirvo::Decimal &interestRate) const;

    // The level payment that repays the principal in the given number of
    // payments, rounded to cents; 0 at a rate of 0. Overflow gives none.
    std::optional<mirvo::Decimal> calculateMinimumPaymentForPrincipal(const mirvo::Decimal &principal,
                                                                      const std::optional<mirvo::Decimal> &interestRate,
                                                                      std::uint64_t totalNumberOfPayments) const;

    QVTLoanPaymentInfos paymentInfosForBalance(const mirvo::Decimal &balance,
                                               const std::optional<mirvo::Decimal> &paymentAmount,
                                               const mirvo::Decimal &interestRate, mirvo::Error *error) const override;

private:
    std::optional<mirvo::Decimal> m_compoundingPeriodsPerYear;
    std::optional<mirvo::Decimal> m_minPaymentAmount;
};
