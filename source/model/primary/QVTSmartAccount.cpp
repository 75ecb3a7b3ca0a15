/*
 * Keeps a saved search over line items and answers it through the store. A read fills the date
 * variables of the archived predicate, joins it with the list of source accounts that count and
 * runs the result as a fetch. orderedLineItems keeps its sorted answer in m_filteredLineItems,
 * while unorderedLineItems neither reads nor fills that cache. Observers set up by the awake
 * methods empty the cache when the context reports a relevant change or the hidden-accounts
 * setting changes, and they are dropped when the object turns into a fault.
 */
#include "primary/QVTSmartAccount.h"

#include "primary/QVTAccountInsertion.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "calendar/Calendar.h"
#include "store/ManagedObjectContext.h"
#include "store/StoreError.h"

using namespace mirvo;

namespace {

constexpr qint32 kSmartType = 5;

// The names gatheringPredicate fills in, without the $ they carry in a predicate. A new name needs
// its own branch in dateForSmartAccountDateVariable too, because a name unknown there yields the
// present time unchanged.
const QStringList &dateVariables()
{
    static const QStringList names{QStringLiteral("MONTH_TO_DATE"), QStringLiteral("LAST_MONTH"),
                                   QStringLiteral("LAST_4_WEEKS"), QStringLiteral("LAST_2_WEEKS"),
                                   QStringLiteral("LAST_1_WEEK")};
    return names;
}

// Tells whether a change list can affect the matches, going by entity name alone and not by which
// property changed. A null object, or one without an entity, compares as an empty name and is
// passed over.
bool listHoldsLineItemsOrSourceAccounts(const QVariant &list)
{
    for (const ManagedObject *object : list.value<ManagedObjectList>()) {
        const QString &entity = object && object->entity() ? object->entity()->name() : QString();
        if (entity == QLatin1String("LineItem") || entity == QLatin1String("PrimaryAccount"))
            return true;
    }
    return false;
}

} // namespace

QVTSmartAccount::~QVTSmartAccount() = default;

Predicate QVTSmartAccount::lineItemPredicate() const
{
    const QByteArray data = dataValue(QStringLiteral("predicateData"));
    if (data.isEmpty())
        return Predicate();
    Error error;
    const QVariant value = KeyedUnarchiver::unarchive(data, {QStringLiteral("NSPredicate")}, &error);
    if (error) {
        qCWarning(qvtfLogCategory) << "smart account predicate cannot be read:" << error.localizedDescription();
        return Predicate();
    }
    return value.value<Predicate>();
}

void QVTSmartAccount::setLineItemPredicate(const Predicate &predicate)
{
    QVTFAssert(!predicate.isNull(), QStringLiteral("Smart accounts must always have a predicate"));
    if (predicate.isNull())
        return;
    Error error;
    // The archive is made before anything is stored, so when it fails the old predicate and its
    // cached matches both stay in place.
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(predicate), &error);
    QVTFAssert(!data.isEmpty(), QStringLiteral("Smart account predicate cannot be archived: %1").arg(error.localizedDescription()));
    if (data.isEmpty())
        return;
    setDataValue(QStringLiteral("predicateData"), data);
    // The cached matches belong to the predicate just replaced.
    invalidateOrderedLineItmes();
}

Predicate QVTSmartAccount::gatheringPredicate()
{
    ManagedObjectContext *context = managedObjectContext();
    if (!context)
        return {};
    QVariantMap variables;
    // The dates are worked out anew at each call, so a fresh fetch goes by the present time. A
    // cached list keeps the dates of its own fetch until it is invalidated.
    for (const QString &name : dateVariables())
        variables.insert(name, dateForSmartAccountDateVariable(name));
    const Predicate search = lineItemPredicate().withSubstitutionVariables(variables);

    // Only line items of source accounts take part (role 1; hidden ones when
    // the document says so). The role is computed from the type, so the
    // accounts are picked here and the store narrows the line items by them.
    QVTAccountsPackage *package = accountsPackage();
    // Without a package useHidden is false, so the list below is limited to active accounts.
    const bool useHidden = package && package->smartAccountUseHiddenAccounts();
    QVariantList sources;
    for (QVTPrimaryAccount *account : orderedSourceAccountsLimitToActive(!useHidden, context))
        if (account->accountRole() == 1)
            sources.append(ObjectReference::toVariant(account));
    // The account condition is added even when sources is empty; IN over an empty list matches no
    // line item, so the result is then empty.
    QList<Predicate> parts{Predicate::parse(QStringLiteral("account IN %@"), {QVariant(sources)})};
    // With a null search the account condition stands alone and the line items of those accounts
    // all match.
    if (!search.isNull())
        parts.append(search);
    return Predicate::andPredicate(parts);
}

// Runs the request for both readers and keeps the store's order. It uses the context unchecked:
// its callers get here only with a predicate from gatheringPredicate, which gives none without a
// context.
QList<QVTLineItem *> QVTSmartAccount::fetchLineItems(const FetchRequest &request, Error *error)
{
    const QList<ManagedObject *> found = managedObjectContext()->executeFetchRequest(request, error);
    QList<QVTLineItem *> matches;
    matches.reserve(found.size());
    for (ManagedObject *object : found)
        if (auto *item = dynamic_cast<QVTLineItem *>(object))
            matches.append(item);
    return matches;
}

QList<QVTLineItem *> QVTSmartAccount::orderedLineItems()
{
    // The optional tells "no matches" from "not fetched": a search that found nothing is cached as
    // an empty list and is not run again.
    if (m_filteredLineItems)
        return *m_filteredLineItems;
    const Predicate gathering = gatheringPredicate();
    if (gathering.isNull())
        return {};
    FetchRequest request(QStringLiteral("LineItem"), gathering, orderedLineItemSortDescriptors());
    request.relationshipKeyPathsForPrefetching = {QStringLiteral("transaction")};
    Error error;
    QList<QVTLineItem *> matches = fetchLineItems(request, &error);
    if (error)
        return {}; // nothing cached: the next read tries again
    m_filteredLineItems = matches;
    return matches;
}

QList<QVTLineItem *> QVTSmartAccount::unorderedLineItems(std::function<bool()> shouldCancel, Error *error)
{
    const Predicate gathering = gatheringPredicate();
    if (gathering.isNull())
        return {};
    FetchRequest request(QStringLiteral("LineItem"), gathering);
    request.shouldCancel = std::move(shouldCancel);
    // A local error notices a failure even when the caller passed no error place.
    Error failure;
    QList<QVTLineItem *> matches = fetchLineItems(request, &failure);
    if (failure) {
        // A cancelled fetch is what the caller asked for, so it is not logged. It still goes out
        // through error, so that the empty list is not taken for a search without matches.
        if (failure.domain() != QLatin1String(kStoreErrorDomain) || failure.code() != StoreFetchCancelled)
            qCWarning(qvtfLogCategory) << "smart account line items fetch error" << failure.localizedDescription();
        if (error)
            *error = failure;
        return {};
    }
    return matches;
}

void QVTSmartAccount::invalidateOrderedLineItmes()
{
    m_filteredLineItems.reset();
}

void QVTSmartAccount::awakeFromInsert()
{
    QVTPrimaryAccount::awakeFromInsert();
    commonAwake();
}

void QVTSmartAccount::awakeFromFetch()
{
    QVTPrimaryAccount::awakeFromFetch();
    commonAwake();
}

// Shared by both ways the object comes to life. A missing context or package leaves its observer
// unset. The handlers capture this, which is why the tokens are kept as members for stopObserving
// to drop.
void QVTSmartAccount::commonAwake()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (ManagedObjectContext *context = managedObjectContext())
        m_contextObserver = center.addObserver(QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification), context,
                                               [this](const Notification &n) { managedObjectContextDidChange(n); });
    if (QVTAccountsPackage *package = accountsPackage())
        m_settingObserver = center.addObserver(QString::fromLatin1(QVTSmartAccountsUseHiddenAccountsDidChangeNotification),
                                               package, [this](const Notification &) { invalidateOrderedLineItmes(); });
    invalidateOrderedLineItmes();
}

void QVTSmartAccount::stopObserving()
{
    m_contextObserver.reset();
    m_settingObserver.reset();
}

void QVTSmartAccount::didTurnIntoFault()
{
    // The observers and the cached line item pointers go before the base class does its part;
    // awakeFromFetch sets the observers up again.
    stopObserving();
    invalidateOrderedLineItmes();
    QVTPrimaryAccount::didTurnIntoFault();
}

void QVTSmartAccount::managedObjectContextDidChange(const Notification &notification)
{
    // The first list with a relevant object settles it. Changed line items are not tested against
    // the predicate, as one that no longer matches matters as much as one that now does.
    for (const char *key : {kUpdatedObjectsKey, kInsertedObjectsKey, kDeletedObjectsKey}) {
        if (listHoldsLineItemsOrSourceAccounts(notification.userInfo.value(QString::fromLatin1(key)))) {
            invalidateOrderedLineItmes();
            return;
        }
    }
}

QDateTime QVTSmartAccount::dateForSmartAccountDateVariable(const QString &variable, const QDateTime &now)
{
    const Calendar calendar = Calendar::current();
    DateComponents back;
    if (variable == QLatin1String("MONTH_TO_DATE")) {
        // Goes back to the first of the month: on the 17th the offset is -(17 - 1) = -16 days, on
        // the 1st it is 0.
        const std::optional<qint64> day = calendar.components(CalendarUnit::Day, now).day;
        back.day = -(day.value_or(1) - 1);
    } else if (variable == QLatin1String("LAST_MONTH")) {
        // One calendar month, not a fixed number of days: 15 March goes back to 15 February.
        back.month = -1;
    } else if (variable == QLatin1String("LAST_4_WEEKS")) {
        back.day = -28;
    } else if (variable == QLatin1String("LAST_2_WEEKS")) {
        back.day = -14;
    } else if (variable == QLatin1String("LAST_1_WEEK")) {
        back.day = -7;
    } else {
        return now;
    }
    return calendar.dateByAddingComponents(back, now);
}

QVTSmartAccount *QVTSmartAccount::insertNewSmartAccount(const QString &name, const Predicate &predicate,
                                                        ManagedObjectContext *context, Error *error)
{
    QVTFCAssert(!predicate.isNull(), QStringLiteral("Smart accounts must always have a predicate"));
    // Checked before the insertion, so a null predicate leaves no half-made account in the
    // context.
    if (predicate.isNull())
        return nullptr;
    auto *smart = qvtInsertNewNamedAccount<QVTSmartAccount>(QStringLiteral("SmartAccount"), name, nullptr, true, context,
                                                            error);
    if (!smart)
        return nullptr;
    smart->setAccountType(kSmartType);
    smart->markAsCreated();
    smart->setLineItemPredicate(predicate);
    smart->moveToGroupAccount(nullptr, kAppendIndex);
    return smart;
}

QList<QVTSmartAccount *> QVTSmartAccount::orderedSmartAccountsLimitToActive(bool active, ManagedObjectContext *context)
{
    return qvtAccountsOrderedByName<QVTSmartAccount>(QStringLiteral("SmartAccount"), active, context);
}
