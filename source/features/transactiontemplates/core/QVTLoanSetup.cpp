/*
 * Runs one loan editing session on a scratch pad of the document's package. One of the two begin
 * methods must succeed first, because the setters use the scratch terms without a null test.
 * Setters parse what was typed, keep one refusal bit per sheet field and pass accepted values to
 * the scratch terms or to the schedule helper, whose template amount is refreshed where a part of
 * the payment changes. applyChanges() stops while a refusal bit is set; otherwise it copies the
 * terms and a new loan's opening balance into the document and lets the helper apply the payment.
 */
#include "QVTLoanSetup.h"

#include "QVTLoanArithmetic.h"
#include "QVTLoanDetails.h"
#include "QVTLoanFeaturePackage.h"
#include "QVTLoanInfo.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTUndoStepName.h"

#include <limits>

using mirvo::Decimal;
using mirvo::Error;

namespace {

Error loanSetupError(int code, const QString &text)
{
    return Error(QString::fromLatin1(QVTLoanSetupErrorDomain), code, text);
}

Error loanSetupFieldRefused(const QString &text)
{
    return loanSetupError(QVTLoanSetupInvalidField, text);
}

// Typed amounts may carry grouping commas and blanks, a rate its percent
// sign; nothing else is read. A comma in a rate is refused rather than
// guessed at: "6,5" must not become 65 %.
std::optional<Decimal> loanSetupTypedDecimal(const QString &text, bool percent = false)
{
    QString cleaned = text.trimmed();
    if (percent && cleaned.endsWith(QLatin1Char('%')))
        cleaned.chop(1);
    if (!percent)
        cleaned.remove(QLatin1Char(','));
    cleaned.remove(QLatin1Char(' '));
    // Callers must tell three results apart: no value for an empty field, not-a-number for
    // unreadable text, and a number. "1,250.00" is read as 1250.00 and "6.5 %" as 6.5, while a
    // lone "%" counts as empty when a rate is read.
    if (cleaned.isEmpty())
        return std::nullopt;
    const Decimal value = Decimal::fromString(cleaned);
    if (value.isNaN())
        return Decimal::notANumber();
    return value;
}

unsigned loanSetupBit(QVTLoanSetup::Field field)
{
    // One bit per enumerator, by its position: Lender is 0 and gives 1, Balance is 5 and gives 32.
    // The enumerators must stay fewer than the bits of an unsigned.
    return 1u << unsigned(field);
}

} // namespace

QString QVTLoanSetup::fieldKey(Field field)
{
    // Without a default case, compilers can warn when a new field has no key here.
    switch (field) {
    case Field::Lender: return QStringLiteral("lender");
    case Field::Rate: return QStringLiteral("rate");
    case Field::Payment: return QStringLiteral("payment");
    case Field::Interval: return QStringLiteral("interval");
    case Field::Term: return QStringLiteral("term");
    case Field::Balance: return QStringLiteral("balance");
    case Field::InterestCategory: return QStringLiteral("interestCategory");
    case Field::PayFrom: return QStringLiteral("payFrom");
    case Field::NextDate: return QStringLiteral("nextPaymentDate");
    case Field::AdditionalPayments: return QStringLiteral("additionalPayments");
    }
    return QString();
}

QVTLoanSetup::QVTLoanSetup(QVTAccountsPackage *accountsPackage)
    : m_package(accountsPackage)
{
    // Without a package there is no scratch pad, and both begin methods then fail with an error
    // instead of opening a session.
    if (m_package)
        m_scratch = m_package->makeScratchPadAccountsPackage();
}

QVTLoanSetup::~QVTLoanSetup() = default;

bool QVTLoanSetup::beginEditingLoan(QVTLoanDetails *terms, Error *error)
{
    // Everything is edited on the scratch counterpart of the terms. Missing terms, a missing
    // scratch pad, no counterpart and an object of another type all end as null and share the
    // error below.
    m_scratchTerms = terms && m_scratch ? dynamic_cast<QVTLoanDetails *>(m_scratch->objectForForeignObject(terms)) : nullptr;
    if (!m_scratchTerms) {
        if (error)
            *error = loanSetupError(QVTLoanSetupNotALoanAccount, QStringLiteral("The loan terms could not be opened."));
        return false;
    }
    m_mainTerms = terms;
    m_makingNewLoan = false;
    // The document's own account, since an existing loan's balance is read from its last line
    // there.
    m_account = terms->primaryAccount();
    return begin(error);
}

bool QVTLoanSetup::beginNewLoanForAccount(QVTPrimaryAccount *account, Error *error)
{
    QVTPrimaryAccount *copy = account && m_scratch ? m_scratch->primaryAccountForId(account->uniqueID()) : nullptr;
    auto *loans = m_scratch ? QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*m_scratch) : nullptr;
    m_scratchTerms = copy && loans ? loans->insertNewLoanDetailForAccount(copy, error) : nullptr;
    if (!m_scratchTerms) {
        // An error already set by the insertion is more precise and is kept; the general text only
        // fills an empty one.
        if (error && !*error)
            *error = loanSetupError(QVTLoanSetupNotALoanAccount, QStringLiteral("Only liability and loan accounts can carry a loan."));
        return false;
    }
    m_mainTerms = nullptr;
    m_makingNewLoan = true;
    m_account = copy;
    return begin(error);
}

bool QVTLoanSetup::begin(Error *)
{
    // The order matters. The helper gets its package, terms and scratch pad before it sets up the
    // schedule template. The split must be known before the stored principal line is compared with
    // it, and the amount is refreshed last so that an extra principal found there is counted.
    m_helper.setAccountsPackage(m_package);
    m_helper.setScratchPadLoanDetails(m_scratchTerms);
    m_helper.setScratchPadAccountsPackage(m_scratch.get());
    m_helper.setupScratchPadScheduleMatchTemplateForLoan(m_scratchTerms);
    computeSplit();
    readStoredAdditionalPrincipal();
    m_helper.refreshTransactionTemplateAmount();
    return true;
}

void QVTLoanSetup::setLenderName(const QString &name)
{
    m_scratchTerms->setLenderName(name.trimmed());
    // Any name is accepted, even an empty one, so this field is never left refused by its setter.
    markRefused(Field::Lender, false);
}

QString QVTLoanSetup::lenderName() const
{
    return m_scratchTerms ? m_scratchTerms->lenderName() : QString();
}

std::optional<Decimal> QVTLoanSetup::rateFromPercentText(const QString &percent, Error *error)
{
    const std::optional<Decimal> typed = loanSetupTypedDecimal(percent, true);
    // An empty field is no error: it means no rate, and `error` stays untouched. Callers therefore
    // detect a refusal by the error and not by the missing value.
    if (!typed)
        return std::nullopt;
    // The field always holds a percentage: 1 is one per cent, never 100 %.
    if (typed->isNaN() || typed->isNegative() || *typed >= Decimal(100)) {
        if (error)
            *error = loanSetupFieldRefused(QStringLiteral("The interest rate must be a percentage from 0 to less than 100."));
        return Decimal::notANumber();
    }
    // "6.5" becomes 0.065. Both 0 and 99.99 pass the test above, while 100 is refused.
    return *typed / Decimal(100);
}

QString QVTLoanSetup::percentTextForRate(const std::optional<Decimal> &rate)
{
    const std::optional<Decimal> fraction = qvtLoanRateAsFraction(rate);
    // No rate shows as empty text, which rateFromPercentText() reads back as no rate.
    if (!fraction || fraction->isNaN())
        return QString();
    return (*fraction * Decimal(100)).toString();
}

bool QVTLoanSetup::setInterestRateText(const QString &percent, Error *error)
{
    // A local error, because the caller may pass null and the refusal must still be noticed.
    Error refused;
    const std::optional<Decimal> rate = rateFromPercentText(percent, &refused);
    // Marked on both outcomes, so an accepted text also lifts an earlier refusal of the same
    // field.
    markRefused(Field::Rate, bool(refused));
    if (refused) {
        if (error)
            *error = refused;
        return false;
    }
    m_scratchTerms->setInterestRate(rate);
    return true;
}

QString QVTLoanSetup::interestRateText() const
{
    return m_scratchTerms ? percentTextForRate(m_scratchTerms->interestRate()) : QString();
}

bool QVTLoanSetup::setMinimumPaymentText(const QString &amount, Error *error)
{
    const std::optional<Decimal> payment = loanSetupTypedDecimal(amount);
    // An empty text is not bad: it clears the payment. An amount of 0 is accepted as well.
    const bool bad = payment && (payment->isNaN() || payment->isNegative());
    markRefused(Field::Payment, bad);
    if (bad) {
        if (error)
            *error = loanSetupFieldRefused(QStringLiteral("The payment must be an amount of 0 or more."));
        return false;
    }
    m_scratchTerms->setMinimumPayment(payment);
    m_helper.refreshTransactionTemplateAmount();
    return true;
}

bool QVTLoanSetup::setPaymentInterval(qint32 interval, Error *error)
{
    // The listed intervals are numbered 0 to 5; a value outside them never reaches the helper.
    const bool bad = interval < 0 || interval > 5;
    markRefused(Field::Interval, bad);
    if (bad) {
        if (error)
            *error = loanSetupFieldRefused(QStringLiteral("The payment interval must be one of the listed intervals."));
        return false;
    }
    m_helper.setPaymentInterval(interval);
    return true;
}

bool QVTLoanSetup::setTotalNumberOfPaymentsText(const QString &count, Error *error)
{
    const std::optional<Decimal> typed = loanSetupTypedDecimal(count);
    const std::optional<std::int64_t> whole = typed && !typed->isNaN() ? typed->toInt64() : std::nullopt;
    // `!whole` comes first because it guards the dereferences after it, covering empty and
    // unreadable text too. Comparing back with the typed value refuses fractions: 12.5 equals no
    // whole number. The upper bound keeps the cast to qint32 below from overflowing. "360" passes
    // every test.
    const bool bad = !whole || Decimal(*whole) != *typed || *whole < 1 || *whole > std::numeric_limits<qint32>::max();
    markRefused(Field::Term, bad);
    if (bad) {
        if (error)
            *error = loanSetupFieldRefused(QStringLiteral("The number of payments must be a whole number of at least 1."));
        return false;
    }
    m_scratchTerms->setTotalNumberOfPayments(qint32(*whole));
    return true;
}

bool QVTLoanSetup::setRemainingPrincipleText(const QString &amount, Error *error)
{
    const std::optional<Decimal> typed = loanSetupTypedDecimal(amount);
    // Unlike the rate and the payment, the balance cannot be cleared, so empty text is refused.
    const bool bad = !typed || typed->isNaN();
    markRefused(Field::Balance, bad);
    if (bad) {
        if (error)
            *error = loanSetupFieldRefused(QStringLiteral("The balance must be an amount."));
        return false;
    }
    // A debt typed with its sign, as statements print it, is the same debt.
    setRemainingPrinciple(typed->abs());
    return true;
}

bool QVTLoanSetup::setInterestCategory(const QVTCategory *category, Error *error)
{
    // Looked up by unique id, so a category of the document and its scratch copy lead to the same
    // object. Passing null is valid and clears the category; only a given category without a copy
    // is refused.
    const QVTCategory *copy = category ? m_scratch->categoryForId(category->uniqueID()) : nullptr;
    const bool bad = category && !copy;
    markRefused(Field::InterestCategory, bad);
    if (bad) {
        if (error)
            *error = loanSetupFieldRefused(QStringLiteral("The interest category is not a category of this document."));
        return false;
    }
    m_scratchTerms->setInterestCategory(copy);
    return true;
}

bool QVTLoanSetup::setPayingAccount(const QVTPrimaryAccount *account, Error *error)
{
    // No account means no scheduled payment. This is a valid choice, so it also lifts an earlier
    // refusal.
    if (!account) {
        m_helper.setHasScheduledTransaction(false);
        markRefused(Field::PayFrom, false);
        return true;
    }
    QVTPrimaryAccount *copy = m_scratch->primaryAccountForId(account->uniqueID());
    // The helper's choices are compared by pointer, which is why the account is first exchanged
    // for its scratch copy. An account that exists but is not among the choices is refused too.
    const bool bad = !copy || !m_helper.possibleSourceAccounts().contains(copy);
    markRefused(Field::PayFrom, bad);
    if (bad) {
        if (error)
            *error = loanSetupFieldRefused(QStringLiteral("The payment cannot be made from that account."));
        return false;
    }
    m_helper.setPayingAccount(copy);
    m_helper.setHasScheduledTransaction(true);
    return true;
}

QDateTime QVTLoanSetup::nextPaymentDate() const
{
    const QVTScheduleMatchTemplate *schedule = m_helper.scratchPadScheduleMatchTemplate();
    const QDateTime scheduled = schedule ? schedule->nextDate() : QDateTime();
    const QDateTime stored = m_scratchTerms ? m_scratchTerms->nextPaymentDate() : QDateTime();
    // The schedule's date wins only while the payment is scheduled. Otherwise the terms' own date
    // comes first and the schedule's date is the fallback, so the result is invalid only when
    // neither holds a date.
    if (m_helper.hasScheduledTransaction() && scheduled.isValid())
        return scheduled;
    return stored.isValid() ? stored : scheduled;
}

bool QVTLoanSetup::setNextPaymentDate(const QDateTime &date, Error *error)
{
    const bool bad = !date.isValid() || !m_helper.canEditNextDate();
    markRefused(Field::NextDate, bad);
    if (bad) {
        // A valid date can be refused only because the days are fixed, so its validity picks the
        // message.
        if (error)
            *error = loanSetupFieldRefused(date.isValid()
                                               ? QStringLiteral("Twice a month the payments fall on the 1st and the 15th.")
                                               : QStringLiteral("The next payment date must be a date."));
        return false;
    }
    // Schedules move on by their day fields, so the day is what counts.
    const mirvo::Calendar calendar = m_helper.calendar();
    const mirvo::DateComponents fields =
        calendar.components(mirvo::CalendarUnit::Year | mirvo::CalendarUnit::Month | mirvo::CalendarUnit::Day, date);
    // Rebuilt from year, month and day alone, so the time of day is dropped: 9 March 14:30 becomes
    // 9 March 00:00.
    const QDateTime day = calendar.dateFromComponents(fields);
    // Written to the terms and to the schedule, so nextPaymentDate() gives the same day whether or
    // not the payment is scheduled.
    m_scratchTerms->setNextPaymentDate(day);
    if (QVTScheduleMatchTemplate *schedule = m_helper.scratchPadScheduleMatchTemplate())
        schedule->setNextDate(day);
    return true;
}

bool QVTLoanSetup::compoundSemiAnnually() const
{
    return m_scratchTerms && m_scratchTerms->compoundSemiAnnually();
}

void QVTLoanSetup::setCompoundSemiAnnually(bool on)
{
    m_scratchTerms->setCompoundSemiAnnually(on);
}

bool QVTLoanSetup::variableRateLoan() const
{
    return m_scratchTerms && m_scratchTerms->variableRateLoan();
}

void QVTLoanSetup::setVariableRateLoan(bool on)
{
    m_scratchTerms->setVariableRateLoan(on);
}

void QVTLoanSetup::addAdditionalPayment()
{
    // The helper owns the list, so a changed copy is handed back to it. The amount needs no
    // refresh here because an empty row adds nothing to the payment.
    QList<QVTAdditionalLoanPaymentInfo> payments = m_helper.additionalLoanPaymentInfos();
    payments.append(QVTAdditionalLoanPaymentInfo());
    m_helper.setAdditionalLoanPaymentInfos(payments);
}

bool QVTLoanSetup::setAdditionalPayment(qsizetype row, const QVTAccount *account, const QString &amount, Error *error)
{
    QList<QVTAdditionalLoanPaymentInfo> payments = m_helper.additionalLoanPaymentInfos();
    const std::optional<Decimal> typed = loanSetupTypedDecimal(amount);
    // An empty amount is allowed and stored as none; unreadable and negative amounts are refused.
    const bool badAmount = typed && (typed->isNaN() || typed->isNegative());
    // The cast only matches the list's element type; the account is compared by pointer and not
    // changed.
    const bool badAccount = account && !m_helper.possibleDestinationAccounts().contains(const_cast<QVTAccount *>(account));
    const bool bad = row < 0 || row >= payments.size() || badAmount || badAccount;
    markRefused(Field::AdditionalPayments, bad);
    if (bad) {
        if (error)
            *error = loanSetupFieldRefused(badAccount ? QStringLiteral("An additional payment cannot go to that account.")
                                                      : QStringLiteral("The payment must be an amount of 0 or more."));
        return false;
    }
    // Replaces account and amount together, so a row never mixes an accepted value with a refused
    // one.
    payments[row] = {account, typed};
    m_helper.setAdditionalLoanPaymentInfos(payments);
    m_helper.refreshTransactionTemplateAmount();
    return true;
}

void QVTLoanSetup::removeAdditionalPayment(qsizetype row)
{
    m_helper.removeAdditionalPayment(row);
    markRefused(Field::AdditionalPayments, false);
}

Decimal QVTLoanSetup::totalPaymentAmount() const
{
    const QVTTransactionTemplate *payment = m_helper.scratchPadTransactionTemplate();
    const std::optional<Decimal> amount = payment ? payment->amount() : std::nullopt;
    // The sign is dropped, and a missing template, a missing amount or not-a-number counts as 0.
    return amount && !amount->isNaN() ? amount->abs() : Decimal(0);
}

QStringList QVTLoanSetup::refusedFields() const
{
    QStringList keys;
    // Relies on Lender being the first enumerator and AdditionalPayments the last: a field added
    // outside that range would block applyChanges() without being listed. The order also decides
    // which field its message names first.
    for (int f = int(Field::Lender); f <= int(Field::AdditionalPayments); ++f)
        if (m_refused & loanSetupBit(Field(f)))
            keys.append(fieldKey(Field(f)));
    return keys;
}

void QVTLoanSetup::markRefused(Field field, bool refused)
{
    // Refusing a field twice sets the same bit, so one accepted value is enough to clear it.
    m_refused = refused ? (m_refused | loanSetupBit(field)) : (m_refused & ~loanSetupBit(field));
}

QVTLineItem *QVTLoanSetup::openingLineItem(QVTPrimaryAccount *account) const
{
    const QList<QVTLineItem *> lines = account ? account->orderedLineItems() : QList<QVTLineItem *>();
    // Only a sole line counts as the opening balance. Once there are more, null comes back and
    // callers leave the account's lines alone.
    return lines.size() == 1 ? lines.first() : nullptr;
}

Decimal QVTLoanSetup::remainingPrinciple() const
{
    // The stored value only serves an account without lines. A new loan otherwise takes the first
    // line's amount, an existing one the running balance after the last line. A debt kept as -1000
    // is returned as 1000.
    std::optional<Decimal> balance = m_storedPrinciple;
    const QList<QVTLineItem *> lines = m_account ? m_account->orderedLineItems() : QList<QVTLineItem *>();
    if (!lines.isEmpty())
        balance = m_makingNewLoan ? std::optional<Decimal>(lines.first()->accountAmount()) : lines.last()->runningBalance();
    if (!balance || balance->isNaN())
        return Decimal(0);
    return balance->abs();
}

void QVTLoanSetup::setRemainingPrinciple(const Decimal &principal)
{
    // Either sign ends up as a debt: both 1000 and -1000 are stored as -1000.
    const Decimal owed = principal.isNegative() ? principal : -principal;
    m_storedPrinciple = owed;
    // For an existing loan the value is only remembered, because its balance follows from the
    // account's transactions.
    if (!m_makingNewLoan)
        return;
    if (QVTLineItem *opening = openingLineItem(m_account)) {
        QVTTransaction *transaction = opening->transaction();
        // For a new loan m_account is the scratch copy, so this changes the scratch line;
        // applyChanges() repeats the change on the document's line.
        transaction->beginEditing();
        opening->setAccountAmount(owed);
        transaction->endEditing();
    }
}

Error QVTLoanSetup::computeSplit()
{
    // Both parts stay 0 when the payment or the rate is missing, or when no payment could be
    // calculated.
    Decimal interest(0), principal(0);
    Error error;
    const std::optional<Decimal> rate = m_scratchTerms->interestRateAsFraction();
    if (m_scratchTerms->minimumPayment() && rate && !rate->isNaN()) {
        const std::unique_ptr<QVTLoanInfo> info = m_scratchTerms->loanInfo();
        // The first entry of the calculated list is the next payment, whose two parts are shown as
        // the split.
        m_paymentInfos = info ? info->paymentInfosForBalance(remainingPrinciple(), std::nullopt, *rate, &error)
                              : QVTLoanPaymentInfos();
        if (!m_paymentInfos.isEmpty()) {
            interest = m_paymentInfos.first().interestPayment;
            principal = m_paymentInfos.first().principlePayment;
        }
    }
    m_nextInterest = interest;
    m_nextPrincipal = principal;
    return error;
}

Error QVTLoanSetup::refreshPayoffSchedule()
{
    // The template is refreshed even when the split fails, and the calculation error is still
    // returned.
    const Error error = computeSplit();
    m_helper.refreshTransactionTemplateAmount();
    return error;
}

void QVTLoanSetup::readStoredAdditionalPrincipal()
{
    // Whatever the stored principal line pays beyond the stored terms' split
    // is extra principal. Read once, as the sheet opens: later the line is
    // what the sheet writes, and a split changed by an edit (another
    // interval, rate or payment) is no extra the person asked for.
    QVTTransactionTemplate *payment = m_helper.scratchPadTransactionTemplate();
    // With a principal part of 0 the whole stored line would be taken for extra principal.
    if (!payment || m_nextPrincipal.isZero())
        return;
    const QString accountID = m_scratchTerms->accountID();
    for (const QVTLineItemTemplate *line : payment->orderedLineItems()) {
        // The principal line is recognised by two marks: it names the loan's own account and its
        // amount is variable. Other lines, such as additional payments, are passed over.
        if (line->accountID() != accountID || !line->variableAmount())
            continue;
        if (const std::optional<Decimal> amount = line->transactionAmount()) {
            // With 250 on the line and 200 in the split, 50 is extra. With 180 on the line the
            // difference is negative and no extra is set.
            const Decimal excess = *amount - m_nextPrincipal;
            if (excess > Decimal(0))
                m_helper.setAdditionalPrincipalAmount(excess);
        }
        // Only the first matching line is looked at, even when it holds no amount.
        break;
    }
}

void QVTLoanSetup::setAdditionalPrincipalAmount(const std::optional<Decimal> &amount)
{
    m_helper.setAdditionalPrincipalAmount(amount);
    // Extra principal is part of what each payment draws, so the template's total has to follow.
    m_helper.refreshTransactionTemplateAmount();
}

void QVTLoanSetup::showVariableRateAdjustment()
{
    // Values are proposed only where none is held, so opening the adjustment again keeps what was
    // typed before.
    if (!m_variableRate) {
        const std::optional<Decimal> rate = m_scratchTerms->interestRateAsFraction();
        m_variableRate = rate && !rate->isNaN() ? *rate : Decimal::fromParts(1, -2, false); // 1 %
    }
    if (!m_variablePayment)
        m_variablePayment = m_scratchTerms->minimumPayment();
}

QString QVTLoanSetup::variableRateInterestRateText() const
{
    return percentTextForRate(m_variableRate);
}

bool QVTLoanSetup::setVariableRateInterestRateText(const QString &percent, Error *error)
{
    Error refused;
    const std::optional<Decimal> rate = rateFromPercentText(percent, &refused);
    // This field has no refusal bit: a refused text leaves the earlier proposal in place and does
    // not stop applyChanges(). Empty text clears the proposed rate.
    if (refused) {
        if (error)
            *error = refused;
        return false;
    }
    m_variableRate = rate;
    return true;
}

bool QVTLoanSetup::setVariableRateMinimumPaymentText(const QString &amount, Error *error)
{
    const std::optional<Decimal> payment = loanSetupTypedDecimal(amount);
    if (payment && (payment->isNaN() || payment->isNegative())) {
        if (error)
            *error = loanSetupFieldRefused(QStringLiteral("The payment must be an amount of 0 or more."));
        return false;
    }
    // Empty text arrives here as no value and clears the proposed payment.
    m_variablePayment = payment;
    return true;
}

void QVTLoanSetup::commitVariableRate()
{
    // Both proposals are written as they are, including empty ones. showVariableRateAdjustment()
    // has to run first, or the loan's rate and payment would be cleared.
    m_scratchTerms->setInterestRate(m_variableRate);
    m_scratchTerms->setMinimumPayment(m_variablePayment);
    m_helper.refreshTransactionTemplateAmount();
}

QVTLoanDetails *QVTLoanSetup::applyChanges(Error *error, Error *calculationError)
{
    // Checked before anything is written, so a refused field leaves the document untouched and
    // inserts no new loan terms.
    if (m_refused) {
        if (error)
            *error = loanSetupError(QVTLoanSetupFieldRefused,
                                    QStringLiteral("Correct the field \"%1\" first.").arg(refusedFields().first()));
        return nullptr;
    }
    QVTLoanDetails *terms = m_mainTerms;
    if (m_makingNewLoan) {
        // The terms name their account by unique id, so the scratch copy serves.
        auto *loans = QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*m_package);
        terms = loans ? loans->insertNewLoanDetailForAccount(m_account, error) : nullptr;
    }
    if (!terms) {
        if (error && !*error)
            *error = loanSetupError(QVTLoanSetupNotALoanAccount, QStringLiteral("The loan terms could not be stored."));
        return nullptr;
    }
    // Copied value by value, since the scratch terms are a separate object. A term added to the
    // sheet needs its own line here, or its edit ends with the scratch pad.
    terms->setLenderName(m_scratchTerms->lenderName());
    terms->setMinimumPayment(m_scratchTerms->minimumPayment());
    terms->setInterestRate(m_scratchTerms->interestRate());
    // A new schedule's first date is the terms' next payment too.
    terms->setNextPaymentDate(nextPaymentDate());
    terms->setCompoundSemiAnnually(m_scratchTerms->compoundSemiAnnually());
    // Carried over by id, because the category object itself belongs to the scratch pad.
    terms->setInterestCategoryID(m_scratchTerms->interestCategoryID());
    terms->setPaymentInterval(m_scratchTerms->paymentInterval());
    terms->setTotalNumberOfPayments(m_scratchTerms->totalNumberOfPayments());
    terms->setVariableRateLoan(m_scratchTerms->variableRateLoan());

    // A new loan's balance is its opening line: written in the document too,
    // or it would be lost with the scratch pad.
    if (m_makingNewLoan && m_storedPrinciple) {
        // m_account is the scratch copy for a new loan, so the document's account is found by the
        // same unique id. If that account holds more than one line, openingLineItem() returns null
        // and its amounts stay as they are.
        QVTPrimaryAccount *mainAccount = m_package->primaryAccountForId(m_account->uniqueID());
        if (QVTLineItem *opening = openingLineItem(mainAccount)) {
            QVTTransaction *transaction = opening->transaction();
            transaction->beginEditing();
            // Already negated by setRemainingPrinciple(), so it is written without another change
            // of sign.
            opening->setAccountAmount(*m_storedPrinciple);
            transaction->endEditing();
        }
    }
    // Runs after the terms are filled in, because the helper is handed those document terms. A
    // calculation error is passed back to the caller but does not turn the result into a failure.
    m_helper.applyChangesForLoan(terms, remainingPrinciple(), calculationError);
    if (QVTAccountsPackage *package = m_account ? m_account->accountsPackage() : nullptr)
        qvtNameUndoStep(package->managedObjectContext(), "Loan Change");
    return terms;
}
