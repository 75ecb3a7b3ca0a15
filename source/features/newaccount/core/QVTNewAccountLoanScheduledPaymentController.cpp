/*
 * Prepares a scheduled payment for a new loan in the scratch package, then commits the account and
 * carries its terms over to the document. The constructor sets up the schedule and a default payer
 * unless no other account could pay. From there next() commits and links the schedule, while
 * skip() removes the payment and commits without it; both go through commitAccountAndLoan(), and
 * each then saves the document itself.
 */
#include "QVTNewAccountLoanScheduledPaymentController.h"

#include "QVTNewAccountFinishedController.h"

#include "QVTLoanArithmetic.h"
#include "QVTLoanDetails.h"
#include "QVTLoanFeaturePackage.h"
#include "QVTLoanInfo.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

using mirvo::Decimal;

// The setup info is held by reference and must outlive the controller. When there are too few
// accounts or no terms, the constructor returns early and m_setup gets neither packages nor a
// schedule.
QVTNewAccountLoanScheduledPaymentController::QVTNewAccountLoanScheduledPaymentController(
    QVTNewAccountSetupInfo &info, QVTLoanDetails *scratchPadLoanDetails, const Decimal &remainingPrinciple,
    qint32 paymentInterval)
    : m_info(info)
    , m_scratchTerms(scratchPadLoanDetails)
    , m_remainingPrinciple(remainingPrinciple)
{
    QVTAccountsPackage *scratch = info.scratchPadAccountsPackage.get();
    // The count includes the new loan, so 1 means that no other account could pay it.
    m_tooFewAccounts = scratch && scratch->orderedActiveSourceAccounts().size() <= 1;
    if (m_tooFewAccounts || !m_scratchTerms)
        return;
    m_setup.setAccountsPackage(info.accountsPackage);
    m_setup.setScratchPadLoanDetails(m_scratchTerms);
    m_setup.setScratchPadAccountsPackage(scratch);
    m_setup.setupScratchPadScheduleMatchTemplateForLoan(m_scratchTerms);
    m_setup.setHasScheduledTransaction(true);
    m_setup.setPaymentInterval(paymentInterval);
    // A category already chosen is kept. The default is looked up by its localized name, and when
    // the scratch package has no such category the terms stay without one.
    if (!m_scratchTerms->interestCategory())
        if (QVTCategory *interest = scratch->categoryForName(qvtLocalizedString(QStringLiteral("Mortgage Int")), nullptr))
            m_scratchTerms->setInterestCategory(interest);
    const QList<QVTPrimaryAccount *> payers = m_setup.possibleSourceAccounts();
    // The first candidate is only a default; setPayingAccount() replaces it.
    if (!payers.isEmpty())
        m_setup.setPayingAccount(payers.first());
    refreshPayoffSchedule();
}

QString QVTNewAccountLoanScheduledPaymentController::tooFewAccountsMessage()
{
    return qvtLocalizedString(QStringLiteral("No Accounts from Which to Pay Loan"));
}

QString QVTNewAccountLoanScheduledPaymentController::tooFewAccountsInformative()
{
    return qvtLocalizedString(QStringLiteral(
        "There aren't any accounts from which to pay this loan, you  can setup a scheduled payment for this loan "
        "later by choosing \"Account>Show Loan Settings...\"."));
}

void QVTNewAccountLoanScheduledPaymentController::setPayingAccount(const QVTPrimaryAccount *account)
{
    m_setup.setPayingAccount(account);
}

void QVTNewAccountLoanScheduledPaymentController::refreshPayoffSchedule()
{
    // Both amounts are cleared first, so a missing payment, rate or calculator shows zeros and not
    // the split of earlier terms.
    m_nextInterest = Decimal(0);
    m_nextPrincipal = Decimal(0);
    if (!m_scratchTerms)
        return;
    const auto payment = m_scratchTerms->minimumPayment();
    const auto rate = qvtLoanRateAsFraction(m_scratchTerms->interestRate());
    if (payment && rate) {
        if (const auto calculator = m_scratchTerms->loanInfo()) {
            mirvo::Error ignored;
            // The debt is passed without its sign, and the first row is the next payment due. The
            // error is dropped: when no rows come back, the split simply stays at zero.
            const QVTLoanPaymentInfos rows
                = calculator->paymentInfosForBalance(m_remainingPrinciple.abs(), payment, *rate, &ignored);
            if (!rows.isEmpty()) {
                m_nextInterest = rows.first().interestPayment;
                m_nextPrincipal = rows.first().principlePayment;
            }
        }
    }
    // With too few accounts the constructor never set up a template, so there is no amount to
    // refresh.
    if (!m_tooFewAccounts)
        m_setup.refreshTransactionTemplateAmount();
}

QVTLoanDetails *QVTNewAccountLoanScheduledPaymentController::commitAccountAndLoan(mirvo::Error *error)
{
    QVTPrimaryAccount *account = m_info.scratchPadAccount;
    // A loan is a debt whichever sign the principal was typed with.
    const Decimal opening = m_remainingPrinciple.isNegative() ? m_remainingPrinciple : m_remainingPrinciple.negated();
    // A principal typed as 200000 or as -200000 opens the account at -200000. A principal of zero
    // adds no line item to a fresh account, because there is no difference to book.
    QVTNewAccountFinishedController::createLineItemForBalance(opening, QDateTime::currentDateTime(), account);
    // The scratch package is saved before the document is searched below for the counterparts of
    // its objects.
    if (!QVTNewAccountFinishedController::commitAccount(account, error))
        return nullptr;
    QVTAccountsPackage *document = m_info.accountsPackage;
    if (!document || !m_scratchTerms)
        return nullptr;
    // Terms that already have a counterpart in the document are updated; otherwise new ones are
    // inserted for the document's account with the same unique ID.
    auto *terms = dynamic_cast<QVTLoanDetails *>(document->objectForForeignObject(m_scratchTerms));
    if (!terms) {
        QVTPrimaryAccount *mainAccount = document->primaryAccountForId(account->uniqueID());
        auto *loans = QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*document);
        terms = loans && mainAccount ? loans->insertNewLoanDetailForAccount(mainAccount, error) : nullptr;
        if (!terms)
            return nullptr;
    }
    // The terms are copied field by field, so a field added to the loan terms has to be added here
    // too, or freshly inserted document terms will lack it.
    terms->setLenderName(m_scratchTerms->lenderName());
    terms->setMinimumPayment(m_scratchTerms->minimumPayment());
    terms->setInterestRate(m_scratchTerms->interestRate());
    terms->setNextPaymentDate(m_scratchTerms->nextPaymentDate());
    terms->setCompoundSemiAnnually(m_scratchTerms->compoundSemiAnnually());
    // The category goes over by ID, since the category object itself belongs to the scratch
    // package.
    terms->setInterestCategoryID(m_scratchTerms->interestCategoryID());
    terms->setPaymentInterval(m_scratchTerms->paymentInterval());
    terms->setTotalNumberOfPayments(m_scratchTerms->totalNumberOfPayments());
    terms->setVariableRateLoan(m_scratchTerms->variableRateLoan());
    return terms;
}

QVTLoanDetails *QVTNewAccountLoanScheduledPaymentController::next(mirvo::Error *error)
{
    // Without a paying account there is no schedule to link, so going forward does the same as
    // skipping.
    if (m_tooFewAccounts)
        return skip(error);
    QVTLoanDetails *terms = commitAccountAndLoan(error);
    if (!terms)
        return nullptr;
    // This cannot be null here, because commitAccountAndLoan() returns terms only when there is a
    // document.
    QVTAccountsPackage *document = m_info.accountsPackage;
    if (QVTScheduleMatchTemplate *scratchSchedule = m_setup.scratchPadScheduleMatchTemplate()) {
        // Both the schedule and its payment must be the document's own objects. If the schedule
        // has no counterpart there, the link is set to null and the payment ID is left alone.
        auto *schedule = dynamic_cast<QVTScheduleMatchTemplate *>(document->objectForForeignObject(scratchSchedule));
        terms->setScheduleMatchTemplate(schedule);
        if (QVTTransactionTemplate *payment = schedule ? schedule->transactionTemplate() : nullptr)
            terms->setTransactionTemplateID(payment->uniqueID());
    }
    // An error from applying the changes stays in this local and does not stop the commit; only a
    // failed save is reported to the caller.
    mirvo::Error calculation;
    m_setup.applyChangesForLoan(terms, m_remainingPrinciple.abs(), &calculation);
    if (!document->save(error))
        return nullptr;
    return terms;
}

QVTLoanDetails *QVTNewAccountLoanScheduledPaymentController::skip(mirvo::Error *error)
{
    // The payment is deleted before the commit saves the scratch package, so that the save does
    // not include it.
    if (QVTTransactionTemplate *payment = m_setup.scratchPadTransactionTemplate()) {
        if (auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(
                *m_info.scratchPadAccountsPackage))
            templates->deleteTransactionTemplate(payment);
    }
    QVTLoanDetails *terms = commitAccountAndLoan(error);
    // The commit saved the scratch package before the terms were copied, so the document needs a
    // save of its own to keep them.
    if (terms && !m_info.accountsPackage->save(error))
        return nullptr;
    return terms;
}
