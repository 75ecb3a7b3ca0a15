#pragma once

#include "QVTNewAccountSetupInfo.h"

#include "QVTLoanScheduleMatchTemplateSetupController.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

class QVTLoanDetails;

// The scheduled-payment step of a new loan without its window: the payment
// from another account, its first payment split into interest and
// principal, and the commit of the account with its terms and schedule.
class QVTNewAccountLoanScheduledPaymentController
{
public:
    QVTNewAccountLoanScheduledPaymentController(QVTNewAccountSetupInfo &info, QVTLoanDetails *scratchPadLoanDetails,
                                                const mirvo::Decimal &remainingPrinciple, qint32 paymentInterval);

    // The new loan is the scratch package's only account: nothing can pay it.
    bool needsTooFewAccountsAlert() const { return m_tooFewAccounts; }
    static QString tooFewAccountsMessage();
    static QString tooFewAccountsInformative();

    QVTLoanScheduleMatchTemplateSetupController &scheduleMatchTemplateSetupController() { return m_setup; }
    void setPayingAccount(const QVTPrimaryAccount *account);

    void refreshPayoffSchedule();
    mirvo::Decimal nextInterestPaymentAmount() const { return m_nextInterest; }
    mirvo::Decimal nextPrincipalPaymentAmount() const { return m_nextPrincipal; }

    // The account with its opening balance (the debt), then the document's
    // terms copied from the scratch ones; null after a failed commit.
    QVTLoanDetails *commitAccountAndLoan(mirvo::Error *error);
    // Commits with the payment schedule linked to the document's terms.
    QVTLoanDetails *next(mirvo::Error *error);
    // Commits without a schedule (the scratch payment is deleted first).
    QVTLoanDetails *skip(mirvo::Error *error);

private:
    QVTNewAccountSetupInfo &m_info;
    QVTLoanDetails *m_scratchTerms = nullptr;
    mirvo::Decimal m_remainingPrinciple;
    QVTLoanScheduleMatchTemplateSetupController m_setup;
    mirvo::Decimal m_nextInterest;
    mirvo::Decimal m_nextPrincipal;
    bool m_tooFewAccounts = false;
};
