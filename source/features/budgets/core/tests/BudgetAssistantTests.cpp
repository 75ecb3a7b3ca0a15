// The new-budget assistant without its windows, on a real document: the
// steps' rules and texts, the starting cash shared out, the budget made in
// the last step, and a creation that fails taken back whole.
#include "LedgerTestSupport.h"

#include "QVTNewBudgetAssistantSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetModelErrors.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/FetchRequest.h"

using namespace mirvo;
using Step = QVTNewBudgetAssistantSession::Step;

namespace {

// Walks a new-budget session through its steps on a saved document, with the clock fixed at noon
// on 17 May 2025. SetUp books money on both sides of 1 May, the start of the current month, so
// that starting cash and income already received can be told apart. planUpToStartingCash fills in
// the income and expense rows and stops before the last step, which one test lets succeed and
// another makes fail. The currency test builds its sessions directly, because assistant()
// overrides the proposed currency with dollars.
class BudgetAssistantTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the set-up would carry on with a half-built document.
        ASSERT_FALSE(HasFatalFailure());
        checking = account(QStringLiteral("Checking"));
        visa = account(QStringLiteral("Visa"), 2);
        salary = category(QStringLiteral("Salary"));
        for (const char *name : {"Food", "Fuel", "Gym", "Misc", "Rent", "Spare"}) {
            QVTCategory *made = category(QString::fromLatin1(name));
            made->setDebit(true);
            expenses.append(made);
        }
        // The two April bookings lie before the May period and carry no category; the 500 of
        // salary falls inside it. The starting cash test relies on this split.
        book(checking, at(2025, 4, 10), "100");
        book(visa, at(2025, 4, 11), "-50");
        book(checking, at(2025, 5, 5), "500", salary);
        ASSERT_TRUE(package->save(nullptr));
    }

    // Builds the moment in the document's time zone, not the machine's, so that comparisons with
    // period starts hold wherever the tests run.
    QDateTime at(int year, int month, int day, int hour = 0) const
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), package->packageCalendar().timeZone());
    }
    QString money(const char *amount) const { return usd->currencyFormatter().stringFromNumber(D(amount)); }
    // Returns null for a name that SetUp did not create. Callers use the result unchecked, so pass
    // only names from its list.
    QVTCategory *expense(const char *name) const
    {
        for (QVTCategory *c : expenses)
            if (c->name() == QLatin1String(name))
                return c;
        return nullptr;
    }

    std::unique_ptr<QVTNewBudgetAssistantSession> assistant()
    {
        // The clock reads the fixture's time zone through this, so the session must not outlive
        // the test.
        auto session = std::make_unique<QVTNewBudgetAssistantSession>(*package, [this] { return at(2025, 5, 17, 12); });
        session->setCurrencyInfo(*QVTCurrencyInfo::commonCurrencyInfoForCode(QStringLiteral("USD")));
        return session;
    }
    // The planning row of the document's account in the step's list.
    static QVTBudgetSetupInfo::Row row(QVTNewBudgetAssistantSession &session, const QVTAccount *account)
    {
        // Compares unique IDs rather than pointers, so the row's account need not be the very
        // object passed in.
        for (const QVTBudgetSetupInfo::Row &r : session.categories())
            if (r->account()->uniqueID() == account->uniqueID())
                return r;
        return nullptr;
    }
    // Runs the steps up to the starting cash: 1000 a month of income, and
    // 30 a month for Food, Fuel, Misc and Rent, nothing every two weeks for
    // the gym and nothing planned for Spare.
    void planUpToStartingCash(QVTNewBudgetAssistantSession &session)
    {
        session.setBudgetName(QStringLiteral("Home"));
        Error error;
        ASSERT_TRUE(session.next(&error)) << error.localizedDescription().toStdString();
        // The step between the name and the income is passed with its defaults.
        ASSERT_TRUE(session.next(&error));
        ASSERT_EQ(session.step(), Step::Income);
        ASSERT_NE(row(session, salary), nullptr);
        row(session, salary)->setAmount(D("1000"));
        // Amounts are set straight on the rows, so the totals are recalculated before the
        // descriptions are read.
        session.budgetSetupInfo().recalculateTotals();
        EXPECT_EQ(session.title(), QStringLiteral("Plan Your Income"));
        EXPECT_EQ(session.totalDescription(), QStringLiteral("Total income every month %1").arg(money("1000")));
        EXPECT_EQ(session.avalibleDescription(), QString());
        ASSERT_TRUE(session.next(&error));
        for (const char *name : {"Food", "Fuel", "Misc", "Rent"})
            row(session, expense(name))->setAmount(D("30"));
        row(session, expense("Gym"))->setAmount(D("0"));
        row(session, expense("Gym"))->setPeriod(QVTFCalendarIntervalTwoWeeks);
        // A period of -1 takes Spare out of the plan: it gets no share of the cash and no
        // envelope. Gym, with an amount of zero, keeps its row and gets both, at zero.
        row(session, expense("Spare"))->setPeriod(-1);
        session.budgetSetupInfo().recalculateTotals();
        // The figure is the whole planned income, not what remains after the four expenses of 30.
        EXPECT_EQ(session.avalibleDescription(), QStringLiteral("Total income available every month %1").arg(money("1000")));
        ASSERT_TRUE(session.next(&error));
        ASSERT_EQ(session.step(), Step::StartingCash);
    }

    QVTPrimaryAccount *checking = nullptr, *visa = nullptr;
    QVTCategory *salary = nullptr;
    QList<QVTCategory *> expenses;
};

TEST_F(BudgetAssistantTest, TheNameStepNeedsTextAndStartsThePeriodHoldingToday)
{
    auto session = assistant();
    EXPECT_FALSE(session->nextEnabled());
    Error error;
    EXPECT_FALSE(session->next(&error));
    session->setBudgetName(QStringLiteral("   "));
    // Three spaces are enough to enable the button, but next() refuses them as an empty name and
    // the session stays on its first step.
    EXPECT_TRUE(session->nextEnabled());
    EXPECT_FALSE(session->next(&error));
    EXPECT_EQ(error.code(), QVTBudgetModelErrorEmptyBudgetName);
    EXPECT_EQ(session->step(), Step::Name);

    // Seen from 17 May 2025, the month began on 1 May and the year on 1 January.
    const struct
    {
        QVTFCalendarIntervalType period;
        QDate start;
    } cases[] = {{QVTFCalendarIntervalMonth, QDate(2025, 5, 1)}, {QVTFCalendarIntervalYear, QDate(2025, 1, 1)}};
    for (const auto &c : cases) {
        // The start date follows the chosen period at once, without a call to next().
        session->setBudgetPeriod(c.period);
        EXPECT_EQ(session->startDate(), QDateTime(c.start, QTime(0, 0), package->packageCalendar().timeZone()));
    }
}

TEST_F(BudgetAssistantTest, TheStepsPlanAndTheLastOneMakesTheBudget)
{
    auto session = assistant();
    planUpToStartingCash(*session);
    EXPECT_EQ(session->title(), QStringLiteral("Starting Cash In Envelopes"));
    // Formats the period's start as a short date without a time, in the document's time zone, to
    // match the text in the check box.
    DateFormatter shortDate(Locale::current());
    shortDate.setDateStyle(DateFormatter::Style::Short);
    shortDate.setTimeStyle(DateFormatter::Style::None);
    shortDate.setTimeZone(package->packageCalendar().timeZone());
    EXPECT_EQ(session->checkBoxTitle(), QStringLiteral("Adjust amounts using transactions since %1").arg(shortDate.format(at(2025, 5, 1))));
    // The credit card's debt is no cash; 100 over four rows of 30.
    EXPECT_EQ(session->cashToDistribute(), D("100"));
    QStringList shared;
    // The cash is handed out in list order until it runs out: Food, Fuel and Misc take 30 each,
    // Gym needs nothing, and Rent gets the last 10 of its 30.
    for (const auto &r : session->budgetInfos())
        shared.append(QStringLiteral("%1 %2").arg(r->account()->name(), r->startingAvailableCash()->toString()));
    EXPECT_EQ(shared, (QStringList{"Food 30", "Fuel 30", "Gym 0", "Misc 30", "Rent 10"}));

    EXPECT_TRUE(session->canCancel());
    Error error;
    ASSERT_TRUE(session->next(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(session->step(), Step::Finished);
    EXPECT_FALSE(session->canCancel());
    QVTBudget *budget = session->finishedBudget();
    ASSERT_NE(budget, nullptr);
    // The last step saves the document itself, so nothing is left pending.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(budget->name(), QStringLiteral("Home"));
    QVTBudgetSnapshot *snapshot = budget->currentSnapShot();
    EXPECT_EQ(snapshot->startDate(), at(2025, 5, 1));
    EXPECT_EQ(snapshot->budgetAccounts().size(), 2);

    QStringList made;
    // Each envelope becomes one line: account, kind, period x frequency, payment, opening balance.
    // The period is cast to an integer to print as a number.
    for (const QVTBudgetItem *item : snapshot->orderedBudgetItems())
        made.append(QStringLiteral("%1 %2 %3x%4 %5 %6")
                        .arg(item->account()->name(), item->isExpense() ? QStringLiteral("expense") : QStringLiteral("income"))
                        .arg(qint64(item->itemPeriod()))
                        .arg(item->itemFrequency())
                        .arg(item->paymentAmount().toString(), item->openingBalance().toString()));
    // Starting cash appears as a negative opening balance on expenses, so Rent shows -10. Salary
    // opens with the 500 received on 5 May. Gym's two weeks are stored as period 0 with frequency
    // 2, while the monthly rows have period 2 with frequency 1.
    EXPECT_EQ(made, (QStringList{"Food expense 2x1 30 -30", "Fuel expense 2x1 30 -30", "Gym expense 0x2 0 0",
                                 "Misc expense 2x1 30 -30", "Rent expense 2x1 30 -10", "Salary income 2x1 1000 500"}));

    // The income received before the budget was made is no cash to hand out.
    QVTBudgetController period;
    period.setBudget(budget);
    period.setClock([this] { return at(2025, 5, 17, 12); });
    // The 100 of starting cash is fully placed in envelopes, and the 500 counts as salary already
    // received.
    EXPECT_EQ(period.unallocatedCash(), D("0"));
}

TEST_F(BudgetAssistantTest, ACreationThatFailsLeavesNothingBehind)
{
    auto session = assistant();
    planUpToStartingCash(*session);
    // The category goes from the document while the assistant is open.
    context->deleteObject(expense("Rent"));
    // Has the context process the deletion before the last step runs, while the session still
    // holds its row for Rent.
    context->processPendingChanges();
    Error error;
    EXPECT_FALSE(session->next(&error));
    EXPECT_EQ(error.domain(), QString::fromLatin1(kQVTNewBudgetAssistantErrorDomain));
    // The message names the category that stopped the creation.
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("\"Rent\"")));
    EXPECT_EQ(session->finishedBudget(), nullptr);
    EXPECT_TRUE(QVTAccountsPackageBudget::budgetFeaturePackage(*package)->orderedBudgets().isEmpty());
    // Counting in the context also finds envelopes that belong to no budget, which the list of
    // budgets above would not show.
    EXPECT_EQ(context->countForFetchRequest(FetchRequest(QStringLiteral("BudgetItem")), nullptr), 0);
    EXPECT_EQ(context->countForFetchRequest(FetchRequest(QStringLiteral("Budget")), nullptr), 0);
}

// The budget is proposed in the document's currency whatever the interface
// language: the accounts' currency, or the display-currency setting.
TEST_F(BudgetAssistantTest, TheProposedCurrencyIsTheDocumentsInEveryLanguage)
{
    // With no setting, the accounts' currency decides; with one, EUR wins over accounts in
    // dollars. Each combination runs under two locales that must give the same answer.
    const struct {
        bool inEuros;
        bool withASetting;
        const char *locale;
        const char *expected;
    } cases[] = {
        {false, false, "en_US", "USD"}, {false, false, "de_DE", "USD"}, {true, false, "en_US", "EUR"},
        {true, false, "de_DE", "EUR"},  {false, true, "en_US", "EUR"},  {false, true, "de_DE", "EUR"},
    };
    // The current locale is shared by the whole process, so it is put back after the loop. The
    // check inside uses EXPECT, which lets a failing case still reach that line.
    const Locale saved = Locale::current();
    // The cases share one document, so each sets both the accounts' currency and the setting anew,
    // clearing the setting where none is wanted.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << (c.inEuros ? " euros" : " dollars") << (c.withASetting ? " set" : ""));
        Locale::setCurrent(Locale(QString::fromLatin1(c.locale)));
        for (QVTPrimaryAccount *each : {checking, visa})
            each->setToOne(QStringLiteral("currency"), c.inEuros ? eur : usd);
        package->setSettingsObject(c.withASetting ? QVariant(QStringLiteral("EUR")) : QVariant(),
                                   QString::fromLatin1(QVTBaseCurrencyCodeKey));
        // Built after the locale, accounts and setting are in place, and left without a currency
        // of its own, so that the proposal is what gets read.
        const QVTNewBudgetAssistantSession session(*package, [this] { return at(2025, 5, 17, 12); });
        EXPECT_EQ(session.currencyInfo().code, QString::fromLatin1(c.expected));
    }
    Locale::setCurrent(saved);
}

} // namespace
