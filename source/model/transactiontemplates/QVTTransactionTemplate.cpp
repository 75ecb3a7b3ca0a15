/*
 * Keeps a memorized transaction together with its line items and the match templates that apply
 * it, and finds or creates such templates in a context. Lines and matches are reached through
 * to-many relationships, filtered by class and, where order matters, sorted in a separate list.
 * The earliest schedule answers for the template's date and account, while the main line is picked
 * from the lines without an account. New templates all come from one insertion method, which gives
 * them an id, a type and a first line. Fetch errors are logged and not handed to the caller.
 */
#include "transactiontemplates/QVTTransactionTemplate.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTMatchTemplate.h"
#include "transactiontemplates/QVTPayeeMatchTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransactionType.h"
#include "primary/QVTUniqueBankID.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "base/StringUtils.h"
#include "store/EntityKeys.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"

#include <algorithm>

using namespace mirvo;

namespace {

// The relationships a pass walks at every posting, looked up once per entity.
struct TemplateKeys
{
    explicit TemplateKeys(const EntityDescription *e = nullptr)
        : lineItemTemplates(keyNamed(e, QStringLiteral("lineItemTemplates")))
        , matchTemplates(keyNamed(e, QStringLiteral("matchTemplates")))
    {
    }

    const PropertyDescription *lineItemTemplates, *matchTemplates;
};

const TemplateKeys &keysOf(const QVTTransactionTemplate *transactionTemplate)
{
    return entityKeys<TemplateKeys>(transactionTemplate->entity());
}

} // namespace

QVTTransactionType *QVTTransactionTemplate::transactionType() const
{
    QVTAccountsPackage *package = accountsPackage();
    const QString identifier = transactionTypeID();
    // Null covers a missing package and an empty identifier alike; the lookup runs only when both
    // are there.
    return package && !identifier.isEmpty() ? package->transactionTypeForIdentifier(identifier) : nullptr;
}

void QVTTransactionTemplate::setTransactionType(const QVTTransactionType *type)
{
    setTransactionTypeID(type ? type->identifier() : QString());
}

QList<QVTLineItemTemplate *> QVTTransactionTemplate::orderedLineItems() const
{
    QList<QVTLineItemTemplate *> lines;
    // The lines are gathered in a list of their own, so the sort below leaves the relationship's
    // order alone.
    const std::vector<ManagedObject *> &members = toMany(keysOf(this).lineItemTemplates);
    lines.reserve(qsizetype(members.size()));
    for (ManagedObject *object : members)
        if (auto *line = objectCast<QVTLineItemTemplate>(object))
            lines.append(line);
    // Lines without a creation time first (nullopt orders first). Most
    // templates have one line, which a stable sort would still take a
    // buffer for.
    if (lines.size() > 1)
        std::stable_sort(lines.begin(), lines.end(), [](const QVTLineItemTemplate *a, const QVTLineItemTemplate *b) {
            // Creation times 500, none, 200 come out as none, 200, 500. Lines with equal times
            // keep their relationship order, because the sort is stable.
            return a->creationMilliseconds() < b->creationMilliseconds();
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
    // With the clock at 1000 and lines created at 1000 and 1005, the time moves to 1001 and then
    // to 1006. Lines without a valid time are passed over, as they sort first anyway.
    for (const QVTLineItemTemplate *existing : orderedLineItems())
        if (existing->creationTime().isValid() && existing->creationTime() >= created)
            created = existing->creationTime().addMSecs(1);
    line->setDateValue(QStringLiteral("creationTime"), created);
    // The link is made only after the loop, so the search for the latest time does not meet the
    // new line itself.
    line->setToOne(QStringLiteral("transactionTemplate"), this);
    return line;
}

bool QVTTransactionTemplate::deleteLineItemTemplate(QVTLineItemTemplate *lineItem, Error *)
{
    // Having nothing to delete counts as success.
    if (!lineItem)
        return true;
    // The link is cut before the deletion, and also when the line has no context to be deleted
    // from.
    lineItem->setToOne(QStringLiteral("transactionTemplate"), nullptr);
    if (ManagedObjectContext *context = lineItem->managedObjectContext())
        context->deleteObject(lineItem);
    return true;
}

QList<QVTMatchTemplate *> QVTTransactionTemplate::matchTemplates() const
{
    QList<QVTMatchTemplate *> matches;
    // Every kind of match template is kept, in relationship order; the methods below narrow the
    // same set to one kind.
    for (ManagedObject *object : toMany(keysOf(this).matchTemplates))
        if (auto *match = dynamic_cast<QVTMatchTemplate *>(object))
            matches.append(match);
    return matches;
}

QList<QVTScheduleMatchTemplate *> QVTTransactionTemplate::orderedScheduleMatchTemplates() const
{
    QList<QVTScheduleMatchTemplate *> schedules;
    for (ManagedObject *object : toMany(keysOf(this).matchTemplates))
        if (auto *schedule = objectCast<QVTScheduleMatchTemplate>(object))
            schedules.append(schedule);
    return schedules;
}

QList<QVTPayeeMatchTemplate *> QVTTransactionTemplate::orderedPayeeMatchTemplates() const
{
    QList<QVTPayeeMatchTemplate *> payees;
    for (ManagedObject *object : toMany(keysOf(this).matchTemplates))
        if (auto *payee = dynamic_cast<QVTPayeeMatchTemplate *>(object))
            payees.append(payee);
    // Entries with the same payee keep their relationship order.
    std::stable_sort(payees.begin(), payees.end(),
                     [](const QVTPayeeMatchTemplate *a, const QVTPayeeMatchTemplate *b) { return a->payee() < b->payee(); });
    return payees;
}

QVTScheduleMatchTemplate *QVTTransactionTemplate::nextDateMatch() const
{
    // Asked at every posting: the members are judged as they come, not
    // listed first. Most templates have one schedule, which needs no date.
    const std::vector<ManagedObject *> &set = toMany(keysOf(this).matchTemplates);
    // A single member that is no schedule gives null here, the same answer the loop below would
    // give.
    if (set.size() == 1)
        return objectCast<QVTScheduleMatchTemplate>(set.front());
    // Reading a date may load its schedule, so a copy.
    QVTScheduleMatchTemplate *earliest = nullptr;
    // The best date so far is kept beside its schedule, so each schedule is asked for its date
    // only once.
    std::optional<qint64> earliestDate;
    const std::vector<ManagedObject *> members = set;
    for (ManagedObject *object : members) {
        auto *schedule = objectCast<QVTScheduleMatchTemplate>(object);
        if (!schedule)
            continue;
        // Schedules dated none, 300, 200 and 200 are judged in turn: the first is taken for lack
        // of another, 300 replaces it, the first 200 replaces that, and the second 200 is not
        // earlier and loses.
        const std::optional<qint64> date = schedule->nextDateMilliseconds();
        // A schedule without a date is never earlier than one with a date.
        if (!earliest || (date && (!earliestDate || *date < *earliestDate))) {
            earliest = schedule;
            earliestDate = date;
        }
    }
    return earliest;
}

QDateTime QVTTransactionTemplate::nextDate() const
{
    const QVTScheduleMatchTemplate *schedule = nextDateMatch();
    // The date is invalid both without a schedule and when no schedule has a date.
    return schedule ? schedule->nextDate() : QDateTime();
}

QVTPrimaryAccount *QVTTransactionTemplate::defaultAccount() const
{
    const QVTScheduleMatchTemplate *schedule = nextDateMatch();
    return schedule ? schedule->account() : nullptr;
}

QVTCurrency *QVTTransactionTemplate::defaultAccountCurrency() const
{
    const QList<QVTScheduleMatchTemplate *> schedules = orderedScheduleMatchTemplates();
    // Once there is a schedule it decides alone: if its account is missing the answer is null, and
    // the document's currencies are not tried.
    if (!schedules.isEmpty()) {
        const QVTPrimaryAccount *account = schedules.first()->account();
        return account ? account->currency() : nullptr;
    }
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return nullptr;
    const QList<ManagedObject *> currencies = package->orderedActiveCurrencies();
    // Only a single active currency is unambiguous. With none, or with two or more, the caller
    // gets null and has to choose its own fallback.
    return currencies.size() == 1 ? dynamic_cast<QVTCurrency *>(currencies.first()) : nullptr;
}

QVTLineItemTemplate *QVTTransactionTemplate::mainLineItem() const
{
    QVTLineItemTemplate *main = nullptr;
    for (QVTLineItemTemplate *line : orderedLineItems()) {
        // A line counts as having an account only if its id still resolves to one. A line whose
        // account is gone therefore remains a candidate.
        if (!line->accountID().isEmpty() && line->account())
            continue;
        // The first candidate is held whatever its amount, so there is a result even when no line
        // is negative.
        if (!main) {
            main = line;
            continue;
        }
        const std::optional<Decimal> amount = line->transactionAmount();
        const std::optional<Decimal> mainAmount = main->transactionAmount();
        // Amounts 5, -20, -50 and none lead from 5 to -20 to -50, and the line without an amount
        // changes nothing. With 5 and 3 the first line stays, since only a negative amount can
        // displace it.
        if (amount && *amount < Decimal() && (!mainAmount || *amount < *mainAmount))
            main = line;
    }
    // The null is still returned if the assertion handler comes back, so callers must be ready for
    // it.
    if (!main)
        QVTFAssertionHandler::customHandler()->handleFailureInMethod(QStringLiteral("mainLineItem"), this, QStringLiteral(__FILE__),
                                                                     __LINE__, QStringLiteral("We should always have a mainLineItem"));
    return main;
}

void QVTTransactionTemplate::markAsCreated()
{
    // An existing id is kept, so repeated calls do not break references that hold it.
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
    // As with the schedules, a failed fetch is logged and the list is built from what came back.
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
    // Nothing has been linked at this point, so a missing context or a failed insertion leaves the
    // match template as it was.
    if (!transactionTemplate)
        return nullptr;
    // The id is set first, so the template can already be found by it when the match template is
    // linked.
    transactionTemplate->markAsCreated();
    if (match)
        match->setTransactionTemplate(transactionTemplate);
    transactionTemplate->setTransactionTypeID(QStringLiteral("Withdrawal"));
    // The first line gets no account here, which gives mainLineItem() a line to return from the
    // start.
    transactionTemplate->insertNewLineItem();
    return transactionTemplate;
}

QVTTransactionTemplate *QVTTransactionTemplate::insertNewTransactionTemplateWithTitle(const QString &title,
                                                                                      ManagedObjectContext *context, Error *error)
{
    // Passing no match template leaves the new template unlinked; the title is set only if the
    // insertion succeeded.
    QVTTransactionTemplate *transactionTemplate = insertNewTemplateForMatch(nullptr, context, error);
    if (transactionTemplate)
        transactionTemplate->setTitle(title);
    return transactionTemplate;
}

QVTTransactionTemplate *QVTTransactionTemplate::transactionTemplateWithTitle(const QString &title, ManagedObjectContext *context)
{
    if (!context)
        return nullptr;
    Error error;
    // The request names no sort order, so among templates with the same title the choice follows
    // the order in which the fetch returns them.
    const FetchRequest request(QStringLiteral("TransactionTemplate"), Predicate::parse(QStringLiteral("title == %@"), {title}));
    const QList<ManagedObject *> found = context->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory) << "transaction template fetch error" << error.localizedDescription();
    return found.isEmpty() ? nullptr : dynamic_cast<QVTTransactionTemplate *>(found.last());
}

QVTTransactionTemplate *QVTTransactionTemplate::transactionTemplateForIdentifier(const QString &uniqueID,
                                                                                 ManagedObjectContext *context)
{
    // An empty id is refused before the lookup, since it identifies no template.
    if (!context || uniqueID.isEmpty())
        return nullptr;
    return dynamic_cast<QVTTransactionTemplate *>(
        qvtManagedObjectWithID(context, uniqueID, QStringLiteral("TransactionTemplate")));
}
