#include "transactiontemplates/QVTTransactionTemplate.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTMatchTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFLogging.h"
#include "base/StringUtils.h"
#include "store/ManagedObjectContext.h"

#include <algorithm>

using namespace mirvo;

QVTTransactionType *QVTTransactionTemplate::transactionType() const
{
    QVTAccountsPackage *package = accountsPackage();
    const QString identifier = transactionTypeID();
    return package && !identifier.isEmpty() ? package->transactionTypeForIdentifier(identifier) : nullptr;
}

void QVTTransactionTemplate::setTransactionType(const QVTTransactionType *type)
{
    setTransactionTypeID(type ? type->identifier() : QString());
}

QList<QVTLineItemTemplate *> QVTTransactionTemplate::orderedLineItems() const
{
    QList<QVTLineItemTemplate *> lines;
    for (ManagedObject *object : toMany(QStringLiteral("lineItemTemplates")))
        if (auto *line = dynamic_cast<QVTLineItemTemplate *>(object))
            lines.append(line);
    std::stable_sort(lines.begin(), lines.end(), [](const QVTLineItemTemplate *a, const QVTLineItemTemplate *b) {
        const QDateTime ta = a->creationTime(), tb = b->creationTime();
        if (ta.isValid() != tb.isValid())
            return !ta.isValid();
        return ta < tb;
    });
    return lines;
}

QVTLineItemTemplate *QVTTransactionTemplate::insertNewLineItem()
{
    ManagedObjectContext *context = managedObjectContext();
    auto *line = context ? context->insertNewObject<QVTLineItemTemplate>(QStringLiteral("LineItemTemplate")) : nullptr;
    if (!line)
        return nullptr;
    // Lines made in one go would share a millisecond and lose their order:
    // each new line comes strictly after the template's latest one.
    QDateTime created = QDateTime::currentDateTimeUtc();
    for (const QVTLineItemTemplate *existing : orderedLineItems())
        if (existing->creationTime().isValid() && existing->creationTime() >= created)
            created = existing->creationTime().addMSecs(1);
    line->setDateValue(QStringLiteral("creationTime"), created);
    line->setToOne(QStringLiteral("transactionTemplate"), this);
    return line;
}

bool QVTTransactionTemplate::deleteLineItemTemplate(QVTLineItemTemplate *lineItem, Error *)
{
    if (!lineItem)
        return true;
    lineItem->setToOne(QStringLiteral("transactionTemplate"), nullptr);
    if (ManagedObjectContext *context = lineItem->managedObjectContext())
        context->deleteObject(lineItem);
    return true;
}

QList<QVTMatchTemplate *> QVTTransactionTemplate::matchTemplates() const
{
    QList<QVTMatchTemplate *> matches;
    for (ManagedObject *object : toMany(QStringLiteral("matchTemplates")))
        if (auto *match = dynamic_cast<QVTMatchTemplate *>(object))
            matches.append(match);
    return matches;
}

QList<QVTScheduleMatchTemplate *> QVTTransactionTemplate::orderedScheduleMatchTemplates() const
{
    QList<QVTScheduleMatchTemplate *> schedules;
    for (ManagedObject *object : toMany(QStringLiteral("matchTemplates")))
        if (auto *schedule = dynamic_cast<QVTScheduleMatchTemplate *>(object))
            schedules.append(schedule);
    return schedules;
}

void QVTTransactionTemplate::markAsCreated()
{
    if (uniqueID().isEmpty())
        setUniqueID(qvtfGenerateUniqueId());
}

QList<QVTTransactionTemplate *> QVTTransactionTemplate::orderedTransactionTemplatesInContext(ManagedObjectContext *context)
{
    if (!context)
        return {};
    Error error;
    const FetchRequest request(QStringLiteral("TransactionTemplate"), Predicate(), {SortDescriptor{QStringLiteral("title")}});
    const QList<ManagedObject *> found = context->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory) << "transaction template fetch error" << error.localizedDescription();
    QList<QVTTransactionTemplate *> templates;
    templates.reserve(found.size());
    for (ManagedObject *object : found)
        if (auto *transactionTemplate = dynamic_cast<QVTTransactionTemplate *>(object))
            templates.append(transactionTemplate);
    return templates;
}

QVTTransactionTemplate *QVTTransactionTemplate::insertNewTemplateForMatch(QVTMatchTemplate *match,
                                                                          ManagedObjectContext *context, Error *)
{
    auto *transactionTemplate =
        context ? context->insertNewObject<QVTTransactionTemplate>(QStringLiteral("TransactionTemplate")) : nullptr;
    if (!transactionTemplate)
        return nullptr;
    transactionTemplate->markAsCreated();
    if (match)
        match->setTransactionTemplate(transactionTemplate);
    transactionTemplate->setTransactionTypeID(QStringLiteral("Withdrawal"));
    transactionTemplate->insertNewLineItem();
    return transactionTemplate;
}
