/*
 * Works out the level payment of a new loan while its terms are being entered. The scratch loan
 * terms are made on first need and hold the rate, count, interval and resulting payment; the
 * principal lives only in this controller. Each setter ends in a forced recalculation,
 * canGoForward() decides from the stored values whether the step is complete, and next() tests
 * that a payment schedule can be calculated.
 */
#include "QVTNewAccountLoanSettingsController.h"

#include "QVTLoanArithmetic.h"
#include "QVTLoanDetails.h"
#include "QVTLoanFeaturePackage.h"
#include "QVTLoanInfo.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QLoggingCategory>

using mirvo::Decimal;

namespace {

Q_LOGGING_CATEGORY(qvtNewAccountLoanLog, "mirvo.newaccount.loan", QtWarningMsg)

// The level payment as the loan calculator and the loan setup sheet give it
// (the interest P·i rounded to cents, then divided by 1 − (1 + i)^−n), so one
// loan never shows two payments: 200000.00 at 6.5 % over 360 months is 1264.13.
// Without interest the principal is shared evenly.
std::optional<Decimal> levelPayment(const QVTLoanInfo &calculator, const Decimal &principal, const Decimal &rate,
                                    qint32 payments)
{
    // Besides the division by zero below, this prevents a negative count from wrapping to a huge
    // number in the unsigned cast.
    if (payments <= 0)
        return std::nullopt;
    const Decimal periodic = calculator.periodicCompoundingRateForInterestRate(rate);
    if (periodic.isNaN())
        return std::nullopt;
    // At a zero rate the divisor 1 − (1 + i)^−n is itself zero, so this case is split off: 12000
    // over 48 payments is 250 each.
    if (periodic.isZero())
        return (principal / Decimal(payments)).rounded(QVTCurrency::scale(), mirvo::RoundingMode::Plain);
    const std::optional<Decimal> payment =
        calculator.calculateMinimumPaymentForPrincipal(principal, rate, std::uint64_t(payments));
    // A NaN result becomes empty, so the caller keeps the former payment and does not store an
    // unusable one.
    return payment && !payment->isNaN() ? payment : std::nullopt;
}

} // namespace

QVTNewAccountLoanSettingsController::QVTNewAccountLoanSettingsController(QVTNewAccountSetupInfo &info)
    : m_info(info)
{
}

// A missing package or account, or a failed insert, returns null without being remembered, so a
// later call tries again. Once made, the same terms are returned each time.
QVTLoanDetails *QVTNewAccountLoanSettingsController::scratchPadLoanDetails()
{
    if (m_details || !m_info.scratchPadAccountsPackage || !m_info.scratchPadAccount)
        return m_details;
    auto *loans = QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*m_info.scratchPadAccountsPackage);
    m_details = loans ? loans->insertNewLoanDetailForAccount(m_info.scratchPadAccount) : nullptr;
    if (!m_details)
        return nullptr;
    // The count is set before the members are read back, so m_totalNumberOfPayments starts at 360
    // as well.
    m_details->setTotalNumberOfPayments(360);
    m_interestRate = m_details->interestRate();
    m_totalNumberOfPayments = m_details->totalNumberOfPayments();
    m_paymentInterval = m_details->paymentInterval();
    return m_details;
}

void QVTNewAccountLoanSettingsController::setRemainingPrinciple(const std::optional<Decimal> &principal)
{
    // The loan terms have no part in storing the principal; next() and the recalculation read it
    // from this member.
    m_remainingPrinciple = principal;
    updateMinPaymentForce(true);
}

void QVTNewAccountLoanSettingsController::setInterestRate(const std::optional<Decimal> &rate)
{
    // The rate becomes a fraction once, here: the calculator takes fractions.
    m_interestRate = qvtLoanRateAsFraction(rate);
    if (QVTLoanDetails *details = scratchPadLoanDetails())
        details->setInterestRate(m_interestRate);
    updateMinPaymentForce(true);
}

void QVTNewAccountLoanSettingsController::setTotalNumberOfPayments(qint32 count)
{
    m_totalNumberOfPayments = count;
    if (QVTLoanDetails *details = scratchPadLoanDetails())
        details->setTotalNumberOfPayments(count);
    updateMinPaymentForce(true);
}

void QVTNewAccountLoanSettingsController::setPaymentInterval(qint32 interval)
{
    m_paymentInterval = interval;
    if (QVTLoanDetails *details = scratchPadLoanDetails())
        details->setPaymentInterval(interval);
    updateMinPaymentForce(true);
}

// Unforced, the calculated payment is only a lower bound: at a level payment of 1264.13, a stored
// 1500.00 stays and a stored 1000.00 is raised. Forced, it replaces both. The setters here all
// force it, so changing a term overwrites a payment set earlier.
void QVTNewAccountLoanSettingsController::updateMinPaymentForce(bool force)
{
    QVTLoanDetails *details = scratchPadLoanDetails();
    if (!details)
        return;
    // Semiannual compounding fixes two periods a year; otherwise interest compounds as often as
    // payments are made.
    const Decimal periods = details->compoundSemiAnnually() ? Decimal(2) : qvtLoanPaymentsPerYear(details->paymentInterval());
    // Until there is a rate, the stored minimum payment stays untouched.
    if (!m_interestRate) {
        qCDebug(qvtNewAccountLoanLog) << "There is no interest rate set on the loan, we won't do any calcs until there is one.";
        return;
    }
    QVTLoanInfo calculator(m_info.scratchPadAccount ? m_info.scratchPadAccount->currency() : nullptr,
                           details->paymentInterval());
    calculator.setCompoundingPeriodsPerYear(periods);
    // A principal not yet entered counts as 0, and a debt typed with a minus sign gives the same
    // payment as one without.
    const auto payment = levelPayment(calculator, m_remainingPrinciple.value_or(Decimal(0)).abs(),
                                      *details->interestRate(), details->totalNumberOfPayments());
    if (!payment)
        return;
    const auto current = details->minimumPayment();
    if (!current || *current < *payment || force)
        details->setMinimumPayment(payment);
}

// The tag names the field being edited, and the text stands in for that field's own value, so each
// case checks the other three: 0 leaves out the principal, 1 the number of payments, 2 the payment
// and 3 the rate. The text only has to be non-empty; it is not parsed here.
bool QVTNewAccountLoanSettingsController::canGoForward(int tag, const QString &text)
{
    QVTLoanDetails *details = scratchPadLoanDetails();
    if (!details || text.isEmpty())
        return false;
    const bool payment = details->minimumPayment().has_value();
    const bool rate = details->interestRate().has_value();
    // The count is a plain integer, so 0 stands for not entered.
    const bool payments = details->totalNumberOfPayments() != 0;
    const bool principal = m_remainingPrinciple.has_value();
    switch (tag) {
    case 0:
        return payment && payments && rate;
    case 1:
        return payment && rate && principal;
    case 2:
        return payments && rate && principal;
    case 3:
        return payments && payment && principal;
    default:
        return false;
    }
}

bool QVTNewAccountLoanSettingsController::next(mirvo::Error *error)
{
    QVTLoanDetails *details = scratchPadLoanDetails();
    if (!details) {
        mirvo::setError(error, mirvo::Error(QStringLiteral("QVTNewAccountDomain"), 2,
                                            QStringLiteral("The loan terms could not be made.")));
        return false;
    }
    const auto calculator = details->loanInfo();
    mirvo::Error scheduleError;
    // This is a trial calculation whose error decides whether the step may be left. It passes no
    // payment, takes a missing principal or rate as 0, and saves nothing.
    const QVTLoanPaymentInfos rows = calculator
        ? calculator->paymentInfosForBalance(m_remainingPrinciple.value_or(Decimal(0)).abs(), std::nullopt,
                                             details->interestRateAsFraction().value_or(Decimal(0)), &scheduleError)
        : QVTLoanPaymentInfos();
    // Without a calculator there are no rows and no error either, so the step counts as passed.
    if (scheduleError) {
        mirvo::setError(error, scheduleError);
        return false;
    }
    return true;
}
