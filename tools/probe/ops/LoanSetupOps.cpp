// The loan setup sheet on a document, without its window.
//   {"op":"loan.setup","path","account","now",
//    "fields":{"lender","rate":"6","payment","interval","term","balance","interestCategory","payFrom"},
//    "principalLine":"149.55","end":"ok|cancel"}
//     opens the sheet on the account's loan (a new loan when it has none),
//     types the fields in that order ("rate" a percentage; "payFrom" turns
//     the scheduled payment on, null off), makes the payment's principal line
//     "principalLine" through the sheet's "Extra principal:" field (the line
//     less the split's principal), refreshes the preview and ends the sheet:
//     {"refused":[field],"remainingPrinciple","nextInterestPaymentAmount",
//      "nextPrincipalPaymentAmount","additionalPrincipalAmount",
//      "rows":[[n,interest,principal,balance]],"loan","template"}; "loan" and
//     "template" are the document's terms (as doc.loan answers them) and
//     payment template (as doc.templates lists it) after the end, or null.
//     A refused field keeps OK from applying anything.
#include "DocumentOpSupport.h"
#include "LoanOpSupport.h"
#include "ProbeRegistry.h"
#include "TemplateOpSupport.h"

#include "QVTLoanArithmetic.h"
#include "QVTLoanDetails.h"
#include "QVTLoanSetup.h"

#include "transactiontemplates/QVTTransactionTemplate.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;
using Field = QVTLoanSetup::Field;

QVTAccount *loanSetupAccountNamed(mirvo::ManagedObjectContext *context, const QString &name)
{
    const mirvo::FetchRequest request(QStringLiteral("Account"),
                                      mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"), {name, name}));
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, nullptr);
    return found.size() == 1 ? dynamic_cast<QVTAccount *>(found.first()) : nullptr;
}

// A field's value as the user would type it: text as given, a number
// written out, null as an empty field.
QString loanSetupTyped(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return QString();
}

QJsonValue loanSetupCents(const Decimal &amount)
{
    return qvtLoanPlainAmountText(amount);
}

// Types the fields in the sheet's order; a refusal is remembered by the
// session, never an error of the operation.
void typeLoanSetupFields(QVTLoanSetup &setup, const QJsonObject &fields, mirvo::ManagedObjectContext *context)
{
    const auto has = [&](Field f) { return fields.contains(QVTLoanSetup::fieldKey(f)); };
    const auto value = [&](Field f) { return fields.value(QVTLoanSetup::fieldKey(f)); };
    Error ignored;
    if (has(Field::Lender))
        setup.setLenderName(loanSetupTyped(value(Field::Lender)));
    if (has(Field::Rate))
        setup.setInterestRateText(loanSetupTyped(value(Field::Rate)), &ignored);
    if (has(Field::Payment))
        setup.setMinimumPaymentText(loanSetupTyped(value(Field::Payment)), &ignored);
    if (has(Field::Interval)) {
        const QJsonValue interval = value(Field::Interval);
        bool whole = interval.isDouble();
        const double number = interval.isString() ? interval.toString().trimmed().toInt(&whole) : interval.toDouble(-1);
        if (whole && number == double(qint32(number)))
            setup.setPaymentInterval(qint32(number), &ignored);
        else
            setup.markRefused(Field::Interval, true);
    }
    if (has(Field::Term))
        setup.setTotalNumberOfPaymentsText(loanSetupTyped(value(Field::Term)), &ignored);
    if (has(Field::Balance))
        setup.setRemainingPrincipleText(loanSetupTyped(value(Field::Balance)), &ignored);
    if (has(Field::InterestCategory)) {
        const QString name = loanSetupTyped(value(Field::InterestCategory));
        const auto *category = name.isEmpty() ? nullptr : dynamic_cast<QVTCategory *>(loanSetupAccountNamed(context, name));
        if (!name.isEmpty() && !category)
            setup.markRefused(Field::InterestCategory, true);
        else
            setup.setInterestCategory(category, &ignored);
    }
    if (has(Field::PayFrom)) {
        const QString name = loanSetupTyped(value(Field::PayFrom));
        const auto *paying = name.isEmpty() ? nullptr : dynamic_cast<QVTPrimaryAccount *>(loanSetupAccountNamed(context, name));
        if (!name.isEmpty() && !paying)
            setup.markRefused(Field::PayFrom, true);
        else
            setup.setPayingAccount(paying, &ignored);
    }
}

// A principal line of the request's amount is what the sheet shows once
// the person has read the payment's split and typed the difference into its
// "Extra principal:" field.
void typePrincipalLine(QVTLoanSetup &setup, const Decimal &amount)
{
    setup.refreshPayoffSchedule();
    setup.setAdditionalPrincipalAmount(amount - setup.nextPrincipalPaymentAmount());
}

ProbeResult loanSetupOp(const QJsonObject &request)
{
    Error error;
    const auto accountName = probeRequiredString(request, "account", &error);
    const auto end = probeOptionalString(request, "end", &error);
    const auto now = probeOptionalString(request, "now", &error);
    if (error)
        return ProbeResult::fail(error);
    const QString ending = end.value_or(QStringLiteral("cancel"));
    if (ending != QLatin1String("ok") && ending != QLatin1String("cancel"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"end\" must be \"ok\" or \"cancel\"")));
    const QJsonValue fields = request.value(QLatin1String("fields"));
    if (!fields.isUndefined() && !fields.isNull() && !fields.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"fields\" must be an object")));
    const QJsonValue principalLine = request.value(QLatin1String("principalLine"));
    std::optional<Decimal> principalAmount;
    if (!principalLine.isUndefined() && !principalLine.isNull()) {
        principalAmount = principalLine.isString() ? Decimal::fromString(principalLine.toString()) : Decimal::notANumber();
        if (principalAmount->isNaN())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"principalLine\" must be a decimal number in a string")));
    }

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    auto *account = dynamic_cast<QVTPrimaryAccount *>(loanSetupAccountNamed(document.context(), *accountName));
    if (!account)
        return ProbeResult::fail(Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest,
                                       QStringLiteral("no source account \"%1\"").arg(*accountName)));

    auto session = std::make_unique<QVTLoanSetup>(document.package());
    QVTLoanSetup &setup = *session;
    if (now) {
        const QDateTime today = probeReadDocumentDate(*now, document.package());
        if (!today.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"now\" must be a date")));
        setup.setToday(today);
    }
    QVTLoanDetails *loan = QVTLoanDetails::loanForAccount(account);
    if (!(loan ? setup.beginEditingLoan(loan, &error) : setup.beginNewLoanForAccount(account, &error)))
        return ProbeResult::fail(error);

    typeLoanSetupFields(setup, fields.toObject(), setup.scratchPadAccountsPackage()->managedObjectContext());
    if (principalAmount)
        typePrincipalLine(setup, *principalAmount);
    setup.refreshPayoffSchedule();

    QJsonArray rows;
    for (const QVTLoanPaymentInfo &row : setup.paymentInfos())
        rows.append(QJsonArray{qint64(row.paymentNumber), loanSetupCents(row.interestPayment),
                               loanSetupCents(row.principlePayment), loanSetupCents(row.remainingBalance)});
    QJsonArray refused;
    for (const QString &field : setup.refusedFields())
        refused.append(field);
    QJsonObject answer{
        {QStringLiteral("refused"), refused},
        {QStringLiteral("remainingPrinciple"), loanSetupCents(setup.remainingPrinciple())},
        {QStringLiteral("nextInterestPaymentAmount"), loanSetupCents(setup.nextInterestPaymentAmount())},
        {QStringLiteral("nextPrincipalPaymentAmount"), loanSetupCents(setup.nextPrincipalPaymentAmount())},
        {QStringLiteral("additionalPrincipalAmount"),
         setup.additionalPrincipalAmount() ? loanSetupCents(*setup.additionalPrincipalAmount()) : QJsonValue()},
        {QStringLiteral("rows"), rows}};

    // OK with a refused field keeps the sheet open: nothing is applied.
    if (ending == QLatin1String("ok") && setup.refusedFields().isEmpty()) {
        Error applyError;
        if (!setup.applyChanges(&applyError))
            return ProbeResult::fail(applyError);
    }
    const QVTLoanDetails *stored = QVTLoanDetails::loanForAccount(account);
    const QVTTransactionTemplate *payment = stored ? stored->transactionTemplate() : nullptr;
    answer.insert(QStringLiteral("loan"), stored ? QJsonValue(probeDescribeLoanTerms(*stored)) : QJsonValue());
    answer.insert(QStringLiteral("template"), payment ? QJsonValue(probeDescribeTemplate(*payment)) : QJsonValue());
    session.reset(); // the scratch pad goes before the document closes
    return document.answerAfterSaving(answer);
}

MIRVO_PROBE_OP("loan.setup", loanSetupOp);

} // namespace
