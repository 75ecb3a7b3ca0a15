// The command table run against the application in its known state: each
// row's command reached the way a person reaches it, and its effect looked
// for. A command in a menu without a row fails the walk.

#include "WalkCommandTable.h"
#include "WalkHarness.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <QTest>
#include <QUrl>

#include <iostream>

using namespace walk;

namespace {

// The known state, opened from a copy in the fresh home.
class KnownState
{
public:
    // The walk member is constructed before the body runs, so homePath() is asked after it exists,
    // and the copy has to be on disk before start() is handed its path. A failed copy is reported
    // with EXPECT because ASSERT cannot be used in a constructor; the tests themselves check the
    // window pointer before going on.
    KnownState() : walk(QStringLiteral("commands"))
    {
        package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
        EXPECT_TRUE(copyPackage(knownStatePackage(), package));
        walk.start({package});
        window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    }

    Walk walk;
    QString package;
    // Looked up again after a row has run, so a row that replaces the document window does not
    // leave the next one with an old pointer.
    QMainWindow *window = nullptr;
};

// Drops the mnemonic marks, so "&File" compares equal to "File" in the table. A doubled "&&"
// vanishes as well, so a row's path is written without ampersands.
QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

bool tableHolds(const QString &where)
{
    for (const CommandRow &row : commandTable()) {
        const QString listed = QString::fromUtf8(row.where);
        if (listed == where)
            return true;
        if (listed.endsWith(QStringLiteral("/*")) && where.startsWith(listed.chopped(1)))
            return true;
    }
    return false;
}

// Walks the menu depth first and appends full paths to `found`. An item with a submenu is listed
// itself and then followed by its children, so both need rows. Separators and hidden actions are
// left out, as a person cannot choose them.
void collectMenu(QMenu *menu, const QString &prefix, QStringList &found)
{
    emit menu->aboutToShow(); // the menus that build their items as they open
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString where = prefix + QLatin1Char('/') + plain(action->text());
        found.append(where);
        if (action->menu() && !tableHolds(where + QStringLiteral("/*")))
            collectMenu(action->menu(), where, found);
    }
    emit menu->aboutToHide();
}


// The point is in viewport coordinates, so callers pass table->viewport() along with it. Scrolling
// comes first because visualRect() depends on the scroll position. The model needs at least one
// row and two columns, otherwise the index is invalid and the point lies on no transaction.
QPoint firstRegisterRow(QTableView *table)
{
    const QModelIndex index = table->model()->index(0, 1);
    table->scrollTo(index);
    return table->visualRect(index).center();
}

// Every command of the window: its menu bar, toolbar and context menus.
QStringList commandsOf(KnownState &state)
{
    QStringList found;
    for (QAction *top : state.window->menuBar()->actions()) {
        if (top->menu())
            collectMenu(top->menu(), plain(top->text()), found);
    }
    // An action without a text or without a widget on its toolbar gives a person nothing to name
    // or click, so it is not counted as a command.
    for (QToolBar *toolbar : state.window->findChildren<QToolBar *>()) {
        for (QAction *action : toolbar->actions()) {
            if (!action->isSeparator() && !action->text().isEmpty() && toolbar->widgetForAction(action))
                found.append(QStringLiteral("toolbar/") + plain(action->text()));
        }
    }
    for (const char *row : {"Checking", "Brokerage", "Car Loan", "Categories", "Scheduled Transactions"}) {
        const QString where = QStringLiteral("sourcelist/") + QString::fromUtf8(row);
        const bool shown = Walk::withSourceListContextMenu(state.window, QString::fromUtf8(row), [&](QMenu *menu) {
            collectMenu(menu, where, found);
            menu->close();
        });
        // The suffix makes a path that an ordinary row does not match, so a context menu that
        // fails to open turns up among the missing commands instead of passing unnoticed.
        if (!shown)
            found.append(where + QStringLiteral(" (no context menu)")); // a row without one says so
    }
    if (Walk::clickSourceListRow(state.window, QStringLiteral("Checking"))) {
        // The pointer taken in the initializer may be null or belong to the view shown before; it
        // is fetched again once the wait succeeds. If no register appears, nothing is collected
        // here and the table's "register/…" rows are reported as stale.
        if (QTableView *table = shownRegister(state.window); waitFor([&] { return shownRegister(state.window); }, 3000)) {
            table = shownRegister(state.window);
            Walk::withContextMenuAt(table->viewport(), firstRegisterRow(table), [&](QMenu *menu) {
                collectMenu(menu, QStringLiteral("register"), found);
                menu->close();
            });
        }
    }
    return found;
}

} // namespace

// Compares the two lists in both directions: commands found in the window against the table, then
// the table's rows against what was found. Nothing is triggered here, so a row whose effect is
// broken still passes this test.
TEST(WalkCommandTableTest, EveryCommandOfTheMenusToolbarAndContextMenusHasARow)
{
    KnownState state;
    ASSERT_TRUE(state.window);
    state.walk.shot(QStringLiteral("known-state"), state.window);
    QStringList missing;
    const QStringList commands = commandsOf(state);
    for (const QString &where : commands) {
        if (!tableHolds(where))
            missing.append(where);
    }
    EXPECT_TRUE(missing.isEmpty()) << "commands without a row in WalkCommandTable.cpp:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
    // And no row names a command that is gone.
    QStringList stale;
    const QSet<QString> present(commands.cbegin(), commands.cend());
    for (const CommandRow &row : commandTable()) {
        const QString where = QString::fromUtf8(row.where);
        if (!where.endsWith(QStringLiteral("/*")) && !present.contains(where))
            stale.append(where);
    }
    EXPECT_TRUE(stale.isEmpty()) << "rows whose command no menu holds:\n" << stale.join(QLatin1Char('\n')).toStdString();
}

namespace {

// The windows that appear while a command runs: each is recorded,
// photographed and closed again, so the next row starts from the known
// state (also when the window runs its own event loop).
class WindowCollector
{
public:
    // Windows already visible, the document window among them, are remembered so that they are
    // neither reported nor closed. The collector therefore has to exist before the command is
    // triggered.
    WindowCollector(Walk &walk, const QString &row) : m_walk(walk), m_row(row)
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                m_before.insert(window);
        }
        // The timer also ticks inside a dialog's own event loop. Without it a command that opens a
        // modal dialog would not return, as nothing else would close that dialog.
        m_timer.setInterval(25);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { collect(); });
        m_timer.start();
    }
    ~WindowCollector() { m_timer.stop(); }

    // Runs on the timer and once more directly at the end of runRow(). Menus, pop-ups and tool
    // tips are passed over, so the menu a command is being chosen from is not closed under the
    // click.
    void collect()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || m_before.contains(window) || qobject_cast<QMenu *>(window)
                || window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup)
                continue;
            // Marked as seen before it is photographed and closed, so that a tick arriving in
            // between does not record the same window twice.
            m_before.insert(window);
            titles.append(window->windowTitle());
            QStringList named{window->objectName()};
            for (QWidget *child : window->findChildren<QWidget *>()) {
                if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")))
                    named.append(child->objectName());
            }
            names.append(named.join(QLatin1Char(' ')));
            auto *box = qobject_cast<QMessageBox *>(window);
            // An empty string stands in for windows that are not message boxes, which keeps the
            // three lists the same length; saw() and described() read them by a shared index.
            texts.append(box ? box->text() : QString());
            m_walk.shot(m_row, window);
            // A dialog may delete itself when it is finished, so the pointer is guarded before the
            // second attempt. done(Rejected) ends a modal loop as Cancel would; close() handles
            // plain windows and dialogs that stayed open.
            QPointer<QWidget> alive(window);
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->done(QDialog::Rejected);
            if (alive && alive->isVisible())
                alive->close();
        }
    }

    bool saw(const QString &what) const
    {
        for (qsizetype i = 0; i < titles.size(); ++i) {
            // With '#' the rest must equal one whole object name: "#Preferences" is not satisfied
            // by a widget called "PreferencesToolbar". Otherwise `what` may appear anywhere in the
            // title or in the message box's text; the conditional operator binds more loosely than
            // ||, so both belong to the second branch.
            if (what.startsWith(QLatin1Char('#')) ? names.at(i).split(QLatin1Char(' ')).contains(what.mid(1))
                                                  : titles.at(i).contains(what) || texts.at(i).contains(what))
                return true;
        }
        return false;
    }

    QString described() const
    {
        QStringList seen;
        // At most the first four object names are printed, the window's own first, to keep a
        // failure message readable for windows with many widgets.
        for (qsizetype i = 0; i < titles.size(); ++i)
            seen.append(QStringLiteral("“%1” #%2 %3").arg(titles.at(i), names.at(i).section(QLatin1Char(' '), 0, 3), texts.at(i)));
        return seen.join(QStringLiteral(" | "));
    }

    QStringList titles;
    QStringList names;
    QStringList texts; // a message box's message

private:
    Walk &m_walk;
    QString m_row;
    // Windows to ignore: those visible at the start and those already collected. The pointers are
    // compared and not followed, so an entry may outlive its window.
    QSet<QWidget *> m_before;
    QTimer m_timer;
};

// Maps each file of the package to its modification time. Comparing two such maps shows a
// rewritten file by its time and an added or removed one by its key. Hidden files and
// subdirectories count too.
QMap<QString, QDateTime> packageFiles(const QString &package)
{
    QMap<QString, QDateTime> files;
    QDirIterator it(package, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, QFileInfo(path).lastModified());
    }
    return files;
}

bool enterState(KnownState &state, const QString &name)
{
    // The empty state selects nothing and resets nothing; the row runs with the selection that is
    // there.
    if (name.isEmpty())
        return true;
    if (name.endsWith(QStringLiteral("register"))) {
        // "register": Checking's; "Brokerage register": that account's.
        QString account = name.chopped(8).trimmed();
        if (account.isEmpty())
            account = QStringLiteral("Checking");
        // "brokerage register" loses its last eight characters, is trimmed to "brokerage" and
        // becomes "Brokerage"; plain "register" leaves nothing and means Checking. Just the first
        // letter is raised, so further capitals in an account's name must be written in the row.
        account[0] = account.at(0).toUpper();
        if (!Walk::clickSourceListRow(state.window, account))
            return false;
        if (!waitFor([&] { return shownRegister(state.window) != nullptr; }, 3000))
            return false;
        QTableView *table = shownRegister(state.window);
        // A person leaves an open in-place editor with Escape, and does not
        // click a selected row again (that would edit it).
        if (QWidget *focus = QApplication::focusWidget(); focus && focus != table && table->isAncestorOf(focus))
            QTest::keyClick(focus, Qt::Key_Escape);
        const QModelIndex first = table->model()->index(0, 1);
        // Both conditions are needed: the first row may be selected as part of a larger selection,
        // and the click then narrows it to that one row.
        if (!table->selectionModel()->isRowSelected(0, {}) || table->selectionModel()->selectedRows().size() != 1)
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, firstRegisterRow(table));
        else
            table->setFocus(Qt::MouseFocusReason);
        Q_UNUSED(first);
        pause(30);
        return true;
    }
    return Walk::clickSourceListRow(state.window, name);
}

// Opens the row's menu as a person does and reads its item: whether it is
// there, enabled, and opens a submenu.
struct ItemState
{
    bool found = false;
    bool enabled = false;
    bool submenu = false;
};

ItemState readItem(QAction *action)
{
    return action ? ItemState{true, action->isEnabled(), action->menu() != nullptr} : ItemState{};
}

// Follows the path one level at a time; "A/B" finds A among the menu's actions, then B in A's
// submenu. The submenu's aboutToShow is emitted first so that items built on opening exist. Where
// two items share a text, the later one is returned.
QAction *itemOf(QMenu *menu, const QString &path)
{
    QAction *found = nullptr;
    QList<QAction *> actions = menu->actions();
    for (const QString &part : path.split(QLatin1Char('/'))) {
        found = nullptr;
        for (QAction *action : actions) {
            if (!action->isSeparator() && plain(action->text()) == part)
                found = action;
        }
        if (!found)
            return nullptr;
        if (found->menu()) {
            emit found->menu()->aboutToShow();
            actions = found->menu()->actions();
        }
    }
    return found;
}

// Reads the item without triggering it. A default ItemState means the command was not found, which
// runRow() keeps apart from a disabled one.
ItemState itemState(KnownState &state, const QString &where)
{
    if (where.startsWith(QStringLiteral("toolbar/"))) {
        for (QToolBar *toolbar : state.window->findChildren<QToolBar *>()) {
            for (QAction *action : toolbar->actions()) {
                if (plain(action->text()) == where.mid(8))
                    return readItem(action);
            }
        }
        return {};
    }
    ItemState read;
    // Builds the callback that reads the item and closes the menu. The path is copied into it,
    // while the answer is written to the local `read`, so the callback has to run before this
    // function returns.
    const auto inMenu = [&](const QString &path) {
        return [&read, path](QMenu *menu) {
            read = readItem(itemOf(menu, path));
            menu->close();
        };
    };
    // For "sourcelist/Checking/A/B" section 1 is the row "Checking" and everything from section 2
    // on, "A/B", is the path inside its menu.
    if (where.startsWith(QStringLiteral("sourcelist/"))) {
        Walk::withSourceListContextMenu(state.window, where.section(QLatin1Char('/'), 1, 1),
                                        inMenu(where.section(QLatin1Char('/'), 2)));
        return read;
    }
    if (where.startsWith(QStringLiteral("register/"))) {
        if (QTableView *table = shownRegister(state.window))
            Walk::withContextMenuAt(table->viewport(), firstRegisterRow(table), inMenu(where.mid(9)));
        return read;
    }
    // The menu bar's menu opened, as a person looks at it.
    QAction *top = Walk::menuBarAction(state.window, where.section(QLatin1Char('/'), 0, 0));
    if (!top || !top->menu())
        return {};
    state.window->activateWindow();
    waitFor([&] { return QApplication::activeWindow() == state.window; }, 1000);
    QMenuBar *bar = state.window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    // The item is read even if the menu did not become visible in time, so the result rests on the
    // action's own state.
    waitFor([&] { return top->menu()->isVisible(); }, 2000);
    read = readItem(itemOf(top->menu(), where.section(QLatin1Char('/'), 1)));
    top->menu()->close();
    return read;
}

bool trigger(KnownState &state, const QString &where)
{
    if (where.startsWith(QStringLiteral("toolbar/")))
        return Walk::clickToolbarButton(state.window, where.mid(8));
    if (where.startsWith(QStringLiteral("sourcelist/"))) {
        const QString row = where.section(QLatin1Char('/'), 1, 1);
        const QString item = where.section(QLatin1Char('/'), 2);
        // Stays false when the context menu does not open, so that case is reported like a missing
        // item.
        bool clicked = false;
        Walk::withSourceListContextMenu(state.window, row, [&](QMenu *menu) { clicked = Walk::clickMenuItem(menu, item); });
        return clicked;
    }
    if (where.startsWith(QStringLiteral("register/"))) {
        QTableView *table = shownRegister(state.window);
        if (!table)
            return false;
        bool clicked = false;
        Walk::withContextMenuAt(table->viewport(), firstRegisterRow(table),
                                [&](QMenu *menu) { clicked = Walk::clickMenuItem(menu, where.mid(9)); });
        return clicked;
    }
    return Walk::chooseMenuItem(state.window, where);
}

// Whether the row's effect happened; `seen` says what did.
bool runRow(KnownState &state, const CommandRow &row, std::string *seen)
{
    const QString where = QString::fromUtf8(row.where);
    const QString what = QString::fromUtf8(row.what);
    // A row that closes the window or quits may delete it; the guarded pointer turns null then,
    // which counts as closed below.
    const QPointer<QMainWindow> window = state.window;
    if (!enterState(state, QString::fromUtf8(row.state))) {
        *seen = "the state could not be entered";
        return false;
    }
    if (row.effect == Effect::Disabled || row.effect == Effect::Submenu) {
        const ItemState item = itemState(state, where);
        *seen = !item.found ? "missing" : !item.enabled ? "disabled" : item.submenu ? "a submenu" : "enabled";
        // The item must be found in both cases, so a command that has gone missing does not pass
        // as disabled.
        return item.found && (row.effect == Effect::Disabled ? !item.enabled : item.enabled && item.submenu);
    }
    if (row.effect == Effect::ListEntries)
        return true; // made at run time; the roads walk them
    // The recorder, the file snapshot and the collector are set up before the trigger, because the
    // effect can happen, and a modal window can come and go, before trigger() returns.
    DesktopUrlRecorder urls;
    const auto filesBefore = packageFiles(state.package);
    WindowCollector windows(state.walk, plain(where).replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-')));
    if (!trigger(state, where)) {
        *seen = "the item is missing or disabled";
        return false;
    }
    const auto happened = [&] {
        switch (row.effect) {
        case Effect::Window: return windows.saw(what);
        case Effect::Content:
            for (QWidget *widget : state.window->findChildren<QWidget *>(what)) {
                if (widget->isVisible())
                    return true;
            }
            return false;
        case Effect::TitleShows: return window && window->windowTitle().contains(what);
        case Effect::FileWritten: return packageFiles(state.package) != filesBefore;
        case Effect::Minimized: return window && window->isMinimized();
        case Effect::Zoomed: return window && window->isMaximized();
        case Effect::Quits: return state.walk.hasQuit();
        case Effect::Closes: return !window || !window->isVisible();
        case Effect::OpensUrl:
            for (const QUrl &url : urls.opened) {
                if (url.toString().contains(what))
                    return true;
            }
            return false;
        // Holds as soon as the click succeeded. That the application survived is checked by the
        // test's loop, which looks for a quit and for the document window after the row.
        case Effect::Enabled: return true;
        default: return false;
        }
    };
    // A row marked as failing is expected to run into the timeout, so it waits 1.2 seconds instead
    // of 4.
    const bool done = waitFor(happened, row.today == Today::Passes ? 4000 : 1200);
    // Catches a window that opened after the last tick, above all for Enabled, where the wait can
    // end at once. `done` is already decided, so this affects the report and the cleanup but not
    // the result.
    windows.collect();
    *seen = "windows: [" + windows.described().toStdString() + "]";
    // A minimized or maximized window would spoil the clicks of the next row in the group.
    if (window && (window->isMinimized() || window->isMaximized()))
        window->showNormal();
    return done;
}

class WalkCommandGroupTest : public ::testing::TestWithParam<std::string>
{
};

} // namespace

TEST_P(WalkCommandGroupTest, EachCommandDoesWhatItsRowSays)
{
    KnownState state;
    ASSERT_TRUE(state.window);
    QStringList nowPassing;
    // The group's rows share one KnownState and run in table order, so changes an earlier row
    // makes to the document are there for the later ones.
    for (const CommandRow &row : commandTable()) {
        if (groupOf(row).toStdString() != GetParam())
            continue;
        if (row.today == Today::Crashes) {
            std::cout << "[ crashes ] " << row.where << " — " << row.note << std::endl;
            continue;
        }
        std::string seen;
        const bool done = runRow(state, row, &seen);
        if (row.today == Today::Passes) {
            EXPECT_TRUE(done) << row.where << " (in state \"" << row.state << "\") should " << effectName(row.effect) << " \""
                              << row.what << "\"; seen " << seen;
        } else if (done) {
            // Gathered and reported after the loop, so that one outdated mark does not hide the
            // results of the remaining rows.
            nowPassing.append(QString::fromUtf8(row.where));
        } else {
            std::cout << "[ fails   ] " << row.where << " — " << row.note << "; seen " << seen << std::endl;
        }
        if (row.effect == Effect::Closes || row.effect == Effect::Quits)
            break; // alone in its case
        ASSERT_FALSE(state.walk.hasQuit()) << row.where << " quit the application";
        state.window = state.walk.waitForDocumentWindow(QStringLiteral("Household"), 3000);
        ASSERT_TRUE(state.window) << "the document window is gone after " << row.where;
    }
    EXPECT_TRUE(nowPassing.isEmpty()) << "rows marked as failing that pass now; mark them Today::Passes:\n"
                                      << nowPassing.join(QLatin1Char('\n')).toStdString();
}

// The group name becomes the suffix of the test's name, so googletest requires it to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Menus, WalkCommandGroupTest,
                         ::testing::ValuesIn(commandGroups()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

