// The register order of an account, kept as its line items change.
#include "primary/QVTAccount.h"

#include "primary/QVTAccountLineItemOrder.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"

#include <algorithm>

using namespace mirvo;

namespace {

std::optional<qint64> dateKey(const QDateTime &date)
{
    return date.isValid() ? std::optional<qint64>(date.toMSecsSinceEpoch()) : std::nullopt;
}

bool lessOptional(const std::optional<qint64> &a, const std::optional<qint64> &b, bool *decided)
{
    if (a == b)
        return false;
    *decided = true;
    if (!a)
        return true;
    if (!b)
        return false;
    return *a < *b;
}

bool touchesOrder(const Notification &notification, const char *key)
{
    const ManagedObjectList objects = notification.userInfo.value(QString::fromLatin1(key)).value<ManagedObjectList>();
    return std::any_of(objects.begin(), objects.end(), [](ManagedObject *o) {
        const QString root = o->entity()->rootEntity()->name();
        return root == QLatin1String("LineItem") || root == QLatin1String("Transaction");
    });
}

// Undo and redo of a change that moved line items drop the kept orders:
// the store reverts the values without going through the setters.
void registerOrderInvalidation(ManagedObjectContext *context, const QList<QVTAccount *> &accounts)
{
    if (!context || !context->recordsUndo() || accounts.isEmpty())
        return;
    context->undoManager()->registerUndo(context, [context, accounts] {
        for (QVTAccount *account : accounts)
            account->invalidateLineItemOrder();
        registerOrderInvalidation(context, accounts);
    });
}

// A line item joining or leaving: nothing is made while undo is not recorded
// (an import or a schedules' pass joins two line items per transaction).
void registerOrderInvalidation(ManagedObjectContext *context, QVTAccount *account)
{
    if (context && context->recordsUndo())
        registerOrderInvalidation(context, QList<QVTAccount *>{account});
}

} // namespace

QVTRegisterKey QVTRegisterKey::of(const QVTLineItem *lineItem)
{
    QVTRegisterKey key;
    if (const QVTTransaction *transaction = lineItem->transaction())
        key.date = transaction->dateInMilliseconds();
    key.intraDaySortIndex = lineItem->storedIntraDaySortIndex();
    key.creationTime = lineItem->creationMilliseconds();
    return key;
}

bool operator<(const QVTRegisterKey &a, const QVTRegisterKey &b)
{
    bool decided = false;
    bool less = lessOptional(a.date, b.date, &decided);
    if (decided)
        return less;
    less = lessOptional(a.intraDaySortIndex, b.intraDaySortIndex, &decided);
    if (decided)
        return less;
    return lessOptional(a.creationTime, b.creationTime, &decided);
}

qsizetype qvtFirstLineItemOnOrAfter(const QList<QVTLineItem *> &lineItems, const QDateTime &date)
{
    const std::optional<qint64> bound = dateKey(date);
    if (!bound)
        return 0;
    const auto before = [&](const QVTLineItem *lineItem) {
        const QVTTransaction *transaction = lineItem->transaction();
        const std::optional<qint64> d = transaction ? transaction->dateInMilliseconds() : std::nullopt;
        return !d || *d < *bound;
    };
    // Mostly asked for a date at the end (a posting, an import, today's
    // entry): the search gallops back from the last line item, so it reads
    // a few recent ones rather than halving the whole register.
    const qsizetype count = lineItems.size();
    qsizetype low = count;
    qsizetype step = 1;
    while (low > 0 && !before(lineItems[low - 1])) {
        low = std::max<qsizetype>(0, low - step);
        step *= 2;
    }
    // Every item from the high end on is on or after the date; `low` is 0 or
    // just after one before it.
    const qsizetype high = std::min(count, low + step / 2 + 1);
    const auto at = std::partition_point(lineItems.begin() + low, lineItems.begin() + high, before);
    return at - lineItems.begin();
}

namespace {

struct KeyRun
{
    qsizetype first = 0;
    qsizetype end = 0;
};

// The line items whose key equals `key`. New line items mostly come last
// (imports, today's entries): the end is looked at before the search. Many
// share the last one's key (a pass posts the same day's occurrences within
// a millisecond); their run is walked back from the end, a few steps.
KeyRun runOfKey(const QList<QVTLineItem *> &items, const QVTRegisterKey &key)
{
    const qsizetype count = items.size();
    if (count == 0)
        return {};
    const QVTRegisterKey last = QVTRegisterKey::of(items.last());
    if (last < key)
        return {count, count};
    if (!(key < last)) {
        qsizetype first = count - 1;
        while (first > 0 && !(QVTRegisterKey::of(items.at(first - 1)) < key))
            --first;
        return {first, count};
    }
    const auto begin = items.cbegin();
    const auto first = std::partition_point(begin, items.cend(),
                                            [&key](const QVTLineItem *item) { return QVTRegisterKey::of(item) < key; });
    const auto end = std::partition_point(first, items.cend(),
                                          [&key](const QVTLineItem *item) { return !(key < QVTRegisterKey::of(item)); });
    return {first - begin, end - begin};
}

qsizetype positionInRun(const QList<QVTLineItem *> &items, const KeyRun &run, const QVTLineItem *lineItem)
{
    for (qsizetype i = run.first; i < run.end; ++i)
        if (items.at(i) == lineItem)
            return i;
    return -1;
}

} // namespace

qsizetype QVTAccountLineItemOrder::positionByKey(const QVTLineItem *lineItem) const
{
    return positionInRun(items, runOfKey(items, QVTRegisterKey::of(lineItem)), lineItem);
}

bool QVTAccountLineItemOrder::insert(QVTLineItem *lineItem)
{
    const KeyRun run = runOfKey(items, QVTRegisterKey::of(lineItem));
    if (positionInRun(items, run, lineItem) >= 0)
        return false;
    // After the line items with equal keys, as the store places a changed
    // object among equals.
    items.insert(run.end, lineItem);
    for (Moving &moving : m_moving)
        if (moving.position >= run.end)
            ++moving.position;
    return true;
}

bool QVTAccountLineItemOrder::remove(QVTLineItem *lineItem)
{
    qsizetype at = positionByKey(lineItem);
    if (at < 0)
        at = items.indexOf(lineItem);
    if (at < 0)
        return false;
    removeAt(at);
    return true;
}

void QVTAccountLineItemOrder::removeAt(qsizetype position)
{
    items.remove(position);
    for (Moving &moving : m_moving)
        if (moving.position > position)
            --moving.position;
}

void QVTAccountLineItemOrder::keyWillChange(QVTLineItem *lineItem)
{
    m_moving.removeIf([lineItem](const Moving &moving) { return moving.lineItem == lineItem; });
    const qsizetype at = positionByKey(lineItem);
    if (at >= 0)
        m_moving.append({lineItem, at});
}

void QVTAccountLineItemOrder::keyDidChange(QVTLineItem *lineItem)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_moving.size(); ++i) {
        if (m_moving.at(i).lineItem == lineItem) {
            at = m_moving.at(i).position;
            m_moving.remove(i);
            break;
        }
    }
    if (at < 0 || at >= items.size() || items.at(at) != lineItem)
        at = items.indexOf(lineItem);
    if (at < 0)
        return;
    removeAt(at);
    insert(lineItem);
}

void QVTAccountLineItemOrder::reset()
{
    built = false;
    items.clear();
    m_moving.clear();
    contextChanges = {};
}

const QList<SortDescriptor> &QVTAccount::orderedLineItemSortDescriptors()
{
    static const QList<SortDescriptor> descriptors{{QStringLiteral("transaction.date"), true},
                                                    {QStringLiteral("intraDaySortIndex"), true},
                                                    {QStringLiteral("creationTime"), true}};
    return descriptors;
}

QVTAccountLineItemOrder &QVTAccount::lineItemOrder()
{
    if (!m_lineItemOrder)
        m_lineItemOrder = std::make_shared<QVTAccountLineItemOrder>();
    return *m_lineItemOrder;
}

bool QVTAccount::keepsLineItemOrder() const
{
    return m_lineItemOrder && m_lineItemOrder->built;
}

QList<QVTLineItem *> QVTAccount::orderedLineItems()
{
    QVTAccountLineItemOrder &order = lineItemOrder();
    if (order.built)
        return order.items;
    ManagedObjectContext *context = managedObjectContext();
    if (!context)
        return {};
    FetchRequest request(QStringLiteral("LineItem"),
                         Predicate::parse(QStringLiteral("account == %@"), {QVariant::fromValue(ObjectReference(this))}),
                         orderedLineItemSortDescriptors());
    // The store sorts by the transaction date its line-item rows mirror, so
    // the transactions themselves load only when a line item moves. The line
    // items come as faults: an import or a balance update reads those near
    // its dates, not twenty years of them; a walk loads them a batch at a time.
    request.fetchBatchSize = 128;
    Error error;
    const QList<ManagedObject *> fetched = context->executeFetchRequest(request, &error);
    if (error)
        return {};
    order.items.clear();
    order.items.reserve(fetched.size());
    for (ManagedObject *object : fetched) {
        if (auto *lineItem = objectCast<QVTLineItem>(object))
            order.items.append(lineItem);
    }
    order.built = true;
    order.contextChanges = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification), context,
        [this](const Notification &notification) {
            if (touchesOrder(notification, kRefreshedObjectsKey) || touchesOrder(notification, kInvalidatedObjectsKey)) {
                invalidateLineItemOrder();
                return;
            }
            if (notification.userInfo.contains(QString::fromLatin1(kDeletedObjectsKey))) {
                QVTAccountLineItemOrder &kept = lineItemOrder();
                kept.items.removeIf([](QVTLineItem *item) { return item->isDeleted() || item->isInvalid(); });
            }
        });
    return order.items;
}

void QVTAccount::loadOrderedLineItemsFrom(const QList<QVTLineItem *> &lineItems, qsizetype first)
{
    // Below this many faults the batches cost less than reading every row.
    constexpr qsizetype kOneQueryFaults = 1024;
    ManagedObjectContext *context = managedObjectContext();
    if (!context)
        return;
    qsizetype faults = 0;
    for (qsizetype i = std::max<qsizetype>(first, 0); i < lineItems.size() && faults < kOneQueryFaults; ++i)
        faults += lineItems[i]->isFault() ? 1 : 0;
    if (faults < kOneQueryFaults)
        return;
    // In register order the rows are read along the index, unsorted.
    FetchRequest request(QStringLiteral("LineItem"),
                         Predicate::parse(QStringLiteral("account == %@"), {QVariant::fromValue(ObjectReference(this))}),
                         orderedLineItemSortDescriptors());
    context->loadFaultsFetchedBy(request, nullptr);
}

QList<QVTLineItem *> QVTAccount::orderedLineItemsBetweenStartDate(const QDateTime &startDate, const QDateTime &endDate)
{
    const QList<QVTLineItem *> lineItems = orderedLineItems();
    // Without a start date the line items without a date count too.
    const qsizetype first = startDate.isValid() ? qvtFirstLineItemOnOrAfter(lineItems, startDate) : 0;
    const qsizetype last = endDate.isValid() ? qvtFirstLineItemOnOrAfter(lineItems, endDate) : lineItems.size();
    return first < last ? lineItems.mid(first, last - first) : QList<QVTLineItem *>();
}

void QVTAccount::setNeedsBalanceRecalcForDate(const QDateTime &)
{
}

void QVTAccount::transactionDateWillChange()
{
    if (ManagedObjectContext *context = managedObjectContext(); context && context->recordsUndo())
        context->undoManager()->registerUndo(this, [this] { transactionDateDidChange(); });
    // The store reverts the date on undo without the setter; the kept order
    // is rebuilt then.
    if (managedObjectContext() && managedObjectContext()->isUndoing())
        invalidateLineItemOrder();
}

void QVTAccount::transactionDateDidChange()
{
    if (managedObjectContext() && managedObjectContext()->isUndoing())
        invalidateLineItemOrder();
    if (ManagedObjectContext *context = managedObjectContext(); context && context->recordsUndo())
        context->undoManager()->registerUndo(this, [this] { transactionDateWillChange(); });
}

void QVTAccount::lineItemDidJoin(QVTLineItem *lineItem)
{
    QVTAccountLineItemOrder &order = lineItemOrder();
    if (order.built)
        order.insert(lineItem);
    registerOrderInvalidation(managedObjectContext(), this);
}

void QVTAccount::lineItemDidLeave(QVTLineItem *lineItem)
{
    QVTAccountLineItemOrder &order = lineItemOrder();
    if (order.built)
        order.remove(lineItem);
    registerOrderInvalidation(managedObjectContext(), this);
}

void QVTAccount::lineItemOrderKeyWillChange(QVTLineItem *lineItem)
{
    QVTAccountLineItemOrder &order = lineItemOrder();
    if (order.built)
        order.keyWillChange(lineItem);
}

void QVTAccount::lineItemOrderKeyDidChange(QVTLineItem *lineItem)
{
    QVTAccountLineItemOrder &order = lineItemOrder();
    if (order.built)
        order.keyDidChange(lineItem);
    registerOrderInvalidation(managedObjectContext(), this);
}

void QVTAccount::invalidateLineItemOrder()
{
    if (m_lineItemOrder)
        m_lineItemOrder->reset();
}
