// The new-budget assistant on the real assistant sheet (offscreen) over a
// real saved document: Next waits for a name, the plan is typed into the
// steps' tables, the last step cannot be cancelled and Done hands over the
// budget made.
#include "LedgerTestSupport.h"

#include "QVTNewBudgetAssistantStepViewController.h"

#include "QVTAssistantWindowController.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

using namespace mirvo;

namespace {

class NewBudgetAssistantTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        checking = account(QStringLiteral("Checking"));
        category(QStringLiteral("Food"))->setDebit(true);
        category(QStringLiteral("Salary"));
        book(checking, QDateTime(QDate(2025, 4, 2), QTime(9, 0), package->packageCalendar().timeZone()), "100");
        ASSERT_TRUE(package->save(nullptr));
        window.resize(700, 520);
        window.show();
    }

    template<typename T>
    T *shown(const char *name) const
    {
        for (T *candidate : assistant->findChildren<T *>(QString::fromLatin1(name)))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    void setCell(const QString &account, const char *amount)
    {
        auto *table = shown<QTableWidget>("tableView");
        ASSERT_NE(table, nullptr);
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == account)
                table->item(row, 1)->setText(QString::fromLatin1(amount));
    }
    QComboBox *periodOf(const QString &account) const
    {
        auto *table = shown<QTableWidget>("tableView");
        for (int row = 0; table && row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == account)
                return qobject_cast<QComboBox *>(table->cellWidget(row, 2));
        return nullptr;
    }
    QString amountOf(const QString &account) const
    {
        auto *table = shown<QTableWidget>("tableView");
        for (int row = 0; table && row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == account)
                return table->item(row, 1)->text();
        return QStringLiteral("<no row>");
    }
    void clickNext()
    {
        QPushButton *next = shown<QPushButton>("nextButton");
        ASSERT_NE(next, nullptr);
        next->click();
    }

    QVTPrimaryAccount *checking = nullptr;
    QWidget window;
    QPointer<QVTAssistantWindowController> assistant;
};

TEST_F(NewBudgetAssistantTest, TheStepsMakeTheBudgetAndDoneSelectsIt)
{
    QVTBudget *selected = nullptr;
    assistant = qvtMakeNewBudget(&window, *package, [&selected](QVTBudget *budget) { selected = budget; },
                                 [this] { return QDateTime(QDate(2025, 5, 17), QTime(12, 0), package->packageCalendar().timeZone()); });
    ASSERT_NE(assistant, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(shown<QPushButton>("nextButton") != nullptr, 10000);
    EXPECT_FALSE(shown<QPushButton>("nextButton")->isEnabled());
    shown<QLineEdit>("budgetName")->setText(QStringLiteral("Home"));
    EXPECT_TRUE(shown<QPushButton>("nextButton")->isEnabled());
    clickNext();
    clickNext();
    setCell(QStringLiteral("Salary"), "1000");
    EXPECT_TRUE(shown<QLabel>("totalDescription")->text().startsWith(QStringLiteral("Total income every month ")));
    clickNext();
    setCell(QStringLiteral("Food"), "300");
    clickNext();
    // The cash of the checking account at the start goes to Food.
    auto *cash = shown<QTableWidget>("tableView");
    ASSERT_NE(cash, nullptr);
    ASSERT_EQ(cash->rowCount(), 1);
    EXPECT_EQ(cash->item(0, 2)->text(), usd->currencyFormatter().stringFromNumber(D("100")));
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    assistant->grab().save(QStringLiteral(MIRVO_SCREENSHOT_DIR "/new-budget-assistant.png"));
    clickNext();

    QTRY_VERIFY_WITH_TIMEOUT(shown<QPushButton>("doneButton") != nullptr, 10000);
    EXPECT_EQ(shown<QPushButton>("cancelButton"), nullptr);
    assistant->cancel();
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_EQ(selected, nullptr);
    shown<QPushButton>("doneButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(selected != nullptr, 10000);
    EXPECT_EQ(selected->name(), QStringLiteral("Home"));
    QStringList envelopes;
    for (const QVTBudgetItem *item : selected->currentSnapShot()->orderedBudgetItems())
        envelopes.append(QStringLiteral("%1 %2").arg(item->account()->name(), item->openingBalance().toString()));
    EXPECT_EQ(envelopes, (QStringList{"Food -100", "Salary 0"}));
    EXPECT_FALSE(context->hasChanges());
}

// The amounts proposed are the year before the start, averaged per budget
// period, and the steps say so; the expense step lists what its rules give:
// an income category budgeted in the income step is gone, one left without
// an amount is there on purpose. The start is the period holding today.
TEST_F(NewBudgetAssistantTest, TheProposalsAreTheYearBeforeTheStartAndTheExpenseStepListsWhatIsLeft)
{
    const QTimeZone zone = package->packageCalendar().timeZone();
    const auto on = [zone](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(9, 0), zone); };
    QVTCategory *groceries = category(QStringLiteral("Groceries"));
    groceries->setDebit(true);
    QVTCategory *salary = package->accountForFullyQualifiedDisplayName(QStringLiteral("Salary")) ?
        dynamic_cast<QVTCategory *>(package->accountForFullyQualifiedDisplayName(QStringLiteral("Salary"))) : nullptr;
    ASSERT_NE(salary, nullptr);
    category(QStringLiteral("Dividend Income"));
    // The budget starts on 1 May 2025: only 1 May 2024 to 30 April 2025 counts.
    book(checking, on(2024, 4, 30), "-500", groceries);   // a day too early
    book(checking, on(2024, 5, 1), "-600", groceries);    // the first day
    book(checking, on(2025, 4, 30), "-600", groceries);   // the last day
    book(checking, on(2025, 5, 1), "-999", groceries);    // the start itself
    book(checking, on(2024, 6, 15), "30000", salary);     // a year's pay at once
    ASSERT_TRUE(package->save(nullptr));
    const QVTFNumberFormatter &dollars = usd->currencyFormatter();
    assistant = qvtMakeNewBudget(&window, *package, {}, [on] { return on(2025, 5, 17); });
    QTRY_VERIFY_WITH_TIMEOUT(shown<QPushButton>("nextButton") != nullptr, 10000);
    shown<QLineEdit>("budgetName")->setText(QStringLiteral("Home"));
    auto *currency = shown<QComboBox>("currency");
    currency->setCurrentIndex(currency->findData(QStringLiteral("USD")));

    mirvo::DateFormatter medium(mirvo::Locale::current());
    medium.setDateStyle(mirvo::DateFormatter::Style::Medium);
    medium.setTimeStyle(mirvo::DateFormatter::Style::None);
    medium.setTimeZone(zone);
    const auto day = [&](int y, int m, int d) { return medium.format(QDateTime(QDate(y, m, d), QTime(12, 0), zone)); };
    // Step 1 says when the budget starts; a yearly budget starts with the year.
    auto *start = shown<QLabel>("startDescription");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), QStringLiteral("The budget starts on %1, the start of the month that holds today.").arg(day(2025, 5, 1)));
    auto *period = shown<QComboBox>("budgetPeriod");
    period->setCurrentIndex(period->findData(qint64(QVTFCalendarIntervalYear)));
    EXPECT_TRUE(start->text().startsWith(QStringLiteral("The budget starts on %1,").arg(day(2025, 1, 1))))
        << start->text().toStdString();
    period->setCurrentIndex(period->findData(qint64(QVTFCalendarIntervalMonth)));
    clickNext();
    clickNext();

    // Step 3: the salary of the year before, per month; nothing for dividends.
    auto *estimate = shown<QLabel>("estimateDescription");
    ASSERT_NE(estimate, nullptr);
    EXPECT_EQ(estimate->text(), QStringLiteral("The amounts proposed are what each category took per month on average from %1 to %2, "
                                               "the year before the budget starts.")
                                    .arg(day(2024, 5, 1), day(2025, 4, 30)));
    EXPECT_EQ(amountOf(QStringLiteral("Salary")), dollars.stringFromNumber(D("2500")));
    EXPECT_EQ(amountOf(QStringLiteral("Dividend Income")), QString());
    clickNext();

    // Step 4: groceries at 1,200.00 over twelve months; Salary, budgeted as
    // income, is not offered again; Dividend Income, left without an
    // amount, is, should it be spent from.
    ASSERT_NE(shown<QLabel>("estimateDescription"), nullptr);
    EXPECT_FALSE(shown<QLabel>("estimateDescription")->text().isEmpty());
    EXPECT_EQ(amountOf(QStringLiteral("Groceries")), dollars.stringFromNumber(D("100")));
    EXPECT_EQ(amountOf(QStringLiteral("Salary")), QStringLiteral("<no row>"));
    EXPECT_EQ(amountOf(QStringLiteral("Dividend Income")), QString());
    assistant->grab().save(QStringLiteral(MIRVO_SCREENSHOT_DIR "/new-budget-expenses.png"));
}

TEST_F(NewBudgetAssistantTest, EachPlanningRowChoosesItsPeriod)
{
    QVTBudget *selected = nullptr;
    assistant = qvtMakeNewBudget(&window, *package, [&selected](QVTBudget *budget) { selected = budget; },
                                 [this] { return QDateTime(QDate(2025, 5, 17), QTime(12, 0), package->packageCalendar().timeZone()); });
    QTRY_VERIFY_WITH_TIMEOUT(shown<QPushButton>("nextButton") != nullptr, 10000);
    shown<QLineEdit>("budgetName")->setText(QStringLiteral("Home"));
    clickNext();
    clickNext();

    QComboBox *salary = periodOf(QStringLiteral("Salary"));
    ASSERT_NE(salary, nullptr);
    EXPECT_EQ(salary->currentData().toLongLong(), -1);
    // An amount takes the budget's period, shown in the row's choice.
    setCell(QStringLiteral("Salary"), "1000");
    EXPECT_EQ(salary->currentData().toLongLong(), qint64(QVTFCalendarIntervalMonth));
    salary->setCurrentIndex(salary->findData(qint64(QVTFCalendarIntervalWeek)));
    EXPECT_TRUE(shown<QLabel>("totalDescription")->text().contains(QStringLiteral("333.33")))
        << shown<QLabel>("totalDescription")->text().toStdString();
    // "None" drops the amount and the total with it.
    salary->setCurrentIndex(salary->findData(qint64(-1)));
    EXPECT_EQ(amountOf(QStringLiteral("Salary")), QString());
    EXPECT_FALSE(shown<QLabel>("totalDescription")->text().contains(QStringLiteral("333.33")));
    clickNext();

    setCell(QStringLiteral("Food"), "150");
    QComboBox *food = periodOf(QStringLiteral("Food"));
    ASSERT_NE(food, nullptr);
    food->setCurrentIndex(food->findData(qint64(QVTFCalendarIntervalTwoWeeks)));
    clickNext();
    clickNext();
    QTRY_VERIFY_WITH_TIMEOUT(shown<QPushButton>("doneButton") != nullptr, 10000);
    shown<QPushButton>("doneButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(selected != nullptr, 10000);
    QStringList envelopes;
    for (const QVTBudgetItem *item : selected->currentSnapShot()->orderedBudgetItems())
        envelopes.append(QStringLiteral("%1 %2 every %3 of period %4")
                             .arg(item->account()->name(), item->paymentAmount().toString())
                             .arg(item->itemFrequency())
                             .arg(int(item->itemPeriod())));
    // Salary was left unplanned; two weeks are stored as week x 2.
    EXPECT_EQ(envelopes, (QStringList{"Food 150 every 2 of period 0"}));
}

TEST_F(NewBudgetAssistantTest, TheTablesShowAndReadAmountsInTheBudgetCurrency)
{
    QVTPrimaryAccount *euros = account(QStringLiteral("Euro Savings"), 0, eur);
    book(euros, QDateTime(QDate(2025, 4, 3), QTime(9, 0), package->packageCalendar().timeZone()), "2345.6");
    ASSERT_TRUE(package->save(nullptr));
    const QVTFNumberFormatter &dollars = usd->currencyFormatter();
    assistant = qvtMakeNewBudget(&window, *package, {},
                                 [this] { return QDateTime(QDate(2025, 5, 17), QTime(12, 0), package->packageCalendar().timeZone()); });
    QTRY_VERIFY_WITH_TIMEOUT(shown<QPushButton>("nextButton") != nullptr, 10000);
    shown<QLineEdit>("budgetName")->setText(QStringLiteral("Home"));
    auto *currency = shown<QComboBox>("currency");
    currency->setCurrentIndex(currency->findData(QStringLiteral("USD")));
    clickNext();

    // Step 2: every account with its balance in its own currency.
    auto *accounts = shown<QTableWidget>("sourceAccounts");
    ASSERT_NE(accounts, nullptr);
    QMap<QString, QString> balances;
    for (int row = 0; row < accounts->rowCount(); ++row) {
        EXPECT_EQ(accounts->item(row, 0)->checkState(), Qt::Checked);
        balances.insert(accounts->item(row, 0)->text(), accounts->item(row, 1)->text());
    }
    EXPECT_EQ(balances.value(QStringLiteral("Checking")), dollars.stringFromNumber(D("100")));
    EXPECT_EQ(balances.value(QStringLiteral("Euro Savings")), eur->currencyFormatter().stringFromNumber(D("2345.60")));
    // Unticked, the euro account brings no cash to the envelopes.
    for (int row = 0; row < accounts->rowCount(); ++row)
        if (accounts->item(row, 0)->text() == QStringLiteral("Euro Savings"))
            accounts->item(row, 0)->setCheckState(Qt::Unchecked);
    clickNext();

    // Step 3: a grouped amount is read; a weekly row shows its monthly share.
    setCell(QStringLiteral("Salary"), "1,000.00");
    EXPECT_EQ(amountOf(QStringLiteral("Salary")), dollars.stringFromNumber(D("1000")));
    QComboBox *salary = periodOf(QStringLiteral("Salary"));
    ASSERT_NE(salary, nullptr);
    salary->setCurrentIndex(salary->findData(qint64(QVTFCalendarIntervalWeek)));
    auto *table = shown<QTableWidget>("tableView");
    ASSERT_EQ(table->columnCount(), 4);
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("Per month"));
    // 52 weeks of 1,000.00 over 12 months.
    EXPECT_EQ(table->item(0, 3)->text(), dollars.stringFromNumber(D("4333.33")));
    EXPECT_TRUE(shown<QLabel>("totalDescription")->text().endsWith(dollars.stringFromNumber(D("4333.33"))))
        << shown<QLabel>("totalDescription")->text().toStdString();
    clickNext();

    // Step 4: text that is no amount is refused with a sentence and changes nothing.
    setCell(QStringLiteral("Food"), "2,500.00");
    EXPECT_EQ(amountOf(QStringLiteral("Food")), dollars.stringFromNumber(D("2500")));
    setCell(QStringLiteral("Food"), "lots");
    EXPECT_EQ(amountOf(QStringLiteral("Food")), dollars.stringFromNumber(D("2500")));
    auto *unread = shown<QLabel>("amountError");
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(unread->text(), QString::fromUtf8("“lots” is not an amount."));
    setCell(QStringLiteral("Food"), "300");
    EXPECT_EQ(shown<QLabel>("amountError"), nullptr);
    clickNext();

    // Step 5: the row's amount beside its starting cash, both in dollars.
    auto *cash = shown<QTableWidget>("tableView");
    ASSERT_NE(cash, nullptr);
    ASSERT_EQ(cash->rowCount(), 1);
    EXPECT_EQ(cash->item(0, 1)->text(), dollars.stringFromNumber(D("300")));
    EXPECT_EQ(cash->item(0, 2)->text(), dollars.stringFromNumber(D("100")));
    // Typed starting cash is read in the same format.
    cash->item(0, 2)->setText(QStringLiteral("$75.50"));
    EXPECT_EQ(cash->item(0, 2)->text(), dollars.stringFromNumber(D("75.5")));
}

} // namespace
