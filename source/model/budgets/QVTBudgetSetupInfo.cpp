/*
 * Plans a new budget in a scratch pad package. The budget is made there first; income and expense
 * rows are then built on first use, each prefilled with an estimate from the transactions of the
 * year before the budget starts. Row setters call back to drop the cached totals, which are summed
 * again when next asked for. After the choice of budget accounts changes, or one list's amounts
 * change, the matching remove or refresh method brings the lists in line. Making another scratch
 * pad budget discards all of this state.
 */
#include "budgets/QVTBudgetSetupInfo.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include "securities/QVTCurrencyInfo.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QSet>

#include <algorithm>

using namespace mirvo;

namespace {

// Keeps the unrounded value when rounding yields no result.
Decimal roundedToCurrency(const Decimal &value)
{
    return QVTCurrency::round(value).value_or(value);
}

} // namespace

// Changing the period does not convert the amount: 100 per month becomes 100 per year, and the
// row's share of the totals changes with it.
void QVTBudgetSetupCategoryInfo::setPeriod(qint32 period)
{
    m_period = period;
    if (period == -1)
        m_amount.reset();
    if (m_setupInfo)
        m_setupInfo->recalculateTotals();
}

void QVTBudgetSetupCategoryInfo::setAmount(const std::optional<Decimal> &amount)
{
    // An unchanged amount returns early and keeps the cached totals.
    if (amount == m_amount && amount.has_value() == m_amount.has_value())
        return;
    m_amount = amount;
    // Only a row without a period takes the budget's. Clearing the amount leaves the period in
    // place, so a later amount is again per that period.
    if (m_amount && m_period < 0 && m_setupInfo)
        m_period = m_setupInfo->budgetPeriod();
    if (m_setupInfo)
        m_setupInfo->recalculateTotals();
}

std::optional<Decimal> QVTBudgetSetupCategoryInfo::amountInBugetPeriod() const
{
    if (!m_amount)
        return std::nullopt;
    // A row can hold an amount without a period when it has no setup info to take one from; the
    // amount is then returned as it is, unrounded.
    if (m_period < 0)
        return m_amount;
    const qint64 perBudgetPeriod = m_setupInfo ? m_setupInfo->budgetPeriodCount() : 0;
    const qint64 perRowPeriod = intervalCountInYear(Calendar(), QVTFCalendarIntervalType(m_period));
    // A period counting 0 a year cannot be spread.
    if (perBudgetPeriod == 0)
        return std::nullopt;
    // Scales by periods per year. With a month counting 12 and a year 1, 1200 per year in a
    // monthly budget is 1200 * 1/12, or 100, and 100 per month in a yearly budget is 1200. The
    // quotient may not be exact, so rounding comes after the multiplication.
    const Decimal ratio = Decimal(std::int64_t(perRowPeriod)) / Decimal(std::int64_t(perBudgetPeriod));
    return roundedToCurrency(*m_amount * ratio);
}

QVTBudget *QVTBudgetSetupInfo::makeScratchPadBudgetWithName(const QString &name, const QVTCurrencyInfo &currencyInfo,
                                                            QVTFCalendarIntervalType period, const QDateTime &startDate,
                                                            Error *error)
{
    // Rows, budget accounts and line items point to objects of the previous scratch pad, so every
    // cache is dropped before the new pad is made. A failure below therefore leaves no old budget
    // behind, though the new pad may already be set.
    m_scratchPadBudget = nullptr;
    m_scratchPad.reset();
    m_budgetAccounts.reset();
    m_income.reset();
    m_expense.reset();
    m_totalIncome.reset();
    m_totalExpense.reset();
    m_lineItemsOfTheYearBefore.reset();
    if (!m_accountsPackage)
        return nullptr;
    m_scratchPad = m_accountsPackage->makeScratchPadAccountsPackage();
    if (!m_scratchPad)
        return nullptr;
    // The scratch pad's own currency with this code is reused; a new one is inserted only if there
    // is none. Of the steps here, just the two inserts are given the error, so a null result can
    // come without one.
    QVTCurrency *currency = m_scratchPad->currencyForCurrencyCode(currencyInfo.code);
    if (!currency)
        currency = m_scratchPad->insertNewCurrency(currencyInfo.code, currencyInfo.name, currencyInfo.symbol, error);
    if (!currency)
        return nullptr;
    QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*m_scratchPad);
    if (!budgets)
        return nullptr;
    m_scratchPadBudget = budgets->insertNewBudgetWithName(name, currency, period, startDate, error);
    return m_scratchPadBudget;
}

QVTFCalendarIntervalType QVTBudgetSetupInfo::budgetPeriod() const
{
    const QVTBudgetSnapshot *snapshot = m_scratchPadBudget ? m_scratchPadBudget->currentSnapShot() : nullptr;
    // Monthly until a scratch pad budget with a current snapshot exists; rows that take the
    // budget's period then get this one.
    return snapshot ? snapshot->budgetPeriod() : QVTFCalendarIntervalMonth;
}

qint64 QVTBudgetSetupInfo::budgetPeriodCount() const
{
    return intervalCountInYear(Calendar(), budgetPeriod());
}

const QList<QVTPrimaryAccount *> &QVTBudgetSetupInfo::budgetAccounts()
{
    // Starts out as all active source accounts of the scratch pad. The list is loaded once and
    // then edited in place by setAccountIsBudgetAccount().
    if (!m_budgetAccounts)
        m_budgetAccounts = m_scratchPad ? m_scratchPad->orderedActiveSourceAccounts() : QList<QVTPrimaryAccount *>();
    return *m_budgetAccounts;
}

void QVTBudgetSetupInfo::setAccountIsBudgetAccount(QVTPrimaryAccount *account, bool budgetAccount)
{
    // Loads the list first, as the edits below need it to exist. Removing before appending keeps
    // an account from appearing twice. Rows already built are not touched here;
    // removeBudgetAccounts() adjusts them.
    budgetAccounts();
    m_budgetAccounts->removeAll(account);
    if (budgetAccount && account)
        m_budgetAccounts->append(account);
}

bool QVTBudgetSetupInfo::isBudgetAccount(const QVTAccount *account)
{
    for (const QVTPrimaryAccount *budgetAccount : budgetAccounts())
        if (budgetAccount == account)
            return true;
    return false;
}

const QHash<const QVTAccount *, QList<QVTLineItem *>> &QVTBudgetSetupInfo::lineItemsOfTheYearBefore()
{
    if (m_lineItemsOfTheYearBefore)
        return *m_lineItemsOfTheYearBefore;
    // Stored before the checks, so an empty result is cached too. Asked for before the budget
    // exists, the map stays empty until makeScratchPadBudgetWithName() resets it.
    m_lineItemsOfTheYearBefore.emplace();
    const QVTBudgetSnapshot *snapshot = m_scratchPadBudget ? m_scratchPadBudget->currentSnapShot() : nullptr;
    if (!snapshot || !m_scratchPad)
        return *m_lineItemsOfTheYearBefore;
    const QDateTime start = snapshot->snapshotStartDate();
    const QDateTime from = dateByAddingInterval(m_scratchPad->packageCalendar(), QVTFCalendarIntervalYear, -1, start);
    if (!start.isValid() || !from.isValid())
        return *m_lineItemsOfTheYearBefore;
    // The start is included and the end is not: a budget starting on 1 March covers 1 March of the
    // year before up to the last moment of February.
    const FetchRequest request(QStringLiteral("Transaction"),
                               Predicate::parse(QStringLiteral("date >= %@ AND date < %@"), {from, start}));
    Error error;
    for (ManagedObject *transaction : m_scratchPad->managedObjectContext()->executeFetchRequest(request, &error))
        for (ManagedObject *object : transaction->toMany(QStringLiteral("lineItems")))
            if (auto *lineItem = dynamic_cast<QVTLineItem *>(object))
                (*m_lineItemsOfTheYearBefore)[lineItem->account()].append(lineItem);
    return *m_lineItemsOfTheYearBefore;
}

std::optional<Decimal> QVTBudgetSetupInfo::esimatedBudgetExpenseForAccount(QVTAccount *account, bool)
{
    const QVTBudgetSnapshot *snapshot = m_scratchPadBudget ? m_scratchPadBudget->currentSnapShot() : nullptr;
    if (!snapshot || !m_scratchPad || !snapshot->snapshotStartDate().isValid())
        return std::nullopt;
    // Only transactions that touch a budget account count.
    QSet<const ManagedObject *> sources;
    for (const QVTPrimaryAccount *source : budgetAccounts())
        sources.insert(source);
    // This is a copy of the cached list, so the filtering below leaves the cache whole for later
    // estimates with other budget accounts.
    QList<QVTLineItem *> lineItems = lineItemsOfTheYearBefore().value(account);
    lineItems.removeIf([&](const QVTLineItem *lineItem) {
        const ManagedObject *transaction = lineItem->toOne(QStringLiteral("transaction"));
        if (!transaction)
            return true;
        // One line on a budget account is enough to keep the item. A transaction between two
        // categories alone is dropped, as it moves no budget cash.
        for (const ManagedObject *line : transaction->toMany(QStringLiteral("lineItems")))
            if (sources.contains(line->toOne(QStringLiteral("account"))))
                return false;
        return true;
    });
    const Decimal total = m_scratchPad->totalLineItems(lineItems, 0, m_scratchPadBudget->currency());
    const qint64 periods = budgetPeriodCount();
    // Nothing to estimate, or a period that counts 0 a year.
    if (total.isZero() || periods == 0)
        return std::nullopt;
    // The year's total is spread evenly: 1200 over 12 periods gives 100 each. The sign is kept,
    // and makeCategoryInfoForAccount() uses it to tell spending from income.
    return roundedToCurrency(total / Decimal(std::int64_t(periods)));
}

QVTBudgetSetupInfo::Row QVTBudgetSetupInfo::makeCategoryInfoForAccount(QVTAccount *account, bool expense)
{
    // The row keeps a plain pointer to this object and calls it from its setters, so this object
    // must outlive any use of them, even though the rows themselves are shared.
    auto row = std::make_shared<QVTBudgetSetupCategoryInfo>(this, account);
    row->setPeriod(-1);
    const std::optional<Decimal> estimate = esimatedBudgetExpenseForAccount(account, expense);
    // Expense rows take positive estimates and income rows negative ones with the sign turned, so
    // prefilled amounts are positive. An estimate of the other sign leaves the row unbudgeted.
    // Setting the amount also gives the row the budget's period.
    if (estimate && expense && *estimate > Decimal(0))
        row->setAmount(*estimate);
    else if (estimate && !expense && estimate->isNegative())
        row->setAmount(-*estimate);
    return row;
}

const QList<QVTBudgetSetupInfo::Row> &QVTBudgetSetupInfo::income()
{
    if (!m_income) {
        const bool expenseBuilt = m_expense.has_value();
        // Accounts that already have an amount as an expense are left out, so the list built first
        // has first claim. An expense row without an amount does not block its account here.
        const QList<QVTAccount *> taken = expenseBuilt ? activeExpenseAccounts() : QList<QVTAccount *>();
        QList<Row> rows;
        if (m_scratchPad)
            for (QVTAccount *account : m_scratchPad->orderedActiveDestinationAccounts())
                if (!account->debit() && !isBudgetAccount(account) && !taken.contains(account))
                    rows.append(makeCategoryInfoForAccount(account, false));
        m_income = rows;
    }
    return *m_income;
}

const QList<QVTBudgetSetupInfo::Row> &QVTBudgetSetupInfo::expense()
{
    if (!m_expense) {
        const bool incomeBuilt = m_income.has_value();
        const QList<QVTAccount *> taken = incomeBuilt ? activeIncomeAccounts() : QList<QVTAccount *>();
        QList<Row> rows;
        if (m_scratchPad)
            for (QVTAccount *account : m_scratchPad->orderedActiveDestinationAccounts())
                if ((account->debit() || account->accountRole() == 1) && !isBudgetAccount(account) && !taken.contains(account))
                    rows.append(makeCategoryInfoForAccount(account, true));
        m_expense = rows;
    }
    return *m_expense;
}

Decimal QVTBudgetSetupInfo::totalIncome()
{
    if (!m_totalIncome) {
        // Summed locally and stored last, because income() may create rows whose setters clear the
        // cached totals. Rows without a usable amount are skipped.
        Decimal sum(0);
        for (const Row &row : income())
            if (const std::optional<Decimal> amount = row->amountInBugetPeriod())
                sum = roundedToCurrency(sum + *amount);
        m_totalIncome = sum;
    }
    return *m_totalIncome;
}

Decimal QVTBudgetSetupInfo::totalExpense()
{
    if (!m_totalExpense) {
        Decimal sum(0);
        for (const Row &row : expense())
            if (const std::optional<Decimal> amount = row->amountInBugetPeriod())
                sum = roundedToCurrency(sum + *amount);
        m_totalExpense = sum;
    }
    return *m_totalExpense;
}

// Only drops the sums. Nothing is added up here, so setters can call this often, even while rows
// are still being built.
void QVTBudgetSetupInfo::recalculateTotals()
{
    m_totalIncome.reset();
    m_totalExpense.reset();
}

namespace {

QList<QVTAccount *> accountsOf(const QList<QVTBudgetSetupInfo::Row> &rows, bool onlyWithAmount)
{
    QList<QVTAccount *> accounts;
    for (const auto &row : rows)
        if (row->account() && (!onlyWithAmount || row->amount()))
            accounts.append(row->account());
    return accounts;
}

} // namespace

QList<QVTAccount *> QVTBudgetSetupInfo::expenseAccounts()
{
    return accountsOf(expense(), false);
}

QList<QVTAccount *> QVTBudgetSetupInfo::incomeAccounts()
{
    return accountsOf(income(), false);
}

QList<QVTAccount *> QVTBudgetSetupInfo::activeExpenseAccounts()
{
    // Reads the list without building it, so asking for the active accounts never triggers the
    // estimates; before expense() has run the answer is empty.
    return m_expense ? accountsOf(*m_expense, true) : QList<QVTAccount *>();
}

QList<QVTAccount *> QVTBudgetSetupInfo::activeIncomeAccounts()
{
    return m_income ? accountsOf(*m_income, true) : QList<QVTAccount *>();
}

// Gives a null row when the account has none, so callers must check the result.
QVTBudgetSetupInfo::Row QVTBudgetSetupInfo::rowFor(const QList<Row> &rows, const QVTAccount *account)
{
    for (const Row &row : rows)
        if (row->account() == account)
            return row;
    return nullptr;
}

QVTBudgetSetupInfo::Row QVTBudgetSetupInfo::expenseCategoryInfoForAccount(const QVTAccount *account)
{
    return rowFor(expense(), account);
}

QVTBudgetSetupInfo::Row QVTBudgetSetupInfo::incomeCategoryInfoForAccount(const QVTAccount *account)
{
    return rowFor(income(), account);
}

void QVTBudgetSetupInfo::sortByName(QList<Row> &rows)
{
    // The comparison is case-sensitive and ignores the locale, so "Zoo" sorts before "apple". Rows
    // without an account compare as empty names and come first, and equal names keep their order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        const QString left = a->account() ? a->account()->fullyQualifiedDisplayName() : QString();
        const QString right = b->account() ? b->account()->fullyQualifiedDisplayName() : QString();
        return QString::compare(left, right) < 0;
    });
}

void QVTBudgetSetupInfo::removeBudgetAccounts()
{
    if (!m_scratchPad)
        return;
    const QList<QVTAccount *> destinations = m_scratchPad->orderedActiveDestinationAccounts();
    // Builds the income list if needed, since the loop works on the stored list directly. Budget
    // accounts lose their row, and accounts no longer used as budget accounts get a new one with a
    // fresh estimate. Rows that stay keep the amounts and periods entered.
    income();
    for (QVTAccount *account : destinations) {
        if (isBudgetAccount(account)) {
            if (Row row = rowFor(*m_income, account))
                m_income->removeAll(row);
        } else if (!rowFor(*m_income, account) && !account->debit()) {
            m_income->append(makeCategoryInfoForAccount(account, false));
        }
    }
    sortByName(*m_income);
    expense();
    for (QVTAccount *account : destinations) {
        if (isBudgetAccount(account)) {
            if (Row row = rowFor(*m_expense, account))
                m_expense->removeAll(row);
        } else if (!rowFor(*m_expense, account)) {
            m_expense->append(makeCategoryInfoForAccount(account, true));
        }
    }
    sortByName(*m_expense);
    // Removing a row calls no setter, so the totals have to be dropped by hand.
    recalculateTotals();
}

void QVTBudgetSetupInfo::refreshExpenseFromIncome()
{
    // Fills the expense list before it is edited. The loop walks the income list and changes only
    // the expense list, so its iteration stays valid.
    expense();
    for (const Row &row : income()) {
        if (!row->account())
            continue;
        // An amount on the income side takes the account out of the expenses, along with any
        // amount entered there. Clearing the income amount later brings back a new row with the
        // estimate, not the old figure.
        if (row->amount()) {
            m_expense->erase(std::remove_if(m_expense->begin(), m_expense->end(),
                                            [&](const Row &other) { return other->account() == row->account(); }),
                             m_expense->end());
        } else if (!rowFor(*m_expense, row->account())) {
            m_expense->append(makeCategoryInfoForAccount(row->account(), true));
        }
    }
    sortByName(*m_expense);
    recalculateTotals();
}

// The mirror of refreshExpenseFromIncome(), for use after expense amounts have changed. The side
// named last in the method wins: its amounts decide which rows the other list loses.
void QVTBudgetSetupInfo::refreshIncomeFromExpense()
{
    income();
    for (const Row &row : expense()) {
        if (!row->account())
            continue;
        if (row->amount()) {
            m_income->erase(std::remove_if(m_income->begin(), m_income->end(),
                                           [&](const Row &other) { return other->account() == row->account(); }),
                            m_income->end());
        } else if (!rowFor(*m_income, row->account()) && !row->account()->debit()) {
            m_income->append(makeCategoryInfoForAccount(row->account(), false));
        }
    }
    sortByName(*m_income);
    recalculateTotals();
}
