// The plan of a new budget: estimates from the year before the start, the
// rows of the income and expense lists as source accounts are ticked and
// amounts given, and the totals per budget period.
#include "LedgerTestSupport.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetSetupInfo.h"

#include "primary/QVTPrimaryAccount.h"

#include "securities/QVTCurrencyInfo.h"

using namespace mirvo;

namespace {

// Fixture with two source accounts, an expense category, an income category and the setup object
// under test. The setup works on a scratch pad copy of the document, so document objects must go
// through pad() before they are handed to it.
class BudgetSetupTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A fatal assertion only leaves the function it is in, so a failure in the base set-up
        // would otherwise carry on here with a package that may not be usable.
        ASSERT_FALSE(HasFatalFailure());
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        food = category(QStringLiteral("Food"));
        food->setDebit(true);
        salary = category(QStringLiteral("Salary"));
        ASSERT_TRUE(package->save(nullptr));
    }

    QDateTime at(int year, int month, int day, int hour = 0) const
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), package->packageCalendar().timeZone());
    }

    // Saves the document, then lets the setup build its scratch pad budget. Bookings must be made
    // before this call for the estimates to take them in, and a second call starts a new plan. The
    // invalid default date stands for 1 March 2025, as a default argument cannot call the member
    // function at().
    QVTBudget *plan(QVTFCalendarIntervalType period = QVTFCalendarIntervalMonth, const QDateTime &start = QDateTime())
    {
        ASSERT_SAVED();
        setup.setAccountsPackage(package.get());
        Error error;
        QVTBudget *budget = setup.makeScratchPadBudgetWithName(QStringLiteral("Plan"), {QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")},
                                                               period, start.isValid() ? start : at(2025, 3, 1), &error);
        EXPECT_NE(budget, nullptr) << error.localizedDescription().toStdString();
        return budget;
    }
    // A separate function because the fatal assertion macros may only be used where the return
    // type is void, and plan() returns a budget.
    void ASSERT_SAVED() { ASSERT_TRUE(package->save(nullptr)); }

    // The scratch pad's counterpart of a document object.
    template <typename T>
    T *pad(T *object)
    {
        // Gives null if the counterpart is not a T. Naming T as the base type, as in
        // pad<QVTAccount>(food), yields the pointer type that the setup's methods take.
        return dynamic_cast<T *>(setup.scratchPadAccountsPackage()->objectForForeignObject(object, false, nullptr));
    }

    // Writes each row as name=amount, with a dash where no amount is set, so one comparison covers
    // order, membership and estimates.
    static QStringList names(const QList<QVTBudgetSetupInfo::Row> &rows)
    {
        QStringList out;
        for (const auto &row : rows)
            out.append(QStringLiteral("%1=%2").arg(row->account()->fullyQualifiedDisplayName(),
                                                   row->amount() ? row->amount()->toString() : QStringLiteral("-")));
        return out;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *salary = nullptr;
    QVTBudgetSetupInfo setup;
};

// The estimate is the net of the twelve months before the start divided by the periods in a year.
// The span runs from midnight on 1 March 2024, included, to midnight on 1 March 2025, excluded,
// and only ticked accounts count.
TEST_F(BudgetSetupTest, EstimatesComeFromTheYearBeforeTheStart)
{
    book(checking, at(2024, 3, 1, 0), "-1000", food);
    book(checking, at(2025, 2, 28, 23), "-200", food);
    book(checking, at(2025, 3, 1, 0), "-5000", food);  // the start itself does not count
    book(checking, at(2024, 2, 29, 12), "-5000", food); // nor the day before the year
    book(savings, at(2024, 6, 1, 12), "-777", food);    // unticked below
    book(checking, at(2024, 7, 1, 12), "3000", salary);
    QVTCategory *refunds = category(QStringLiteral("Shop"));
    refunds->setDebit(true);
    // The net is money coming in, so as an expense it has the wrong sign and may not turn into a
    // suggested amount.
    book(checking, at(2024, 8, 1, 12), "10", refunds); // more refunds than spending
    plan();
    // Must follow plan(), which creates the scratch pad that holds this counterpart. Left ticked,
    // Savings would add its 777 to Food.
    setup.setAccountIsBudgetAccount(pad(savings), false);

    // (1000 + 200) / 12 = 100. The two bookings of 5000 lie just outside either end and would be
    // plain to see.
    EXPECT_EQ(setup.esimatedBudgetExpenseForAccount(pad<QVTAccount>(food), true), std::optional<Decimal>(D("100.00")));
    EXPECT_EQ(setup.esimatedBudgetExpenseForAccount(pad<QVTAccount>(salary), false), std::optional<Decimal>(D("-250")));
    const auto foodRow = setup.makeCategoryInfoForAccount(pad<QVTAccount>(food), true);
    EXPECT_EQ(foodRow->amount(), std::optional<Decimal>(D("100")));
    EXPECT_EQ(foodRow->period(), QVTFCalendarIntervalMonth);
    const auto salaryRow = setup.makeCategoryInfoForAccount(pad<QVTAccount>(salary), false);
    // The estimate itself is -250, since income has the opposite sign to spending; the row shows
    // it as a positive amount, 3000 / 12 = 250.
    EXPECT_EQ(salaryRow->amount(), std::optional<Decimal>(D("250")));
    // Wrong signs and nothing at all give no amount and no period.
    for (const auto &row : {setup.makeCategoryInfoForAccount(pad<QVTAccount>(refunds), true),
                            setup.makeCategoryInfoForAccount(pad<QVTAccount>(salary), true),
                            setup.makeCategoryInfoForAccount(pad<QVTAccount>(food), false)}) {
        EXPECT_FALSE(row->amount().has_value());
        // -1 stands for no period chosen and goes together with a missing amount.
        EXPECT_EQ(row->period(), -1);
    }
}

// Amounts are converted to the budget's period by way of the year and rounded to cents. Period and
// amount hang together: a new amount brings a period with it, and clearing the period clears the
// amount.
TEST_F(BudgetSetupTest, AmountsPerBudgetPeriodAndTotals)
{
    plan();
    // This row stands apart from the setup's own lists, so its amount does not show up in
    // totalExpense() below.
    const auto row = setup.makeCategoryInfoForAccount(pad<QVTAccount>(food), true);
    row->setAmount(D("10.00"));
    // Food has no bookings here, so the row began without a period; setting an amount gave it the
    // budget's.
    EXPECT_EQ(row->period(), QVTFCalendarIntervalMonth);
    row->setPeriod(QVTFCalendarIntervalWeek);
    // 10 * 52 / 12 = 43.33 a month; as a yearly amount the same 10 gives 10 / 12 = 0.83.
    EXPECT_EQ(row->amountInBugetPeriod(), std::optional<Decimal>(D("43.33")));
    row->setPeriod(QVTFCalendarIntervalYear);
    EXPECT_EQ(row->amountInBugetPeriod(), std::optional<Decimal>(D("0.83")));

    const auto foodRow = setup.expenseCategoryInfoForAccount(pad<QVTAccount>(food));
    ASSERT_NE(foodRow, nullptr);
    foodRow->setAmount(D("12"));
    foodRow->setPeriod(QVTFCalendarIntervalWeek);
    // 12 * 52 / 12 = 52, which is the listed row alone.
    EXPECT_EQ(setup.totalExpense(), D("52"));
    foodRow->setPeriod(-1);
    EXPECT_FALSE(foodRow->amount().has_value());
    EXPECT_EQ(setup.totalExpense(), D("0"));

    // A budget period counting 0 a year estimates and spreads nothing.
    book(checking, at(2024, 6, 1, 12), "-100", food);
    ASSERT_TRUE(package->save(nullptr));
    // Plans again with a value that is none of the named periods, after the booking has been
    // saved, so the missing estimate comes from the period and not from a lack of data.
    plan(QVTFCalendarIntervalType(7));
    EXPECT_FALSE(setup.esimatedBudgetExpenseForAccount(pad<QVTAccount>(food), true).has_value());
    const auto odd = setup.makeCategoryInfoForAccount(pad<QVTAccount>(food), true);
    odd->setAmount(D("5"));
    odd->setPeriod(QVTFCalendarIntervalMonth);
    EXPECT_FALSE(odd->amountInBugetPeriod().has_value());
}

// Each list depends on the ticked accounts and on what the other list has budgeted. Neither
// updates itself: after a change the matching remove or refresh call has to follow before the rows
// are read.
TEST_F(BudgetSetupTest, RowsFollowTheSourceAccountsAndTheOtherList)
{
    book(checking, at(2024, 6, 1, 12), "-120", food);
    plan();
    EXPECT_EQ(names(setup.income()), (QStringList{QStringLiteral("Salary=-")}));
    EXPECT_EQ(names(setup.expense()), (QStringList{QStringLiteral("Food=10")}));

    // Unticked, a source account gets rows on both sides; ticked again, none.
    setup.setAccountIsBudgetAccount(pad(savings), false);
    // Brings the rows into line with the ticks. An account that is no longer a source can be
    // budgeted itself and may take either side, so it appears in both lists; the bullet in its
    // name marks it as an account and not a category.
    setup.removeBudgetAccounts();
    EXPECT_EQ(names(setup.income()), (QStringList{QStringLiteral("Salary=-"), QStringLiteral("\u2022Savings=-")}));
    EXPECT_EQ(names(setup.expense()),
              (QStringList{QStringLiteral("Food=10"), QStringLiteral("Salary=-"), QStringLiteral("\u2022Savings=-")}));
    setup.setAccountIsBudgetAccount(pad(savings), true);
    setup.removeBudgetAccounts();
    EXPECT_EQ(names(setup.income()), (QStringList{QStringLiteral("Salary=-")}));

    // Budgeted as income, a category leaves the expense list, and comes back
    // when its amount goes.
    setup.incomeCategoryInfoForAccount(pad<QVTAccount>(salary))->setAmount(D("3000"));
    // Salary now has an amount as income, so the expense list drops it and the same money cannot
    // be budgeted twice.
    setup.refreshExpenseFromIncome();
    EXPECT_EQ(names(setup.expense()), (QStringList{QStringLiteral("Food=10")}));
    EXPECT_EQ(setup.totalIncome(), D("3000"));
    // Clearing the period also removes the 3000, which frees Salary for the expense list again.
    setup.incomeCategoryInfoForAccount(pad<QVTAccount>(salary))->setPeriod(-1);
    setup.refreshExpenseFromIncome();
    EXPECT_EQ(names(setup.expense()), (QStringList{QStringLiteral("Food=10"), QStringLiteral("Salary=-")}));
    // Budgeted as an expense, it leaves the income list.
    setup.expenseCategoryInfoForAccount(pad<QVTAccount>(salary))->setAmount(D("1"));
    // The same rule the other way round. Salary was the only income row left, so the list ends up
    // empty.
    setup.refreshIncomeFromExpense();
    EXPECT_TRUE(setup.income().isEmpty());
}

} // namespace
