#pragma once

#include "base/QVTFCalendarInterval.h"
#include "calendar/Calendar.h"
#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>

#include <optional>

class QVTAccount;
class QVTAccountsPackage;
class QVTLoanDetails;
class QVTPrimaryAccount;
class QVTScheduleMatchTemplate;
class QVTTransactionTemplate;

// One payment that rides along with every loan payment (escrow,
// insurance...): where it goes (an account or a category) and how much.
struct QVTAdditionalLoanPaymentInfo
{
    const QVTAccount *account = nullptr;
    std::optional<mirvo::Decimal> amount;
};

// Builds and updates the scheduled transfer that pays a loan: a Transfer
// template from the paying account with a principal line into the loan
// account, an interest line into the interest category and one line per
// additional payment, posted by one schedule (two, on days 1 and 15, for
// twice a month). While the user edits, everything lives in the host's
// scratch pad; only applyChangesForLoan writes into the document's package.
// The host owns both packages and the terms; the helper only points at them.
class QVTLoanScheduleMatchTemplateSetupController
{
public:
    QVTLoanScheduleMatchTemplateSetupController() = default;

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage; }
    void setAccountsPackage(QVTAccountsPackage *package) { m_accountsPackage = package; }
    QVTAccountsPackage *scratchPadAccountsPackage() const { return m_scratchPad; }
    void setScratchPadAccountsPackage(QVTAccountsPackage *package) { m_scratchPad = package; }
    QVTLoanDetails *scratchPadLoanDetails() const { return m_scratchTerms; }
    void setScratchPadLoanDetails(QVTLoanDetails *terms) { m_scratchTerms = terms; }
    QVTTransactionTemplate *scratchPadTransactionTemplate() const { return m_scratchTemplate; }
    void setScratchPadTransactionTemplate(QVTTransactionTemplate *transactionTemplate) { m_scratchTemplate = transactionTemplate; }
    QVTScheduleMatchTemplate *scratchPadScheduleMatchTemplate() const { return m_scratchSchedule; }
    void setScratchPadScheduleMatchTemplate(QVTScheduleMatchTemplate *schedule) { m_scratchSchedule = schedule; }
    // The scratch template's first schedule other than the one above.
    QVTScheduleMatchTemplate *scratchPadSecondScheduleMatchTemplate() const;

    // Extra principal paid with every payment.
    std::optional<mirvo::Decimal> additionalPrincipalAmount() const { return m_additionalPrincipal; }
    void setAdditionalPrincipalAmount(const std::optional<mirvo::Decimal> &amount);
    // In template line order.
    const QList<QVTAdditionalLoanPaymentInfo> &additionalLoanPaymentInfos() const { return m_additionalPayments; }
    void setAdditionalLoanPaymentInfos(const QList<QVTAdditionalLoanPaymentInfo> &payments);
    void removeAdditionalPayment(qsizetype index);

    // The loan payment interval (0 month ... 5 week). Setting it sets the
    // scratch terms' interval too and rearranges the schedules.
    qint32 paymentInterval() const { return m_paymentInterval; }
    void setPaymentInterval(qint32 interval);
    // False while the interval is twice a month: the days are fixed.
    bool canEditNextDate() const { return m_canEditNextDate; }
    bool hasScheduledTransaction() const { return m_hasScheduledTransaction; }
    void setHasScheduledTransaction(bool scheduled) { m_hasScheduledTransaction = scheduled; }
    // The account every schedule of the payment draws from.
    void setPayingAccount(const QVTPrimaryAccount *account);

    // The scratch pad's active source accounts without the loan's account:
    // the paying-account choices.
    QList<QVTPrimaryAccount *> possibleSourceAccounts() const;
    // Its destination accounts without the loan's account: where
    // additional payments may go.
    QList<QVTAccount *> possibleDestinationAccounts() const;
    // The document's copy of the scratch terms' account.
    QVTPrimaryAccount *account() const;
    // The document's calendar (the user's current one without a package).
    mirvo::Calendar calendar() const;
    // The day "next month" counts from; the current time unless set.
    QDateTime today() const { return m_today.isValid() ? m_today : QDateTime::currentDateTimeUtc(); }
    void setToday(const QDateTime &today) { m_today = today; }

    // Takes the scratch copies of the terms' template and schedule, or
    // makes new ones for the last paying-account choice, dates a schedule
    // without a date on the 1st of next month, reads the additional
    // payments off the template and applies the terms' interval.
    void setupScratchPadScheduleMatchTemplateForLoan(QVTLoanDetails *terms);
    // The total of one payment (minimum payment, extra principal and the
    // additional payments), kept positive on the scratch template.
    void refreshTransactionTemplateAmount();
    // Writes the template and schedules into the document's package for
    // its terms, splitting the first payment of the remaining principal
    // (positive). A calculation error comes back through `calculationError`
    // and applying goes on with interest and principal 0.
    void applyChangesForLoan(QVTLoanDetails *terms, const mirvo::Decimal &remainingPrinciple,
                             mirvo::Error *calculationError = nullptr);

    // The schedule repetition of a loan payment interval: month for month
    // and twice a month, two weeks as week × 2, quarter, year, week; any
    // other value a month.
    static void updateScheduleMatchTemplateForInterval(QVTScheduleMatchTemplate *schedule, qint32 loanInterval);

private:
    QDateTime dayOfMonth(const QDateTime &date, int day) const;

    QVTAccountsPackage *m_accountsPackage = nullptr;
    QVTAccountsPackage *m_scratchPad = nullptr;
    QVTLoanDetails *m_scratchTerms = nullptr;
    QVTTransactionTemplate *m_scratchTemplate = nullptr;
    QVTScheduleMatchTemplate *m_scratchSchedule = nullptr;
    std::optional<mirvo::Decimal> m_additionalPrincipal;
    QList<QVTAdditionalLoanPaymentInfo> m_additionalPayments;
    qint32 m_paymentInterval = 0;
    bool m_canEditNextDate = true;
    bool m_hasScheduledTransaction = false;
    QDateTime m_today;
};
