#pragma once

#include "primary/QVTModelObject.h"

#include "base/QVTFCalendarInterval.h"
#include "decimal/Decimal.h"

#include "budgets/QVTBudgetPeriodInfo.h"

#include "core/Error.h"

#include <QList>

#include <optional>

class QVTAccount;
class QVTBudgetCashFlow;
class QVTBudgetSnapshot;
class QVTCurrency;

// An envelope of a budget snapshot: for one income or expense category,
// one source account, or the money of no category (no account). Amounts
// carry the sign of the category's line items: money put into the envelope
// is negative.
class QVTBudgetItem : public QVTModelObject
{
public:
    QVTBudgetSnapshot *budgetSnapshot() const;
    void setBudgetSnapshot(QVTBudgetSnapshot *snapshot);

    QString accountID() const { return stringValue(QStringLiteral("accountID")); }
    // The category, else the source account, of `accountID`, looked up once
    // per id; null without an id or when the account is gone.
    QVTAccount *account() const;
    // Stores the account's unique id (none for no account).
    void setAccount(const QVTAccount *account);

    // A category envelope is an expense when its category is a debit
    // category; the others answer the stored flag.
    bool isExpense() const;
    void setExpense(bool expense) { setBoolValue(QStringLiteral("expense"), expense); }
    bool accumulatesBalance() const { return boolValue(QStringLiteral("accumulatesBalance")).value_or(false); }
    void setAccumulatesBalance(bool accumulates) { setBoolValue(QStringLiteral("accumulatesBalance"), accumulates); }
    qint64 savingsScheduleType() const { return integerValue(QStringLiteral("savingsScheduleType")).value_or(0); }
    void setSavingsScheduleType(qint64 type) { setIntegerValue(QStringLiteral("savingsScheduleType"), type); }

    mirvo::Decimal paymentAmount() const { return decimalValue(QStringLiteral("paymentAmount")).value_or(mirvo::Decimal(0)); }
    void setPaymentAmount(const mirvo::Decimal &amount);
    QVTFCalendarIntervalType itemPeriod() const;
    // Repairs the frequency to 1 when the new period does not allow it.
    void setItemPeriod(QVTFCalendarIntervalType period);
    // Item periods per payment; a stored value below 1 reads 1.
    qint64 itemFrequency() const;
    void setItemFrequency(qint64 frequency);
    // The budget period of each payment cycle the payment falls in, counted
    // from 0: the stored value clamped into the cycle (not rewritten, so a
    // wider cycle later brings it back).
    qint64 paymentIntervalDue() const;
    qint64 storedPaymentIntervalDue() const { return integerValue(QStringLiteral("paymentIntervalDue")).value_or(0); }
    void setPaymentIntervalDue(qint64 due);
    mirvo::Decimal openingBalance() const { return decimalValue(QStringLiteral("openingBalance")).value_or(mirvo::Decimal(0)); }
    void setOpeningBalance(const mirvo::Decimal &balance) { setDecimalValue(QStringLiteral("openingBalance"), balance); }

    // The frequencies the item period allows, in menu order; none for the
    // day period and unknown ones.
    std::optional<QList<qint64>> validFrequencies() const;
    static std::optional<QList<qint64>> validFrequencies(QVTFCalendarIntervalType itemPeriod);
    // A frequency must divide the item period's yearly count; any frequency
    // goes for the day period and unknown ones.
    bool validateItemFrequency(qint64 frequency, mirvo::Error *error) const;
    // Two-week item periods are refused (two-week budgets pay weekly
    // envelopes every second week).
    bool validateItemPeriod(qint64 period, mirvo::Error *error) const;
    // Asked by editors; a save does not refuse what older documents stored.
    bool validateValue(const QString &key, QVariant &value, mirvo::Error *error) override;
    bool validatesValue(const mirvo::PropertyDescription *attribute) const override;

    // Budget periods per payment cycle: periods a year × frequency ÷ item
    // periods a year, truncated; 0 for an unknown item period.
    quint64 budgetPeriodIntervalSpan() const;
    // Told by the snapshot when its period changed.
    void budgetPeriodChanged();

    // One info per budget period of a year (none for a budget period that
    // counts 0 a year); exact, never rounded to the currency.
    const QList<QVTBudgetPeriodInfo> &periodAmounts() const;
    // The index taken modulo the year's periods; none without infos.
    std::optional<QVTBudgetPeriodInfo> budgetPeriodInfoForPeriodIndex(qint64 index) const;
    std::optional<QVTBudgetPeriodInfo> budgetPeriodInfoForDate(const QDateTime &date, const mirvo::Calendar &calendar) const;

    // Sum type of the envelope's line items: every amount for an account,
    // else the spending (2) of an expense or the income (1) of an income envelope.
    qint32 sumType() const;

    QList<QVTBudgetCashFlow *> cashFlowItems() const;
    // By the date of their move, oldest first.
    QList<QVTBudgetCashFlow *> orderedCashFlows() const;
    // A new move holding only this envelope's cash flow of the amount, dated
    // `date` (now when invalid).
    QVTBudgetCashFlow *insertNewCashFlowTransaction(const mirvo::Decimal &amount, const QDateTime &date = {});
    // Cash flows of moves dated from start, included, to end, excluded.
    mirvo::Decimal cashflowBetweenStartDate(const QDateTime &startDate, const QDateTime &endDate) const;
    // The envelope's line-item total in the budget's currency.
    mirvo::Decimal amountSpentBetweenStartDate(const QDateTime &startDate, const QDateTime &endDate) const;
    // From the snapshot's start to the date: the line items, the opening
    // balance and the cash flows; zero at or before the start. Negative while
    // the envelope holds money.
    mirvo::Decimal cashflowBalanceForDate(const QDateTime &date) const;
    mirvo::Decimal balanceOnDate(const QDateTime &) const { return openingBalance(); }
    QVTCurrency *budgetCurrency() const;


    QVariant valueForKey(const QString &key) const override;

private:
    // What the period amounts were made from; a change of any (undo too)
    // makes them again.
    struct PeriodAmountsKey
    {
        mirvo::Decimal payment;
        qint64 itemPeriod = 0;
        qint64 frequency = 0;
        qint64 due = 0;
        qint64 budgetPeriod = 0;
        bool operator==(const PeriodAmountsKey &) const = default;
    };
    PeriodAmountsKey periodAmountsKey() const;
    QVTFCalendarIntervalType budgetPeriod() const;

    mutable std::optional<PeriodAmountsKey> m_periodAmountsKey;
    mutable QList<QVTBudgetPeriodInfo> m_periodAmounts;
    mutable QString m_cachedAccountID;
    mutable QVTAccount *m_cachedAccount = nullptr;
};
