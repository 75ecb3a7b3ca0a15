/*
 * Connects loan terms to the objects they name and sets up how they are stored. The setters write
 * unique ids only; the getters turn an id back into an object, through the accounts package for
 * the account and category and by a fetch in the terms' own context for the template and schedule.
 * loanForAccount() goes the other way, from an account to its terms. All of this relies on the
 * entity name "LoanDetails" and its attribute keys being the same in the declaration, the class
 * registration, the fetches and the accessors.
 */
#include "QVTLoanDetails.h"

#include "QVTLoanArithmetic.h"
#include "QVTLoanInfo.h"
#include "QVTPrimaryAccountLoanInfo.h"

#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFLogging.h"
#include "predicate/Predicate.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/EntityDescription.h"

using mirvo::Decimal;
using mirvo::Error;

namespace {

// The last object of the entity with that unique id in the context.
mirvo::ManagedObject *lastWithUniqueID(mirvo::ManagedObjectContext *context, const char *entity, const QString &id)
{
    // An empty id means the reference is unset, so it ends here and cannot match an object whose
    // own id is empty.
    if (!context || id.isEmpty())
        return nullptr;
    Error error;
    const mirvo::FetchRequest request(QString::fromLatin1(entity),
                                      mirvo::Predicate::parse(QStringLiteral("uniqueID == %@"), {id}));
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, &error);
    // The error stays in this function: a caller sees only a pointer, and the log is the one place
    // where a failed fetch differs from a missing object.
    if (error)
        qCWarning(qvtfLogCategory) << entity << "fetch error" << error.localizedDescription();
    return found.isEmpty() ? nullptr : found.last();
}

void logMissingPermanentID(const QString &name)
{
    // Without noquote() the stream would put the whole message in quotation marks and escape it.
    qCWarning(qvtfLogCategory).noquote()
        << QStringLiteral("account %1 didn't have permanent id to set on QVTLoanDetails").arg(name);
}

} // namespace

std::optional<Decimal> QVTLoanDetails::interestRateAsFraction() const
{
    // A stored 6 gives 0.06, 0.06 stays as it is, 1 gives 0.01 and 250 is divided twice to 0.025.
    // A missing rate stays missing.
    return qvtLoanRateAsFraction(interestRate());
}

QVTPrimaryAccount *QVTLoanDetails::primaryAccount() const
{
    QVTAccountsPackage *package = accountsPackage();
    const QString id = accountID();
    return package && !id.isEmpty() ? package->primaryAccountForId(id) : nullptr;
}

void QVTLoanDetails::setPrimaryAccount(const QVTPrimaryAccount *account)
{
    // Returning here keeps the account id stored before. Going on would write an empty id, which
    // is how a null account clears the link.
    if (account && account->uniqueID().isEmpty()) {
        logMissingPermanentID(account->name());
        return;
    }
    setAccountID(account ? account->uniqueID() : QString());
}

QVTCategory *QVTLoanDetails::interestCategory() const
{
    QVTAccountsPackage *package = accountsPackage();
    const QString id = interestCategoryID();
    return package && !id.isEmpty() ? package->categoryForId(id) : nullptr;
}

void QVTLoanDetails::setInterestCategory(const QVTCategory *category)
{
    // Same rule as in setPrimaryAccount(): a category without an id leaves the stored one alone,
    // and null clears it.
    if (category && category->uniqueID().isEmpty()) {
        logMissingPermanentID(category->name());
        return;
    }
    setInterestCategoryID(category ? category->uniqueID() : QString());
}

QVTTransactionTemplate *QVTLoanDetails::transactionTemplate() const
{
    // The cast gives null for a missing object and also for one that is not of the expected class.
    return dynamic_cast<QVTTransactionTemplate *>(
        lastWithUniqueID(managedObjectContext(), "TransactionTemplate", transactionTemplateID()));
}

void QVTLoanDetails::setTransactionTemplate(const QVTTransactionTemplate *transactionTemplate)
{
    // There is no early return here: a template with an empty id clears the link just as null
    // does.
    setTransactionTemplateID(transactionTemplate ? transactionTemplate->uniqueID() : QString());
}

QVTScheduleMatchTemplate *QVTLoanDetails::scheduleMatchTemplate() const
{
    return dynamic_cast<QVTScheduleMatchTemplate *>(
        lastWithUniqueID(managedObjectContext(), "ScheduleMatchTemplate", scheduleMatchTemplateID()));
}

void QVTLoanDetails::setScheduleMatchTemplate(const QVTScheduleMatchTemplate *schedule)
{
    // The schedule and the template are separate ids; setting one leaves the other unchanged, so
    // replacing both takes two calls.
    setScheduleMatchTemplateID(schedule ? schedule->uniqueID() : QString());
}

std::unique_ptr<QVTLoanInfo> QVTLoanDetails::loanInfo() const
{
    // Only the currency comes from the account. When the account cannot be found, the call still
    // goes ahead with a null currency.
    const QVTPrimaryAccount *loanAccount = primaryAccount();
    return qvtLoanInfoForLoanDetails(*this, loanAccount ? loanAccount->currency() : nullptr);
}

bool QVTLoanDetails::accountTypeCanHaveLoan(qint32 accountType)
{
    return accountType == QVTLoanDetails::kLiabilityAccountType || accountType == QVTLoanDetails::kLoanAccountType;
}

QVTLoanDetails *QVTLoanDetails::insertNewLoanDetailsForAccount(const QVTPrimaryAccount *account,
                                                               mirvo::ManagedObjectContext *context, Error *error)
{
    // The null tests come first because the later conditions call methods on the account. Terms
    // the account already has are not looked for, so a caller that must keep one per account asks
    // loanForAccount() first.
    if (!account || !context || account->uniqueID().isEmpty() || !accountTypeCanHaveLoan(account->accountType())) {
        // All refusals share one error code; the log line singles out the missing id.
        if (account && account->uniqueID().isEmpty())
            logMissingPermanentID(account->name());
        if (error)
            *error = qvtMakeInternalError(QVTInternalErrorLoanDetailsAccountType);
        return nullptr;
    }
    // Inserting after the checks means a refusal leaves nothing behind in the context. The id is
    // known to be present by now, so setPrimaryAccount() stores it and loanForAccount() can find
    // the new terms.
    auto *terms = context->insertNewObject<QVTLoanDetails>(QStringLiteral("LoanDetails"));
    if (terms)
        terms->setPrimaryAccount(account);
    return terms;
}

QVTLoanDetails *QVTLoanDetails::loanForAccount(const QVTPrimaryAccount *account)
{
    // A null account gives a null context, so the next test covers both and reads the id only from
    // an existing account.
    mirvo::ManagedObjectContext *context = account ? account->managedObjectContext() : nullptr;
    if (!context || account->uniqueID().isEmpty())
        return nullptr;
    mirvo::FetchRequest request(QStringLiteral("LoanDetails"),
                                mirvo::Predicate::parse(QStringLiteral("accountID == %@"), {account->uniqueID()}));
    // One match is enough, as an account has at most one set of terms.
    request.fetchLimit = 1;
    Error error;
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, &error);
    // Null is returned for a failed fetch as well as for an account without terms; only the log
    // tells them apart.
    if (error) {
        qCWarning(qvtfLogCategory).noquote() << QStringLiteral("loan fetch error %1").arg(error.localizedDescription());
        return nullptr;
    }
    return found.isEmpty() ? nullptr : dynamic_cast<QVTLoanDetails *>(found.first());
}

bool QVTLoanDetails::validateValue(const QString &key, QVariant &value, Error *error)
{
    // The value is replaced in place with the same 1 that setTotalNumberOfPayments() stores for a
    // cleared count. A count that is not null goes to the base class like any other key.
    if (key == QLatin1String("totalNumberOfPayments") && value.isNull()) {
        value = QVariant(qint64(1));
        return true;
    }
    return QVTModelObject::validateValue(key, value, error);
}

bool QVTLoanDetails::validatesValue(const mirvo::PropertyDescription *attribute) const
{
    // Must name the same key that validateValue() treats specially; a new special case there
    // belongs here too.
    return attribute && attribute->name() == QLatin1String("totalNumberOfPayments");
}

void qvtDeclareLoanEntities(mirvo::ObjectModel &model)
{
    using T = mirvo::AttributeType;
    mirvo::EntityDescription &loan = model.addEntity(QStringLiteral("LoanDetails"));
    // The references are plain strings, not relationships, so an id can outlive its object; the
    // getter then finds nothing.
    for (const char *key : {"accountID", "interestCategoryID", "lenderName", "transactionTemplateID", "scheduleMatchTemplateID"})
        loan.addAttribute(QString::fromLatin1(key), T::String);
    // Decimal keeps rates and amounts in decimal digits, which the loan arithmetic works in.
    loan.addAttribute(QStringLiteral("interestRate"), T::Decimal);
    loan.addAttribute(QStringLiteral("minimumPayment"), T::Decimal);
    // While unset, the interval reads as 0, which is monthly, and the number of payments as 0, not
    // the 1 stored for a cleared count.
    loan.addAttribute(QStringLiteral("paymentInterval"), T::Integer32);
    loan.addAttribute(QStringLiteral("compoundSemiAnnually"), T::Boolean);
    loan.addAttribute(QStringLiteral("variableRateLoan"), T::Boolean);
    loan.addAttribute(QStringLiteral("totalNumberOfPayments"), T::Integer32);
    loan.addAttribute(QStringLiteral("nextPaymentDate"), T::Date);
}

void qvtRegisterLoanClasses(mirvo::ObjectModel &model)
{
    // The factory has to produce this class for the entity, since loanForAccount() casts what it
    // fetches and would otherwise return null.
    model.registerClass(QStringLiteral("LoanDetails"), [] { return std::make_unique<QVTLoanDetails>(); });
}

Error qvtMakeErrorCanNotEditLoanAccount(const QVTPrimaryAccount *account, const QVTTransactionTemplate *)
{
    QVariantMap userInfo;
    userInfo.insert(QString::fromLatin1(mirvo::kLocalizedDescriptionKey),
                    qvtLocalizedString(QStringLiteral("Transaction Template Not Editable")));
    userInfo.insert(QString::fromLatin1(mirvo::kLocalizedFailureReasonErrorKey),
                    qvtLocalizedString(QStringLiteral("This transaction template is used for a loan.")));
    // The name goes in after the lookup, so the lookup key keeps its "%@" and a translation can
    // place the name where it fits. Without an account the quotes stay empty.
    userInfo.insert(QString::fromLatin1(mirvo::kLocalizedRecoverySuggestionErrorKey),
                    qvtLocalizedString(QStringLiteral("Edit the loan details of account \"%@\" to change the template."))
                        .replace(QStringLiteral("%@"), account ? account->name() : QString()));
    // Domain and code identify this refusal, so callers need not compare the localized texts.
    return Error(QString::fromLatin1(QVTTransactionTemplateLinkedToLoanErrorDomain),
                 QVTTransactionTemplateLinkedToLoanErrorCode, userInfo);
}
