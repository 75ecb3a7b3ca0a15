// The roads of a person who never lets go of the keyboard: the keys are
// always somewhere that shows it, come back where they were after a menu,
// and every assistant's step starts in its first field. At 1280 by 800 in
// German, the register's type column holds its longest type whole.

#include "WalkHarness.h"

#include "QVTRegisterItemRoles.h"
#include "QVTTransactionEditorPopUpButton.h"
#include "QVTTransactionTableViewCell.h"

#include "primary/QVTLineItem.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

using namespace walk;

// Named, not anonymous: the walk's files are compiled as one unit.
namespace walkfocus {

template<typename T>
T *shownIn(QWidget *window, const char *name)
{
    for (auto *each : window->findChildren<T *>(QString::fromLatin1(name)))
        if (each->isVisible())
            return each;
    return nullptr;
}

// Checking's register, shown by a click on its row, once it holds its rows;
// null when it does not show.
QTableView *clickCheckingAndWaitForItsRows(QMainWindow *window)
{
    if (!Walk::clickSourceListRow(window, QStringLiteral("Checking"))
        || !waitFor([&] { return shownRegister(window) != nullptr; }))
        return nullptr;
    QTableView *table = shownRegister(window);
    return waitFor([&] { return table->model()->rowCount() > 3; }) ? table : nullptr;
}

// The known state in a window of a small screen's size.
QMainWindow *openKnownState(Walk &walk)
{
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    EXPECT_TRUE(copyPackage(knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    if (window) {
        window->setGeometry(0, 0, kSmallScreenWidth, kSmallScreenHeight);
        window->activateWindow();
        waitFor([window] { return QApplication::activeWindow() == window; }, 2000);
    }
    return window;
}

} // namespace walkfocus

using namespace walkfocus;

// The German life of the type-column road, run by the case below in a
// process of its own with a German user's locale. A new card payment is
// entered by keys: its type shows whole in the editor's pop-up and in the
// row it leaves.
TEST(WalkFocusTest, DISABLED_TheTypeColumnInGerman)
{
    ASSERT_EQ(QLocale::system().language(), QLocale::German) << "the case runs in a German locale";
    Walk walk(QStringLiteral("focus-german-type"));
    QMainWindow *window = openKnownState(walk);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    QTableView *table = shownRegister(window);
    pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QLineEdit *payee = nullptr;
    ASSERT_TRUE(waitFor([&] { return (payee = shownIn<QLineEdit>(window, "payeeField")) != nullptr; }, 5000));
    ASSERT_TRUE(waitFor([&] { return payee->parentWidget()->isAncestorOf(QApplication::focusWidget()); }, 5000))
        << "the new transaction's editor has the keys: " << describeWidget(QApplication::focusWidget());
    auto *type = shownIn<QVTTransactionEditorPopUpButton>(window, "transactionTypePopUp");
    ASSERT_TRUE(type);
    for (int i = 0; i < 6 && QApplication::focusWidget() != type; ++i)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), type) << "Tab reaches the type: " << describeWidget(QApplication::focusWidget());
    QTest::keyClicks(type, QStringLiteral("Kart"));
    ASSERT_EQ(type->currentText(), QStringLiteral("Kartenzahlung")) << "typing chooses the card payment";
    walk.shot(QStringLiteral("type-chosen"), window);
    EXPECT_EQ(type->shownText().toStdString(), type->currentText().toStdString()) << "the editor shows the type whole";
    EXPECT_TRUE(type->toolTip().isEmpty()) << "and needs no tool tip for it";

    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), payee);
    QTest::keyClicks(payee, QStringLiteral("Kiosk am Markt"));
    for (int i = 0; i < 6 && QApplication::focusWidget()->objectName() != QLatin1String("debitField"); ++i)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QLatin1String("debitField"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    pressKey(Qt::Key_Return);
    walk.shot(QStringLiteral("entered"), window);

    // Every row of the card payment draws its type as the cell paints it.
    auto *cell = qobject_cast<QVTTransactionTableViewCell *>(table->itemDelegateForColumn(1));
    ASSERT_TRUE(cell);
    int rows = 0;
    ASSERT_TRUE(waitFor([&] {
        rows = 0;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex index = table->model()->index(row, 1);
            const auto *lineItem = index.data(QVTRegisterItemRoles::LineItemRole).value<QVTLineItem *>();
            if (!lineItem)
                continue;
            for (const QVTRegisterRowText &text : cell->rowPlan(table->visualRect(index), *lineItem, false).texts) {
                if (text.field != QVTRegisterRowField::TransactionType || text.text != QStringLiteral("Kartenzahlung"))
                    continue;
                ++rows;
                const QFontMetricsF metrics(QVTTransactionTableViewCell::fontForRowText(text.font));
                EXPECT_EQ(metrics.elidedText(text.text, Qt::ElideRight, text.rect.width()), text.text)
                    << "the row cuts its type in " << text.rect.width() << " points";
            }
        }
        return rows > 0;
    }, 5000)) << "the card payment shows in the register";
}

TEST(WalkFocusTest, TheRegistersTypeColumnHoldsItsLongestGermanNameAt1280)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkFocusTest.DISABLED_TheTypeColumnInGerman"), germanSession()))
        << "the German register cut its type (above)";
}

// What the row the keys are on looks like, with and without the focus.
QImage rowPicture(QAbstractItemView *view, const QRect &row)
{
    return view->viewport()->grab(row).toImage();
}

// A focused register shows which row has the keys: a row the keys moved to
// without selecting it, the selected row under its editor, and the current
// one of several selected rows each look otherwise than with the focus in
// the source list. So does the source list's selected row.
TEST(WalkFocusTest, AFocusedRegisterOrSourceListShowsWhereTheKeysAre)
{
    Walk walk(QStringLiteral("focus-visible"));
    QMainWindow *window = openKnownState(walk);
    ASSERT_TRUE(window);
    QTableView *table = clickCheckingAndWaitForItsRows(window);
    ASSERT_TRUE(table);
    QTreeView *list = Walk::sourceList(window);
    const auto focusList = [&] {
        list->setFocus(Qt::MouseFocusReason);
        waitFor([&] { return QApplication::focusWidget() == list; }, 1000);
        pause(50);
    };
    // Where the keys are in the register: the editor over the one selected
    // row, else the current row.
    const auto keyRow = [&]() -> QRect {
        for (QWidget *editor : table->viewport()->findChildren<QWidget *>(QStringLiteral("transactionEditorView"), Qt::FindDirectChildrenOnly))
            if (editor->isVisible())
                return editor->geometry();
        return table->visualRect(table->currentIndex());
    };

    table->selectionModel()->clearSelection();
    focusList();
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), table) << describeWidget(QApplication::focusWidget());
    const struct
    {
        const char *state;
        std::function<void()> make;
    } states[] = {
        {"the keys on a row", [] {}},
        {"one row selected", [&] { pressKey(Qt::Key_Up); }},
        {"two rows selected", [&] { pressKey(Qt::Key_Up, Qt::ShiftModifier); }},
    };
    for (const auto &each : states) {
        SCOPED_TRACE(each.state);
        table->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == table; }, 1000));
        each.make();
        pause(100);
        ASSERT_EQ(QApplication::focusWidget(), table) << "the register keeps the keys: " << describeWidget(QApplication::focusWidget());
        const QRect row = keyRow();
        ASSERT_FALSE(row.isEmpty()) << "the keys are on a row";
        const QImage focused = rowPicture(table, row);
        walk.shot(QStringLiteral("register-focused"), window);
        focusList();
        EXPECT_TRUE(focused != rowPicture(table, row)) << "the row with the keys looks the same without them";
    }

    const QModelIndex selected = list->currentIndex();
    ASSERT_TRUE(list->selectionModel()->isSelected(selected));
    const QRect listRow = list->visualRect(selected);
    focusList();
    const QImage listFocused = rowPicture(list, listRow);
    table->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == table; }, 1000));
    pause(50);
    EXPECT_TRUE(listFocused != rowPicture(list, listRow)) << "the source list's row looks the same without the keys";
}

// After a menu, its command and whatever window or question the command
// showed, the keys are back where they were, never nowhere: a visible
// control of the document window has them.
TEST(WalkFocusTest, AfterAMenuTheKeysAreBackWhereTheyWere)
{
    Walk walk(QStringLiteral("focus-after-menus"));
    QMainWindow *window = openKnownState(walk);
    ASSERT_TRUE(window);
    QTableView *table = clickCheckingAndWaitForItsRows(window);
    ASSERT_TRUE(table);
    QTreeView *list = Walk::sourceList(window);
    // As in Qt and KDE: Escape closes the menu, a second leaves the menu bar.
    const auto closeMenus = [] {
        for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) {
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            pause(50);
        }
        if (qobject_cast<QMenuBar *>(QApplication::focusWidget()))
            pressKey(Qt::Key_Escape);
    };
    const auto newTransaction = [&] {
        pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        waitFor([&] { return shownIn<QLineEdit>(window, "payeeField") != nullptr; }, 5000);
        pause(100);
    };
    const struct
    {
        const char *road;
        QWidget *start;
        std::function<void()> before;  // with the keys at the start
        const char *command;           // chosen from the menu bar; null: the keys alone
        const char *answer;            // the window or question it shows, and its button
        const char *button;
        std::function<void()> after;
        QWidget *expected;             // where the keys end
    } roads[] = {
        {"F10 and Escape in the register", table, [] { pressKey(Qt::Key_F10); }, nullptr, nullptr, nullptr, closeMenus, table},
        {"F10 and Escape in the source list", list, [] { pressKey(Qt::Key_F10); }, nullptr, nullptr, nullptr, closeMenus, list},
        {"a command that shows nothing", table, [] {}, "View/Sort By/Payee", nullptr, nullptr, [] {}, table},
        {"a sheet closed with Escape", table, [] {}, "Accounts/New Account Group…", "Group", nullptr, [] {}, table},
        {"a question answered", table, [&] { pressKey(Qt::Key_Up); }, "Transactions/Delete Transaction", "#deleteTransactionWarning",
         "Cancel", [] {}, table},
        {"a new transaction given up with Escape", table, newTransaction, nullptr, nullptr, nullptr, [] { pressKey(Qt::Key_Escape); }, table},
        {"a new transaction deleted from the menu", table, newTransaction, "Transactions/Delete Transaction",
         "#deleteTransactionWarning", "Delete", [] {}, table},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        window->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }, 2000));
        road.start->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == road.start; }, 1000));
        road.before();
        bool answered = false;
        std::unique_ptr<WindowWatch> watch;
        if (road.answer)
            watch = std::make_unique<WindowWatch>(QString::fromLatin1(road.answer), [&](QWidget *shown) {
                answered = true;
                if (road.button)
                    clickButton(shown, QString::fromLatin1(road.button));
                else
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown, Qt::Key_Escape);
            });
        if (road.command)
            ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8(road.command)));
        if (road.answer)
            ASSERT_TRUE(waitFor([&] { return answered; }, 5000)) << road.answer << " shows";
        pause(300);
        road.after();
        pause(300);
        QWidget *keys = QApplication::focusWidget();
        EXPECT_TRUE(keys && keys->isVisible() && keys->window() == window)
            << "the keys are in a visible control of the window: " << describeWidget(keys);
        EXPECT_EQ(keys, road.expected) << "the keys are back where they were: " << describeWidget(keys);
        walk.shot(QStringLiteral("after-menu"), window);
    }
}
