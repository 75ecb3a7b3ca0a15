// Menu titles get mnemonics of their own in any language: the choice on
// tables of titles, checked against what the titles allow, and a real menu
// bar opened by Alt and the letter a person sees underlined.

#include "localization/QVTMenuMnemonics.h"

#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace QVTMenuMnemonics;

// What any assignment must hold, whatever letters it picked: the titles
// read the same, no two share a mnemonic, and a title goes without one only
// when every letter it has is another title's.
void expectSound(const QStringList &titles, const QStringList &result)
{
    ASSERT_EQ(result.size(), titles.size());
    QSet<QChar> seen;
    for (qsizetype i = 0; i < result.size(); ++i) {
        EXPECT_EQ(withoutMnemonic(result.at(i)), withoutMnemonic(titles.at(i))) << result.at(i).toStdString();
        const QChar mnemonic = mnemonicOf(result.at(i));
        if (mnemonic.isNull())
            continue;
        EXPECT_FALSE(seen.contains(mnemonic)) << "twice: " << QString(mnemonic).toStdString();
        seen.insert(mnemonic);
        // Qt reads the same key from it.
        EXPECT_EQ(QKeySequence::mnemonic(result.at(i)), QKeySequence(QStringLiteral("Alt+") + QString(mnemonic).toUpper()))
            << result.at(i).toStdString();
    }
    for (const QString &title : result) {
        if (!mnemonicOf(title).isNull())
            continue;
        for (const QChar c : withoutMnemonic(title)) {
            if (c.isLetterOrNumber())
                EXPECT_TRUE(seen.contains(c.toLower())) << title.toStdString() << " could have had " << QString(c).toStdString();
        }
    }
}

TEST(MenuMnemonics, EveryTitleGetsAMnemonicNoOtherHas)
{
    struct Case
    {
        const char *name;
        QStringList titles;
        QStringList expected;
    };
    const Case cases[] = {
        {"a translation whose menus all chose the same letter",
         {"&Ablage", "&Bearbeiten", "&Darstellung", "&Konten", "&Buchungen", "&Online", "&Berichte", "&Fenster", "&Hilfe"},
         {"&Ablage", "&Bearbeiten", "&Darstellung", "&Konten", "B&uchungen", "&Online", "B&erichte", "&Fenster", "&Hilfe"}},
        {"items without any", {"New Transaction", "Delete Transaction", "Mark as Cleared"},
         {"&New Transaction", "&Delete Transaction", "&Mark as Cleared"}},
        {"a word's start before its other letters", {"Save", "Save As…", "Set Password…"},
         {"&Save", "Save &As…", "Set &Password…"}},
        {"a mnemonic brought later wins over a free choice earlier", {"Open", "&Options"}, {"O&pen", "&Options"}},
        {"a literal ampersand is no mnemonic", {"Income && Expense", "Investments"},
         {"&Income && Expense", "I&nvestments"}},
        {"digits", {"1 Week", "2 Weeks"}, {"&1 Week", "&2 Weeks"}},
        {"letters run out", {"Ab", "Ab", "Ab"}, {"&Ab", "A&b", "Ab"}},
        {"umlauts are letters", {"Übersicht", "Über"}, {"&Übersicht", "Ü&ber"}},
        {"an untitled item stays untitled", {"", "Quit"}, {"", "&Quit"}},
        {"the same letter in either case", {"&Edit", "edit"}, {"&Edit", "e&dit"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList result = assigned(c.titles);
        expectSound(c.titles, result);
        EXPECT_EQ(result, c.expected) << result.join(u'|').toStdString();
        // Assigning again changes nothing.
        EXPECT_EQ(assigned(result), result);
    }
}

TEST(MenuMnemonics, AltAndTheUnderlinedLetterOpenEachMenuOfTheBar)
{
    QMainWindow window;
    QMenuBar *bar = window.menuBar();
    QMenu *edit = bar->addMenu(QStringLiteral("&Bearbeiten"));
    QMenu *bookings = bar->addMenu(QStringLiteral("&Buchungen"));
    QMenu *reports = bar->addMenu(QStringLiteral("&Berichte"));
    for (QMenu *menu : {edit, bookings, reports})
        menu->addAction(QStringLiteral("Eintrag"));
    // A menu filled as it opens, with a submenu made fresh each time.
    QObject::connect(reports, &QMenu::aboutToShow, reports, [reports] {
        reports->clear();
        reports->addAction(QStringLiteral("Neuer Bericht…"));
        reports->addAction(QStringLiteral("Neues Budget…"));
        QMenu *recent = reports->addMenu(QStringLiteral("Zuletzt"));
        recent->addAction(QStringLiteral("Ausgaben"));
        recent->addAction(QStringLiteral("Aktien"));
    });
    keepAssigned(bar);
    assignInEveryMenu();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QStringList titles;
    for (QAction *action : bar->actions())
        titles << action->text();
    expectSound({"&Bearbeiten", "&Buchungen", "&Berichte"}, titles);

    for (QMenu *menu : {edit, bookings, reports}) {
        const QKeySequence key = QKeySequence::mnemonic(menu->title());
        ASSERT_FALSE(key.isEmpty()) << menu->title().toStdString();
        QTest::keySequence(&window, key);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << menu->title().toStdString();
        EXPECT_EQ(bar->activeAction(), menu->menuAction()) << menu->title().toStdString();
        menu->close();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The menu filled as it opened has its items' mnemonics, its submenu too.
    reports->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([reports] { return reports->isVisible(); }, 2000));
    QStringList items;
    QMenu *recent = nullptr;
    for (QAction *action : reports->actions()) {
        items << action->text();
        if (action->menu())
            recent = action->menu();
    }
    expectSound({"Neuer Bericht…", "Neues Budget…", "Zuletzt"}, items);
    for (const QString &item : items)
        EXPECT_FALSE(mnemonicOf(item).isNull()) << item.toStdString();
    ASSERT_TRUE(recent);
    recent->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([recent] { return recent->isVisible(); }, 2000));
    QStringList recentItems;
    for (QAction *action : recent->actions())
        recentItems << action->text();
    EXPECT_EQ(recentItems, (QStringList{"&Ausgaben", "A&ktien"}));
    recent->close();
    reports->close();

    // A context menu, made where it is used, has them too.
    QMenu context;
    context.addAction(QStringLiteral("Kategorie ändern"));
    context.addAction(QStringLiteral("Konto löschen"));
    context.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return context.isVisible(); }, 2000));
    QStringList contextItems;
    for (QAction *action : context.actions())
        contextItems << action->text();
    EXPECT_EQ(contextItems, (QStringList{"&Kategorie ändern", "Konto &löschen"}));
}

} // namespace
