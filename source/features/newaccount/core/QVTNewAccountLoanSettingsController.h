#pragma once

#include "QVTNewAccountSetupInfo.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <optional>

class QVTLoanDetails;

// The loan-terms step of a new loan account without its window: terms made
// for the scratch account (360 payments), and the minimum payment computed
// again from every change once a rate is known.
class QVTNewAccountLoanSettingsController
{
public:
    explicit QVTNewAccountLoanSettingsController(QVTNewAccountSetupInfo &info);

    // Made on first use in the scratch package.
    QVTLoanDetails *scratchPadLoanDetails();

    std::optional<mirvo::Decimal> remainingPrinciple() const { return m_remainingPrinciple; }
    void setRemainingPrinciple(const std::optional<mirvo::Decimal> &principal);
    // A typed percentage (6.5) or fraction (0.065); the terms keep a fraction.
    std::optional<mirvo::Decimal> interestRate() const { return m_interestRate; }
    void setInterestRate(const std::optional<mirvo::Decimal> &rate);
    qint32 totalNumberOfPayments() const { return m_totalNumberOfPayments; }
    void setTotalNumberOfPayments(qint32 count);
    qint32 paymentInterval() const { return m_paymentInterval; }
    void setPaymentInterval(qint32 interval);

    // The terms' minimum payment from principal, rate and payments; none
    // without a rate. Force: overwrite the terms' payment even when higher.
    void updateMinPaymentForce(bool force);

    // Whether the typed field (tag 0 principal, 1 payments, 2 minimum
    // payment, 3 rate) and the other values allow going on.
    bool canGoForward(int tag, const QString &text);

    // The payoff schedule must be computable; false with its error.
    bool next(mirvo::Error *error);

private:
    QVTNewAccountSetupInfo &m_info;
    QVTLoanDetails *m_details = nullptr;
    std::optional<mirvo::Decimal> m_remainingPrinciple;
    std::optional<mirvo::Decimal> m_interestRate;
    qint32 m_totalNumberOfPayments = 0;
    qint32 m_paymentInterval = 0;
};
