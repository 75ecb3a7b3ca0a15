// Typing as a person types at the register, by keys alone: split lines
// typed line after line (fast and slowly, in English and in German) stay
// in the lines they were typed in; Escape on a new entry leaves Undo and
// Redo as they were; the cleared-edit warning a key brings up has the keys
// every time; the register's Home and End, its search and its focus mark.

#include "WalkHarness.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace walktyping {

// How the keys come: each posted before any is handled (a busy moment:
// the window system queued them), each delivered to whatever has the keys
// by then; or one by one with the application's answer between them.
enum class Pace { Queued, Slow };

struct Key
{
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

QList<Key> keysOf(const QString &text)
{
    QList<Key> keys;
    for (const QChar c : text) {
        const int code = c.toUpper().unicode();
        keys.append({Qt::Key(code), QString(c)});
    }
    return keys;
}

Key tab()
{
    return {Qt::Key_Tab, QString()};
}

void pressEach(const QList<Key> &keys, Pace pace)
{
    for (const Key &each : keys) {
        const auto deliver = [each] {
            QWidget *target = focused() ? focused() : QApplication::activeWindow();
            if (!target)
                return;
            QKeyEvent press(QEvent::KeyPress, each.key, each.modifiers, each.text);
            QApplication::sendEvent(target, &press);
            QWidget *still = focused() ? focused() : target;
            QKeyEvent release(QEvent::KeyRelease, each.key, each.modifiers, each.text);
            QApplication::sendEvent(still, &release);
        };
        if (pace == Pace::Queued) {
            QTimer::singleShot(0, qApp, deliver);
        } else {
            deliver();
            pause(40);
        }
    }
    if (pace == Pace::Queued)
        pause(300);
}

// An amount as this session's locale writes it ("12.50", German "12,50").
QString typedAmount(double amount)
{
    return QLocale().toString(amount, 'f', 2);
}

// The Edit menu's item as the menu shows it when opened: its text, or
// empty when it is disabled or missing.
QString editItemByShortcut(QMainWindow *window, const QString &shortcut)
{
    QMenu *edit = nullptr;
    for (QAction *action : window->menuBar()->actions())
        if (action->menu())
            for (QAction *item : action->menu()->actions())
                if (item->shortcuts().contains(QKeySequence(shortcut)))
                    edit = action->menu();
    if (!edit)
        return {};
    emit edit->aboutToShow();
    for (QAction *item : edit->actions())
        if (item->shortcuts().contains(QKeySequence(shortcut)))
            return item->isEnabled() ? item->text().remove(QLatin1Char('&')) : QString();
    return {};
}

class TypingRoad : public RegisterRoad
{
public:
    using RegisterRoad::RegisterRoad;

    // Tab until the control of that name has the keys.
    bool tabTo(const char *name, int tabs = 30)
    {
        for (int i = 0; i < tabs; ++i) {
            QWidget *at = window->focusWidget();
            if (at && at->objectName() == QLatin1String(name))
                return true;
            pressKey(Qt::Key_Tab, Qt::NoModifier, 20);
        }
        return window->focusWidget() && window->focusWidget()->objectName() == QLatin1String(name);
    }
};

// Saved as a person saves, by its key (in any language); a committed
// entry was saved with it already.
void saveWhatIsLeft(QMainWindow *window)
{
    SmallScreen::activate(window);
    pressKey(Qt::Key_S, Qt::ControlModifier, 200);
}

// The saved transaction of that payee, or an empty object.
QJsonObject savedTransaction(const QString &package, const QString &title)
{
    for (const QJsonValue &each : savedTransactions(package))
        if (each.toObject().value(QStringLiteral("title")).toString() == title)
            return each.toObject();
    return {};
}

// Its lines other than Checking's, "account amount" each, sorted.
QStringList splitLinesOf(const QJsonObject &transaction)
{
    QStringList lines;
    for (const QJsonValue &line : transaction.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject each = line.toObject();
        const QString account = each.value(QStringLiteral("account")).toString();
        if (account != QStringLiteral("Checking"))
            lines.append((account.isEmpty() ? QStringLiteral("(none)") : account) + QLatin1Char(' ')
                         + each.value(QStringLiteral("amount")).toString());
    }
    lines.sort();
    return lines;
}

// An amount read back as a number with two decimals, sign kept.
QString plain(const QString &amount)
{
    bool ok = false;
    const double value = amount.toDouble(&ok);
    return ok ? QString::number(value, 'f', 2) : amount;
}

QStringList plainLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        const qsizetype space = line.lastIndexOf(QLatin1Char(' '));
        out.append(line.left(space + 1) + plain(line.mid(space + 1)));
    }
    return out;
}

// The split lines typed by keys, three of them, in one case.
void typeThreeSplitLines(TypingRoad &road, Pace pace, const QString &payee)
{
    QMainWindow *window = road.window;
    const int rows = road.table->model()->rowCount();
    SmallScreen::activate(window);
    road.table->setFocus(Qt::OtherFocusReason);
    pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([&] { return road.table->model()->rowCount() == rows + 1; }, 5000)) << "a new entry";
    ASSERT_TRUE(road.tabTo("payeeField")) << describeWidget(focused());
    pressEach(keysOf(payee), pace);
    ASSERT_TRUE(road.tabTo("debitField")) << describeWidget(focused());
    pressEach(keysOf(typedAmount(60)), pace);
    ASSERT_TRUE(road.tabTo("categoryField")) << describeWidget(focused());
    // The splits by their key, from the category field: the table takes the keys.
    pressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 100);
    QTableView *details = shownDetailsTable(window);
    ASSERT_TRUE(details) << "the splits show";
    ASSERT_TRUE(waitFor([&] { return focused() == details || details->isAncestorOf(focused()); }, 2000))
        << "the split lines have the keys: " << describeWidget(focused());
    road.walk.shot(QStringLiteral("splits-open"), window);

    // Category, Tab, Tab (past the memo), the withdrawal, Tab, Tab (past
    // the deposit) and on to the next line's category.
    const struct
    {
        const char *category;
        double amount;
    } lines[] = {{"Groceries", 12.5}, {"Dining", 20.25}, {"Utilities:Electric", 27.25}};
    QList<Key> keys;
    for (const auto &line : lines) {
        keys += keysOf(QString::fromLatin1(line.category));
        keys += {tab(), tab()};
        keys += keysOf(typedAmount(line.amount));
        keys += {tab(), tab()};
    }
    pressEach(keys, pace);
    road.walk.shot(QStringLiteral("typed"), window);
    // Return ends the open cell, and a second one saves the entry.
    pressKey(Qt::Key_Return, Qt::NoModifier, 200);
    if (waitForShownChild<QWidget>(window, QStringLiteral("saveButton"), 300))
        pressKey(Qt::Key_Return, Qt::NoModifier, 200);
    road.walk.shot(QStringLiteral("saved"), window);
    saveWhatIsLeft(window);

    const QJsonObject saved = savedTransaction(road.package, payee);
    ASSERT_FALSE(saved.isEmpty()) << "the entry is saved";
    EXPECT_EQ(plainLines(splitLinesOf(saved)).join(QStringLiteral(" | ")).toStdString(),
              "Dining 20.25 | Groceries 12.50 | Utilities:Electric 27.25")
        << "each line keeps what was typed into it, none uncategorised";
}

} // namespace walktyping

using namespace walktyping;

// Three split lines typed by keys: Tab out of a line's last cell goes to
// the next line's category (a new line after the last), never back into a
// line typed before; the saved entry holds the three as typed.
TEST(WalkTypingTest, SplitLinesTypedByKeysStayInTheLinesTheyWereTypedIn)
{
    TypingRoad road(QStringLiteral("typing-splits"));
    ASSERT_TRUE(road.open());
    const struct
    {
        const char *name;
        Pace pace;
    } cases[] = {{"keys queued", Pace::Queued}, {"typed slowly", Pace::Slow}};
    int n = 0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        typeThreeSplitLines(road, each.pace, QStringLiteral("Split Typist %1").arg(++n));
        if (HasFatalFailure())
            return;
    }
}

TEST(WalkTypingTest, DISABLED_SplitLinesTypedByKeysInGerman)
{
    TypingRoad road(QStringLiteral("typing-splits-de"));
    ASSERT_TRUE(road.open());
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(",")) << "the German session writes amounts with a comma";
    typeThreeSplitLines(road, Pace::Queued, QStringLiteral("Split Typist 1"));
    if (HasFatalFailure())
        return;
    typeThreeSplitLines(road, Pace::Slow, QStringLiteral("Split Typist 2"));
}

TEST(WalkTypingTest, SplitLinesTypedByKeysStayInTheirLinesInGerman)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkTypingTest.DISABLED_SplitLinesTypedByKeysInGerman"),
                                          germanSession()));
}

namespace walktyping {

// The visible begin-editing warning, or null.
QMessageBox *shownWarning()
{
    for (QWidget *each : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(each);
            box && box->isVisible() && box->objectName() == QStringLiteral("beginEditingWarning"))
            return box;
    return nullptr;
}

// A withdrawal row from `from` on selected, the editor over it; -1 when none.
int selectWithdrawal(TypingRoad &road, int from)
{
    for (int row = from; row < from + 40 && row < road.table->model()->rowCount(); ++row) {
        if (!clickRegisterRow(road.table, row))
            continue;
        QLineEdit *debit = road.field("debitField");
        if (debit && !debit->text().isEmpty())
            return row;
    }
    return -1;
}

// The lines of `after` that `before` did not have.
QStringList added(const QStringList &before, QStringList after)
{
    for (const QString &line : before)
        after.removeOne(line);
    return after;
}

} // namespace walktyping

// The cleared-edit warning a key brings up has the keys every time, also
// when the window under it took them back as it showed (as a window
// manager may): Return presses Edit, the key typed goes to the amount, the
// keys typed next follow it, and the amount is saved.
TEST(WalkTypingTest, TheClearedEditWarningAKeyBringsUpHasTheKeysEveryTime)
{
    TypingRoad road(QStringLiteral("typing-cleared-warning"));
    ASSERT_TRUE(road.open());
    int from = 2;
    for (int round = 1; round <= 4; ++round) {
        const bool keysTakenBack = round % 2 == 0;
        SCOPED_TRACE(keysTakenBack ? "the window under it took the keys back" : "shown as it is");
        SCOPED_TRACE(round);
        const int row = selectWithdrawal(road, from);
        ASSERT_GE(row, 0);
        from = row + 1;
        QAbstractButton *cleared = clickClearedBoxUntilCleared(road.window);
        ASSERT_TRUE(cleared);
        ASSERT_EQ(cleared->property("imageName").toString(), QStringLiteral("line_item_cleared.png"));
        ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("File/Save")));
        const QStringList before = savedCheckingLines(road.package);

        QLineEdit *debit = road.field("debitField");
        QTest::mouseClick(debit, Qt::LeftButton);
        pause(50);
        debit->selectAll();
        pressKey(Qt::Key_2, Qt::NoModifier, 0);
        QMessageBox *warning = nullptr;
        ASSERT_TRUE(waitFor([&] { return (warning = shownWarning()) != nullptr; }, 3000)) << "the warning shows";
        if (keysTakenBack)
            road.window->activateWindow();
        pause(300);
        road.walk.shot(QStringLiteral("warning-%1").arg(round), road.window);
        EXPECT_EQ(QApplication::activeWindow(), warning) << "the warning's window is active";
        EXPECT_TRUE(focused() && warning->isAncestorOf(focused())) << "the warning has the keys: " << describeWidget(focused());
        pressKey(Qt::Key_Return, Qt::NoModifier, 300);
        ASSERT_TRUE(waitFor([&] { return !shownWarning(); }, 2000)) << "Return answers it";
        pressKey(Qt::Key_5, Qt::NoModifier, 100);
        EXPECT_EQ(road.field("debitField")->text().toStdString(), "25") << "the key typed and the next both land";
        pressKey(Qt::Key_Return, Qt::NoModifier, 300);
        saveWhatIsLeft(road.window);
        const QStringList now = added(before, savedCheckingLines(road.package));
        ASSERT_EQ(now.size(), 1) << now.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(now.first().endsWith(QStringLiteral(" -25"))) << now.first().toStdString();
    }
}

// Escape on a new entry, untouched or typed into, leaves Undo and Redo as
// they were: the Redo offered before still redoes.
TEST(WalkTypingTest, EscapeOnANewEntryLeavesUndoAndRedoAsTheyWere)
{
    TypingRoad road(QStringLiteral("typing-escape-redo"));
    ASSERT_TRUE(road.open());
    const int row = selectWithdrawal(road, 3);
    ASSERT_GE(row, 0);
    const QString payee = road.field("payeeField")->text();
    QLineEdit *debit = road.field("debitField");
    QTest::mouseClick(debit, Qt::LeftButton);
    pause(50);
    debit->selectAll();
    pressKey(Qt::Key_7, Qt::NoModifier, 0);
    if (QMessageBox *warning = nullptr; waitFor([&] { return (warning = shownWarning()) != nullptr; }, 1500)) {
        ASSERT_TRUE(answerMessageBox(warning, QStringLiteral("Edit")));
    }
    pause(200);
    pressKey(Qt::Key_7, Qt::NoModifier, 50);
    pressKey(Qt::Key_Return, Qt::NoModifier, 300);
    saveWhatIsLeft(road.window);
    const auto edited = [&] {
        for (const QString &line : savedCheckingLines(road.package))
            if (line.contains(payee) && line.endsWith(QStringLiteral(" -77")))
                return true;
        return false;
    };
    ASSERT_TRUE(edited()) << "the amount changed";
    const QString undo = editItemByShortcut(road.window, QStringLiteral("Ctrl+Z"));
    ASSERT_FALSE(undo.isEmpty());
    ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("Edit/") + undo));
    pause(200);
    const QString undoBefore = editItemByShortcut(road.window, QStringLiteral("Ctrl+Z"));
    const QString redoBefore = editItemByShortcut(road.window, QStringLiteral("Ctrl+Shift+Z"));
    ASSERT_FALSE(redoBefore.isEmpty()) << "Undo offers Redo; undone: " << undo.toStdString() << ", now: " << undoBefore.toStdString();

    const struct
    {
        const char *name;
        const char *typed;
    } cases[] = {{"untouched", ""}, {"a payee typed", "Corner Shop"}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const int rows = road.table->model()->rowCount();
        road.table->setFocus(Qt::OtherFocusReason);
        pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, 100);
        ASSERT_TRUE(waitFor([&] { return road.table->model()->rowCount() == rows + 1; }, 5000)) << "a new entry";
        if (*each.typed) {
            ASSERT_TRUE(road.tabTo("payeeField"));
            pressEach(keysOf(QString::fromLatin1(each.typed)), Pace::Slow);
        }
        for (int i = 0; i < 3 && road.table->model()->rowCount() != rows; ++i)
            pressKey(Qt::Key_Escape, Qt::NoModifier, 150);
        ASSERT_EQ(road.table->model()->rowCount(), rows) << "Escape takes the entry back";
        road.walk.shot(QStringLiteral("escaped"), road.window);
        EXPECT_EQ(editItemByShortcut(road.window, QStringLiteral("Ctrl+Z")).toStdString(), undoBefore.toStdString());
        EXPECT_EQ(editItemByShortcut(road.window, QStringLiteral("Ctrl+Shift+Z")).toStdString(), redoBefore.toStdString())
            << "the Redo offered before is offered still";
    }
    ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("Edit/") + redoBefore));
    pause(200);
    ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("File/Save")));
    EXPECT_TRUE(edited()) << "Redo put the changed amount back in the document";
}

namespace walktyping {

// The register's one selected row, or -1.
int selectedRow(QTableView *table)
{
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// Whether the row shows in the register's viewport (some of it at least).
bool rowInView(QTableView *table, int row)
{
    if (row < 0)
        return false;
    const int top = table->rowViewportPosition(row);
    return top + table->rowHeight(row) > 0 && top < table->viewport()->height();
}

// How many pixels of `rect` in `image` are near `color`.
int pixelsOf(const QImage &image, const QRect &rect, const QColor &color)
{
    int count = 0;
    const QRect within = rect.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor at = image.pixelColor(x, y);
            if (std::abs(at.red() - color.red()) + std::abs(at.green() - color.green())
                    + std::abs(at.blue() - color.blue()) < 60)
                ++count;
        }
    return count;
}

// The ring's colour along the inner edge of `rect` of `image`: pixels of
// the frame two points in, left and right edges.
int ringPixels(const QImage &image, const QRect &rect, const QColor &color)
{
    const QRect left(rect.left() + 1, rect.top() + 4, 2, rect.height() - 8);
    const QRect right(rect.right() - 2, rect.top() + 4, 2, rect.height() - 8);
    return pixelsOf(image, left, color) + pixelsOf(image, right, color);
}

} // namespace walktyping

// Home and End in the register go to its first and last transaction, as
// Ctrl+Home and Ctrl+End do, each row chosen alone and shown.
TEST(WalkTypingTest, HomeAndEndGoToTheRegistersFirstAndLastTransaction)
{
    TypingRoad road(QStringLiteral("typing-home-end"));
    ASSERT_TRUE(road.open());
    QTableView *table = road.table;
    const int last = table->model()->rowCount() - 1;
    ASSERT_GT(last, 20);
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool toLast;
    } cases[] = {{"Home", Qt::Key_Home, Qt::NoModifier, false},
                 {"End", Qt::Key_End, Qt::NoModifier, true},
                 {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, false},
                 {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, true}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        table->scrollTo(table->model()->index(last / 2, 0), QAbstractItemView::PositionAtCenter);
        ASSERT_TRUE(clickRegisterRow(table, last / 2));
        table->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitFor([&] { return focused() == table; }, 1000)) << describeWidget(focused());
        pressKey(each.key, each.modifiers, 200);
        const int row = selectedRow(table);
        EXPECT_EQ(row, each.toLast ? last : 0) << "the row chosen";
        EXPECT_TRUE(rowInView(table, row)) << "and shown";
        EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1) << "alone";
    }
    road.walk.shot(QStringLiteral("home-end"), road.window);
}

// Clearing a search keeps the transaction chosen while searching chosen
// and in view, wherever it lies in the register; one chosen before a
// search that hid it is chosen again, and shown, when the search is cleared.
TEST(WalkTypingTest, ClearingASearchKeepsTheChosenTransactionInView)
{
    TypingRoad road(QStringLiteral("typing-search-clear"));
    ASSERT_TRUE(road.open());
    QTableView *table = road.table;
    const int all = table->model()->rowCount();
    const struct
    {
        const char *name;
        bool lastFound; // the last row found, else the first
        bool clearButton; // the field's clear button, else its text deleted by keys
    } cases[] = {{"the first found, cleared by keys", false, false},
                 {"the last found, cleared by keys", true, false},
                 {"the last found, cleared by the field's button", true, true},
                 {"the first found, cleared by the field's button", false, true}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        SmallScreen::activate(road.window);
        pressKey(Qt::Key_F, Qt::ControlModifier, 100);
        ASSERT_TRUE(focused() && focused()->objectName() == QLatin1String("searchField")) << describeWidget(focused());
        pressEach(keysOf(QStringLiteral("Fuel Stop")), Pace::Slow);
        ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() < all && table->model()->rowCount() > 2; }, 3000))
            << "the search finds some";
        const int found = each.lastFound ? table->model()->rowCount() - 1 : 0;
        table->scrollTo(table->model()->index(found, 0));
        ASSERT_TRUE(clickRegisterRow(table, found));
        const QString date = road.field("dateField")->text();
        const QString amount = road.field("debitField")->text() + road.field("creditField")->text();
        // Cleared as a person clears it: into the field, all of it deleted;
        // or its clear button clicked.
        QWidget *search = waitForShownChild<QLineEdit>(road.window, QStringLiteral("searchField"));
        ASSERT_TRUE(search);
        if (each.clearButton) {
            QAbstractButton *clear = nullptr;
            for (QAbstractButton *button : search->findChildren<QAbstractButton *>())
                if (button->isVisible())
                    clear = button;
            ASSERT_TRUE(clear) << "the field shows its clear button";
            QTest::mouseClick(clear, Qt::LeftButton);
        } else {
            search->setFocus(Qt::ShortcutFocusReason);
            pressKey(Qt::Key_A, Qt::ControlModifier);
            pressKey(Qt::Key_Backspace);
        }
        ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == all; }, 3000)) << "the whole register again";
        pause(300);
        road.walk.shot(QStringLiteral("cleared"), road.window);
        const int row = selectedRow(table);
        ASSERT_GE(row, 0) << "the transaction stays chosen";
        EXPECT_EQ(road.field("dateField")->text(), date);
        EXPECT_EQ(road.field("debitField")->text() + road.field("creditField")->text(), amount);
        EXPECT_TRUE(rowInView(table, row)) << "and in view: row " << row << " of " << all;
    }

    // Chosen before the search, near the register's end; hidden by it.
    SCOPED_TRACE("chosen before a search that hid it");
    const int chosen = all - 3;
    table->scrollTo(table->model()->index(chosen, 0));
    ASSERT_TRUE(clickRegisterRow(table, chosen));
    const QString payee = road.field("payeeField")->text();
    const QString date = road.field("dateField")->text();
    ASSERT_NE(payee, QStringLiteral("Fuel Stop"));
    SmallScreen::activate(road.window);
    pressKey(Qt::Key_F, Qt::ControlModifier, 100);
    pressEach(keysOf(QStringLiteral("Fuel Stop")), Pace::Slow);
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() < all; }, 3000));
    EXPECT_EQ(selectedRow(table), -1) << "the search hides it";
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == all; }, 3000));
    pause(300);
    road.walk.shot(QStringLiteral("hidden-comes-back"), road.window);
    const int row = selectedRow(table);
    ASSERT_GE(row, 0) << "it is chosen again";
    EXPECT_EQ(road.field("payeeField")->text(), payee);
    EXPECT_EQ(road.field("dateField")->text(), date);
    EXPECT_TRUE(rowInView(table, row)) << "and in view: row " << row << " of " << all;
}

// The row that has the keys shows a focus mark: the register's chosen row
// (the editor over it) while the register has the keys, and the source
// list's chosen row while the list has them; neither once the keys left.
TEST(WalkTypingTest, TheRowThatHasTheKeysShowsAFocusMark)
{
    TypingRoad road(QStringLiteral("typing-focus-mark"));
    ASSERT_TRUE(road.open());
    QTableView *table = road.table;
    QTreeView *list = Walk::sourceList(road.window);
    ASSERT_TRUE(list);
    ASSERT_TRUE(clickRegisterRow(table, 3));
    QWidget *editor = waitForShownChild<QWidget>(road.window, QStringLiteral("transactionEditorView"), 1000);
    ASSERT_TRUE(editor) << "the editor lies over the chosen row";

    const QColor ring = table->palette().color(QPalette::Active, QPalette::Highlight);
    // What the screen shows, as the window last painted itself (a widget's
    // own grab would paint it afresh).
    const auto shown = [&](QWidget *widget) {
        pause(100);
        const QPoint at = widget->mapTo(road.window, QPoint(0, 0));
        return road.window->screen()
            ->grabWindow(road.window->winId(), at.x(), at.y(), widget->width(), widget->height())
            .toImage();
    };
    const auto markOnTheRegister = [&] { return ringPixels(shown(editor), editor->rect(), ring); };
    const auto markOnTheList = [&] {
        // The whole row, as its selection bar spans it.
        const QRect cell = list->visualRect(list->currentIndex());
        const QRect row(0, cell.y(), list->viewport()->width(), cell.height() - 2);
        const QColor onSelection = QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
        return ringPixels(shown(list->viewport()), row, onSelection);
    };
    const struct
    {
        const char *name;
        QWidget *keys;
        bool registerMarked;
        bool listMarked;
    } cases[] = {{"the register has the keys", table, true, false},
                 {"the source list has them", list, false, true},
                 {"the search field has them", nullptr, false, false}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        QWidget *keys = each.keys ? each.keys : waitForShownChild<QLineEdit>(road.window, QStringLiteral("searchField"));
        ASSERT_TRUE(keys);
        keys->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return focused() == keys; }, 1000)) << describeWidget(focused());
        road.walk.shot(QStringLiteral("focus-mark"), road.window);
        const int onRegister = markOnTheRegister();
        const int onList = markOnTheList();
        if (each.registerMarked)
            EXPECT_GT(onRegister, editor->height()) << "the register's row shows the mark";
        else
            EXPECT_LT(onRegister, editor->height() / 4) << "no mark on the register's row";
        if (each.listMarked)
            EXPECT_GT(onList, list->visualRect(list->currentIndex()).height()) << "the list's row shows the mark";
        else
            EXPECT_LT(onList, list->visualRect(list->currentIndex()).height() / 4) << "no mark on the list's row";
    }
}

// A report's drill-down (a category's transactions) opens at its top,
// wherever in the report the row clicked lay; Back goes to the report.
TEST(WalkTypingTest, ADrillDownOpensAtItsTop)
{
    // The known state with a report of last year's spending, whose
    // categories' transactions run over several pages.
    TypingRoad road(QStringLiteral("typing-drill-down"));
    ASSERT_TRUE(road.open(QStringLiteral("Checking"), [](const QString &package) {
        const QJsonObject added = askProbeAll({QJsonObject{
            {QStringLiteral("op"), QStringLiteral("doc.addReport")}, {QStringLiteral("path"), package},
            {QStringLiteral("name"), QStringLiteral("Last Year")}, {QStringLiteral("type"), 1},
            {QStringLiteral("currency"), QStringLiteral("USD")}, {QStringLiteral("option"), 11},
            {QStringLiteral("today"), QStringLiteral("2026-06-15")}}});
        return added.value(QStringLiteral("ok")).toBool();
    }));
    QMainWindow *window = road.window;
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Last Year")));
    QAbstractScrollArea *scroller = nullptr;
    ASSERT_TRUE(waitFor([&] {
        scroller = waitForShownChild<QAbstractScrollArea>(window, QStringLiteral("reportScrollArea"), 100);
        return scroller && scroller->verticalScrollBar()->maximum() > 0;
    }, 8000)) << "the report is longer than the window";
    QWidget *back = waitForShownChild<QWidget>(window, QStringLiteral("navigationBack"));
    ASSERT_TRUE(back);
    ASSERT_FALSE(back->isEnabled());
    // Read larger, so that even a short list is longer than the window.
    auto *zoomIn = waitForShownChild<QAbstractButton>(window, QStringLiteral("zoomIn"));
    ASSERT_TRUE(zoomIn);
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(zoomIn, Qt::LeftButton);
        pause(100);
    }
    scroller->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_End, Qt::NoModifier, 200);
    QScrollBar *bar = scroller->verticalScrollBar();
    ASSERT_GT(bar->value(), 0) << "End goes to the report's end";
    road.walk.shot(QStringLiteral("report-end"), window);

    // A category's row clicked as a person clicks it, in the lower part of
    // the window, the report scrolled down; until one drills down.
    QWidget *pages = scroller->viewport();
    const int scrolled = bar->maximum() / 3;
    bool drilled = false;
    for (int y = pages->height() - 6; y > pages->height() / 3 && !drilled; y -= 7) {
        bar->setValue(scrolled);
        pause(30);
        const QPoint at(pages->width() / 2 - 150, y);
        QWidget *child = pages->childAt(at);
        if (!child)
            continue;
        const QPoint there = child->mapFrom(pages, at);
        QTest::mouseMove(child, there);
        QTest::mouseClick(child, Qt::LeftButton, {}, there);
        QCoreApplication::processEvents();
        if (!back->isEnabled())
            continue;
        drilled = true;
    }
    ASSERT_TRUE(drilled) << "a category's row drills down";
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }, 5000)) << "its list is longer than the window";
    pause(500);
    road.walk.shot(QStringLiteral("drilled"), window);
    EXPECT_EQ(bar->value(), bar->minimum()) << "the drill-down opens at its top";
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !back->isEnabled(); }, 3000)) << "Back goes to the report";
}

// The import review lists its transactions in the register's table: Home
// and End go to its first and last transaction there too.
TEST(WalkTypingTest, HomeAndEndGoToTheFirstAndLastTransactionOfTheImportReview)
{
    TypingRoad road(QStringLiteral("typing-import-home-end"));
    ASSERT_TRUE(road.open());
    const QString qif = QDir(homePath()).filePath(QStringLiteral("Documents/bank.qif"));
    {
        QFile file(qif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("!Account\nNChecking\nTBank\n^\n!Type:Bank\n");
        for (int day = 1; day <= 12; ++day)
            file.write(QStringLiteral("D03/%1/2025\nT-%2.00\nPShop %1\nLGroceries\n^\n").arg(day + 12).arg(day * 3).toUtf8());
    }
    {
        WindowWatch choose(QStringLiteral("Import"), [&](QWidget *dialog) {
            if (auto *panel = qobject_cast<QFileDialog *>(dialog))
                typePathAndReturn(panel, qif);
        });
        ASSERT_TRUE(Walk::chooseMenuItem(road.window, QString::fromUtf8("File/Import…")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
    }
    QWidget *review = nullptr;
    waitFor([&] {
        for (QWidget *each : visibleWindows())
            if (each != road.window && each->findChild<QTableView *>(QStringLiteral("lineItemTableView")))
                review = each;
        return review != nullptr;
    }, 15000);
    QStringList shown;
    for (QWidget *window : visibleWindows())
        shown.append(window->objectName() + QLatin1Char('/') + window->windowTitle());
    ASSERT_TRUE(review) << "the import review shows: " << shown.join(QStringLiteral(", ")).toStdString();
    // Its two registers: the account's own transactions, and the file's.
    QList<QTableView *> tables;
    ASSERT_TRUE(waitFor([&] {
        tables.clear();
        for (QTableView *each : review->findChildren<QTableView *>(QStringLiteral("lineItemTableView")))
            if (each->isVisible() && each->model() && each->model()->rowCount() > 0)
                tables.append(each);
        return tables.size() == 2;
    }, 15000)) << "the review lists the account's and the file's transactions";
    road.walk.shot(QStringLiteral("review-shown"), review);
    for (QTableView *table : tables) {
        SCOPED_TRACE(table->model()->rowCount());
        const int last = table->model()->rowCount() - 1;
        const struct
        {
            const char *name;
            Qt::Key key;
            int row;
        } cases[] = {{"End", Qt::Key_End, last}, {"Home", Qt::Key_Home, 0}};
        for (const auto &each : cases) {
            SCOPED_TRACE(each.name);
            table->scrollTo(table->model()->index(last / 2, 0));
            ASSERT_TRUE(clickRegisterRow(table, last / 2));
            table->setFocus(Qt::OtherFocusReason);
            // To the table, whatever window the platform calls active.
            QTest::keyClick(table, each.key);
            pause(200);
            EXPECT_EQ(selectedRow(table), each.row);
            EXPECT_TRUE(rowInView(table, selectedRow(table)));
        }
    }
    road.walk.shot(QStringLiteral("review"), review);
    closeAsCancelled(review);
}
