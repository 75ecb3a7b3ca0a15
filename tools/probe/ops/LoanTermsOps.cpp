// Loan terms of a document and the payment template built from them.
// Accounts and categories by full name (or unique id), dates local
// "yyyy-MM-ddTHH:mm:ss" (a bare "yyyy-MM-dd" is the start of that day),
// decimals as text.
//   {"op":"doc.loan","path","account","lenderName","interestRate","minimumPayment",
//    "paymentInterval","compoundSemiAnnually","variableRateLoan","totalNumberOfPayments",
//    "nextPaymentDate","interestCategory","template","schedule"}
//     makes the account's terms when it has none (liability and loan
//     accounts only), sets the keys given (null clears; a null
//     "totalNumberOfPayments" stores 1) and answers the terms:
//     {"account","accountID","interestCategory","interestCategoryID","lenderName","interestRate",
//      "minimumPayment","paymentInterval","compoundSemiAnnually","variableRateLoan",
//      "totalNumberOfPayments","nextPaymentDate","template","transactionTemplateID",
//      "schedule","scheduleMatchTemplateID"}.
//   {"op":"doc.loanApply","path","account","payingAccount","interval","additionalPrincipal",
//    "additional":[{"account","amount"}],"scheduled":true,"remainingPrinciple","today"}
//     edits the loan's payment in the loan setup sheet's session (QVTLoanSetup)
//     as a person sets its fields ("scheduled": false chooses no paying
//     account; "remainingPrinciple" is the balance field) and ends it with OK: {"template":{…as doc.templates lists it, amounts to the
//     cent}|null,"total",
//     "canEditNextDate","error":null|{…the calculation error}}. Without
//     "additional" the payments already on the template stay; without
//     "remainingPrinciple" the sheet's own balance (the amount the account's
//     last line leaves, whatever its sign) is split.
#include "DocumentOpSupport.h"
#include "LoanOpSupport.h"
#include "ProbeRegistry.h"
#include "TemplateOpSupport.h"

#include "QVTLoanArithmetic.h"
#include "QVTLoanDetails.h"
#include "QVTLoanFeaturePackage.h"
#include "QVTLoanSetup.h"

#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTUniqueBankID.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;
using OptionalDecimal = std::optional<Decimal>;

// For requests that are well formed but name something the document cannot supply. The code is
// ProbeMalformedRequest, so only the text tells which name failed.
Error loanTermsRefused(const QString &why)
{
    return Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest, why);
}

// A default QJsonValue is null, which gives "error":null when nothing went wrong. The object form
// lets an error travel inside an answer that otherwise succeeded.
QJsonValue loanTermsErrorJson(const Error &error)
{
    if (!error)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("domain"), error.domain()},
                       {QStringLiteral("code"), error.code()},
                       {QStringLiteral("message"), error.localizedDescription()},
                       {QStringLiteral("failureReason"), error.localizedFailureReason()},
                       {QStringLiteral("recoverySuggestion"), error.localizedRecoverySuggestion()}};
}

QJsonValue loanTermsText(const QString &value)
{
    return value.isEmpty() ? QJsonValue() : QJsonValue(value);
}

// The one account (source account or category) with that full name or id.
QVTAccount *loanTermsAccountNamed(mirvo::ManagedObjectContext *context, const QString &name)
{
    // The same text fills both placeholders, so the caller need not say whether it holds a full
    // name or an id.
    const mirvo::FetchRequest request(QStringLiteral("Account"),
                                      mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"), {name, name}));
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, nullptr);
    // Two accounts that match are refused just like none, so an ambiguous name does not pick one
    // of them. Callers narrow the result with their own cast to a category or a source account.
    return found.size() == 1 ? dynamic_cast<QVTAccount *>(found.first()) : nullptr;
}

// Tells a key given as null from one left out. The readers below return an empty value for both,
// so applyTermsChange needs this test to know whether to clear a term or leave it alone.
bool loanTermsHas(const QJsonObject &request, const char *key)
{
    return request.contains(QLatin1String(key));
}

// Present and null: cleared (none); text: the decimal; else malformed.
bool loanTermsDecimal(const QJsonObject &object, const char *key, OptionalDecimal *value, Error *error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    *value = std::nullopt;
    if (json.isUndefined() || json.isNull())
        return true;
    // Only text is accepted: the JSON number 0.06 becomes NaN and is refused, while "0.06" is
    // read. The loan arithmetic operations take both forms.
    const Decimal d = json.isString() ? Decimal::fromString(json.toString()) : Decimal::notANumber();
    if (d.isNaN()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a decimal number in a string").arg(QLatin1String(key)));
        return false;
    }
    *value = d;
    return true;
}

bool loanTermsBool(const QJsonObject &request, const char *key, std::optional<bool> *value, Error *error)
{
    const QJsonValue json = request.value(QLatin1String(key));
    *value = std::nullopt;
    if (json.isUndefined() || json.isNull())
        return true;
    // No conversion is tried, so 1 and "true" are refused.
    if (!json.isBool()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return false;
    }
    *value = json.toBool();
    return true;
}

bool loanTermsInt(const QJsonObject &request, const char *key, std::optional<qint32> *value, Error *error)
{
    const QJsonValue json = request.value(QLatin1String(key));
    *value = std::nullopt;
    if (json.isUndefined() || json.isNull())
        return true;
    const double number = json.toDouble(0.5);
    // The round trip through qint32 finds fractions: 2.5 becomes 2, which differs from 2.5 and is
    // refused, while 12.0 comes back equal and passes. A value that is no number reads as 0.5
    // above and fails on its kind.
    if (!json.isDouble() || number != double(qint32(number))) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(key)));
        return false;
    }
    *value = qint32(number);
    return true;
}

// A null result comes with the error filled in, so callers can return it directly. The error must
// be empty on entry, since it is tested right after the name is read.
QVTPrimaryAccount *loanAccountOf(ProbeDocument &document, const QJsonObject &request, Error *error)
{
    const auto name = probeRequiredString(request, "account", error);
    if (*error)
        return nullptr;
    // The lookup also finds categories; the cast turns those into null, so a category's name is
    // refused here.
    auto *account = dynamic_cast<QVTPrimaryAccount *>(loanTermsAccountNamed(document.context(), *name));
    if (!account)
        *error = loanTermsRefused(QStringLiteral("no source account \"%1\"").arg(*name));
    return account;
}

// Everything is read and checked before the first change.
struct TermsChange {
    // An empty optional, an invalid date or a null pointer can mean either "given as null" or "not
    // given". The struct does not record which; applyTermsChange asks the request again.
    std::optional<QString> lenderName;
    OptionalDecimal interestRate, minimumPayment;
    std::optional<qint32> paymentInterval, totalNumberOfPayments;
    std::optional<bool> compoundSemiAnnually, variableRateLoan;
    QDateTime nextPaymentDate;
    // These three point to objects found through the document and are not owned, so the change
    // must be used while the document is open.
    const QVTCategory *interestCategory = nullptr;
    const QVTTransactionTemplate *transactionTemplate = nullptr;
    const QVTScheduleMatchTemplate *schedule = nullptr;
    // Ids kept as plain text with no lookup, so they may name an object that does not exist.
    std::optional<QString> interestCategoryID, transactionTemplateID, scheduleMatchTemplateID;
};

// Looks names up and fills the change without touching the loan, so a refusal at any field leaves
// the terms as they were.
bool readTermsChange(const QJsonObject &request, ProbeDocument &document, TermsChange *change, Error *error)
{
    change->lenderName = probeOptionalString(request, "lenderName", error);
    change->interestCategoryID = probeOptionalString(request, "interestCategoryID", error);
    change->transactionTemplateID = probeOptionalString(request, "transactionTemplateID", error);
    change->scheduleMatchTemplateID = probeOptionalString(request, "scheduleMatchTemplateID", error);
    // One test covers the four texts read above. After it the chain stops at the first bad field,
    // so that field's error is the one returned.
    if (*error || !loanTermsDecimal(request, "interestRate", &change->interestRate, error)
        || !loanTermsDecimal(request, "minimumPayment", &change->minimumPayment, error)
        || !loanTermsInt(request, "paymentInterval", &change->paymentInterval, error)
        || !loanTermsInt(request, "totalNumberOfPayments", &change->totalNumberOfPayments, error)
        || !loanTermsBool(request, "compoundSemiAnnually", &change->compoundSemiAnnually, error)
        || !loanTermsBool(request, "variableRateLoan", &change->variableRateLoan, error))
        return false;
    // The block runs only for a date that was given as text; otherwise nextPaymentDate stays
    // invalid, which is how a null date is carried to the loan.
    if (const auto date = probeOptionalString(request, "nextPaymentDate", error); date) {
        change->nextPaymentDate = probeReadDocumentDate(*date, document.package());
        if (!change->nextPaymentDate.isValid()) {
            *error = probeMalformed(QStringLiteral("\"nextPaymentDate\" must be a date"));
            return false;
        }
    }
    if (const auto name = probeOptionalString(request, "interestCategory", error); name) {
        // A source account of that name fails the cast and is refused like an unknown one.
        change->interestCategory = dynamic_cast<QVTCategory *>(loanTermsAccountNamed(document.context(), *name));
        if (!change->interestCategory) {
            *error = loanTermsRefused(QStringLiteral("no category \"%1\"").arg(*name));
            return false;
        }
    }
    if (const auto name = probeOptionalString(request, "template", error); name) {
        // The identifier is tried first, so a template whose identifier equals the text wins over
        // another whose title does.
        change->transactionTemplate = QVTTransactionTemplate::transactionTemplateForIdentifier(*name, document.context());
        if (!change->transactionTemplate)
            change->transactionTemplate = QVTTransactionTemplate::transactionTemplateWithTitle(*name, document.context());
        if (!change->transactionTemplate) {
            *error = loanTermsRefused(QStringLiteral("no template \"%1\"").arg(*name));
            return false;
        }
    }
    if (const auto id = probeOptionalString(request, "schedule", error); id) {
        // Schedules are looked up by id alone; unlike templates there is no second try by title.
        change->schedule = dynamic_cast<QVTScheduleMatchTemplate *>(
            qvtManagedObjectWithID(document.context(), *id, QStringLiteral("ScheduleMatchTemplate")));
        if (!change->schedule) {
            *error = loanTermsRefused(QStringLiteral("no schedule \"%1\"").arg(*id));
            return false;
        }
    }
    // The date, category, template and schedule reads above are followed only by a test for a
    // value, so an error left by one of them is caught here.
    return !*error;
}

// Sets a term only when its key is in the request. The order matters when a request holds both an
// object and its id, such as "interestCategory" and "interestCategoryID": the id is set last and
// so has the final word.
void applyTermsChange(const QJsonObject &request, const TermsChange &change, QVTLoanDetails *loan)
{
    if (loanTermsHas(request, "lenderName"))
        loan->setLenderName(change.lenderName.value_or(QString()));
    // A null rate passes on as an empty optional, whereas a null interval below becomes 0 and a
    // null flag becomes false.
    if (loanTermsHas(request, "interestRate"))
        loan->setInterestRate(change.interestRate);
    if (loanTermsHas(request, "minimumPayment"))
        loan->setMinimumPayment(change.minimumPayment);
    if (loanTermsHas(request, "paymentInterval"))
        loan->setPaymentInterval(change.paymentInterval.value_or(0));
    if (loanTermsHas(request, "totalNumberOfPayments"))
        loan->setTotalNumberOfPayments(change.totalNumberOfPayments);
    if (loanTermsHas(request, "compoundSemiAnnually"))
        loan->setCompoundSemiAnnually(change.compoundSemiAnnually.value_or(false));
    if (loanTermsHas(request, "variableRateLoan"))
        loan->setVariableRateLoan(change.variableRateLoan.value_or(false));
    // A null date arrives here as an invalid QDateTime.
    if (loanTermsHas(request, "nextPaymentDate"))
        loan->setNextPaymentDate(change.nextPaymentDate);
    // A null pointer is passed on when the key was null. A name that was not found cannot get this
    // far, because readTermsChange has refused it.
    if (loanTermsHas(request, "interestCategory"))
        loan->setInterestCategory(change.interestCategory);
    if (loanTermsHas(request, "template"))
        loan->setTransactionTemplate(change.transactionTemplate);
    if (loanTermsHas(request, "schedule"))
        loan->setScheduleMatchTemplate(change.schedule);
    // The stored ids as they are, for terms that name what is gone.
    if (loanTermsHas(request, "interestCategoryID"))
        loan->setInterestCategoryID(change.interestCategoryID.value_or(QString()));
    if (loanTermsHas(request, "transactionTemplateID"))
        loan->setTransactionTemplateID(change.transactionTemplateID.value_or(QString()));
    if (loanTermsHas(request, "scheduleMatchTemplateID"))
        loan->setScheduleMatchTemplateID(change.scheduleMatchTemplateID.value_or(QString()));
}

// Runs in a fixed order: open, find the account, read the whole request, then create or change the
// terms and save. A bad field therefore returns before new terms are inserted.
ProbeResult docLoan(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = loanAccountOf(document, request, &error);
    TermsChange change;
    // The account is tested first so that its error is returned as it stands, without reading the
    // rest of the request.
    if (!account || !readTermsChange(request, document, &change, &error))
        return ProbeResult::fail(error);
    QVTLoanDetails *loan = QVTLoanDetails::loanForAccount(account);
    if (!loan) {
        // Terms are made when the account has none, even if the request sets no term. The
        // insertion itself may refuse the account and then fills the error.
        auto *loans = QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*document.package());
        loan = loans ? loans->insertNewLoanDetailForAccount(account, &error) : nullptr;
        // Without the feature package nothing has filled the error, so a text is supplied; a
        // refusal by the insertion keeps its own.
        if (!loan)
            return ProbeResult::fail(error ? error : loanTermsRefused(QStringLiteral("the document has no loans feature")));
    }
    // With only "path" and "account" given this sets nothing, and the operation simply answers the
    // terms.
    applyTermsChange(request, change, loan);
    // The terms are described before answerAfterSaving is entered, while the loan can still be
    // read.
    return document.answerAfterSaving(probeDescribeLoanTerms(*loan));
}

// A payment's amounts are money: shown to the cent ("500.00"), as the
// loan's own tables show them.
QJsonValue loanCentsJson(const QJsonValue &amount)
{
    // An amount that is not text, such as null, passes through unchanged rather than being read as
    // a number.
    return amount.isString() ? QJsonValue(qvtLoanPlainAmountText(Decimal::fromString(amount.toString()))) : amount;
}

// Starts from the description doc.templates gives and rewrites only the amounts, on the template
// and on each of its lines, so the other keys stay the same.
QJsonObject describePaymentTemplate(const QVTTransactionTemplate &payment)
{
    QJsonObject described = probeDescribeTemplate(payment);
    const QString amountKey = QStringLiteral("amount");
    described.insert(amountKey, loanCentsJson(described.value(amountKey)));
    QJsonArray lines;
    // The values read from a QJsonArray are copies, so changed lines are collected in a new array,
    // in the same order, which then replaces the old one under "lines".
    for (const QJsonValue &value : described.value(QLatin1String("lines")).toArray()) {
        QJsonObject line = value.toObject();
        line.insert(amountKey, loanCentsJson(line.value(amountKey)));
        lines.append(line);
    }
    described.insert(QStringLiteral("lines"), lines);
    return described;
}

// The sheet's rows of additional payments: those of the template replaced
// by the request's, each chosen and typed as in the sheet's table.
bool typeAdditionalPayments(const QJsonArray &rows, QVTLoanSetup &setup, Error *error)
{
    // Removes the first row until none is left, since the rows behind it move up each time. An
    // empty array in the request therefore clears the payments carried over from the template.
    while (!setup.additionalPayments().isEmpty())
        setup.removeAdditionalPayment(0);
    // Accounts are looked up in the session's scratch pad, not in the document, so the rows refer
    // to objects of the package the session edits.
    mirvo::ManagedObjectContext *scratch = setup.scratchPadAccountsPackage()->managedObjectContext();
    for (const QJsonValue &value : rows) {
        // An element that is not an object reads as an empty one, giving a row with no account and
        // an empty amount for the session to judge.
        const QJsonObject object = value.toObject();
        const auto name = probeOptionalString(object, "account", error);
        OptionalDecimal amount;
        if (*error || !loanTermsDecimal(object, "amount", &amount, error))
            return false;
        const QVTAccount *account = nullptr;
        // The assignment inside the test is meant: a row without "account" keeps the null pointer,
        // while a name that is not found is an error.
        if (name && !(account = loanTermsAccountNamed(scratch, *name))) {
            *error = loanTermsRefused(QStringLiteral("no account or category \"%1\"").arg(*name));
            return false;
        }
        // The row is added empty and then filled as the last one: with two rows present, the new
        // one has index 2. Should filling it fail, the rows typed so far stay in the session,
        // which the caller drops without applying.
        setup.addAdditionalPayment();
        if (!setup.setAdditionalPayment(setup.additionalPayments().size() - 1, account,
                                        amount ? amount->toString() : QString(), error))
            return false;
    }
    return true;
}

// Reads the plain fields before opening the document, then edits through a session. Failures up to
// applyChanges return without applying the session, so what was typed into it is dropped.
ProbeResult docLoanApply(const QJsonObject &request)
{
    Error error;
    std::optional<qint32> interval;
    std::optional<bool> scheduled;
    OptionalDecimal additionalPrincipal, remaining;
    if (!loanTermsInt(request, "interval", &interval, &error) || !loanTermsBool(request, "scheduled", &scheduled, &error)
        || !loanTermsDecimal(request, "additionalPrincipal", &additionalPrincipal, &error)
        || !loanTermsDecimal(request, "remainingPrinciple", &remaining, &error))
        return ProbeResult::fail(error);
    // Null counts as left out, so the template's own additional payments stay; an empty array is
    // different and removes them.
    const QJsonValue additional = request.value(QLatin1String("additional"));
    if (!additional.isUndefined() && !additional.isNull() && !additional.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"additional\" must be an array of payments")));
    const auto payingName = probeOptionalString(request, "payingAccount", &error);
    const auto todayText = probeOptionalString(request, "today", &error);
    if (error)
        return ProbeResult::fail(error);

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = loanAccountOf(document, request, &error);
    if (!account)
        return ProbeResult::fail(error);
    QVTLoanDetails *loan = QVTLoanDetails::loanForAccount(account);
    // Unlike doc.loan, this does not create missing terms.
    if (!loan)
        return ProbeResult::fail(loanTermsRefused(QStringLiteral("\"%1\" has no loan terms").arg(account->fullName())));
    const QVTPrimaryAccount *paying = nullptr;
    if (payingName) {
        paying = dynamic_cast<QVTPrimaryAccount *>(loanTermsAccountNamed(document.context(), *payingName));
        // The loan's account cannot pay itself. Ids are compared, so the test does not depend on
        // both lookups returning the same object.
        if (!paying || paying->uniqueID() == account->uniqueID())
            return ProbeResult::fail(loanTermsRefused(QStringLiteral("\"%1\" cannot pay the loan").arg(*payingName)));
    }

    // The loan setup sheet's session, its fields set as a person sets them, then OK.
    auto session = std::make_unique<QVTLoanSetup>(document.package());
    QVTLoanSetup &setup = *session;
    if (todayText) {
        // The day is handed to the session before beginEditingLoan, the same order loan.setup
        // uses.
        const QDateTime today = probeReadDocumentDate(*todayText, document.package());
        if (!today.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"today\" must be a date")));
        setup.setToday(today);
    }
    if (!setup.beginEditingLoan(loan, &error))
        return ProbeResult::fail(error);
    // Comparing an optional with false matches only a given false, not a missing or null key. It
    // takes precedence over "payingAccount"; true has no effect of its own.
    if (scheduled == false)
        setup.setPayingAccount(nullptr, &error);
    else if (paying && !setup.setPayingAccount(paying, &error))
        return ProbeResult::fail(error);
    // The optional is tested for presence, so an interval of 0 is still passed on.
    if (interval && !setup.setPaymentInterval(*interval, &error))
        return ProbeResult::fail(error);
    if (additional.isArray() && !typeAdditionalPayments(additional.toArray(), setup, &error))
        return ProbeResult::fail(error);
    // Null is the same as leaving the key out: the session keeps the amount it has and is not
    // cleared.
    if (additionalPrincipal)
        setup.setAdditionalPrincipalAmount(additionalPrincipal);
    // Goes through the balance field as text, so the session can refuse it as it would a typed
    // value.
    if (remaining && !setup.setRemainingPrincipleText(remaining->toString(), &error))
        return ProbeResult::fail(error);
    // Comes after the last field is set, so the total read next reflects the whole request.
    setup.refreshPayoffSchedule();
    // Both answers are copied out now because they belong to the session, which is gone by the
    // time the answer is built.
    const Decimal total = setup.totalPaymentAmount();
    const bool canEditNextDate = setup.canEditNextPaymentDate();

    // Two errors are kept apart: the first means the changes could not be applied and fails the
    // operation, the second goes into the answer as "error" while the document is still saved.
    Error calculationError;
    if (!setup.applyChanges(&error, &calculationError))
        return ProbeResult::fail(error);
    // The setup reference points into the session and must not be used after this line.
    session.reset(); // the scratch pad goes before the document is saved
    // Asked of the loan only after the changes are applied, so it is the template as it now
    // stands; none gives "template":null.
    const QVTTransactionTemplate *payment = loan->transactionTemplate();
    return document.answerAfterSaving(
        QJsonObject{{QStringLiteral("template"), payment ? QJsonValue(describePaymentTemplate(*payment)) : QJsonValue()},
                    {QStringLiteral("total"), loanCentsJson(total.toString())},
                    {QStringLiteral("canEditNextDate"), canEditNextDate},
                    {QStringLiteral("error"), loanTermsErrorJson(calculationError)}});
}

MIRVO_PROBE_OP("doc.loan", docLoan);
MIRVO_PROBE_OP("doc.loanApply", docLoanApply);

} // namespace

namespace MIRVO_PROBE_FILE_ID {
QJsonValue loanTermsIdText(const QString &value)
{
    // Empty text is answered as null, so an unset id or lender name is not shown as "".
    return value.isEmpty() ? QJsonValue() : QJsonValue(value);
}
} // namespace

// Defined outside the namespace because the header declares it for other operations too, which is
// why the helpers are named in full. It only reads the loan.
QJsonObject probeDescribeLoanTerms(const QVTLoanDetails &loan)
{
    // Both the object found and the stored id are answered. If the object cannot be found, its own
    // key is null while the id key still shows what the terms name.
    const QVTPrimaryAccount *account = loan.primaryAccount();
    const QVTCategory *category = loan.interestCategory();
    const QVTTransactionTemplate *payment = loan.transactionTemplate();
    const QVTScheduleMatchTemplate *schedule = loan.scheduleMatchTemplate();
    const MIRVO_PROBE_FILE_ID::OptionalDecimal rate = loan.interestRate();
    const MIRVO_PROBE_FILE_ID::OptionalDecimal minimum = loan.minimumPayment();
    // Read by its stored name as an optional, so a count that is not there is answered as null and
    // not as 0.
    const std::optional<qint64> payments = loan.integerValue(QStringLiteral("totalNumberOfPayments"));
    return QJsonObject{
        {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
        {QStringLiteral("accountID"), MIRVO_PROBE_FILE_ID::loanTermsIdText(loan.accountID())},
        {QStringLiteral("interestCategory"), category ? QJsonValue(category->fullName()) : QJsonValue()},
        {QStringLiteral("interestCategoryID"), MIRVO_PROBE_FILE_ID::loanTermsIdText(loan.interestCategoryID())},
        {QStringLiteral("lenderName"), MIRVO_PROBE_FILE_ID::loanTermsIdText(loan.lenderName())},
        {QStringLiteral("interestRate"), probeDecimalJson(rate)},
        {QStringLiteral("minimumPayment"), probeDecimalJson(minimum)},
        {QStringLiteral("paymentInterval"), loan.paymentInterval()},
        {QStringLiteral("compoundSemiAnnually"), loan.compoundSemiAnnually()},
        {QStringLiteral("variableRateLoan"), loan.variableRateLoan()},
        {QStringLiteral("totalNumberOfPayments"), payments ? QJsonValue(qint64(*payments)) : QJsonValue()},
        {QStringLiteral("nextPaymentDate"), probeLocalDateText(loan.nextPaymentDate())},
        {QStringLiteral("template"), payment ? QJsonValue(payment->uniqueID()) : QJsonValue()},
        {QStringLiteral("transactionTemplateID"), MIRVO_PROBE_FILE_ID::loanTermsIdText(loan.transactionTemplateID())},
        {QStringLiteral("schedule"), schedule ? QJsonValue(schedule->uniqueID()) : QJsonValue()},
        {QStringLiteral("scheduleMatchTemplateID"), MIRVO_PROBE_FILE_ID::loanTermsIdText(loan.scheduleMatchTemplateID())}};
}
