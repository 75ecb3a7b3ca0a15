// The budget view as a person removes and edits envelopes in it: what "−",
// the Delete key and Edit > Delete take is what the tab in view shows
// selected, whatever was added, edited, saved or clicked on the other tab
// before; the question names it, and the document read back lacks exactly
// it. Return opens an envelope's editor, and the envelope grids are reached
// and walked with Tab and the arrows.

#include "WalkHarness.h"

#include "QVTBudgetItemEditorWindowController.h"
#include "QVTBudgetViewController.h"

#include "budgets/QVTBudgetItemController.h"
#include "collection/QVTMCollectionView.h"
#include "popup/QVTMPopupWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace walk;
using Grid = QVTBudgetViewSession::Grid;

// Named apart: the walk's files are built as one unit.
namespace walkbudget {

constexpr auto kBudgetName = "Household Plan";
constexpr int kLists = 0;
constexpr int kEnvelopes = 1;

// A monthly budget of this month: four expense envelopes and two of income,
// made in the document by the probe before the window opens it.
QJsonObject makeBudget(const QString &package)
{
    return makeMonthlyBudget(package, QString::fromLatin1(kBudgetName),
                             {{"Groceries", true, "400"}, {"Dining", true, "100"}, {"Medical", true, "50"},
                              {"Clothing", true, "60"}, {"Salary", false, "3000"}, {"Interest", false, "10"}});
}

// The envelopes the saved document holds, by category, as the probe reads them.
QStringList envelopesOf(const QString &package)
{
    const QJsonObject period = budgetPeriodNow(package, QString::fromLatin1(kBudgetName));
    QStringList envelopes;
    for (const char *list : {"income", "expense"})
        for (const QJsonValue &each : period.value(QLatin1String(list)).toArray())
            envelopes.append(each.toObject().value(QStringLiteral("account")).toString());
    envelopes.sort();
    return envelopes;
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

QStringList without(const QStringList &all, const QStringList &gone)
{
    QStringList left;
    for (const QString &name : all)
        if (!gone.contains(name))
            left.append(name);
    return sorted(left);
}

QMessageBox *shownMessageBox()
{
    for (QWidget *window : visibleWindows())
        if (auto *box = qobject_cast<QMessageBox *>(window))
            return box;
    for (QWidget *window : QApplication::topLevelWidgets())
        for (auto *box : window->findChildren<QMessageBox *>())
            if (box->isVisible())
                return box;
    return nullptr;
}

// The budget of a fresh copy of the known state, open in the window.
class BudgetWalk
{
public:
    explicit BudgetWalk(const QString &road) : walk(road) { }

    void open()
    {
        const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
        package = documents.filePath(QStringLiteral("Budget.mirvo"));
        ASSERT_TRUE(copyPackage(knownStatePackage(), package));
        const QJsonObject made = makeBudget(package);
        ASSERT_TRUE(made.value(QStringLiteral("ok")).toBool()) << QJsonDocument(made).toJson().toStdString();
        before = walkbudget::envelopesOf(package);
        ASSERT_EQ(before, (QStringList{"Clothing", "Dining", "Groceries", "Interest", "Medical", "Salary"}));
        walk.start({package});
        window = walk.waitForDocumentWindow(QStringLiteral("Budget"));
        ASSERT_TRUE(window);
        window->activateWindow();
        ASSERT_TRUE(Walk::clickSourceListRow(window, QString::fromLatin1(kBudgetName)));
        QWidget *shown = nullptr;
        // The view computes every envelope's figures first: slow on a busy machine.
        ASSERT_TRUE(waitFor([&] { return (shown = shownChild(window, QStringLiteral("QVTBudgetView"))) != nullptr; }, 60000));
        view = qobject_cast<QVTBudgetViewController *>(shown);
        ASSERT_TRUE(view);
        const QList<QToolButton *> buttons = view->control(QStringLiteral("addRemoveItemsControl"))->findChildren<QToolButton *>();
        ASSERT_EQ(buttons.size(), 2);
        add = buttons.at(0);
        remove = buttons.at(1);
    }

    void showTab(int tab)
    {
        QTabBar *bar = view->tabView()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_TRUE(waitFor([&] { return view->tabView()->currentIndex() == tab && view->tabView()->currentWidget()->isVisible(); }));
        pause(50);
    }

    int row(Grid grid, const QString &name) const
    {
        const QTableWidget *table = view->tableView(grid);
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0) && table->item(r, 0)->text() == name)
                return r;
        return -1;
    }
    // A click on the envelope's row of the list, as a person makes it.
    void clickRow(Grid grid, const QString &name, Qt::KeyboardModifiers modifiers = {}, bool twice = false)
    {
        QTableWidget *table = view->tableView(grid);
        const int at = row(grid, name);
        ASSERT_GE(at, 0) << "no row " << name.toStdString();
        const QPoint point = table->visualItemRect(table->item(at, 0)).center();
        // A double click is a click and a second press that the system marks double.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, point);
        if (twice)
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, modifiers, point);
        pause(30);
    }

    // The grid index showing the envelope: its items stand for envelopes.
    qint64 gridIndex(Grid grid, const QString &name) const
    {
        const QVariantList content = view->itemsView(grid)->content();
        for (QVTBudgetItemController *envelope : view->session().arrangedObjects(grid))
            if (envelope->accountDisplayName() == name)
                return content.indexOf(QVTBudgetViewSession::identity(envelope));
        return -1;
    }
    void clickEnvelope(Grid grid, const QString &name, Qt::KeyboardModifiers modifiers = {})
    {
        QVTMCollectionView *grid_ = view->itemsView(grid);
        const qint64 at = gridIndex(grid, name);
        ASSERT_GE(at, 0) << "no envelope " << name.toStdString();
        QTest::mouseClick(grid_, Qt::LeftButton, modifiers, grid_->qvtmFrameForItemAtIndex(at).center().toPoint());
        pause(30);
    }

    // What a person sees chosen on the tab in view, by name.
    QStringList shownSelected() const
    {
        QStringList names;
        const int tab = view->tabView()->currentIndex();
        for (const Grid grid : {Grid::Income, Grid::Expense}) {
            if (tab == kLists) {
                const QTableWidget *table = view->tableView(grid);
                for (const QModelIndex &index : table->selectionModel()->selectedRows())
                    names.append(table->item(index.row(), 0)->text());
            } else if (tab == kEnvelopes) {
                for (QVTBudgetItemController *envelope : view->session().arrangedObjects(grid)) {
                    const qint64 at = gridIndex(grid, envelope->accountDisplayName());
                    if (view->itemsView(grid)->selectionIndexes().count(at))
                        names.append(envelope->accountDisplayName());
                }
            }
        }
        return sorted(names);
    }

    // The command given (a click on "−", a key, a menu); the question that
    // shows, or none.
    QMessageBox *ask(const std::function<void()> &command)
    {
        command();
        QMessageBox *question = nullptr;
        waitFor([&] { return (question = shownMessageBox()) != nullptr; }, 1500);
        return question;
    }
    void answer(QMessageBox *question, const QString &button)
    {
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *each : question->buttons())
            if (each->text() == button)
                chosen = each;
        ASSERT_TRUE(chosen) << "no button " << button.toStdString();
        QTest::mouseClick(chosen, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return shownMessageBox() == nullptr; }));
    }

    // The envelopes shown selected are `expected`; the command asks about
    // exactly them, and once Delete is clicked the document read back has
    // lost exactly them.
    void removeExpecting(const QStringList &expected, const std::function<void()> &command, const QString &step)
    {
        const QStringList shown = shownSelected();
        EXPECT_EQ(shown, sorted(expected)) << step.toStdString() << ": the envelopes shown selected";
        const QStringList document = walkbudget::envelopesOf(package);
        QMessageBox *question = ask(command);
        ASSERT_TRUE(question) << step.toStdString() << ": the removal asks first";
        walk.shot(step + QStringLiteral("-question"), question);
        EXPECT_EQ(question->text(), QStringLiteral("Are you sure you want to delete the selected budget items?"));
        EXPECT_EQ(sorted(question->informativeText().split(QLatin1Char('\n'))), sorted(expected))
            << step.toStdString() << ": the question names the envelopes";
        answer(question, QStringLiteral("Delete"));
        const QStringList left = without(document, expected);
        EXPECT_TRUE(waitFor([&] { return walkbudget::envelopesOf(package) == left; }, 10000))
            << step.toStdString() << ": left " << walkbudget::envelopesOf(package).join(QLatin1Char(',')).toStdString() << ", not "
            << left.join(QLatin1Char(',')).toStdString();
        for (const QString &name : expected) {
            EXPECT_EQ(row(Grid::Expense, name), -1) << name.toStdString() << " left the lists";
            EXPECT_EQ(row(Grid::Income, name), -1) << name.toStdString() << " left the lists";
        }
        walk.shot(step + QStringLiteral("-removed"), window);
    }
    // Nothing shown selected: the command beeps, asks nothing, takes nothing.
    void removeNothing(const std::function<void()> &command, const QString &step)
    {
        EXPECT_TRUE(shownSelected().isEmpty()) << step.toStdString();
        const QStringList document = walkbudget::envelopesOf(package);
        QMessageBox *question = ask(command);
        EXPECT_FALSE(question) << step.toStdString() << ": nothing shown selected, nothing asked";
        if (question)
            answer(question, QStringLiteral("Cancel"));
        EXPECT_EQ(walkbudget::envelopesOf(package), document);
    }
    void clickRemove() { QTest::mouseClick(remove, Qt::LeftButton); }
    QStringList envelopesOf() const { return walkbudget::envelopesOf(package); }

    // A save of the document as a person makes one, and the view's refresh after it.
    void saveDocument()
    {
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
        pause(400);
    }

    // The open envelope editor and the envelope it edits, by the name it shows.
    QVTBudgetItemEditorWindowController *editor() const { return view->openEditor(); }
    bool editorShows(const QString &name) const
    {
        QVTBudgetItemEditorWindowController *open = editor();
        if (!open || !open->window())
            return false;
        for (const QLabel *label : open->window()->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == name)
                return true;
        return false;
    }
    void closeEditorWithEscape()
    {
        QVTBudgetItemEditorWindowController *open = editor();
        ASSERT_TRUE(open);
        QTest::keyClick(open->window()->focusWidget() ? open->window()->focusWidget() : open->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }, 5000)) << "Escape closes the editor";
    }

    Walk walk;
    QString package;
    QStringList before;
    QMainWindow *window = nullptr;
    QVTBudgetViewController *view = nullptr;
    QToolButton *add = nullptr;
    QToolButton *remove = nullptr;
};

// Chooses `text` in the pop-up as a person at the keyboard does: its first
// letters typed while it has the focus.
void chooseInPopUp(QComboBox *combo, const QString &text)
{
    ASSERT_TRUE(combo);
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(combo, text);
    ASSERT_EQ(combo->currentText(), text);
}

struct Road
{
    const char *name;
    std::function<void(BudgetWalk &)> steps;
    // The envelopes the document holds at the end.
    QStringList left;
};

// The road's name in the test's name and messages.
void PrintTo(const Road &road, std::ostream *out)
{
    *out << road.name;
}

const Road kRoads[] = {
    {"AddThenRemoveAnother",
     [](BudgetWalk &b) {
         b.showTab(kLists);
         b.clickRow(Grid::Expense, QStringLiteral("Dining"));
         QTest::mouseClick(b.add, Qt::LeftButton);
         QDialog *sheet = nullptr;
         ASSERT_TRUE(waitFor([&] { return (sheet = qobject_cast<QDialog *>(findWindow(QStringLiteral("#QVTNewBudgetItemWindow")))) != nullptr
                                              || (sheet = b.view->findChild<QDialog *>(QStringLiteral("QVTNewBudgetItemWindow"))) != nullptr; }));
         ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
         chooseInPopUp(sheet->findChild<QComboBox *>(QStringLiteral("categorySelectionPopUp")), QStringLiteral("Books"));
         QLineEdit *amount = sheet->findChild<QLineEdit *>(QStringLiteral("amountTextField"));
         amount->selectAll();
         QTest::keyClicks(amount, QStringLiteral("20"));
         b.walk.shot(QStringLiteral("new-envelope"), sheet);
         ASSERT_TRUE(clickButton(sheet, QStringLiteral("Save")));
         ASSERT_TRUE(waitFor([&] { return b.row(Grid::Expense, QStringLiteral("Books")) >= 0; }));
         ASSERT_TRUE(waitFor([&] { return b.envelopesOf().contains(QStringLiteral("Books")); }, 10000));
         b.removeExpecting({QStringLiteral("Dining")}, [&] { b.clickRemove(); }, QStringLiteral("after-add"));
     },
     {"Books", "Clothing", "Groceries", "Interest", "Medical", "Salary"}},
    {"EditThenRemove",
     [](BudgetWalk &b) {
         b.showTab(kLists);
         b.clickRow(Grid::Expense, QStringLiteral("Medical"));
         b.clickRow(Grid::Expense, QStringLiteral("Groceries"), {}, true);
         ASSERT_TRUE(waitFor([&] { return b.editorShows(QStringLiteral("Groceries")); }, 5000)) << "the double click opens its editor";
         QVTMPopupWindow *popup = b.editor()->window();
         ASSERT_TRUE(waitFor([&] { return !popup->isAnimating(); }, 5000));
         QLineEdit *amount = b.editor()->amountTextField();
         amount->selectAll();
         QTest::keyClicks(amount, QStringLiteral("450"));
         b.walk.shot(QStringLiteral("editor"), popup);
         ASSERT_TRUE(clickButton(popup, QStringLiteral("#saveButton")));
         ASSERT_TRUE(waitFor([&] { return b.editor() == nullptr; }, 5000));
         pause(300);
         // The envelope edited stays the one chosen, and it is the one asked about.
         b.removeExpecting({QStringLiteral("Groceries")}, [&] { b.clickRemove(); }, QStringLiteral("after-edit"));
     },
     {"Clothing", "Dining", "Interest", "Medical", "Salary"}},
    {"AChoiceOnTheHiddenTabNeverActs",
     [](BudgetWalk &b) {
         b.showTab(kEnvelopes);
         b.clickEnvelope(Grid::Expense, QStringLiteral("Dining"));
         b.showTab(kLists);
         b.removeNothing([&] { b.clickRemove(); }, QStringLiteral("lists"));
         b.clickRow(Grid::Expense, QStringLiteral("Medical"));
         b.removeExpecting({QStringLiteral("Medical")}, [&] { b.clickRemove(); }, QStringLiteral("lists-chosen"));
         // And the other way: chosen on the lists, removed from the envelopes.
         b.clickRow(Grid::Expense, QStringLiteral("Clothing"));
         b.showTab(kEnvelopes);
         b.clickEnvelope(Grid::Income, QStringLiteral("Interest"));
         b.removeExpecting({QStringLiteral("Interest")}, [&] { b.clickRemove(); }, QStringLiteral("envelopes-chosen"));
     },
     {"Clothing", "Dining", "Groceries", "Salary"}},
    {"TheLastRowsGoThenASaveThenRemove",
     [](BudgetWalk &b) {
         b.showTab(kLists);
         QTableWidget *expenses = b.view->tableView(Grid::Expense);
         ASSERT_EQ(expenses->rowCount(), 4);
         const QString third = expenses->item(2, 0)->text();
         const QString last = expenses->item(3, 0)->text();
         b.clickRow(Grid::Expense, third);
         b.clickRow(Grid::Expense, last, Qt::ShiftModifier);
         b.removeExpecting({third, last}, [&] { b.clickRemove(); }, QStringLiteral("last-rows"));
         b.saveDocument();
         b.removeNothing([&] { b.clickRemove(); }, QStringLiteral("after-save"));
         // The grid too: its last envelope, a save, and nothing read past the end.
         b.showTab(kEnvelopes);
         const QList<QVTBudgetItemController *> shown = b.view->session().arrangedObjects(Grid::Expense);
         ASSERT_EQ(shown.size(), 2);
         b.clickEnvelope(Grid::Expense, shown.last()->accountDisplayName());
         b.removeExpecting({shown.last()->accountDisplayName()}, [&] { b.clickRemove(); }, QStringLiteral("last-envelope"));
         b.saveDocument();
         b.removeNothing([&] { b.clickRemove(); }, QStringLiteral("grid-after-save"));
         b.clickEnvelope(Grid::Expense, b.view->session().arrangedObjects(Grid::Expense).first()->accountDisplayName());
         b.removeExpecting({b.view->session().arrangedObjects(Grid::Expense).first()->accountDisplayName()},
                           [&] { b.clickRemove(); }, QStringLiteral("first-envelope"));
     },
     {"Interest", "Salary"}},
    {"TheDeleteKeyAndEditDelete",
     [](BudgetWalk &b) {
         b.showTab(kLists);
         b.clickRow(Grid::Expense, QStringLiteral("Dining"));
         b.removeExpecting({QStringLiteral("Dining")}, [&] { pressKey(Qt::Key_Delete); }, QStringLiteral("delete-key-list"));
         b.showTab(kEnvelopes);
         b.clickEnvelope(Grid::Expense, QStringLiteral("Clothing"));
         b.removeExpecting({QStringLiteral("Clothing")}, [&] { pressKey(Qt::Key_Delete); }, QStringLiteral("delete-key-grid"));
         b.showTab(kLists);
         b.clickRow(Grid::Income, QStringLiteral("Interest"));
         b.removeExpecting({QStringLiteral("Interest")},
                           [&] { ASSERT_TRUE(Walk::chooseMenuItem(b.window, QStringLiteral("Edit/Delete"))); },
                           QStringLiteral("edit-delete"));
     },
     {"Groceries", "Medical", "Salary"}},
    {"OneListAtATimeAndSeveralInIt",
     [](BudgetWalk &b) {
         b.showTab(kLists);
         b.clickRow(Grid::Income, QStringLiteral("Salary"));
         b.clickRow(Grid::Expense, QStringLiteral("Groceries"));
         b.clickRow(Grid::Expense, QStringLiteral("Clothing"), Qt::ControlModifier);
         b.removeExpecting({QStringLiteral("Groceries"), QStringLiteral("Clothing")}, [&] { b.clickRemove(); },
                           QStringLiteral("several"));
         // A cancelled question takes nothing, and the choice stays.
         b.clickRow(Grid::Expense, QStringLiteral("Dining"));
         const QStringList document = b.envelopesOf();
         QMessageBox *question = b.ask([&] { b.clickRemove(); });
         ASSERT_TRUE(question);
         b.answer(question, QStringLiteral("Cancel"));
         EXPECT_EQ(b.envelopesOf(), document);
         EXPECT_EQ(b.shownSelected(), QStringList{QStringLiteral("Dining")});
     },
     {"Dining", "Interest", "Medical", "Salary"}},
};

} // namespace walkbudget

class WalkBudgetRemoveTest : public ::testing::TestWithParam<walkbudget::Road>
{
};

TEST_P(WalkBudgetRemoveTest, RemovesWhatTheTabInViewShowsSelected)
{
    const walkbudget::Road &road = GetParam();
    walkbudget::BudgetWalk budget(QStringLiteral("budget-%1").arg(QString::fromLatin1(road.name)));
    budget.open();
    ASSERT_FALSE(HasFatalFailure());
    road.steps(budget);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(budget.envelopesOf(), walkbudget::sorted(road.left));
}

INSTANTIATE_TEST_SUITE_P(Roads, WalkBudgetRemoveTest, ::testing::ValuesIn(walkbudget::kRoads),
                         [](const ::testing::TestParamInfo<walkbudget::Road> &info) { return std::string(info.param.name); });

// On the lists Return opens the editor of the envelope chosen, as a double
// click does, and the arrows choose another; the envelope grids are reached
// with Tab, walked with the arrows, and answer Return and Delete too.
TEST(WalkBudgetKeysTest, ReturnOpensTheEditorAndTheEnvelopesAreReachedByKeys)
{
    walkbudget::BudgetWalk b(QStringLiteral("budget-keys"));
    b.open();
    ASSERT_FALSE(HasFatalFailure());
    b.showTab(walkbudget::kLists);
    QTableWidget *expenses = b.view->tableView(Grid::Expense);
    b.clickRow(Grid::Expense, expenses->item(0, 0)->text());
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return b.editorShows(expenses->item(0, 0)->text()); }, 5000)) << "Return opens the first envelope's editor";
    b.walk.shot(QStringLiteral("return-editor"), b.editor()->window());
    b.closeEditorWithEscape();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == expenses; }, 3000)) << describeWidget(QApplication::focusWidget());
    pressKey(Qt::Key_Down);
    const QString second = expenses->item(1, 0)->text();
    EXPECT_EQ(b.shownSelected(), QStringList{second});
    pressKey(Qt::Key_Enter);
    ASSERT_TRUE(waitFor([&] { return b.editorShows(second); }, 5000)) << "Enter opens the editor of the row the arrow chose";
    b.closeEditorWithEscape();

    // The envelopes: Tab reaches the grids, the arrows choose in them.
    b.showTab(walkbudget::kEnvelopes);
    QVTMCollectionView *income = b.view->itemsView(Grid::Income);
    QVTMCollectionView *expense = b.view->itemsView(Grid::Expense);
    for (int i = 0; i < 40 && QApplication::focusWidget() != income; ++i)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), income) << "Tab reaches the income envelopes: " << describeWidget(QApplication::focusWidget());
    pressKey(Qt::Key_Right);
    const QList<QVTBudgetItemController *> incomes = b.view->session().arrangedObjects(Grid::Income);
    EXPECT_EQ(b.shownSelected(), QStringList{incomes.first()->accountDisplayName()});
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), expense) << "Tab goes on to the expense envelopes: " << describeWidget(QApplication::focusWidget());
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Left);
    const QList<QVTBudgetItemController *> spending = b.view->session().arrangedObjects(Grid::Expense);
    const QString chosen = spending.at(1)->accountDisplayName();
    EXPECT_EQ(b.shownSelected(), QStringList{chosen}) << "one grid holds the choice, moved by the arrows";
    b.walk.shot(QStringLiteral("grid-keys"), b.window);
    pressKey(Qt::Key_End);
    EXPECT_EQ(b.shownSelected(), QStringList{spending.last()->accountDisplayName()});
    pressKey(Qt::Key_Home);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(b.shownSelected(), QStringList{chosen});
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return b.editorShows(chosen); }, 5000)) << "Return opens the chosen envelope's editor";
    b.closeEditorWithEscape();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == expense; }, 3000)) << describeWidget(QApplication::focusWidget());
    b.removeExpecting({chosen}, [&] { pressKey(Qt::Key_Delete); }, QStringLiteral("grid-delete-key"));
    EXPECT_EQ(b.envelopesOf(), walkbudget::without(b.before, {chosen}));
}
