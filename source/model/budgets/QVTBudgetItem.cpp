/*
 * Works out what an envelope pays and needs in each budget period of a year, and what it holds on
 * a date. The settings live as named values on the model object and are read through accessors
 * that supply defaults. From them periodAmounts() builds one entry per period, kept under a key of
 * its inputs, and the lookups by index or date pick from that list. Balances take another path:
 * the snapshot totals the line items, and the envelope adds its opening balance and its own cash
 * flows.
 */
#include "budgets/QVTBudgetItem.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetItemDisplay.h"
#include "budgets/QVTBudgetModelErrors.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

#include "store/ManagedObjectContext.h"

#include <algorithm>

using namespace mirvo;

namespace {

// Intervals a year of a period type: 52, 26, 12, 4, 1, 365; 0 for others.
qint64 itemYearlyCount(QVTFCalendarIntervalType type)
{
    return intervalCountInYear(Calendar(), type);
}

} // namespace

QVTBudgetSnapshot *QVTBudgetItem::budgetSnapshot() const
{
    return dynamic_cast<QVTBudgetSnapshot *>(toOne(QStringLiteral("budgetSnapshot")));
}

void QVTBudgetItem::setBudgetSnapshot(QVTBudgetSnapshot *snapshot)
{
    setToOne(QStringLiteral("budgetSnapshot"), snapshot);
}

// A category is tried before a primary account, so the category wins if both answer to the id.
// Without a package or an id the result is null.
QVTAccount *QVTBudgetItem::account() const
{
    // Keyed by the id it was resolved from, so undo and merges that change
    // the id, and an account deleted since, are never answered from the cache;
    // a miss is looked up again next time.
    const QString id = accountID();
    if (!m_cachedAccount || id != m_cachedAccountID || m_cachedAccount->isDeleted() || m_cachedAccount->isInvalid()) {
        QVTAccountsPackage *package = accountsPackage();
        QVTAccount *resolved = nullptr;
        if (package && !id.isEmpty()) {
            resolved = package->categoryForId(id);
            if (!resolved)
                resolved = package->primaryAccountForId(id);
        }
        m_cachedAccount = resolved;
        m_cachedAccountID = id;
    }
    return m_cachedAccount;
}

// The cached account is left as it is; account() compares ids on its next call and looks up the
// new one then.
void QVTBudgetItem::setAccount(const QVTAccount *account)
{
    setStringValue(QStringLiteral("accountID"), account ? account->uniqueID() : QString());
}

// The cast gives null for a source account and for no account alike, so both fall through to the
// stored flag, which reads false when unset. While the category resolves, a stored flag has no
// effect.
bool QVTBudgetItem::isExpense() const
{
    if (const auto *category = dynamic_cast<const QVTCategory *>(account()))
        return category->debit();
    return boolValue(QStringLiteral("expense")).value_or(false);
}

// The stored number is cast unchecked. A number that is no known period counts 0 a year, which the
// callers have to allow for.
QVTFCalendarIntervalType QVTBudgetItem::itemPeriod() const
{
    return QVTFCalendarIntervalType(integerValue(QStringLiteral("itemPeriod")).value_or(QVTFCalendarIntervalMonth));
}

void QVTBudgetItem::setPaymentAmount(const Decimal &amount)
{
    setDecimalValue(QStringLiteral("paymentAmount"), amount);
    m_periodAmountsKey.reset();
}

void QVTBudgetItem::setItemPeriod(QVTFCalendarIntervalType period)
{
    setIntegerValue(QStringLiteral("itemPeriod"), qint64(period));
    m_periodAmountsKey.reset();
    // The new period must already be stored, as the check reads itemPeriod(). Going from months
    // with frequency 3 to weeks, 52 % 3 is 1, so the frequency becomes 1; frequency 2 would stay.
    if (!validateItemFrequency(itemFrequency(), nullptr))
        setItemFrequency(1);
}

qint64 QVTBudgetItem::itemFrequency() const
{
    return std::max<qint64>(1, integerValue(QStringLiteral("itemFrequency")).value_or(1));
}

void QVTBudgetItem::setItemFrequency(qint64 frequency)
{
    setIntegerValue(QStringLiteral("itemFrequency"), frequency);
    m_periodAmountsKey.reset();
}

// A stored value outside the cycle reads as its last period: with a span of 3, a stored 5 reads 2.
// A span of 0, where payments come more often than budget periods, gives 0.
qint64 QVTBudgetItem::paymentIntervalDue() const
{
    const qint64 stored = storedPaymentIntervalDue();
    const qint64 span = qint64(budgetPeriodIntervalSpan());
    if (stored >= 0 && stored < span)
        return stored;
    return span > 0 ? span - 1 : 0;
}

void QVTBudgetItem::setPaymentIntervalDue(qint64 due)
{
    setIntegerValue(QStringLiteral("paymentIntervalDue"), due);
    m_periodAmountsKey.reset();
}

// Each list holds the divisors of the period's yearly count (52, 26, 12, 4, 1), the same rule
// validateItemFrequency() applies by remainder. The two have to change together.
std::optional<QList<qint64>> QVTBudgetItem::validFrequencies(QVTFCalendarIntervalType itemPeriod)
{
    switch (itemPeriod) {
    case QVTFCalendarIntervalWeek:
        return QList<qint64>{1, 2, 4, 13, 26, 52};
    case QVTFCalendarIntervalTwoWeeks:
        return QList<qint64>{1, 2, 13, 26};
    case QVTFCalendarIntervalMonth:
        return QList<qint64>{1, 2, 3, 4, 6, 12};
    case QVTFCalendarIntervalQuarter:
        return QList<qint64>{1, 2, 4};
    case QVTFCalendarIntervalYear:
        return QList<qint64>{1};
    default:
        return std::nullopt;
    }
}

std::optional<QList<qint64>> QVTBudgetItem::validFrequencies() const
{
    return validFrequencies(itemPeriod());
}

bool QVTBudgetItem::validateItemFrequency(qint64 frequency, Error *error) const
{
    const QVTFCalendarIntervalType period = itemPeriod();
    // This relies on the order of the enumerators: whatever lies outside week to year passes
    // without a test.
    if (period < QVTFCalendarIntervalWeek || period > QVTFCalendarIntervalYear)
        return true;
    // The test for a positive number comes first, as a remainder by zero is undefined.
    if (frequency > 0 && itemYearlyCount(period) % frequency == 0)
        return true;
    setError(error, qvtMakeErrorInvalideBudgetItemFrequency(frequency, this, validFrequencies().value_or(QList<qint64>())));
    return false;
}

bool QVTBudgetItem::validateItemPeriod(qint64 period, Error *error) const
{
    if (period != QVTFCalendarIntervalTwoWeeks)
        return true;
    setError(error, qvtMakeErrorInvalideBudgetItemPeriod(period, this));
    return false;
}

bool QVTBudgetItem::validateValue(const QString &key, QVariant &value, Error *error)
{
    if (key == QLatin1String("itemFrequency"))
        return validateItemFrequency(value.toLongLong(), error);
    if (key == QLatin1String("itemPeriod"))
        return validateItemPeriod(value.toLongLong(), error);
    return QVTModelObject::validateValue(key, value, error);
}

bool QVTBudgetItem::validatesValue(const PropertyDescription *attribute) const
{
    // A document whose envelope was stored with a schedule refused today
    // must still save; the editors validate what the user types.
    if (!attribute)
        return false;
    const QString &name = attribute->name();
    return name != QLatin1String("itemFrequency") && name != QLatin1String("itemPeriod");
}

QVTFCalendarIntervalType QVTBudgetItem::budgetPeriod() const
{
    const QVTBudgetSnapshot *snapshot = budgetSnapshot();
    return snapshot ? snapshot->budgetPeriod() : QVTFCalendarIntervalMonth;
}

// The division comes last to lose as little as possible. In a monthly budget a quarterly item of
// frequency 2 gives 12 * 2 / 4 = 6, and a weekly item gives 12 * 1 / 52 = 0.
quint64 QVTBudgetItem::budgetPeriodIntervalSpan() const
{
    const qint64 perYear = itemYearlyCount(itemPeriod());
    if (perYear == 0)
        return 0;
    return quint64(itemYearlyCount(budgetPeriod()) * itemFrequency() / perYear);
}

void QVTBudgetItem::budgetPeriodChanged()
{
    m_periodAmountsKey.reset();
}

QVTBudgetItem::PeriodAmountsKey QVTBudgetItem::periodAmountsKey() const
{
    return {paymentAmount(), qint64(itemPeriod()), itemFrequency(), storedPaymentIntervalDue(), qint64(budgetPeriod())};
}

// The key is compared on every call, so a change that bypasses the setters, such as an undo, is
// noticed as well. The returned reference is to the cached list, which a later call may clear and
// refill.
const QList<QVTBudgetPeriodInfo> &QVTBudgetItem::periodAmounts() const
{
    const PeriodAmountsKey key = periodAmountsKey();
    if (m_periodAmountsKey && *m_periodAmountsKey == key)
        return m_periodAmounts;
    m_periodAmountsKey = key;
    m_periodAmounts.clear();

    const QVTFCalendarIntervalType period = budgetPeriod();
    const qint64 n = itemYearlyCount(period);
    const qint64 p = itemYearlyCount(itemPeriod());
    const qint64 f = itemFrequency();
    // A budget period that counts 0 a year has nothing to spread over.
    if (n <= 0)
        return m_periodAmounts;
    // Payments a year, at least one. itemFrequency() is never below 1, so the division holds, and
    // an item period that counts 0 a year is treated as a single yearly payment.
    const qint64 c = std::max<qint64>(1, p / f);
    const Decimal payment = paymentAmount();
    const Decimal share = payment * Decimal(std::int64_t(c)) / Decimal(std::int64_t(n));
    const qint64 due = paymentIntervalDue();
    m_periodAmounts.reserve(n);
    for (qint64 i = 0; i < n; ++i) {
        QVTBudgetPeriodInfo info(this, quint64(i), period);
        // With at least one payment per budget period, each period gets an equal share of the
        // year: 30 a week in a monthly budget is 30 * 52 / 12 = 130 a month.
        if (c >= n) {
            info.setRequired(share);
            info.setPayment(share);
        } else {
            const qint64 b = n / c;
            // k counts the periods saved for so far, from 1 just after a payment to b in the
            // period it is due. For 120 every 4 months with due 2, b is 4 and k runs 2, 3, 4, 1,
            // so the required amounts are 60, 90, 120, 30 and the payment of 120 falls in the
            // third month.
            const qint64 k = ((b - due + i - 1) % b + b) % b + 1;
            info.setRequired(payment * (Decimal(std::int64_t(k)) / Decimal(std::int64_t(b))));
            info.setPayment(i % b == due ? payment : Decimal(0));
        }
        m_periodAmounts.append(info);
    }
    return m_periodAmounts;
}

std::optional<QVTBudgetPeriodInfo> QVTBudgetItem::budgetPeriodInfoForPeriodIndex(qint64 index) const
{
    const QList<QVTBudgetPeriodInfo> &infos = periodAmounts();
    if (infos.isEmpty())
        return std::nullopt;
    const qint64 count = infos.size();
    // Adding the count before the second remainder brings negative indexes into range: with 12
    // periods, -1 gives 11 and 12 gives 0.
    return infos.at(((index % count) + count) % count);
}

std::optional<QVTBudgetPeriodInfo> QVTBudgetItem::budgetPeriodInfoForDate(const QDateTime &date, const Calendar &calendar) const
{
    const QVTBudgetSnapshot *snapshot = budgetSnapshot();
    if (!snapshot)
        return std::nullopt;
    return budgetPeriodInfoForPeriodIndex(qint64(snapshot->budgetPeriodIndexForDate(date, calendar)));
}

qint32 QVTBudgetItem::sumType() const
{
    if (account())
        return 0;
    return isExpense() ? 2 : 1;
}

QVTCurrency *QVTBudgetItem::budgetCurrency() const
{
    const QVTBudgetSnapshot *snapshot = budgetSnapshot();
    const QVTBudget *budget = snapshot ? snapshot->budget() : nullptr;
    return budget ? budget->currency() : nullptr;
}

QList<QVTBudgetCashFlow *> QVTBudgetItem::orderedCashFlows() const
{
    QList<std::pair<QDateTime, QVTBudgetCashFlow *>> dated;
    for (QVTBudgetCashFlow *cashFlow : cashFlowItems()) {
        const QVTBudgetCashFlowTransaction *move = cashFlow->budgetCashFlowTransaction();
        dated.append({move ? move->date() : QDateTime(), cashFlow});
    }
    // A cash flow without a move has an invalid date, which Qt orders before every valid one. The
    // stable sort keeps flows of equal date in the order the relationship gave them.
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QVTBudgetCashFlow *> cashFlows;
    cashFlows.reserve(dated.size());
    for (const auto &entry : dated)
        cashFlows.append(entry.second);
    return cashFlows;
}

// An invalid date leaves the new move's own date untouched. The result is null when no move could
// be inserted.
QVTBudgetCashFlow *QVTBudgetItem::insertNewCashFlowTransaction(const Decimal &amount, const QDateTime &date)
{
    auto *move = QVTBudgetCashFlowTransaction::insertNewBudgetCashFlowTransactionInManagedObjectContext(managedObjectContext());
    if (move && date.isValid())
        move->setDate(date);
    return move ? move->setCashFlowAmount(amount, this) : nullptr;
}

Decimal QVTBudgetItem::cashflowBetweenStartDate(const QDateTime &startDate, const QDateTime &endDate) const
{
    Decimal sum(0);
    for (const QVTBudgetCashFlow *cashFlow : cashFlowItems()) {
        const QVTBudgetCashFlowTransaction *move = cashFlow->budgetCashFlowTransaction();
        if (!move || cashFlow->isDeleted())
            continue;
        const QDateTime date = move->date();
        // Leaving out the end lets adjoining ranges be added without counting a move on the
        // boundary twice.
        if (date >= startDate && date < endDate)
            sum = sum + cashFlow->amount();
    }
    return sum;
}

// The sum type and the account go together: without an account, the type alone separates spending
// from income. An envelope outside a snapshot has spent nothing.
Decimal QVTBudgetItem::amountSpentBetweenStartDate(const QDateTime &startDate, const QDateTime &endDate) const
{
    QVTBudgetSnapshot *snapshot = budgetSnapshot();
    if (!snapshot)
        return Decimal(0);
    return snapshot->totalBudgetLineItems(sumType(), startDate, endDate, account(), budgetCurrency());
}

Decimal QVTBudgetItem::cashflowBalanceForDate(const QDateTime &date) const
{
    QVTBudgetSnapshot *snapshot = budgetSnapshot();
    if (!snapshot)
        return Decimal(0);
    const QDateTime start = snapshot->snapshotStartDate();
    if (!(start < date))
        return Decimal(0);
    // Spending is positive and money put in is negative: an opening balance of -50, cash flows of
    // -100 and spending of 120 give -30, so the envelope still holds 30. An invalid date was
    // already answered with zero above, since it is not after the start.
    return amountSpentBetweenStartDate(start, date) + openingBalance() + cashflowBetweenStartDate(start, date);
}

QList<QVTBudgetCashFlow *> QVTBudgetItem::cashFlowItems() const
{
    QList<QVTBudgetCashFlow *> cashFlows;
    for (ManagedObject *object : toMany(QStringLiteral("cashFlowItems")))
        if (auto *cashFlow = dynamic_cast<QVTBudgetCashFlow *>(object))
            cashFlows.append(cashFlow);
    return cashFlows;
}

// Adds the keys that are computed instead of stored; any other key goes to the base class.
QVariant QVTBudgetItem::valueForKey(const QString &key) const
{
    if (key == QLatin1String("account"))
        return ObjectReference::toVariant(account());
    if (key == QLatin1String("isExpense"))
        return isExpense();
    if (key == QLatin1String("fullyQualifiedAccountDisplayName"))
        return QVTBudgetItemDisplay::fullyQualifiedAccountDisplayName(*this);
    return QVTModelObject::valueForKey(key);
}
