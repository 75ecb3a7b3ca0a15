#pragma once

#include "primary/QVTFeaturePackage.h"
#include "primary/QVTFeaturePackages.h"

#include <QList>

#include <optional>

class QVTLoanDetails;
class QVTPrimaryAccount;
class QVTScheduleMatchTemplate;
class QVTTransactionTemplate;

// The loans of one accounts package: makes and deletes loan terms, takes a
// deleted account's terms (and the schedules that paid the loan) with it,
// refuses ordinary edits of templates that pay into a loan account, and
// splits a loan's scheduled payment into interest and principal before and
// after each posting. Every answer is read from the package's context; only
// a pass over due schedules keeps the list of loans while it runs.
class QVTLoanFeaturePackage : public QVTFeaturePackageOf<QVTLoanFeaturePackage>
{
public:
    QVTLoanFeaturePackage();

    // New terms for the account in the package's context (see
    // QVTLoanDetails::insertNewLoanDetailsForAccount).
    QVTLoanDetails *insertNewLoanDetailForAccount(const QVTPrimaryAccount *account, mirvo::Error *error = nullptr);
    // Deletes the terms only; their template and schedules stay and post
    // on as ordinary scheduled transfers.
    bool deleteLoan(QVTLoanDetails *loan, mirvo::Error *error = nullptr);
    // The person's Delete Loan: the terms and the template that pays them,
    // with its schedules. Left behind, that template would post its last
    // split of interest and principal for ever. The account stays.
    bool deleteLoanAndPaymentTemplate(QVTLoanDetails *loan, mirvo::Error *error = nullptr);
    // Every loan of the context, in the store's order.
    QList<QVTLoanDetails *> orderedActiveLoanDetails() const;

    void willDeletePrimaryAccount(QVTPrimaryAccount *account) override;
    // Re-splits the payment of every loan paid by one of the template's
    // schedules; NO when the payment came to zero (the loan is paid off).
    bool transactionTemplateWillInstantiateInAccount(mirvo::ManagedObject *transactionTemplate,
                                                     mirvo::ManagedObject *account) override;
    // Re-splits again, so the template shows the next payment.
    void transactionTemplateDidInstantiate(mirvo::ManagedObject *transactionTemplate,
                                           mirvo::ManagedObject *lineItem) override;
    // NO for a template with a line into a loan account, with the error
    // naming that account.
    bool canEditTransactionTemplate(mirvo::ManagedObject *transactionTemplate, mirvo::Error *error) override;
    // A posting neither makes nor deletes loans, and the list is a fetch.
    void schedulePassWillBegin() override;
    void schedulePassDidEnd() override;

private:
    QList<QVTLoanDetails *> loansOfPass() const;
    // Splits the template's payment for each loan it pays; whether any did.
    bool updateLoansPaidByTemplate(QVTTransactionTemplate *transactionTemplate) const;

    std::optional<QList<QVTLoanDetails *>> m_passLoans;
};

// Splits the schedule's template into interest and principal from the loan
// account's last running balance: the principal line takes what the payment
// leaves after interest and the other lines, and the template's amount
// becomes minus the sum of its lines. Missing pieces leave amounts absent.
void qvtUpdateScheduleMatchTemplateWithLoanDetails(QVTScheduleMatchTemplate *schedule, const QVTLoanDetails &loan);

// The category of the accounts package that hands out its loans feature.
namespace QVTAccountsPackageLoanFeaturePackage {
QVTLoanFeaturePackage *loanFeaturePackage(const QVTAccountsPackage &package);
}
