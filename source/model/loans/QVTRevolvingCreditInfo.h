#pragma once

#include "QVTLoanInfoProtocol.h"

#include <QString>

// Revolving credit such as a credit card: simple interest each period, and
// a minimum payment of that interest plus a share of the balance.
class QVTRevolvingCreditInfo : public QVTLoanInfoProtocol
{
public:
    QVTRevolvingCreditInfo(const QVTCurrency *currency, int paymentIntervalType);

    static QString displayNameForPaymentIntervalType(int paymentIntervalType);
    static mirvo::Decimal numberOfPaymentsPerYearForIntervalType(int paymentIntervalType);

    // The share of the balance the minimum payment repays besides the interest.
    mirvo::Decimal proportionTowardBalance() const { return m_proportionTowardBalance; }
    void setProportionTowardBalance(const mirvo::Decimal &proportion) { m_proportionTowardBalance = proportion; }

    QVTLoanPaymentInfos paymentInfosForBalance(const mirvo::Decimal &balance,
                                               const std::optional<mirvo::Decimal> &paymentAmount,
                                               const mirvo::Decimal &interestRate, mirvo::Error *error) const override;

private:
    mirvo::Decimal m_proportionTowardBalance = mirvo::Decimal::fromParts(1, -2, false);
};
