// What envelopes ask of each budget period and what they hold: the
// frequencies an item period allows, the spread of a payment over the
// periods of a year, the period of a date, the line-item totals behind an
// envelope, its balance, and the fill that moves received income into the
// expense envelopes.
#include "LedgerTestSupport.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetModelErrors.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include "store/ManagedObjectContext.h"

using namespace mirvo;

namespace {

// Fixture for the figure tests: its helpers build dates, a budget with its current snapshot, and
// envelopes. Every helper works on the package the base fixture provides, so budgets made within
// one test share the same accounts and bookings.
class BudgetFigureTest : public LedgerTest
{
protected:
    // Builds a date in the time zone of the package's calendar. Period bounds such as midnight on
    // 1 April are tested to the second, so a date in another zone could fall into the neighbouring
    // period.
    QDateTime at(int year, int month, int day, int hour = 0) const
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), package->packageCalendar().timeZone());
    }

    // Makes a new budget on every call, so the envelopes of one table row do not mix with those of
    // the next. All of them are named Home, which is allowed because budget names need not be
    // unique. A failed insert is recorded as a test failure and gives null.
    QVTBudgetSnapshot *snapshot(QVTFCalendarIntervalType period, const QDateTime &start)
    {
        Error error;
        QVTBudget *budget = QVTAccountsPackageBudget::budgetFeaturePackage(*package)
                                ->insertNewBudgetWithName(QStringLiteral("Home"), usd, period, start, &error);
        EXPECT_NE(budget, nullptr);
        return budget ? budget->currentSnapShot() : nullptr;
    }

    // Sets up an envelope that is paid once every `frequency` item periods. `due` is the
    // zero-based budget period within the payment cycle in which the payment falls.
    QVTBudgetItem *envelope(QVTBudgetSnapshot *s, QVTFCalendarIntervalType itemPeriod, qint64 frequency,
                            const char *payment, qint64 due = 0)
    {
        QVTBudgetItem *item = s->insertNewBudgetItem();
        // The period goes in before the frequency, because a change of period puts a frequency
        // that does not fit back to 1. In the other order the caller's frequency could be lost.
        item->setItemPeriod(itemPeriod);
        item->setItemFrequency(frequency);
        item->setPaymentAmount(D(payment));
        item->setPaymentIntervalDue(due);
        return item;
    }

    // Makes a category with the debit flag set. An envelope on a category takes its expense side
    // from that flag, so without it the envelope would count as income.
    QVTCategory *expense(const char *name)
    {
        QVTCategory *c = category(QString::fromLatin1(name));
        c->setDebit(true);
        return c;
    }
};

// Renders one figure of each budget period as text, the required amount or the payment, with a
// dash for an absent value. Comparing text pins the printed digits too, down to the last 7 of
// 66.66...667.
QStringList decimals(const QList<QVTBudgetPeriodInfo> &infos, bool required)
{
    QStringList out;
    for (const QVTBudgetPeriodInfo &info : infos) {
        const std::optional<Decimal> value = required ? info.required() : info.payment();
        out.append(value ? value->toString() : QStringLiteral("-"));
    }
    return out;
}

// An item period allows exactly the divisors of its count per year: 52 weeks, 26 two-week periods,
// 12 months, 4 quarters or 1 year. For a month 12 / 5 is not whole, so 5 is refused, and so are
// zero and negative values.
TEST_F(BudgetFigureTest, FrequenciesThatAnItemPeriodAllows)
{
    QVTBudgetItem *item = snapshot(QVTFCalendarIntervalMonth, at(2025, 1, 1))->insertNewBudgetItem();
    const struct
    {
        QVTFCalendarIntervalType period;
        // Listed in ascending order, since the whole list is compared and not just its members.
        QList<qint64> valid;
        QList<qint64> refused;
    } cases[] = {
        {QVTFCalendarIntervalWeek, {1, 2, 4, 13, 26, 52}, {0, -1, 3, 5}},
        {QVTFCalendarIntervalTwoWeeks, {1, 2, 13, 26}, {4, 52}},
        {QVTFCalendarIntervalMonth, {1, 2, 3, 4, 6, 12}, {5, 0, 24}},
        {QVTFCalendarIntervalQuarter, {1, 2, 4}, {3}},
        {QVTFCalendarIntervalYear, {1}, {2}},
    };
    for (const auto &c : cases) {
        // The setter takes the two-week period even though editing refuses it further down, so its
        // divisors can be checked like the others.
        item->setItemPeriod(c.period);
        EXPECT_EQ(item->validFrequencies(), std::optional<QList<qint64>>(c.valid)) << c.period;
        for (qint64 f : c.valid)
            EXPECT_TRUE(item->validateItemFrequency(f, nullptr)) << c.period << " " << f;
        for (qint64 f : c.refused)
            EXPECT_FALSE(item->validateItemFrequency(f, nullptr)) << c.period << " " << f;
    }
    // The day period takes any frequency and offers none.
    item->setItemPeriod(QVTFCalendarIntervalDay);
    // An absent list is not the same as an empty one: it says there are no choices to offer, while
    // validation still accepts the value.
    EXPECT_FALSE(item->validFrequencies().has_value());
    EXPECT_TRUE(item->validateItemFrequency(7, nullptr));

    item->setItemPeriod(QVTFCalendarIntervalMonth);
    Error error;
    QVariant five(5);
    // The same rule reached by key, as an editor would, and this time with an error to fill. 12 /
    // 5 = 2.4, so the reason names both numbers.
    EXPECT_FALSE(item->validateValue(QStringLiteral("itemFrequency"), five, &error));
    EXPECT_EQ(error.code(), 3);
    EXPECT_EQ(error.localizedFailureReason(),
              QStringLiteral("When 12 is divided by the frequency (5), the result must be a whole number."));
    // The choices are joined with commas and the last one gets "or " in front, which gives "6,or
    // 12" without a space after the comma.
    EXPECT_EQ(error.localizedRecoverySuggestion(), QStringLiteral("Please choose one of the following: 1,2,3,4,6,or 12."));
    // The raw value 1 is the two-week period. It can be a budget's period but not an item's:
    // envelopes of such a budget are paid every 2 weeks instead.
    QVariant twoWeeks(1);
    EXPECT_FALSE(item->validateValue(QStringLiteral("itemPeriod"), twoWeeks, &error));
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("Budget item period 1 is not supported at this time."));
    QVariant week(0);
    EXPECT_TRUE(item->validateValue(QStringLiteral("itemPeriod"), week, nullptr));

    // A new item period repairs a frequency it does not allow.
    const struct
    {
        // The frequency set while the item period is still a month; `after` is what is left once
        // the period has become `to`.
        qint64 frequency;
        QVTFCalendarIntervalType to;
        qint64 after;
    } repairs[] = {{3, QVTFCalendarIntervalQuarter, 1}, {3, QVTFCalendarIntervalWeek, 1}, {2, QVTFCalendarIntervalQuarter, 2}};
    for (const auto &r : repairs) {
        // Back to months first, so that each row starts from a period that allows its frequency.
        // Then 3 does not divide 4 quarters or 52 weeks and becomes 1, while 2 divides 4 and
        // stays.
        item->setItemPeriod(QVTFCalendarIntervalMonth);
        item->setItemFrequency(r.frequency);
        item->setItemPeriod(r.to);
        EXPECT_EQ(item->itemFrequency(), r.after) << r.frequency << " -> " << r.to;
    }
    // Written by key, past the setter. The getter still answers 1 for a stored 0, so figures that
    // depend on the frequency never see a zero.
    item->setIntegerValue(QStringLiteral("itemFrequency"), 0);
    EXPECT_EQ(item->itemFrequency(), 1);

    // What an older document stored still saves; only editors refuse it.
    item->setItemPeriod(QVTFCalendarIntervalMonth);
    item->setIntegerValue(QStringLiteral("itemFrequency"), 5);
    // Both stored values are now ones that validateValue refuses: 5 does not divide 12, and 1 is
    // the unsupported two-week period. The save must succeed all the same.
    item->setIntegerValue(QStringLiteral("itemPeriod"), 1);
    Error saved;
    EXPECT_TRUE(package->save(&saved)) << saved.localizedDescription().toStdString();
}

// The span is the number of whole budget periods from one payment to the next. The due interval is
// a position within that span, so its readable value depends on the budget period, the item period
// and the frequency together.
TEST_F(BudgetFigureTest, SpansAndTheDueInterval)
{
    const struct
    {
        QVTFCalendarIntervalType budget;
        QVTFCalendarIntervalType item;
        qint64 frequency;
        // Budget periods per year times the frequency, divided by item periods per year and
        // rounded down. Month over quarter is 12 * 1 / 4 = 3, week over month is 52 / 12 = 4. A
        // result of 0 means that more than one payment falls into a budget period.
        quint64 span;
    } cases[] = {
        {QVTFCalendarIntervalMonth, QVTFCalendarIntervalQuarter, 1, 3},
        {QVTFCalendarIntervalWeek, QVTFCalendarIntervalMonth, 1, 4},
        {QVTFCalendarIntervalYear, QVTFCalendarIntervalMonth, 1, 0},
        {QVTFCalendarIntervalMonth, QVTFCalendarIntervalMonth, 3, 3},
        {QVTFCalendarIntervalMonth, QVTFCalendarIntervalDay, 1, 0},
        {QVTFCalendarIntervalQuarter, QVTFCalendarIntervalYear, 1, 4},
    };
    for (const auto &c : cases) {
        QVTBudgetItem *item = envelope(snapshot(c.budget, at(2025, 1, 1)), c.item, c.frequency, "10");
        EXPECT_EQ(item->budgetPeriodIntervalSpan(), c.span) << c.budget << " " << c.item << " " << c.frequency;
    }

    QVTBudgetSnapshot *s = snapshot(QVTFCalendarIntervalMonth, at(2025, 1, 1));
    // The cycle is 12 / 4 = 3 months, so only the positions 0 to 2 exist and a due interval of 5
    // lies outside it.
    QVTBudgetItem *quarterly = envelope(s, QVTFCalendarIntervalQuarter, 1, "300", 5);
    // Reading brings the value into the cycle, but the stored 5 must survive. If the getter's
    // result were written back, the later change to weeks could not restore it.
    EXPECT_EQ(quarterly->paymentIntervalDue(), 2);
    EXPECT_EQ(quarterly->storedPaymentIntervalDue(), 5);
    // A wider cycle brings the stored value back; a change of the budget's
    // period is seen by the envelope's figures at once.
    s->setBudgetPeriod(QVTFCalendarIntervalWeek);
    // 52 weeks / 4 quarters = 13, and 5 now fits into the cycle as it stands. The envelope itself
    // was not touched, so none of its figures may rest on the old budget period.
    EXPECT_EQ(quarterly->budgetPeriodIntervalSpan(), 13u);
    EXPECT_EQ(quarterly->paymentIntervalDue(), 5);
    EXPECT_EQ(quarterly->periodAmounts().size(), 52);
}

// Two series are checked for each budget period of a year: what the envelope should hold, which
// grows in equal steps up to the payment, and what is paid out, which is zero except in the due
// period.
TEST_F(BudgetFigureTest, APaymentSpreadOverTheYear)
{
    // Expected figures from Python's decimal module at 38 digits.
    const struct
    {
        QVTFCalendarIntervalType budget;
        QVTFCalendarIntervalType item;
        qint64 frequency;
        const char *payment;
        // Zero-based: 3 in a cycle of four quarters is the last quarter, so the target climbs 100,
        // 200, 300, 400 and the 400 is paid there.
        qint64 due;
        // In the last row, 100 a quarter due in position 1, month 0 already needs two thirds
        // because the cycle is taken to have begun in the year before. Month 1 needs the full 100
        // and month 2 starts again at one third.
        QStringList required;
        // Where payments come more often than budget periods, each period carries its share of the
        // year: 30 a week is 30 * 52 / 12 = 130 a month, and 25 a month is 300 in a yearly budget.
        // A payment every 4 months in a quarterly budget has a span of 1 and counts in full each
        // quarter.
        QStringList payments;
    } cases[] = {
        {QVTFCalendarIntervalQuarter, QVTFCalendarIntervalYear, 1, "400", 3, {"100", "200", "300", "400"}, {"0", "0", "0", "400"}},
        {QVTFCalendarIntervalMonth, QVTFCalendarIntervalWeek, 1, "30", 0, QStringList(12, QStringLiteral("130")),
         QStringList(12, QStringLiteral("130"))},
        {QVTFCalendarIntervalQuarter, QVTFCalendarIntervalMonth, 4, "90", 0, {"90", "90", "90", "90"}, {"90", "90", "90", "90"}},
        {QVTFCalendarIntervalYear, QVTFCalendarIntervalMonth, 1, "25", 0, {"300"}, {"300"}},
        {QVTFCalendarIntervalMonth, QVTFCalendarIntervalQuarter, 1, "100", 1,
         {"66.666666666666666666666666666666666667", "100", "33.333333333333333333333333333333333333",
          "66.666666666666666666666666666666666667", "100", "33.333333333333333333333333333333333333",
          "66.666666666666666666666666666666666667", "100", "33.333333333333333333333333333333333333",
          "66.666666666666666666666666666666666667", "100", "33.333333333333333333333333333333333333"},
         {"0", "100", "0", "0", "100", "0", "0", "100", "0", "0", "100", "0"}},
    };
    for (const auto &c : cases) {
        QVTBudgetItem *item = envelope(snapshot(c.budget, at(2025, 1, 1)), c.item, c.frequency, c.payment, c.due);
        EXPECT_EQ(decimals(item->periodAmounts(), true), c.required) << c.budget << " " << c.item;
        EXPECT_EQ(decimals(item->periodAmounts(), false), c.payments) << c.budget << " " << c.item;
    }

    // Weekly budget, 120 a month due 0: thirteen payments, the target growing by a quarter.
    QVTBudgetSnapshot *weekly = snapshot(QVTFCalendarIntervalWeek, at(2025, 1, 1));
    // The span is 52 / 12 rounded down, 4 weeks, so there are 52 / 4 = 13 payments and not 12.
    // Week 0 is itself a due week and needs the full 120.
    QVTBudgetItem *rent = envelope(weekly, QVTFCalendarIntervalMonth, 1, "120");
    const QList<QVTBudgetPeriodInfo> &infos = rent->periodAmounts();
    // Stops the test here if the list is short, because the checks below index into it.
    ASSERT_EQ(infos.size(), 52);
    EXPECT_EQ(decimals(infos.mid(0, 5), true), (QStringList{"120", "30", "60", "90", "120"}));
    // Week 48 is a multiple of 4 and therefore due; the year ends three weeks into a new cycle, at
    // 90.
    EXPECT_EQ(decimals(infos.mid(48, 4), true), (QStringList{"120", "30", "60", "90"}));
    EXPECT_EQ(decimals(infos.mid(48, 4), false), (QStringList{"120", "0", "0", "0"}));
    // Nothing is paid in week 1, so all of the 30 required remains as its balance.
    EXPECT_EQ(infos[1].balance(), D("30"));

    QVTBudgetItem *monthly = envelope(snapshot(QVTFCalendarIntervalMonth, at(2025, 1, 1)), QVTFCalendarIntervalQuarter, 1, "300");
    // The description counts from one, the index from zero.
    EXPECT_EQ(monthly->periodAmounts()[2].periodDescription(package->packageCalendar()), QStringLiteral("Month 3"));
    // An index outside the year wraps round in both directions: 12 is the first month again and -1
    // the last. A caller can step to the neighbouring period without checking the ends.
    EXPECT_EQ(monthly->budgetPeriodInfoForPeriodIndex(12)->budgetPeriodIndex(), 0u);
    EXPECT_EQ(monthly->budgetPeriodInfoForPeriodIndex(-1)->budgetPeriodIndex(), 11u);
    // The cache follows every setter.
    monthly->setPaymentAmount(D("600"));
    // Month 2 is the second step of the cycle that ends in month 3, so it needs 600 * 2 / 3 = 400.
    // A stale list would still say 200, the figure for 300.
    EXPECT_EQ(monthly->periodAmounts()[2].required(), D("400"));
    monthly->setPaymentIntervalDue(1);
    // With the payment due in position 1, month 2 is the first step of the next cycle: 600 / 3 =
    // 200.
    EXPECT_EQ(monthly->periodAmounts()[2].required(), D("200"));

    // A budget period counting 0 a year has no infos, and no division by zero.
    for (qint32 unknown : {7, -1}) {
        // The cast lets a value through that is none of the named periods. The budget and its
        // envelope are still made; only the figures are missing.
        QVTBudgetSnapshot *odd = snapshot(QVTFCalendarIntervalType(unknown), at(2025, 1, 1));
        QVTBudgetItem *item = envelope(odd, QVTFCalendarIntervalMonth, 1, "50");
        EXPECT_TRUE(item->periodAmounts().isEmpty());
        EXPECT_FALSE(item->budgetPeriodInfoForPeriodIndex(0).has_value());
    }
}

// The index counts from the start of the date's own calendar year and not from the snapshot, which
// begins in 2020 here. The last hour of December 2025 is month 11 and the next midnight is month 0
// again.
TEST_F(BudgetFigureTest, ThePeriodOfADateRestartsEachYear)
{
    const Calendar &calendar = package->packageCalendar();
    const struct
    {
        QVTFCalendarIntervalType period;
        QDateTime date;
        // Zero-based for every period: August lies in quarter 2, and 1 February is day 31 because
        // January's days are 0 to 30.
        quint64 index;
    } cases[] = {
        {QVTFCalendarIntervalMonth, at(2025, 1, 1), 0},
        {QVTFCalendarIntervalMonth, at(2025, 12, 31, 23), 11},
        {QVTFCalendarIntervalMonth, at(2026, 1, 1), 0},
        {QVTFCalendarIntervalQuarter, at(2025, 8, 15), 2},
        {QVTFCalendarIntervalWeek, at(2025, 1, 1), 0},
        {QVTFCalendarIntervalWeek, at(2025, 1, 17), 1},
        {QVTFCalendarIntervalYear, at(2025, 6, 1), 0},
        {QVTFCalendarIntervalDay, at(2025, 2, 1), 31},
    };
    for (const auto &c : cases)
        EXPECT_EQ(snapshot(c.period, at(2020, 1, 1))->budgetPeriodIndexForDate(c.date, calendar), c.index)
            << c.period << " " << c.date.toString(Qt::ISODate).toStdString();
}

// Each booking below differs in one property that decides whether it counts: source account,
// category, sign or date. The amounts are chosen so that a wrongly counted booking shows in the
// total.
TEST_F(BudgetFigureTest, WhatAnEnvelopesLineItemsAddUpTo)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    QVTCategory *food = expense("Food");
    // Bakery gets no envelope and so rolls up into Food. Dining gets one of its own further down
    // and must then leave Food's total.
    QVTCategory *bakery = package->insertNewCategory(QStringLiteral("Bakery"), food, nullptr);
    QVTCategory *dining = package->insertNewCategory(QStringLiteral("Dining"), food, nullptr);
    QVTCategory *salary = category(QStringLiteral("Salary"));
    QVTCategory *fun = expense("Fun");
    book(checking, at(2025, 3, 2, 12), "-40", food);
    book(checking, at(2025, 3, 3, 12), "-10", bakery);
    book(checking, at(2025, 3, 4, 12), "-7", dining);
    book(checking, at(2025, 3, 5, 12), "5", food);   // a refund
    book(savings, at(2025, 3, 6, 12), "-100", food); // not a source account
    book(checking, at(2025, 3, 7, 12), "1000", salary);
    book(checking, at(2025, 3, 8, 12), "-20", fun);
    book(checking, at(2025, 3, 9, 12), "-3");       // uncategorized spending
    book(checking, at(2025, 4, 1, 0), "-999", food); // the next period
    ASSERT_TRUE(package->save(nullptr));

    QVTBudgetSnapshot *s = snapshot(QVTFCalendarIntervalMonth, at(2025, 1, 1));
    // Limits the figures to Checking. Without rows of its own a snapshot takes every source
    // account, and the 100 spent from Savings would be added to Food.
    s->setSourceAccounts({checking});
    QVTBudgetItem *foodEnvelope = s->budgetItemForAccount(food, true);
    s->budgetItemForAccount(dining, true);
    // The flag picks the side: one envelope gathers spending, the other income, from whatever has
    // no envelope of its own.
    QVTBudgetItem *spending = s->budgetItemForUncategorizedExpesne(true, true);
    QVTBudgetItem *income = s->budgetItemForUncategorizedExpesne(false, true);

    // The span includes its start and excludes its end, so the 999 booked at midnight on 1 April
    // belongs to April alone.
    const QDateTime march = at(2025, 3, 1), april = at(2025, 4, 1);
    // Food with its unbudgeted child, not its budgeted one, refunds netted.
    EXPECT_EQ(foodEnvelope->amountSpentBetweenStartDate(march, april), D("45"));
    // Mode 2 adds up spending only, 40 + 10 = 50, and mode 1 refunds only, -5. Together they make
    // the 45 above. Spending counts as positive here although it is booked as negative.
    EXPECT_EQ(s->totalBudgetLineItems(2, march, april, food, usd), D("50"));
    EXPECT_EQ(s->totalBudgetLineItems(1, march, april, food, usd), D("-5"));
    // The uncategorized envelopes collect every tree without an envelope.
    EXPECT_EQ(spending->amountSpentBetweenStartDate(march, april), D("23"));
    // Income keeps the opposite sign to spending, so the salary of 1000 comes out as -1000. The 23
    // above is 20 from Fun plus the 3 without a category.
    EXPECT_EQ(income->amountSpentBetweenStartDate(march, april), D("-1000"));
    // A span that ends before it starts contains nothing and gives zero.
    EXPECT_EQ(s->totalBudgetLineItems(0, april, march, food, usd), D("0"));
}

// Money held in an envelope is negative, so spending brings the balance up towards zero. The
// balance is the opening balance plus cash moves plus spending since the snapshot's start, up to
// but not including the date asked for.
TEST_F(BudgetFigureTest, AnEnvelopesBalanceStartsWithTheSnapshot)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *food = expense("Food");
    book(checking, at(2025, 1, 10, 12), "-30", food);
    book(checking, at(2024, 12, 10, 12), "-500", food); // before the budget
    QVTBudgetSnapshot *s = snapshot(QVTFCalendarIntervalMonth, at(2025, 1, 1));
    QVTBudgetItem *item = s->budgetItemForAccount(food, true);
    item->setOpeningBalance(D("-100"));
    QVTBudgetCashFlow *fill = item->insertNewCashFlowTransaction(D("-50"));
    // The date belongs to the transaction and not to the single cash flow, so it is set through
    // the flow's owner.
    fill->budgetCashFlowTransaction()->setDate(at(2025, 1, 5));
    ASSERT_TRUE(package->save(nullptr));

    EXPECT_EQ(item->cashflowBalanceForDate(at(2025, 1, 1)), D("0"));
    EXPECT_EQ(item->cashflowBalanceForDate(at(2024, 6, 1)), D("0"));
    // The opening balance applies only after the start itself: at midnight the balance is still 0,
    // one second later it is -100.
    EXPECT_EQ(item->cashflowBalanceForDate(at(2025, 1, 1).addSecs(1)), D("-100"));
    // -100 opening, -50 moved in and 30 spent give -120. The 500 spent in December lies before the
    // snapshot and is left out.
    EXPECT_EQ(item->cashflowBalanceForDate(at(2025, 2, 1)), D("-120"));
    // The start of the span is included, so a move at midnight on the 5th counts.
    EXPECT_EQ(item->cashflowBetweenStartDate(at(2025, 1, 5), at(2025, 1, 6)), D("-50"));
    // The 30 spent on the 10th lies in this span, yet the result is 0: only moves between
    // envelopes are cash flow here, not bookings.
    EXPECT_EQ(item->cashflowBetweenStartDate(at(2025, 1, 6), at(2025, 2, 1)), D("0"));
    EXPECT_EQ(item->orderedCashFlows(), QList<QVTBudgetCashFlow *>{fill});
}

// Traces one fill with too little income: 500 received against wishes of 100, 280 and at least
// 300. The envelopes are served in turn until the income is used up, and the income envelope gives
// exactly what the others take.
TEST_F(BudgetFigureTest, TheFillMovesReceivedIncomeIntoTheExpenseEnvelopes)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *e1 = expense("E1"), *e2 = expense("E2"), *e3 = expense("E3");
    QVTCategory *salary = category(QStringLiteral("I"));
    QVTBudgetSnapshot *s = snapshot(QVTFCalendarIntervalMonth, at(2025, 1, 1));
    QVTBudgetItem *i1 = s->budgetItemForAccount(e1, true);
    QVTBudgetItem *i2 = s->budgetItemForAccount(e2, true);
    QVTBudgetItem *i3 = s->budgetItemForAccount(e3, true);
    QVTBudgetItem *income = s->budgetItemForAccount(salary, true);
    i1->setPaymentAmount(D("100"));
    i2->setPaymentAmount(D("300"));
    i2->setOpeningBalance(D("-20"));
    i3->setPaymentAmount(D("400"));
    i3->setOpeningBalance(D("-100"));
    // An envelope that accumulates is marked so that its start balance and its payment can add up.
    // Here the income runs out first, so it simply gets what is left.
    i3->setAccumulatesBalance(true);
    book(checking, at(2025, 1, 10, 12), "-50", e1);
    // Booked at noon on the 11th, so a span that ends at midnight of that day contains no income
    // yet.
    book(checking, at(2025, 1, 11, 12), "500", salary);
    ASSERT_TRUE(package->save(nullptr));

    // No income received yet: nothing to move.
    EXPECT_EQ(s->insertNewBudgetTransactionForStartDate(at(2025, 1, 1), at(2025, 1, 11)), nullptr);

    // The start is the snapshot's, so the opening balances count from one
    // second on; the start balances are those of the period before.
    const QDateTime start = at(2025, 1, 1).addSecs(1), end = at(2025, 2, 1);
    QVTBudgetCashFlowTransaction *move = s->insertNewBudgetTransactionForStartDate(start, end);
    ASSERT_NE(move, nullptr);
    // Dated one second before the end, which keeps the move inside its own period, since the end
    // already belongs to the next one.
    EXPECT_EQ(move->date(), end.addSecs(-1));
    EXPECT_EQ(move->remainingBalance(), D("0"));
    // Looks the flow up without creating one, so a missing flow shows as a dash instead of a new
    // zero entry that would alter the move under test.
    auto amountOf = [&](QVTBudgetItem *item) {
        QVTBudgetCashFlow *cashFlow = move->cashFlowForBudgetItem(item, false);
        return cashFlow ? cashFlow->amount().toString() : QStringLiteral("-");
    };
    // The 50 already spent in January does not change the need, because balances are taken at the
    // start: the first envelope gets its full 100.
    EXPECT_EQ(amountOf(i1), QStringLiteral("-100"));
    // 300 wanted less the 20 it opened with. That leaves 500 - 100 - 280 = 120 for the third
    // envelope.
    EXPECT_EQ(amountOf(i2), QStringLiteral("-280"));
    EXPECT_EQ(amountOf(i3), QStringLiteral("-120"));
    EXPECT_EQ(amountOf(income), QStringLiteral("500"));
}

// Deleting a category deletes its envelope and with it every move that envelope took part in. If
// only its own flow went, the expense envelopes would keep money that no income envelope had
// given.
TEST_F(BudgetFigureTest, DeletingTheIncomeOfAFillLeavesNoCashFromNothing)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *food = expense("Food"), *rent = expense("Rent");
    QVTCategory *salary = category(QStringLiteral("Salary"));
    QVTCategory *bonus = category(QStringLiteral("Bonus"));
    QVTBudgetSnapshot *s = snapshot(QVTFCalendarIntervalMonth, at(2025, 1, 1));
    // The needs are 200 + 700 = 900 against an income of 1000, so both salary and bonus are on
    // hand for the fill.
    s->budgetItemForAccount(food, true)->setPaymentAmount(D("200"));
    s->budgetItemForAccount(rent, true)->setPaymentAmount(D("700"));
    s->budgetItemForAccount(salary, true);
    s->budgetItemForAccount(bonus, true);
    book(checking, at(2025, 1, 3, 12), "600", salary);
    book(checking, at(2025, 1, 4, 12), "400", bonus);
    ASSERT_NE(s->insertNewBudgetTransactionForStartDate(at(2025, 1, 1), at(2025, 2, 1)), nullptr);
    // A second, separate move of 10 from Bonus to Food. Salary has no part in it, so it has to
    // survive the deletion.
    QVTBudgetCashFlowTransaction *move = s->budgetItemForAccount(bonus, false)->insertNewCashFlowTransaction(D("10"))->budgetCashFlowTransaction();
    move->setCashFlowAmount(D("-10"), s->budgetItemForAccount(food, false));
    ASSERT_TRUE(package->save(nullptr));

    ASSERT_TRUE(package->deleteCategory(salary, true, nullptr));
    ASSERT_TRUE(package->save(nullptr));
    Error error;
    // Fetches every move in the context rather than asking one envelope, so a leftover without
    // flows would be found as well.
    const QList<ManagedObject *> moves = context->executeFetchRequest(FetchRequest(QStringLiteral("BudgetCashFlowTransaction")), &error);
    ASSERT_EQ(moves.size(), 1);
    for (ManagedObject *object : moves)
        EXPECT_EQ(static_cast<QVTBudgetCashFlowTransaction *>(object)->remainingBalance(), D("0"));
    // Rent received cash only from the fill; now that the whole fill is gone, none may be left.
    EXPECT_EQ(s->budgetItemForAccount(rent, false)->cashFlowItems().size(), 0);
}

} // namespace
