/*
 * Supplies what the loan calculators share: the payment frequency, the minimum payment, the limit
 * on a schedule's length and the two errors for payments that cannot repay a balance. The minimum
 * payment comes from the derived class's paymentInfosForBalance, so it follows that class's rules.
 */
#include "QVTLoanInfoProtocol.h"

#include "QVTLoanArithmetic.h"

#include "primary/QVTAccountModelErrors.h"
#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"

using mirvo::Decimal;
using mirvo::Error;

Decimal QVTLoanInfoProtocol::numberOfPaymentsPerYear() const
{
    return qvtLoanPaymentsPerYear(m_paymentIntervalType);
}

// A repaid balance and a failed calculation both give none, as the error is not passed on. For a
// fixed-rate loan a small balance gives less than the regular payment: 100 at 0.01 a period gives
// 101.
std::optional<Decimal> QVTLoanInfoProtocol::minimumPaymentForBalance(const Decimal &balance,
                                                                    const Decimal &interestRate) const
{
    const QVTLoanPaymentInfos rows = paymentInfosForBalance(balance, std::nullopt, interestRate, nullptr);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().interestPayment + rows.first().principlePayment;
}

// Twelve payments a year allow 1200 rows.
std::uint64_t QVTLoanInfoProtocol::maximumNumberOfPayments() const
{
    return std::uint64_t(*numberOfPaymentsPerYear().toInt64()) * 100;
}

// The text says "more than" because a payment equal to the first interest repays nothing. The
// amount is filled in after translation, so translated texts must keep the placeholder.
Error QVTLoanInfoProtocol::paymentTooSmallError(const Decimal &firstInterest) const
{
    const QString amount = m_currency ? m_currency->currencyFormatter().stringFromNumber(firstInterest)
                                      : qvtLoanPlainAmountText(firstInterest);
    const QString reason = qvtLocalizedString(QStringLiteral("The minimum payment is too small."));
    return Error(QString::fromLatin1(QVTLoanCalculationErrorDomain), QVTLoanPaymentTooSmallError,
                 {{QString::fromLatin1(mirvo::kLocalizedDescriptionKey), reason},
                  {QString::fromLatin1(mirvo::kLocalizedFailureReasonErrorKey), reason},
                  {QString::fromLatin1(mirvo::kLocalizedRecoverySuggestionErrorKey),
                   qvtLocalizedString(QStringLiteral("The minimum payment should be more than %@."))
                       .replace(QStringLiteral("%@"), amount)}});
}

Error QVTLoanInfoProtocol::paymentNeverRepaysError()
{
    const QString reason = qvtLocalizedString(QStringLiteral("The payment is too small to repay the balance."));
    return Error(QString::fromLatin1(QVTLoanCalculationErrorDomain), QVTLoanPaymentNeverRepaysError,
                 {{QString::fromLatin1(mirvo::kLocalizedDescriptionKey), reason},
                  {QString::fromLatin1(mirvo::kLocalizedFailureReasonErrorKey), reason}});
}
