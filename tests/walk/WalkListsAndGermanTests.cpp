// Lists by keys, Undo's names and dates in German, as a person meets them:
// the Menu key and Shift+F10 open the chosen row's menu wherever the pointer
// is and change no choice; Edit's Undo names the step a command outside the
// register made; and every date a window shows reads as the interface's
// language writes it, also in a session that chose no formats of its own.

#include "WalkGermanReader.h"
#include "WalkHarness.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace walk;

// Named apart: the walk's files are built as one unit.
namespace walklists {

// Serves as the budget's name when it is made, as the text of its source-list row and as a part of
// its window's title, so all three follow a change here. Plain ASCII, so reading it as Latin-1 or
// as UTF-8 gives the same string.
constexpr auto kBudgetName = "Household Plan";

// The known state with a monthly budget, open in a window of the small screen's size.
struct ListsRoad
{
    // Only names the walk. The steps that can fail are in open(), whose answer a case can assert
    // on.
    explicit ListsRoad(const QString &road) : walk(road) { }

    // Copies the package, writes the budget into the copy and only then opens the window, so the
    // budget is there from the window's first showing. Stops at the first step that fails;
    // `window` is still null if that comes before the opening.
    bool open()
    {
        package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
        if (!copyPackage(knownStatePackage(), package))
            return false;
        // "Dining" is the envelope the Undo case later looks for by this name and removes, so the
        // two must change together.
        const QJsonObject made = makeMonthlyBudget(package, QString::fromLatin1(kBudgetName),
                                                   {{"Groceries", true, "400"}, {"Dining", true, "100"},
                                                    {"Salary", false, "3000"}});
        // A missing "ok" reads as false too, so an empty answer counts as a failure.
        if (!made.value(QStringLiteral("ok")).toBool())
            return false;
        window = openOnSmallScreen(walk, package);
        // The window must also be the active one, because the cases send their keys to whatever
        // widget has the focus.
        return window && QApplication::activeWindow() == window;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    Walk walk;
    QString package;
    // Not deleted here; null until open() gets as far as showing the window.
    QMainWindow *window = nullptr;
};

// The selected rows' texts of a view, in order.
QStringList selectedTexts(const QAbstractItemView *view)
{
    QStringList texts;
    for (const QModelIndex &index : view->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            texts.append(index.data().toString());
    return texts;
}

// The source list's row showing `text`.
QModelIndex sourceListRow(QTreeView *list, const QString &text)
{
    for (QModelIndex row = list->model()->index(0, 0); row.isValid(); row = list->indexBelow(row))
        if (row.data().toString() == text)
            return row;
    return {};
}

// The menu the keys open, handed to `act` while it shows; false when none did.
bool withMenuOpenedByKeys(const QString &how, const std::function<void(QMenu *)> &act)
{
    return withMenuShownBy(
        [&how] {
            QWidget *keys = focused();
            if (how == QStringLiteral("Menu")) {
                // As xcb delivers the Menu key: a keyboard request at the pointer to
                // the control with the keys, then the key itself.
                const QPoint pointer = QCursor::pos();
                // The position is the pointer's even when that lies outside the widget with the
                // focus. A list that trusted it would open the menu of the row under the pointer,
                // which is what the cases must be able to notice.
                QContextMenuEvent request(QContextMenuEvent::Keyboard, keys->mapFromGlobal(pointer), pointer);
                // Sent, not posted: the event lives on the stack, and a posted one would be
                // deleted by the event queue.
                QApplication::sendEvent(keys, &request);
                QTest::keyClick(keys, Qt::Key_Menu);
            } else {
                // No context-menu request is made here; the key press alone has to bring the menu.
                QTest::keyClick(keys, Qt::Key_F10, Qt::ShiftModifier);
            }
        },
        act);
}

// Reads the item's title without running it; the Undo case passes a further `true` where the step
// is to be taken.
QString undoTitle(QMainWindow *window)
{
    return editMenuItem(window, QStringLiteral("Undo"));
}

// The sheet or window titled `title` once it shows, its field `name` typed
// over with `text` and its OK button clicked.
bool fillAndConfirm(const QString &title, const char *name, const QString &text)
{
    QWidget *sheet = waitForWindow(title, 5000);
    if (!sheet)
        return false;
    auto *field = waitForShownChild<QLineEdit>(sheet, QString::fromLatin1(name));
    if (!field)
        return false;
    typeOver(field, text);
    return clickButtonWhenReady(sheet, QStringLiteral("#okButton"), 5000)
           && waitFor([&] { return !sheet->isVisible(); }, 5000);
}

// Runs `command`, which opens a pop-over editor in an event loop of its own;
// once the editor's view `name` shows with its field `field`, that field is
// typed over with `text` and its Save clicked, from a timer. False when no
// such editor showed.
bool editInPopover(const QString &name, const char *field, const QString &text, const std::function<bool()> &command)
{
    // Declared before the timer, so it outlives the callback that writes to it.
    bool saved = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            for (QWidget *editor : top->findChildren<QWidget *>(name))
                if (editor->isVisible() && !saved) {
                    auto *line = editor->findChild<QLineEdit *>(QString::fromLatin1(field));
                    // The editor can show before its field does. Returning with the timer still
                    // running tries again at the next tick, 50 ms later.
                    if (!line || !line->isVisible())
                        return;
                    // Marked and stopped before the typing, because typing and clicking can
                    // process events, and a tick arriving in the middle would fill the field a
                    // second time.
                    saved = true;
                    watch.stop();
                    typeOver(line, text);
                    clickButton(editor->window(), QStringLiteral("#saveButton"));
                    return;
                }
    });
    watch.start();
    const bool ran = command();
    // Covers a command that returns at once and leaves its editor to show afterwards; when the
    // editor was already answered, the wait ends immediately.
    waitFor([&] { return saved; }, 5000);
    watch.stop();
    return ran && saved;
}

} // namespace walklists

using namespace walklists;

// --- the chosen row's menu by keys ----------------------------------------------------

// In the source list, for each kind of row: the row chosen, the pointer over
// another row (or off the list), the Menu key or Shift+F10 opens the menu of
// the chosen row beside it; its Open in New Window opens that row's window,
// and the list's choice is what it was.
TEST(WalkListsTest, TheMenuKeysOpenTheChosenSourceListRowsMenuWhereverThePointerIs)
{
    ListsRoad road(QStringLiteral("lists-menu-keys"));
    ASSERT_TRUE(road.open());
    QTreeView *list = Walk::sourceList(road.window);
    ASSERT_TRUE(list);

    struct Case
    {
        const char *chosen;
        const char *pointerOver; // another row, or null: off the list, over the content
    };
    // The pointer's row is never the chosen one, so a menu opened for the wrong row gives itself
    // away by the title of the window it opens: with "Categories" chosen and the pointer over
    // "Brokerage", the new window must have "Categories" in its title. Eight rows by two ways of
    // asking make sixteen rounds.
    const Case cases[] = {
        {"Categories", "Brokerage"},       {"Checking", "Car Loan"},
        {"Brokerage", nullptr},            {"Car Loan", "Checking"},
        {"Securities", nullptr},           {"Transaction Templates", "Checking"},
        {"Scheduled Transactions", "Categories"}, {kBudgetName, "Securities"},
    };
    for (const Case &each : cases) {
        for (const char *how : {"Shift+F10", "Menu"}) {
            const QString chosen = QString::fromUtf8(each.chosen);
            SCOPED_TRACE((chosen + QStringLiteral(" by ") + QString::fromLatin1(how)).toStdString());
            // A click, as a person chooses; again when a closing window swallowed it.
            for (int attempt = 0; attempt < 3 && selectedTexts(list) != QStringList{chosen}; ++attempt) {
                list->scrollTo(sourceListRow(list, chosen)); // a long list on a small screen
                ASSERT_TRUE(Walk::clickSourceListRow(road.window, chosen));
                pause(200);
            }
            // withMenuOpenedByKeys() sends to the focused widget, so the list itself must hold the
            // focus, whatever the click or the last closed window left it on.
            list->setFocus(Qt::TabFocusReason);
            pause(150);
            // Taken after the focus has moved and settled, so that a selection changed by the
            // focus itself stops the case here and is not blamed on the menu.
            const QStringList before = selectedTexts(list);
            ASSERT_EQ(before, QStringList{chosen});
            // The pointer elsewhere, as a person leaves it.
            QPoint pointer;
            if (each.pointerOver) {
                const QModelIndex other = sourceListRow(list, QString::fromUtf8(each.pointerOver));
                ASSERT_TRUE(other.isValid());
                // A row scrolled out of sight still has a rectangle, but outside the viewport; the
                // pointer would then rest on something else and the round would prove nothing.
                ASSERT_TRUE(list->viewport()->rect().intersects(list->visualRect(other))) << "the pointer's row is on screen";
                pointer = list->viewport()->mapToGlobal(list->visualRect(other).center());
            } else {
                // Three quarters across and halfway down: in a window of 1000 by 600 that is the
                // point (750, 300).
                pointer = road.window->mapToGlobal(QPoint(road.window->width() * 3 / 4, road.window->height() / 2));
            }
            // Both steps are needed. setPos() moves the cursor whose position the Menu round reads
            // back, while mouseMove() gives the widget under it the move event. Where no widget of
            // the program lies at that point, the event goes to the window, with the point in the
            // window's own coordinates.
            QCursor::setPos(pointer);
            QTest::mouseMove(QApplication::widgetAt(pointer) ? QApplication::widgetAt(pointer) : road.window,
                             QApplication::widgetAt(pointer) ? QApplication::widgetAt(pointer)->mapFromGlobal(pointer)
                                                             : road.window->mapFromGlobal(pointer));
            pause(50);
            const QRect row = list->visualRect(sourceListRow(list, chosen));
            // Turned into screen coordinates because the menu is a window of its own and its
            // geometry is given in those.
            const QRect rowOnScreen(list->viewport()->mapToGlobal(row.topLeft()), row.size());
            bool opened = false;
            const bool shown = withMenuOpenedByKeys(QString::fromLatin1(how), [&](QMenu *menu) {
                // Beside the chosen row, not at the pointer.
                EXPECT_LE(std::abs(menu->geometry().top() - rowOnScreen.bottom()), rowOnScreen.height() + 30)
                    << "the menu opens at " << menu->geometry().top() << " for a row at " << rowOnScreen.top();
                EXPECT_EQ(selectedTexts(list), before) << "the menu's keys change no choice";
                road.walk.shot(QStringLiteral("menu-") + chosen, menu);
                // The result is carried out of the lambda and asserted after it, because an ASSERT
                // in here would leave only the lambda and not the case.
                opened = Walk::clickMenuItem(menu, QStringLiteral("Open in New Window"));
            });
            ASSERT_TRUE(shown) << "no menu opened";
            ASSERT_TRUE(opened) << "the menu has no Open in New Window";
            // Its window is the chosen row's.
            QWidget *child = nullptr;
            // Expected, not asserted, so that the windows are still closed below and the next
            // round starts with the main window alone.
            EXPECT_TRUE(waitFor([&] {
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (window != road.window && window->isVisible() && qobject_cast<QMainWindow *>(window)
                        && window->windowTitle().contains(chosen))
                        child = window;
                return child != nullptr;
            }, 5000)) << "no window of " << chosen.toStdString();
            // A window left open could be taken for the one a later round opens, and it could keep
            // the focus from the list.
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window != road.window && window->isVisible() && qobject_cast<QMainWindow *>(window))
                    window->close();
            pause(100);
            road.window->activateWindow();
            // The answer is not checked here; the next round's repeated click and its assertion on
            // the selection deal with a window that came back late.
            waitFor([&] { return QApplication::activeWindow() == road.window; }, 2000);
            EXPECT_EQ(selectedTexts(list), before) << "the choice stays after the menu";
        }
    }
}

// In the register: a row chosen, the pointer over another, the keys open
// the menu beside the chosen row and the choice stays.
TEST(WalkListsTest, TheMenuKeysOpenTheChosenRegisterRowsMenuWhereverThePointerIs)
{
    ListsRoad road(QStringLiteral("lists-menu-keys-register"));
    ASSERT_TRUE(road.open());
    ASSERT_TRUE(Walk::clickSourceListRow(road.window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    // Row 7 is pointed at below and rows count from 0, so at least eight are needed; the wait asks
    // for nine. The pointer is set inside the condition, so `table` is the register that passed
    // it.
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(road.window)) != nullptr && table->model()->rowCount() > 8; }));
    for (const char *how : {"Shift+F10", "Menu"}) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(clickRegisterRow(table, 3));
        // Escape goes to whatever took the keys after the click; the focus is then put on the
        // table itself, so that the menu keys reach the table and not a field in it.
        QTest::keyClick(focused(), Qt::Key_Escape);
        table->setFocus(Qt::TabFocusReason);
        pause(150);
        // Gives one index for each fully selected row, where selectedIndexes() would give one for
        // each cell, so a size of 1 means one row.
        const QModelIndexList before = table->selectionModel()->selectedRows();
        ASSERT_EQ(before.size(), 1);
        // Far enough from row 3 for the check below to tell the two apart. With rows 24 pixels
        // high, row 3 ends at 95 and the middle of row 7 is at 179: 84 apart, where 54 is allowed,
        // so a menu opened at the pointer fails.
        const QRect other = table->visualRect(table->model()->index(7, 1));
        QCursor::setPos(table->viewport()->mapToGlobal(other.center()));
        QTest::mouseMove(table->viewport(), other.center());
        const QRect row = table->visualRect(before.first().siblingAtColumn(1));
        const QRect rowOnScreen(table->viewport()->mapToGlobal(row.topLeft()), row.size());
        ASSERT_TRUE(withMenuOpenedByKeys(QString::fromLatin1(how), [&](QMenu *menu) {
            EXPECT_LE(std::abs(menu->geometry().top() - rowOnScreen.bottom()), rowOnScreen.height() + 30);
            EXPECT_EQ(table->selectionModel()->selectedRows(), before);
            // Closed without choosing anything, so no command of the menu can alter the register
            // before the second round.
            menu->close();
        }));
        pause(100);
        EXPECT_EQ(table->selectionModel()->selectedRows(), before) << "the choice stays after the menu";
    }
}

// --- Undo names the step ------------------------------------------------------------

// Commands outside the register, each run as a person runs it, and the name
// Edit's Undo gives the step it made.
TEST(WalkListsTest, EditsUndoNamesTheStepOfEachCommandOutsideTheRegister)
{
    ListsRoad road(QStringLiteral("lists-undo-names"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;

    // Runs `command` and answers the question it asks with `button`, as a person does.
    const auto answerNextBox = [](const QString &button, const std::function<void()> &command) {
        bool answered = false;
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Two searches, because findChildren() leaves out the widget it is called on: the
            // first finds boxes that have a parent, the second those that are top-level widgets
            // themselves.
            for (QWidget *shown : QApplication::topLevelWidgets())
                for (auto *box : shown->findChildren<QMessageBox *>())
                    if (box->isVisible() && !answered) {
                        // When the box did not take the answer, `answered` stays false and the
                        // next tick, 30 ms later, tries again.
                        answered = answerMessageBox(box, button);
                        return;
                    }
            for (QWidget *shown : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(shown); box && box->isVisible() && !answered)
                    answered = answerMessageBox(box, button);
        });
        watch.start();
        command();
        // For a question that comes only after the command has returned.
        waitFor([&] { return answered; }, 5000);
        watch.stop();
        pause(300);
        return answered;
    };

    // `command` labels the failure message and the picture, `run` carries the command out and
    // tells whether it got through, and `undo` and `redo` are the whole titles the Edit menu must
    // then show.
    struct Row
    {
        const char *command;
        std::function<bool()> run;
        const char *undo;
        const char *redo;
    };
    const QString checking = QStringLiteral("Checking");
    const QString renamedBudget = QStringLiteral("Home Plan");
    // The row is chosen first because the menu command acts on the current choice. The comma puts
    // the pause between the two steps, and the value is that of the menu command. The path is read
    // as UTF-8 for the sake of its "…".
    const auto menuOn = [&](const QString &row, const char *path) {
        return Walk::clickSourceListRow(window, row) && (pause(200), Walk::chooseMenuItem(window, QString::fromUtf8(path)));
    };
    // The order matters, as the rows share one window and build on each other: the budget is
    // renamed before it is deleted under its new name, "Gifts Given" is made before it is deleted,
    // and the new statement is the one deleted later. A row that is moved or dropped can break
    // those after it.
    const std::vector<Row> rows = {
        {"a budget's envelope removed with −",
         [&] {
             if (!Walk::clickSourceListRow(window, QString::fromLatin1(kBudgetName)))
                 return false;
             QWidget *view = nullptr;
             // Allows the budget's view a full minute to show, far more than the other waits here.
             if (!waitFor([&] { return (view = shownChild(window, QStringLiteral("QVTBudgetView"))) != nullptr; }, 60000))
                 return false;
             QTableWidget *expenses = nullptr;
             // The view can hold several tables, so the visible ones are searched for the envelope
             // by the name in column 0. The click makes it the current choice, which the − button
             // then acts on.
             for (auto *each : view->findChildren<QTableWidget *>())
                 for (int r = 0; each->isVisible() && r < each->rowCount(); ++r)
                     if (each->item(r, 0) && each->item(r, 0)->text() == QStringLiteral("Dining")) {
                         expenses = each;
                         QTest::mouseClick(each->viewport(), Qt::LeftButton, {}, each->visualItemRect(each->item(r, 0)).center());
                     }
             if (!expenses)
                 return false;
             pause(100);
             QToolButton *remove = nullptr;
             // The button's text is the minus sign U+2212, not the ASCII hyphen, so a comparison
             // with "-" would not find it. The parent's name keeps out other buttons with the same
             // sign.
             for (auto *button : view->findChildren<QToolButton *>())
                 if (button->isVisible() && button->parentWidget()->objectName() == QStringLiteral("addRemoveItemsControl")
                     && button->text() == QString::fromUtf8("\u2212"))
                     remove = button;
             return remove && answerNextBox(QStringLiteral("Delete"), [&] { QTest::mouseClick(remove, Qt::LeftButton); });
         },
         "Undo Delete Envelope", "Redo Delete Envelope"},
        {"a budget renamed in the editor its source-list row's Edit… opens",
         [&] {
             return editInPopover(QStringLiteral("QVTBudgetEditorWindow"), "name", renamedBudget, [&] {
                 bool clicked = false;
                 // The row still carries the old name at this point; it changes when the editor
                 // saves.
                 Walk::withSourceListContextMenu(window, QString::fromLatin1(kBudgetName), [&](QMenu *menu) {
                     clicked = Walk::clickMenuItem(menu, QString::fromUtf8("Edit…"));
                 });
                 return clicked;
             });
         },
         "Undo Budget Change", "Redo Budget Change"},
        {"a budget deleted from the source list",
         [&] {
             // The menu click's own result is dropped. Had it missed, no question would come and
             // answerNextBox() would give false after its wait.
             return answerNextBox(QStringLiteral("Delete"), [&] {
                 Walk::withSourceListContextMenu(window, renamedBudget,
                                                 [](QMenu *menu) { Walk::clickMenuItem(menu, QStringLiteral("Delete…")); });
             });
         },
         "Undo Delete Budget", "Redo Delete Budget"},
        {"an account deleted from the source list",
         [&] {
             return answerNextBox(QStringLiteral("Delete"), [&] {
                 // The account stays deleted after the Redo, so the later rows keep to Checking,
                 // Savings and Visa.
                 Walk::withSourceListContextMenu(window, QStringLiteral("Car Loan"),
                                                 [](QMenu *menu) { Walk::clickMenuItem(menu, QStringLiteral("Delete…")); });
             });
         },
         "Undo Delete Account", "Redo Delete Account"},
        {"a category made with + in the Categories view",
         [&] {
             return clickCategoryRow(window, QStringLiteral("Dining"))
                    && clickButtonWhenReady(window, QStringLiteral("#newCategoryButton"))
                    && fillAndConfirm(QStringLiteral("New Category"), "nameField", QStringLiteral("Gifts Given"));
         },
         "Undo New Category", "Redo New Category"},
        {"a category's tax box ticked and saved",
         [&] {
             if (!clickCategoryRow(window, QStringLiteral("Dining")))
                 return false;
             auto *taxable = window->findChild<QCheckBox *>(QStringLiteral("taxableBox"));
             if (!taxable || !waitFor([&] { return taxable->isVisible() && taxable->isEnabled(); }))
                 return false;
             // Clicked 6 pixels from the left edge, on the box itself. The middle of a check box
             // stretched wider than its text is empty space, and a click there ticks nothing.
             QTest::mouseClick(taxable, Qt::LeftButton, {}, QPoint(6, taxable->height() / 2));
             return clickButtonWhenReady(window, QStringLiteral("#saveButton"));
         },
         "Undo Category Change", "Redo Category Change"},
        {"a category deleted with − in the Categories view",
         [&] {
             // Needs the category made two rows earlier. Unlike the budget and the account, this
             // deletion waits for no question.
             return clickCategoryRow(window, QStringLiteral("Gifts Given"))
                    && clickButtonWhenReady(window, QStringLiteral("#deleteCategoryButton"));
         },
         "Undo Delete Category", "Redo Delete Category"},
        {"a security's note typed and saved in the Securities view",
         [&] {
             if (!Walk::clickSourceListRow(window, QStringLiteral("Securities")))
                 return false;
             QTableView *list = nullptr;
             if (!waitFor([&] {
                     list = window->findChild<QTableView *>(QStringLiteral("securitiesTableView"));
                     return list && list->isVisible() && list->model()->rowCount() > 0;
                 }))
                 return false;
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
             pause(200);
             auto *note = window->findChild<QLineEdit *>(QStringLiteral("noteField"));
             QWidget *pane = window->findChild<QWidget *>(QStringLiteral("securityDetailPane"));
             // A "noteField" found in the window at large could belong to another view, so where
             // the detail pane exists, its own field takes the place of that one.
             if (pane)
                 note = pane->findChild<QLineEdit *>(QStringLiteral("noteField"));
             if (!note || !waitFor([&] { return note->isVisible() && note->isEnabled(); }, 3000))
                 return false;
             typeOver(note, QStringLiteral("Held for the long run"));
             return clickButtonWhenReady(window, QStringLiteral("#saveButton"), 3000);
         },
         "Undo Security Change", "Redo Security Change"},
        {"a memorized transaction added with + in Transaction Templates",
         [&] {
             return Walk::clickSourceListRow(window, QStringLiteral("Transaction Templates"))
                    && clickButtonWhenReady(window, QStringLiteral("#addTemplateButton"));
         },
         "Undo New Template", "Redo New Template"},
        {"Accounts > Include in Total", [&] { return menuOn(checking, "Accounts/Include in Total"); },
         "Undo Include in Total", "Redo Include in Total"},
        {"Accounts > Adjust Balance…",
         [&] {
             return menuOn(checking, "Accounts/Adjust Balance…")
                    && fillAndConfirm(QStringLiteral("Adjust Balance"), "newBalanceField", QStringLiteral("1234.56"));
         },
         "Undo Adjust Balance", "Redo Adjust Balance"},
        {"Accounts > New Account Group…",
         [&] {
             return menuOn(checking, "Accounts/New Account Group…")
                    && fillAndConfirm(QStringLiteral("New Account Group"), "nameField", QStringLiteral("Everyday"));
         },
         "Undo New Account Group", "Redo New Account Group"},
        {"Accounts > Edit Account…, its bank's name typed and saved",
         [&] {
             return editInPopover(QStringLiteral("QVTPrimaryAccountEditorWindow"), "bankNameField",
                                  QStringLiteral("Harbor Savings"),
                                  [&] { return menuOn(checking, "Accounts/Edit Account…"); });
         },
         "Undo Account Change", "Redo Account Change"},
        {"Accounts > Account Manager…, an account's Hidden box ticked",
         [&] {
             bool ticked = false;
             // Set up before the menu command, so that it is already watching when the manager
             // shows. `ticked` is declared ahead of it because the handler writes to it.
             WindowWatch manager(QStringLiteral("#QVTAccountManagerWindow"), [&](QWidget *shown) {
                 auto *table = shown->findChild<QTableWidget *>(QStringLiteral("accountsTable"));
                 for (int r = 0; table && r < table->rowCount() && !ticked; ++r)
                     if (table->item(r, 1) && table->item(r, 1)->text() == QStringLiteral("Savings")) {
                         // The tick box is in column 0 and the account's name in column 1. The
                         // click lands 10 pixels into the cell, where the box is drawn, since the
                         // middle of a wide cell would miss it.
                         const QRect box = table->visualItemRect(table->item(r, 0));
                         QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 10, box.center().y()));
                         pause(100);
                         // Read back from the item, so a click that missed the box makes the row
                         // fail and not pass by mistake.
                         ticked = table->item(r, 0)->checkState() == Qt::Checked;
                     }
                 // Clicked even if nothing was ticked, so the manager does not stay open in front
                 // of the rows that follow.
                 clickButton(shown, QStringLiteral("#doneButton"));
             });
             // `ticked` comes last in the condition because its value is final only once the
             // manager has been answered.
             return menuOn(checking, "Accounts/Account Manager…") && waitFor([&] { return manager.answered(); }, 5000)
                    && ticked;
         },
         "Undo Hide Account", "Redo Hide Account"},
        {"Transactions > New Statement…",
         [&] {
             if (!menuOn(checking, "Transactions/New Statement…"))
                 return false;
             QWidget *sheet = waitForWindow(QStringLiteral("#newStatementSheet"), 5000);
             // The sheet is confirmed with the values it opens with; the step's name is what
             // counts here.
             return sheet && clickButtonWhenReady(sheet, QStringLiteral("#okButton"), 5000)
                    && waitFor([&] { return !sheet->isVisible(); }, 5000);
         },
         "Undo New Statement", "Redo New Statement"},
        {"a statement deleted with − beside the statements",
         [&] {
             if (!Walk::clickSourceListRow(window, checking))
                 return false;
             // The statement chosen first, as a person points at what goes.
             auto *statements = waitForShownChild<QAbstractItemView>(window, QStringLiteral("statementsCollectionView"));
             // The statement is the one the row before made, which its Redo put back.
             if (!statements || !waitFor([&] { return statements->model()->rowCount() > 0; }, 3000))
                 return false;
             const QModelIndex first = statements->model()->index(0, 0);
             QTest::mouseClick(statements->viewport(), Qt::LeftButton, {}, statements->visualRect(first).center());
             pause(100);
             auto *remove = waitForShownChild<QAbstractButton>(window, QStringLiteral("deleteStatementButton"));
             // The button is waited for until it is enabled, which can come a moment after the
             // statement is chosen.
             return remove && waitFor([&] { return remove->isEnabled(); }, 3000)
                    && answerNextBox(QStringLiteral("Delete"), [&] { QTest::mouseClick(remove, Qt::LeftButton); });
         },
         "Undo Delete Statement", "Redo Delete Statement"},
        {"Transactions > Memorize Transactions, one chosen in the register",
         [&] {
             // Checking shows its statements now: another account's register.
             if (!Walk::clickSourceListRow(window, QStringLiteral("Visa")))
                 return false;
             QTableView *table = nullptr;
             if (!waitFor([&] { return (table = shownRegister(window)) != nullptr && table->model()->rowCount() > 3; }))
                 return false;
             // The bracketed part fits plain steps into the chain of conditions: Escape, a pause,
             // then `true` so that the chain goes on. They run only if the row was clicked, and
             // the menu is used only after them.
             return clickRegisterRow(table, 2) && (QTest::keyClick(focused(), Qt::Key_Escape), pause(100), true)
                    && Walk::chooseMenuItem(window, QStringLiteral("Transactions/Memorize Transactions"));
         },
         "Undo Memorize Transactions", "Redo Memorize Transactions"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        // Goes into the failure message. If it equals the title found afterwards, the command most
        // likely left no step of its own.
        const QString before = undoTitle(window);
        // Ends the whole case, since the rows after this one rely on what it should have done.
        ASSERT_TRUE(row.run()) << "the command did not run";
        pause(300);
        // An editor or sheet may have taken the activation with it, and the Edit menu is read from
        // this window.
        window->activateWindow();
        waitFor([&] { return QApplication::activeWindow() == window; }, 2000);
        road.walk.shot(QString::fromUtf8(row.command));
        // Compared as a std::string so that the characters are compared, not the address of the
        // literal, and so that a mismatch prints readably.
        EXPECT_EQ(undoTitle(window).toStdString(), row.undo) << "before it: " << before.toStdString();
        // Undo, and Redo names the same step; Redo puts the command back for the rows after it.
        editMenuItem(window, QStringLiteral("Undo"), true);
        // Read before Redo is chosen, because choosing it moves the step back to Undo and changes
        // this title.
        EXPECT_EQ(editMenuItem(window, QStringLiteral("Redo")).toStdString(), row.redo);
        editMenuItem(window, QStringLiteral("Redo"), true);
        EXPECT_EQ(undoTitle(window).toStdString(), row.undo) << "after Redo";
    }
}

// --- dates in German ------------------------------------------------------------------

namespace walklists {

// English month and day names as a date shows them; German's own (April,
// August, September, November; "Jan." and the like) are left out.
const QRegularExpression &englishDateWords()
{
    static const QRegularExpression words(QStringLiteral(
        "\\b(January|February|March|May|June|July|October|December|Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sep|Oct|Nov|Dec"
        "|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday|Mon|Tue|Wed|Thu|Fri|Sat|Sun)\\b(?!\\.)"));
    return words;
}

// Every text the window shows: labels, buttons, fields (date fields too),
// combo boxes, group titles, headers and the cells of its visible lists.
QStringList shownTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << readable(label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << readable(button->text());
        else if (auto *field = qobject_cast<QLineEdit *>(widget))
            texts << field->text();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
            texts << spin->text();
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            texts << combo->currentText();
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title();
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
            QAbstractItemModel *model = view->model();
            // Held in a std::function because it calls itself. It reads the model and not the
            // painted cells, so rows scrolled out of view or in collapsed groups count too.
            std::function<void(const QModelIndex &, int)> rows = [&](const QModelIndex &parent, int depth) {
                // At most 60 rows under each parent keep a long register from slowing the sweep
                // down.
                for (int r = 0; r < std::min(model->rowCount(parent), 60); ++r)
                    for (int c = 0; c < model->columnCount(parent); ++c) {
                        const QModelIndex index = model->index(r, c, parent);
                        texts << index.data().toString();
                        // Children hang under column 0. Depth starts at 0 and stops growing at 3,
                        // so four levels are read.
                        if (c == 0 && depth < 3)
                            rows(index, depth + 1);
                    }
            };
            rows(QModelIndex(), 0);
            for (int c = 0; c < model->columnCount(); ++c)
                texts << model->headerData(c, Qt::Horizontal).toString();
        }
    }
    // A null string equals an empty one, so both kinds go.
    texts.removeAll(QString());
    return texts;
}

// The texts with English month or day names, or that name a US tax form's
// schedule in English, as "where: text".
QStringList englishDates(const QString &where, QWidget *window)
{
    QStringList found;
    for (const QString &text : shownTexts(window))
        if (englishDateWords().match(text).hasMatch() || text.startsWith(QStringLiteral("Schedule ")))
            found << where + QStringLiteral(": ") + text;
    return found;
}

// A date written as German writes it short: "01.12.26" or "01.12.2026".
bool isGermanShortDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}$"));
    return form.match(text.trimmed()).hasMatch();
}

} // namespace walklists

// The German life of the sweep, run by the case below in a process of its own.
TEST(WalkListsTest, DISABLED_EveryDateOfTheWindowsReadsInGerman)
{
    const Catalogue catalogue;
    ASSERT_TRUE(catalogue.read());
    // Lets the menu paths below stay in English while the menus show German. The function refers
    // to `catalogue`, which is why that is a local of the whole case.
    matchMenuItemsAlsoBy([&catalogue](const QString &english) { return catalogue.germanOf(english); });
    ListsRoad road(QStringLiteral("lists-german-dates"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    // Findings are gathered in these two lists and judged at the end, so one run reports every
    // window and does not stop at the first wrong date.
    QStringList english;
    QStringList notGerman;
    // Opens one window, reads and pictures it as it first shows, lets `more` turn its pages or
    // look closer, then cancels it and makes the main window active again for the next. A window
    // that does not show is reported, and the sweep goes on.
    const auto sweep = [&](const QString &where, const std::function<bool()> &open,
                           const std::function<void(QWidget *)> &more = {}) {
        const bool shown = lookAtTheWindowOpenedBy(open, [&](QWidget *opened) {
            english << englishDates(where, opened);
            road.walk.shot(where, opened);
            if (more)
                more(opened);
            closeAsCancelled(opened);
        });
        EXPECT_TRUE(shown) << "no window showed for " << where.toStdString();
        pause(200);
        window->activateWindow();
        waitFor([&] { return QApplication::activeWindow() == window; }, 2000);
    };
    // For rows whose titles are translated: tries each German wording the catalogue knows, then
    // the English one. The parameter hides the list of the same name outside.
    const auto germanRow = [&](const QString &english) {
        for (const QString &german : catalogue.germanOf(english))
            if (Walk::clickSourceListRow(window, german))
                return true;
        return Walk::clickSourceListRow(window, english);
    };

    // The register: its date column in the interface's language.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr && table->model()->rowCount() > 3; }));
    english << englishDates(QStringLiteral("register"), window);
    const int dateColumn = detailsColumn(table, "date");
    if (dateColumn >= 0) {
        const QString date = table->model()->index(1, dateColumn).data().toString();
        if (!isGermanShortDate(date))
            notGerman << QStringLiteral("register: ") + date;
    }
    // New Statement, its start and end dates.
    ASSERT_TRUE(clickRegisterRow(table, 1));
    QTest::keyClick(focused(), Qt::Key_Escape);
    sweep(QStringLiteral("new statement"), [&] { return Walk::chooseMenuItem(window, QStringLiteral("Transactions/New Statement…")); },
          [&](QWidget *sheet) {
              // These are checked by form as well, because an all-number date such as "12/01/2026"
              // has no English word in it for the other check to find.
              for (const char *name : {"startDateControl", "endDateControl"})
                  if (auto *date = sheet->findChild<QAbstractSpinBox *>(QString::fromLatin1(name)); date && !isGermanShortDate(date->text()))
                      notGerman << QStringLiteral("new statement: ") + date->text();
          });
    // The Export assistant's range.
    sweep(QStringLiteral("export"), [&] { return Walk::chooseMenuItem(window, QStringLiteral("File/Export…")); },
          [&](QWidget *assistant) {
              // Turns up to four pages and stops at the one that shows the range. With the dates
              // on screen, the condition below ends the loop before Next is clicked; otherwise a
              // Next that is not ready within two seconds ends it.
              for (int page = 0; page < 4; ++page) {
                  bool datesShown = false;
                  for (const char *name : {"startDate", "endDate"})
                      if (auto *date = assistant->findChild<QAbstractSpinBox *>(QString::fromLatin1(name)); date && date->isVisible()) {
                          datesShown = true;
                          if (!isGermanShortDate(date->text()))
                              notGerman << QStringLiteral("export: ") + date->text();
                      }
                  english << englishDates(QStringLiteral("export page %1").arg(page), assistant);
                  if (datesShown || !clickButtonWhenReady(assistant, QStringLiteral("#nextButton"), 2000))
                      break;
                  pause(200);
              }
          });
    // The tax codes window.
    sweep(QStringLiteral("tax codes"), [&] { return Walk::chooseMenuItem(window, QStringLiteral("Accounts/Tax Codes")); },
          [&](QWidget *taxes) {
              // The sweep has already read the window as it opened; this second look has the
              // groups open and reports under a name of its own.
              for (auto *tree : taxes->findChildren<QTreeView *>())
                  tree->expandAll();
              english << englishDates(QStringLiteral("tax codes expanded"), taxes);
          });
    // The new-account assistant up to its balance's date.
    sweep(QStringLiteral("new account"), [&] { return Walk::chooseMenuItem(window, QStringLiteral("Accounts/New Account…")); },
          [&](QWidget *assistant) {
              QLineEdit *name = nullptr;
              if (!waitFor([&] { return (name = assistant->findChild<QLineEdit *>(QStringLiteral("accountName"))) != nullptr; }))
                  return;
              QTest::keyClicks(name, QStringLiteral("Sparen"));
              // Looks for the date before each move forward and leaves at the page that shows it.
              for (int page = 1; page <= 4; ++page) {
                  pause(200);
                  if (auto *date = assistant->findChild<QLineEdit *>(QStringLiteral("dateField")); date && date->isVisible()) {
                      english << englishDates(QStringLiteral("new account balance"), assistant);
                      if (!isGermanShortDate(date->text()))
                          notGerman << QStringLiteral("new account: ") + date->text();
                      return;
                  }
                  // The choice is passed in its German wordings, since that is what the assistant
                  // shows.
                  if (!continueAssistant(assistant, catalogue.germanOf(QStringLiteral("Not at a Financial Institution"))))
                      return;
              }
              // Reached after four moves without a date. It is entered as a finding, so that a
              // date nobody saw does not pass as a good one.
              notGerman << QStringLiteral("new account: no balance date reached");
          });
    // The securities view, a security chosen.
    ASSERT_TRUE(germanRow(QStringLiteral("Securities")));
    pause(500);
    if (auto *securities = window->findChild<QTableView *>(QStringLiteral("securitiesTableView")); securities && securities->model()->rowCount() > 0) {
        QTest::mouseClick(securities->viewport(), Qt::LeftButton, {}, securities->visualRect(securities->model()->index(0, 0)).center());
        pause(300);
    }
    english << englishDates(QStringLiteral("securities"), window);
    road.walk.shot(QStringLiteral("securities"), window);

    // Works on the whole "where: text", so the same text is still reported once for each place it
    // was found in.
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.size() << " texts with English dates:\n" << english.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notGerman.isEmpty()) << "dates not in German form:\n" << notGerman.join(QLatin1Char('\n')).toStdString();
}

// The sweep in the two ways a German interface is started: a German locale,
// and German as the language of a session that chose no formats (C).
TEST(WalkListsTest, EveryDateOfTheWindowsReadsInTheInterfacesLanguage)
{
    QProcessEnvironment germanLocale = germanSession();
    // Holds just the three variables set below. LC_ALL outranks LANG, and both are given the same
    // value, so that neither can bring in another locale's formats. German then comes from
    // LANGUAGE alone.
    QProcessEnvironment germanLanguageOnly;
    for (const char *name : {"LC_ALL", "LANG"})
        germanLanguageOnly.insert(QString::fromLatin1(name), QStringLiteral("C.UTF-8"));
    germanLanguageOnly.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
    for (const auto &[session, environment] : {std::pair{"a German locale", germanLocale},
                                               std::pair{"German with no formats chosen", germanLanguageOnly}}) {
        SCOPED_TRACE(session);
        // The name must match the disabled case's full name, prefix included, so renaming one
        // means changing the other. Expected and not asserted, so the second session runs even
        // when the first fails.
        EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkListsTest.DISABLED_EveryDateOfTheWindowsReadsInGerman"), environment))
            << "a window showed a date not in German (above)";
    }
}
