#include "budgets/QVTBudgetController.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"
#include "budgets/QVTBudgetText.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"

#include "base/QVTFNumberFormatter.h"

#include <algorithm>

using namespace mirvo;

QVTBudgetController::QVTBudgetController() = default;

QVTBudgetController::~QVTBudgetController()
{
    dropControllers();
}

void QVTBudgetController::setBudget(QVTBudget *budget)
{
    if (budget == m_budget)
        return;
    m_budget = budget;
    dropControllers();
    announce();
}

QVTBudgetSnapshot *QVTBudgetController::snapshot() const
{
    return m_budget ? m_budget->currentSnapShot() : nullptr;
}

QVTAccountsPackage *QVTBudgetController::accountsPackage() const
{
    return m_budget ? m_budget->accountsPackage() : nullptr;
}

QVTCurrency *QVTBudgetController::currency() const
{
    return m_budget ? m_budget->currency() : nullptr;
}

const Calendar &QVTBudgetController::calendar() const
{
    static const Calendar fallback = Calendar::current();
    QVTAccountsPackage *package = accountsPackage();
    return package ? package->packageCalendar() : fallback;
}

QDateTime QVTBudgetController::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void QVTBudgetController::setClock(Clock clock)
{
    m_clock = std::move(clock);
    dropControllers();
    announce();
}

void QVTBudgetController::setVisiblePeriodIndex(qint64 index)
{
    if (index == m_visiblePeriodIndex)
        return;
    m_visiblePeriodIndex = index;
    dropControllers();
    announce();
}

void QVTBudgetController::refreshBudgetItems()
{
    dropControllers();
    announce();
}

int QVTBudgetController::addChangeObserver(ChangeHandler handler)
{
    m_observers.emplace_back(m_nextObserver, std::move(handler));
    return m_nextObserver++;
}

void QVTBudgetController::removeChangeObserver(int observer)
{
    std::erase_if(m_observers, [observer](const auto &entry) { return entry.first == observer; });
}

void QVTBudgetController::announce()
{
    const auto observers = m_observers;
    for (const auto &entry : observers)
        entry.second(QStringLiteral("incomeControllers"));
    for (const auto &entry : observers)
        entry.second(QStringLiteral("expenseControllers"));
}

void QVTBudgetController::dropControllers()
{
    for (const auto &controller : m_income)
        controller->setController(nullptr);
    for (const auto &controller : m_expense)
        controller->setController(nullptr);
    m_income.clear();
    m_expense.clear();
    m_built = false;
}

void QVTBudgetController::buildControllers()
{
    dropControllers();
    m_built = true;
    const QVTBudgetSnapshot *current = snapshot();
    if (!current)
        return;
    for (QVTBudgetItem *item : current->orderedBudgetItems()) {
        if (item->isDeleted())
            continue;
        auto controller = std::make_shared<QVTBudgetItemController>();
        controller->setController(this);
        controller->setBudgetItem(item);
        controller->setAccount(item->account());
        controller->setIsExpense(item->isExpense());
        (controller->isExpense() ? m_expense : m_income).push_back(std::move(controller));
    }
}

QList<QVTBudgetItemController *> QVTBudgetController::incomeControllers()
{
    if (!m_built)
        buildControllers();
    QList<QVTBudgetItemController *> list;
    for (const auto &controller : m_income)
        list.append(controller.get());
    return list;
}

QList<QVTBudgetItemController *> QVTBudgetController::expenseControllers()
{
    if (!m_built)
        buildControllers();
    QList<QVTBudgetItemController *> list;
    for (const auto &controller : m_expense)
        list.append(controller.get());
    return list;
}

QVTBudgetItemController *QVTBudgetController::controllerForBudgetItem(const QVTBudgetItem *budgetItem)
{
    for (QVTBudgetItemController *controller : incomeControllers() + expenseControllers())
        if (controller->budgetItem() == budgetItem)
            return controller;
    return nullptr;
}

QVTBudgetController::PeriodCache &QVTBudgetController::periodCache() const
{
    const QVTBudgetSnapshot *current = snapshot();
    const QDate day = now().toTimeZone(calendar().timeZone()).date();
    const qint64 period = current ? qint64(current->budgetPeriod()) : -1;
    if (m_periodCache.day != day || m_periodCache.period != period || m_periodCache.snapshot != current) {
        m_periodCache = PeriodCache{day, period, current, 0, {}};
        if (current)
            m_periodCache.todayIndex = qint64(current->budgetPeriodIndexForDate(now(), calendar()));
    }
    return m_periodCache;
}

qint64 QVTBudgetController::periodIndex() const
{
    return periodCache().todayIndex + m_visiblePeriodIndex;
}

QDateTime QVTBudgetController::periodStartDateForPeriodIndex(qint64 index) const
{
    PeriodCache &cache = periodCache();
    const auto found = cache.starts.constFind(index);
    if (found != cache.starts.constEnd())
        return *found;
    const QVTBudgetSnapshot *current = snapshot();
    if (!current)
        return {};
    const QVTFCalendarIntervalType period = current->budgetPeriod();
    if (intervalCountInYear(calendar(), period) == 0)
        return {};
    const QDateTime yearStart = dateByRoundingDownDate(calendar(), now(), QVTFCalendarIntervalYear);
    const QDateTime first = dateByRoundingDownDate(calendar(), yearStart, period);
    // A year that does not begin on a period boundary begins with the first
    // period starting inside it.
    const qint64 n = index + (first < yearStart ? 1 : 0);
    const QDateTime start = dateByAddingInterval(calendar(), period, n, first);
    cache.starts.insert(index, start);
    return start;
}

QDateTime QVTBudgetController::periodStartDate() const
{
    return periodStartDateForPeriodIndex(periodIndex());
}

QDateTime QVTBudgetController::periodEndDate() const
{
    return periodStartDateForPeriodIndex(periodIndex() + 1);
}

QDateTime QVTBudgetController::dateForNewCashFlow() const
{
    const QDateTime today = now();
    const QDateTime start = periodStartDate();
    const QDateTime end = periodEndDate();
    if (today < start)
        return start;
    if (today >= end)
        return end.addSecs(-1);
    return today;
}

qint64 QVTBudgetController::daysUntilEndOfPeriod() const
{
    const QDateTime start = periodStartDate();
    const QDateTime end = periodEndDate();
    if (!start.isValid() || !end.isValid())
        return 0;
    QDateTime day = std::clamp(now(), start, end);
    day = calendar().startOfDay(day);
    const QTimeZone zone = calendar().timeZone();
    return day.toTimeZone(zone).date().daysTo(end.toTimeZone(zone).date());
}

QString QVTBudgetController::daysUntilEndOfPeriodSummaryString() const
{
    const qint64 days = daysUntilEndOfPeriod();
    if (days > 0)
        return QVTBudgetText::format(QVTBudgetText::localized("%d days remaining."), {QString::number(days)});
    if (days < 0)
        return QVTBudgetText::format(QVTBudgetText::localized("%d days over."), {QString::number(days)});
    return QVTBudgetText::localized("Today is the last day of your budget period.");
}

Decimal QVTBudgetController::roundedAdd(const Decimal &a, const Decimal &b)
{
    return a.add(b, QVTCurrency::decimalBehavior());
}

QString QVTBudgetController::currencyString(const std::optional<Decimal> &amount) const
{
    const QVTCurrency *budgetCurrency = currency();
    if (!budgetCurrency || !amount)
        return QString();
    return budgetCurrency->currencyFormatter().stringFromNumber(*amount);
}

QString QVTBudgetController::cashSentence(const Decimal &figure) const
{
    const char *key = figure.isNegative() ? "You Over Spent by %@" : "Remaining Cash to Spend is %@";
    return QVTBudgetText::format(QVTBudgetText::localized(key), {currencyString(figure)});
}

Decimal QVTBudgetController::requiredCash()
{
    Decimal sum(0);
    const QVTBudgetSnapshot *current = snapshot();
    if (!current)
        return sum;
    const qint64 index = periodIndex();
    for (const QVTBudgetItem *item : current->orderedBudgetItems()) {
        if (!item->isExpense())
            continue;
        const std::optional<QVTBudgetPeriodInfo> info = item->budgetPeriodInfoForPeriodIndex(index);
        if (info && info->required())
            sum = sum + *info->required();
    }
    return sum;
}

Decimal QVTBudgetController::spentCash()
{
    Decimal sum(0);
    for (QVTBudgetItemController *c : expenseControllers())
        sum = sum + c->amountSpent();
    return sum;
}

Decimal QVTBudgetController::incomeCash()
{
    Decimal sum(0);
    for (QVTBudgetItemController *c : incomeControllers())
        sum = sum + c->amountSpent();
    return Decimal(0) - sum;
}

Decimal QVTBudgetController::totalRemainingCashAvailable()
{
    return incomeCash() - spentCash();
}

QString QVTBudgetController::totalRemainingCashAvailableAsString()
{
    return cashSentence(totalRemainingCashAvailable());
}

Decimal QVTBudgetController::totalBudgetedIncome()
{
    Decimal sum(0);
    for (QVTBudgetItemController *c : incomeControllers())
        sum = roundedAdd(sum, c->amountBudgeted());
    return sum;
}

Decimal QVTBudgetController::totalIncomeReceived()
{
    Decimal sum(0);
    for (QVTBudgetItemController *c : incomeControllers())
        sum = roundedAdd(sum, c->amountReceived());
    return sum;
}

Decimal QVTBudgetController::totalIncomeAvailable()
{
    return totalBudgetedIncome().subtract(totalIncomeReceived(), QVTCurrency::decimalBehavior());
}

QString QVTBudgetController::totalBudgetedIncomeAsString()
{
    return currencyString(totalBudgetedIncome());
}

QString QVTBudgetController::totalIncomeReceivedAsString()
{
    return currencyString(totalIncomeReceived());
}

Decimal QVTBudgetController::unallocatedCash()
{
    Decimal sum(0);
    for (QVTBudgetItemController *c : incomeControllers())
        sum = sum + c->endingCashFlowBalance();
    return sum;
}

QString QVTBudgetController::totalUnallocatedFundsDescription()
{
    if (!currency())
        return QString();
    Decimal sum(0);
    for (QVTBudgetItemController *c : incomeControllers())
        sum = roundedAdd(sum, c->endingCashFlowBalance());
    return QVTBudgetText::format(QVTBudgetText::localized("Total unallocated income %@"), {currencyString(sum)});
}

QString QVTBudgetController::totalUnspentFundsDescription()
{
    if (!currency())
        return QString();
    Decimal sum(0);
    for (QVTBudgetItemController *c : expenseControllers())
        sum = roundedAdd(sum, c->endingCashFlowBalance());
    return QVTBudgetText::format(QVTBudgetText::localized("Total reserved for expenses %@"), {currencyString(sum)});
}

Decimal QVTBudgetController::totalBudgetedContributionAmount()
{
    Decimal sum(0);
    if (!currency())
        return sum;
    for (QVTBudgetItemController *c : expenseControllers())
        if (const std::optional<Decimal> required = c->amountRequired())
            sum = roundedAdd(sum, *required);
    return sum;
}

Decimal QVTBudgetController::totalAcutalContributionAmount()
{
    Decimal sum(0);
    if (!currency())
        return sum;
    for (QVTBudgetItemController *c : expenseControllers())
        sum = roundedAdd(sum, c->amountContributed());
    return sum;
}

QString QVTBudgetController::totalNeededContributionAmountAsString()
{
    return currencyString(totalAcutalContributionAmount().subtract(totalBudgetedContributionAmount(),
                                                                   QVTCurrency::decimalBehavior()));
}

Decimal QVTBudgetController::totalBudgetedExpenseAmount()
{
    Decimal sum(0);
    if (!currency())
        return sum;
    for (QVTBudgetItemController *c : expenseControllers())
        if (c->amountRequired())
            sum = roundedAdd(sum, c->amountBudgeted());
    return sum;
}

Decimal QVTBudgetController::totalActualExpenseAmount()
{
    Decimal sum(0);
    if (!currency())
        return sum;
    for (QVTBudgetItemController *c : expenseControllers())
        sum = roundedAdd(sum, c->amountSpent());
    return sum;
}

std::optional<Decimal> QVTBudgetController::totalRemainingExpenseAmount()
{
    if (!currency())
        return std::nullopt;
    return totalBudgetedExpenseAmount().subtract(totalActualExpenseAmount(), QVTCurrency::decimalBehavior());
}

Decimal QVTBudgetController::totalEndingCashFlowBalance()
{
    Decimal sum(0);
    if (!currency())
        return sum;
    for (QVTBudgetItemController *c : expenseControllers())
        sum = roundedAdd(sum, c->endingCashFlowBalance());
    return sum;
}

Decimal QVTBudgetController::totalSuggestedCashAvailable()
{
    Decimal sum(0);
    if (!currency())
        return sum;
    for (QVTBudgetItemController *c : expenseControllers()) {
        const Decimal balance = c->endingCashFlowBalance();
        const Decimal remaining = c->amountRemaining();
        sum = roundedAdd(sum, balance < remaining ? balance : remaining);
    }
    return sum;
}

QString QVTBudgetController::totalSuggestedCashAvailableAsString()
{
    return cashSentence(totalSuggestedCashAvailable());
}

Decimal QVTBudgetController::totalSuggestedCashReserve()
{
    const Decimal held = totalEndingCashFlowBalance();
    if (held.isNegative())
        return Decimal(0);
    return held.subtract(totalSuggestedCashAvailable(), QVTCurrency::decimalBehavior());
}

Decimal QVTBudgetController::totalAmountRequired()
{
    return totalBudgetedContributionAmount();
}

QString QVTBudgetController::emptyEnvelopesAmountAsString()
{
    return currencyString(Decimal(0));
}

QString QVTBudgetController::totalBudgetedContributionAmountAsString()
{
    return currencyString(totalBudgetedContributionAmount());
}

QString QVTBudgetController::totalAcutalContributionAmountAsString()
{
    return currencyString(totalAcutalContributionAmount());
}

QString QVTBudgetController::totalBudgetedExpenseAmountAsString()
{
    return currencyString(totalBudgetedExpenseAmount());
}

QString QVTBudgetController::totalActualExpenseAmountAsString()
{
    return currencyString(totalActualExpenseAmount());
}

QString QVTBudgetController::totalRemainingExpenseAmountAsString()
{
    return currencyString(totalRemainingExpenseAmount());
}

QString QVTBudgetController::totalEndingCashFlowBalanceAsString()
{
    return currencyString(totalEndingCashFlowBalance());
}

QString QVTBudgetController::totalSuggestedCashReserveAsString()
{
    return currencyString(totalSuggestedCashReserve());
}

QString QVTBudgetController::totalAmountRequiredAsString()
{
    return currencyString(totalAmountRequired());
}
