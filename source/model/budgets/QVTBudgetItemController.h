#pragma once

#include "base/QVTFCalendarInterval.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QVTAccount;
class QVTBudgetController;
class QVTBudgetItem;
class QVTBudgetPeriodInfo;
class QVTLineItem;

// The colours of an envelope's texts, by name (the window layer maps them).
enum class QVTBudgetColor { Black, Gray, Red, Orange, DarkGray };
QString qvtBudgetColorName(QVTBudgetColor color);

// One choice of the due interval: a readable label of a budget period of
// the payment cycle and the due value it stands for.
struct QVTBudgetDueItem
{
    QString title;
    qint64 tag = 0;
    friend bool operator==(const QVTBudgetDueItem &, const QVTBudgetDueItem &) = default;
};

// One envelope in the visible period of its period controller: what was
// budgeted, required, spent and held, its colours, picture and sentences,
// and the choice of its due interval. Balances show as the cash held
// (positive while it holds money). Valid for one visible period: the period
// controller makes new ones instead of refreshing these.
class QVTBudgetItemController
{
public:
    // Not owned; cleared when the period controller drops its lists.
    QVTBudgetController *controller() const { return m_controller; }
    void setController(QVTBudgetController *controller) { m_controller = controller; }
    QVTBudgetItem *budgetItem() const { return m_budgetItem; }
    void setBudgetItem(QVTBudgetItem *item);
    QVTAccount *account() const { return m_account; }
    void setAccount(QVTAccount *account) { m_account = account; }
    bool isExpense() const { return m_isExpense; }
    void setIsExpense(bool expense) { m_isExpense = expense; }

    // The line-item total of a period of the current year; the visible one
    // runs over the period controller's own dates.
    mirvo::Decimal amountUsedInPeriodIndex(qint64 index);
    // Cached.
    mirvo::Decimal amountSpent();
    mirvo::Decimal amountReceived() { return -amountSpent(); }
    mirvo::Decimal amountBudgeted();
    std::optional<mirvo::Decimal> amountRequired();
    mirvo::Decimal amountRemaining() { return amountBudgeted() - amountSpent(); }
    mirvo::Decimal incomeStillExpected() { return amountBudgeted() - amountReceived(); }
    // The model balance on the date, cached per date.
    mirvo::Decimal budgetBalanceForDate(const QDateTime &date);
    mirvo::Decimal beginingCashFlowBalance();
    mirvo::Decimal endingCashFlowBalance();
    mirvo::Decimal amountContributed();
    std::optional<mirvo::Decimal> desiredContribution();
    bool isBudgeted() const { return m_budgetItem != nullptr; }
    QVTBudgetColor color() const { return isBudgeted() ? QVTBudgetColor::Black : QVTBudgetColor::Gray; }
    QVTBudgetColor cashFlowColor();
    QString accountDisplayName() const;
    // The line items of the period holding today, whatever period shows.
    QList<QVTLineItem *> orderedSpentLineItems();
    QString endingCashFlowBalanceDescription();
    QString amountBudgetedDescription();
    QString amountSpentDescription();
    QString amountBudgetedDisplayDescription();
    QString budgetItemDescription();
    // The picture's resource name; empty when the ratio is not a number.
    QString contianerImagePath();

    // The due interval.
    qint64 paymentIntervalDue() const;
    void setPaymentIntervalDue(qint64 due);
    qint64 maxPaymentIntervalDue() const;
    bool isPaymentIntervalDueSetable() const { return maxPaymentIntervalDue() > 1; }
    QDateTime todayRoundedToBudgetItemPeriod() const;
    QList<QDateTime> dateGroupsForStartDate(const QDateTime &start, bool includeFirstDate, qint64 count,
                                            QVTFCalendarIntervalType period) const;
    QList<QDateTime> itemFrequencyBaseDates() const;
    QStringList itemFrequencyLabelsFromDates(const QList<QDateTime> &dates) const;
    QList<QVTBudgetDueItem> itemFrequencyMenuItems() const;
    // The title of the choice tagged with the due interval.
    std::optional<QString> dueDateLabel() const;
    // The period the sentences name as due: the due choice's period, or the
    // same period of the next cycle once it has gone by, so that a past
    // month is never named as due.
    std::optional<QString> nextDueDateLabel() const;

private:
    QVTFCalendarIntervalType budgetPeriod() const;
    std::optional<QVTBudgetPeriodInfo> visiblePeriodInfo() const;
    QString currencyString(const std::optional<mirvo::Decimal> &amount) const;

    QVTBudgetController *m_controller = nullptr;
    QVTBudgetItem *m_budgetItem = nullptr;
    QVTAccount *m_account = nullptr;
    bool m_isExpense = false;
    std::optional<mirvo::Decimal> m_spent;
    QHash<qint64, mirvo::Decimal> m_balances;
};
