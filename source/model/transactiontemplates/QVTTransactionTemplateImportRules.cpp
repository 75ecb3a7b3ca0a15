// Import rules, the excluded payees of the document settings, and copies of
// templates between the packages of one document.
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTTransactionType.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "base/QVTFLogging.h"
#include "base/StringUtils.h"
#include "core/VariantSet.h"
#include "notifications/NotificationCenter.h"
#include "store/ManagedObjectContext.h"

#include <algorithm>

using namespace mirvo;

// Decodes the archived predicate held in rulesData() and keeps the result next to the exact bytes
// it came from. Each call compares the current bytes with the kept ones, so changed data is
// decoded afresh whichever way it was set, and unchanged data is not unarchived again. Empty data
// gives a null predicate.
Predicate QVTImportMatchTemplate::predicate() const
{
    const QByteArray data = rulesData();
    if (data.isEmpty())
        return Predicate();
    if (!m_readData.isEmpty() && data == m_readData)
        return m_readPredicate;
    Error error;
    const QVariant value = KeyedUnarchiver::unarchive(data, {QStringLiteral("NSPredicate")}, &error);
    Predicate predicate;
    if (error || !value.canConvert<Predicate>())
        qCWarning(qvtfLogCategory) << "import rule predicate cannot be read:" << error.localizedDescription();
    else
        predicate = value.value<Predicate>();
    // A failed read is kept as well: the null predicate is stored with its bytes, so the same
    // unreadable data is decoded and warned about once, not at every call.
    m_readData = data;
    m_readPredicate = predicate;
    return predicate;
}

// A null predicate clears the stored data. The copy kept by predicate() needs no reset here,
// because it is matched against the bytes on the next read.
void QVTImportMatchTemplate::setPredicate(const Predicate &predicate)
{
    if (predicate.isNull()) {
        setRulesData(QByteArray());
        return;
    }
    Error error;
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(predicate), &error);
    // When archiving yields nothing the setter leaves the previous data in place, so the rule goes
    // on matching as before and the failure shows only in the log.
    if (data.isEmpty()) {
        qCWarning(qvtfLogCategory) << "import rule predicate cannot be archived:" << error.localizedDescription();
        return;
    }
    setRulesData(data);
}

QList<QVTImportMatchTemplate *> QVTTransactionTemplate::orderedImportMatchTemplates() const
{
    QList<QVTImportMatchTemplate *> rules;
    for (ManagedObject *object : toMany(QStringLiteral("matchTemplates")))
        if (auto *rule = dynamic_cast<QVTImportMatchTemplate *>(object))
            rules.append(rule);
    // The stable sort keeps rules with equal payees in the order in which the relationship
    // delivered them.
    std::stable_sort(rules.begin(), rules.end(), [](const QVTImportMatchTemplate *a, const QVTImportMatchTemplate *b) {
        return a->payee() < b->payee();
    });
    return rules;
}

// Here the fetch does the sorting by payee, over all the rules of the context and not those of one
// template. A fetch error is logged, and whatever the fetch returned is still used; without a
// context the list is empty.
QList<QVTImportMatchTemplate *> QVTTransactionTemplateFeaturePackage::orderedImportMatchTemplates() const
{
    ManagedObjectContext *objects = context();
    if (!objects)
        return {};
    Error error;
    const FetchRequest request(QStringLiteral("ImportMatchTemplate"), Predicate(), {SortDescriptor{QStringLiteral("payee")}});
    const QList<ManagedObject *> found = objects->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory) << "import rule fetch error" << error.localizedDescription();
    QList<QVTImportMatchTemplate *> rules;
    rules.reserve(found.size());
    for (ManagedObject *object : found)
        if (auto *rule = dynamic_cast<QVTImportMatchTemplate *>(object))
            rules.append(rule);
    return rules;
}

QVTImportMatchTemplate *QVTTransactionTemplateFeaturePackage::insertNewImportMatchTemplate(const Predicate &predicate)
{
    ManagedObjectContext *objects = context();
    auto *rule = objects ? objects->insertNewObject<QVTImportMatchTemplate>(QStringLiteral("ImportMatchTemplate")) : nullptr;
    if (!rule)
        return nullptr;
    rule->setUniqueID(qvtfGenerateUniqueId());
    // The setter reports no failure, so a predicate that cannot be archived still leaves an
    // inserted rule, with an identifier but without rule data.
    rule->setPredicate(predicate);
    return rule;
}

// Rules are compared by the text form of their predicates, so separately built predicates count as
// the same when their formats read alike. Every rule is fetched and decoded for this, though a
// rule already read answers from its kept predicate.
QList<QVTImportMatchTemplate *> QVTTransactionTemplateFeaturePackage::importMatchTemplatesForPredicate(const Predicate &predicate) const
{
    const QString format = predicate.predicateFormat();
    QList<QVTImportMatchTemplate *> same;
    for (QVTImportMatchTemplate *rule : orderedImportMatchTemplates())
        if (rule->predicate().predicateFormat() == format)
            same.append(rule);
    return same;
}

// A null template, or one that no longer has a context, counts as already deleted and gives true.
// The error argument is never filled.
bool QVTTransactionTemplateFeaturePackage::deleteTransactionTemplate(QVTTransactionTemplate *transactionTemplate, Error *)
{
    if (!transactionTemplate)
        return true;
    ManagedObjectContext *objects = transactionTemplate->managedObjectContext();
    if (!objects)
        return true;
    // Schedules go one by one so that their calendar events go with them;
    // the relationships cascade for the rest.
    for (QVTScheduleMatchTemplate *schedule : transactionTemplate->orderedScheduleMatchTemplates())
        deleteMatchTemplate(schedule);
    for (QVTLineItemTemplate *line : transactionTemplate->orderedLineItems())
        transactionTemplate->deleteLineItemTemplate(line);
    objects->deleteObject(transactionTemplate);
    return true;
}

QStringList QVTTransactionTemplateFeaturePackage::excludedPayees() const
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return {};
    const QVariant stored = package->settingsObjectForKey(QString::fromLatin1(QVTSuppressedPayeesListKey));
    QStringList payees;
    // The setting is accepted as a set or as a plain list; entries that are not strings are
    // skipped.
    const QVariantList values = stored.canConvert<VariantSet>() ? stored.value<VariantSet>().values() : stored.toList();
    for (const QVariant &value : values)
        if (value.typeId() == QMetaType::QString)
            payees.append(value.toString());
    return payees;
}

void QVTTransactionTemplateFeaturePackage::addExcludedPayee(const QString &payee)
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package || payee.isNull())
        return;
    const QVariant stored = package->settingsObjectForKey(QString::fromLatin1(QVTSuppressedPayeesListKey));
    VariantSet payees = stored.canConvert<VariantSet>() ? stored.value<VariantSet>() : VariantSet();
    // The set is a local copy, so an addition counts only once it is written back. If insert()
    // reports nothing added, the settings stay untouched.
    if (!payees.insert(payee))
        return;
    package->setSettingsObject(QVariant::fromValue(payees), QString::fromLatin1(QVTSuppressedPayeesListKey));
}

// Looks for a counterpart by object ID, then by unique identifier, then by title, and makes a copy
// only if all three miss and create is set. A package on the same context gets this very template
// back. Without create, null simply means that none was found.
QVTTransactionTemplate *QVTTransactionTemplate::equivalentObjectInForeignPackage(QVTAccountsPackage *package, bool create,
                                                                                 Error *error)
{
    ManagedObjectContext *foreign = package ? package->managedObjectContext() : nullptr;
    if (!foreign)
        return nullptr;
    if (foreign == managedObjectContext())
        return this;
    QVTTransactionTemplate *found = nullptr;
    // A template that is inserted but not yet saved has no lasting object ID that another context
    // could know, so the search starts with the unique identifier.
    if (!isInserted())
        found = dynamic_cast<QVTTransactionTemplate *>(foreign->existingObjectWithID(objectID(), nullptr));
    if (!found)
        if (auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package))
            found = templates->transactionTemplateForIdentifier(uniqueID());
    if (!found)
        found = transactionTemplateWithTitle(title(), foreign);
    if (found || !create)
        return found;
    QVTTransactionTemplate *made = insertNewTransactionTemplateWithTitle(title(), foreign, error);
    if (!made)
        return nullptr;
    // Sharing the identifier lets a later call find this copy through the identifier lookup, even
    // after either title has changed.
    made->setUniqueID(uniqueID());
    // The copy's own failure does not take the new template back.
    QVTTransactionTemplateFeaturePackage::copyTransactionTemplate(this, made, true, error);
    return made;
}

void QVTTransactionTemplateFeaturePackage::clearExcludedPayees()
{
    if (QVTAccountsPackage *package = accountsPackage())
        package->removeSettingsObjectForKey(QString::fromLatin1(QVTSuppressedPayeesListKey));
}

// Overwrites the destination with the source, reusing its lines by position. With three source
// lines and two in the destination, the first two are overwritten and a third is inserted; with
// one against three, the first is overwritten and the other two are deleted. A false result from a
// failed deletion comes after the fields and lines were already copied.
bool QVTTransactionTemplateFeaturePackage::copyTransactionTemplate(const QVTTransactionTemplate *source,
                                                                   QVTTransactionTemplate *destination, bool deep,
                                                                   Error *error)
{
    if (!source || !destination)
        return false;
    QVTAccountsPackage *target = destination->accountsPackage();
    // The type by identifier; a type the destination lacks is not made up.
    const QString typeID = source->transactionTypeID();
    // An empty type clears the destination's type, while an identifier unknown to the target
    // leaves the type it had.
    if (typeID.isEmpty() || (target && target->transactionTypeForIdentifier(typeID)))
        destination->setTransactionTypeID(typeID);
    destination->setTitle(source->title());
    destination->setNote(source->note());
    destination->setAmount(source->amount());

    const QList<QVTLineItemTemplate *> sourceLines = source->orderedLineItems();
    // This list is taken before any insertion, so the deleting loop at the end sees only lines the
    // destination already had.
    QList<QVTLineItemTemplate *> destinationLines = destination->orderedLineItems();
    for (qsizetype i = 0; i < sourceLines.size(); ++i) {
        QVTLineItemTemplate *line = i < destinationLines.size() ? destinationLines[i] : destination->insertNewLineItem();
        if (!line)
            continue;
        const QVTLineItemTemplate *from = sourceLines[i];
        QVTAccount *account = from->account();
        QVTAccount *mapped = nullptr;
        if (account && target)
            mapped = dynamic_cast<QVTAccount *>(target->objectForForeignObject(account, deep, nullptr));
        if (mapped)
            line->setAccount(mapped);
        else
            line->setAccountID(from->accountID()); // the reference as it stands
        line->setMemo(from->memo());
        line->setTransactionAmount(from->transactionAmount());
        line->setVariableAmount(from->variableAmount());
    }
    for (qsizetype i = sourceLines.size(); i < destinationLines.size(); ++i)
        if (!destination->deleteLineItemTemplate(destinationLines[i], error))
            return false;
    return true;
}

// The package itself is the sender, which lets an observer tell the changes of one document from
// those of another.
void QVTTransactionTemplateFeaturePackage::postTransactionTemplatesDidChange()
{
    NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVTTransactionTemplateFeaturePackageDidChangeTransactionTemplatesNotification), this);
}
