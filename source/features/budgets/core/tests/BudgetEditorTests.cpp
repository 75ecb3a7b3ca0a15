// The budget editor, the envelope editor and the new envelope sheet without
// their windows, on a real saved document: what they offer, what they
// refuse, and that only Save reaches the document.
#include "LedgerTestSupport.h"

#include "QVTBudgetEditorSession.h"
#include "QVTBudgetItemEditorSession.h"
#include "QVTNewBudgetItemSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetModelErrors.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTPrimaryAccount.h"
#include "store/UndoManager.h"

#include <QCoreApplication>

using namespace mirvo;

namespace {

// Drives three editing sessions against one saved monthly budget that holds a Food envelope of
// 200, with the clock fixed at noon on 15 May 2025. The budget editor works on the budget itself,
// while the two envelope sessions reach it through the shared controller. Edits stay in the
// session until save() succeeds, so the tests compare the stored budget before and after that
// call. SetUp saves the document first, which lets a later check for pending changes speak only of
// what the test did.
class BudgetEditorTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Stops here if the base set-up failed, since its fatal assertion ends only its own
        // function.
        ASSERT_FALSE(HasFatalFailure());
        checking = account(QStringLiteral("Checking"));
        visa = account(QStringLiteral("Visa"), 2);
        savings = account(QStringLiteral("Savings"), 1);
        food = category(QStringLiteral("Food"));
        // The debit flag marks Food and Fuel as expense categories; Salary stays without it. A new
        // envelope for Fuel takes its kind from this.
        food->setDebit(true);
        fuel = category(QStringLiteral("Fuel"));
        fuel->setDebit(true);
        salary = category(QStringLiteral("Salary"));
        Error error;
        budget = QVTAccountsPackageBudget::budgetFeaturePackage(*package)
                     ->insertNewBudgetWithName(QStringLiteral("Home"), usd, QVTFCalendarIntervalMonth, at(2025, 1, 1), &error);
        ASSERT_NE(budget, nullptr);
        // Passing true asks for the envelope to be made, as the new budget has none for Food.
        groceries = budget->currentSnapShot()->budgetItemForAccount(food, true);
        groceries->setPaymentAmount(D("200"));
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        controller.setBudget(budget);
        // May lies in the second quarter, which decides the month names expected in the due menu.
        controller.setClock([this] { return at(2025, 5, 15, 12); });
    }

    QDateTime at(int year, int month, int day, int hour = 0) const
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), package->packageCalendar().timeZone());
    }
    // Joins title and tag as "May=1", so one comparison covers the order, the texts and the values
    // behind them.
    static QStringList titles(const QList<QVTBudgetDueItem> &items)
    {
        QStringList list;
        for (const QVTBudgetDueItem &item : items)
            list.append(QStringLiteral("%1=%2").arg(item.title).arg(item.tag));
        return list;
    }

    QVTPrimaryAccount *checking = nullptr, *visa = nullptr, *savings = nullptr;
    QVTCategory *food = nullptr, *fuel = nullptr, *salary = nullptr;
    QVTBudget *budget = nullptr;
    QVTBudgetItem *groceries = nullptr;
    QVTBudgetController controller;
};

TEST_F(BudgetEditorTest, TheBudgetEditorTicksTheSourcesAndRefusesAnAccountInUse)
{
    // Gives Visa an expense envelope before the editor opens, which sets up the conflict: an
    // account cannot be both a source and a budgeted expense.
    budget->currentSnapShot()->budgetItemForAccount(visa, true)->setExpense(true);
    QVTBudgetEditorSession editor(*budget);
    QStringList shown;
    // Prints the tick as a number, 1 for ticked. The nodes come sorted by name, so Savings stands
    // before Visa although it was created later, and the indexes below follow that order.
    for (const auto &node : editor.sourceAccountNodes())
        shown.append(QStringLiteral("%1:%2").arg(node.account->name()).arg(node.selected));
    // No stored source accounts stands for all of them.
    EXPECT_EQ(shown, (QStringList{"Checking:1", "Savings:1", "Visa:1"}));

    editor.setName(QStringLiteral("Household"));
    Error error;
    EXPECT_FALSE(editor.save(&error));
    EXPECT_EQ(error.domain(), QString::fromLatin1(kQVTBudgetModelErrorsDomain));
    EXPECT_EQ(error.code(), 5);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Account In Use"));
    EXPECT_EQ(error.localizedRecoverySuggestion(),
              QStringLiteral("The account, \"Visa\" is already budgeted as an expense. Remove it from the budget to add it as a "
                             "source account."));
    // The refusal also unticks the offending account in the editor, at index 2.
    EXPECT_EQ(editor.sourceAccountNodes().at(2).selected, 0);
    // A refused save changes nothing: the new name, valid by itself, is not stored either.
    EXPECT_EQ(budget->name(), QStringLiteral("Home"));
    EXPECT_TRUE(budget->currentSnapShot()->budgetAccounts().isEmpty());

    // Unticking every account checks every one: Visa still refuses.
    for (qsizetype node = 0; node < 3; ++node)
        editor.setSelected(node, false);
    EXPECT_FALSE(editor.save(&error));

    // Ticks Checking and Savings only, which leaves Visa out and lets the save through.
    editor.setSelected(0, true);
    editor.setSelected(1, true);
    ASSERT_TRUE(editor.save(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(budget->name(), QStringLiteral("Household"));
    // An explicit list is stored now, where an empty one had stood for every account.
    EXPECT_EQ(budget->currentSnapShot()->sourceAccounts(), (QList<QVTPrimaryAccount *>{checking, savings}));
    // The editor's save goes all the way to the document and leaves no pending changes.
    EXPECT_FALSE(context->hasChanges());

    editor.setName(QStringLiteral("  "));
    EXPECT_FALSE(editor.save(&error));
    // A blank name is refused with code 1, and the name saved before stays.
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(budget->name(), QStringLiteral("Household"));
}

TEST_F(BudgetEditorTest, TheEnvelopeEditorWorksOnACopyUntilSave)
{
    // The set-up's own undo group ends with its event-loop pass.
    QCoreApplication::processEvents();
    QVTBudgetItemController *envelope = controller.controllerForBudgetItem(groceries);
    ASSERT_NE(envelope, nullptr);
    QVTBudgetItemEditorSession editor(*envelope);
    ASSERT_NE(editor.scratchPadBudgetItemController(), nullptr);
    // For a monthly envelope the menu offers the divisors of 12, and there is no due month to
    // pick.
    EXPECT_EQ(titles(editor.popUps().frequencyItems),
              (QStringList{"1=1", "2=2", "3=3", "4=4", "6=6", "12=12"}));
    EXPECT_FALSE(editor.popUps().dueEnabled);
    // Counts how often the session asks its window to fill the menus again.
    int refills = 0;
    editor.setPopUpsChangedHandler([&refills] { ++refills; });

    Error error;
    // A new period changes what the menus contain, so the handler runs once. With the clock in May
    // the quarter's months are April to June, tagged 0 to 2.
    ASSERT_TRUE(editor.setItemPeriod(QVTFCalendarIntervalQuarter, &error));
    EXPECT_EQ(refills, 1);
    EXPECT_TRUE(editor.popUps().dueEnabled);
    EXPECT_EQ(titles(editor.popUps().dueItems), (QStringList{"April=0", "May=1", "June=2"}));
    // Picking a due month only moves the selection inside the same menu, so the count stays at 1.
    editor.setPaymentIntervalDue(2);
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(editor.popUps().selectedDue, 2);
    ASSERT_TRUE(editor.setPaymentAmount(D("90"), &error));
    // An unsupported frequency is refused with code 3; the edits made before it survive and are
    // saved below.
    EXPECT_FALSE(editor.setItemFrequency(5, &error));
    EXPECT_EQ(error.code(), 3);

    // Nothing reached the document yet.
    EXPECT_EQ(groceries->paymentAmount(), D("200"));
    EXPECT_EQ(groceries->itemPeriod(), QVTFCalendarIntervalMonth);
    EXPECT_FALSE(context->hasChanges());

    ASSERT_TRUE(editor.save(&error));
    EXPECT_EQ(groceries->paymentAmount(), D("90"));
    EXPECT_EQ(groceries->itemPeriod(), QVTFCalendarIntervalQuarter);
    // Tag 2 is the third month of the quarter, June in the menu above.
    EXPECT_EQ(groceries->storedPaymentIntervalDue(), 2);
    EXPECT_EQ(context->undoManager()->undoActionName(), QStringLiteral("Budget Item Change"));
    // One undo takes back the amount and the period together. The set-up's changes sit in an
    // earlier group, closed by the event pass at the start, so the envelope returns to 200 and not
    // further.
    context->undoManager()->undo();
    EXPECT_EQ(groceries->paymentAmount(), D("200"));
    EXPECT_EQ(groceries->itemPeriod(), QVTFCalendarIntervalMonth);
}

TEST_F(BudgetEditorTest, TheNewEnvelopeMenuOffersOnlyWhatHasNoEnvelope)
{
    // With Checking as the only source, Savings and Visa can have envelopes of their own and
    // Checking cannot.
    budget->currentSnapShot()->setSourceAccounts({checking});
    ASSERT_TRUE(package->save(nullptr));
    // Created after the save and left unsaved, so the menu must not offer it.
    category(QStringLiteral("Unsaved"));
    const auto menu = [](const QVTNewBudgetItemSession &session) {
        QStringList titles;
        for (const auto &entry : session.categoryMenu())
            titles.append(entry.kind == QVTNewBudgetItemSession::MenuEntry::Kind::Separator ? QStringLiteral("-")
                                                                                          : entry.title);
        return titles;
    };
    // The bullet sets accounts apart from categories in the menu.
    const QString bullet(QChar(0x2022));
    {
        QVTNewBudgetItemSession session(controller);
        // Food is missing because it already has an envelope.
        EXPECT_EQ(menu(session), (QStringList{"No Category", "-", "Fuel", "Salary", bullet + "Savings", bullet + "Visa", "-",
                                              "Uncategorized Income", "Uncategorized Expense"}));
    }
    // The first argument chooses the kind, false for income and true for expense; the second asks
    // for the envelope to be made.
    budget->currentSnapShot()->budgetItemForUncategorizedExpesne(false, true);
    {
        QVTNewBudgetItemSession session(controller);
        // Skips the first six entries, up to Visa, to look only at the uncategorized group.
        EXPECT_EQ(menu(session).mid(6), (QStringList{"-", "Uncategorized Expense"}));
    }
    budget->currentSnapShot()->budgetItemForUncategorizedExpesne(true, true);
    {
        QVTNewBudgetItemSession session(controller);
        // With both uncategorized envelopes in place, the separator before them goes as well.
        EXPECT_EQ(menu(session).last(), bullet + "Visa");
    }
}

TEST_F(BudgetEditorTest, ANewEnvelopeIsMadeInTheDocumentOnlyBySave)
{
    budget->currentSnapShot()->setSourceAccounts({checking});
    ASSERT_TRUE(package->save(nullptr));
    QVTNewBudgetItemSession session(controller);
    const auto entry = [&session](const QString &title) {
        for (qsizetype i = 0; i < session.categoryMenu().size(); ++i)
            if (session.categoryMenu().at(i).title == title)
                return i;
        // The cast keeps both returns of the lambda at one type, as its deduced return type
        // requires.
        return qsizetype(-1);
    };
    session.choose(entry(QString(QChar(0x2022)) + QStringLiteral("Visa")));
    // An account may be budgeted either way, while a category or an uncategorized entry fixes the
    // kind.
    EXPECT_TRUE(session.canChangeExpense());
    session.choose(entry(QStringLiteral("Fuel")));
    EXPECT_FALSE(session.canChangeExpense());
    session.choose(entry(QStringLiteral("Uncategorized Expense")));
    EXPECT_FALSE(session.canChangeExpense());
    session.choose(entry(QStringLiteral("Fuel")));
    ASSERT_NE(session.preparedBudgetItem(), nullptr);
    // Edits the prepared envelope directly. The menus follow its period, yet Fuel does not count
    // as budgeted until the save.
    session.preparedBudgetItem()->setPaymentAmount(D("60"));
    session.preparedBudgetItem()->setItemPeriod(QVTFCalendarIntervalQuarter);
    EXPECT_EQ(session.popUps().dueItems.size(), 3);
    EXPECT_FALSE(budget->currentSnapShot()->accountIsBudgeted(fuel, false));

    Error error;
    ASSERT_TRUE(session.save(&error));
    QVTBudgetItem *made = session.itemSaved();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->budgetSnapshot(), budget->currentSnapShot());
    EXPECT_EQ(made->account(), fuel);
    EXPECT_EQ(made->paymentAmount(), D("60"));
    EXPECT_EQ(made->itemPeriod(), QVTFCalendarIntervalQuarter);
    EXPECT_TRUE(made->isExpense());

    QVTNewBudgetItemSession uncategorized(controller);
    // Finds the entry by its kind rather than by its title.
    for (qsizetype i = 0; i < uncategorized.categoryMenu().size(); ++i)
        if (uncategorized.categoryMenu().at(i).kind == QVTNewBudgetItemSession::MenuEntry::Kind::UncategorizedExpense)
            uncategorized.choose(i);
    ASSERT_NE(uncategorized.preparedBudgetItem(), nullptr);
    ASSERT_TRUE(uncategorized.save(&error)) << error.localizedDescription().toStdString();
    ASSERT_NE(uncategorized.itemSaved(), nullptr);
    // An uncategorized envelope has no account; only its expense flag tells which of the two it
    // is.
    EXPECT_EQ(uncategorized.itemSaved()->account(), nullptr);
    EXPECT_TRUE(uncategorized.itemSaved()->isExpense());

    QVTNewBudgetItemSession nothing(controller);
    // Entry 0 is "No Category": saving succeeds and makes nothing, so callers must check
    // itemSaved() for null.
    nothing.choose(0);
    EXPECT_TRUE(nothing.save(&error));
    EXPECT_EQ(nothing.itemSaved(), nullptr);
}

} // namespace
