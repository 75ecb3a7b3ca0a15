/*
 * Keeps the templates of a context in title order, turns archived transactions into templates or
 * schedules, and passes the policy hooks on to the other features. A read of the ordered list
 * registers for the context's change notifications, and each notification then edits the kept list
 * or drops it for a new fetch. A reload of the package resets list, context and observer together.
 * Archived data runs through one of two hydrating methods, which share a single routine for
 * filling a template, and the document is saved once at the end. Deleting a match template always
 * takes the same route, so that its calendar event and its link are dealt with first.
 */
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTPayeeMatchTemplate.h"
#include "transactiontemplates/QVTScheduleMatchHydrationError.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFCalendarInterval.h"
#include "base/QVTFLogging.h"
#include "base/StringUtils.h"
#include "locale/TextFolding.h"
#include "notifications/NotificationCenter.h"
#include "predicate/KeyValueCoding.h"
#include "predicate/PredicateValues.h"
#include "store/ManagedObjectContext.h"

#include <algorithm>

using namespace mirvo;

namespace {

// For the payee "Caf", a title "cafe Roma" matches as a beginning, since its first three units are
// "caf", but not as a whole string. A title shorter than the payee never matches.
bool titleMatchesPayee(const QString &title, const QString &payee, bool wholeStringMatch)
{
    // A template without a title must not match here even when the payee is empty, hence the test
    // for null before the comparison.
    if (wholeStringMatch)
        return !title.isNull() && stringsEqual(title, payee, FoldOption::CaseInsensitive);
    // The first payee-length units of the title, so nothing but case is folded away.
    return title.size() >= payee.size()
        && stringsEqual(QStringView(title).left(payee.size()), payee, FoldOption::CaseInsensitive);
}

// The fetch's order of titles: no title first, then texts as the store
// compares them.
int compareTitles(const QVariant &a, const QVariant &b)
{
    // Two missing titles are equal and a single missing one sorts first, so the result is 0, -1 or
    // 1 before any text is compared.
    const bool nilA = predicates::valueKind(a) == predicates::ValueKind::Nil;
    const bool nilB = predicates::valueKind(b) == predicates::ValueKind::Nil;
    if (nilA || nilB)
        return nilA == nilB ? 0 : (nilA ? -1 : 1);
    // Values that cannot be ordered count as equal, which makes a search go past them instead of
    // failing.
    return predicates::compareValues(a, b).value_or(0);
}

// Read as a variant through the key path, because compareTitles tells a missing title from a text
// by the kind of the value.
QVariant titleValue(const QVTTransactionTemplate *transactionTemplate)
{
    return valueForKeyPath(*transactionTemplate, QStringLiteral("title"));
}

} // namespace

// What a change of the context did to the templates: those that came, went
// or changed (and may have moved). A change that names no objects, or
// that the store refreshed or invalidated, is taken to touch everything.
struct QVTTransactionTemplateFeaturePackage::TemplateChanges
{
    // When this is set the list is fetched again and the touched objects are not looked at.
    bool everything = false;
    // Sorted by address and without duplicates once of() returns; contains() relies on that order.
    // The pointers are not owned.
    std::vector<QVTTransactionTemplate *> touched;

    static TemplateChanges of(const Notification &change)
    {
        TemplateChanges changes;
        // Becomes true as soon as one of the five keys is present, even if its list holds no
        // template. A change to other objects therefore ends with nothing touched instead of
        // everything.
        bool named = false;
        for (const char *key : {kInsertedObjectsKey, kUpdatedObjectsKey, kDeletedObjectsKey}) {
            const auto found = change.userInfo.constFind(QString::fromLatin1(key));
            if (found == change.userInfo.constEnd())
                continue;
            named = true;
            for (ManagedObject *object : found->value<ManagedObjectList>())
                if (auto *transactionTemplate = dynamic_cast<QVTTransactionTemplate *>(object))
                    changes.touched.push_back(transactionTemplate);
        }
        // Unlike the three lists above, these do not collect objects: one template among them is
        // enough to distrust the whole kept list.
        for (const char *key : {kRefreshedObjectsKey, kInvalidatedObjectsKey}) {
            const auto found = change.userInfo.constFind(QString::fromLatin1(key));
            if (found == change.userInfo.constEnd())
                continue;
            named = true;
            for (const ManagedObject *object : found->value<ManagedObjectList>())
                if (dynamic_cast<const QVTTransactionTemplate *>(object))
                    changes.everything = true;
        }
        changes.everything = changes.everything || !named;
        // One template may stand under more than one key. Without removing the duplicates,
        // followChanges would insert it once for each mention.
        std::sort(changes.touched.begin(), changes.touched.end());
        changes.touched.erase(std::unique(changes.touched.begin(), changes.touched.end()), changes.touched.end());
        return changes;
    }

    // A binary search by address, valid only after of() has sorted the list.
    bool contains(const QVTTransactionTemplate *transactionTemplate) const
    {
        return std::binary_search(touched.begin(), touched.end(), transactionTemplate);
    }
};

QVTTransactionTemplateFeaturePackage::QVTTransactionTemplateFeaturePackage()
    : QVTFeaturePackageOf(QString::fromLatin1(QVTTransactionTemplateFeatureIdentifer))
{
}

// Null while there is no accounts package, so callers that use the context directly test it first.
ManagedObjectContext *QVTTransactionTemplateFeaturePackage::context() const
{
    return accountsPackage() ? accountsPackage()->managedObjectContext() : nullptr;
}

// Returns a copy of the list, so a caller can go on walking it while later notifications edit the
// kept one.
QList<QVTTransactionTemplate *> QVTTransactionTemplateFeaturePackage::orderedTransactionTemplates() const
{
    ManagedObjectContext *objects = context();
    if (!objects)
        return {};
    // The first read, or one after the context was replaced. The old list points to objects of the
    // other context, so it is dropped, and observing starts before the fetch so that no later
    // change is missed.
    if (objects != m_observedContext) {
        m_orderedTemplates.reset();
        m_observedContext = objects;
        m_contextChanges = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification), objects,
            [this](const Notification &change) { followChanges(change); });
    }
    // Changes not yet announced are announced now, so they drop the list first.
    objects->processPendingChanges();
    // Fetched only when there is no list, after the pending changes were announced. Fetching
    // before that would let followChanges apply changes to a list that might already contain them.
    if (!m_orderedTemplates)
        m_orderedTemplates = QVTTransactionTemplate::orderedTransactionTemplatesInContext(objects);
    return *m_orderedTemplates;
}

// Runs for each change notification of the observed context. Without a list there is nothing to
// maintain, as the next read fetches the current state.
void QVTTransactionTemplateFeaturePackage::followChanges(const Notification &change) const
{
    // Balances and edits elsewhere change the context all the time; they
    // leave the list as it is.
    if (!m_orderedTemplates)
        return;
    const TemplateChanges changes = TemplateChanges::of(change);
    // Only drops the list; the fetch waits for the next read, so several such changes in a row
    // cost one fetch.
    if (changes.everything) {
        m_orderedTemplates.reset();
        return;
    }
    if (changes.touched.empty())
        return;
    // Templates that went or changed leave their places; those still in
    // the context go back where their titles sort now, after equal titles,
    // as the fetch places changed objects.
    QList<QVTTransactionTemplate *> &list = *m_orderedTemplates;
    // All touched templates leave before any goes back. One left in its old place with a new title
    // would break the sorted order that upper_bound needs. With A, C, E and A renamed to D, the
    // list becomes C, E and then C, D, E.
    list.removeIf([&changes](const QVTTransactionTemplate *each) { return changes.contains(each); });
    // The walk goes by address, so touched templates that share a title end up in address order
    // among themselves.
    for (QVTTransactionTemplate *transactionTemplate : changes.touched) {
        // Deleted or invalid templates, and those now in another context, were removed above and
        // simply stay out.
        if (transactionTemplate->isDeleted() || transactionTemplate->isInvalid()
            || transactionTemplate->managedObjectContext() != m_observedContext)
            continue;
        const QVariant title = titleValue(transactionTemplate);
        // Finds the first entry whose title sorts after the new one, or the end, so the template
        // lands behind its equals.
        const auto place = std::upper_bound(list.begin(), list.end(), title,
                                            [](const QVariant &key, const QVTTransactionTemplate *each) {
                                                return compareTitles(key, titleValue(each)) < 0;
                                            });
        list.insert(place, transactionTemplate);
    }
}

// Scans the whole ordered list and keeps its order. Going through orderedTransactionTemplates
// means pending edits are taken in before the comparison.
QList<QVTTransactionTemplate *> QVTTransactionTemplateFeaturePackage::transactionTemplatesForPayee(const QString &payee,
                                                                                                 bool wholeStringMatch) const
{
    QList<QVTTransactionTemplate *> matches;
    for (QVTTransactionTemplate *transactionTemplate : orderedTransactionTemplates())
        if (titleMatchesPayee(transactionTemplate->title(), payee, wholeStringMatch))
            matches.append(transactionTemplate);
    return matches;
}

QList<QVTScheduleMatchTemplate *> QVTTransactionTemplateFeaturePackage::orderedScheduledMatchTemplates() const
{
    return QVTScheduleMatchTemplate::orderedScheduleMatchTemplatesInContext(context());
}

QList<QVTScheduleMatchTemplate *> QVTTransactionTemplateFeaturePackage::orderedOverdueScheduledMatchTemplates(const QDateTime &now) const
{
    return QVTScheduleMatchTemplate::orderedOverdueScheduleMatchTemplatesInContext(context(), now);
}

// A failed fetch is only logged, so to the caller it looks like a document without memorized
// payees.
QList<QVTPayeeMatchTemplate *> QVTTransactionTemplateFeaturePackage::orderedPayeeMatchTemplates() const
{
    QList<QVTPayeeMatchTemplate *> payees;
    ManagedObjectContext *objects = context();
    if (!objects)
        return payees;
    Error error;
    const FetchRequest request(QStringLiteral("PayeeMatchTemplate"), Predicate(), {SortDescriptor{QStringLiteral("payee")}});
    // Objects of another class are skipped by the cast.
    for (ManagedObject *object : objects->executeFetchRequest(request, &error))
        if (auto *payee = dynamic_cast<QVTPayeeMatchTemplate *>(object))
            payees.append(payee);
    if (error)
        qCWarning(qvtfLogCategory) << "memorized payee fetch error" << error.localizedDescription();
    return payees;
}

QVTTransactionTemplate *QVTTransactionTemplateFeaturePackage::transactionTemplateForIdentifier(const QString &uniqueID) const
{
    return QVTTransactionTemplate::transactionTemplateForIdentifier(uniqueID, context());
}

QVTTransactionTemplate *QVTTransactionTemplateFeaturePackage::insertNewTemplateForMatch(QVTMatchTemplate *match)
{
    return QVTTransactionTemplate::insertNewTemplateForMatch(match, context());
}

// The new schedule has neither a next date nor a template yet; the caller sets them. Null without
// a context or when the insertion gives nothing.
QVTScheduleMatchTemplate *QVTTransactionTemplateFeaturePackage::insertNewScheduleMatchTemplate(const QVTPrimaryAccount *account)
{
    ManagedObjectContext *objects = context();
    auto *schedule = objects ? objects->insertNewObject<QVTScheduleMatchTemplate>(QStringLiteral("ScheduleMatchTemplate"))
                             : nullptr;
    if (!schedule)
        return nullptr;
    schedule->setUniqueID(qvtfGenerateUniqueId());
    schedule->setAccount(account);
    return schedule;
}

// The template the match pointed to is not deleted here, and nothing is saved. The error parameter
// is unnamed because it is never filled.
bool QVTTransactionTemplateFeaturePackage::deleteMatchTemplate(QVTMatchTemplate *match, Error *)
{
    // Null counts as done, so a caller may pass the result of a failed cast.
    if (!match)
        return true;
    // The event of a schedule that is gone would announce postings that never come.
    if (auto *schedule = dynamic_cast<QVTScheduleMatchTemplate *>(match);
        schedule && ownsCalendarEvents() && !schedule->externalCalendarEventID().isEmpty())
        schedule->setCalEvent(std::nullopt);
    // The link is cut while the match still exists. A match without a context is only unlinked, as
    // there is nothing to delete it from.
    match->setTransactionTemplate(nullptr);
    if (ManagedObjectContext *objects = match->managedObjectContext())
        objects->deleteObject(match);
    return true;
}

// Fills a new template from one transaction and links it to the match, if there is one. The
// accounts package is used without a test, so callers must check it first, as both do.
QVTTransactionTemplate *
QVTTransactionTemplateFeaturePackage::hydratedTransactionTemplateFromDehydratedTransaction(const QVTDehydratedTransaction &transaction,
                                                                                          QVTMatchTemplate *match)
{
    QVTTransactionTemplate *transactionTemplate = insertNewTemplateForMatch(match);
    if (!transactionTemplate)
        return nullptr;
    // An unknown type is not fatal: the template keeps the type it was inserted with and a warning
    // is logged.
    if (QVTTransactionType *type = accountsPackage()->transactionTypeForIdentifier(transaction.transactionTypeID()))
        transactionTemplate->setTransactionType(type);
    else
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("couldn't find transaction type %1 for the transaction template").arg(transaction.transactionTypeID());
    transactionTemplate->setAmount(transaction.amount());
    transactionTemplate->setTitle(transaction.title());
    transactionTemplate->setNote(transaction.note());

    // Read before any line is added, so that it holds only the lines the new template came with.
    const QList<QVTLineItemTemplate *> existing = transactionTemplate->orderedLineItems();
    const QList<QVTDehydratedLineItem> &lines = transaction.orderedDehydratedLineItems();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first transaction line reuses the line the template was born with, otherwise an
        // empty one would remain in front. Three transaction lines thus give one reused line and
        // two new ones; a transaction without lines leaves the starting line as it is.
        QVTLineItemTemplate *line = i == 0 && !existing.isEmpty() ? existing.first() : transactionTemplate->insertNewLineItem();
        if (!line)
            continue;
        line->setTransactionAmount(lines[i].transactionAmount());
        line->setMemo(lines[i].memo());
        // A line without an account reference gets its account cleared explicitly.
        const std::optional<QVTDehydratedAccount> &reference = lines[i].dehydratedAccount();
        line->setAccount(reference ? accountsPackage()->hydratedAccountFromDehydratedAccount(&*reference, true) : nullptr);
    }
    return transactionTemplate;
}

QList<QVTTransactionTemplate *>
QVTTransactionTemplateFeaturePackage::hydratedTransactionTemplatesFromDehyratedTransactionPasteboardData(const QByteArray &data,
                                                                                                       Error *error)
{
    QList<QVTTransactionTemplate *> templates;
    if (!accountsPackage() || !context())
        return templates;
    Error readError;
    const std::optional<QList<QVTDehydratedTransaction>> transactions =
        QVTDehydratedTransaction::transactionsFromPasteboardData(data, &readError);
    // No value means unreadable data, while an empty list is a valid archive without transactions
    // and gives no error.
    if (!transactions) {
        // Damaged data is not an empty drop: the caller shows why.
        if (error)
            *error = readError;
        return templates;
    }
    for (const QVTDehydratedTransaction &transaction : *transactions)
        if (QVTTransactionTemplate *transactionTemplate = hydratedTransactionTemplateFromDehydratedTransaction(transaction, nullptr))
            templates.append(transactionTemplate);
    return templates;
}

QList<QVTScheduleMatchTemplate *>
QVTTransactionTemplateFeaturePackage::hydratedScheduledMatchTemplatesFromDehyratedTransactionPasteboardData(const QByteArray &data,
                                                                                                          Error *error)
{
    QList<QVTScheduleMatchTemplate *> schedules;
    QVTAccountsPackage *package = accountsPackage();
    if (!package || !context())
        return schedules;
    Error readError;
    const std::optional<QList<QVTDehydratedTransaction>> transactions =
        QVTDehydratedTransaction::transactionsFromPasteboardData(data, &readError);
    if (!transactions) {
        if (error)
            *error = readError;
        return schedules;
    }
    for (const QVTDehydratedTransaction &transaction : *transactions) {
        // The identifier is tried first. The full name serves when there is no identifier or the
        // document does not know it.
        QVTPrimaryAccount *account = transaction.accountID().isEmpty() ? nullptr
                                                                       : package->primaryAccountForId(transaction.accountID());
        if (!account && !transaction.accountFullName().isEmpty())
            account = package->primaryAccountForName(transaction.accountFullName());
        // With three transactions and an unknown account in the second, one schedule is returned
        // with the error and the third is never tried.
        if (!account) {
            if (error)
                *error = qvtMakeErrorInvalidScheduleMatchFromTransactionHydrationForAccountName(transaction.accountFullName());
            break;
        }
        QVTScheduleMatchTemplate *schedule = insertNewScheduleMatchTemplate(account);
        if (!schedule)
            break;
        // The result is not needed, because the template is reachable through the schedule it was
        // made for.
        hydratedTransactionTemplateFromDehydratedTransaction(transaction, schedule);
        // A transaction of 10 March gives a schedule whose first posting is due on 10 April,
        // reckoned in the package's calendar.
        schedule->setNextDate(dateByAddingInterval(package->packageCalendar(), QVTFCalendarIntervalMonth, 1, transaction.date()));
        schedules.append(schedule);
    }
    return schedules;
}

QList<QVTTransactionTemplate *>
QVTTransactionTemplateFeaturePackage::savedTransactionTemplatesFromDehyratedTransactionPasteboardData(const QByteArray &data,
                                                                                                    TransactionsBecome become,
                                                                                                    Error *error)
{
    QList<QVTTransactionTemplate *> made;
    QVTAccountsPackage *package = accountsPackage();
    // Without a package or data nothing is attempted, and the caller's error keeps its old value.
    if (!package || data.isEmpty())
        return made;
    Error madeError;
    if (become == TransactionsBecome::ScheduledTransactions) {
        // A schedule whose template could not be made is left out of the result, though it stays
        // in the context.
        for (QVTScheduleMatchTemplate *schedule : hydratedScheduledMatchTemplatesFromDehyratedTransactionPasteboardData(data, &madeError))
            if (QVTTransactionTemplate *transactionTemplate = schedule->transactionTemplate())
                made.append(transactionTemplate);
    } else {
        made = hydratedTransactionTemplatesFromDehyratedTransactionPasteboardData(data, &madeError);
    }
    // The ones made before a failure are in the document all the same.
    Error saveError;
    // Nothing made counts as saved, so an archive that yields nothing does not cause a save.
    const bool saved = made.isEmpty() || package->save(&saveError);
    // The failure to make something wins over a failed save, even when both happened. When all
    // went well the error is cleared.
    if (error)
        *error = !madeError.isNull() ? madeError : saved ? Error() : saveError;
    return made;
}

// A package that read its store again may have a new context at the old address.
void QVTTransactionTemplateFeaturePackage::accountsPackageDidLoad(const Notification &)
{
    // All three go together. If only the list were dropped, a new context at the old address would
    // look already observed and its changes would never reach followChanges.
    m_orderedTemplates.reset();
    m_observedContext = nullptr;
    m_contextChanges = ObserverToken();
}

// An account without an identifier is passed over, since its schedules are found by that
// identifier alone.
void QVTTransactionTemplateFeaturePackage::willDeletePrimaryAccount(QVTPrimaryAccount *account)
{
    ManagedObjectContext *objects = context();
    if (!account || !objects || account->uniqueID().isEmpty())
        return;
    Error error;
    const FetchRequest request(QStringLiteral("ScheduleMatchTemplate"),
                               Predicate::parse(QStringLiteral("accountID == %@"), {account->uniqueID()}));
    const QList<ManagedObject *> schedules = objects->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory) << "schedule fetch error" << error.localizedDescription();
    // The list was fetched in full beforehand, so deleting does not disturb the walk. Each
    // schedule goes through deleteMatchTemplate to have its calendar event removed as well.
    for (ManagedObject *schedule : schedules)
        deleteMatchTemplate(dynamic_cast<QVTMatchTemplate *>(schedule));
}

// This package leaves itself out, because its own hooks call the same hooks on the list and would
// otherwise call themselves without end. The shared pointers keep the features alive while the
// hooks run.
std::vector<std::shared_ptr<QVTFeaturePackage>> QVTTransactionTemplateFeaturePackage::listOtherFeatures() const
{
    std::vector<std::shared_ptr<QVTFeaturePackage>> others;
    if (accountsPackage())
        for (const auto &feature : accountsPackage()->allFeaturePackages())
            if (feature.get() != this)
                others.push_back(feature);
    return others;
}

bool QVTTransactionTemplateFeaturePackage::transactionTemplateWillInstantiateInAccount(ManagedObject *transactionTemplate,
                                                                                       ManagedObject *account)
{
    // May serve as storage for the list that otherFeatures returns by reference, so it has to
    // outlive the loop.
    Features listed;
    // The first refusal ends the walk and later features are not asked. With no other feature the
    // posting is allowed.
    for (const auto &feature : otherFeatures(listed))
        if (!feature->transactionTemplateWillInstantiateInAccount(transactionTemplate, account))
            return false;
    return true;
}

// Here nobody can refuse, so each of the other features is told, in the order of the list.
void QVTTransactionTemplateFeaturePackage::transactionTemplateDidInstantiate(ManagedObject *transactionTemplate,
                                                                             ManagedObject *transaction)
{
    Features listed;
    for (const auto &feature : otherFeatures(listed))
        feature->transactionTemplateDidInstantiate(transactionTemplate, transaction);
}

bool QVTTransactionTemplateFeaturePackage::canEditTransactionTemplate(ManagedObject *transactionTemplate, Error *error)
{
    Features listed;
    // The same error object is handed to one feature after another, and the walk stops at the
    // first refusal so that no later feature can overwrite what that one put there.
    for (const auto &feature : otherFeatures(listed))
        if (!feature->canEditTransactionTemplate(transactionTemplate, error))
            return false;
    return true;
}

// Null when the package has no such feature or holds one of another class, so callers must test
// the result.
QVTTransactionTemplateFeaturePackage *
QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(const QVTAccountsPackage &package)
{
    return dynamic_cast<QVTTransactionTemplateFeaturePackage *>(package.transactionTemplateFeaturePackage());
}
