// Schedules of a document: posting and skipping one occurrence, the passes
// that post due schedules, templates and schedules made from dropped
// transactions, excluded payees, deletions and the edit question. Dates are
// local "yyyy-MM-ddTHH:mm:ss" (a bare "yyyy-MM-dd" is the start of that day).
//   {"op":"doc.post","path","schedule":id,"skip":false}
//     → {"transaction":{"uniqueID","date","title","type","checkNumber",
//        "lines":[{"account","amount","memo"}]}|null,"schedule":{…}|null}
//   {"op":"doc.postDue","path","now"} → {"posted":[transaction id],"forConfirmation":[schedule id]}
//   {"op":"doc.postDue","path","end","mode":"report"} → {"posted":n}, in a scratch pad, unsaved
//   {"op":"doc.drop","path","as":"schedules|templates","transactions":[{"accountFullName","date",
//     "title","type","amount","lines":[{"account","amount","memo"}]}]}
//     → {"created":[{"template","schedule","nextDate"}],"error":null|{…}}
//   {"op":"doc.payees","path","add":["X"],"clear":false} → {"excludedPayees":[…sorted]}
//   {"op":"doc.deleteAccount","path","account" (a source account or category),"moveTo"} and {"op":"doc.deleteTemplate","path","template"}
//     A category goes with its subcategories, as the categories view deletes it; "moveTo" (a category
//     that stays) is the options sheet's answer for their transactions, which else lose their category.
//     → {"deleted":true}
//   {"op":"doc.canEditTemplate","path","template"} → {"editable","error"}
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "TemplateOpSupport.h"

#include "QVTCategoryDeletionPlan.h"

#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTDehydratedAccount.h"
#include "primary/QVTDehydratedLineItem.h"
#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "primary/QVTUniqueBankID.h"

#include "store/ManagedObjectContext.h"

#include <QJsonArray>

#include <algorithm>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;

Error scheduleOpRefused(const QString &why)
{
    return Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest, why);
}

QJsonValue errorJson(const Error &error)
{
    if (!error)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("domain"), error.domain()},
                       {QStringLiteral("code"), error.code()},
                       {QStringLiteral("message"), error.localizedDescription()},
                       {QStringLiteral("failureReason"), error.localizedFailureReason()},
                       {QStringLiteral("recoverySuggestion"), error.localizedRecoverySuggestion()}};
}

QVTAccount *accountWithFullName(mirvo::ManagedObjectContext *context, const QString &name)
{
    const mirvo::FetchRequest request(QStringLiteral("Account"),
                                      mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"), {name, name}));
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, nullptr);
    return found.size() == 1 ? dynamic_cast<QVTAccount *>(found.first()) : nullptr;
}

QVTTransactionTemplateFeaturePackage *templatesOf(ProbeDocument &document, Error *error)
{
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*document.package());
    if (!templates)
        *error = scheduleOpRefused(QStringLiteral("the document has no transaction templates"));
    return templates;
}

QVTTransactionTemplate *templateNamed(ProbeDocument &document, const QString &idOrTitle)
{
    if (auto *found = QVTTransactionTemplate::transactionTemplateForIdentifier(idOrTitle, document.context()))
        return found;
    return QVTTransactionTemplate::transactionTemplateWithTitle(idOrTitle, document.context());
}

bool readDate(const QJsonObject &request, const char *key, QVTAccountsPackage *package, QDateTime *date, Error *error)
{
    const auto text = probeRequiredString(request, key, error);
    if (*error)
        return false;
    *date = probeReadDocumentDate(*text, package);
    if (!date->isValid()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a date").arg(QLatin1String(key)));
        return false;
    }
    return true;
}

QJsonObject describePosting(QVTTransaction *transaction)
{
    QJsonArray lines;
    for (QVTLineItem *line : transaction->orderedLineItems()) {
        const QVTAccount *account = line->account();
        lines.append(QJsonObject{{QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                                 {QStringLiteral("amount"), probeDecimalJson(line->transactionAmount())},
                                 {QStringLiteral("memo"), line->memo().isEmpty() ? QJsonValue() : QJsonValue(line->memo())}});
    }
    const QVTTransactionType *type = transaction->transactionType();
    const std::optional<qint64> check = transaction->checkNumber();
    return QJsonObject{{QStringLiteral("uniqueID"), transaction->uniqueID()},
                       {QStringLiteral("date"), probeLocalDateText(transaction->date())},
                       {QStringLiteral("title"), transaction->title().isNull() ? QJsonValue() : QJsonValue(transaction->title())},
                       {QStringLiteral("type"), type ? QJsonValue(type->identifier()) : QJsonValue()},
                       {QStringLiteral("checkNumber"), check ? QJsonValue(*check) : QJsonValue()},
                       {QStringLiteral("lines"), lines}};
}

ProbeResult docPost(const QJsonObject &request)
{
    Error error;
    const auto id = probeRequiredString(request, "schedule", &error);
    const QJsonValue skip = request.value(QLatin1String("skip"));
    if (error)
        return ProbeResult::fail(error);
    if (!skip.isUndefined() && !skip.isNull() && !skip.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"skip\" must be true or false")));
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTTransactionTemplateFeaturePackage *templates = templatesOf(document, &error);
    if (!templates)
        return ProbeResult::fail(error);
    auto *schedule = dynamic_cast<QVTScheduleMatchTemplate *>(
        qvtManagedObjectWithID(document.context(), *id, QStringLiteral("ScheduleMatchTemplate")));
    if (!schedule)
        return ProbeResult::fail(scheduleOpRefused(QStringLiteral("no schedule \"%1\"").arg(*id)));

    QJsonValue transaction;
    if (skip.toBool(false)) {
        templates->scheduleMatchTemplateDidCreateLineItem(schedule, nullptr);
    } else if (QVTLineItem *posted = templates->insertLineItemFromTemplate(schedule)) {
        transaction = describePosting(posted->transaction());
    }
    const QJsonValue listed = schedule->isDeleted() ? QJsonValue() : QJsonValue(probeDescribeSchedule(*schedule));
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("transaction"), transaction},
                                                  {QStringLiteral("schedule"), listed}});
}

ProbeResult docPostDue(const QJsonObject &request)
{
    Error error;
    const auto mode = probeOptionalString(request, "mode", &error);
    if (error)
        return ProbeResult::fail(error);
    const bool report = mode && *mode == QLatin1String("report");
    if (mode && !report)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"mode\" must be \"report\" when given")));
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QDateTime date;
    if (!readDate(request, report ? "end" : "now", document.package(), &date, &error))
        return ProbeResult::fail(error);
    if (report) {
        // A report's scratch pad: what it posts is never saved.
        std::shared_ptr<QVTAccountsPackage> scratch = document->makeScratchPadAccountsPackage();
        auto *templates = scratch ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*scratch) : nullptr;
        if (!templates)
            return ProbeResult::fail(scheduleOpRefused(QStringLiteral("the document has no transaction templates")));
        const qsizetype posted = templates->postScheduledTransactionsThroughDate(date);
        return ProbeResult::ok(QJsonObject{{QStringLiteral("posted"), qint64(posted)}});
    }
    QVTTransactionTemplateFeaturePackage *templates = templatesOf(document, &error);
    if (!templates)
        return ProbeResult::fail(error);
    const auto due = templates->postOverdueScheduledTransactions(date);
    QJsonArray posted, forConfirmation;
    for (QVTLineItem *line : due.posted)
        posted.append(line->transaction()->uniqueID());
    for (QVTScheduleMatchTemplate *schedule : due.forConfirmation)
        forConfirmation.append(schedule->uniqueID());
    return document.answerAfterSaving(
        QJsonObject{{QStringLiteral("posted"), posted}, {QStringLiteral("forConfirmation"), forConfirmation}});
}

bool readDecimalText(const QJsonObject &object, const char *key, std::optional<Decimal> *value, Error *error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull())
        return true;
    const Decimal d = json.isString() ? Decimal::fromString(json.toString()) : Decimal::notANumber();
    if (d.isNaN()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a decimal number in a string").arg(QLatin1String(key)));
        return false;
    }
    *value = d;
    return true;
}

// The transport form of one dropped transaction. A line's account that the
// document has travels as itself; any other name as a category to make.
bool readDropped(const QJsonObject &object, ProbeDocument &document, QVTDehydratedTransaction *transaction, Error *error)
{
    const auto account = probeOptionalString(object, "accountFullName", error);
    const auto date = probeOptionalString(object, "date", error);
    const auto title = probeOptionalString(object, "title", error);
    const auto note = probeOptionalString(object, "note", error);
    const auto type = probeOptionalString(object, "type", error);
    std::optional<Decimal> amount;
    if (*error || !readDecimalText(object, "amount", &amount, error))
        return false;
    // As a register's drag carries it: the account by its id and its name.
    transaction->setAccountFullName(account.value_or(QString()));
    if (account)
        if (const QVTAccount *found = accountWithFullName(document.context(), *account)) {
            transaction->setAccountFullName(found->fullName());
            transaction->setAccountID(found->uniqueID());
        }
    if (date) {
        const QDateTime when = probeReadDocumentDate(*date, document.package());
        if (!when.isValid()) {
            *error = probeMalformed(QStringLiteral("\"date\" must be a date"));
            return false;
        }
        transaction->setDate(when);
    }
    transaction->setTitle(title.value_or(QString()));
    transaction->setNote(note.value_or(QString()));
    transaction->setTransactionTypeID(type.value_or(QStringLiteral("Withdrawal")));
    transaction->setAmount(amount);
    QList<QVTDehydratedLineItem> lines;
    for (const QJsonValue &value : object.value(QLatin1String("lines")).toArray()) {
        const QJsonObject lineObject = value.toObject();
        QVTDehydratedLineItem line;
        const auto lineAccount = probeOptionalString(lineObject, "account", error);
        const auto memo = probeOptionalString(lineObject, "memo", error);
        std::optional<Decimal> lineAmount;
        if (*error || !readDecimalText(lineObject, "amount", &lineAmount, error))
            return false;
        line.setTransactionAmount(lineAmount);
        line.setMemo(memo.value_or(QString()));
        if (lineAccount) {
            if (const QVTAccount *found = accountWithFullName(document.context(), *lineAccount)) {
                line.setDehydratedAccount(QVTDehydratedAccount(*found));
            } else {
                QVTDehydratedAccount category;
                category.setAccountFullName(*lineAccount);
                category.setAccountRole(QVTDehydratedAccount::CategoryRole);
                line.setDehydratedAccount(category);
            }
        }
        lines.append(line);
    }
    transaction->setOrderedDehydratedLineItems(lines);
    return true;
}

ProbeResult docDrop(const QJsonObject &request)
{
    Error error;
    const auto as = probeRequiredString(request, "as", &error);
    if (error)
        return ProbeResult::fail(error);
    if (*as != QLatin1String("schedules") && *as != QLatin1String("templates"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"as\" must be \"schedules\" or \"templates\"")));
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTTransactionTemplateFeaturePackage *templates = templatesOf(document, &error);
    if (!templates)
        return ProbeResult::fail(error);
    QList<QVTDehydratedTransaction> transactions;
    for (const QJsonValue &value : request.value(QLatin1String("transactions")).toArray()) {
        QVTDehydratedTransaction transaction;
        if (!readDropped(value.toObject(), document, &transaction, &error))
            return ProbeResult::fail(error);
        transactions.append(transaction);
    }
    // Through the pasteboard's form, as a drag delivers them.
    const QByteArray data = QVTDehydratedTransaction::pasteboardData(transactions, &error);
    if (error)
        return ProbeResult::fail(error);
    // The source list's drop onto Scheduled Transactions or Transaction
    // Templates: the templates made, then the document saved.
    using Become = QVTTransactionTemplateFeaturePackage::TransactionsBecome;
    const bool schedules = *as == QLatin1String("schedules");
    Error dropError;
    const QList<QVTTransactionTemplate *> made = templates->savedTransactionTemplatesFromDehyratedTransactionPasteboardData(
        data, schedules ? Become::ScheduledTransactions : Become::MemorizedTransactions, &dropError);
    QJsonArray created;
    for (QVTTransactionTemplate *transactionTemplate : made) {
        const QVTScheduleMatchTemplate *schedule = nullptr;
        if (schedules)
            for (const QVTScheduleMatchTemplate *candidate : templates->orderedScheduledMatchTemplates())
                if (candidate->transactionTemplate() == transactionTemplate)
                    schedule = candidate;
        created.append(QJsonObject{
            {QStringLiteral("template"), transactionTemplate->uniqueID()},
            {QStringLiteral("schedule"), schedule ? QJsonValue(schedule->uniqueID()) : QJsonValue()},
            {QStringLiteral("nextDate"), schedule ? QJsonValue(probeLocalDateText(schedule->nextDate())) : QJsonValue()}});
    }
    return document.answerAfterSaving(
        QJsonObject{{QStringLiteral("created"), created}, {QStringLiteral("error"), errorJson(dropError)}});
}

ProbeResult docPayees(const QJsonObject &request)
{
    Error error;
    const QJsonValue add = request.value(QLatin1String("add"));
    const QJsonValue clear = request.value(QLatin1String("clear"));
    if ((!add.isUndefined() && !add.isNull() && !add.isArray()) || (!clear.isUndefined() && !clear.isNull() && !clear.isBool()))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"add\" must be an array of payees and \"clear\" true or false")));
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTTransactionTemplateFeaturePackage *templates = templatesOf(document, &error);
    if (!templates)
        return ProbeResult::fail(error);
    if (clear.toBool(false))
        templates->clearExcludedPayees();
    for (const QJsonValue &payee : add.toArray())
        if (payee.isString())
            templates->addExcludedPayee(payee.toString());
    QStringList payees = templates->excludedPayees();
    std::sort(payees.begin(), payees.end());
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("excludedPayees"), QJsonArray::fromStringList(payees)}});
}

ProbeResult docDeleteAccount(const QJsonObject &request)
{
    Error error;
    const auto name = probeRequiredString(request, "account", &error);
    if (error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTAccount *found = accountWithFullName(document.context(), *name);
    // A category goes as the categories view deletes it: with its
    // subcategories; the options sheet's answer moves their transactions.
    if (auto *category = dynamic_cast<QVTCategory *>(found)) {
        QVTCategoryDeletionPlan plan(*document.package(), {category});
        if (request.contains(QLatin1String("moveTo")) && plan.hasLineItems()) {
            const auto target = probeRequiredString(request, "moveTo", &error);
            if (error)
                return ProbeResult::fail(error);
            auto *into = dynamic_cast<QVTCategory *>(accountWithFullName(document.context(), *target));
            if (!into || !plan.transferCategories().contains(into))
                return ProbeResult::fail(scheduleOpRefused(QStringLiteral("no category \"%1\" to move to").arg(*target)));
            plan.moveLineItemsTo(into);
        }
        plan.deleteCategories();
        return document.answerAfterSaving(QJsonObject{{QStringLiteral("deleted"), true}});
    }
    auto *account = dynamic_cast<QVTPrimaryAccount *>(found);
    if (!account)
        return ProbeResult::fail(scheduleOpRefused(QStringLiteral("no account or category \"%1\"").arg(*name)));
    if (!document->deletePrimaryAccount(account, &error))
        return ProbeResult::fail(error);
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("deleted"), true}});
}

ProbeResult docDeleteTemplate(const QJsonObject &request)
{
    Error error;
    const auto name = probeRequiredString(request, "template", &error);
    if (error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTTransactionTemplateFeaturePackage *templates = templatesOf(document, &error);
    if (!templates)
        return ProbeResult::fail(error);
    QVTTransactionTemplate *transactionTemplate = templateNamed(document, *name);
    if (!transactionTemplate)
        return ProbeResult::fail(scheduleOpRefused(QStringLiteral("no template \"%1\"").arg(*name)));
    if (!templates->deleteTransactionTemplate(transactionTemplate, &error))
        return ProbeResult::fail(error);
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("deleted"), true}});
}

ProbeResult docCanEditTemplate(const QJsonObject &request)
{
    Error error;
    const auto name = probeRequiredString(request, "template", &error);
    if (error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTTransactionTemplateFeaturePackage *templates = templatesOf(document, &error);
    if (!templates)
        return ProbeResult::fail(error);
    QVTTransactionTemplate *transactionTemplate = templateNamed(document, *name);
    if (!transactionTemplate)
        return ProbeResult::fail(scheduleOpRefused(QStringLiteral("no template \"%1\"").arg(*name)));
    Error refusal;
    const bool editable = templates->canEditTransactionTemplate(transactionTemplate, &refusal);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("editable"), editable},
                                       {QStringLiteral("error"), editable ? QJsonValue() : errorJson(refusal)}});
}

MIRVO_PROBE_OP("doc.post", docPost);
MIRVO_PROBE_OP("doc.postDue", docPostDue);
MIRVO_PROBE_OP("doc.drop", docDrop);
MIRVO_PROBE_OP("doc.payees", docPayees);
MIRVO_PROBE_OP("doc.deleteAccount", docDeleteAccount);
MIRVO_PROBE_OP("doc.deleteTemplate", docDeleteTemplate);
MIRVO_PROBE_OP("doc.canEditTemplate", docCanEditTemplate);

} // namespace
