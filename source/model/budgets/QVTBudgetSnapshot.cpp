/*
 * Reads one dated state of a budget, totals what was spent against it and moves cash between its
 * envelopes. Relationships and attributes are fetched by string key and cast to the model classes
 * at each call, so no result is kept between calls. The totals start from the source accounts,
 * drop line items whose transactions touch none of them, and walk down the category tree, stopping
 * at categories with an envelope. The fill pays expense envelopes first and then charges the
 * income envelopes the same sum; it reads a negative balance as cash held and a positive one as
 * overdrawn.
 */
#include "budgets/QVTBudgetSnapshot.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetAccount.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetItem.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFAssertionHandler.h"
#include "base/StringUtils.h"
#include "calendar/Calendar.h"
#include "store/ManagedObjectContext.h"

#include <algorithm>

using namespace mirvo;

namespace {

// Null entries and objects of another class are dropped; the rest keep their order. The list is a
// copy, so a caller may change the relationship while walking it, as setSourceAccounts() does when
// it deletes rows.
template <typename T>
QList<T *> typed(const std::vector<ManagedObject *> &objects)
{
    QList<T *> result;
    result.reserve(qsizetype(objects.size()));
    for (ManagedObject *object : objects)
        if (auto *typedObject = dynamic_cast<T *>(object))
            result.append(typedObject);
    return result;
}

// Wraps the objects as references in a QVariant list, the form in which valueForKey() hands out
// its lists.
template <typename T>
QVariantList references(const QList<T *> &objects)
{
    QVariantList list;
    for (const T *object : objects)
        list.append(ObjectReference::toVariant(object));
    return list;
}

} // namespace

QVTBudget *QVTBudgetSnapshot::budget() const
{
    return dynamic_cast<QVTBudget *>(toOne(QStringLiteral("budget")));
}

void QVTBudgetSnapshot::setBudget(QVTBudget *budget)
{
    setToOne(QStringLiteral("budget"), budget);
}

QDateTime QVTBudgetSnapshot::snapshotStartDate() const
{
    const QDateTime stored = startDate();
    if (stored.isValid())
        return stored;
    QVTAccountsPackage *package = accountsPackage();
    const Calendar calendar = package ? package->packageCalendar() : Calendar::current();
    return dateByRoundingDownDate(calendar, QDateTime::currentDateTime(), QVTFCalendarIntervalYear);
}

QVTFCalendarIntervalType QVTBudgetSnapshot::budgetPeriod() const
{
    // A missing value reads as a month, the same default the model declares for the attribute.
    return QVTFCalendarIntervalType(integerValue(QStringLiteral("budgetPeriod")).value_or(QVTFCalendarIntervalMonth));
}

void QVTBudgetSnapshot::setBudgetPeriod(QVTFCalendarIntervalType period)
{
    // Stored before the envelopes are told, so budgetPeriod() already gives the new period when
    // they react.
    setIntegerValue(QStringLiteral("budgetPeriod"), qint64(period));
    for (QVTBudgetItem *item : budgetItems())
        item->budgetPeriodChanged();
}

// Rounds the date down to its year and to its period and counts the periods between: with monthly
// periods, 15 March counts from 1 January to 1 March and gives 2.
quint64 QVTBudgetSnapshot::budgetPeriodIndexForDate(const QDateTime &date, const Calendar &calendar) const
{
    const QDateTime yearStart = dateByRoundingDownDate(calendar, date, QVTFCalendarIntervalYear);
    const QVTFCalendarIntervalType period = budgetPeriod();
    if (intervalCountInYear(calendar, period) == 0)
        return 0;
    const QDateTime periodStart = dateByRoundingDownDate(calendar, date, period);
    const qint64 count = numberOfIntervals(calendar, period, yearStart, periodStart);
    // A week can begin in the old year: when 1 January is a Wednesday, a week starting on Monday
    // begins on 30 December. The clamp keeps such a negative count from wrapping to a huge
    // unsigned value.
    return quint64(std::max<qint64>(0, count));
}

QSet<QString> QVTBudgetSnapshot::budgetedAccountIDs() const
{
    // By stored id: an id that no longer resolves names no account of the tree.
    QSet<QString> ids;
    // Deleted envelopes are left out, so their categories count as unbudgeted in
    // totalBudgetLineItems().
    for (const QVTBudgetItem *item : budgetItems())
        if (!item->isDeleted()) {
            const QString id = item->accountID();
            if (!id.isEmpty())
                ids.insert(id);
        }
    return ids;
}

namespace {

// Whether a line item's transaction touches one of the source accounts; the
// set lookup is what keeps a period's figures quick at 200 envelopes.
bool touchesSourceAccount(const QVTLineItem *lineItem, const QSet<const ManagedObject *> &sources)
{
    const ManagedObject *transaction = lineItem->toOne(QStringLiteral("transaction"));
    if (!transaction)
        return false;
    // One line on a source account is enough: an expense booked on a category counts because
    // another line of its transaction sits on a source account.
    for (const ManagedObject *line : transaction->toMany(QStringLiteral("lineItems")))
        if (sources.contains(line->toOne(QStringLiteral("account"))))
            return true;
    return false;
}

} // namespace

// Gathers the source accounts once for the whole recursion, as pointers, since accounts are
// matched by identity. The slot for the budgeted ids stays empty until a level needs it. A start
// that is not before the end gives 0.
Decimal QVTBudgetSnapshot::totalBudgetLineItems(qint32 sumType, const QDateTime &startDate, const QDateTime &endDate,
                                                QVTAccount *account, QVTCurrency *currency)
{
    if (!(startDate < endDate))
        return Decimal(0);
    QSet<const ManagedObject *> sources;
    for (const QVTPrimaryAccount *source : sourceAccounts())
        sources.insert(source);
    std::optional<QSet<QString>> budgeted;
    return totalBudgetLineItems(sumType, startDate, endDate, account, currency, budgeted, sources);
}

// Adds the account's own line items to those of its children without an envelope. If Food holds
// Groceries, which has an envelope, and Snacks, which has none, the total for Food is its own
// items plus those of Snacks. The walk does not enter Groceries, so even a child of it without an
// envelope is left out.
Decimal QVTBudgetSnapshot::totalBudgetLineItems(qint32 sumType, const QDateTime &startDate, const QDateTime &endDate,
                                                QVTAccount *account, QVTCurrency *currency,
                                                std::optional<QSet<QString>> &budgeted,
                                                const QSet<const ManagedObject *> &sources)
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return Decimal(0);
    QList<QVTLineItem *> lineItems = package->lineItemsFromAccount(account, startDate, endDate);
    lineItems.removeIf([&](const QVTLineItem *lineItem) { return !touchesSourceAccount(lineItem, sources); });
    Decimal total = package->totalLineItems(lineItems, sumType, currency);
    // Holds all the children at first; the loop below skips those with an envelope. An account
    // that is neither a category nor null has no children, and its own total is the result.
    QList<QVTCategory *> unbudgeted;
    if (auto *category = dynamic_cast<QVTCategory *>(account)) {
        unbudgeted = category->childCategories();
    } else if (!account) {
        unbudgeted = package->orderedActiveTopLevelCategories();
    }
    if (unbudgeted.isEmpty())
        return total;
    // Read at most once per outer call and shared by reference with the deeper levels; a category
    // without children never scans the envelopes.
    if (!budgeted)
        budgeted = budgetedAccountIDs();
    for (QVTCategory *child : unbudgeted)
        if (!budgeted->contains(child->uniqueID()))
            total = total + totalBudgetLineItems(sumType, startDate, endDate, child, currency, budgeted, sources);
    return total;
}

// Works in three passes, with allocated as the running sum. Say the income envelope stands at
// -500, one expense envelope is overdrawn by 80 and another needs 300. Then available is 500, the
// first two passes record -80 and -300, allocated reaches 380, and the last pass records 380 on
// the income envelope, so the legs cancel out.
QVTBudgetCashFlowTransaction *QVTBudgetSnapshot::insertNewBudgetTransactionForStartDate(const QDateTime &startDate,
                                                                                       const QDateTime &endDate)
{
    // The order by account name decides which envelopes are served first when the cash runs short.
    const QList<QVTBudgetItem *> items = orderedBudgetItems();
    QList<QVTBudgetItem *> income;
    QList<QVTBudgetItem *> expenses;
    for (QVTBudgetItem *item : items)
        (item->isExpense() ? expenses : income).append(item);

    QVTBudgetCashFlowTransaction *move = nullptr;
    // The first leg creates the transaction through its envelope and the later ones join it, so a
    // run that allocates nothing creates no empty move.
    auto record = [&](QVTBudgetItem *item, const Decimal &amount) {
        if (!move) {
            QVTBudgetCashFlow *first = item->insertNewCashFlowTransaction(amount);
            move = first ? first->budgetCashFlowTransaction() : nullptr;
            // The end is excluded from the period, so one second earlier keeps the move inside it.
            if (move)
                move->setDate(endDate.addSecs(-1));
        } else {
            move->addCashFlowAmount(amount, item);
        }
    };

    // Subtracting turns the negative income balances into a positive sum. An overdrawn income
    // envelope lowers it: -500 and 100 give 400.
    Decimal available(0);
    for (const QVTBudgetItem *item : income)
        available = available - item->cashflowBalanceForDate(endDate);
    Decimal allocated(0);

    // Overdrawn envelopes first.
    if (available > allocated) {
        for (QVTBudgetItem *item : expenses) {
            const Decimal balance = item->cashflowBalanceForDate(endDate);
            if (!(balance > Decimal(0)))
                continue;
            const Decimal amount = std::min(available - allocated, balance);
            if (amount > Decimal(0)) {
                record(item, -amount);
                allocated = allocated + amount;
            }
            if (allocated >= available)
                break;
        }
    }
    // Then what the period requires.
    if (available > allocated) {
        const Calendar calendar = accountsPackage() ? accountsPackage()->packageCalendar() : Calendar::current();
        for (QVTBudgetItem *item : expenses) {
            const std::optional<QVTBudgetPeriodInfo> info = item->budgetPeriodInfoForDate(startDate, calendar);
            const std::optional<Decimal> required = info ? info->required() : std::nullopt;
            if (!required || !(*required > Decimal(0)))
                continue;
            // Cash already moved in during the period is negative here and so lowers the need.
            Decimal need = *required + item->cashflowBetweenStartDate(startDate, endDate);
            const Decimal startBalance = item->cashflowBalanceForDate(startDate);
            // With 100 required, no cash moved yet and a start balance of -20, an envelope that
            // does not accumulate needs 80, while an accumulating one keeps its 20 and still needs
            // 100. A start balance of 20, an overdraft, raises the need to 120 for both.
            if (!item->accumulatesBalance() || startBalance > Decimal(0))
                need = need + startBalance;
            const Decimal amount = std::min(available - allocated, need);
            if (amount > Decimal(0)) {
                record(item, -amount);
                allocated = allocated + amount;
            }
            if (allocated >= available)
                break;
        }
    }
    // The income envelopes give what was allocated.
    if (allocated > Decimal(0)) {
        for (QVTBudgetItem *item : income) {
            const Decimal balance = item->cashflowBalanceForDate(endDate);
            if (!(balance < Decimal(0)))
                continue;
            // Both values are negative, so the larger one is the smaller sum: no more than the
            // envelope holds and no more than is still to be covered. With a balance of -200 and
            // 380 allocated, x is -200 and 180 is left for the next envelope.
            const Decimal x = std::max(balance, -allocated);
            if (x < Decimal(0)) {
                record(item, -x);
                allocated = allocated + x;
            }
        }
    }
    // Holds because allocated never exceeds available, and the negative income balances add up to
    // at least available, positive ones having only lowered it.
    QVTFCAssert(allocated.isZero(), QStringLiteral("At this point all of the allocated money should be accounted for"));
    return move;
}

QList<QVTBudgetItem *> QVTBudgetSnapshot::budgetItems() const
{
    return typed<QVTBudgetItem>(toMany(QStringLiteral("budgetItems")));
}

QList<QVTBudgetItem *> QVTBudgetSnapshot::orderedBudgetItems() const
{
    // Resolve each account once, not at every comparison.
    QList<std::pair<QString, QVTBudgetItem *>> keyed;
    for (QVTBudgetItem *item : budgetItems()) {
        const QVTAccount *account = item->account();
        keyed.append({account ? account->fullName() : QString(), item});
    }
    // A stable sort, so envelopes whose accounts share a full name keep the order of the
    // relationship.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return QString::compare(a.first, b.first) < 0; });
    QList<QVTBudgetItem *> items;
    items.reserve(keyed.size());
    for (const auto &entry : keyed)
        items.append(entry.second);
    return items;
}

QList<QVTBudgetAccount *> QVTBudgetSnapshot::budgetAccounts() const
{
    return typed<QVTBudgetAccount>(toMany(QStringLiteral("budgetAccounts")));
}

QList<QVTPrimaryAccount *> QVTBudgetSnapshot::sourceAccounts() const
{
    const QList<QVTBudgetAccount *> rows = budgetAccounts();
    // The fallback depends on there being rows, not on their accounts: rows whose accounts are all
    // gone give an empty list, and then no line item counts in the totals.
    if (rows.isEmpty()) {
        QVTAccountsPackage *package = accountsPackage();
        return package ? package->orderedActiveSourceAccounts() : QList<QVTPrimaryAccount *>();
    }
    QList<QVTPrimaryAccount *> accounts;
    for (const QVTBudgetAccount *row : rows)
        if (QVTPrimaryAccount *account = row->account())
            accounts.append(account);
    return accounts;
}

void QVTBudgetSnapshot::setSourceAccounts(const QList<QVTPrimaryAccount *> &accounts)
{
    ManagedObjectContext *context = managedObjectContext();
    // Leaves before anything is deleted, so without a context the old rows stay.
    if (!context)
        return;
    for (QVTBudgetAccount *row : budgetAccounts())
        context->deleteObject(row);
    for (QVTPrimaryAccount *account : accounts) {
        if (!account)
            continue;
        if (account->managedObjectContext() != context) {
            QVTFCAssert(false, QStringLiteral("The managed object contexts must be the same here."));
            continue;
        }
        auto *row = context->insertNewObject<QVTBudgetAccount>(QStringLiteral("BudgetAccount"));
        if (!row)
            continue;
        row->setAccount(account);
        row->setBudgetSnapshot(this);
    }
}

// Takes the period from the snapshot as it is now; a later change is announced to the envelope by
// setBudgetPeriod(). Null without a context or when the insert fails.
QVTBudgetItem *QVTBudgetSnapshot::insertNewBudgetItem()
{
    ManagedObjectContext *context = managedObjectContext();
    auto *item = context ? context->insertNewObject<QVTBudgetItem>(QStringLiteral("BudgetItem")) : nullptr;
    if (!item)
        return nullptr;
    item->setBudgetSnapshot(this);
    item->setUniqueID(qvtfGenerateUniqueId());
    item->setOpeningBalance(Decimal(0));
    if (budgetPeriod() == QVTFCalendarIntervalTwoWeeks) {
        item->setItemPeriod(QVTFCalendarIntervalWeek);
        item->setItemFrequency(2);
    } else {
        item->setItemPeriod(budgetPeriod());
        item->setItemFrequency(1);
    }
    item->setPaymentIntervalDue(0);
    return item;
}

// Compares the resolved accounts, so a null account matches the first envelope without one, be it
// income or expense; budgetItemForUncategorizedExpesne() tells those two apart.
QVTBudgetItem *QVTBudgetSnapshot::budgetItemForAccount(const QVTAccount *account, bool create)
{
    for (QVTBudgetItem *item : budgetItems())
        if (item->account() == account)
            return item;
    if (!create)
        return nullptr;
    QVTBudgetItem *item = insertNewBudgetItem();
    if (item)
        item->setAccount(account);
    return item;
}

// Goes by what account() returns, not by the stored id. A new envelope is given no account, and
// the expense flag is what later calls find it by.
QVTBudgetItem *QVTBudgetSnapshot::budgetItemForUncategorizedExpesne(bool expense, bool create)
{
    for (QVTBudgetItem *item : budgetItems())
        if (!item->account() && item->isExpense() == expense)
            return item;
    if (!create)
        return nullptr;
    QVTBudgetItem *item = insertNewBudgetItem();
    if (item)
        item->setExpense(expense);
    return item;
}

// Checks the account itself, then climbs one parent at a time until an envelope is found or a
// category has no parent.
bool QVTBudgetSnapshot::accountIsBudgeted(const QVTAccount *account, bool includeParents) const
{
    if (!account)
        return false;
    for (const QVTBudgetItem *item : budgetItems())
        if (item->account() == account)
            return true;
    const auto *category = dynamic_cast<const QVTCategory *>(account);
    if (includeParents && category && category->parentCategory())
        return accountIsBudgeted(category->parentCategory(), true);
    return false;
}

// Serves the computed values by key. The model declares which stored keys each of the three
// depends on, so a key added here needs its entry there too.
QVariant QVTBudgetSnapshot::valueForKey(const QString &key) const
{
    if (key == QLatin1String("orderedBudgetItems"))
        return references(orderedBudgetItems());
    if (key == QLatin1String("snapshotStartDate"))
        return snapshotStartDate();
    if (key == QLatin1String("sourceAccounts"))
        return references(sourceAccounts());
    return QVTModelObject::valueForKey(key);
}
