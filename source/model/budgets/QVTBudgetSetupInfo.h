#pragma once

#include "budgets/QVTBudgetSetupCategoryInfo.h"

#include "base/QVTFCalendarInterval.h"
#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class QVTAccount;
class QVTAccountsPackage;
class QVTBudget;
class QVTLineItem;
class QVTPrimaryAccount;
struct QVTCurrencyInfo;

// The plan behind a new budget: a scratch-pad budget, the source accounts
// it draws from, and the income and expense rows estimated from the year
// before the budget starts. Nothing reaches the document until the
// assistant's last step creates the budget from this plan.
class QVTBudgetSetupInfo
{
public:
    using Row = std::shared_ptr<QVTBudgetSetupCategoryInfo>;

    QVTBudgetSetupInfo() = default;
    QVTBudgetSetupInfo(const QVTBudgetSetupInfo &) = delete;
    QVTBudgetSetupInfo &operator=(const QVTBudgetSetupInfo &) = delete;

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage; }
    void setAccountsPackage(QVTAccountsPackage *package) { m_accountsPackage = package; }
    QVTAccountsPackage *scratchPadAccountsPackage() const { return m_scratchPad.get(); }
    QVTBudget *scratchPadBudget() const { return m_scratchPadBudget; }
    QVTBudget *finishedBudget() const { return m_finishedBudget; }
    void setFinishedBudget(QVTBudget *budget) { m_finishedBudget = budget; }
    bool openBalancesBasedOnToday() const { return m_openBalancesBasedOnToday; }
    void setOpenBalancesBasedOnToday(bool on) { m_openBalancesBasedOnToday = on; }

    // A fresh scratch pad and budget; the rows start afresh. The currency is
    // added to the scratch pad when it has none of that code.
    QVTBudget *makeScratchPadBudgetWithName(const QString &name, const QVTCurrencyInfo &currency,
                                            QVTFCalendarIntervalType period, const QDateTime &startDate,
                                            mirvo::Error *error);

    // Every active source account until one is unticked.
    const QList<QVTPrimaryAccount *> &budgetAccounts();
    void setAccountIsBudgetAccount(QVTPrimaryAccount *account, bool budgetAccount);
    const QList<Row> &income();
    const QList<Row> &expense();
    mirvo::Decimal totalIncome();
    mirvo::Decimal totalExpense();
    void recalculateTotals();

    // The year before the start, per budget period; none when nothing, or
    // nothing but zero, was spent or received.
    std::optional<mirvo::Decimal> esimatedBudgetExpenseForAccount(QVTAccount *account, bool expense);
    Row makeCategoryInfoForAccount(QVTAccount *account, bool expense);

    QList<QVTAccount *> expenseAccounts();
    QList<QVTAccount *> incomeAccounts();
    QList<QVTAccount *> activeExpenseAccounts();
    QList<QVTAccount *> activeIncomeAccounts();
    Row expenseCategoryInfoForAccount(const QVTAccount *account);
    Row incomeCategoryInfoForAccount(const QVTAccount *account);

    void removeBudgetAccounts();
    void refreshExpenseFromIncome();
    void refreshIncomeFromExpense();

    // Intervals a year of the scratch-pad budget's period.
    qint64 budgetPeriodCount() const;
    QVTFCalendarIntervalType budgetPeriod() const;

private:
    bool isBudgetAccount(const QVTAccount *account);
    static void sortByName(QList<Row> &rows);
    static Row rowFor(const QList<Row> &rows, const QVTAccount *account);

    QVTAccountsPackage *m_accountsPackage = nullptr;
    std::shared_ptr<QVTAccountsPackage> m_scratchPad;
    QVTBudget *m_scratchPadBudget = nullptr;
    QVTBudget *m_finishedBudget = nullptr;
    bool m_openBalancesBasedOnToday = false;
    std::optional<QList<QVTPrimaryAccount *>> m_budgetAccounts;
    std::optional<QList<Row>> m_income;
    std::optional<QList<Row>> m_expense;
    // The line items of the year before the start by account, read with one
    // fetch of that year's transactions: a fresh scratch pad would otherwise
    // read every line item of every account to estimate a year.
    const QHash<const QVTAccount *, QList<QVTLineItem *>> &lineItemsOfTheYearBefore();
    std::optional<QHash<const QVTAccount *, QList<QVTLineItem *>>> m_lineItemsOfTheYearBefore;
    std::optional<mirvo::Decimal> m_totalIncome;
    std::optional<mirvo::Decimal> m_totalExpense;
};
