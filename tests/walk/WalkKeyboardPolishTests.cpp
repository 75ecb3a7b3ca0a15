// The keyboard where a person notices it first: Escape out of a menu gives
// the keys back, the window starts in the source list, and the new-security
// sheet proposes the account's currency and lets the typing go on where it
// was going.

#include "WalkHarness.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

// Named: the walk's files are built as one unit.
namespace keyboardpolish {

class PolishRoad
{
public:
    explicit PolishRoad(const QString &road) : walk(road) { }

    bool open()
    {
        package = QDir(walk::homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
        if (!walk::copyPackage(walk::knownStatePackage(), package))
            return false;
        walk.start({package});
        window = walk.waitForDocumentWindow(QStringLiteral("Household"));
        if (!window)
            return false;
        window->setGeometry(0, 0, walk::kSmallScreenWidth, walk::kSmallScreenHeight);
        window->activateWindow();
        return walk::waitFor([this] { return QApplication::activeWindow() == window; }, 2000);
    }

    bool showRegister(const QString &account)
    {
        return walk::Walk::clickSourceListRow(window, account)
               && walk::waitFor([&] { return walk::shownRegister(window) != nullptr; });
    }

    // Tab until the control named `name` has the keys; false when it never does.
    bool tabTo(const QString &name, int tabs = 30)
    {
        for (int tab = 0; tab < tabs; ++tab) {
            if (QWidget *at = window->focusWidget(); at && at->objectName() == name)
                return true;
            walk::pressKey(Qt::Key_Tab, Qt::NoModifier, 20);
        }
        return window->focusWidget() && window->focusWidget()->objectName() == name;
    }

    walk::Walk walk;
    QString package;
    QMainWindow *window = nullptr;
};

QMenu *shownMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The ways a person opens the Edit menu, and the Escapes that close it and
// give the keys back.
struct MenuOpening
{
    const char *name;
    std::function<void(QMainWindow *)> open;
    int escapesToGiveBack;
};

QList<MenuOpening> menuOpenings()
{
    return {
        {"a click on its title",
         [](QMainWindow *window) {
             QMenuBar *bar = window->menuBar();
             QAction *edit = walk::Walk::menuBarAction(window, QStringLiteral("Edit"));
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
         },
         1},
        {"its Alt shortcut",
         [](QMainWindow *window) {
             QAction *edit = walk::Walk::menuBarAction(window, QStringLiteral("Edit"));
             const QKeySequence mnemonic = QKeySequence::mnemonic(edit->text());
             QTest::keyClick(walk::focused() ? walk::focused() : window, Qt::Key(mnemonic[0].key()), Qt::AltModifier);
         },
         1},
        // The bar opened by keys keeps them after the first Escape.
        {"F10", [](QMainWindow *) { walk::pressKey(Qt::Key_F10); }, 2},
    };
}

} // namespace keyboardpolish

// Escape out of a menu opened from the menu bar gives the keys back to the
// control that had them, and letters typed then go there, never to the bar:
// "abc" once opened Accounts and the Adjust Balance sheet.
TEST(WalkKeyboardPolishTest, EscapeOutOfAMenuGivesTheKeysBack)
{
    keyboardpolish::PolishRoad road(QStringLiteral("polish-menu-escape"));
    ASSERT_TRUE(road.open());
    ASSERT_TRUE(road.showRegister(QStringLiteral("Checking")));
    QTreeView *list = walk::Walk::sourceList(road.window);
    for (const keyboardpolish::MenuOpening &opening : keyboardpolish::menuOpenings()) {
        SCOPED_TRACE(opening.name);
        list->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(walk::waitFor([&] { return walk::focused() == list; }, 2000));
        const QModelIndex current = list->currentIndex();
        const int windowsBefore = walk::visibleWindows().size();
        opening.open(road.window);
        ASSERT_TRUE(walk::waitFor([] { return keyboardpolish::shownMenu() != nullptr; }, 3000)) << "the menu opens";
        road.walk.shot(QStringLiteral("menu"));
        QTest::keyClick(keyboardpolish::shownMenu(), Qt::Key_Escape);
        walk::pause(100);
        EXPECT_EQ(keyboardpolish::shownMenu(), nullptr) << "one Escape closes the menu";
        for (int escape = 1; escape < opening.escapesToGiveBack; ++escape)
            walk::pressKey(Qt::Key_Escape, Qt::NoModifier, 100);
        EXPECT_EQ(walk::focused(), list) << "the keys are back with the list, not with "
                                         << walk::describeWidget(walk::focused());
        EXPECT_FALSE(road.window->menuBar()->hasFocus());
        QTest::keyClicks(walk::focused() ? walk::focused() : road.window, QStringLiteral("abc"));
        walk::pause(200);
        road.walk.shot(QStringLiteral("typed"));
        EXPECT_EQ(keyboardpolish::shownMenu(), nullptr) << "letters open no menu";
        EXPECT_EQ(walk::visibleWindows().size(), windowsBefore) << "letters open no sheet";
        EXPECT_EQ(road.window->menuBar()->activeAction(), nullptr);
        // Nothing opened by the letters is left behind for the next opening.
        for (QWidget *each : walk::visibleWindows())
            if (each != road.window)
                walk::closeAsCancelled(each);
        if (list->currentIndex() != current)
            list->setCurrentIndex(current);
    }
}

// The window starts where a person works: in its first content where that
// takes keys, else in the source list, where the arrows move the selection;
// never on the "+" below the list.
TEST(WalkKeyboardPolishTest, TheWindowStartsInTheSourceListOrItsContent)
{
    keyboardpolish::PolishRoad road(QStringLiteral("polish-start"));
    ASSERT_TRUE(road.open());
    QTreeView *list = walk::Walk::sourceList(road.window);
    QWidget *content = road.window->findChild<QWidget *>(QStringLiteral("mainView"));
    ASSERT_TRUE(list && content);
    const auto inListOrContent = [&] {
        QWidget *keys = walk::focused();
        return keys && (keys == list || content->isAncestorOf(keys));
    };
    EXPECT_TRUE(walk::waitFor(inListOrContent, 3000)) << "the keys start with " << walk::describeWidget(walk::focused());
    road.walk.shot(QStringLiteral("started"));
    EXPECT_NE(walk::focused(), road.window->findChild<QWidget *>(QStringLiteral("addButton")));
    // Shift+Tab from the content reaches the list, where Down moves the selection.
    if (walk::focused() != list)
        walk::pressKey(Qt::Key_Tab, Qt::ShiftModifier, 100);
    ASSERT_EQ(walk::focused(), list) << walk::describeWidget(walk::focused());
    const QModelIndex before = list->currentIndex();
    walk::pressKey(Qt::Key_Down, Qt::NoModifier, 100);
    EXPECT_NE(list->currentIndex(), before) << "Down moves in the list";
    EXPECT_EQ(walk::focused(), list);
}

// The new-security sheet that a typed unknown security opens proposes the
// account's currency, in a German run too (whose own currency is the euro),
// and after it the typing goes on in the field the person had gone to, with
// the keys typed meanwhile.
TEST(WalkKeyboardPolishTest, DISABLED_TheNewSecuritySheetProposesTheAccountsCurrencyAndTheTypingGoesOn)
{
    keyboardpolish::PolishRoad road(QStringLiteral("polish-new-security"));
    ASSERT_TRUE(road.open());
    ASSERT_TRUE(road.showRegister(QStringLiteral("Brokerage")));
    // Transactions > New Transaction by its keys.
    walk::pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, 200);
    ASSERT_TRUE(walk::waitFor([&] {
        return walk::focused() && road.window->isAncestorOf(walk::focused())
               && !qobject_cast<QTableView *>(walk::focused());
    }, 3000));
    ASSERT_TRUE(road.tabTo(QStringLiteral("securitySymbolField")));
    QWidget *security = walk::focused();
    QTest::keyClicks(security, QStringLiteral("zeta"));
    walk::pressKey(Qt::Key_Tab, Qt::NoModifier, 5);
    QWidget *next = walk::focused();
    ASSERT_TRUE(next && next != security);
    QTest::keyClick(next, Qt::Key_1);
    QTest::keyClick(next, Qt::Key_0);
    QWidget *sheet = nullptr;
    ASSERT_TRUE(walk::waitFor([&] {
        for (QWidget *each : walk::visibleWindows())
            if (each != road.window && each->findChild<QLineEdit *>(QStringLiteral("symbolField")))
                sheet = each;
        return sheet != nullptr;
    }, 3000)) << "the new-security sheet shows";
    road.walk.shot(QStringLiteral("sheet"), sheet);
    auto *currency = sheet->findChild<QComboBox *>(QStringLiteral("currencyPopUp"));
    ASSERT_TRUE(currency);
    EXPECT_TRUE(currency->currentText().contains(QStringLiteral("(USD)")))
        << "proposed: " << currency->currentText().toStdString();
    // Keys only: a name, then Return for the sheet's default button.
    ASSERT_TRUE(walk::waitFor([&] { return walk::focused() && sheet->isAncestorOf(walk::focused()); }, 2000));
    auto *name = sheet->findChild<QLineEdit *>(QStringLiteral("nameField"));
    for (int tab = 0; tab < 5 && walk::focused() != name; ++tab)
        walk::pressKey(Qt::Key_Tab);
    ASSERT_EQ(walk::focused(), name) << "Tab reaches the name";
    QTest::keyClicks(name, QStringLiteral("Zeta Werke"));
    walk::pressKey(Qt::Key_Return, Qt::NoModifier, 300);
    ASSERT_TRUE(walk::waitFor([&] { return !sheet->isVisible(); }, 3000)) << "Return makes the security";
    walk::pause(200);
    road.walk.shot(QStringLiteral("after"));
    EXPECT_EQ(walk::focused(), next) << "the keys are with " << walk::describeWidget(walk::focused());
    auto *nextField = qobject_cast<QLineEdit *>(next);
    ASSERT_TRUE(nextField);
    EXPECT_EQ(nextField->text().toStdString(), "10");
    EXPECT_TRUE(qobject_cast<QLineEdit *>(security)->text().contains(QStringLiteral("zeta"), Qt::CaseInsensitive));
    QTest::keyClick(next, Qt::Key_5);
    EXPECT_EQ(nextField->text().toStdString(), "105") << "the typing goes on there";
}

TEST(WalkKeyboardPolishTest, TheNewSecuritySheetProposesTheAccountsCurrencyAndTheTypingGoesOn)
{
    EXPECT_TRUE(walk::runCaseInAProcessOfItsOwn(
        QStringLiteral("WalkKeyboardPolishTest.DISABLED_TheNewSecuritySheetProposesTheAccountsCurrencyAndTheTypingGoesOn"),
        QProcessEnvironment()));
}

TEST(WalkKeyboardPolishTest, TheNewSecuritySheetProposesTheAccountsCurrencyInGerman)
{
    EXPECT_TRUE(walk::runCaseInAProcessOfItsOwn(
        QStringLiteral("WalkKeyboardPolishTest.DISABLED_TheNewSecuritySheetProposesTheAccountsCurrencyAndTheTypingGoesOn"),
        walk::germanSession()));
}
