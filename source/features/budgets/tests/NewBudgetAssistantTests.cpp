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

#include "primary/QVTPrimaryAccount.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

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
    EXPECT_EQ(cash->item(0, 1)->text(), QStringLiteral("100"));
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

} // namespace
