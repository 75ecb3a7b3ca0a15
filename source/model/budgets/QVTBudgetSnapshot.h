#pragma once

#include "primary/QVTModelObject.h"

#include "base/QVTFCalendarInterval.h"

#include "decimal/Decimal.h"

#include <QList>
#include <QSet>

#include <optional>

class QVTAccount;
class QVTBudgetCashFlowTransaction;
class QVTCurrency;
class QVTBudget;
class QVTBudgetAccount;
class QVTBudgetItem;
class QVTPrimaryAccount;

// One dated state of a budget: its period, its start, the source accounts
// whose transactions count and its envelopes.
class QVTBudgetSnapshot : public QVTModelObject
{
public:
    QVTBudget *budget() const;
    void setBudget(QVTBudget *budget);
    QDateTime startDate() const { return dateValue(QStringLiteral("startDate")); }
    void setStartDate(const QDateTime &date) { setDateValue(QStringLiteral("startDate"), date); }
    // The stored start, else 00:00 of the first day of the current year in
    // the package's calendar (computed at each call).
    QDateTime snapshotStartDate() const;
    QVTFCalendarIntervalType budgetPeriod() const;
    void setBudgetPeriod(QVTFCalendarIntervalType period);

    QList<QVTBudgetItem *> budgetItems() const;
    // By the full name of the envelope's account (plain comparison); envelopes
    // without an account first.
    QList<QVTBudgetItem *> orderedBudgetItems() const;
    QList<QVTBudgetAccount *> budgetAccounts() const;

    // The accounts of the source-account rows, skipping rows whose account is
    // gone; without rows, every active source account of the package.
    QList<QVTPrimaryAccount *> sourceAccounts() const;
    // Replaces the rows; an empty list stands for every active source account.
    // Accounts of another context are refused (a failed assertion) and skipped.
    void setSourceAccounts(const QList<QVTPrimaryAccount *> &accounts);

    // A new envelope with a unique id and no opening balance, paid once per
    // budget period (a two-week budget pays weekly envelopes every second
    // week). The account and the expense flag are the caller's.
    QVTBudgetItem *insertNewBudgetItem();
    // The first envelope on the account; a new one on it when none and `create`.
    QVTBudgetItem *budgetItemForAccount(const QVTAccount *account, bool create);
    // The first envelope without an account for income (NO) or expenses
    // (YES); a new one when none and `create`.
    QVTBudgetItem *budgetItemForUncategorizedExpesne(bool expense, bool create);
    // Whether an envelope tracks the account, or with `includeParents` one of
    // the category's ancestors.
    bool accountIsBudgeted(const QVTAccount *account, bool includeParents) const;

    // The budget period of the date within its calendar year: whole periods
    // from the year's start to the period's start, so 0 each 1 January.
    quint64 budgetPeriodIndexForDate(const QDateTime &date, const mirvo::Calendar &calendar) const;
    // The total of the account's line items from start, included, to end,
    // excluded, of transactions touching a source account, converted into
    // the currency; sum type 0 every amount, 1 the negative, 2 the positive
    // ones. A category adds its descendants without envelopes; no account
    // means the uncategorized line items and every top-level category tree
    // without an envelope.
    mirvo::Decimal totalBudgetLineItems(qint32 sumType, const QDateTime &startDate, const QDateTime &endDate,
                                        QVTAccount *account, QVTCurrency *currency);
    // The fill: moves the cash the income envelopes hold at the end date into
    // the overdrawn expense envelopes, then into what the period requires,
    // as one move dated one second before the end. Null when nothing moved.
    QVTBudgetCashFlowTransaction *insertNewBudgetTransactionForStartDate(const QDateTime &startDate, const QDateTime &endDate);

    QVariant valueForKey(const QString &key) const override;

private:
    QSet<QString> budgetedAccountIDs() const;
    mirvo::Decimal totalBudgetLineItems(qint32 sumType, const QDateTime &startDate, const QDateTime &endDate,
                                        QVTAccount *account, QVTCurrency *currency, std::optional<QSet<QString>> &budgeted,
                                        const QSet<const mirvo::ManagedObject *> &sources);
};
