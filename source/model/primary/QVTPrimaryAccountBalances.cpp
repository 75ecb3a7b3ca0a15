// Running balances of a source account: the balance after every line item
// in register order, recalculated from the earliest changed date, and held
// back while a batch of line items is being edited.
#include "primary/QVTPrimaryAccount.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountLineItemOrder.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFNSCalendar+Date.h"
#include "base/QVTFLogging.h"
#include "store/EntityKeys.h"
#include "store/ManagedObjectContext.h"

#include <QTimeZone>
#include <QVarLengthArray>

#include <limits>
#include <utility>

using namespace mirvo;

// The transient editing state of one account object.
class QVTPrimaryAccountBalanceState
{
public:
    // Snapshot taken by the outermost beginEditingLineItems and dropped when editingDepth is back
    // at 0. It is not updated in between, so line items deleted meanwhile are still in it and new
    // ones are missing.
    std::optional<QList<QVTLineItem *>> frozenOrder;
    // nullopt: nothing pending; an invalid date: from the first line item.
    std::optional<QDateTime> pendingRecalcDate;
    // Editing brackets (which freeze the order) and balance brackets alike
    // hold back recalculations; the order is frozen by the first only.
    quint64 suspendBalanceCalcs = 0;
    // Each level also holds one count of suspendBalanceCalcs, which endEditingLineItems gives back
    // through endBalanceChanges.
    quint64 editingDepth = 0;
};

namespace {

// Read and written at every recalculation, which a posting or an import
// asks for each time.
struct BalanceKeys
{
    explicit BalanceKeys(const EntityDescription *e = nullptr) : totalBalance(keyNamed(e, QStringLiteral("totalBalance"))) {}

    const PropertyDescription *totalBalance;
};

// An invalid date stands for a line item without a transaction, so callers can compare days
// without testing for null.
QDateTime transactionDate(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem->transaction();
    return transaction ? transaction->date() : QDateTime();
}

// The fallback is static so that the returned reference outlives the call; it is taken on first
// use and then kept.
const Calendar &calendarOf(const QVTModelObject *object)
{
    static const Calendar fallback = Calendar::current();
    QVTAccountsPackage *package = object->accountsPackage();
    return package ? package->packageCalendar() : fallback;
}

// Only the main line item counts, so a transaction with several line items gives its number once.
// Callers rely on a true result to dereference checkNumber() without a test.
bool qualifiesForNumber(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem->transaction();
    if (!transaction || !transaction->checkNumber())
        return false;
    const QVTTransactionType *type = transaction->transactionType();
    return type && type->transactionNumberRequired() && transaction->mainLineItem() == lineItem;
}

// The fetched list is thrown away: the fetch is run for its prefetching, which brings the
// transactions into the context in bulk before a long walk asks for them.
void loadTransactionsOfLineItems(QVTPrimaryAccount *account)
{
    if (ManagedObjectContext *context = account->managedObjectContext()) {
        FetchRequest request(QStringLiteral("LineItem"),
                             Predicate::parse(QStringLiteral("account == %@"), {QVariant::fromValue(ObjectReference(account))}));
        request.relationshipKeyPathsForPrefetching = {QStringLiteral("transaction")};
        context->executeFetchRequest(request, nullptr);
    }
}

} // namespace

QVTPrimaryAccountBalanceState &QVTPrimaryAccount::balanceState()
{
    if (!m_balanceState)
        m_balanceState = std::make_shared<QVTPrimaryAccountBalanceState>();
    return *m_balanceState;
}

// The methods below that walk the register go through here, so while editing they see the snapshot
// and not the live order.
QList<QVTLineItem *> QVTPrimaryAccount::orderedLineItems()
{
    QVTPrimaryAccountBalanceState &state = balanceState();
    if (state.frozenOrder)
        return *state.frozenOrder;
    return QVTAccount::orderedLineItems();
}

bool QVTPrimaryAccount::isEditingLineItems() const
{
    return m_balanceState && m_balanceState->editingDepth > 0;
}

void QVTPrimaryAccount::beginEditingLineItems()
{
    QVTPrimaryAccountBalanceState &state = balanceState();
    // Not frozen yet, so this is the live order of the account's own kind.
    if (state.editingDepth++ == 0)
        state.frozenOrder = orderedLineItems();
    // Nested calls add a count too, so the matching number of endEditingLineItems calls is needed
    // before balances are recalculated.
    ++state.suspendBalanceCalcs;
}

void QVTPrimaryAccount::endEditingLineItems()
{
    QVTPrimaryAccountBalanceState &state = balanceState();
    if (state.editingDepth == 0)
        return;
    // The order must be released before endBalanceChanges: that call may run the held-back
    // recalculation, which has to follow the new live order and not the snapshot.
    if (--state.editingDepth == 0)
        state.frozenOrder.reset();
    endBalanceChanges();
}

void QVTPrimaryAccount::beginBalanceChanges()
{
    ++balanceState().suspendBalanceCalcs;
}

// Only the call that brings the count to 0 recalculates. Two changes inside one bracket, on 5
// March and then 2 March, end in a single pass from 2 March.
void QVTPrimaryAccount::endBalanceChanges()
{
    QVTPrimaryAccountBalanceState &state = balanceState();
    if (state.suspendBalanceCalcs == 0)
        return;
    if (--state.suspendBalanceCalcs > 0)
        return;
    if (state.pendingRecalcDate) {
        const QDateTime date = *state.pendingRecalcDate;
        state.pendingRecalcDate.reset();
        setNeedsBalanceRecalcForDate(date);
    }
}

// Brings balances up to date although balance brackets are still open, for a caller that must read
// them now. During editing it does nothing, since the pass would run over the frozen order.
void QVTPrimaryAccount::settleBalances()
{
    if (!m_balanceState || !m_balanceState->pendingRecalcDate || m_balanceState->editingDepth > 0)
        return;
    QVTPrimaryAccountBalanceState &state = *m_balanceState;
    const QDateTime date = *state.pendingRecalcDate;
    state.pendingRecalcDate.reset();
    // With the count at 0 the next call recalculates; otherwise it would just record the date
    // again. The old count is put back afterwards so that the open brackets still match their end
    // calls.
    const quint64 held = std::exchange(state.suspendBalanceCalcs, 0);
    setNeedsBalanceRecalcForDate(date);
    state.suspendBalanceCalcs = held;
}

// An invalid date asks for a pass over the whole account. Accounts whose role is not 1 are left
// alone.
void QVTPrimaryAccount::setNeedsBalanceRecalcForDate(const QDateTime &date)
{
    if (accountRole() != 1)
        return;
    QVTPrimaryAccountBalanceState &state = balanceState();
    // While held back, only the earliest date is kept: 10 March followed by 3 March leaves 3
    // March, and a later 20 March changes nothing. An invalid date outranks them all and is not
    // replaced by a valid one.
    if (state.suspendBalanceCalcs > 0) {
        if (!date.isValid())
            state.pendingRecalcDate = QDateTime();
        else if (!state.pendingRecalcDate || (state.pendingRecalcDate->isValid() && date < *state.pendingRecalcDate))
            state.pendingRecalcDate = date;
        return;
    }

    const QList<QVTLineItem *> lineItems = orderedLineItems();
    // These starting values serve the full pass, and also the case where no earlier line item has
    // a balance yet.
    qsizetype start = 0;
    Decimal balance(0);
    if (date.isValid()) {
        // Back from the first line item on or after the date to the last one
        // before it that already has its balance; everything after it is
        // recomputed.
        for (qsizetype i = qvtFirstLineItemOnOrAfter(lineItems, date) - 1; i >= 0; --i) {
            // Say the first line item on the date is at index 3, index 2 has no balance and index
            // 1 has 150: the walk stops at 1, and the pass starts at index 2 with 150.
            QVTLineItem *lineItem = lineItems[i];
            if (lineItem->isDeleted())
                continue;
            if (const std::optional<Decimal> running = lineItem->runningBalance()) {
                start = i + 1;
                balance = *running;
                break;
            }
        }
    }
    loadOrderedLineItemsFrom(lineItems, start);
    for (qsizetype i = start; i < lineItems.size(); ++i) {
        QVTLineItem *lineItem = lineItems[i];
        if (lineItem->isDeleted())
            continue;
        // If the addition yields no result, the previous balance is carried on, so the line items
        // after it still get a value.
        balance = QVTCurrency::add(balance, lineItem->accountAmount()).value_or(balance);
        lineItem->setRunningBalance(balance);
    }
    const PropertyDescription *totalBalance = entityKeys<BalanceKeys>(entity()).totalBalance;
    // The total is written only when it differs, so a pass that ends at the same balance does not
    // set the attribute again.
    if (decimalValue(totalBalance) != std::optional<Decimal>(balance))
        setDecimalValue(totalBalance, balance);
    if (QVTGroupAccount *group = parentGroup())
        group->refreshGroupTotalBalance();
}

// Gives the balance before the date: with line items on 1, 3 and 5 March, 3 March returns the
// balance of 1 March. An invalid date gives the balance after the last line item. Stored balances
// are read as they are, so a pending recalculation shows only after settleBalances or the last
// closing bracket.
Decimal QVTPrimaryAccount::balanceByDate(const QDateTime &date)
{
    const QList<QVTLineItem *> lineItems = orderedLineItems();
    const qsizetype end = date.isValid() ? qvtFirstLineItemOnOrAfter(lineItems, date) : lineItems.size();
    return end > 0 ? lineItems[end - 1]->runningBalance().value_or(Decimal(0)) : Decimal(0);
}

// Puts the line item next to the target and renumbers their whole day from 0, so no gaps or equal
// indices remain among the day's line items.
void QVTPrimaryAccount::moveLineItem(QVTLineItem *lineItem, QVTLineItem *target, bool before)
{
    if (!lineItem || !target || lineItem == target)
        return;
    const Calendar &calendar = calendarOf(this);
    const QDateTime day = calendar.startOfDay(transactionDate(lineItem));
    // A target on another day is never offered by the register; nothing moves then.
    if (!day.isValid() || calendar.startOfDay(transactionDate(target)) != day)
        return;
    const QList<QVTLineItem *> lineItems = orderedLineItems();
    qsizetype first = lineItems.indexOf(target);
    if (first < 0)
        return;
    // The target can be anywhere in its day; step back to the day's first line item so that the
    // renumbering covers all of it.
    while (first > 0 && calendar.startOfDay(transactionDate(lineItems[first - 1])) == day)
        --first;
    QList<QVTLineItem *> dayList;
    for (qsizetype i = first; i < lineItems.size(); ++i) {
        if (calendar.startOfDay(transactionDate(lineItems[i])) != day)
            break;
        if (lineItems[i] != lineItem)
            dayList.append(lineItems[i]);
    }
    // The position is looked up in the list without the moved line item. Moving A after C in A, B,
    // C: the list is B, C, the target is at 1, A goes in at 2, and B, C, A get 0, 1, 2.
    const qsizetype position = dayList.indexOf(target);
    if (before)
        dayList.insert(position < 0 ? dayList.size() : position, lineItem);
    else
        dayList.insert(position < 0 ? dayList.size() : position + 1, lineItem);

    // Line items of other accounts in the same transactions move with their
    // transaction's date; the running balances are asked for once, here.
    beginEditingLineItems();
    for (qsizetype i = 0; i < dayList.size(); ++i) {
        // All line items of the day get the same date, its start, so that a time of day cannot
        // outweigh the new index.
        dayList[i]->setIntraDaySortIndex(qint32(i));
        if (QVTTransaction *transaction = dayList[i]->transaction())
            transaction->setDate(day);
    }
    // Inside the bracket this only notes the date. The pass runs in endEditingLineItems, once the
    // order is live again, or later if an outer bracket is open.
    setNeedsBalanceRecalcForDate(day);
    endEditingLineItems();
}

// Gives the line item an index one above the highest stored one among the others of its day. A day
// without stored indices is left without them.
void QVTPrimaryAccount::placeLineItemLastInItsDay(QVTLineItem *lineItem)
{
    if (!lineItem || accountRole() != 1)
        return;
    const QVTTransaction *transaction = lineItem->transaction();
    const std::optional<qint64> at = transaction ? transaction->dateInMilliseconds() : std::nullopt;
    if (!at)
        return;
    // A day is at most 25 hours long: only line items that near can share
    // it. Most days have no places at all, and then the calendar is never
    // asked (an import books every line item through here).
    constexpr qint64 kLongestDay = 25 * 3600 * 1000;
    const QList<QVTLineItem *> lineItems = orderedLineItems();
    QVarLengthArray<const QVTLineItem *, 8> placed;
    // The window reaches 25 hours either way from the line item's own time, so it may include
    // neighbouring days; the calendar sorts those out below.
    for (qsizetype i = qvtFirstLineItemOnOrAfter(lineItems, QDateTime::fromMSecsSinceEpoch(*at - kLongestDay, QTimeZone::utc()));
         i < lineItems.size(); ++i) {
        const QVTLineItem *other = lineItems[i];
        const QVTTransaction *owner = other->transaction();
        const std::optional<qint64> date = owner ? owner->dateInMilliseconds() : std::nullopt;
        if (date && *date > *at + kLongestDay)
            break;
        if (other != lineItem && !other->isDeleted() && other->storedIntraDaySortIndex())
            placed.append(other);
    }
    if (placed.isEmpty())
        return;
    const Calendar &calendar = calendarOf(this);
    const QDateTime day = calendar.startOfDay(transaction->date());
    std::optional<qint64> last;
    for (const QVTLineItem *other : placed) {
        if (calendar.startOfDay(transactionDate(other)) != day)
            continue;
        const qint64 index = *other->storedIntraDaySortIndex();
        if (!last || index > *last)
            last = index;
    }
    const std::optional<qint64> own = lineItem->storedIntraDaySortIndex();
    // Nothing to do if it already has a higher index. The limit check keeps the sum below within
    // qint32. With others at 0, 1 and 2, an own index of 5 stays, while 1 or none becomes 3.
    if (!last || (own && *own > *last) || *last >= std::numeric_limits<qint32>::max())
        return;
    lineItem->setIntraDaySortIndex(qint32(*last + 1));
    // Starts from the beginning of the day, because the line items it passes in the order change
    // their balances too.
    setNeedsBalanceRecalcForDate(day);
}

// Unlike placeLineItemLastInItsDay, this also changes the transaction's date, to the start of its
// day, and leaves the renumbering to moveLineItem.
void QVTPrimaryAccount::placeLineItemFirstInItsDay(QVTLineItem *lineItem)
{
    QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    if (!transaction || accountRole() != 1)
        return;
    const Calendar &calendar = calendarOf(this);
    const QDateTime day = calendar.startOfDay(transaction->date());
    if (!day.isValid())
        return;
    // Its time of day would otherwise put it after entries of the same day
    // made at its start, as typed dates are.
    transaction->setDate(day);
    const QList<QVTLineItem *> lineItems = orderedLineItems();
    for (qsizetype i = qvtFirstLineItemOnOrAfter(lineItems, day); i < lineItems.size(); ++i) {
        QVTLineItem *other = lineItems[i];
        if (calendar.startOfDay(transactionDate(other)) != day)
            break;
        if (other == lineItem)
            return; // first already
        // Deleted line items can head a frozen order; the first remaining one is the target.
        if (!other->isDeleted()) {
            moveLineItem(lineItem, other, true);
            return;
        }
    }
}

// Proposes the number after that of the latest qualifying transaction, then checks it against the
// six months before that transaction. Without any qualifying transaction the answer is 1.
std::optional<qint64> QVTPrimaryAccount::bestTransactionNumber()
{
    const QList<QVTLineItem *> lineItems = orderedLineItems();
    QDateTime anchor = QDateTime::currentDateTimeUtc();
    std::optional<qint64> candidate;
    for (qsizetype i = lineItems.size() - 1; i >= 0; --i) {
        // The walk reads the transaction of every line item it passes; far
        // from the end they are loaded in batches rather than one by one.
        if (i == lineItems.size() - 513)
            loadTransactionsOfLineItems(this);
        if (qualifiesForNumber(lineItems[i])) {
            anchor = transactionDate(lineItems[i]);
            candidate = *lineItems[i]->transaction()->checkNumber() + 1;
            break;
        }
    }
    const QDateTime from = qvtfDateByAddingInterval(calendarOf(this), -6, CalendarUnit::Month, anchor);
    const QList<QVTLineItem *> recent = orderedLineItemsBetweenStartDate(from, QDateTime());
    std::optional<qint64> highest;
    for (qsizetype i = recent.size() - 1; i >= 0; --i) {
        if (!qualifiesForNumber(recent[i]))
            continue;
        const qint64 number = *recent[i]->transaction()->checkNumber();
        if (!highest || number > *highest)
            highest = number;
        // Newest first, take 105, 200, 106: the candidate is 106, the highest seen becomes 200,
        // and meeting 106 moves the candidate to 201. Older, higher numbers alone do not raise it;
        // only a clash does.
        if (candidate && number == *candidate)
            candidate = *highest + 1;
    }
    return candidate ? candidate : std::optional<qint64>(1);
}

// Check numbers may be negative or zero in their sum: a latest number of -5 proposes -4, which
// becomes 1 here.
qint64 QVTPrimaryAccount::nextTransactionNumber()
{
    const std::optional<qint64> best = bestTransactionNumber();
    return best && *best > 0 ? *best : 1;
}

namespace {

// Callers pass the insertion as an argument, so it has already happened when the undo action is
// named. A failed insertion comes through as nullptr and names nothing.
QVTLineItem *namedNewTransaction(ManagedObjectContext *context, QVTLineItem *lineItem)
{
    if (lineItem && context && context->recordsUndo())
        context->undoManager()->setActionName(qvtLocalizedString(QStringLiteral("New Transaction")));
    return lineItem;
}

} // namespace

QVTLineItem *QVTPrimaryAccount::insertNewTransaction(const QDateTime &date)
{
    return namedNewTransaction(managedObjectContext(),
                               QVTTransaction::insertNewTransactionWithPrimaryAcccount(this, date, managedObjectContext()));
}

QVTLineItem *QVTPrimaryAccount::insertNewPlainTransaction(const QDateTime &date, const Decimal &amount,
                                                          const QList<QVTTransaction::PlainLeg> &legs, qsizetype absorbingLeg,
                                                          QVTTransactionType *type)
{
    return namedNewTransaction(managedObjectContext(),
                               QVTTransaction::insertNewPlainTransaction(this, date, amount, legs, absorbingLeg, type,
                                                                         managedObjectContext()));
}
