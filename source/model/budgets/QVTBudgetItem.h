#pragma once

#include "primary/QVTModelObject.h"

#include "base/QVTFCalendarInterval.h"
#include "decimal/Decimal.h"

#include <QList>

class QVTAccount;
class QVTBudgetCashFlow;
class QVTBudgetSnapshot;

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
    void setPaymentAmount(const mirvo::Decimal &amount) { setDecimalValue(QStringLiteral("paymentAmount"), amount); }
    QVTFCalendarIntervalType itemPeriod() const;
    void setItemPeriod(QVTFCalendarIntervalType period) { setIntegerValue(QStringLiteral("itemPeriod"), qint64(period)); }
    // Item periods per payment.
    qint64 itemFrequency() const { return integerValue(QStringLiteral("itemFrequency")).value_or(1); }
    void setItemFrequency(qint64 frequency) { setIntegerValue(QStringLiteral("itemFrequency"), frequency); }
    qint64 paymentIntervalDue() const { return integerValue(QStringLiteral("paymentIntervalDue")).value_or(0); }
    void setPaymentIntervalDue(qint64 due) { setIntegerValue(QStringLiteral("paymentIntervalDue"), due); }
    mirvo::Decimal openingBalance() const { return decimalValue(QStringLiteral("openingBalance")).value_or(mirvo::Decimal(0)); }
    void setOpeningBalance(const mirvo::Decimal &balance) { setDecimalValue(QStringLiteral("openingBalance"), balance); }

    QList<QVTBudgetCashFlow *> cashFlowItems() const;

    QVariant valueForKey(const QString &key) const override;

private:
    mutable QString m_cachedAccountID;
    mutable QVTAccount *m_cachedAccount = nullptr;
};
