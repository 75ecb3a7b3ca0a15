/*
 * Keeps a loan's scheduled payment in step with the debt on its account, and keeps loan terms,
 * payment template and account consistent when one of them is edited or deleted. Both posting
 * hooks go through updateLoansPaidByTemplate, which matches loans to the template by schedule id
 * and hands each match to qvtUpdateScheduleMatchTemplateWithLoanDetails, where the split is worked
 * out. The list in m_passLoans is shared state that lives from schedulePassWillBegin to
 * schedulePassDidEnd; outside a pass loansOfPass fetches the loans anew.
 */
#include "QVTLoanFeaturePackage.h"

#include "QVTLoanDetails.h"
#include "QVTLoanInfo.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFLogging.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"

#include <QSet>

using mirvo::Decimal;
using mirvo::Error;
using OptionalDecimal = std::optional<Decimal>;

namespace {

// What the loan account still owes, as a positive amount: the running
// balance after its last line in register order, where a debt is
// negative. A balance in credit owes nothing: taken as a debt, an overpaid
// loan would be paid on for ever. None without lines.
OptionalDecimal owedOnLoanAccount(QVTPrimaryAccount *account)
{
    if (!account)
        return std::nullopt;
    // A schedules' pass may be holding the account's balances back.
    account->settleBalances();
    const QList<QVTLineItem *> lines = account->orderedLineItems();
    if (lines.isEmpty())
        return std::nullopt;
    const OptionalDecimal balance = lines.last()->runningBalance();
    if (!balance)
        return std::nullopt;
    // A running balance of -1200 gives 1200 owed, and an overpaid 50 gives 0, for which the loan's
    // payoff schedule has no rows.
    return balance->isNegative() ? -*balance : Decimal(0);
}

// False for a missing line and for a line without an amount: an absent amount does not count as
// zero.
bool holdsZero(const QVTLineItemTemplate *line)
{
    const OptionalDecimal amount = line ? line->transactionAmount() : std::nullopt;
    return amount && amount->isZero();
}

} // namespace

QVTLoanFeaturePackage::QVTLoanFeaturePackage()
    : QVTFeaturePackageOf(QString::fromLatin1(QVTLoanFeatureIdentifer))
{
}

QVTLoanDetails *QVTLoanFeaturePackage::insertNewLoanDetailForAccount(const QVTPrimaryAccount *account, Error *error)
{
    QVTAccountsPackage *package = accountsPackage();
    return QVTLoanDetails::insertNewLoanDetailsForAccount(account, package ? package->managedObjectContext() : nullptr,
                                                          error);
}

// A null loan, or one that belongs to no context, counts as already gone, so the answer is true in
// every case and the error is left untouched. The loan's own context does the deleting.
bool QVTLoanFeaturePackage::deleteLoan(QVTLoanDetails *loan, Error *)
{
    if (loan && loan->managedObjectContext())
        loan->managedObjectContext()->deleteObject(loan);
    return true;
}

// The template goes first because it is reached through the terms. If its deletion fails, the
// terms are still there and the call can be repeated.
bool QVTLoanFeaturePackage::deleteLoanAndPaymentTemplate(QVTLoanDetails *loan, Error *error)
{
    if (!loan)
        return true;
    QVTAccountsPackage *package = accountsPackage();
    QVTTransactionTemplateFeaturePackage *templates =
        package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package) : nullptr;
    if (QVTTransactionTemplate *payment = loan->transactionTemplate(); payment && templates)
        if (!templates->deleteTransactionTemplate(payment, error))
            return false;
    return deleteLoan(loan, error);
}

// The request names only the entity, with no filter and no sort order. Without a package or a
// context the list is empty.
QList<QVTLoanDetails *> QVTLoanFeaturePackage::orderedActiveLoanDetails() const
{
    QList<QVTLoanDetails *> loans;
    QVTAccountsPackage *package = accountsPackage();
    mirvo::ManagedObjectContext *context = package ? package->managedObjectContext() : nullptr;
    if (!context)
        return loans;
    Error error;
    const QList<mirvo::ManagedObject *> found =
        context->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("LoanDetails")), &error);
    // Callers cannot tell a failed fetch from a document without loans; the log line is the only
    // trace of it.
    if (error) {
        qCWarning(qvtfLogCategory).noquote() << QStringLiteral("loan fetch error %1").arg(error.localizedDescription());
        return loans;
    }
    for (mirvo::ManagedObject *object : found)
        if (auto *loan = dynamic_cast<QVTLoanDetails *>(object))
            loans.append(loan);
    return loans;
}

// Must be paired with schedulePassDidEnd: until the list is reset, loansOfPass does not see a loan
// added to the context in the meantime.
void QVTLoanFeaturePackage::schedulePassWillBegin()
{
    m_passLoans = orderedActiveLoanDetails();
}

void QVTLoanFeaturePackage::schedulePassDidEnd()
{
    m_passLoans.reset();
}

// The kept list holds plain pointers, so a loan deleted during the pass is still in it and has to
// be dropped by its deleted flag. Outside a pass this is a fresh fetch.
QList<QVTLoanDetails *> QVTLoanFeaturePackage::loansOfPass() const
{
    if (!m_passLoans)
        return orderedActiveLoanDetails();
    QList<QVTLoanDetails *> loans;
    loans.reserve(m_passLoans->size());
    for (QVTLoanDetails *loan : *m_passLoans)
        if (!loan->isDeleted())
            loans.append(loan);
    return loans;
}

// Collects the schedules first, deletes them next and the terms last, since both the template and
// the loan's own schedule are reached through the terms. An account without loan terms is left
// alone.
void QVTLoanFeaturePackage::willDeletePrimaryAccount(QVTPrimaryAccount *account)
{
    QVTLoanDetails *loan = QVTLoanDetails::loanForAccount(account);
    if (!loan)
        return;
    // Without its account the payment would go on moving money into
    // nothing: the schedules that paid the loan go with it. The template
    // stays, as a memorized transfer the user may still reuse.
    QList<QVTScheduleMatchTemplate *> schedules;
    if (QVTTransactionTemplate *payment = loan->transactionTemplate())
        schedules = payment->orderedScheduleMatchTemplates();
    // The schedule named by the terms may be missing from the template's list, for instance when
    // the template is gone. The check for duplicates keeps it from being deleted twice.
    if (QVTScheduleMatchTemplate *schedule = loan->scheduleMatchTemplate(); schedule && !schedules.contains(schedule))
        schedules.append(schedule);
    auto *templates = accountsPackage()
        ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*accountsPackage())
        : nullptr;
    // The feature package does the deleting when there is one; otherwise the schedule is removed
    // directly from its context, so that it does not outlive the loan.
    for (QVTScheduleMatchTemplate *schedule : std::as_const(schedules)) {
        if (templates)
            templates->deleteMatchTemplate(schedule);
        else if (schedule->managedObjectContext())
            schedule->managedObjectContext()->deleteObject(schedule);
    }
    deleteLoan(loan);
}

// True when at least one loan had its payment split again. The tests run from cheap to costly, and
// a template without loans or schedules leaves early with nothing changed.
bool QVTLoanFeaturePackage::updateLoansPaidByTemplate(QVTTransactionTemplate *transactionTemplate) const
{
    if (!transactionTemplate)
        return false;
    // Asked at every posting: most documents have no loan, and listing the
    // template's schedules costs more than looking at the loans.
    const QList<QVTLoanDetails *> loans = loansOfPass();
    if (loans.isEmpty())
        return false;
    const QList<QVTScheduleMatchTemplate *> schedules = transactionTemplate->orderedScheduleMatchTemplates();
    if (schedules.isEmpty())
        return false;
    bool updated = false;
    // Both schedules of a twice-monthly loan share the template, so a
    // posting by either re-splits the one payment.
    for (QVTLoanDetails *loan : loans) {
        // Terms without a schedule id are not paid by a schedule, so there is no payment to split.
        const QString scheduleID = loan->scheduleMatchTemplateID();
        if (scheduleID.isEmpty())
            continue;
        for (QVTScheduleMatchTemplate *schedule : schedules)
            if (schedule->uniqueID() == scheduleID) {
                qvtUpdateScheduleMatchTemplateWithLoanDetails(schedule, *loan);
                updated = true;
            }
    }
    return updated;
}

// Splits the payment before the posting copies it, so the amounts come from the balance as it
// stands now. Templates that pay no loan may post whatever their amount, even zero.
bool QVTLoanFeaturePackage::transactionTemplateWillInstantiateInAccount(mirvo::ManagedObject *transactionTemplate,
                                                                        mirvo::ManagedObject *)
{
    auto *payment = mirvo::objectCast<QVTTransactionTemplate>(transactionTemplate);
    // A null payment also ends here, because updateLoansPaidByTemplate answers false for it; the
    // amount below is read only from a real template.
    if (!updateLoansPaidByTemplate(payment))
        return true;
    const OptionalDecimal amount = payment->amount();
    return !(amount && amount->isZero());
}

// Runs once the posting has changed the loan account's balance, so the interest is now worked out
// on the smaller debt.
void QVTLoanFeaturePackage::transactionTemplateDidInstantiate(mirvo::ManagedObject *transactionTemplate,
                                                              mirvo::ManagedObject *)
{
    updateLoansPaidByTemplate(mirvo::objectCast<QVTTransactionTemplate>(transactionTemplate));
}

// Objects that are not transaction templates may be edited. For templates the loans are fetched
// anew instead of being taken from the pass, and terms whose account cannot be found do not block
// anything.
bool QVTLoanFeaturePackage::canEditTransactionTemplate(mirvo::ManagedObject *transactionTemplate, Error *error)
{
    auto *edited = dynamic_cast<QVTTransactionTemplate *>(transactionTemplate);
    if (!edited)
        return true;
    QSet<QString> loanAccountIDs;
    for (const QVTLoanDetails *loan : orderedActiveLoanDetails())
        if (loan->primaryAccount())
            loanAccountIDs.insert(loan->accountID());
    if (loanAccountIDs.isEmpty())
        return true;
    // Any template that moves money into a loan account, not only the
    // loan's own: an ordinary edit would undo the split the loan keeps.
    for (const QVTLineItemTemplate *line : edited->orderedLineItems()) {
        if (!loanAccountIDs.contains(line->accountID()))
            continue;
        if (error)
            *error = qvtMakeErrorCanNotEditLoanAccount(
                accountsPackage() ? accountsPackage()->primaryAccountForId(line->accountID()) : nullptr, edited);
        return false;
    }
    return true;
}

// Takes the first row of the payoff schedule for the current debt as the regular interest and
// principal, moves any difference from the template's amount into the principal, then writes both
// lines and the new amount. The template's old amount is an input, so it must not be changed
// before the principal is adjusted.
void qvtUpdateScheduleMatchTemplateWithLoanDetails(QVTScheduleMatchTemplate *schedule, const QVTLoanDetails &loan)
{
    QVTTransactionTemplate *payment = schedule ? schedule->transactionTemplate() : nullptr;
    if (!payment)
        return;
    const OptionalDecimal rate = loan.interestRateAsFraction();
    const OptionalDecimal owed = owedOnLoanAccount(loan.primaryAccount());

    OptionalDecimal interest;
    OptionalDecimal principal;
    // Without a balance or a rate, or when the schedule has no rows, both parts stay absent and
    // are written to the lines as absent.
    if (owed && rate) {
        const QVTLoanPaymentInfos rows = loan.loanInfo()->paymentInfosForBalance(*owed, std::nullopt, *rate, nullptr);
        if (!rows.isEmpty()) {
            interest = rows.first().interestPayment;
            principal = rows.first().principlePayment;
        }
    }

    const QList<QVTLineItemTemplate *> lines = payment->orderedLineItems();
    QVTLineItemTemplate *principalLine = nullptr;
    QVTLineItemTemplate *interestLine = nullptr;
    Decimal otherLines(0);
    // The principal line must both point at the loan account and be marked as variable;
    // applyChangesForLoan sets that mark. A fixed line into the loan account is counted with the
    // other lines, so it lowers what is left for the principal.
    if (lines.size() >= 2) {
        const QString loanAccountID = loan.accountID();
        const QString interestID = loan.interestCategoryID();
        for (QVTLineItemTemplate *line : lines) {
            const QString id = line->accountID();
            if (!loanAccountID.isEmpty() && id == loanAccountID && line->variableAmount())
                principalLine = line;
            else if (!interestID.isEmpty() && id == interestID)
                interestLine = line;
            else if (const OptionalDecimal amount = line->transactionAmount())
                otherLines = otherLines + *amount;
        }
    } else {
        qCWarning(qvtfLogCategory) << "we expected to find two line item templates for the transaction template for this loan";
    }

    // The template's amount is minus what the paying account pays: the
    // principal takes whatever the payment leaves, extra principal included.
    if (principalLine && principalLine->transactionAmount() && interest && principal) {
        // With a regular payment of 400 principal and 100 interest, another line of 50 and a
        // template amount of -650, the total is -650 + 500 + 50 = -100. The principal becomes 400
        // + 100 = 500, which keeps the 100 of extra principal.
        const Decimal total = payment->amount().value_or(Decimal(0)) + (*principal + *interest) + otherLines;
        principal = *principal - total;
        // The last payment repays what is left and no more.
        if (*principal > *owed)
            principal = *owed;
    }
    if (principalLine)
        principalLine->setTransactionAmount(principal);
    if (interestLine)
        interestLine->setTransactionAmount(interest);

    // The amount is rebuilt from the lines so that template and lines agree; lines without an
    // amount add nothing. In the example 500 + 100 + 50 gives -650 again, so repeated splits keep
    // the payment level until the principal is capped by the debt.
    Decimal sum(0);
    for (const QVTLineItemTemplate *line : lines)
        if (const OptionalDecimal amount = line->transactionAmount())
            sum = sum + *amount;
    if (holdsZero(principalLine) && holdsZero(interestLine))
        sum = Decimal(0);
    payment->setAmount(sum.isZero() ? Decimal(0) : -sum);
}

QVTLoanFeaturePackage *QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(const QVTAccountsPackage &package)
{
    return dynamic_cast<QVTLoanFeaturePackage *>(package.loanFeaturePackage());
}
