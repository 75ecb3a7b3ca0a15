// Every control by keys in the views where Tab used to stop short: the
// categories view from its outline through its fields to its bottom bar
// (and a category made, named, noted and saved there), Shift+Tab from the
// toolbar back into the window, the reconcile view's bottom buttons and its
// way back to the register, and the editor's split toggle and command. Each
// road runs in English and in German.

#include "WalkGermanReader.h"
#include "WalkHarness.h"

#include "QVTTransactionTemplateEditorController.h"
#include "QVTTransactionTemplateEditorView.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace walktabstops {

const Catalogue &catalogue()
{
    static const Catalogue shipped;
    return shipped;
}

// What a person sees for an English text: its German texts, then itself.
QStringList shownAs(const QString &english)
{
    QStringList texts = catalogue().germanOf(english);
    texts.append(english);
    return texts;
}

template<typename T>
T *shown(QWidget *in, const char *name)
{
    return qobject_cast<T *>(shownChild(in, QString::fromLatin1(name)));
}

// The disabled case `name` of this suite in a process of its own, in English or in German.
bool runsAlone(const char *name, bool german)
{
    return runCaseInAProcessOfItsOwn(QStringLiteral("WalkTabStopsTest.DISABLED_") + QString::fromLatin1(name),
                                     german ? germanSession() : QProcessEnvironment());
}

bool isInside(const QWidget *widget, const QWidget *container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

QString nameOf(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        return button->text();
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

// Tab (Shift+Tab when not `forward`) until `reached` holds, at most `most`
// times; what had the keys on the way, first the start.
QList<QWidget *> tabUntil(const std::function<bool()> &reached, bool forward = true, int most = 40)
{
    QList<QWidget *> met{focused()};
    for (int i = 0; i < most && !reached(); ++i) {
        pressKey(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier, 20);
        met.append(focused());
    }
    return met;
}

std::string namesOf(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *each : widgets)
        names.append(nameOf(each));
    return names.join(QStringLiteral(" → ")).toStdString();
}

class TabRoad
{
public:
    explicit TabRoad(const QString &road) : walk(road) { matchMenuItemsAlsoBy([](const QString &english) { return catalogue().germanOf(english); }); }

    // The known state's copy, or with `fresh` false the copy an earlier life left.
    bool open(bool fresh = true)
    {
        package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
        if (fresh && !copyPackage(knownStatePackage(), package))
            return false;
        window = openOnSmallScreen(walk, package);
        return window != nullptr;
    }

    // A click on the source-list row a person reads for `english`.
    bool showRow(const QString &english)
    {
        for (const QString &text : shownAs(english))
            if (Walk::clickSourceListRow(window, text))
                return true;
        return false;
    }

    bool showRegister(const QString &account)
    {
        return showRow(account) && waitFor([&] { return shownRegister(window) != nullptr; });
    }

    // The source list with the keys, as after a click on its chosen row.
    bool keysInTheSourceList()
    {
        QTreeView *list = Walk::sourceList(window);
        if (!list)
            return false;
        if (focused() != list) {
            const QModelIndex current = list->currentIndex();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(current).center());
        }
        return waitFor([&] { return focused() == list; }, 2000);
    }

    Walk walk;
    QString package;
    QMainWindow *window = nullptr;
};

// The saved document's category of that name, as the probe reads it.
QJsonObject savedCategory(const QString &package, const QString &name)
{
    const QJsonObject accounts = askProbe(probeRequest("doc.accounts", {{QStringLiteral("path"), package}}));
    for (const QJsonValue &each : accounts.value(QStringLiteral("result")).toArray())
        if (each[QStringLiteral("role")].toInt() == 2 && each[QStringLiteral("name")].toString() == name)
            return each.toObject();
    return {};
}

// The visible sheet, other than `window`, that holds a field of that name.
QWidget *sheetWith(QMainWindow *window, const char *field)
{
    for (QWidget *each : visibleWindows())
        if (each != window && shown<QWidget>(each, field))
            return each;
    return nullptr;
}

} // namespace walktabstops

using namespace walktabstops;

// The two cases that run the disabled case `name` alone, in English and in German.
#define IN_ENGLISH_AND_IN_GERMAN(name)                                                                                 \
    TEST(WalkTabStopsTest, name) { EXPECT_TRUE(runsAlone(#name, false)); }                                             \
    TEST(WalkTabStopsTest, name##InGerman) { EXPECT_TRUE(runsAlone(#name, true)); }

// With a category chosen, Tab goes from the outline through its fields, out
// of the note (which takes no tab character) to the bottom bar's buttons
// and on out of the view, marking nothing changed. Then a whole category by
// keys: "+" and Space, its name and note typed in the sheet, Tab to Create
// and Space; typed to in the outline, its note added to, Tab to Save and
// Space. The saved document holds it.
TEST(WalkTabStopsTest, DISABLED_ACategoryIsMadeNamedNotedAndSavedByKeys)
{
    TabRoad road(QStringLiteral("tabstops-categories"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    ASSERT_TRUE(road.showRow(QStringLiteral("Categories")));
    QSplitter *split = nullptr;
    ASSERT_TRUE(waitFor([&] { return (split = shown<QSplitter>(window, "categoriesSplitView")) != nullptr; }));
    auto *outline = qobject_cast<QTreeView *>(split->widget(0));
    ASSERT_TRUE(outline);
    ASSERT_TRUE(road.keysInTheSourceList());
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focused(), outline) << "Tab from the source list: " << nameOf(focused()).toStdString();
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Up);
    auto *name = shown<QLineEdit>(window, "nameField");
    auto *note = shown<QPlainTextEdit>(window, "noteField");
    QWidget *bar = shown<QWidget>(window, "categoriesButtonBar");
    QWidget *strip = window->findChild<QWidget *>(QStringLiteral("buttonView"));
    ASSERT_TRUE(name && note && bar && strip);
    ASSERT_TRUE(waitFor([&] { return !name->text().isEmpty(); }, 2000)) << "a category is chosen";
    const QString noteBefore = note->toPlainText();
    road.walk.shot(QStringLiteral("chosen"), window);

    QList<QWidget *> met = tabUntil([&] { return focused() == note; });
    ASSERT_EQ(focused(), note) << "Tab reaches the note: " << namesOf(met);
    EXPECT_TRUE(met.contains(name)) << "through the name: " << namesOf(met);
    // From the note: the bar's buttons in their order, then on out of the view.
    QList<QWidget *> after;
    do {
        pressKey(Qt::Key_Tab, Qt::NoModifier, 20);
        after.append(focused());
    } while (isInside(focused(), bar) && after.size() < 12);
    road.walk.shot(QStringLiteral("tabbed"), window);
    EXPECT_EQ(note->toPlainText(), noteBefore) << "the note took no tab character";
    QStringList buttons;
    for (const QWidget *each : after)
        if (isInside(each, bar))
            buttons.append(each->objectName());
    EXPECT_EQ(buttons.join(QLatin1Char(' ')).toStdString(),
              "newCategoryButton newChildCategoryButton deleteCategoryButton combineButton removeColorsButton")
        << "after the note: " << namesOf(after);
    EXPECT_FALSE(isInside(focused(), split) || isInside(focused(), bar) || focused() == nullptr)
        << "and on out of the view: " << nameOf(focused()).toStdString();
    EXPECT_FALSE(strip->isVisible()) << "the Tabs changed nothing: Save and Cancel stay away";

    // "+" by Shift+Tab, and Space: the new category's sheet.
    met = tabUntil([&] { return focused() && focused()->objectName() == QLatin1String("newCategoryButton"); }, false, 12);
    ASSERT_TRUE(focused() && focused()->objectName() == QLatin1String("newCategoryButton")) << namesOf(met);
    pressKey(Qt::Key_Space, Qt::NoModifier, 100);
    QPointer<QWidget> sheet;
    ASSERT_TRUE(waitFor([&] { return (sheet = sheetWith(window, "okButton")) != nullptr; }, 5000)) << "Space on + opens the sheet";
    auto *sheetName = shown<QLineEdit>(sheet, "nameField");
    auto *sheetNote = shown<QPlainTextEdit>(sheet, "noteField");
    QWidget *create = shown<QWidget>(sheet, "okButton");
    ASSERT_TRUE(sheetName && sheetNote && create);
    ASSERT_TRUE(waitFor([&] { return isInside(focused(), sheet); }, 2000));
    ASSERT_EQ(focused(), sheetName) << "the name has the keys: " << nameOf(focused()).toStdString();
    QTest::keyClicks(sheetName, QStringLiteral("Hobby Keys"));
    met = tabUntil([&] { return focused() == sheetNote; }, true, 10);
    ASSERT_EQ(focused(), sheetNote) << namesOf(met);
    QTest::keyClicks(sheetNote, QStringLiteral("Made by keys"));
    pressKey(Qt::Key_Tab);
    EXPECT_NE(focused(), sheetNote) << "Tab leaves the sheet's note too";
    EXPECT_EQ(sheetNote->toPlainText().toStdString(), "Made by keys");
    met = tabUntil([&] { return focused() == create; }, true, 6);
    ASSERT_EQ(focused(), create) << "Tab reaches Create: " << namesOf(met);
    road.walk.shot(QStringLiteral("sheet"), sheet);
    pressKey(Qt::Key_Space, Qt::NoModifier, 100);
    ASSERT_TRUE(waitFor([&] { return !sheet || !sheet->isVisible(); }, 5000)) << "Space on Create makes the category";

    // Typed to in the outline, its note added to, saved with Space on Save.
    ASSERT_TRUE(waitFor([&] {
        return outline->model()->match(outline->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Hobby Keys"), 1,
                                       Qt::MatchExactly).size() == 1;
    }, 3000)) << "the outline lists the new category";
    met = tabUntil([&] { return focused() == outline; }, false, 20);
    ASSERT_EQ(focused(), outline) << "Shift+Tab goes back to the outline: " << namesOf(met);
    QTest::keyClicks(outline, QStringLiteral("Hobby Keys"));
    ASSERT_TRUE(waitFor([&] { return name->text() == QLatin1String("Hobby Keys"); }, 2000))
        << "typing its name chooses it: " << name->text().toStdString();
    met = tabUntil([&] { return focused() == note; });
    ASSERT_EQ(focused(), note) << namesOf(met);
    EXPECT_EQ(note->toPlainText().toStdString(), "Made by keys");
    QTest::keyClick(note, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(note, QStringLiteral(" and saved"));
    ASSERT_TRUE(waitFor([&] { return strip->isVisible(); }, 2000)) << "the edit brings Save and Cancel";
    met = tabUntil([&] { return focused() && focused()->objectName() == QLatin1String("saveButton"); }, true, 12);
    ASSERT_TRUE(focused() && focused()->objectName() == QLatin1String("saveButton")) << "Tab reaches Save: " << namesOf(met);
    EXPECT_TRUE(std::any_of(met.cbegin(), met.cend(), [](const QWidget *each) {
        return each && each->objectName() == QLatin1String("cancelButton");
    })) << "past Cancel: " << namesOf(met);
    EXPECT_EQ(note->toPlainText().toStdString(), "Made by keys and saved") << "the Tabs typed nothing into it";
    road.walk.shot(QStringLiteral("edited"), window);
    pressKey(Qt::Key_Space, Qt::NoModifier, 100);
    EXPECT_TRUE(waitFor([&] { return !strip->isVisible(); }, 3000)) << "Space on Save saves";
    road.walk.shot(QStringLiteral("saved"), window);

    QJsonObject saved;
    EXPECT_TRUE(waitFor([&] {
        saved = savedCategory(road.package, QStringLiteral("Hobby Keys"));
        return saved.value(QStringLiteral("note")).toString() == QLatin1String("Made by keys and saved");
    }, 5000)) << "the saved document holds the category with its note: " << saved.value(QStringLiteral("note")).toString().toStdString();
}

IN_ENGLISH_AND_IN_GERMAN(ACategoryIsMadeNamedNotedAndSavedByKeys)

namespace walktabstops {

// Tab (or Shift+Tab) once, then on until the keys are back in `home`; what
// had the keys after each press, `home` last when it came back.
QList<QPointer<QWidget>> roundFrom(QWidget *home, bool forward, int most = 60)
{
    QList<QPointer<QWidget>> met;
    for (int i = 0; i < most; ++i) {
        pressKey(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier, 20);
        met.append(focused());
        if (focused() == home)
            break;
    }
    return met;
}

std::string namesOf(const QList<QPointer<QWidget>> &widgets)
{
    QList<QWidget *> plain;
    for (const QPointer<QWidget> &each : widgets)
        plain.append(each.data());
    return namesOf(plain);
}

// The visible buttons of `bar`, left to right.
QList<QWidget *> buttonsOf(QWidget *bar)
{
    QList<QWidget *> buttons;
    for (QAbstractButton *each : bar->findChildren<QAbstractButton *>())
        if (each->isVisible())
            buttons.append(each);
    std::sort(buttons.begin(), buttons.end(), [](const QWidget *a, const QWidget *b) {
        return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
    });
    return buttons;
}

} // namespace walktabstops

// Shift+Tab is the mirror of Tab: from the source list round the window and
// back, the same stops in the opposite order; from the search field it goes
// back through the toolbar into the content and on to the source list.
TEST(WalkTabStopsTest, DISABLED_ShiftTabGoesBackFromTheToolbarIntoTheWindow)
{
    TabRoad road(QStringLiteral("tabstops-toolbar"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    ASSERT_TRUE(road.showRegister(QStringLiteral("Checking")));
    QTreeView *list = Walk::sourceList(window);
    auto *search = shown<QLineEdit>(window, "searchField");
    ASSERT_TRUE(search && search->isEnabled());
    ASSERT_TRUE(road.keysInTheSourceList());
    const QList<QPointer<QWidget>> forward = roundFrom(list, true);
    ASSERT_TRUE(!forward.isEmpty() && forward.constLast() == list) << "Tab comes round: " << namesOf(forward);
    ASSERT_TRUE(forward.contains(search)) << namesOf(forward);
    const QList<QPointer<QWidget>> backward = roundFrom(list, false);
    road.walk.shot(QStringLiteral("round"), window);
    ASSERT_TRUE(!backward.isEmpty() && backward.constLast() == list) << "Shift+Tab comes round: " << namesOf(backward);
    QList<QPointer<QWidget>> mirrored = forward.mid(0, forward.size() - 1);
    std::reverse(mirrored.begin(), mirrored.end());
    mirrored.append(list);
    EXPECT_EQ(namesOf(backward), namesOf(mirrored)) << "Tab went " << namesOf(forward);
    EXPECT_TRUE(backward == mirrored) << "the same controls, in the opposite order";

    // From the search field back through the toolbar, out of it, through the
    // content and on to the source list.
    search->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([&] { return focused() == search; }, 2000));
    QWidget *toolbar = window->findChild<QWidget *>(QStringLiteral("mainToolbar"));
    ASSERT_TRUE(toolbar);
    QList<QWidget *> met = tabUntil([&] { return !isInside(focused(), toolbar); }, false, 10);
    EXPECT_FALSE(isInside(focused(), toolbar)) << "Shift+Tab leaves the toolbar: " << namesOf(met);
    met += tabUntil([&] { return focused() == list || isInside(focused(), toolbar); }, false, 40);
    EXPECT_EQ(focused(), list) << "and goes on to the source list: " << namesOf(met);
    QWidget *content = window->findChild<QWidget *>(QStringLiteral("mainView"));
    EXPECT_TRUE(std::any_of(met.cbegin(), met.cend(), [&](const QWidget *each) { return isInside(each, content); }))
        << "through the content: " << namesOf(met);
}

IN_ENGLISH_AND_IN_GERMAN(ShiftTabGoesBackFromTheToolbarIntoTheWindow)

// The reconcile view's bottom buttons ("+", "−" and the four views) are in
// the Tab order as under the register, Space on Register goes back; the
// View menu's Reconcile View shows its key, and the key goes there and
// back, also for an account that was left reconciling and is chosen again.
TEST(WalkTabStopsTest, DISABLED_TheReconcileViewIsLeftByKeys)
{
    TabRoad road(QStringLiteral("tabstops-reconcile"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    ASSERT_TRUE(road.showRegister(QStringLiteral("Checking")));
    const auto reconciling = [&] { return shown<QWidget>(window, "reconcileView") != nullptr; };
    const auto registering = [&] { return shown<QWidget>(window, "reconcileView") == nullptr && shownRegister(window); };
    QAction *toggle = Walk::menuBarAction(window, QStringLiteral("View/Reconcile View"));
    ASSERT_TRUE(toggle) << "the View menu has the command";
    EXPECT_FALSE(toggle->shortcut().isEmpty()) << "and shows its key";
    const QKeySequence key = toggle->shortcut();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("View/Reconcile View")));
    ASSERT_TRUE(waitFor(reconciling, 5000)) << "the command shows the reconcile view";
    emit Walk::menuBarAction(window, QStringLiteral("View"))->menu()->aboutToShow();
    EXPECT_TRUE(toggle->isChecked()) << "its item is ticked while reconciling";
    road.walk.shot(QStringLiteral("reconciling"), window);

    QWidget *bar = shown<QWidget>(window, "accountButtonBar");
    ASSERT_TRUE(bar);
    const QList<QWidget *> buttons = buttonsOf(bar);
    ASSERT_EQ(buttons.size(), 6) << "+, −, and the four views";
    ASSERT_TRUE(road.keysInTheSourceList());
    const QList<QPointer<QWidget>> round = roundFrom(Walk::sourceList(window), true);
    QList<QWidget *> tabbed;
    for (const QPointer<QWidget> &each : round)
        if (isInside(each, bar))
            tabbed.append(each);
    EXPECT_EQ(namesOf(tabbed), namesOf(buttons)) << "Tab went " << namesOf(round);

    // Tab to Register, Space: the register again.
    QList<QWidget *> met = tabUntil([&] { return focused() == buttons.at(2); }, true, 60);
    ASSERT_EQ(focused(), buttons.at(2)) << namesOf(met);
    pressKey(Qt::Key_Space, Qt::NoModifier, 100);
    EXPECT_TRUE(waitFor(registering, 5000)) << "Space on Register shows the register";

    // The key there and back; an account left reconciling comes back by it.
    ASSERT_TRUE(road.keysInTheSourceList());
    QTest::keySequence(focused(), key);
    ASSERT_TRUE(waitFor(reconciling, 5000)) << "the key shows the reconcile view";
    ASSERT_TRUE(road.showRow(QStringLiteral("Savings")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }, 5000));
    ASSERT_TRUE(road.showRow(QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor(reconciling, 5000)) << "Checking is still reconciling when chosen again";
    QTest::keySequence(focused(), key);
    EXPECT_TRUE(waitFor(registering, 5000)) << "the key brings its register back";
    road.walk.shot(QStringLiteral("register"), window);
}

IN_ENGLISH_AND_IN_GERMAN(TheReconcileViewIsLeftByKeys)

// First life: Checking left in its reconcile view by the key, then Ctrl+Q.
TEST(WalkTabStopsTest, DISABLED_LeftReconcilingFirstLife)
{
    TabRoad road(QStringLiteral("tabstops-left-reconciling"));
    ASSERT_TRUE(road.open(false));
    ASSERT_TRUE(road.showRegister(QStringLiteral("Checking")));
    ASSERT_TRUE(road.keysInTheSourceList());
    pressKey(Qt::Key_R, Qt::ControlModifier, 100);
    ASSERT_TRUE(waitFor([&] { return shown<QWidget>(road.window, "reconcileView") != nullptr; }, 5000));
    pressKey(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return road.walk.hasQuit(); }, 20000)) << "Ctrl+Q quits";
}

// After a restart the account left reconciling shows so again, and comes
// back to its register by keys: Tab to the bar's Register and Space, and
// the View menu's key.
TEST(WalkTabStopsTest, AnAccountLeftReconcilingComesBackByKeysAfterARestart)
{
    ASSERT_TRUE(copyPackage(knownStatePackage(), QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"))));
    QProcessEnvironment sameHome;
    sameHome.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    ASSERT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkTabStopsTest.DISABLED_LeftReconcilingFirstLife"), sameHome));

    TabRoad road(QStringLiteral("tabstops-reconciling-again"));
    ASSERT_TRUE(road.open(false));
    QMainWindow *window = road.window;
    ASSERT_TRUE(road.showRow(QStringLiteral("Checking")));
    const auto reconciling = [&] { return shown<QWidget>(window, "reconcileView") != nullptr; };
    ASSERT_TRUE(waitFor(reconciling, 5000)) << "Checking shows reconciling, as it was left";
    road.walk.shot(QStringLiteral("again"), window);
    QWidget *bar = shown<QWidget>(window, "accountButtonBar");
    ASSERT_TRUE(bar);
    const QList<QWidget *> buttons = buttonsOf(bar);
    ASSERT_EQ(buttons.size(), 6);
    ASSERT_TRUE(road.keysInTheSourceList());
    const QList<QWidget *> met = tabUntil([&] { return focused() == buttons.at(2); }, true, 40);
    ASSERT_EQ(focused(), buttons.at(2)) << "Tab reaches Register: " << namesOf(met);
    pressKey(Qt::Key_Space, Qt::NoModifier, 100);
    EXPECT_TRUE(waitFor([&] { return !reconciling() && shownRegister(window); }, 5000)) << "Space on it shows the register";
    pressKey(Qt::Key_R, Qt::ControlModifier, 100);
    EXPECT_TRUE(waitFor(reconciling, 5000)) << "Ctrl+R reconciles again";
    pressKey(Qt::Key_R, Qt::ControlModifier, 100);
    EXPECT_TRUE(waitFor([&] { return !reconciling() && shownRegister(window); }, 5000)) << "and brings the register back";
}

// The editor's split toggle is in its Tab order for a transaction of the
// register, and the Transactions menu's split command shows its key and
// opens and closes the splits, its title saying which.
TEST(WalkTabStopsTest, DISABLED_TheSplitsAreFoundByKeys)
{
    TabRoad road(QStringLiteral("tabstops-splits"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    ASSERT_TRUE(road.showRegister(QStringLiteral("Checking")));
    QTableView *table = shownRegister(window);
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() > 3; }));
    const auto splitsShown = [&] { return shown<QWidget>(window, "detailsTable") != nullptr; };

    // A transaction chosen by keys, its fields tabbed to the toggle.
    ASSERT_TRUE(road.keysInTheSourceList());
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focused(), table) << nameOf(focused()).toStdString();
    pressKey(Qt::Key_Up, Qt::NoModifier, 100);
    ASSERT_FALSE(table->selectionModel()->selectedRows().isEmpty()) << "Up chooses a transaction";
    ASSERT_TRUE(waitFor([&] { return shown<QLineEdit>(window, "payeeField") != nullptr; }, 3000)) << "its editor shows";
    QList<QWidget *> met = tabUntil([&] { return focused() && focused()->objectName() == QLatin1String("detailsButton"); }, true, 30);
    ASSERT_TRUE(focused() && focused()->objectName() == QLatin1String("detailsButton")) << "Tab reaches ▸: " << namesOf(met);
    road.walk.shot(QStringLiteral("toggle"), window);
    pressKey(Qt::Key_Space, Qt::NoModifier, 100);
    EXPECT_TRUE(waitFor(splitsShown, 2000)) << "Space on it opens the splits";
    pressKey(Qt::Key_Space, Qt::NoModifier, 100);
    EXPECT_TRUE(waitFor([&] { return !splitsShown(); }, 2000)) << "and closes them";

    // The menu's command, its key shown, opens them; its title then says Hide.
    QAction *show = Walk::menuBarAction(window, QStringLiteral("Transactions/Show Transaction Splits"));
    ASSERT_TRUE(show) << "the Transactions menu has the split command";
    EXPECT_EQ(show->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)) << "showing its key";
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Transactions/Show Transaction Splits")));
    EXPECT_TRUE(waitFor(splitsShown, 2000)) << "the command opens the splits";
    road.walk.shot(QStringLiteral("menu-opened"), window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Transactions/Hide Transaction Splits")))
        << "the item now hides them";
    EXPECT_TRUE(waitFor([&] { return !splitsShown(); }, 2000));
    // Its key from the register itself, and from a field of the editor.
    table->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return focused() == table; }, 1000));
    pressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 100);
    EXPECT_TRUE(waitFor(splitsShown, 2000)) << "Ctrl+Shift+S from the register opens them";
    QLineEdit *payee = shown<QLineEdit>(window, "payeeField");
    ASSERT_TRUE(payee);
    payee->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return focused() == payee; }, 1000));
    pressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 100);
    EXPECT_TRUE(waitFor([&] { return !splitsShown(); }, 2000)) << "and from the payee closes them";
}

IN_ENGLISH_AND_IN_GERMAN(TheSplitsAreFoundByKeys)

namespace walktabstops {

// The saved document's template of that title, as the probe reads it.
QJsonObject savedTemplate(const QString &package, const QString &title)
{
    const QJsonObject listed = askProbe(probeRequest("doc.templates", {{QStringLiteral("path"), package}}));
    for (const QJsonValue &each : listed.value(QStringLiteral("result")).toObject().value(QStringLiteral("templates")).toArray())
        if (each.toObject().value(QStringLiteral("title")).toString() == title)
            return each.toObject();
    return {};
}

// The editor's controls a person can Tab to, as they stand: line by line
// from the top, each line left to right, Save and Revert last.
QList<QWidget *> editorControlsAsTheyStand(QVTTransactionTemplateEditorView *editor)
{
    QList<QWidget *> controls;
    for (QWidget *each : editor->findChildren<QWidget *>())
        if (each->isVisible() && each->isEnabled() && (each->focusPolicy() & Qt::TabFocus) && !each->focusProxy()
            && each->parentWidget() == editor && each != editor->saveButton && each != editor->revertButton)
            controls.append(each);
    // Lines are 21 points apart; a control's line is where its middle lies.
    std::sort(controls.begin(), controls.end(), [](const QWidget *a, const QWidget *b) {
        const int lineA = a->geometry().center().y() / 21;
        const int lineB = b->geometry().center().y() / 21;
        return lineA != lineB ? lineA < lineB : a->geometry().x() < b->geometry().x();
    });
    for (QWidget *button : {static_cast<QWidget *>(editor->saveButton), static_cast<QWidget *>(editor->revertButton)})
        if (button->isVisible())
            controls.append(button);
    return controls;
}

} // namespace walktabstops

// The template list's editor by keys: Space on "+" makes a template whose
// payee takes the keys; Tab goes through the editor's controls as they
// stand, line by line and left to right, then Save and Revert, and on out
// of the row; Return in a field saves, and the saved document holds what
// was typed. Return on a row chosen with the arrows puts the keys in its
// payee. In the scheduled transactions' view both filter segments are stops.
TEST(WalkTabStopsTest, DISABLED_ATemplateIsMadeTypedAndSavedInTheListByKeys)
{
    TabRoad road(QStringLiteral("tabstops-templates"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    ASSERT_TRUE(road.showRow(QStringLiteral("Transaction Templates")));
    QVTTransactionTemplateView *templates = shownTemplateView(window);
    ASSERT_TRUE(templates);
    QVTTransactionTemplateTableView &table = templates->table();
    QVTTransactionTemplateEditorView *editor = table.editor().view();
    QWidget *add = shown<QWidget>(templates, "addTemplateButton");
    ASSERT_TRUE(add);
    ASSERT_TRUE(road.keysInTheSourceList());
    QList<QWidget *> met = tabUntil([&] { return focused() == add; });
    ASSERT_EQ(focused(), add) << "Tab reaches +: " << namesOf(met);
    const qsizetype rowsBefore = table.rows().arrangedTemplates().size();
    pressKey(Qt::Key_Space, Qt::NoModifier, 100);
    ASSERT_TRUE(waitFor([&] { return table.rows().arrangedTemplates().size() == rowsBefore + 1; }, 3000)) << "+ made a row";
    ASSERT_TRUE(waitFor([&] { return focused() == editor->payeeField; }, 2000))
        << "the new row's payee takes the keys: " << nameOf(focused()).toStdString();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->payeeField->text().isEmpty()) << "the editor lies over the new row";
    QTest::keyClicks(editor->payeeField, QStringLiteral("Gym Keys"));
    // The first Tab takes the payee, which brings Save and Revert.
    pressKey(Qt::Key_Tab, Qt::NoModifier, 100);
    ASSERT_TRUE(waitFor([&] { return editor->saveButton->isVisible(); }, 2000)) << "typing started an edit";
    road.walk.shot(QStringLiteral("new-row"), window);

    // The round from the payee, field by field, typing on the way.
    const QList<QWidget *> expected = editorControlsAsTheyStand(editor);
    const qsizetype payeeAt = expected.indexOf(editor->payeeField);
    ASSERT_GE(payeeAt, 0);
    QList<QWidget *> walked{editor->payeeField, focused()};
    while (isInside(focused(), editor) && walked.size() < 30) {
        if (focused() == editor->debitAmountField)
            QTest::keyClicks(editor->debitAmountField, QStringLiteral("35"));
        if (focused() == editor->memoField)
            QTest::keyClicks(editor->memoField, QStringLiteral("Paid by keys"));
        pressKey(Qt::Key_Tab, Qt::NoModifier, 30);
        walked.append(focused());
    }
    walked.removeLast();
    EXPECT_EQ(namesOf(walked), namesOf(expected.mid(payeeAt))) << "Tab from the payee, then out of the row";
    EXPECT_FALSE(isInside(focused(), editor)) << "past Revert the keys leave the row: " << nameOf(focused()).toStdString();
    road.walk.shot(QStringLiteral("round"), window);

    // Back with Shift+Tab to the note; Return saves.
    met = tabUntil([&] { return focused() == editor->memoField; }, false, 12);
    ASSERT_EQ(focused(), editor->memoField) << namesOf(met);
    pressKey(Qt::Key_Return, Qt::NoModifier, 200);
    EXPECT_TRUE(waitFor([&] { return !editor->saveButton->isVisible(); }, 3000)) << "Return saved the edit";
    road.walk.shot(QStringLiteral("saved"), window);
    QJsonObject saved;
    EXPECT_TRUE(waitFor([&] {
        saved = savedTemplate(road.package, QStringLiteral("Gym Keys"));
        return !saved.isEmpty();
    }, 5000)) << "the saved document holds the new template";
    EXPECT_EQ(saved.value(QStringLiteral("note")).toString().toStdString(), "Paid by keys");
    EXPECT_EQ(saved.value(QStringLiteral("amount")).toString().toDouble(), -35.0)
        << saved.value(QStringLiteral("amount")).toString().toStdString();

    // Return on a row chosen with the arrows: its payee takes the keys.
    QWidget *rows = table.body();
    met = tabUntil([&] { return focused() == rows; }, false, 20);
    ASSERT_EQ(focused(), rows) << namesOf(met);
    pressKey(Qt::Key_Home);
    const QList<qsizetype> chosen = table.rows().selectedRows();
    ASSERT_EQ(chosen.size(), 1);
    const QString title = table.rows().arrangedTemplates().at(chosen.first())->title();
    pressKey(Qt::Key_Return, Qt::NoModifier, 100);
    EXPECT_EQ(focused(), editor->payeeField) << nameOf(focused()).toStdString();
    EXPECT_EQ(editor->payeeField->text(), title);
    road.walk.shot(QStringLiteral("return-on-row"), window);

    // The scheduled transactions' view: both filter segments are stops.
    ASSERT_TRUE(road.showRow(QStringLiteral("Scheduled Transactions")));
    // Its own segment shows there (the templates' list has none).
    QWidget *style = nullptr;
    ASSERT_TRUE(waitFor([&] { return (style = shown<QWidget>(window, "styleFilterSegment")) != nullptr; }));
    QWidget *all = shown<QWidget>(window, "allFilterSegment");
    ASSERT_TRUE(style && all);
    ASSERT_TRUE(road.keysInTheSourceList());
    met = tabUntil([&] { return focused() == all; });
    ASSERT_EQ(focused(), all) << "Tab reaches All: " << namesOf(met);
    EXPECT_TRUE(met.contains(style)) << "past the view's own segment: " << namesOf(met);
    pressKey(Qt::Key_Space, Qt::NoModifier, 200);
    EXPECT_TRUE(all->property("checked").toBool());
    EXPECT_FALSE(style->property("checked").toBool());
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), style) << "Shift+Tab goes back to the other segment: " << nameOf(focused()).toStdString();
    road.walk.shot(QStringLiteral("segments"), window);
}

IN_ENGLISH_AND_IN_GERMAN(ATemplateIsMadeTypedAndSavedInTheListByKeys)
