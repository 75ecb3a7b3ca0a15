// The roads of a person at the keyboard: the commands of the menus reach
// what the window shows wherever the focus is, Tab reaches every control
// and leads out of every table, Return and Escape do what the buttons
// say, and the window keeps its room at 1280 by 800.

#include "WalkHarness.h"

#include "defaults/UserDefaults.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace walk;

namespace {

// A visible widget of the type with the object name, inside `window`.
template<typename T>
T *shown(QWidget *window, const char *name)
{
    // Several widgets may carry the same object name while only one of them shows, so hidden ones
    // are passed over and the first visible match in the whole tree below the window is returned.
    // With none visible the result is null, which the tests use both ways: to wait for a control
    // to appear and to wait for it to go. Call it again for each look, as the answer changes with
    // what the window shows.
    for (auto *each : window->findChildren<T *>(QString::fromLatin1(name)))
        if (each->isVisible())
            return each;
    return nullptr;
}

bool isInside(const QWidget *widget, const QWidget *container)
{
    // A null on either side gives false, so focused() may be passed in even when nothing has the
    // focus. The equality is needed because isAncestorOf does not count a widget as its own
    // ancestor; isAncestorOf also answers false across a window border, so a dialog opened from
    // the container is not inside it.
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

QWidget *contentArea(QMainWindow *window)
{
    // Returns null when the window has no such child, and isInside then answers false, so a
    // missing area shows up as a failed expectation.
    return window->findChild<QWidget *>(QStringLiteral("mainView"));
}

} // namespace

// With an account chosen in the source list, the list keeps the focus and
// the register's commands answer anyway: from the toolbar's search field a
// selected transaction is deleted with its question, and from the source
// list Ctrl+Shift+N opens a new transaction.
TEST(WalkKeysTest, TheRegistersCommandsAnswerWhereverTheFocusIsInItsWindow)
{
    SmallScreen screen(QStringLiteral("keys-register-chain"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    QTableView *table = shownRegister(window);
    // The rows are counted only once the model has filled, because the later check compares with
    // this count: if 40 are counted here, 39 must be left after the deletion. More than three rows
    // also means that row 1, clicked next, exists.
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() > 3; }));
    const int rows = table->model()->rowCount();
    // visualRect answers in the viewport's coordinates, so the click goes to the viewport and not
    // to the table itself. It selects the transaction that the menu command has to find later,
    // when the table no longer has the focus.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 1)).center());
    pause(100);

    auto *search = shown<QLineEdit>(window, "searchField");
    ASSERT_TRUE(search && search->isEnabled());
    // A real click, not setFocus, moves the focus out of the table as a person would. The table's
    // selection has to outlive it, or Delete Transaction would have nothing to act on.
    QTest::mouseClick(search, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return focused() == search; }, 2000)) << describeWidget(focused());
    bool asked = false;
    // The watch is set before the command is chosen: a modal question would otherwise keep the
    // test waiting inside the command with nobody to answer it. The flag is declared before the
    // watch that captures it by reference, so it also outlives it.
    WindowWatch question(QStringLiteral("Delete"), [&](QWidget *box) {
        asked = true;
        clickButton(box, QStringLiteral("Delete"));
    });
    walk::pause(50);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Transactions/Delete Transaction")))
        << "Delete Transaction is enabled while the search field has the focus";
    // The question and the row count are checked apart, so a deletion that happens without asking
    // fails here even though the count would be right.
    EXPECT_TRUE(waitFor([&] { return asked; }, 5000)) << "the deletion asks first";
    EXPECT_TRUE(waitFor([&] { return table->model()->rowCount() == rows - 1; }, 5000))
        << "one transaction fewer: " << table->model()->rowCount() << " of " << rows;
    screen.walk.shot(QStringLiteral("deleted-from-search"), window);

    QTreeView *list = Walk::sourceList(window);
    // The question was a window of its own, so the main window may not be active again yet. In an
    // inactive window setFocus takes effect only when the window becomes active, and the wait two
    // lines on would then run out.
    window->activateWindow();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return focused() == list; }, 2000)) << describeWidget(focused());
    QAction *markCleared = Walk::menuBarAction(window, QStringLiteral("Transactions/Mark as Cleared"));
    QAction *newTransaction = Walk::menuBarAction(window, QStringLiteral("Transactions/New Transaction"));
    // Both commands have to exist in the menu bar, but only New Transaction is expected to be
    // enabled here.
    ASSERT_TRUE(markCleared && newTransaction);
    EXPECT_TRUE(newTransaction->isEnabled()) << "New Transaction answers while the source list has the focus";
    pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // The payee field is looked up on every poll because the editor appears only after the key.
    // The focus may be in any field that shares the payee's parent; the test does not fix which
    // one comes first.
    EXPECT_TRUE(waitFor([&] {
        QLineEdit *payee = shown<QLineEdit>(window, "payeeField");
        return payee && isInside(focused(), payee->parentWidget());
    }, 5000)) << "Ctrl+Shift+N opens a new transaction from the source list; focus: " << describeWidget(focused());
    screen.walk.shot(QStringLiteral("new-from-source-list"), window);
}

// A report answers its zoom keys while the source list keeps the focus, and
// Print is there for it.
TEST(WalkKeysTest, AReportZoomsFromTheSourceList)
{
    SmallScreen screen(QStringLiteral("keys-report-chain"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Spending")));
    QTreeView *list = Walk::sourceList(window);
    ASSERT_TRUE(waitFor([&] { return focused() == list; }, 2000)) << describeWidget(focused());
    // The zoom button stands as the sign that a report is up. Pressing the zoom key before that
    // would reach a window with nothing to zoom.
    ASSERT_TRUE(waitFor([&] { return shown<QWidget>(window, "zoomIn") != nullptr; }, 5000)) << "the report shows";
    const QString zoomKey = QStringLiteral("QVTReportViewZoomLevel");
    auto &defaults = mirvo::UserDefaults::standardUserDefaults();
    // A zoom that was not stored yet reads as 0, which is no usable starting point, so the check
    // below then compares with 1.0. With nothing stored the new value must pass 1.0; with 1.25
    // stored it must pass 1.25.
    const double before = defaults.objectForKey(zoomKey).toDouble();
    pressKey(Qt::Key_Plus, Qt::ControlModifier);
    // The stored default is read afresh on every poll, since the test sees the zoom only through
    // what the report writes there.
    EXPECT_TRUE(waitFor([&] { return defaults.objectForKey(zoomKey).toDouble() > (before > 0 ? before : 1.0); }, 2000))
        << "Ctrl++ zooms the report from the source list: " << defaults.objectForKey(zoomKey).toDouble();
    EXPECT_EQ(focused(), list) << "and the list keeps the focus";
    pressKey(Qt::Key_0, Qt::ControlModifier);
    // qFuzzyCompare allows for rounding left by the steps up and down. It compares relative to the
    // values, so an unset zoom that reads as 0 does not pass for 1.0.
    EXPECT_TRUE(waitFor([&] { return qFuzzyCompare(defaults.objectForKey(zoomKey).toDouble(), 1.0); }, 2000))
        << "Ctrl+0 brings it back to its actual size";
    QAction *print = Walk::menuBarAction(window, QStringLiteral("File/Print…"));
    ASSERT_TRUE(print);
    EXPECT_TRUE(print->isEnabled());
    screen.walk.shot(QStringLiteral("report-zoomed"), window);
}

// A register in a window of its own has the menus: its commands answer
// there, and after them the main window's.
TEST(WalkKeysTest, AChildWindowsMenusReachItsContentAndThenTheMainWindow)
{
    SmallScreen screen(QStringLiteral("keys-child-chain"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Accounts/Open in New Window")));
    // qobject_cast passes null through, so the one assertion after it covers both a window that
    // did not open and one that is not a QMainWindow and so has no menu bar of its own.
    auto *child = qobject_cast<QMainWindow *>(waitForWindow(QStringLiteral("#QVTChildAccountWindow")));
    ASSERT_TRUE(child) << "the register opens in a window of its own, with a menu bar";
    child->activateWindow();
    // The child has to be the active window before the focus is judged, because the application's
    // focus widget belongs to the active window.
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == child; }, 2000));
    ASSERT_TRUE(waitFor([&] { return shownRegister(child) != nullptr; }));
    EXPECT_TRUE(isInside(focused(), shownRegister(child))) << "its register has the keys: " << describeWidget(focused());
    QAction *editAccount = Walk::menuBarAction(child, QString::fromUtf8("Accounts/Edit Account…"));
    ASSERT_TRUE(editAccount);
    QMenu *accounts = Walk::menuBarAction(child, QStringLiteral("Accounts"))->menu();
    // Emitting the signal runs whatever is connected to it without popping the menu up, which
    // would take the keys. The enabled state is read only after that, as a person would see it on
    // opening the menu.
    emit accounts->aboutToShow();
    EXPECT_TRUE(editAccount->isEnabled()) << "the main window's commands answer in the child window";
    ASSERT_TRUE(Walk::chooseMenuItem(child, QStringLiteral("Transactions/New Transaction")));
    // The search covers the child window alone, so an editor that opened in the main window
    // instead does not satisfy it.
    EXPECT_TRUE(waitFor([&] { return shown<QLineEdit>(child, "payeeField") != nullptr; }, 5000))
        << "the new transaction opens in the child window's register";
    screen.walk.shot(QStringLiteral("child-new-transaction"), child);
}

// The keyboard reaches what the window shows: the window's first content
// takes the focus; one Tab from the source list reaches the register or the
// report, Shift+Tab goes back, and Page Down, End and Home page the report
// without a click.
TEST(WalkKeysTest, OneTabFromTheSourceListReachesTheShownContent)
{
    SmallScreen screen(QStringLiteral("keys-tab-to-content"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    // The focus may sit in any descendant of the content area, so the check does not depend on
    // which content the window opens with.
    EXPECT_TRUE(waitFor([&] { return isInside(focused(), contentArea(window)); }, 3000))
        << "the window's first content has the keys: " << describeWidget(focused());
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTreeView *list = Walk::sourceList(window);
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    // The focus is put in the list explicitly, so the single Tab that follows is counted from
    // there and not from wherever the click or the new content left it.
    list->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([&] { return focused() == list; }, 2000));
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), shownRegister(window)) << "Tab from the source list: " << describeWidget(focused());
    // Qt reports Shift+Tab as the key Backtab with the Shift modifier still set, so both are sent;
    // a plain Tab with Shift would not be the same event.
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), list) << "Shift+Tab goes back: " << describeWidget(focused());

    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Spending")));
    ASSERT_TRUE(waitFor([&] { return shown<QWidget>(window, "zoomIn") != nullptr; }, 5000));
    // This is the counterpart of the first check in this test: only the window's first content
    // takes the focus. Were a later one to take it, walking the source list with the arrow keys
    // would stop at the first row that shows something.
    EXPECT_EQ(focused(), list) << "a later content leaves the focus in the source list";
    pressKey(Qt::Key_Tab);
    // The cast requires the scroll area itself to have the focus, not some control within the
    // report, because the paging keys are for the area.
    auto *pages = qobject_cast<QAbstractScrollArea *>(focused());
    ASSERT_TRUE(pages && isInside(pages, contentArea(window))) << "Tab reaches the report: " << describeWidget(focused());
    QScrollBar *bar = pages->verticalScrollBar();
    // Until the page is laid out the maximum is 0. Page Down could then move nothing, and the
    // checks for End and Home would pass with 0 equal to 0 without proving anything.
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }, 5000)) << "the report is longer than the window";
    pressKey(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0) << "Page Down pages the report";
    pressKey(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum()) << "End goes to its end";
    // Home is pressed last on purpose: End has just taken the bar to its maximum, which is above
    // 0, so a value of 0 here can only come from a real move.
    pressKey(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0) << "Home to its start";
    screen.walk.shot(QStringLiteral("report-paged"), window);
}

// Return is the step's forward button whatever the arrow keys did: on the
// first start, Down and Return go on to the next step; the application
// neither quits nor cancels.
TEST(WalkKeysTest, ReturnOnTheFirstStartPageGoesForwardAfterAnArrowKey)
{
    // Walk is used directly and started without a document, which is what brings up the assistant;
    // the other tests that need a document window use SmallScreen.
    Walk walk(QStringLiteral("keys-first-start"));
    walk.start();
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    ASSERT_TRUE(assistant);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    assistant->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == assistant; }, 2000));
    const QString firstTitle = assistant->findChild<QPushButton *>(QStringLiteral("continueButton"))->text();
    auto *cancel = shown<QPushButton>(assistant, "cancelButton");
    ASSERT_TRUE(cancel);
    pressKey(Qt::Key_Down);
    walk.shot(QStringLiteral("after-down"), assistant);
    // In a QDialog a push button with autoDefault becomes the default when it takes the focus, so
    // an arrow key that moves the focus to Cancel could also hand it Return. Each visible button
    // but Continue is checked before Return is pressed, so a failure names the button that took
    // the default.
    for (QPushButton *button : assistant->findChildren<QPushButton *>())
        if (button->isVisible() && button->objectName() != QLatin1String("continueButton"))
            EXPECT_FALSE(button->isDefault()) << "the arrow gave \"" << button->text().toStdString() << "\" the default";
    pressKey(Qt::Key_Return);
    // A fixed pause, not waitFor: the next lines check that something does not happen, and there
    // is no condition to wait for. Without it they would run before a quit or a cancel had time to
    // show.
    pause(300);
    EXPECT_FALSE(walk.hasQuit()) << "Return after Down does not quit the application";
    EXPECT_TRUE(assistant->isVisible()) << "nor cancel the assistant";
    walk.shot(QStringLiteral("after-return"), assistant);
}

// The New Report and New Budget assistants open with their first field
// focused (the report's type, the budget's name), never Cancel as the
// default, and Return there goes forward with what was chosen or typed.
TEST(WalkKeysTest, ReturnInTheNewReportAndBudgetAssistantsGoesForward)
{
    SmallScreen screen(QStringLiteral("keys-assistants"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    // A null firstField means that the first field is known only by its kind: it must be a line
    // edit, and a name is typed into it. Otherwise the focused widget must have the given object
    // name, and Return is pressed with its value left as it is.
    const struct
    {
        const char *command;
        const char *firstField;
    } assistants[] = {{"Reports/New Report…", "typePopUpButton"}, {"Reports/New Budget…", nullptr}};
    for (const auto &each : assistants) {
        SCOPED_TRACE(each.command);
        // The second round starts after an assistant was cancelled, so the main window is made
        // active again before its menu is used.
        window->activateWindow();
        ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8(each.command)));
        // Cancelling may delete the assistant once the window it came from is active again.
        QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
        ASSERT_TRUE(assistant);
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == assistant; }, 2000));
        QWidget *first = focused();
        // Buttons are ruled out as the first focus because Return on a focused button could press
        // that button, Cancel included, and the rest of the test would no longer be about the
        // first field.
        ASSERT_TRUE(isInside(first, assistant) && !qobject_cast<QAbstractButton *>(first))
            << "a field of the first step has the keys: " << describeWidget(first);
        if (each.firstField) {
            EXPECT_EQ(first->objectName(), QLatin1String(each.firstField));
        } else {
            ASSERT_TRUE(qobject_cast<QLineEdit *>(first)) << "the budget's name field: " << describeWidget(first);
            QTest::keyClicks(first, QStringLiteral("Keyboard"));
        }
        auto *cancel = shown<QPushButton>(assistant, "cancelButton");
        ASSERT_TRUE(cancel);
        EXPECT_FALSE(cancel->isDefault()) << "Cancel is not the default";
        pressKey(Qt::Key_Return);
        // The Back button showing is taken as the sign that the next step is up, which tells going
        // forward from a Return that did nothing.
        EXPECT_TRUE(waitFor([&] { return shown<QPushButton>(assistant, "backButton") != nullptr; }, 3000))
            << "Return goes on to the next step";
        EXPECT_TRUE(assistant->isVisible()) << "and does not throw the step away";
        screen.walk.shot(QStringLiteral("after-return"), assistant);
        // Escape cancels, as the Cancel button does.
        pressKey(Qt::Key_Escape);
        // The null test comes first: once the assistant is deleted the QPointer reads as null, and
        // isVisible must not be called on it. Either end, deleted or merely hidden, counts as
        // cancelled.
        EXPECT_TRUE(waitFor([&] { return !assistant || !assistant->isVisible(); }, 3000)) << "Escape cancels the assistant";
    }
}

// Preferences by keys alone: Ctrl+PageDown and Ctrl+PageUp step through
// every pane, and Escape and Ctrl+W close the window.
TEST(WalkKeysTest, PreferencesPanesAndClosingByKeys)
{
    SmallScreen screen(QStringLiteral("keys-preferences"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    // Each key gets a round of its own with Preferences opened anew, since the round ends by
    // closing the window.
    for (const QKeySequence &closing : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(closing.toString().toStdString());
        window->activateWindow();
        waitFor([&] { return QApplication::activeWindow() == window; }, 2000);
        ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Edit/Preferences…")));
        QWidget *preferences = waitForWindow(QStringLiteral("#Preferences"));
        ASSERT_TRUE(preferences);
        preferences->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == preferences; }, 2000));
        // The title tells the panes apart. The list starts with the pane that opened and gains one
        // entry for each of four presses, so five panes give five titles.
        QStringList titles{preferences->windowTitle()};
        for (int i = 0; i < 4; ++i) {
            pressKey(Qt::Key_PageDown, Qt::ControlModifier);
            titles.append(preferences->windowTitle());
        }
        // A set drops repeats, so a size of 5 means that no pane came up twice. If the key did
        // nothing, the five equal titles would give a size of 1.
        EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), 5) << titles.join(QStringLiteral(", ")).toStdString();
        // This is the fifth press: from the fifth title it must come round to titles.first(), and
        // one Ctrl+PageUp from there must give titles.last() again. That checks the wrap in both
        // directions.
        pressKey(Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(preferences->windowTitle(), titles.first()) << "the last pane leads round to the first";
        pressKey(Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(preferences->windowTitle(), titles.last()) << "Ctrl+PageUp goes back";
        screen.walk.shot(QStringLiteral("pane"), preferences);
        // The first element of the sequence holds key and modifiers together, and pressKey wants
        // them apart: Ctrl+W becomes Key_W with ControlModifier, Escape becomes Key_Escape with no
        // modifier.
        const QKeyCombination key = closing[0];
        pressKey(key.key(), key.keyboardModifiers());
        EXPECT_TRUE(waitFor([&] { return !preferences->isVisible(); }, 2000)) << "the key closes Preferences";
    }
}

// Delete and Backspace in the register delete the selected transaction with
// the question of the menu's command, whose default stays Delete; Cancel
// keeps it. Transactions > Delete Transaction is there for it too.
TEST(WalkKeysTest, DeleteAndBackspaceInTheRegisterAskAndDelete)
{
    SmallScreen screen(QStringLiteral("keys-delete"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    QTableView *table = shownRegister(window);
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() > 3; }));
    const int rows = table->model()->rowCount();
    // The register is reached by Tab from the source list and not by a click, so the whole path to
    // the deletion is walked by keys. A click would also select a row, and the check that Up
    // selects one would prove nothing.
    Walk::sourceList(window)->setFocus(Qt::MouseFocusReason);
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focused(), table) << describeWidget(focused());
    pressKey(Qt::Key_Up);
    ASSERT_FALSE(table->selectionModel()->selectedRows().isEmpty()) << "Up selects a transaction";
    ASSERT_EQ(focused(), table) << "and leaves the keys with the register: " << describeWidget(focused());
    QMenu *transactions = Walk::menuBarAction(window, QStringLiteral("Transactions"))->menu();
    // The menu is not opened; the signal alone gives what is connected to it the chance to bring
    // the command's enabled state up to date before it is read.
    emit transactions->aboutToShow();
    EXPECT_TRUE(Walk::menuBarAction(window, QStringLiteral("Transactions/Delete Transaction"))->isEnabled());

    // The order of the two rounds matters, since both counts are worked out from the rows before
    // any key. With 40 rows, Backspace and Cancel must leave 40, then Delete and Delete must leave
    // 39. The other way round, Cancel would be expected to leave 40 in a table that already had
    // 39.
    const struct
    {
        Qt::Key key;
        const char *answer;
        int left;
    } presses[] = {{Qt::Key_Backspace, "Cancel", rows}, {Qt::Key_Delete, "Delete", rows - 1}};
    for (const auto &each : presses) {
        SCOPED_TRACE(each.answer);
        QString defaultTitle;
        bool asked = false;
        WindowWatch question(QStringLiteral("#deleteTransactionWarning"), [&](QWidget *box) {
            asked = true;
            // The default button is read inside the callback, before the answer is clicked, while
            // the box still stands. If the box is not a QMessageBox or has no default, the title
            // stays empty and the comparison below fails.
            if (auto *message = qobject_cast<QMessageBox *>(box); message && message->defaultButton())
                defaultTitle = message->defaultButton()->text();
            screen.walk.shot(QStringLiteral("question"), box);
            clickButton(box, QString::fromLatin1(each.answer));
        });
        pressKey(each.key);
        ASSERT_TRUE(waitFor([&] { return asked; }, 3000)) << "the key asks first";
        EXPECT_EQ(defaultTitle, QStringLiteral("Delete")) << "the question's default stays Delete";
        EXPECT_TRUE(waitFor([&] { return table->model()->rowCount() == each.left; }, 3000))
            << table->model()->rowCount() << " rows, " << each.left << " expected";
        // This makes the table ready for the next round: the question took the activation, and a
        // deletion may leave nothing selected. Without a focused table and a selected row the next
        // key would have nothing to ask about.
        window->activateWindow();
        table->setFocus(Qt::OtherFocusReason);
        waitFor([&] { return focused() == table; }, 1000);
        if (table->selectionModel()->selectedRows().isEmpty())
            pressKey(Qt::Key_Up);
    }
}

// Tab and Shift+Tab lead out of the transaction editor: past its last
// field and before its first the keys go on to the window's next control.
TEST(WalkKeysTest, TabLeadsOutOfTheTransactionEditor)
{
    SmallScreen screen(QStringLiteral("keys-editor-tab"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QLineEdit *payee = nullptr;
    // The lambda stores the field it finds, so the pointer used below is the same one that ended
    // the wait.
    ASSERT_TRUE(waitFor([&] { return (payee = shown<QLineEdit>(window, "payeeField")) != nullptr; }, 5000));
    QWidget *editor = payee->parentWidget();
    // The climb ends at the editor's frame or, if no parent has that class, at null, which the
    // assertion after it catches. inherits compares the class by name through the meta object, so
    // the test needs no header of the editor.
    while (editor && !editor->inherits("QVTTransactionEditorFrameView"))
        editor = editor->parentWidget();
    ASSERT_TRUE(editor) << "the payee field sits in the editor";
    ASSERT_TRUE(waitFor([&] { return isInside(focused(), editor); }, 2000)) << describeWidget(focused());
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // Both directions start from the payee field, so the second round does not depend on where
        // the first one left the focus.
        payee->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitFor([&] { return focused() == payee; }, 1000));
        int presses = 0;
        QStringList visited;
        // The limit of 40 ends the loop if Tab goes round inside the editor for good; the focus is
        // then still inside, the check below fails, and the visited names show the circle. When
        // the focus is lost, isInside answers false on null, so objectName is not called on a null
        // pointer.
        while (isInside(focused(), editor) && presses < 40) {
            visited.append(focused()->objectName());
            pressKey(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            ++presses;
        }
        EXPECT_FALSE(isInside(focused(), editor))
            << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab") << " cycles inside the editor: "
            << visited.join(QStringLiteral(" ")).toStdString();
        // A lost focus also counts as not inside the editor, so the check above would let it pass.
        // This one tells reaching another control from reaching nothing.
        EXPECT_TRUE(focused() != nullptr) << "the focus is never lost";
    }
    screen.walk.shot(QStringLiteral("left-editor"), window);
}

// Every control of the register by keys: the editor's split disclosure is
// in its Tab order and Space opens the splits, Ctrl+Shift+S shows and hides
// them from any field, and Tab from the register reaches its "−", which
// Space presses.
TEST(WalkKeysTest, TheSplitButtonAndTheRegistersMinusAreReachedByKeys)
{
    SmallScreen screen(QStringLiteral("keys-reach"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    QTableView *table = shownRegister(window);
    // Counted before the new transaction is begun; the last check of the test allows for that.
    const int rows = table->model()->rowCount();
    pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QLineEdit *payee = nullptr;
    ASSERT_TRUE(waitFor([&] { return (payee = shown<QLineEdit>(window, "payeeField")) != nullptr; }, 5000));
    payee->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(payee, QStringLiteral("Keys"));
    const auto splitsShown = [&] { return shown<QWidget>(window, "detailsTable") != nullptr; };
    // Ctrl+Shift+S toggles, so the splits must be hidden at the start. If they were open, the
    // first press would close them and each later check would be the wrong way round.
    ASSERT_FALSE(splitsShown());
    pressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitFor(splitsShown, 2000)) << "Ctrl+Shift+S shows the splits";
    screen.walk.shot(QStringLiteral("splits-by-key"), window);
    // EXPECT_TRUE above does not end the test, so the table may be missing here and is looked up
    // again before it is measured.
    if (auto *splits = shown<QTableView>(window, "detailsTable")) {
        pause(300); // the editor grows animated
        // The first row gives the height of a line; an empty table has no row to measure, so the
        // default section size stands in. With a line of 24 the viewport must be at least 48 high.
        const int line = splits->model() && splits->model()->rowCount() > 0 ? splits->rowHeight(0)
                                                                             : splits->verticalHeader()->defaultSectionSize();
        EXPECT_GE(splits->viewport()->height(), 2 * line) << "two whole split lines show at the table's first height";
        EXPECT_GE(line, splits->fontMetrics().height()) << "and a line holds its text";
    }
    pressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitFor([&] { return !splitsShown(); }, 2000)) << "and hides them again";

    payee->setFocus(Qt::OtherFocusReason);
    QWidget *disclosure = nullptr;
    // The focus is looked at after each press and the loop stops on the button, so Space goes to
    // it directly. Thirty presses bound the search; if it runs out, disclosure stays null and the
    // assertion fails.
    for (int i = 0; i < 30 && !disclosure; ++i) {
        pressKey(Qt::Key_Tab);
        if (focused() && focused()->objectName() == QLatin1String("detailsButton"))
            disclosure = focused();
    }
    ASSERT_TRUE(disclosure) << "Tab reaches the split disclosure";
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitFor(splitsShown, 2000)) << "Space on it opens the splits";
    pressKey(Qt::Key_Escape);

    table->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return focused() == table; }, 1000));
    // The minus button acts on the selected transaction, so one has to be selected before Tab
    // leaves the table; without it Space would have nothing to ask about.
    if (table->selectionModel()->selectedRows().isEmpty())
        pressKey(Qt::Key_Up);
    QWidget *minus = nullptr;
    QStringList visited;
    for (int i = 0; i < 30 && !minus; ++i) {
        pressKey(Qt::Key_Tab);
        visited.append(QString::fromStdString(describeWidget(focused())));
        // The button is known by its text, the minus sign U+2212 and not the hyphen of the
        // keyboard; a button labelled with a plain "-" would not match.
        if (auto *button = qobject_cast<QAbstractButton *>(focused()); button && button->text() == QString(QChar(0x2212)))
            minus = button;
    }
    ASSERT_TRUE(minus) << "Tab from the register reaches its \u2212: " << visited.join(QStringLiteral(", ")).toStdString();
    bool asked = false;
    WindowWatch question(QStringLiteral("#deleteTransactionWarning"), [&](QWidget *box) {
        asked = true;
        clickButton(box, QStringLiteral("Cancel"));
    });
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return asked; }, 3000)) << "Space on \u2212 asks to delete the selected transaction";
    // The new transaction begun above may count as a row of its own, so one more than the first
    // count is allowed: with 40 counted at the start, 41 still passes.
    EXPECT_LE(table->model()->rowCount(), rows + 1) << "Cancel keeps them";
}

// At 1280 by 800: a report name the source list must cut shows whole in
// its tool tip (a name that fits gets none); showing a report leaves the
// window's size alone, and a page wider than the view is reached by the
// scroll bars and by the arrow keys.
TEST(WalkKeysTest, AtASmallScreenCutNamesShowWholeAndAReportKeepsTheWindowsSize)
{
    Walk walk(QStringLiteral("keys-room"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    // The test adds reports to the document, so it works on a copy in the walk's home and leaves
    // the known package as it was. The reports are added before walk.start, so the application
    // finds them when it opens the document.
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QString longName = QStringLiteral("Spending by Category for the Whole Household and Every Account");
    QList<QJsonObject> requests;
    for (const QString &name : {longName, QStringLiteral("Short")})
        requests.append(QJsonObject{{QStringLiteral("op"), QStringLiteral("doc.addReport")}, {QStringLiteral("path"), package},
                                    {QStringLiteral("name"), name}, {QStringLiteral("type"), 1},
                                    {QStringLiteral("currency"), QStringLiteral("USD")}, {QStringLiteral("option"), 12}});
    const QJsonObject added = askProbeAll(requests);
    // Without both reports the checks below would fail for the wrong reason, so the answer is
    // checked before the application starts and printed whole if it is not ok.
    ASSERT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    window->setGeometry(0, 0, kSmallScreenWidth, kSmallScreenHeight);
    pause(100);
    // The size is read back after the pause instead of taken from the constants, because a window
    // system or a minimum size may change what was asked for. The later check then compares the
    // window with itself.
    const QSize size = window->size();

    QTreeView *list = Walk::sourceList(window);
    // There are three answers: the tip's text, an empty string when no tip shows, and "<no row>"
    // when the name is not in the list. The last keeps a missing "Short" from passing as a name
    // that rightly has no tip.
    const auto tipOver = [&](const QString &name) -> QString {
        QAbstractItemModel *model = list->model();
        QModelIndex found;
        // The source list is a tree, so the search goes down into each row that does not match. It
        // is a std::function because the lambda has to call itself. The loop condition also looks
        // at found, so after a hit each level above stops as well.
        std::function<void(const QModelIndex &)> find = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (index.data(Qt::DisplayRole).toString() == name)
                    found = index;
                else
                    find(index);
            }
        };
        find({});
        if (!found.isValid())
            return QStringLiteral("<no row>");
        // The row is scrolled into view first, because visualRect of a row out of view does not
        // give a point inside the viewport, and the tool tip request would miss it.
        list->scrollTo(found);
        const QPoint at = list->visualRect(found).center();
        // The event is what Qt sends after the mouse has rested on a spot; making it by hand
        // spares the delay and the real pointer. It needs the point twice, in the viewport's
        // coordinates and in the screen's.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        // A tip left from an earlier call would be read as the answer of this one: the call for
        // "Short" would find the long name. Hiding may take a moment, hence the wait.
        QToolTip::hideText();
        waitFor([] { return !QToolTip::isVisible(); }, 2000);
        // sendEvent delivers at once and does not take ownership, so the event may live on the
        // stack; postEvent would need one from the heap.
        QCoreApplication::sendEvent(list->viewport(), &help);
        pause(50);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipOver(longName), longName) << "the cut name shows whole in its tool tip";
    EXPECT_EQ(tipOver(QStringLiteral("Short")), QString()) << "a name that fits has no tool tip";

    ASSERT_TRUE(Walk::clickSourceListRow(window, longName));
    ASSERT_TRUE(waitFor([&] { return shown<QWidget>(window, "zoomIn") != nullptr; }, 5000));
    pause(300);
    // The report must fit itself to the window: had its page asked for more room, the window would
    // have grown past the size noted above.
    EXPECT_EQ(window->size(), size) << "showing a report does not resize the window";
    walk.shot(QStringLiteral("report-at-1280"), window);
    auto *pages = shown<QAbstractScrollArea>(window, "reportScrollArea");
    ASSERT_TRUE(pages);
    pages->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return focused() == pages; }, 1000));
    // Each bar is paired with the arrow key that moves it forward. A maximum of 0 means the page
    // fits in that direction, so there is nothing to reach and the pair is skipped. Otherwise one
    // press must raise the value, for example from 0 to anything above it.
    for (auto [bar, key] : {std::pair{pages->horizontalScrollBar(), Qt::Key_Right}, std::pair{pages->verticalScrollBar(), Qt::Key_Down}}) {
        if (bar->maximum() == 0)
            continue; // all of it shows that way
        EXPECT_TRUE(bar->isVisible()) << "a scroll bar reaches what does not show";
        const int before = bar->value();
        pressKey(key);
        EXPECT_GT(bar->value(), before) << "and the arrow key does";
    }
}

// The QIF import's account types by keys: Shift+Tab from Continue reaches
// the table, Tab walks its pop-ups and leads on to Continue again, and
// Space presses it.
TEST(WalkKeysTest, TabLeadsFromTheImportsAccountTypesToContinue)
{
    Walk walk(QStringLiteral("keys-import-types"));
    walk.start();
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    ASSERT_TRUE(assistant);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("Import a QIF file of another application")));
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    {
        // The watch stands before the click that opens the dialog, so the path is typed even if
        // the click does not return until the dialog closes. The block ends its life before the
        // next dialog gets a watch of its own.
        WindowWatch choose(QStringLiteral("Choose File"), [](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), householdQif());
        });
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("Choose File...")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
    }
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    pause(50);
    {
        WindowWatch save(QStringLiteral("Save New Document"), [&](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), QDir(homePath()).filePath(QStringLiteral("Documents/Keys.mirvo")));
        });
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
        // Waiting for the answer before leaving the block keeps the watch alive until the dialog
        // has been dealt with.
        ASSERT_TRUE(waitFor([&] { return save.answered(); }));
    }
    // On through the steps until the account types show.
    QTableView *types = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The table is looked for before Continue is pressed, so the loop does not run past the
        // step it wants. Each poll presses Continue at most once, and only while it is enabled,
        // which lets the import work between steps without the test knowing how many there are.
        if ((types = shown<QTableView>(assistant, "tableView")) != nullptr)
            return true;
        if (auto *next = shown<QPushButton>(assistant, "continueButton"); next && next->isEnabled())
            QTest::mouseClick(next, Qt::LeftButton);
        return false;
    }, 60000)) << "the import asks for the accounts' types";
    // With more than one row, Tab has to pass from one line of pop-ups to the next and not merely
    // leave a single one.
    ASSERT_GT(types->model()->rowCount(), 1);
    assistant->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == assistant; }, 2000));
    auto *next = shown<QPushButton>(assistant, "continueButton");
    ASSERT_TRUE(next);
    // The bound allows one press for each cell and four to spare: 3 rows of 2 columns give 10. If
    // Tab goes round inside the table, the loop still ends and the assertion after it reports
    // where the focus is.
    const int stops = types->model()->rowCount() * types->model()->columnCount() + 4;
    // The step gives Continue the keys; Shift+Tab goes back into the table.
    for (int i = 0; i < 4 && !isInside(focused(), types); ++i)
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(isInside(focused(), types)) << "Shift+Tab reaches the table: " << describeWidget(focused());
    walk.shot(QStringLiteral("types"), assistant);
    for (int i = 0; i < stops && focused() != next; ++i)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(focused(), next) << "Tab leads out of the table to Continue: " << describeWidget(focused());
    pressKey(Qt::Key_Space);
    // Either outcome shows that Space pressed the button: the step with the table has given way to
    // another, or the assistant has closed.
    EXPECT_TRUE(waitFor([&] { return shown<QTableView>(assistant, "tableView") == nullptr || !assistant->isVisible(); }, 10000))
        << "Space on Continue goes on";
}
