// The budget view as a person removes and edits envelopes in it: what "−",
// the Delete key and Edit > Delete take is what the tab in view shows
// selected, whatever was added, edited, saved or clicked on the other tab
// before; the question names it, and the document read back lacks exactly
// it. Return opens an envelope's editor, and the envelope grids are reached
// and walked with Tab and the arrows. Each sheet reads all of an amount
// typed or says it is none, and cash moves by keys as by a drag; the whole
// road reads in German.

#include "WalkHarness.h"

#include "BudgetDragSupport.h"

#include "QVTBudgetCashFlowTransactionWindowController.h"
#include "QVTBudgetItemEditorWindowController.h"
#include "QVTBudgetItemMoveCashWindowController.h"
#include "QVTBudgetViewController.h"
#include "QVTNewBudgetItemWindowController.h"
#include "WalkCutTexts.h"
#include "WalkGermanReader.h"

#include "windows/QVTWindowTitleRoom.h"

#include "budgets/QVTBudgetItemController.h"
#include "collection/QVTMCollectionView.h"
#include "popup/QVTMPopupWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace walk;
using Grid = QVTBudgetViewSession::Grid;

// Named apart: the walk's files are built as one unit.
namespace walkbudget {

// The name is the key by which the budget is found again: both makers give it to the probe, the
// source-list click looks for it, and each read of the saved period asks for it. A change made
// here reaches them together.
constexpr auto kBudgetName = "Household Plan";
// Tab positions, used both to find the tab to click and to compare with the tab view's current
// index. They have to follow the order of the tabs in the view; if the tabs were swapped, the
// roads would choose envelopes on one tab and read the selection of the other.
constexpr int kLists = 0;
constexpr int kEnvelopes = 1;

// A monthly budget of this month: four expense envelopes and two of income,
// made in the document by the probe before the window opens it.
QJsonObject makeBudget(const QString &package)
{
    // The six names are written out again in `makeBudgetWithCash`, in the check `open` makes and
    // in the lists the roads leave behind. An envelope added here has to be added there too, or
    // `open` stops at its comparison before a window is shown.
    return makeMonthlyBudget(package, QString::fromLatin1(kBudgetName),
                             {{"Groceries", true, "400"}, {"Dining", true, "100"}, {"Medical", true, "50"},
                              {"Clothing", true, "60"}, {"Salary", false, "3000"}, {"Interest", false, "10"}});
}

// The same budget, Salary holding 5,000 of cash and Groceries 200.
QJsonObject makeBudgetWithCash(const QString &package)
{
    // Builds one envelope of the request. Amounts go in as text, so "400" reaches the probe as
    // written and not by way of a floating-point number; what differs between the envelopes is the
    // name, the side, the planned amount and the opening balance.
    const auto envelope = [](const char *account, bool expense, const char *payment, const char *opening) {
        return QJsonObject{{QStringLiteral("account"), QString::fromLatin1(account)},
                           {QStringLiteral("expense"), expense},
                           {QStringLiteral("paymentAmount"), QString::fromLatin1(payment)},
                           {QStringLiteral("itemPeriod"), 2},
                           {QStringLiteral("itemFrequency"), 1},
                           {QStringLiteral("paymentIntervalDue"), 0},
                           {QStringLiteral("accumulatesBalance"), false},
                           // Negative while the envelope holds cash.
                           {QStringLiteral("openingBalance"), QString::fromLatin1(opening)}};
    };
    // The budget starts on the first day of the running month: a run on the 17th starts it on the
    // 1st. The tests then read the period that is current now, whatever day they run.
    const QDate today = QDate::currentDate();
    // The reply comes back unexamined; `open` looks at its "ok" and prints the whole reply when
    // that is false. The list of cash flows is sent empty, so the move tests can count the saved
    // moves from zero.
    return askProbe({{QStringLiteral("op"), QStringLiteral("budget.create")},
                     {QStringLiteral("path"), package},
                     {QStringLiteral("name"), QString::fromLatin1(kBudgetName)},
                     {QStringLiteral("currency"), QStringLiteral("USD")},
                     {QStringLiteral("period"), 2},
                     {QStringLiteral("startDate"), QDate(today.year(), today.month(), 1).toString(Qt::ISODate)},
                     {QStringLiteral("sourceAccounts"), QJsonValue()},
                     {QStringLiteral("items"),
                      QJsonArray{envelope("Groceries", true, "400", "-200"), envelope("Dining", true, "100", "0"),
                                 envelope("Medical", true, "50", "0"), envelope("Clothing", true, "60", "0"),
                                 envelope("Salary", false, "3000", "-5000"), envelope("Interest", false, "10", "0")}},
                     {QStringLiteral("cashFlows"), QJsonArray{}}});
}

// The envelopes the saved document holds, by category, as the probe reads them.
QStringList envelopesOf(const QString &package)
{
    // Reads the package again on every call, so a caller can poll this until a change has been
    // written. Income comes before expense here, but the sort at the end drops that order, and two
    // results compare equal whenever they hold the same names.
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

// A difference by name, sorted like `envelopesOf` so that the two compare directly. Names in
// `gone` that `all` lacks are ignored. Given the document and {Dining} it yields what a removal
// should leave; given the document and the names from before, it yields what was added.
QStringList without(const QStringList &all, const QStringList &gone)
{
    QStringList left;
    for (const QString &name : all)
        if (!gone.contains(name))
            left.append(name);
    return sorted(left);
}

// Looks in two passes and returns the first box found, or null. The null matters as much as the
// box: `removeNothing` takes it as the proof that nothing was asked, and `answer` waits for it to
// know that the question is gone.
QMessageBox *shownMessageBox()
{
    for (QWidget *window : visibleWindows())
        if (auto *box = qobject_cast<QMessageBox *>(window))
            return box;
    // A box may also be held as a child of another window and be missed by the first pass, so the
    // descendants of the top-level widgets are searched too. Hidden boxes are skipped, because a
    // dismissed one can outlive its closing.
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
    // Nothing is copied or opened here. That is left to `open`, because the ASSERT macros return
    // from the function they stand in and so cannot be used in a constructor.
    explicit BudgetWalk(const QString &road) : walk(road) { }

    // `withCash`: Salary holds 5,000 of cash and Groceries 200, for moves.
    void open(bool withCash = false)
    {
        // The order is fixed: copy the package, make the budget in it, read it back, then start
        // the window on it. An ASSERT that fails leaves this function alone, so callers check
        // HasFatalFailure before they use `view` or the buttons, which would still be null.
        const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
        package = documents.filePath(QStringLiteral("Budget.mirvo"));
        ASSERT_TRUE(copyPackage(knownStatePackage(), package));
        const QJsonObject made = withCash ? makeBudgetWithCash(package) : makeBudget(package);
        ASSERT_TRUE(made.value(QStringLiteral("ok")).toBool()) << QJsonDocument(made).toJson().toStdString();
        before = walkbudget::envelopesOf(package);
        // Both makers produce these six names, so one check serves either. The list is written in
        // sorted order because `envelopesOf` returns it so, and the outer parentheses keep the
        // commas in the braces from splitting the macro's arguments.
        ASSERT_EQ(before, (QStringList{"Clothing", "Dining", "Groceries", "Interest", "Medical", "Salary"}));
        walk.start({package});
        window = walk.waitForDocumentWindow(QStringLiteral("Budget"));
        ASSERT_TRUE(window);
        // Qt reports no focus widget while none of the application's windows is active, and the
        // keyboard steps depend on that widget, so the window is made active before anything is
        // pressed.
        window->activateWindow();
        ASSERT_TRUE(Walk::clickSourceListRow(window, QString::fromLatin1(kBudgetName)));
        // The wait assigns the pointer inside its condition, so the widget that ended the wait is
        // the one used afterwards. The same form recurs below for sheets, questions and saved
        // moves.
        QWidget *shown = nullptr;
        // The view computes every envelope's figures first: slow on a busy machine.
        ASSERT_TRUE(waitFor([&] { return (shown = shownChild(window, QStringLiteral("QVTBudgetView"))) != nullptr; }, 60000));
        view = qobject_cast<QVTBudgetViewController *>(shown);
        ASSERT_TRUE(view);
        // The control holds two tool buttons, told apart by their order alone: the first adds, the
        // second removes. The count is checked first, so a third button stops the walk here
        // instead of letting `remove` point at the wrong one.
        const QList<QToolButton *> buttons = view->control(QStringLiteral("addRemoveItemsControl"))->findChildren<QToolButton *>();
        ASSERT_EQ(buttons.size(), 2);
        add = buttons.at(0);
        remove = buttons.at(1);
    }

    void showTab(int tab)
    {
        // The tab is clicked in the middle of its own rectangle instead of being set by index, so
        // the view handles the change as it does a person's. The wait asks for the page to be
        // visible as well, since the next step may click into it.
        QTabBar *bar = view->tabView()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_TRUE(waitFor([&] { return view->tabView()->currentIndex() == tab && view->tabView()->currentWidget()->isVisible(); }));
        pause(50);
    }

    int row(Grid grid, const QString &name) const
    {
        // Column 0 holds the envelope's name; a cell without an item is passed over. The result -1
        // is an answer in its own right: `removeExpecting` uses it to show that a removed envelope
        // has left the table.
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
        // The row is looked up by name at each click, because adding or removing an envelope
        // shifts the rows below it.
        const int at = row(grid, name);
        ASSERT_GE(at, 0) << "no row " << name.toStdString();
        // The item's rectangle is given in the coordinates of the table's viewport, so the clicks
        // below go to the viewport and not to the table, whose own origin lies outside the
        // headers.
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
        // The grid's content is a list of identities, not of names. The name is matched among the
        // session's envelopes first and the identity of the match is then sought in the content;
        // -1 means that one of the two lookups found nothing.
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
        // The frame is asked for by index and clicked in its middle. The event goes to the grid
        // widget itself, unlike the lists, where the viewport takes it.
        QTest::mouseClick(grid_, Qt::LeftButton, modifiers, grid_->qvtmFrameForItemAtIndex(at).center().toPoint());
        pause(30);
    }

    // What a person sees chosen on the tab in view, by name.
    QStringList shownSelected() const
    {
        // The selection is read from the widgets of the tab in view; the session supplies the
        // envelopes' names but is not asked what it holds selected. A disagreement between the two
        // therefore shows up as a wrong removal. Income and expense are gathered together, so a
        // choice left over in the other grid is seen as well.
        QStringList names;
        const int tab = view->tabView()->currentIndex();
        for (const Grid grid : {Grid::Income, Grid::Expense}) {
            if (tab == kLists) {
                const QTableWidget *table = view->tableView(grid);
                // A row counts here when the whole of it is selected, which is what `selectedRows`
                // reports; a single selected cell in a wider row would yield nothing.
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
        // The command has to return while its question is still open, since the search starts
        // afterwards. A question that runs a loop of its own would hold this line until answered;
        // the one on leaving the editor is of that kind and is met with a WindowWatch instead. A
        // null result costs the full 1.5 seconds of waiting.
        command();
        QMessageBox *question = nullptr;
        waitFor([&] { return (question = shownMessageBox()) != nullptr; }, 1500);
        return question;
    }
    void answer(QMessageBox *question, const QString &button)
    {
        // The button is matched by its exact text, so a German session has to pass the German
        // word. When no button matches, the check below stops before anything is clicked, and the
        // question stays up.
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *each : question->buttons())
            if (each->text() == button)
                chosen = each;
        ASSERT_TRUE(chosen) << "no button " << button.toStdString();
        QTest::mouseClick(chosen, Qt::LeftButton);
        // Waits until no message box at all is visible, so the next `ask` cannot mistake this
        // question for its own.
        ASSERT_TRUE(waitFor([&] { return shownMessageBox() == nullptr; }));
    }

    // The envelopes shown selected are `expected`; the command asks about
    // exactly them, and once Delete is clicked the document read back has
    // lost exactly them.
    void removeExpecting(const QStringList &expected, const std::function<void()> &command, const QString &step)
    {
        // What is shown is read before the command runs, as the removal changes it. A mismatch is
        // recorded and the walk goes on, so the question and the document are still compared with
        // what the road expected.
        const QStringList shown = shownSelected();
        EXPECT_EQ(shown, sorted(expected)) << step.toStdString() << ": the envelopes shown selected";
        // Taken from the document at this moment and not from `before`, as earlier steps of a road
        // may have changed it. In the road that adds Books the list here has seven names, and the
        // six without Dining are the ones to remain.
        const QStringList document = walkbudget::envelopesOf(package);
        QMessageBox *question = ask(command);
        // A missing question has to end the step, because the lines that follow read its text and
        // press its buttons.
        ASSERT_TRUE(question) << step.toStdString() << ": the removal asks first";
        walk.shot(step + QStringLiteral("-question"), question);
        EXPECT_EQ(question->text(), QStringLiteral("Are you sure you want to delete the selected budget items?"));
        // The question lists one name per line. Split and sorted, it has to equal the expected
        // names exactly, so an extra envelope fails this as surely as a missing one, while the
        // order of the lines does not matter.
        EXPECT_EQ(sorted(question->informativeText().split(QLatin1Char('\n'))), sorted(expected))
            << step.toStdString() << ": the question names the envelopes";
        answer(question, QStringLiteral("Delete"));
        const QStringList left = without(document, expected);
        // The document is polled for up to ten seconds, as the change may reach the package later
        // than the view. The whole list is compared, so an envelope taken by mistake beside the
        // right one keeps the wait from ever succeeding.
        EXPECT_TRUE(waitFor([&] { return walkbudget::envelopesOf(package) == left; }, 10000))
            << step.toStdString() << ": left " << walkbudget::envelopesOf(package).join(QLatin1Char(',')).toStdString() << ", not "
            << left.join(QLatin1Char(',')).toStdString();
        // Both tables are searched for each name, so the caller need not say which side an
        // envelope came from.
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
        // A question that should not have come is cancelled, so that it does not stay open over
        // the steps after this one; the failure has been recorded by then.
        if (question)
            answer(question, QStringLiteral("Cancel"));
        EXPECT_EQ(walkbudget::envelopesOf(package), document);
    }
    void clickRemove() { QTest::mouseClick(remove, Qt::LeftButton); }
    // Inside the class this member hides the free function of the same name, which is why the
    // other members write the namespace out when they read the document.
    QStringList envelopesOf() const { return walkbudget::envelopesOf(package); }

    // A save of the document as a person makes one, and the view's refresh after it.
    void saveDocument()
    {
        // The menu item is chosen as a path of menu and entry in English, which the roads that use
        // this run in. The view's refresh gives no sign to wait for here, so a fixed pause
        // follows.
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
        pause(400);
    }

    // The open envelope editor and the envelope it edits, by the name it shows.
    QVTBudgetItemEditorWindowController *editor() const { return view->openEditor(); }
    bool editorShows(const QString &name) const
    {
        // Answers false while the editor is still missing or has no window yet, so it can be
        // polled from the moment the key is pressed. Hidden labels do not count: a text that is in
        // the window but not shown is not what a person reads.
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
        // The key goes to the widget that has the focus inside the editor, or to its window when
        // none has. This fits an editor left unedited; once its text was changed, Escape brings a
        // question first, as the German road shows.
        QTest::keyClick(open->window()->focusWidget() ? open->window()->focusWidget() : open->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }, 5000)) << "Escape closes the editor";
    }

    Walk walk;
    QString package;
    QStringList before;
    // These pointers are borrowed from the running window and stay null until `open` has filled
    // them in.
    QMainWindow *window = nullptr;
    QVTBudgetViewController *view = nullptr;
    QToolButton *add = nullptr;
    QToolButton *remove = nullptr;
};

// Chooses `text` in the pop-up as a person at the keyboard does: its first
// letters typed while it has the focus.
void chooseInPopUp(QComboBox *combo, const QString &text)
{
    // The letters are typed one after another into the focused pop-up, whose keyboard search
    // narrows to the entry that begins with them. The text is compared at the end because the
    // search may stop at another entry with the same first letters.
    ASSERT_TRUE(combo);
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(combo, text);
    ASSERT_EQ(combo->currentText(), text);
}

struct Road
{
    // It becomes part of the test's name as well, and googletest accepts nothing but letters,
    // digits and underscores there, without repeats.
    const char *name;
    // Runs on a budget that is already open. A failed ASSERT inside it returns from this function
    // alone; the test looks for a fatal failure afterwards.
    std::function<void(BudgetWalk &)> steps;
    // The envelopes the document holds at the end.
    QStringList left;
};

// The road's name in the test's name and messages.
void PrintTo(const Road &road, std::ostream *out)
{
    *out << road.name;
}

// The test body runs once per entry with a budget of its own, so a road may rely on its own
// earlier steps but not on another road. The names at the end of each are what the document still
// holds, in whatever order is convenient, since they are sorted before the comparison.
const Road kRoads[] = {
    {"AddThenRemoveAnother",
     [](BudgetWalk &b) {
         b.showTab(kLists);
         // Dining is chosen before the add and not clicked again. The removal at the end thereby
         // shows that the choice stayed with the envelope while a new row came into the list.
         b.clickRow(Grid::Expense, QStringLiteral("Dining"));
         QTest::mouseClick(b.add, Qt::LeftButton);
         QDialog *sheet = nullptr;
         // The sheet may show as a window of its own or as a child of the view, so both places are
         // searched until one has it.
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
         // The document has to hold Books before the removal starts. `removeExpecting` takes its
         // list from the document at its beginning; read too early, that list would lack Books,
         // and the later comparison would fail although Dining alone was removed.
         ASSERT_TRUE(waitFor([&] { return b.envelopesOf().contains(QStringLiteral("Books")); }, 10000));
         b.removeExpecting({QStringLiteral("Dining")}, [&] { b.clickRemove(); }, QStringLiteral("after-add"));
     },
     {"Books", "Clothing", "Groceries", "Interest", "Medical", "Salary"}},
    {"EditThenRemove",
     [](BudgetWalk &b) {
         b.showTab(kLists);
         // Medical is chosen first so that there is an earlier choice to confuse. The double click
         // moves the choice to Groceries, and the final list still has Medical in it.
         b.clickRow(Grid::Expense, QStringLiteral("Medical"));
         b.clickRow(Grid::Expense, QStringLiteral("Groceries"), {}, true);
         ASSERT_TRUE(waitFor([&] { return b.editorShows(QStringLiteral("Groceries")); }, 5000)) << "the double click opens its editor";
         QVTMPopupWindow *popup = b.editor()->window();
         // The pop-up is left to finish its opening animation before it is typed into.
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
         // Dining is chosen in the grid and then left behind on the hidden tab. It is still in the
         // list at the end of the road, so the "−" pressed on the lists must not have reached it.
         b.clickEnvelope(Grid::Expense, QStringLiteral("Dining"));
         b.showTab(kLists);
         b.removeNothing([&] { b.clickRemove(); }, QStringLiteral("lists"));
         b.clickRow(Grid::Expense, QStringLiteral("Medical"));
         b.removeExpecting({QStringLiteral("Medical")}, [&] { b.clickRemove(); }, QStringLiteral("lists-chosen"));
         // And the other way: chosen on the lists, removed from the envelopes.
         b.clickRow(Grid::Expense, QStringLiteral("Clothing"));
         b.showTab(kEnvelopes);
         // Clothing stays chosen on the lists while Interest is clicked here. The question may
         // name Interest alone, and Clothing is among the envelopes left at the end.
         b.clickEnvelope(Grid::Income, QStringLiteral("Interest"));
         b.removeExpecting({QStringLiteral("Interest")}, [&] { b.clickRemove(); }, QStringLiteral("envelopes-chosen"));
     },
     {"Clothing", "Dining", "Groceries", "Salary"}},
    {"TheLastRowsGoThenASaveThenRemove",
     [](BudgetWalk &b) {
         b.showTab(kLists);
         QTableWidget *expenses = b.view->tableView(Grid::Expense);
         // The four rows are made sure of before rows 2 and 3 are read. The names are taken by
         // position because this road is about the end of the table, whichever envelopes the sort
         // order puts there.
         ASSERT_EQ(expenses->rowCount(), 4);
         const QString third = expenses->item(2, 0)->text();
         const QString last = expenses->item(3, 0)->text();
         b.clickRow(Grid::Expense, third);
         // Shift extends the choice from the row clicked before to this one. The two are
         // neighbours, so the range is just those two rows.
         b.clickRow(Grid::Expense, last, Qt::ShiftModifier);
         b.removeExpecting({third, last}, [&] { b.clickRemove(); }, QStringLiteral("last-rows"));
         b.saveDocument();
         // The table has two rows now, 0 and 1, while the rows last chosen were 2 and 3. After the
         // refresh nothing may be shown selected, and the command must not reach for the old
         // positions.
         b.removeNothing([&] { b.clickRemove(); }, QStringLiteral("after-save"));
         // The grid too: its last envelope, a save, and nothing read past the end.
         b.showTab(kEnvelopes);
         const QList<QVTBudgetItemController *> shown = b.view->session().arrangedObjects(Grid::Expense);
         // Four expense envelopes less the two removed on the lists. The check also keeps `last`
         // from being called on an empty list.
         ASSERT_EQ(shown.size(), 2);
         b.clickEnvelope(Grid::Expense, shown.last()->accountDisplayName());
         b.removeExpecting({shown.last()->accountDisplayName()}, [&] { b.clickRemove(); }, QStringLiteral("last-envelope"));
         b.saveDocument();
         b.removeNothing([&] { b.clickRemove(); }, QStringLiteral("grid-after-save"));
         // The envelopes are fetched from the session again, because `shown` was taken before the
         // removal and still lists the one that is gone. One is left here, so first and last are
         // the same; removing it empties the expense side and leaves Interest and Salary.
         b.clickEnvelope(Grid::Expense, b.view->session().arrangedObjects(Grid::Expense).first()->accountDisplayName());
         b.removeExpecting({b.view->session().arrangedObjects(Grid::Expense).first()->accountDisplayName()},
                           [&] { b.clickRemove(); }, QStringLiteral("first-envelope"));
     },
     {"Interest", "Salary"}},
    {"TheDeleteKeyAndEditDelete",
     [](BudgetWalk &b) {
         b.showTab(kLists);
         b.clickRow(Grid::Expense, QStringLiteral("Dining"));
         // The key is sent without naming a widget, so it depends on the click before it having
         // given the list the focus. The grid's turn below works the same way.
         b.removeExpecting({QStringLiteral("Dining")}, [&] { pressKey(Qt::Key_Delete); }, QStringLiteral("delete-key-list"));
         b.showTab(kEnvelopes);
         b.clickEnvelope(Grid::Expense, QStringLiteral("Clothing"));
         b.removeExpecting({QStringLiteral("Clothing")}, [&] { pressKey(Qt::Key_Delete); }, QStringLiteral("delete-key-grid"));
         b.showTab(kLists);
         b.clickRow(Grid::Income, QStringLiteral("Interest"));
         // The check inside the command returns from the command alone. If the menu item could not
         // be chosen, no question comes up and `removeExpecting` stops at that.
         b.removeExpecting({QStringLiteral("Interest")},
                           [&] { ASSERT_TRUE(Walk::chooseMenuItem(b.window, QStringLiteral("Edit/Delete"))); },
                           QStringLiteral("edit-delete"));
     },
     {"Groceries", "Medical", "Salary"}},
    {"OneListAtATimeAndSeveralInIt",
     [](BudgetWalk &b) {
         b.showTab(kLists);
         // Salary is clicked first and must lose its selection when Groceries is clicked in the
         // other list: the expected names leave it out, and `shownSelected` reads both lists.
         b.clickRow(Grid::Income, QStringLiteral("Salary"));
         b.clickRow(Grid::Expense, QStringLiteral("Groceries"));
         b.clickRow(Grid::Expense, QStringLiteral("Clothing"), Qt::ControlModifier);
         b.removeExpecting({QStringLiteral("Groceries"), QStringLiteral("Clothing")}, [&] { b.clickRemove(); },
                           QStringLiteral("several"));
         // A cancelled question takes nothing, and the choice stays.
         b.clickRow(Grid::Expense, QStringLiteral("Dining"));
         // From here the road checks that Cancel changes neither side: the document is compared
         // with this reading, and the row is looked up once more in what the tab shows.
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
    // The fatal checks in `open` and in the road return from their own functions, not from this
    // test. Without these two looks the test would go on with null pointers or compare the
    // document of a road broken off midway.
    ASSERT_FALSE(HasFatalFailure());
    road.steps(budget);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(budget.envelopesOf(), walkbudget::sorted(road.left));
}

// The road's name replaces the running number in the test's name, so a single road can be picked
// by name in a filter.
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
    // The rows are taken by position and their names read from the table, so the test holds
    // whatever order the list sorts the envelopes in.
    QTableWidget *expenses = b.view->tableView(Grid::Expense);
    b.clickRow(Grid::Expense, expenses->item(0, 0)->text());
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return b.editorShows(expenses->item(0, 0)->text()); }, 5000)) << "Return opens the first envelope's editor";
    b.walk.shot(QStringLiteral("return-editor"), b.editor()->window());
    b.closeEditorWithEscape();
    // The arrow goes to whatever has the focus, so the focus has to be back on the list first. It
    // also shows that closing the editor returns a keyboard user to the place they came from.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == expenses; }, 3000)) << describeWidget(QApplication::focusWidget());
    pressKey(Qt::Key_Down);
    const QString second = expenses->item(1, 0)->text();
    EXPECT_EQ(b.shownSelected(), QStringList{second});
    // Enter on the number pad is a different key code from Return in Qt, and both have to open the
    // editor.
    pressKey(Qt::Key_Enter);
    ASSERT_TRUE(waitFor([&] { return b.editorShows(second); }, 5000)) << "Enter opens the editor of the row the arrow chose";
    b.closeEditorWithEscape();

    // The envelopes: Tab reaches the grids, the arrows choose in them.
    b.showTab(walkbudget::kEnvelopes);
    QVTMCollectionView *income = b.view->itemsView(Grid::Income);
    QVTMCollectionView *expense = b.view->itemsView(Grid::Expense);
    // The number of presses is limited so that a grid missing from the Tab order ends in the check
    // below, with the widget that has the focus named, instead of in an endless loop.
    for (int i = 0; i < 40 && QApplication::focusWidget() != income; ++i)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), income) << "Tab reaches the income envelopes: " << describeWidget(QApplication::focusWidget());
    // With nothing chosen yet the first arrow picks the first envelope and does not step past it.
    pressKey(Qt::Key_Right);
    const QList<QVTBudgetItemController *> incomes = b.view->session().arrangedObjects(Grid::Income);
    EXPECT_EQ(b.shownSelected(), QStringList{incomes.first()->accountDisplayName()});
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), expense) << "Tab goes on to the expense envelopes: " << describeWidget(QApplication::focusWidget());
    // Three steps right choose positions 0, 1 and 2, and one step left goes back to 1, so
    // `spending.at(1)` is expected. `shownSelected` reads both grids; the result has a single name
    // only if the income choice made before was cleared.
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
    // Home goes back to position 0 and Right on to 1, which brings the choice to the same envelope
    // as before End was pressed.
    pressKey(Qt::Key_Home);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(b.shownSelected(), QStringList{chosen});
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return b.editorShows(chosen); }, 5000)) << "Return opens the chosen envelope's editor";
    b.closeEditorWithEscape();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == expense; }, 3000)) << describeWidget(QApplication::focusWidget());
    // The grid has the focus again after Escape and the choice has not been touched since, so
    // Delete has to take the envelope whose editor was just open.
    b.removeExpecting({chosen}, [&] { pressKey(Qt::Key_Delete); }, QStringLiteral("grid-delete-key"));
    EXPECT_EQ(b.envelopesOf(), walkbudget::without(b.before, {chosen}));
}

// --- What is typed into the budget's sheets, and moving cash by keys -------

namespace walkbudget {

bool inGerman()
{
    // Decided by the system locale of the process. The expected texts and numbers follow from it,
    // so one walk serves both languages; the German runs get a process of their own.
    return QLocale::system().language() == QLocale::German;
}

// The sentence each sheet gives for text that is no amount, as a person reads it.
QString notAnAmount(const QString &typed)
{
    // The typed text is quoted back in the quotation marks of the language. The sheets' sentences
    // are compared with this character by character, so a change of wording or of quotation marks
    // in them has to be made here too.
    return inGerman() ? QString::fromUtf8("\u201e%1\u201c ist kein Betrag.").arg(typed)
                      : QString::fromUtf8("\u201c%1\u201d is not an amount.").arg(typed);
}
QString notAboveZero()
{
    return inGerman() ? QString::fromUtf8("Der zu verschiebende Betrag muss gr\u00f6\u00dfer als null sein.")
                      : QStringLiteral("The amount to move must be more than zero.");
}

// An amount the probe reads from the saved document, as a number.
double amountOf(const QJsonValue &value)
{
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// The envelope of that category in the saved document, or an empty object.
QJsonObject savedEnvelope(const QString &package, const QString &account)
{
    // Reads the package afresh, so it can be polled. The categories are compared exactly, and the
    // first match is returned, income before expense.
    const QJsonObject period = budgetPeriodNow(package, QString::fromLatin1(kBudgetName));
    for (const char *list : {"income", "expense"})
        for (const QJsonValue &each : period.value(QLatin1String(list)).toArray())
            if (each.toObject().value(QStringLiteral("account")).toString() == account)
                return each.toObject();
    return {};
}

// The cash moves of the saved document: per move its envelopes' flows
// ("account amount"), sorted.
QList<QStringList> savedMoves(const QString &package)
{
    // One entry per move, in the document's own order. Callers sort a copy of both sides before
    // comparing, so they do not depend on how the moves are stored.
    QList<QStringList> moves;
    for (const QJsonValue &move :
         budgetPeriodNow(package, QString::fromLatin1(kBudgetName)).value(QStringLiteral("transactions")).toArray()) {
        // The flows of one move are sorted as text, so it does not matter whether the giving or
        // the receiving envelope is written first. Amounts are printed with two decimals and a
        // point in either language.
        QStringList flows;
        for (const QJsonValue &flow : move.toObject().value(QStringLiteral("flows")).toArray()) {
            const QJsonObject each = flow.toObject();
            flows.append(each.value(QStringLiteral("account")).toString() + QLatin1Char(' ')
                         + QString::number(amountOf(each.value(QStringLiteral("amount"))), 'f', 2));
        }
        flows.sort();
        moves.append(flows);
    }
    return moves;
}

// A move of `amount` from `from` into `to`, as savedMoves writes it.
QStringList move(const QString &from, const QString &to, double amount)
{
    // The receiving envelope carries the minus sign, in keeping with balances that are negative
    // while cash is held. A move of 75 from Salary to Dining becomes {"Dining -75.00", "Salary
    // 75.00"}, in the sorted form `savedMoves` uses.
    return sorted({to + QLatin1Char(' ') + QString::number(-amount, 'f', 2), from + QLatin1Char(' ') + QString::number(amount, 'f', 2)});
}

// Where a case's answer is none: the text is refused as no amount.
constexpr double kNotAnAmount = 1e300;
// Move Cash only: refused as not above zero.
constexpr double kNotAboveZero = -1e300;

// Text typed into an amount field and what each sheet makes of it, in an
// English and in a German session (their own ways of writing numbers).
struct TypedAmount
{
    const char *typed;
    // The envelope editor and New Envelope: the payment amount saved.
    double envelopeEnglish;
    double envelopeGerman;
    // Move Cash: the amount moved.
    double moveEnglish;
    double moveGerman;
};

// Text is read whole or refused: "12x" is not taken as 12. "1.234,56" is 1234.56 in German, where
// the point groups and the comma divides, and no amount in English; "1,234.56" is the reverse. An
// empty field counts as 0 and -5 as itself for an envelope, while Move Cash refuses both as not
// above zero. "1+2" is worked out to 3.
const TypedAmount kTypedAmounts[] = {
    {"abc", kNotAnAmount, kNotAnAmount, kNotAnAmount, kNotAnAmount},
    {"12x", kNotAnAmount, kNotAnAmount, kNotAnAmount, kNotAnAmount},
    {"", 0, 0, kNotAboveZero, kNotAboveZero},
    {"0", 0, 0, kNotAboveZero, kNotAboveZero},
    {"-5", -5, -5, kNotAboveZero, kNotAboveZero},
    {"1+2", 3, 3, 3, 3},
    {"1.234,56", kNotAnAmount, 1234.56, kNotAnAmount, 1234.56},
    {"1,234.56", 1234.56, kNotAnAmount, 1234.56, kNotAnAmount},
    {"150", 150, 150, 150, 150},
};

// Chooses the column for the session's language. The result may be a refusal marker instead of an
// amount, so callers compare it with the markers before using it as a number.
double envelopeAnswer(const TypedAmount &row)
{
    return inGerman() ? row.envelopeGerman : row.envelopeEnglish;
}
double moveAnswer(const TypedAmount &row)
{
    return inGerman() ? row.moveGerman : row.moveEnglish;
}

// The field's text replaced by `typed`, key by key.
void typeInto(QLineEdit *field, const QString &typed)
{
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    // The old text is deleted by a key of its own because typing an empty string presses nothing.
    // In the row for "" the former amount would otherwise stay in the field, selected but
    // unchanged.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
}

QPushButton *buttonOfRole(QWidget *sheet, QDialogButtonBox::StandardButton which)
{
    // The button is found by its standard meaning and not by its text, so the same call works in
    // English and German. The first button box that has it wins; null when none does.
    for (auto *box : sheet->findChildren<QDialogButtonBox *>())
        if (QPushButton *button = box->button(which))
            return button;
    return nullptr;
}

// The envelope chosen in a grid by keys: Tab until the grid has them, then
// the arrows until it is the one chosen.
void chooseInGridByKeys(BudgetWalk &b, Grid grid, const QString &name)
{
    QVTMCollectionView *view = b.view->itemsView(grid);
    for (int i = 0; i < 40 && QApplication::focusWidget() != view; ++i)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view) << describeWidget(QApplication::focusWidget());
    // Home puts the choice on the first envelope, so that steps to the right can come to any of
    // them. Ten steps are more than the six envelopes these walks begin with.
    pressKey(Qt::Key_Home);
    // The loop ends when the name is the sole one shown selected across both grids. The check
    // after it reports the case where the steps ran out first.
    for (int i = 0; i < 10 && b.shownSelected() != QStringList{name}; ++i)
        pressKey(Qt::Key_Right);
    ASSERT_EQ(b.shownSelected(), QStringList{name});
}

// The open move-cash sheet, waited for; or null.
QVTBudgetItemMoveCashWindowController *moveCashSheet(BudgetWalk &b)
{
    QVTBudgetItemMoveCashWindowController *sheet = nullptr;
    // A sheet of another kind fails the cast and counts as none, so the wait goes on until the
    // right one is open or three seconds have passed.
    waitFor([&] { return (sheet = qobject_cast<QVTBudgetItemMoveCashWindowController *>(b.view->openSheet())) != nullptr; }, 3000);
    return sheet;
}

// The budget menu's Move Cash… chosen by keys alone: the menu's underlined
// letter, the arrows to the item, Return.
bool moveCashFromTheMenuByKeys(QMainWindow *window)
{
    // The action is found by its object name and the menu as the action's parent, so no visible
    // text is needed and the function works in both languages. A missing action or a parent that
    // is no menu gives false.
    QAction *item = window->menuBar()->findChild<QAction *>(QStringLiteral("moveCashAction"));
    QMenu *menu = item ? qobject_cast<QMenu *>(item->parent()) : nullptr;
    if (!menu)
        return false;
    // The key combination is taken from the "&" in the menu's title, so it follows the
    // translation. A title without such a letter gives an empty sequence; the menu then does not
    // open, and the wait ends in false.
    QTest::keySequence(focused(), QKeySequence::mnemonic(menu->title()));
    if (!waitFor([&] { return menu->isVisible(); }, 2000))
        return false;
    for (int i = 0; i < 30 && menu->activeAction() != item; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    // A disabled item may be passed over by the arrows or may be reached and do nothing, so both
    // are treated as failure. The two Escapes close the menu and then leave the menu bar, which
    // would otherwise keep taking the keys of the next step. `moveCashByKeys` expects this answer
    // for an envelope without cash.
    if (menu->activeAction() != item || !item->isEnabled()) {
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
        return false;
    }
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
}

// The envelope's context menu opened by the Menu key (as the window
// system sends it: a keyboard request, then the key) or Shift+F10; `act`
// gets it. False when none opened.
bool withEnvelopeMenuByKey(bool menuKey, const std::function<void(QMenu *)> &act)
{
    bool acted = false;
    // A context menu may run an event loop of its own, and then the key press below does not
    // return until the menu is closed. The timer still fires inside that loop, and from there
    // `act` is given the menu.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && !acted) {
            // Set before `act` is called, since its own key presses and pauses can let the timer
            // fire again. `act` has to close the menu or choose an item in it, or the key press
            // that opened it may not come back.
            acted = true;
            watch.stop();
            act(menu);
        }
    });
    watch.start();
    if (menuKey) {
        const QPoint pointer(5, 5);
        QContextMenuEvent request(QContextMenuEvent::Keyboard, pointer, focused()->mapToGlobal(pointer));
        QApplication::sendEvent(focused(), &request);
        QTest::keyClick(focused(), Qt::Key_Menu);
    } else {
        QTest::keyClick(focused(), Qt::Key_F10, Qt::ShiftModifier);
    }
    // Returns at once when the menu ran its own loop and has been dealt with already. When the
    // menu opened without blocking, this wait gives the timer the chance to find it.
    waitFor([&] { return acted; }, 2000);
    watch.stop();
    return acted;
}

void typedInTheEnvelopeEditor()
{
    BudgetWalk b(QStringLiteral("budget-typed-editor"));
    b.open();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    b.showTab(kLists);
    // What the saved document should hold at the moment: 400 from the start, then the result of
    // the last save. In English it goes 400, 400, 0, 0, -5, 3, then back to 400 after the refused
    // "1.234,56" is corrected, then 1234.56 and 150.
    double stored = 400;
    for (const TypedAmount &row : kTypedAmounts) {
        const QString typed = QString::fromUtf8(row.typed);
        SCOPED_TRACE("typed \"" + typed.toStdString() + "\"");
        b.clickRow(Grid::Expense, QStringLiteral("Groceries"));
        pressKey(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return b.editorShows(QStringLiteral("Groceries")); }, 5000));
        QVTMPopupWindow *popup = b.editor()->window();
        ASSERT_TRUE(waitFor([&] { return !popup->isAnimating(); }, 5000));
        QLineEdit *amount = b.editor()->amountTextField();
        typeInto(amount, typed);
        ASSERT_TRUE(clickButton(popup, QStringLiteral("#saveButton")));
        // Gives either outcome time to appear, a closed editor or a refusal. Without it the check
        // that the editor is still open could pass before the Save had taken effect.
        pause(200);
        const double answer = envelopeAnswer(row);
        // Comparing doubles with == is right here: the marker is a constant handed on unchanged
        // from the table, not a computed value.
        if (answer == kNotAnAmount) {
            ASSERT_TRUE(b.editor()) << "Save holds while the text is no amount";
            b.walk.shot(QStringLiteral("editor-refused"), popup);
            EXPECT_EQ(b.editor()->errorText(), notAnAmount(typed));
            EXPECT_EQ(amount->text(), typed) << "the text stays for correcting";
            // Checked against the amount of the last save and not just against the typed text, so
            // a refused entry that was partly read, such as 12 out of "12x", would show.
            EXPECT_EQ(amountOf(savedEnvelope(b.package, QStringLiteral("Groceries")).value(QStringLiteral("amountBudgeted"))), stored)
                << "nothing saved";
            // Corrected, it saves.
            typeInto(amount, QStringLiteral("400"));
            // The same editor has to recover: after the refusal a good amount saves and closes it,
            // without its being opened again.
            ASSERT_TRUE(clickButton(popup, QStringLiteral("#saveButton")));
            ASSERT_TRUE(waitFor([&] { return b.editor() == nullptr; }, 5000)) << "the corrected amount saves";
            stored = 400;
        } else {
            // The message asks the editor for its error text. Streamed operands are evaluated when
            // the check fails, and then the editor is still there; on success it is null and is
            // not touched.
            ASSERT_TRUE(waitFor([&] { return b.editor() == nullptr; }, 5000))
                << "an amount saves: " << b.editor()->errorText().toStdString() << " [" << amount->text().toStdString() << "]";
            stored = answer;
        }
        // Declared outside the wait so that the failure message can show the last value read.
        double saved = 0;
        EXPECT_TRUE(waitFor([&] {
            saved = amountOf(savedEnvelope(b.package, QStringLiteral("Groceries")).value(QStringLiteral("amountBudgeted")));
            return saved == stored;
        }, 10000)) << "saved " << saved << ", not " << stored;
    }
}

void typedInNewEnvelope()
{
    BudgetWalk b(QStringLiteral("budget-typed-new"));
    b.open();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    b.showTab(kLists);
    for (const TypedAmount &row : kTypedAmounts) {
        const QString typed = QString::fromUtf8(row.typed);
        SCOPED_TRACE("typed \"" + typed.toStdString() + "\"");
        // Read again for each row, since the rows that are accepted each leave a new envelope in
        // the document.
        const QStringList before = b.envelopesOf();
        QTest::mouseClick(b.add, Qt::LeftButton);
        // A guarded pointer, because the sheet may be deleted once it closes. It then becomes
        // null, and the later looks at `sheet` can tell that from a sheet that still holds.
        QPointer<QDialog> sheet;
        ASSERT_TRUE(waitFor([&] { return (sheet = b.view->openSheet()) && sheet->isVisible(); }));
        // The picker is labelled as what it picks.
        auto *category = sheet->findChild<QComboBox *>(QStringLiteral("categorySelectionPopUp"));
        ASSERT_TRUE(category);
        // The form is reached through the first item of the layout around the picker. A rearranged
        // sheet gives no form here, and then the label check fails instead of a null pointer being
        // followed.
        const QFormLayout *form = qobject_cast<QFormLayout *>(category->parentWidget()->layout()->itemAt(0)->layout());
        const auto *label = form ? qobject_cast<QLabel *>(form->labelForField(category)) : nullptr;
        ASSERT_TRUE(label) << "the picker has a label";
        EXPECT_EQ(readable(label->text()), inGerman() ? QStringLiteral("Kategorie:") : QStringLiteral("Category:"));
        EXPECT_EQ(label->buddy(), category) << "the label names the picker";
        // The first category without an envelope: Down from "No Category".
        category->setFocus(Qt::TabFocusReason);
        // An accepted row uses up a category, so the same key press arrives at a different one the
        // next time. Nothing here names the category; it is learned afterwards from the document.
        QTest::keyClick(category, Qt::Key_Down);
        ASSERT_GE(category->currentIndex(), 2) << "a category is chosen";
        QLineEdit *amount = sheet->findChild<QLineEdit *>(QStringLiteral("amountTextField"));
        // The amount can be typed once a category has been picked, so the order of these two steps
        // matters.
        ASSERT_TRUE(amount->isEnabled());
        typeInto(amount, typed);
        QPushButton *save = buttonOfRole(sheet, QDialogButtonBox::Save);
        ASSERT_TRUE(save);
        QTest::mouseClick(save, Qt::LeftButton);
        pause(200);
        const double answer = envelopeAnswer(row);
        if (answer == kNotAnAmount) {
            ASSERT_TRUE(sheet && sheet->isVisible()) << "Save holds while the text is no amount";
            b.walk.shot(QStringLiteral("new-refused"), sheet);
            EXPECT_EQ(qobject_cast<QVTNewBudgetItemWindowController *>(sheet)->errorText(), notAnAmount(typed));
            EXPECT_EQ(amount->text(), typed) << "the text stays for correcting";
            // After a refusal the sheet is cancelled, not corrected as in the editor's walk, so
            // the comparison below can show that neither the refused Save nor the Cancel made an
            // envelope.
            QTest::mouseClick(buttonOfRole(sheet, QDialogButtonBox::Cancel), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return !b.view->openSheet(); }));
            pause(300);
            EXPECT_EQ(b.envelopesOf(), before) << "no envelope made";
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return !b.view->openSheet(); }, 5000))
            << "an amount saves: " << (sheet ? qobject_cast<QVTNewBudgetItemWindowController *>(sheet.data())->errorText().toStdString() : "");
        QStringList made;
        // The difference to the earlier list has to be exactly one name. The wait goes on while
        // there is none, and two would fail it; the single name then leads to the amount saved for
        // it.
        ASSERT_TRUE(waitFor([&] { return (made = without(b.envelopesOf(), before)).size() == 1; }, 10000))
            << "one envelope made: " << made.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(amountOf(savedEnvelope(b.package, made.first()).value(QStringLiteral("amountBudgeted"))), answer)
            << made.first().toStdString();
    }
}

void typedInMoveCash()
{
    BudgetWalk b(QStringLiteral("budget-typed-move"));
    b.open(true);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    b.showTab(kEnvelopes);
    // The moves the document should hold so far, starting from none. It grows with each accepted
    // row and is compared as a whole, so a move made earlier must still be there unchanged later.
    QList<QStringList> moves;
    for (const TypedAmount &row : kTypedAmounts) {
        const QString typed = QString::fromUtf8(row.typed);
        SCOPED_TRACE("typed \"" + typed.toStdString() + "\"");
        // Salary is chosen anew for each row, as the source is the envelope chosen when the sheet
        // opens. Its 5,000 cover the table: the accepted rows move 3, 1234.56 and 150, together
        // 1387.56, so no row is refused for want of cash.
        chooseInGridByKeys(b, Grid::Income, QStringLiteral("Salary"));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        pressKey(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QPointer<QVTBudgetItemMoveCashWindowController> sheet = moveCashSheet(b);
        ASSERT_TRUE(sheet) << "Ctrl+Shift+M opens Move Cash";
        // The destination is left as the sheet proposes it and is read now, because the sheet is
        // gone by the time the expected move is written down.
        const QString to = sheet->destinationPopUp()->currentText();
        typeInto(sheet->movedAmountTextField(), typed);
        QTest::mouseClick(buttonOfRole(sheet, QDialogButtonBox::Ok), Qt::LeftButton);
        pause(200);
        const double answer = moveAnswer(row);
        if (answer == kNotAnAmount || answer == kNotAboveZero) {
            ASSERT_TRUE(sheet && sheet->isVisible()) << "OK holds";
            b.walk.shot(QStringLiteral("move-refused"), sheet);
            const QString said = answer == kNotAnAmount ? notAnAmount(typed) : notAboveZero();
            // The beginning is compared, not the whole, so the sheet may add to the sentence
            // without failing this.
            EXPECT_TRUE(sheet->errorText().startsWith(said)) << sheet->errorText().toStdString() << " is not " << said.toStdString();
            EXPECT_EQ(sheet->movedAmountTextField()->text(), typed) << "the text stays for correcting";
            pressKey(Qt::Key_Escape);
            ASSERT_TRUE(waitFor([&] { return !b.view->openSheet(); }));
        } else {
            ASSERT_TRUE(waitFor([&] { return !b.view->openSheet(); }, 5000))
                << "an amount moves: " << (sheet ? sheet->errorText().toStdString() : std::string());
            moves.append(move(QStringLiteral("Salary"), to, answer));
        }
        // Saved after refused rows too. The number of moves then has to stay as it was, which
        // shows that the refusal left nothing behind in the document.
        pressKey(Qt::Key_S, Qt::ControlModifier, 400);
        QList<QStringList> saved;
        // The wait is for the number of moves, and the contents are compared once that matches, so
        // a wrong amount is reported with both lists and not as a timeout.
        EXPECT_TRUE(waitFor([&] { return (saved = savedMoves(b.package)).size() == moves.size(); }, 10000));
        std::sort(saved.begin(), saved.end());
        QList<QStringList> expected = moves;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(saved, expected);
    }
}

// Fill Envelopes: an amount typed shows in the document's currency form
// once Return ends it (the shown form, English and German, with ordinary
// blanks); text that is no amount stays as typed, with the sentence.
struct FillShown
{
    const char *typed;
    const char *english; // nullptr: refused
    const char *german;
};
// The rows are typed into the same cell one after another, and refused ones lie between accepted
// ones, so an accepted amount also has to clear the sentence left by the refusal before it. The
// last row has to be accepted: its 40 is what the fill puts into the document at the end.
const FillShown kFillShown[] = {
    {"150", "$150.00", "150,00 $"},
    {"1+2", "$3.00", "3,00 $"},
    {"0", "$0.00", "0,00 $"},
    {"1,234.56", "$1,234.56", nullptr},
    {"1.234,56", nullptr, "1.234,56 $"},
    {"abc", nullptr, nullptr},
    {"12x", nullptr, nullptr},
    {"40", "$40.00", "40,00 $"},
};

// A cell's amount typed as a person does: a double click, the text replaced, Return.
void typeIntoCell(QTableWidget *table, int row, const QString &typed)
{
    // Column 1 holds the amount, beside the name in column 0. The rectangle is worked out at each
    // call, in the viewport's coordinates, where the clicks go.
    const QRect cell = table->visualItemRect(table->item(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    pause(50);
    // The double click opens an editor inside the cell, and that editor takes the focus. Keys sent
    // to the table would miss it, so the widget that has the focus is used instead.
    QWidget *editor = QApplication::focusWidget();
    if (auto *field = qobject_cast<QLineEdit *>(editor))
        field->selectAll();
    // Clears the selected old amount by a key, so the new text stands alone in the field; Return
    // at the end hands it to the table.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    pause(50);
}

void fillShowsTheCurrencyForm()
{
    BudgetWalk b(QStringLiteral("budget-fill-shown"));
    b.open(true);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    b.showTab(kEnvelopes);
    ASSERT_TRUE(clickButtonWhenReady(b.window, QStringLiteral("#fillEnvelopesButton")));
    auto *sheet = qobject_cast<QVTBudgetCashFlowTransactionWindowController *>(
        waitForWindow(QStringLiteral("#QVTBudgetCashFlowTransactionWindow")));
    ASSERT_TRUE(sheet);
    QTableWidget *rows = sheet->tableView();
    // The row is found by the envelope's name, as the sheet's order is not assumed. -1 is kept for
    // "not there" and stopped by the check before it is used as a row.
    int groceries = -1;
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->item(row, 0)->text() == QStringLiteral("Groceries"))
            groceries = row;
    ASSERT_GE(groceries, 0);
    // Only Groceries is filled: the other rows put nothing in.
    for (int row = 0; row < rows->rowCount(); ++row)
        if (row != groceries)
            typeIntoCell(rows, row, QStringLiteral("0"));
    for (const FillShown &each : kFillShown) {
        const QString typed = QString::fromUtf8(each.typed);
        SCOPED_TRACE("typed \"" + typed.toStdString() + "\"");
        typeIntoCell(rows, groceries, typed);
        const char *expected = inGerman() ? each.german : each.english;
        QString shown = rows->item(groceries, 1)->text();
        // Currency texts may carry a no-break space or a narrow no-break space, which look like a
        // blank but do not compare equal to one. Both are turned into ordinary blanks, the form
        // the table is written in.
        shown.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
        // English sessions differ in the blank after "$" and the grouping
        // (the C locale writes "$ 1234.56"); the symbol and the cents do not.
        QString wanted = QString::fromUtf8(expected ? expected : "");
        // For English both sides are reduced to the symbol, digits and point: "$1,234.56" and "$
        // 1234.56" both become "$1234.56". The German texts are compared with their grouping and
        // blank in place.
        if (expected && !inGerman()) {
            shown.remove(QLatin1Char(' ')).remove(QLatin1Char(','));
            wanted.remove(QLatin1Char(','));
        }
        if (expected) {
            EXPECT_EQ(shown, wanted);
            EXPECT_EQ(sheet->errorText(), QString());
        } else {
            // A refused text is not put into currency form, so the cell has to show what was
            // typed, letter for letter.
            EXPECT_EQ(shown, typed) << "the text stays for correcting";
            EXPECT_EQ(sheet->errorText(), notAnAmount(typed));
        }
    }
    b.walk.shot(QStringLiteral("fill-shown"), sheet);
    ASSERT_TRUE(clickButtonWhenReady(sheet, inGerman() ? QStringLiteral("Fertig") : QStringLiteral("Done")));
    ASSERT_TRUE(waitFor([&] { return !findWindow(QStringLiteral("#QVTBudgetCashFlowTransactionWindow")); }));
    QList<QStringList> saved;
    EXPECT_TRUE(waitFor([&] { return !(saved = savedMoves(b.package)).isEmpty(); }, 10000)) << "the saved document holds the fill";
    // One move of 40 is expected, from Salary into Groceries. The zeros in the other rows must not
    // appear as flows, and of the many amounts typed for Groceries the last alone counts.
    EXPECT_EQ(saved, (QList<QStringList>{move(QStringLiteral("Salary"), QStringLiteral("Groceries"), 40)}));
}

// Move Cash… by keys alone: the envelope chosen with the arrows is the
// source, as a drag's; the menu's item, its keys and the envelope's context
// menu (Menu key, Shift+F10) open the sheet, whose destination is chosen by
// keys; Return moves, Ctrl+S saves, and the saved move is read back.
struct KeyedMove
{
    // Chooses the branch taken in `moveCashByKeys` and goes into the screenshot's name. The last
    // two values both lead to the context menu and differ in the key that opens it.
    const char *how; // "menu", "shortcut", "Menu key", "Shift+F10"
    int tab;
    Grid grid;
    const char *source;
    const char *destination;
    const char *amount;
    double moved;
};
// The order matters, since all rows run on one budget. Dining starts without cash and can give 25
// in the last row because the first has moved 75 into it. Groceries starts with 200 and gives 20
// and then 30; Salary gives 75 and 60 out of 5,000.
const KeyedMove kKeyedMoves[] = {
    {"menu", kEnvelopes, Grid::Income, "Salary", "Dining", "75", 75},
    {"shortcut", kEnvelopes, Grid::Expense, "Groceries", "Medical", "20", 20},
    {"Menu key", kEnvelopes, Grid::Expense, "Groceries", "Interest", "30", 30},
    {"Shift+F10", kEnvelopes, Grid::Income, "Salary", "Clothing", "60", 60},
    {"Shift+F10", kLists, Grid::Expense, "Dining", "Groceries", "25", 25},
};

// The choice by keys for either tab: the grids walk with Right in `chooseInGridByKeys`, the lists
// with Down below. Both end with the named envelope as the sole one shown selected, which the
// sheet then takes as its source.
void chooseByKeys(BudgetWalk &b, int tab, Grid grid, const QString &name)
{
    if (tab == kEnvelopes) {
        chooseInGridByKeys(b, grid, name);
        return;
    }
    QTableWidget *table = b.view->tableView(grid);
    // Limited like the walk to the grids, so a list that Tab does not reach fails with the name of
    // the widget that has the focus.
    for (int i = 0; i < 40 && QApplication::focusWidget() != table; ++i)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), table) << describeWidget(QApplication::focusWidget());
    pressKey(Qt::Key_Home);
    for (int i = 0; i < 10 && b.shownSelected() != QStringList{name}; ++i)
        pressKey(Qt::Key_Down);
    ASSERT_EQ(b.shownSelected(), QStringList{name});
}

void moveCashByKeys()
{
    BudgetWalk b(QStringLiteral("budget-move-keys"));
    b.open(true);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QList<QStringList> moves;
    const QString moveCashTitle = inGerman() ? QString::fromUtf8("Geld verschieben \u2026") : QString::fromUtf8("Move Cash\u2026");

    // An envelope that holds no cash gives none: the command is off.
    b.showTab(kEnvelopes);
    // Medical starts with an opening balance of 0 and no row has moved anything yet, so this has
    // to come before the loop.
    chooseInGridByKeys(b, Grid::Expense, QStringLiteral("Medical"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_FALSE(moveCashFromTheMenuByKeys(b.window)) << "Medical holds nothing to move";
    EXPECT_FALSE(b.view->openSheet());

    for (const KeyedMove &row : kKeyedMoves) {
        SCOPED_TRACE(std::string(row.how) + " from " + row.source);
        b.showTab(row.tab);
        // The focus is put on the tab bar so that Tab sets out from a known place, whatever the
        // sheet closed in the row before has left focused.
        b.view->tabView()->tabBar()->setFocus(Qt::TabFocusReason);
        chooseByKeys(b, row.tab, row.grid, QString::fromLatin1(row.source));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const QString how = QString::fromLatin1(row.how);
        if (how == QStringLiteral("menu")) {
            ASSERT_TRUE(moveCashFromTheMenuByKeys(b.window)) << "the menu's Move Cash… by keys";
        } else if (how == QStringLiteral("shortcut")) {
            pressKey(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            // The menu's checks run inside the callback while the menu is open. The Return at its
            // end triggers the item and closes the menu, which lets the key press that opened it
            // come back.
            ASSERT_TRUE(withEnvelopeMenuByKey(how == QStringLiteral("Menu key"), [&](QMenu *menu) {
                b.walk.shot(QStringLiteral("envelope-menu"), menu);
                // Move Cash has to be the first entry. `value` gives null for an empty menu, which
                // the next check catches.
                QAction *item = menu->actions().value(0);
                ASSERT_TRUE(item);
                EXPECT_EQ(readable(item->text()), moveCashTitle);
                EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)) << "the menu shows the keys";
                QTest::keyClick(menu, Qt::Key_Down);
                EXPECT_EQ(menu->activeAction(), item);
                QTest::keyClick(menu, Qt::Key_Return);
            })) << "the key opens the envelope's menu";
        }
        // Whichever way was taken, the sheet is waited for in the same place, so the steps from
        // here on are the same for the four ways in.
        QPointer<QVTBudgetItemMoveCashWindowController> sheet = moveCashSheet(b);
        ASSERT_TRUE(sheet) << "Move Cash opens its sheet";
        b.walk.shot(QStringLiteral("move-cash-") + how, sheet);
        EXPECT_EQ(sheet->sheet().sourceDescription(),
                  (inGerman() ? QStringLiteral("Von: ") : QStringLiteral("From: ")) + QString::fromLatin1(row.source))
            << "the chosen envelope is the source";
        // The destination by keys: its first letters typed in the choice.
        QComboBox *to = sheet->destinationPopUp();
        ASSERT_TRUE(to);
        to->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(to, QString::fromLatin1(row.destination));
        ASSERT_EQ(to->currentText(), QString::fromLatin1(row.destination));
        // Interest is an income envelope, and cash moved there goes to the cash pile; the sheet's
        // title has to follow the destination as it is chosen. The other rows end in expense
        // envelopes and get the envelope title.
        const bool toCashPile = QString::fromLatin1(row.destination) == QStringLiteral("Interest");
        EXPECT_EQ(sheet->windowTitle(), toCashPile ? (inGerman() ? QStringLiteral("Geld in den Geldvorrat verschieben")
                                                                 : QStringLiteral("Move Cash To Cash Pile"))
                                                   : (inGerman() ? QStringLiteral("Geld in Umschlag verschieben")
                                                                 : QStringLiteral("Move Cash To Envelope")));
        QTest::keyClick(to, Qt::Key_Tab);
        pause(50);
        // The amount field has to be the next stop after the destination. The keys that follow go
        // to the focused widget, so a changed Tab order is caught here and not as a missing
        // amount.
        ASSERT_EQ(focused(), sheet->movedAmountTextField()) << describeWidget(focused());
        sheet->movedAmountTextField()->selectAll();
        QTest::keyClicks(focused(), QString::fromLatin1(row.amount));
        pressKey(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !b.view->openSheet(); }, 5000))
            << "Return moves: " << (sheet ? sheet->errorText().toStdString() : std::string());
        // Written down with the row's own source, destination and amount, independent of what the
        // sheet displayed, and compared with the saved moves after Ctrl+S.
        moves.append(move(QString::fromLatin1(row.source), QString::fromLatin1(row.destination), row.moved));
        pressKey(Qt::Key_S, Qt::ControlModifier, 400);
        QList<QStringList> saved;
        EXPECT_TRUE(waitFor([&] { return (saved = savedMoves(b.package)).size() == moves.size(); }, 10000));
        std::sort(saved.begin(), saved.end());
        QList<QStringList> expected = moves;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(saved, expected);
    }
}

// The budget road in a German session: every sheet and alert the budget
// view opens, and each refusal they give, read for English and measured
// for cut texts; a sheet's frame shows its title whole.
void budgetRoadInGerman()
{
    // Meant to be run through the German process below; in another locale the texts read would be
    // the wrong ones to judge, so it stops at once.
    ASSERT_TRUE(inGerman()) << "the case runs in a German locale";
    const Catalogue catalogue;
    ASSERT_TRUE(catalogue.read());
    // The reader gathers what it finds over the whole road. Nothing is judged until the end, so
    // one run reports all the English texts together.
    GermanReader reader(catalogue, ownWords());
    BudgetWalk b(QStringLiteral("budget-german"));
    b.open(true);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // A fixed size, so that whether a text is cut does not depend on the size the window happened
    // to open with.
    b.window->resize(1280, 800);
    pause(200);
    QStringList cut;
    // Takes one look at a window: its texts, its title, cut texts and a screenshot. Findings are
    // collected under the name `where` and do not end the road; a null window does fail, but
    // returns from this lambda alone.
    const auto look = [&](const QString &where, QWidget *shown) {
        ASSERT_TRUE(shown) << where.toStdString() << " did not show";
        pause(100);
        reader.readWindow(where, shown);
        reader.read(where + QStringLiteral(" title"), shown->windowTitle());
        for (const CutText &text : cutTexts(shown))
            cut.append(where + QStringLiteral(": ") + text.described());
        // The title is measured for sheets and alerts and not for the main window. A frame
        // narrower than its title needs is noted with the title as it is shown.
        if (shown != b.window && !shown->windowTitle().isEmpty() && shown->width() < QVTWindowTitleRoom::neededWidth(shown))
            cut.append(where + QStringLiteral(": the frame cuts its title \u201c") + QVTWindowTitleRoom::shownTitle(shown)
                       + QStringLiteral("\u201d"));
        b.walk.shot(where, shown);
    };
    const auto press = [](QWidget *sheet, QDialogButtonBox::StandardButton which) {
        QPushButton *button = buttonOfRole(sheet, which);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        pause(200);
    };

    b.showTab(kLists);
    look(QStringLiteral("lists"), b.window);
    b.showTab(kEnvelopes);
    look(QStringLiteral("envelopes"), b.window);

    // New Envelope, and its refusal.
    b.showTab(kLists);
    QTest::mouseClick(b.add, Qt::LeftButton);
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = b.view->openSheet()) && sheet->isVisible(); }));
    look(QStringLiteral("new-envelope"), sheet);
    auto *category = sheet->findChild<QComboBox *>(QStringLiteral("categorySelectionPopUp"));
    category->setFocus(Qt::TabFocusReason);
    // A category is picked first, so that the "abc" typed next is what the sheet refuses and not
    // the missing category.
    QTest::keyClick(category, Qt::Key_Down);
    typeInto(sheet->findChild<QLineEdit *>(QStringLiteral("amountTextField")), QStringLiteral("abc"));
    press(sheet, QDialogButtonBox::Save);
    look(QStringLiteral("new-envelope-refused"), sheet);
    press(sheet, QDialogButtonBox::Cancel);
    ASSERT_TRUE(waitFor([&] { return !b.view->openSheet(); }));

    // The envelope editor, its refusal and its question on leaving.
    b.clickRow(Grid::Expense, QStringLiteral("Groceries"));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return b.editorShows(QStringLiteral("Groceries")); }, 5000));
    QVTMPopupWindow *popup = b.editor()->window();
    ASSERT_TRUE(waitFor([&] { return !popup->isAnimating(); }, 5000));
    look(QStringLiteral("editor"), popup);
    typeInto(b.editor()->amountTextField(), QStringLiteral("abc"));
    ASSERT_TRUE(clickButton(popup, QStringLiteral("#saveButton")));
    pause(200);
    look(QStringLiteral("editor-refused"), popup);
    // The question runs a loop of its own: it is answered as it shows.
    {
        // The watch is set up before the key is pressed and waits for a window with the German
        // title of the question. Its callback then runs inside the question's own loop, while the
        // key press below is still under way.
        WindowWatch leaving(catalogue.germanOf(QStringLiteral("Save Changes")).value(0), [&](QWidget *shown) {
            look(QStringLiteral("editor-question"), shown);
            auto *box = qobject_cast<QMessageBox *>(shown);
            ASSERT_TRUE(box);
            // The button that discards the changes is found by its role, so its German text need
            // not be known here. Discarding keeps Groceries as it was for the steps that follow.
            for (QAbstractButton *each : box->buttons())
                if (box->buttonRole(each) == QMessageBox::DestructiveRole)
                    QTest::mouseClick(each, Qt::LeftButton);
        });
        QTest::keyClick(focused(), Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return leaving.answered(); }, 5000)) << "leaving an edited editor asks";
    }
    ASSERT_TRUE(waitFor([&] { return b.editor() == nullptr; }, 5000));

    // The removal's question.
    b.clickRow(Grid::Expense, QStringLiteral("Dining"));
    // The question is looked at and cancelled. Dining has to remain, because the drag further down
    // drops cash onto it.
    QMessageBox *question = b.ask([&] { b.clickRemove(); });
    look(QStringLiteral("remove-question"), question);
    b.answer(question, catalogue.germanOf(QStringLiteral("Cancel")).value(0));

    // Fill Envelopes, the sentence for no amount and the one for too much.
    b.showTab(kEnvelopes);
    ASSERT_TRUE(clickButtonWhenReady(b.window, QStringLiteral("#fillEnvelopesButton")));
    auto *fill = qobject_cast<QVTBudgetCashFlowTransactionWindowController *>(
        waitForWindow(QStringLiteral("#QVTBudgetCashFlowTransactionWindow")));
    look(QStringLiteral("fill"), fill);
    ASSERT_TRUE(fill);
    typeIntoCell(fill->tableView(), 0, QStringLiteral("abc"));
    look(QStringLiteral("fill-no-amount"), fill);
    // More than there is to give: the budget holds 5,000 with Salary and 200 in Groceries. The
    // text is a proper amount, so the refusal comes when the sheet is finished and not when the
    // cell is left.
    typeIntoCell(fill->tableView(), 0, QStringLiteral("99999"));
    ASSERT_TRUE(clickButtonWhenReady(fill, QStringLiteral("Fertig")));
    pause(200);
    ASSERT_FALSE(fill->errorText().isEmpty()) << "too much is refused";
    look(QStringLiteral("fill-too-much"), fill);
    press(fill, QDialogButtonBox::Cancel);
    ASSERT_TRUE(waitFor([&] { return !findWindow(QStringLiteral("#QVTBudgetCashFlowTransactionWindow")); }));

    // Move Cash by a drop and by keys, its menu, and its refusals.
    dragOnto(*b.view, Grid::Expense, b.gridIndex(Grid::Expense, QStringLiteral("Groceries")), Grid::Expense,
             b.gridIndex(Grid::Expense, QStringLiteral("Dining")));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The drop opens the same sheet as the keys do, with another source and destination, so it is
    // read once from each way in.
    look(QStringLiteral("move-cash-dropped"), moveCashSheet(b));
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !b.view->openSheet(); }));
    chooseInGridByKeys(b, Grid::Income, QStringLiteral("Salary"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The entries are read while the menu is open, and it is then closed from inside the callback,
    // as nothing is chosen from it here.
    ASSERT_TRUE(withEnvelopeMenuByKey(false, [&](QMenu *menu) {
        for (const QAction *item : menu->actions())
            reader.read(QStringLiteral("envelope menu"), readable(item->text()));
        b.walk.shot(QStringLiteral("envelope-menu"), menu);
        menu->close();
    }));
    pressKey(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QVTBudgetItemMoveCashWindowController *move = moveCashSheet(b);
    look(QStringLiteral("move-cash"), move);
    // Three different refusals in one sheet: text that is no amount, an amount that is not above
    // zero, and one beyond the 5,000 Salary holds. The sheet stays open between them, and the text
    // is replaced each time.
    for (const char *typed : {"abc", "0", "99999"}) {
        typeInto(move->movedAmountTextField(), QString::fromLatin1(typed));
        press(move, QDialogButtonBox::Ok);
        ASSERT_FALSE(move->errorText().isEmpty()) << typed << " is refused";
        look(QStringLiteral("move-cash-refused-") + QString::fromLatin1(typed), move);
    }
    // To the cash pile.
    QTest::keyClicks(move->destinationPopUp(), QStringLiteral("Interest"));
    look(QStringLiteral("move-cash-to-cash-pile"), move);
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !b.view->openSheet(); }));

    // Resetting the moves asks first.
    QPushButton *reset = nullptr;
    // The button is recognised by its text, which may be any of the translations the catalogue has
    // for the English words.
    for (auto *button : b.view->findChildren<QPushButton *>())
        if (catalogue.germanOf(QStringLiteral("Reset Cash Moves")).contains(button->text()))
            reset = button;
    ASSERT_TRUE(reset);
    question = b.ask([&] { QTest::mouseClick(reset, Qt::LeftButton); });
    look(QStringLiteral("reset-question"), question);
    // Cancelled so that the question is closed before the source-list row is clicked.
    b.answer(question, catalogue.germanOf(QStringLiteral("Cancel")).value(0));

    // The budget's own editor, from its source-list row.
    ASSERT_TRUE(Walk::clickSourceListRow(b.window, QString::fromLatin1(kBudgetName)));
    pause(300);
    ASSERT_TRUE(chooseCommand(b.window, QStringLiteral("showAccountEditor:")));
    QWidget *budgetEditor = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The editor's content is found by name inside the visible top-level windows, and the
        // window around it is taken, since its frame and title are to be read as well.
        for (QWidget *each : QApplication::topLevelWidgets())
            if (QWidget *content = each->isVisible() ? each->findChild<QWidget *>(QStringLiteral("QVTBudgetEditorWindow")) : nullptr)
                budgetEditor = content->window();
        return budgetEditor != nullptr;
    }, 5000)) << "the budget's editor opens";
    pause(400);
    look(QStringLiteral("budget-editor"), budgetEditor);
    QTest::keyClick(budgetEditor->focusWidget() ? budgetEditor->focusWidget() : budgetEditor, Qt::Key_Escape);
    pause(300);

    // The budget menu.
    reader.readMenus(QStringLiteral("budget"), b.window);

    // Guards the empty lists expected below: a reader that had read nothing would also have found
    // nothing in English.
    EXPECT_GT(reader.readCount(), 0) << "the windows' texts were read";
    QStringList english = reader.foundLines();
    // The same text can turn up in several looks at one window, so it is counted once in the
    // report.
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.size() << " texts shown in English:\n" << english.join(QLatin1Char('\n')).toStdString();
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " texts cut:\n" << cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace walkbudget

// Each budget sheet reads all of the text typed into an amount field (the
// locale's way of writing numbers, arithmetic too) or says it is no amount
// and keeps it; what is saved is read back from the document.
TEST(WalkBudgetTypedTest, TheEnvelopeEditorReadsAllOfTheTextOrSaysSo)
{
    walkbudget::typedInTheEnvelopeEditor();
}
TEST(WalkBudgetTypedTest, NewEnvelopeReadsAllOfTheTextOrSaysSo)
{
    walkbudget::typedInNewEnvelope();
}
TEST(WalkBudgetTypedTest, MoveCashReadsAllOfTheTextOrSaysSo)
{
    walkbudget::typedInMoveCash();
}
// Tests whose names begin with DISABLED_ are skipped in an ordinary run. This one is the body for
// the German process, started by name from the test that carries the plain name, so it does not
// run in an English session by accident.
TEST(WalkBudgetTypedTest, DISABLED_TheEnvelopeEditorInGerman)
{
    walkbudget::typedInTheEnvelopeEditor();
}
TEST(WalkBudgetTypedTest, DISABLED_NewEnvelopeInGerman)
{
    walkbudget::typedInNewEnvelope();
}
TEST(WalkBudgetTypedTest, DISABLED_MoveCashInGerman)
{
    walkbudget::typedInMoveCash();
}
// The same tables in a German session, each sheet in a process of its own.
TEST(WalkBudgetTypedTest, TheEnvelopeEditorReadsGermanNumbers)
{
    // The name passed here has to match the suite and the test above letter for letter, the
    // DISABLED_ part included; renaming one means renaming the other. A failure in the other
    // process arrives here as false.
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkBudgetTypedTest.DISABLED_TheEnvelopeEditorInGerman"), germanSession()));
}
TEST(WalkBudgetTypedTest, NewEnvelopeReadsGermanNumbers)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkBudgetTypedTest.DISABLED_NewEnvelopeInGerman"), germanSession()));
}
// The child process builds its own copy of the document and opens its own window, so nothing of
// the English walk is carried over into the German one.
TEST(WalkBudgetTypedTest, MoveCashReadsGermanNumbers)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkBudgetTypedTest.DISABLED_MoveCashInGerman"), germanSession()));
}

TEST(WalkBudgetTypedTest, FillShowsWhatWasTypedInTheCurrencysForm)
{
    walkbudget::fillShowsTheCurrencyForm();
}
TEST(WalkBudgetTypedTest, DISABLED_FillInGerman)
{
    // The same walk and table as the English case; the German column and the German button text
    // are chosen inside, by the process's locale.
    walkbudget::fillShowsTheCurrencyForm();
}
TEST(WalkBudgetTypedTest, FillShowsTheGermanCurrencyForm)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkBudgetTypedTest.DISABLED_FillInGerman"), germanSession()));
}

TEST(WalkBudgetKeysTest, MoveCashByKeysAlone)
{
    walkbudget::moveCashByKeys();
}
TEST(WalkBudgetKeysTest, DISABLED_MoveCashByKeysInGerman)
{
    walkbudget::moveCashByKeys();
}
TEST(WalkBudgetKeysTest, MoveCashByKeysAloneInGerman)
{
    // A process of its own is needed since the expected titles and menu texts follow the locale
    // the process runs in, and this process already runs in its own.
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkBudgetKeysTest.DISABLED_MoveCashByKeysInGerman"), germanSession()));
}

TEST(WalkBudgetGermanTest, DISABLED_TheBudgetRoadInGerman)
{
    walkbudget::budgetRoadInGerman();
}
TEST(WalkBudgetGermanTest, EverySheetAndAlertOfTheBudgetReadsInGermanAndWhole)
{
    // The details of what was English or cut are printed by the other process, ahead of this
    // message, so the list is to be looked for further up in the output.
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkBudgetGermanTest.DISABLED_TheBudgetRoadInGerman"), germanSession()))
        << "a budget sheet or alert showed English or a cut text (above)";
}
