/*
 * Edits a loan's scheduled payment on copies in a scratch accounts package and carries the result
 * over to the real one. setupScratchPadScheduleMatchTemplateForLoan must run first: it chooses the
 * scratch schedule and template and fills the list of additional payments that the setters then
 * change. applyChangesForLoan finally creates, reuses or deletes the real schedules and lines to
 * match. Objects of the two packages are matched by id or through counterpartIn, because each
 * package has its own.
 */
#include "QVTLoanScheduleMatchTemplateSetupController.h"

#include "QVTLoanDetails.h"
#include "QVTLoanInfo.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFLogging.h"

using mirvo::Decimal;
using mirvo::Error;
using OptionalDecimal = std::optional<Decimal>;

namespace {

// The one interval that needs two schedules on the same template, on the 1st and the 15th. The
// other interval codes are turned into repeat settings in updateScheduleMatchTemplateForInterval.
constexpr qint32 kTwiceAMonth = 1;

QVTTransactionTemplateFeaturePackage *loanTemplatesOf(QVTAccountsPackage *package)
{
    return package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package) : nullptr;
}

// The schedules of a template other than `first`, in the template's order.
QList<QVTScheduleMatchTemplate *> schedulesBesides(const QVTTransactionTemplate *transactionTemplate,
                                                   const QVTScheduleMatchTemplate *first)
{
    QList<QVTScheduleMatchTemplate *> others;
    if (transactionTemplate)
        for (QVTScheduleMatchTemplate *schedule : transactionTemplate->orderedScheduleMatchTemplates())
            if (schedule != first)
                others.append(schedule);
    return others;
}

// Finds the object in the given package that stands for an object of another one. Null when either
// argument is null, when there is no counterpart or when it has a different type.
template <typename Object>
Object *counterpartIn(QVTAccountsPackage *package, mirvo::ManagedObject *object)
{
    return package && object ? dynamic_cast<Object *>(package->objectForForeignObject(object)) : nullptr;
}

} // namespace

// The second schedule is not stored anywhere; it is the template's first schedule other than the
// main scratch one, looked up at each call. Null unless the payment has two schedules.
QVTScheduleMatchTemplate *QVTLoanScheduleMatchTemplateSetupController::scratchPadSecondScheduleMatchTemplate() const
{
    const QList<QVTScheduleMatchTemplate *> others = schedulesBesides(m_scratchTemplate, m_scratchSchedule);
    return others.isEmpty() ? nullptr : others.first();
}

void QVTLoanScheduleMatchTemplateSetupController::setAdditionalPrincipalAmount(const OptionalDecimal &amount)
{
    m_additionalPrincipal = amount;
    refreshTransactionTemplateAmount();
}

void QVTLoanScheduleMatchTemplateSetupController::setAdditionalLoanPaymentInfos(const QList<QVTAdditionalLoanPaymentInfo> &payments)
{
    m_additionalPayments = payments;
}

// An index out of range removes nothing.
void QVTLoanScheduleMatchTemplateSetupController::removeAdditionalPayment(qsizetype index)
{
    if (index >= 0 && index < m_additionalPayments.size())
        m_additionalPayments.removeAt(index);
    refreshTransactionTemplateAmount();
}

// The loan account is left out because it cannot pay itself. The comparison is by id, and terms
// without an account id leave the list whole.
QList<QVTPrimaryAccount *> QVTLoanScheduleMatchTemplateSetupController::possibleSourceAccounts() const
{
    QList<QVTPrimaryAccount *> accounts = m_scratchPad ? m_scratchPad->orderedActiveSourceAccounts() : QList<QVTPrimaryAccount *>();
    const QString loanID = m_scratchTerms ? m_scratchTerms->accountID() : QString();
    accounts.removeIf([&loanID](const QVTPrimaryAccount *each) { return !loanID.isEmpty() && each->uniqueID() == loanID; });
    return accounts;
}

// The loan account is left out here too, as the principal line already pays into it.
QList<QVTAccount *> QVTLoanScheduleMatchTemplateSetupController::possibleDestinationAccounts() const
{
    QList<QVTAccount *> accounts = m_scratchPad ? m_scratchPad->orderedActiveDestinationAccounts() : QList<QVTAccount *>();
    const QString loanID = m_scratchTerms ? m_scratchTerms->accountID() : QString();
    accounts.removeIf([&loanID](const QVTAccount *each) { return !loanID.isEmpty() && each->uniqueID() == loanID; });
    return accounts;
}

// Looks in the real package, not the scratch pad, although the id comes from the scratch terms.
QVTPrimaryAccount *QVTLoanScheduleMatchTemplateSetupController::account() const
{
    if (!m_accountsPackage || !m_scratchTerms || m_scratchTerms->accountID().isEmpty())
        return nullptr;
    return m_accountsPackage->primaryAccountForId(m_scratchTerms->accountID());
}

mirvo::Calendar QVTLoanScheduleMatchTemplateSetupController::calendar() const
{
    if (!m_accountsPackage) {
        qCWarning(qvtfLogCategory) << "we have a nil calendar, the accounts package should be set";
        return mirvo::Calendar::current();
    }
    return m_accountsPackage->packageCalendar();
}

// Keeps the year and month of the date and replaces the day, so 20 March with day 15 gives 15
// March. The time of day is not carried over.
QDateTime QVTLoanScheduleMatchTemplateSetupController::dayOfMonth(const QDateTime &date, int day) const
{
    const mirvo::Calendar cal = calendar();
    const mirvo::DateComponents fields =
        cal.components(mirvo::CalendarUnit::Year | mirvo::CalendarUnit::Month | mirvo::CalendarUnit::Day, date);
    mirvo::DateComponents wanted;
    wanted.year = fields.year;
    wanted.month = fields.month;
    wanted.day = day;
    return cal.dateFromComponents(wanted);
}

void QVTLoanScheduleMatchTemplateSetupController::setPayingAccount(const QVTPrimaryAccount *payingAccount)
{
    // Both schedules of a twice-monthly loan draw from the paying account:
    // a posting goes into the template's default account either way, and a
    // loan account paying itself would make no sense in the schedule list.
    if (m_scratchSchedule)
        m_scratchSchedule->setAccount(payingAccount);
    for (QVTScheduleMatchTemplate *schedule : schedulesBesides(m_scratchTemplate, m_scratchSchedule))
        schedule->setAccount(payingAccount);
}

// Finds or makes the schedule and template to edit, gives them a next date, reads the additional
// payments from the template's lines and applies the interval last. Null terms are allowed and
// lead to a new schedule with interval 0.
void QVTLoanScheduleMatchTemplateSetupController::setupScratchPadScheduleMatchTemplateForLoan(QVTLoanDetails *terms)
{
    QVTTransactionTemplate *transactionTemplate = nullptr;
    QVTScheduleMatchTemplate *schedule = nullptr;
    if (terms) {
        transactionTemplate = counterpartIn<QVTTransactionTemplate>(m_scratchPad, terms->transactionTemplate());
        schedule = counterpartIn<QVTScheduleMatchTemplate>(m_scratchPad, terms->scheduleMatchTemplate());
        // Set only when the loan already has a payment. A schedule made below is just a draft and
        // does not turn the payment on; applyChangesForLoan acts on this flag.
        if (transactionTemplate || schedule)
            m_hasScheduledTransaction = true;
    }
    QVTTransactionTemplateFeaturePackage *scratchTemplates = loanTemplatesOf(m_scratchPad);
    // With neither part found, both are made new, drawing on the last possible source account.
    // With only one found, the other is taken from it, so that schedule and template belong
    // together. Without a template feature package both may stay null, which the other methods
    // allow for.
    if (!transactionTemplate && !schedule && scratchTemplates) {
        const QList<QVTPrimaryAccount *> sources = possibleSourceAccounts();
        schedule = scratchTemplates->insertNewScheduleMatchTemplate(sources.isEmpty() ? nullptr : sources.last());
        if (schedule)
            schedule->setUnlimitedRepeat(true); // a loan is paid until it is repaid
        transactionTemplate = scratchTemplates->insertNewTemplateForMatch(schedule);
    } else if (schedule && !transactionTemplate) {
        transactionTemplate = schedule->transactionTemplate();
    } else if (transactionTemplate && !schedule) {
        const QList<QVTScheduleMatchTemplate *> schedules = transactionTemplate->orderedScheduleMatchTemplates();
        schedule = schedules.isEmpty() ? nullptr : schedules.first();
    }
    m_scratchSchedule = schedule;
    m_scratchTemplate = transactionTemplate;

    // A schedule that already has a date keeps it. This must happen before the interval is
    // applied, because the twice-monthly branch needs a valid date to work from.
    if (m_scratchSchedule && !m_scratchSchedule->nextDate().isValid()) {
        const mirvo::Calendar cal = calendar();
        mirvo::DateComponents next;
        const mirvo::DateComponents now =
            cal.components(mirvo::CalendarUnit::Year | mirvo::CalendarUnit::Month | mirvo::CalendarUnit::Day, today());
        next.year = now.year;
        next.month = now.month.value_or(1) + 1; // December rolls into January
        next.day = 1;
        m_scratchSchedule->setNextDate(cal.dateFromComponents(next));
    }

    // Whatever is neither principal nor interest counts as an additional payment. The list is
    // rebuilt from nothing, so a second setup does not double the entries; lines without an
    // account are skipped.
    m_additionalPayments.clear();
    if (m_scratchTemplate) {
        const QString loanID = m_scratchTerms ? m_scratchTerms->accountID() : QString();
        const QString interestID = m_scratchTerms ? m_scratchTerms->interestCategoryID() : QString();
        for (const QVTLineItemTemplate *line : m_scratchTemplate->orderedLineItems()) {
            const QVTAccount *lineAccount = line->account();
            if (!lineAccount || line->accountID() == loanID || line->accountID() == interestID)
                continue;
            m_additionalPayments.append({lineAccount, line->transactionAmount()});
        }
    }
    // Comes last because it works on the scratch schedule and template chosen above.
    setPaymentInterval(terms ? terms->paymentInterval() : 0);
}

// Stores the interval in the scratch terms as well, then brings the number of scratch schedules
// and their repeat settings into line with it. Without a scratch template only the stored values
// change.
void QVTLoanScheduleMatchTemplateSetupController::setPaymentInterval(qint32 interval)
{
    m_paymentInterval = interval;
    if (m_scratchTerms)
        m_scratchTerms->setPaymentInterval(interval);
    m_canEditNextDate = true;
    if (!m_scratchTemplate)
        return;
    if (interval == kTwiceAMonth) {
        // The dates are fixed to the 1st and the 15th, so the next date is not open to editing.
        m_canEditNextDate = false;
        if (m_scratchSchedule && m_scratchSchedule->nextDate().isValid()) {
            const QDateTime first = dayOfMonth(m_scratchSchedule->nextDate(), 1);
            m_scratchSchedule->setNextDate(first);
            // Adds the second schedule only while there is exactly one, so choosing the same
            // interval again does not add a third. A next date of 20 March gives 1 March here and
            // 15 March for the new schedule, which takes its account and its repeat limits from
            // the first.
            if (m_scratchTemplate->orderedScheduleMatchTemplates().size() == 1) {
                if (QVTTransactionTemplateFeaturePackage *scratchTemplates = loanTemplatesOf(m_scratchPad)) {
                    QVTScheduleMatchTemplate *second =
                        scratchTemplates->insertNewScheduleMatchTemplate(m_scratchSchedule->account());
                    if (second) {
                        second->setTransactionTemplate(m_scratchTemplate);
                        second->setUnlimitedRepeat(m_scratchSchedule->unlimitedRepeat());
                        second->setNumberOfPosts(m_scratchSchedule->numberOfPosts());
                        second->setNextDate(dayOfMonth(first, 15));
                    }
                }
            }
        }
    } else if (m_scratchTemplate->orderedScheduleMatchTemplates().size() > 1) {
        // Leaving the twice-monthly interval removes the extra schedule. The main one stays, with
        // the date it has.
        if (QVTScheduleMatchTemplate *second = scratchPadSecondScheduleMatchTemplate())
            if (QVTTransactionTemplateFeaturePackage *scratchTemplates = loanTemplatesOf(m_scratchPad))
                scratchTemplates->deleteMatchTemplate(second);
    }
    // The list is read again here so that it includes a schedule just added and leaves out one
    // just deleted.
    for (QVTScheduleMatchTemplate *schedule : m_scratchTemplate->orderedScheduleMatchTemplates())
        updateScheduleMatchTemplateForInterval(schedule, interval);
}

// Codes 0 and 1 fall to the default of a month. For twice a month that is right because each of
// the two schedules posts once a month.
void QVTLoanScheduleMatchTemplateSetupController::updateScheduleMatchTemplateForInterval(QVTScheduleMatchTemplate *schedule,
                                                                                        qint32 loanInterval)
{
    if (!schedule)
        return;
    QVTFCalendarIntervalType interval = QVTFCalendarIntervalMonth;
    switch (loanInterval) {
    case 2:
        interval = QVTFCalendarIntervalTwoWeeks;
        break;
    case 3:
        interval = QVTFCalendarIntervalQuarter;
        break;
    case 4:
        interval = QVTFCalendarIntervalYear;
        break;
    case 5:
        interval = QVTFCalendarIntervalWeek;
        break;
    default:
        break;
    }
    // Two weeks is written as a week with a multiplier of 2. The other branch has to set the
    // multiplier back to 1, or a change from two weeks to a quarter would keep the 2.
    if (interval == QVTFCalendarIntervalTwoWeeks) {
        schedule->setRepeatInterval(QVTFCalendarIntervalWeek);
        schedule->setRepeatMultiplier(2);
    } else {
        schedule->setRepeatInterval(interval);
        schedule->setRepeatMultiplier(1);
    }
}

// Adds up the extra principal, the additional payments and the minimum payment, each only if
// present: 100 + 50 + 500 gives 650. The sum is positive and serves the scratch template only;
// applyChangesForLoan works out its own total and does not read this one.
void QVTLoanScheduleMatchTemplateSetupController::refreshTransactionTemplateAmount()
{
    if (!m_scratchTemplate)
        return;
    Decimal total(0);
    if (m_additionalPrincipal)
        total = total + *m_additionalPrincipal;
    for (const QVTAdditionalLoanPaymentInfo &payment : std::as_const(m_additionalPayments))
        if (payment.amount)
            total = total + *payment.amount;
    if (const OptionalDecimal minimum = m_scratchTerms ? m_scratchTerms->minimumPayment() : std::nullopt)
        total = total + *minimum;
    m_scratchTemplate->setAmount(total);
}

// Brings the real payment into the state of the scratch one: first schedule and template, then the
// number and dates of the schedules, then the lines, and last the amount. The terms passed in
// receive links to whatever had to be made. A failed calculation is reported but does not stop the
// writing.
void QVTLoanScheduleMatchTemplateSetupController::applyChangesForLoan(QVTLoanDetails *terms, const Decimal &remainingPrinciple,
                                                                      Error *calculationError)
{
    QVTTransactionTemplateFeaturePackage *templates = loanTemplatesOf(m_accountsPackage);
    if (!terms || !templates)
        return;
    QVTTransactionTemplate *transactionTemplate = terms->transactionTemplate();
    QVTScheduleMatchTemplate *schedule = terms->scheduleMatchTemplate();

    if (!m_hasScheduledTransaction) {
        // The terms keep the ids: turning the payment on again makes new ones.
        if (transactionTemplate && schedule)
            templates->deleteTransactionTemplate(transactionTemplate);
        return;
    }
    // The payment is switched on but nothing has been set up to copy from.
    if (!m_scratchSchedule || !m_scratchTemplate)
        return;

    // The scratch schedule's own account belongs to the scratch pad, so its id is used to find the
    // real one.
    QVTPrimaryAccount *payingAccount = m_accountsPackage->primaryAccountForId(m_scratchSchedule->accountID());
    if (!schedule) {
        schedule = templates->insertNewScheduleMatchTemplate(payingAccount);
        if (!schedule)
            return;
        schedule->setUnlimitedRepeat(m_scratchSchedule->unlimitedRepeat());
        schedule->setNumberOfPosts(m_scratchSchedule->numberOfPosts());
        // A template that lost its schedule is reused rather than left
        // behind with lines into the loan account.
        if (transactionTemplate)
            schedule->setTransactionTemplate(transactionTemplate);
        else
            transactionTemplate = templates->insertNewTemplateForMatch(schedule);
        terms->setTransactionTemplate(transactionTemplate);
        terms->setScheduleMatchTemplate(schedule);
    } else if (!transactionTemplate) {
        // The schedule may still know its template although the terms do not. A new template is
        // made only if it has none.
        transactionTemplate = schedule->transactionTemplate();
        if (!transactionTemplate)
            transactionTemplate = templates->insertNewTemplateForMatch(schedule);
        terms->setTransactionTemplate(transactionTemplate);
    }
    if (!transactionTemplate)
        return;

    schedule->setAccount(payingAccount);
    if (QVTTransactionType *transfer = m_accountsPackage->transactionTypeForIdentifier(QStringLiteral("Transfer")))
        transactionTemplate->setTransactionType(transfer);

    // Counted after the steps above, so a schedule made there is included.
    const qsizetype scratchSchedules = m_scratchTemplate->orderedScheduleMatchTemplates().size();
    QList<QVTScheduleMatchTemplate *> others = schedulesBesides(transactionTemplate, schedule);
    QVTScheduleMatchTemplate *second = others.isEmpty() ? nullptr : others.first();
    const qsizetype mainSchedules = transactionTemplate->orderedScheduleMatchTemplates().size();
    // Only the changes from one to two schedules and from two to one are made here. When both
    // sides have two, the existing second schedule is kept and overwritten below.
    if (scratchSchedules == 2 && mainSchedules == 1) {
        second = templates->insertNewScheduleMatchTemplate(payingAccount);
        if (second)
            second->setTransactionTemplate(transactionTemplate);
    } else if (scratchSchedules == 1 && mainSchedules == 2 && second) {
        templates->deleteMatchTemplate(second);
        second = nullptr;
    }

    schedule->setNextDate(m_scratchSchedule->nextDate());
    schedule->setRepeatInterval(m_scratchSchedule->repeatInterval());
    schedule->setRepeatMultiplier(m_scratchSchedule->repeatMultiplier());
    // The second schedule has its own account and date, so it is copied from its scratch twin and
    // not from the first.
    if (const QVTScheduleMatchTemplate *scratchSecond = scratchPadSecondScheduleMatchTemplate(); scratchSecond && second) {
        second->setAccount(m_accountsPackage->primaryAccountForId(scratchSecond->accountID()));
        second->setNextDate(scratchSecond->nextDate());
        second->setRepeatInterval(scratchSecond->repeatInterval());
        second->setRepeatMultiplier(scratchSecond->repeatMultiplier());
        second->setUnlimitedRepeat(scratchSecond->unlimitedRepeat());
        second->setNumberOfPosts(scratchSecond->numberOfPosts());
    }

    // The scratch terms hold the edited values; the terms passed in stand in for them when there
    // are none.
    const QVTLoanDetails *scratchTerms = m_scratchTerms ? m_scratchTerms : terms;
    // An empty lender name leaves the present title alone.
    if (!scratchTerms->lenderName().isEmpty())
        transactionTemplate->setTitle(scratchTerms->lenderName());

    // These zeros stay if the rate or the minimum payment is missing or the schedule has no rows,
    // so the lines then get zero amounts, not absent ones. The schedule is asked for only with a
    // minimum payment because paymentInfosForBalance requires one.
    Decimal interest(0);
    Decimal principal(0);
    const OptionalDecimal rate = scratchTerms->interestRateAsFraction();
    if (scratchTerms->minimumPayment() && rate) {
        Error error;
        const QVTLoanPaymentInfos rows =
            scratchTerms->loanInfo()->paymentInfosForBalance(remainingPrinciple, std::nullopt, *rate, &error);
        if (!rows.isEmpty()) {
            interest = rows.first().interestPayment;
            principal = rows.first().principlePayment;
        }
        if (error && calculationError)
            *calculationError = error;
    }

    // One or two lines are taken by position, since their accounts are overwritten below anyway,
    // and a missing interest line is added. With more lines position says nothing, so they are
    // found by account id. That search uses the ids in the terms passed in, whereas the lines are
    // then given the ids of the scratch terms.
    QList<QVTLineItemTemplate *> lines = transactionTemplate->orderedLineItems();
    QVTLineItemTemplate *principalLine = nullptr;
    QVTLineItemTemplate *interestLine = nullptr;
    if (lines.size() == 1) {
        principalLine = lines.first();
        interestLine = transactionTemplate->insertNewLineItem();
    } else if (lines.size() == 2) {
        principalLine = lines.at(0);
        interestLine = lines.at(1);
    } else if (lines.size() > 2) {
        for (QVTLineItemTemplate *line : std::as_const(lines)) {
            if (!terms->accountID().isEmpty() && line->accountID() == terms->accountID())
                principalLine = line;
            else if (!terms->interestCategoryID().isEmpty() && line->accountID() == terms->interestCategoryID())
                interestLine = line;
        }
    }

    // Extra principal goes into the principal line and so into the total. Later splits keep it, as
    // they give the principal whatever the template's amount leaves over.
    if (m_additionalPrincipal)
        principal = principal + *m_additionalPrincipal;
    if (principalLine) {
        principalLine->setTransactionAmount(principal);
        principalLine->setAccountID(scratchTerms->accountID());
        // qvtUpdateScheduleMatchTemplateWithLoanDetails accepts only a variable line into the loan
        // account as the principal line. Without this mark later postings would not adjust the
        // principal.
        principalLine->setVariableAmount(true);
    }
    if (interestLine) {
        interestLine->setAccountID(scratchTerms->interestCategoryID());
        interestLine->setTransactionAmount(interest);
    }

    // Read again because an interest line may have been added. What remains after taking out
    // principal and interest carries the additional payments.
    QList<QVTLineItemTemplate *> otherLines = transactionTemplate->orderedLineItems();
    otherLines.removeIf([&](const QVTLineItemTemplate *line) { return line == principalLine || line == interestLine; });
    // Surplus lines go from the front: with three lines and one payment the first two are deleted
    // and the last is reused.
    while (otherLines.size() > m_additionalPayments.size())
        transactionTemplate->deleteLineItemTemplate(otherLines.takeFirst());

    Decimal total = principal + interest;
    qsizetype reused = 0;
    // Payments fill the remaining lines in order, and new lines are added once those run out. An
    // entry with neither account nor amount gets no new line, though it still overwrites a reused
    // one.
    for (const QVTAdditionalLoanPaymentInfo &payment : std::as_const(m_additionalPayments)) {
        QVTLineItemTemplate *line = nullptr;
        if (reused < otherLines.size())
            line = otherLines.at(reused++);
        else if (payment.account || payment.amount)
            line = transactionTemplate->insertNewLineItem();
        if (!line)
            continue;
        line->setAccount(payment.account);
        line->setTransactionAmount(payment.amount);
        if (payment.amount)
            total = total + *payment.amount;
    }
    // The template's amount is seen from the paying account, hence the minus: 500 principal with
    // the extra included, 100 interest and 50 for another payment give -650. The later splits read
    // the amount with this sign.
    transactionTemplate->setAmount(total.isZero() ? Decimal(0) : -total);
}
