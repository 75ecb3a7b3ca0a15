// The figures of a visible budget period and of each envelope in it: the
// period's dates and days, the totals, the envelope pictures, colours and
// sentences, and the choice of a due interval, all on a set clock.
#include "LedgerTestSupport.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFNumberFormatter.h"

#include <QRegularExpression>

using namespace mirvo;

namespace {

// Fixture for one budget seen through one controller on a set clock. A test calls controllerAt()
// first, since it makes the budget that envelope() fills, then books lines and reads the
// controller's figures. After envelopes or bookings change, the tests call refreshBudgetItems()
// before reading figures they have already asked for.
class BudgetControllerTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The base set-up must run first, because the helpers below use its package and usd. An
        // ASSERT that fails inside it leaves only that function, so the check on the next line
        // stops this one before account() is called on a half-made ledger.
        LedgerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        checking = account(QStringLiteral("Checking"));
    }

    QDateTime at(int year, int month, int day, int hour = 0) const
    {
        // The zone is the package calendar's, not the machine's, so that a time built here falls
        // on the same day and period bounds as the ones the controller works out.
        return QDateTime(QDate(year, month, day), QTime(hour, 0), package->packageCalendar().timeZone());
    }

    QVTBudget *makeBudget(QVTFCalendarIntervalType period, const QDateTime &start, QVTCurrency *currency)
    {
        Error error;
        return QVTAccountsPackageBudget::budgetFeaturePackage(*package)
            ->insertNewBudgetWithName(QStringLiteral("Home"), currency, period, start, &error);
    }

    // A controller of a new budget whose clock reads `now`.
    QVTBudgetController &controllerAt(const QDateTime &now, QVTFCalendarIntervalType period = QVTFCalendarIntervalMonth,
                                      QVTCurrency *currency = nullptr, const QDateTime &start = QDateTime())
    {
        // An invalid start stands for 1 January 2024 and a null currency for usd. Each call makes
        // another budget and points the one shared controller at it, so a reference returned by an
        // earlier call now shows the new budget.
        budget = makeBudget(period, start.isValid() ? start : at(2024, 1, 1), currency ? currency : usd);
        controller.setBudget(budget);
        // The time is captured by value: the clock is called long after this function has
        // returned, when a reference to the argument could be dangling. The clock stands still
        // until controllerAt() is called again.
        controller.setClock([now] { return now; });
        return controller;
    }

    // The debit flag is what puts a category among the expenses; the tests use a plain category(),
    // such as Salary, as income.
    QVTCategory *expense(const char *name)
    {
        QVTCategory *c = category(QString::fromLatin1(name));
        c->setDebit(true);
        return c;
    }

    // Amounts in expected sentences go through the currency's own formatter, so the tests do not
    // depend on how a sign, a symbol or decimals are written.
    QString money(const char *amount) const { return usd->currencyFormatter().stringFromNumber(D(amount)); }

    // Sets the plan of an account in the current snapshot, making the item if there is none. A
    // second call for the same account changes the same item, and leaving out `opening` puts it
    // back to 0. The opening balance has the ledger's sign: "-50" means the envelope holds 50,
    // "30" means it is overdrawn by 30.
    QVTBudgetItem *envelope(QVTAccount *on, const char *payment, const char *opening = "0")
    {
        QVTBudgetItem *item = budget->currentSnapShot()->budgetItemForAccount(on, true);
        item->setPaymentAmount(D(payment));
        item->setOpeningBalance(D(opening));
        return item;
    }

    QVTPrimaryAccount *checking = nullptr;
    // The budget made by the latest controllerAt(), null before the first call. envelope() reads
    // it without a check.
    QVTBudget *budget = nullptr;
    // One controller for the whole test, so rows of a table share it and whatever offset was last
    // set on it.
    QVTBudgetController controller;
};

TEST_F(BudgetControllerTest, ThePeriodsDatesAtOffsets)
{
    const struct
    {
        QVTFCalendarIntervalType period;
        QDateTime now;
        // Periods away from the one the clock is in: 0 is the present one, negative numbers lie in
        // the past.
        qint64 offset;
        // Counted from 0 at the first period of the clock's year, and not wrapped at the year's
        // ends. May is 4; from December, 11 + 2 gives 13, which is February of the next year; from
        // January, 0 - 13 gives -13, December two calendar years back.
        qint64 index;
        QDateTime start;
        // The first moment after the period, equal to the start of the next one.
        QDateTime end;
    } cases[] = {
        {QVTFCalendarIntervalMonth, at(2025, 5, 15, 12), 0, 4, at(2025, 5, 1), at(2025, 6, 1)},
        {QVTFCalendarIntervalMonth, at(2025, 1, 20, 12), -1, -1, at(2024, 12, 1), at(2025, 1, 1)},
        {QVTFCalendarIntervalMonth, at(2025, 1, 20, 12), -13, -13, at(2023, 12, 1), at(2024, 1, 1)},
        {QVTFCalendarIntervalMonth, at(2025, 12, 5, 12), 2, 13, at(2026, 2, 1), at(2026, 3, 1)},
        {QVTFCalendarIntervalQuarter, at(2025, 5, 15, 12), 1, 2, at(2025, 7, 1), at(2025, 10, 1)},
        // 2025 begins on a Wednesday: its first week starts on Sunday 5 January.
        {QVTFCalendarIntervalWeek, at(2025, 1, 17, 12), 0, 1, at(2025, 1, 12), at(2025, 1, 19)},
        {QVTFCalendarIntervalWeek, at(2025, 1, 17, 12), -1, 0, at(2025, 1, 5), at(2025, 1, 12)},
        {QVTFCalendarIntervalYear, at(2025, 5, 15, 12), 0, 0, at(2025, 1, 1), at(2026, 1, 1)},
    };
    for (const auto &c : cases) {
        QVTBudgetController &period = controllerAt(c.now, c.period);
        // Set for each row even when it is 0, as the controller is the one the row before has
        // moved.
        period.setVisiblePeriodIndex(c.offset);
        EXPECT_EQ(period.periodIndex(), c.index) << c.period << " " << c.offset;
        EXPECT_EQ(period.periodStartDate(), c.start) << c.period << " " << c.offset;
        EXPECT_EQ(period.periodEndDate(), c.end) << c.period << " " << c.offset;
    }
}

TEST_F(BudgetControllerTest, CashMovedNowIsDatedInThePeriodShown)
{
    // Now while the period shown runs; else its nearest moment: the last
    // second of a period gone by, the start of one to come.
    const struct
    {
        QVTFCalendarIntervalType period;
        QDateTime now;
        qint64 offset;
        // The moment expected for new cash. Six months back from May 2025 is November 2024, so the
        // date is one second before 1 December.
        QDateTime dated;
    } cases[] = {
        {QVTFCalendarIntervalMonth, at(2025, 5, 15, 12), 0, at(2025, 5, 15, 12)},
        {QVTFCalendarIntervalMonth, at(2025, 5, 15, 12), -1, at(2025, 5, 1).addSecs(-1)},
        {QVTFCalendarIntervalMonth, at(2025, 5, 15, 12), -6, at(2024, 12, 1).addSecs(-1)},
        {QVTFCalendarIntervalMonth, at(2025, 5, 15, 12), 1, at(2025, 6, 1)},
        {QVTFCalendarIntervalMonth, at(2025, 5, 1), 0, at(2025, 5, 1)},
        {QVTFCalendarIntervalMonth, at(2025, 5, 31, 23), 0, at(2025, 5, 31, 23)},
        {QVTFCalendarIntervalWeek, at(2025, 1, 17, 12), -1, at(2025, 1, 12).addSecs(-1)},
        {QVTFCalendarIntervalYear, at(2025, 5, 15, 12), 1, at(2026, 1, 1)},
    };
    for (const auto &c : cases) {
        QVTBudgetController &period = controllerAt(c.now, c.period);
        period.setVisiblePeriodIndex(c.offset);
        const QDateTime dated = period.dateForNewCashFlow();
        EXPECT_EQ(dated, c.dated) << c.period << " " << c.offset;
        // The period is half open: its start belongs to it and its end does not. A date equal to
        // the end would count in the next period, which is why a past period gives its last second
        // and not its end.
        EXPECT_TRUE(dated >= period.periodStartDate() && dated < period.periodEndDate()) << c.period << " " << c.offset;
    }
}

TEST_F(BudgetControllerTest, EachOffsetSumsItsOwnMonth)
{
    // One spending a month from December 2023 to March 2025, each month's
    // amount its number of months after December 2023 plus one.
    QVTBudgetController &period = controllerAt(at(2025, 1, 20, 12), QVTFCalendarIntervalMonth, nullptr, at(2023, 1, 1));
    QVTCategory *food = expense("Food");
    QVTBudgetItem *item = envelope(food, "10");
    for (int m = 0; m < 16; ++m) {
        const QDate first = QDate(2023, 12, 1).addMonths(m);
        // No two months have the same amount, so a period that is one month off, or that takes in
        // a neighbour as well, gives a wrong sum: December 2023 books -1, January 2025 -14 and
        // March 2025 -16.
        const QByteArray amount = "-" + QByteArray::number(m + 1);
        // Booked at midnight on the first, the very first moment of the month, so a period that
        // left out its own start would lose the spending.
        book(checking, at(first.year(), first.month(), first.day(), 0), amount.constData(), food);
    }
    // Offset -13 reaches December 2023 and should give 14 - 13 = 1; offset 2 reaches March 2025
    // and should give 16. Together the offsets cover each month booked.
    for (qint64 offset = -13; offset <= 2; ++offset) {
        period.setVisiblePeriodIndex(offset);
        // Asked for again after each move and not kept from the last pass, since a move announces
        // the envelope lists as changed.
        QVTBudgetItemController *month = period.controllerForBudgetItem(item);
        ASSERT_NE(month, nullptr);
        // January 2025 is month 13 of the table.
        EXPECT_EQ(month->amountSpent(), Decimal(std::int64_t(14 + offset))) << offset;
        // The plan is the same for each month shown; only the spending follows the offset.
        EXPECT_EQ(month->amountBudgeted(), D("10")) << offset;
        EXPECT_EQ(period.spentCash(), Decimal(std::int64_t(14 + offset))) << offset;
    }
}

TEST_F(BudgetControllerTest, DaysLeftInThePeriod)
{
    // Today counts as a whole day, so 18:00 on 31 May leaves 1 and midnight on 1 May leaves 31. A
    // period gone by has 0. One to come gives its own length, 30 for June, and not the days from
    // today until its end.
    const struct
    {
        QDateTime now;
        qint64 offset;
        qint64 days;
        const char *summary;
    } cases[] = {
        {at(2025, 5, 31, 18), 0, 1, "1 days remaining."},
        {at(2025, 5, 1, 0), 0, 31, "31 days remaining."},
        {at(2025, 5, 15, 12), -1, 0, "Today is the last day of your budget period."},
        {at(2025, 5, 15, 12), 1, 30, "30 days remaining."},
    };
    for (const auto &c : cases) {
        QVTBudgetController &period = controllerAt(c.now);
        period.setVisiblePeriodIndex(c.offset);
        EXPECT_EQ(period.daysUntilEndOfPeriod(), c.days) << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(period.daysUntilEndOfPeriodSummaryString(), QString::fromLatin1(c.summary));
    }
}

TEST_F(BudgetControllerTest, TheEnvelopeListsFollowTheOffset)
{
    QVTBudgetController &period = controllerAt(at(2025, 5, 15, 12));
    QVTBudgetItem *food = envelope(expense("Food"), "100");
    // The payment is negative, yet the envelope is listed as income: the list goes by the
    // category, not by the sign of the plan.
    envelope(category(QStringLiteral("Salary")), "-2000");
    QStringList told;
    // Added after the envelopes are in place, so `told` holds only what the calls below announce.
    // Asking for the lists announces nothing, as the empty check further down shows.
    period.addChangeObserver([&](const QString &key) { told.append(key); });

    ASSERT_EQ(period.expenseControllers().size(), 1);
    ASSERT_EQ(period.incomeControllers().size(), 1);
    QVTBudgetItemController *first = period.controllerForBudgetItem(food);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->controller(), &period);
    // Setting the offset that is already set does nothing: no observer is told and the envelope
    // keeps its controller, so a pointer held by a caller stays good.
    period.setVisiblePeriodIndex(0);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(period.controllerForBudgetItem(food), first);
    // A real move announces both lists, income first. The order is part of what is checked.
    period.setVisiblePeriodIndex(-1);
    EXPECT_EQ(told, (QStringList{QStringLiteral("incomeControllers"), QStringLiteral("expenseControllers")}));
    // A refresh announces both lists again even though neither the offset nor an envelope has
    // changed, which brings the count from 2 to 4.
    period.refreshBudgetItems();
    EXPECT_EQ(told.size(), 4);
}

TEST_F(BudgetControllerTest, WeeklySpendingFollowsTheWeeksShown)
{
    QVTBudgetController &period = controllerAt(at(2025, 1, 17, 12), QVTFCalendarIntervalWeek, nullptr, at(2025, 1, 1));
    QVTCategory *food = expense("Food");
    envelope(food, "50");
    book(checking, at(2025, 1, 17, 12), "-20", food); // Friday, in 12-18 January
    book(checking, at(2025, 1, 9, 12), "-7", food);   // Thursday of the week before
    book(checking, at(2025, 1, 12, 0), "-1", food);   // the first moment of the week
    // value(0) gives null for an empty list where an index would be out of range, so the next line
    // can report a missing envelope as a failed test.
    QVTBudgetItemController *envelopeController = period.expenseControllers().value(0);
    ASSERT_NE(envelopeController, nullptr);
    // 20 from Friday and 1 from the first moment of Sunday; the 7 of the week before stays out.
    EXPECT_EQ(envelopeController->amountSpent(), D("21"));
    period.setVisiblePeriodIndex(-1);
    // The list is read afresh after the move, not through the controller fetched for the other
    // week.
    EXPECT_EQ(period.expenseControllers().value(0)->amountSpent(), D("7"));
}

TEST_F(BudgetControllerTest, TotalsOfThePeriod)
{
    QVTBudgetController &period = controllerAt(at(2025, 5, 15, 12));
    QVTCategory *food = expense("Food"), *fun = expense("Fun"), *rent = expense("Rent");
    QVTCategory *salary = category(QStringLiteral("Salary"));
    envelope(food, "130", "-50");  // holds 50, 80 left to spend
    envelope(fun, "100", "-140");  // holds 120, 80 left to spend
    envelope(rent, "0", "30");     // overdrawn by 30
    envelope(salary, "1000");
    book(checking, at(2025, 5, 2, 12), "-50", food);
    book(checking, at(2025, 5, 3, 12), "-20", fun);
    book(checking, at(2025, 5, 4, 12), "900", salary);
    // The line is kept so that its transaction can be deleted once the first two figures have been
    // checked.
    QVTLineItem *april = book(checking, at(2025, 4, 30, 12), "-1000", food);
    ASSERT_TRUE(package->save(nullptr));

    // Balances run from the snapshot's start, so April's spending counts in
    // them and not in the period's.
    EXPECT_EQ(period.expenseControllers().value(0)->endingCashFlowBalance(), D("-1000"));
    // 50 for food and 20 for fun, both in May. Food's balance above, in contrast, is 50 held less
    // 50 and 1000 spent.
    EXPECT_EQ(period.spentCash(), D("70"));
    package->deleteTransaction(april->transaction());
    // Makes the controllers work out their figures again without April's spending.
    period.refreshBudgetItems();
    const QList<QVTBudgetItemController *> expenses = period.expenseControllers();
    ASSERT_EQ(expenses.size(), 3);
    EXPECT_EQ(expenses[0]->endingCashFlowBalance(), D("-0")); // spent 50 of 50 held
    EXPECT_EQ(period.spentCash(), D("70"));
    EXPECT_EQ(period.incomeCash(), D("900"));
    // Received less spent in the period: 900 - 70.
    EXPECT_EQ(period.totalRemainingCashAvailable(), D("830"));
    EXPECT_EQ(period.totalRemainingCashAvailableAsString(), QStringLiteral("Remaining Cash to Spend is ") + money("830"));
    EXPECT_EQ(period.totalBudgetedIncome(), D("1000"));
    // Income planned and not yet received: 1000 - 900. Compare totalIncomeReceived(), which is the
    // 900 itself.
    EXPECT_EQ(period.totalIncomeAvailable(), D("100"));
    EXPECT_EQ(period.totalIncomeReceived(), D("900"));
    // 130 for food, 100 for fun and 0 for rent. Opening balances do not count in the plan.
    EXPECT_EQ(period.totalBudgetedExpenseAmount(), D("230"));
    EXPECT_EQ(period.totalActualExpenseAmount(), D("70"));
    // Planned less spent, 230 - 70. The result is optional because a budget without a currency has
    // no such figure.
    EXPECT_EQ(period.totalRemainingExpenseAmount(), std::optional<Decimal>(D("160")));
    EXPECT_EQ(period.requiredCash(), D("230"));
    EXPECT_EQ(period.totalAmountRequired(), D("230"));
    // Fun holds 120 with 80 left, food 0 with 80 left, rent -30.
    EXPECT_EQ(period.totalEndingCashFlowBalance(), D("90"));
    // Each envelope gives no more than its plan has left, and an overdrawn one takes away its
    // whole debt: fun min(120, 80) = 80, food min(0, 80) = 0, rent -30, in all 50.
    EXPECT_EQ(period.totalSuggestedCashAvailable(), D("50"));
    // What is held beyond the suggested cash, 90 - 50: the 40 that fun holds over the 80 it has
    // left to spend.
    EXPECT_EQ(period.totalSuggestedCashReserve(), D("40"));
    // As much as the income received; neither the 230 planned nor the 70 spent lowers it.
    EXPECT_EQ(period.unallocatedCash(), D("900"));
    EXPECT_EQ(period.totalUnallocatedFundsDescription(), QStringLiteral("Total unallocated income ") + money("900"));

    // Overdrawn as a whole: no reserve, whatever one envelope holds.
    envelope(rent, "0", "500");
    period.refreshBudgetItems();
    EXPECT_TRUE(period.totalEndingCashFlowBalance().isNegative());
    EXPECT_EQ(period.totalSuggestedCashReserve(), D("0"));
    // 80 + 0 - 500 = -420. A negative figure changes the wording, and the amount keeps its minus
    // sign.
    EXPECT_EQ(period.totalSuggestedCashAvailableAsString(), QStringLiteral("You Over Spent by ") + money("-420"));
}

TEST_F(BudgetControllerTest, ABudgetWithoutACurrency)
{
    QVTBudgetController &period = controllerAt(at(2025, 5, 15, 12));
    envelope(expense("Food"), "100");
    // An ID that belongs to no currency of the ledger, so the controller finds none for the
    // budget.
    budget->setCurrencyID(QStringLiteral("nothing"));
    period.refreshBudgetItems();
    // Without a currency a text made of the amount alone is empty, an optional figure has no value
    // and a plain total is 0. Sentences with fixed words keep those and drop the amount, as the
    // last two checks show.
    EXPECT_EQ(period.totalActualExpenseAmountAsString(), QString());
    EXPECT_EQ(period.totalUnspentFundsDescription(), QString());
    EXPECT_FALSE(period.totalRemainingExpenseAmount().has_value());
    EXPECT_EQ(period.totalBudgetedExpenseAmount(), D("0"));
    EXPECT_EQ(period.totalRemainingCashAvailableAsString(), QStringLiteral("Remaining Cash to Spend is "));
    EXPECT_EQ(period.expenseControllers().value(0)->amountBudgetedDescription(), QStringLiteral("Budgeted"));
}

TEST_F(BudgetControllerTest, APeriodCountingNothingAYearHasNoPeriodAndNoPlan)
{
    // The cast gives an interval outside the month, quarter, week and year used elsewhere here,
    // one from which no period can be worked out.
    QVTBudgetController &period = controllerAt(at(2025, 5, 15, 12), QVTFCalendarIntervalType(7));
    QVTBudgetItem *item = envelope(expense("Food"), "100");
    period.refreshBudgetItems();
    QVTBudgetItemController *food = period.controllerForBudgetItem(item);
    // The envelope still gets a controller. Callers must therefore expect empty optionals and
    // lists from it, not a null controller.
    ASSERT_NE(food, nullptr);
    EXPECT_FALSE(period.periodStartDate().isValid());
    EXPECT_EQ(period.daysUntilEndOfPeriod(), 0);
    EXPECT_FALSE(food->amountRequired().has_value());
    EXPECT_FALSE(food->desiredContribution().has_value());
    EXPECT_TRUE(food->itemFrequencyMenuItems().isEmpty());
    // The display falls back to zero, not to the 100 planned and not to an empty text.
    EXPECT_EQ(food->amountBudgetedDisplayDescription(), money("0"));
    EXPECT_EQ(period.totalBudgetedExpenseAmount(), D("0"));
    EXPECT_TRUE(food->orderedSpentLineItems().isEmpty());
}

TEST_F(BudgetControllerTest, EnvelopePicturesAndColours)
{
    QVTBudgetController &period = controllerAt(at(2025, 5, 15, 12));
    QVTCategory *food = expense("Food");
    QVTCategory *salary = category(QStringLiteral("Salary"));
    const struct
    {
        QVTAccount *on;
        const char *payment;
        const char *opening;
        // Booked against the account for this row only; null books nothing.
        const char *spent;
        const char *picture;
        // Red marks an overdrawn envelope. Orange marks one that still holds money but has gone
        // past its plan, such as 20 spent of 10 planned with 30 left of the 50 held.
        QVTBudgetColor colour;
    } cases[] = {
        {food, "100", "-30", nullptr, "budget_envelope_money1", QVTBudgetColor::DarkGray},
        {food, "100", "-33", nullptr, "budget_envelope_money2", QVTBudgetColor::DarkGray},
        {food, "100", "-66", nullptr, "budget_envelope_money3", QVTBudgetColor::DarkGray},
        {food, "100", "0", nullptr, "budget_envelope_closed", QVTBudgetColor::DarkGray},
        {food, "0", "-10", nullptr, "budget_envelope_money1", QVTBudgetColor::DarkGray},
        {food, "10", "-50", "-20", "budget_envelope_money3", QVTBudgetColor::Orange},
        {food, "100", "5", nullptr, "budget_envelope_closed", QVTBudgetColor::Red},
        {salary, "0", "-10", nullptr, "budget_income3", QVTBudgetColor::DarkGray},
        {salary, "100", "-50", nullptr, "budget_income2", QVTBudgetColor::DarkGray},
        {salary, "-100", "-50", nullptr, "budget_income2", QVTBudgetColor::Orange},
        {salary, "100", "0", nullptr, "budget_no_income", QVTBudgetColor::DarkGray},
    };
    // The rows reuse two envelopes, each row overwriting plan and opening balance. With 100
    // planned, holding 30 shows the first money picture, 33 the second and 66 the third; an empty
    // or overdrawn envelope shows as closed.
    for (const auto &c : cases) {
        envelope(c.on, c.payment, c.opening);
        QList<QVTLineItem *> booked;
        if (c.spent)
            booked.append(book(checking, at(2025, 5, 2, 12), c.spent, c.on));
        period.refreshBudgetItems();
        // `false` only looks the item up, as envelope() has made it already.
        QVTBudgetItemController *item = period.controllerForBudgetItem(budget->currentSnapShot()->budgetItemForAccount(c.on, false));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->contianerImagePath(), QString::fromLatin1(c.picture)) << c.payment << " " << c.opening;
        // Names are compared instead of the enum values so that a failure prints readable colours.
        EXPECT_EQ(qvtBudgetColorName(item->cashFlowColor()), qvtBudgetColorName(c.colour)) << c.payment << " " << c.opening;
        // The spending must go before the next row, which uses the same account and would
        // otherwise count the 20 in its own balance.
        for (QVTLineItem *line : booked)
            package->deleteTransaction(line->transaction());
    }
}

TEST_F(BudgetControllerTest, EnvelopeSentencesAndDueIntervals)
{
    QVTBudgetController &period = controllerAt(at(2025, 5, 15, 12));
    QVTCategory *groceries = expense("Groceries"), *water = expense("Water"), *insurance = expense("Insurance");
    QVTCategory *bonus = category(QStringLiteral("Bonus"));
    envelope(groceries, "300");
    QVTBudgetItem *waterItem = envelope(water, "90");
    waterItem->setItemFrequency(3);
    // The due interval is a place in the cycle counted from 0, so 1 is the second month. The same
    // holds for the quarterly and yearly items below: 1 in the April quarter is May, 11 in a year
    // is December.
    waterItem->setPaymentIntervalDue(1);
    QVTBudgetItem *insuranceItem = envelope(insurance, "120");
    insuranceItem->setItemPeriod(QVTFCalendarIntervalQuarter);
    insuranceItem->setPaymentIntervalDue(1);
    QVTBudgetItem *bonusItem = envelope(bonus, "1200");
    bonusItem->setItemPeriod(QVTFCalendarIntervalYear);
    bonusItem->setPaymentIntervalDue(11);
    // The plans were changed on the items after envelope() had made them; the controllers are
    // asked for only once they can reflect that.
    period.refreshBudgetItems();

    QVTBudgetItemController *g = period.controllerForBudgetItem(budget->currentSnapShot()->budgetItemForAccount(groceries, false));
    QVTBudgetItemController *w = period.controllerForBudgetItem(waterItem);
    QVTBudgetItemController *i = period.controllerForBudgetItem(insuranceItem);
    QVTBudgetItemController *b = period.controllerForBudgetItem(bonusItem);
    ASSERT_TRUE(g && w && i && b);
    EXPECT_EQ(g->budgetItemDescription(), QStringLiteral("This is paid throughout the month."));
    EXPECT_EQ(g->amountBudgetedDisplayDescription(), money("300"));

    // A quarterly bill with May visible: April, May and June, tags 0 to 2.
    EXPECT_EQ(i->todayRoundedToBudgetItemPeriod(), at(2025, 4, 1));
    EXPECT_EQ(i->itemFrequencyMenuItems(), (QList<QVTBudgetDueItem>{{QStringLiteral("April"), 0},
                                                                    {QStringLiteral("May"), 1},
                                                                    {QStringLiteral("June"), 2}}));
    EXPECT_EQ(i->dueDateLabel(), std::optional<QString>(QStringLiteral("May")));
    EXPECT_TRUE(i->isPaymentIntervalDueSetable());
    // Due in the visible month: the amount alone.
    EXPECT_EQ(i->amountBudgetedDisplayDescription(), money("120"));
    EXPECT_EQ(i->budgetItemDescription(), QStringLiteral("The next expense is expected in May."));

    // Every three months, due in the second month of the cycle.
    EXPECT_EQ(w->budgetItemDescription(),
              QStringLiteral("This is paid every 3 months. Your next payment is in %1.").arg(w->dueDateLabel().value_or(QString())));
    // The sentence above is built from the label, or from an empty text if there is none. Without
    // this check a missing month on both sides could pass unseen.
    EXPECT_TRUE(w->dueDateLabel().has_value());

    EXPECT_EQ(b->budgetItemDescription(), QStringLiteral("The next income is expected in %1.").arg(b->dueDateLabel().value_or(QString())));
    // Nothing is due in May, so the visible month needs 0, and the full amount follows in brackets
    // with the month it falls in.
    EXPECT_EQ(b->amountBudgetedDisplayDescription(),
              QStringLiteral("%1 (%2 Due in %3)").arg(money("0"), money("1200"), b->dueDateLabel().value_or(QString())));

    // May has gone by in June: the sentences name the same month of the
    // next cycle, never a past one; the due choice still names May.
    period.setVisiblePeriodIndex(1);
    QVTBudgetItemController *june = period.controllerForBudgetItem(insuranceItem);
    EXPECT_EQ(june->dueDateLabel(), std::optional<QString>(QStringLiteral("May")));
    // Place 1 of the April quarter was May; one cycle of three months on is August. June itself
    // has nothing due, hence the zero.
    EXPECT_EQ(june->amountBudgetedDisplayDescription(), QStringLiteral("%1 (%2 Due in August)").arg(money("0"), money("120")));
    EXPECT_EQ(june->budgetItemDescription(), QStringLiteral("The next expense is expected in August."));
}

// The month named as due, for every month shown, against the calendar: the
// first month on or after the visible one whose place in the cycle is due.
TEST_F(BudgetControllerTest, ADueSentenceNeverNamesAPastMonth)
{
    const char *months[] = {"January", "February", "March", "April", "May", "June", "July",
                            "August", "September", "October", "November", "December"};
    const struct
    {
        QVTFCalendarIntervalType itemPeriod;
        qint64 frequency;
        qint64 due;
        int cycle;       // months in a cycle
        // One more than `due`, since both cycles begin in January. It is given apart from `due` so
        // that the expected month is worked out without the controller's own counting.
        int firstDueMonth;  // 1-based month of the due period of the year's first cycle
    } cases[] = {
        {QVTFCalendarIntervalQuarter, 1, 0, 3, 1},  // January, April, July, October
        {QVTFCalendarIntervalQuarter, 1, 2, 3, 3},  // March, June, September, December
        {QVTFCalendarIntervalYear, 1, 9, 12, 10},   // October only
        {QVTFCalendarIntervalYear, 1, 0, 12, 1},    // January only
    };
    QVTCategory *billCategory = expense("Bill");
    for (const auto &c : cases) {
        for (int shown = 1; shown <= 12; ++shown) {
            // Each pass makes a budget of its own and deletes it at the end. The item and its
            // controller belong to that pass and must not be used after the delete.
            QVTBudgetController &period = controllerAt(at(2025, shown, 15, 12));
            QVTBudgetItem *item = envelope(billCategory, "600");
            item->setItemPeriod(c.itemPeriod);
            item->setItemFrequency(c.frequency);
            item->setPaymentIntervalDue(c.due);
            period.refreshBudgetItems();
            QVTBudgetItemController *bill = period.controllerForBudgetItem(item);
            ASSERT_TRUE(bill);
            int dueMonth = c.firstDueMonth;
            // Steps whole cycles until the month is no longer past. Due in March with April shown:
            // 3 becomes 6, June. Due in October with November shown: 10 becomes 22, and (22 - 1) %
            // 12 = 9 is October again, in the next year.
            while (dueMonth < shown)
                dueMonth += c.cycle;
            const QString expected = QString::fromLatin1(months[(dueMonth - 1) % 12]);
            const QString sentence = bill->amountBudgetedDisplayDescription();
            // In the due month itself the amount stands alone, as nothing lies ahead to be
            // announced.
            if (dueMonth == shown)
                EXPECT_EQ(sentence, money("600")) << "shown " << shown << " due " << c.due;
            else
                EXPECT_EQ(sentence, QStringLiteral("%1 (%2 Due in %3)").arg(money("0"), money("600"), expected))
                    << "shown " << shown << " due " << c.due;
            // The description, unlike the amount, names the month even when it is the visible one.
            EXPECT_EQ(bill->budgetItemDescription(), QStringLiteral("The next expense is expected in %1.").arg(expected))
                << "shown " << shown << " due " << c.due;
            package->managedObjectContext()->deleteObject(budget);
            package->managedObjectContext()->processPendingChanges();
        }
    }
}

TEST_F(BudgetControllerTest, DueChoicesOfOtherBudgetPeriods)
{
    {
        QVTBudgetController &period = controllerAt(at(2025, 6, 15, 12));
        QVTBudgetItem *item = envelope(expense("Car"), "50");
        item->setItemFrequency(2);
        period.refreshBudgetItems();
        // The tag is the month's place in the two-month cycle, not its row in the list. Counting
        // from January as 0, June is 5 and 5 % 2 = 1, July is 6 and gives 0, so the visible month
        // comes first but carries tag 1.
        EXPECT_EQ(period.controllerForBudgetItem(item)->itemFrequencyMenuItems(),
                  (QList<QVTBudgetDueItem>{{QStringLiteral("June"), 1}, {QStringLiteral("July"), 0}}));
    }
    {
        QVTBudgetController &period = controllerAt(at(2025, 6, 15, 12), QVTFCalendarIntervalYear);
        QVTBudgetItem *item = envelope(expense("Gifts"), "50");
        period.refreshBudgetItems();
        QVTBudgetItemController *yearly = period.controllerForBudgetItem(item);
        // The item falls due once in each budget period, so there is a single interval: the menu
        // has one entry and the choice cannot be set.
        EXPECT_EQ(yearly->maxPaymentIntervalDue(), 1);
        EXPECT_FALSE(yearly->isPaymentIntervalDueSetable());
        EXPECT_EQ(yearly->itemFrequencyMenuItems().size(), 1);
    }
    {
        QVTBudgetController &period = controllerAt(at(2025, 1, 17, 12), QVTFCalendarIntervalWeek);
        QVTBudgetItem *item = envelope(expense("Rent"), "400");
        // A monthly bill in a weekly budget is due in one of the month's weeks, so the choices are
        // weeks and not months.
        item->setItemPeriod(QVTFCalendarIntervalMonth);
        period.refreshBudgetItems();
        const QList<QVTBudgetDueItem> weeks = period.controllerForBudgetItem(item)->itemFrequencyMenuItems();
        ASSERT_EQ(weeks.size(), 4);
        // Checks only the form, two parts joined by a dash, then "week" and a number. The anchors
        // make the whole title fit, not just a piece of it.
        const QRegularExpression form(QStringLiteral("^\\S+-\\S+ week \\d+$"));
        for (const QVTBudgetDueItem &week : weeks)
            EXPECT_TRUE(form.match(week.title).hasMatch()) << week.title.toStdString();
    }
}

TEST_F(BudgetControllerTest, SpentLineItemsStayOnTodaysPeriod)
{
    QVTBudgetController &period = controllerAt(at(2025, 5, 15, 12));
    QVTCategory *food = expense("Food");
    QVTBudgetItem *item = envelope(food, "100");
    QVTLineItem *may = book(checking, at(2025, 5, 3, 12), "-5", food);
    book(checking, at(2025, 4, 3, 12), "-6", food);
    period.setVisiblePeriodIndex(-1);
    QVTBudgetItemController *april = period.controllerForBudgetItem(item);
    // The amount follows the offset and counts April's 6, whereas the list below keeps to the
    // clock's month and holds May's line.
    EXPECT_EQ(april->amountSpent(), D("6"));
    const QList<QVTLineItem *> lines = april->orderedSpentLineItems();
    ASSERT_EQ(lines.size(), 1);
    // Comparing transactions holds whichever side of the booking the list gives.
    EXPECT_EQ(lines.first()->transaction(), may->transaction());
}

} // namespace
