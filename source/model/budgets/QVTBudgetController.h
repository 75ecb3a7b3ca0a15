#pragma once

#include "base/QVTFCalendarInterval.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVTAccountsPackage;
class QVTBudget;
class QVTBudgetItem;
class QVTBudgetItemController;
class QVTBudgetSnapshot;
class QVTCurrency;

// The figures of one budget period of a budget's current snapshot: which
// period shows (an offset from the one holding today), its dates and days
// left, and the totals over the envelopes, each envelope presented by an
// envelope controller. Nothing is stored; the envelope controllers cache
// their sums, and dropping them (a new offset, refreshBudgetItems) is the
// one way those caches go. Headless, with a settable clock.
class QVTBudgetController
{
public:
    using Clock = std::function<QDateTime()>;

    QVTBudgetController();
    ~QVTBudgetController();
    QVTBudgetController(const QVTBudgetController &) = delete;
    QVTBudgetController &operator=(const QVTBudgetController &) = delete;

    QVTBudget *budget() const { return m_budget; }
    void setBudget(QVTBudget *budget);
    QVTBudgetSnapshot *snapshot() const;
    QVTAccountsPackage *accountsPackage() const;
    QVTCurrency *currency() const;
    const mirvo::Calendar &calendar() const;

    // The current time; the system clock unless one is set.
    QDateTime now() const;
    void setClock(Clock clock);

    qint64 visiblePeriodIndex() const { return m_visiblePeriodIndex; }
    // A new offset drops the envelope controllers; the same one keeps them.
    void setVisiblePeriodIndex(qint64 index);
    // Drops the envelope controllers after envelopes or cash flows changed.
    void refreshBudgetItems();
    // Told "incomeControllers" or "expenseControllers" when a list is dropped.
    using ChangeHandler = std::function<void(const QString &key)>;
    int addChangeObserver(ChangeHandler handler);
    void removeChangeObserver(int observer);

    // In the snapshot's envelope order; built together on first read.
    QList<QVTBudgetItemController *> incomeControllers();
    QList<QVTBudgetItemController *> expenseControllers();
    QVTBudgetItemController *controllerForBudgetItem(const QVTBudgetItem *budgetItem);

    // The period within the year that holds today, plus the offset; may be
    // negative or past the year's end.
    qint64 periodIndex() const;
    QDateTime periodStartDate() const;
    // Exclusive: the start of the next period.
    QDateTime periodEndDate() const;
    // The start of the period of any signed index of the current year.
    QDateTime periodStartDateForPeriodIndex(qint64 index) const;
    // The date a fill or a move made now is recorded with: now while the
    // visible period runs, else the nearest moment inside it (its start for
    // a period to come, its last second for one gone by), so the cash lands
    // in the period the person is looking at.
    QDateTime dateForNewCashFlow() const;
    qint64 daysUntilEndOfPeriod() const;
    QString daysUntilEndOfPeriodSummaryString() const;

    mirvo::Decimal requiredCash();
    mirvo::Decimal spentCash();
    mirvo::Decimal incomeCash();
    mirvo::Decimal totalRemainingCashAvailable();
    QString totalRemainingCashAvailableAsString();
    mirvo::Decimal totalBudgetedIncome();
    mirvo::Decimal totalIncomeReceived();
    mirvo::Decimal totalIncomeAvailable();
    QString totalBudgetedIncomeAsString();
    QString totalIncomeReceivedAsString();
    mirvo::Decimal unallocatedCash();
    QString totalUnallocatedFundsDescription();
    QString totalUnspentFundsDescription();
    mirvo::Decimal totalBudgetedContributionAmount();
    mirvo::Decimal totalAcutalContributionAmount();
    QString totalNeededContributionAmountAsString();
    mirvo::Decimal totalBudgetedExpenseAmount();
    mirvo::Decimal totalActualExpenseAmount();
    // None without a currency.
    std::optional<mirvo::Decimal> totalRemainingExpenseAmount();
    mirvo::Decimal totalEndingCashFlowBalance();
    mirvo::Decimal totalSuggestedCashAvailable();
    QString totalSuggestedCashAvailableAsString();
    mirvo::Decimal totalSuggestedCashReserve();
    mirvo::Decimal totalAmountRequired();
    QString emptyEnvelopesAmountAsString();
    QString totalBudgetedContributionAmountAsString();
    QString totalAcutalContributionAmountAsString();
    QString totalBudgetedExpenseAmountAsString();
    QString totalActualExpenseAmountAsString();
    QString totalRemainingExpenseAmountAsString();
    QString totalEndingCashFlowBalanceAsString();
    QString totalSuggestedCashReserveAsString();
    QString totalAmountRequiredAsString();

    // The currency's text of an amount; empty without a currency or amount.
    QString currencyString(const std::optional<mirvo::Decimal> &amount) const;

private:
    void buildControllers();
    void dropControllers();
    void announce();
    QString cashSentence(const mirvo::Decimal &figure) const;
    // Sums with the currency's rounding at each step.
    static mirvo::Decimal roundedAdd(const mirvo::Decimal &a, const mirvo::Decimal &b);

    // Period starts of today's year, kept while the day and the budget's
    // period stay: each envelope asks for them several times per redisplay.
    struct PeriodCache
    {
        QDate day;
        qint64 period = -1;
        const QVTBudgetSnapshot *snapshot = nullptr;
        qint64 todayIndex = 0;
        QHash<qint64, QDateTime> starts;
    };
    // Empties the cache when the day, snapshot or period moved on.
    PeriodCache &periodCache() const;

    mutable PeriodCache m_periodCache;
    QVTBudget *m_budget = nullptr;
    qint64 m_visiblePeriodIndex = 0;
    Clock m_clock;
    bool m_built = false;
    std::vector<std::shared_ptr<QVTBudgetItemController>> m_income;
    std::vector<std::shared_ptr<QVTBudgetItemController>> m_expense;
    std::vector<std::pair<int, ChangeHandler>> m_observers;
    int m_nextObserver = 1;
};
