// The walk's windows in German: every text a person reads there is German,
// except the product's name and what the person typed or imported. The
// application runs as a German user starts it (ctest gives this case a
// German locale); each window the walk reaches is opened through its menu
// command, button or row, and its texts are read from its widgets. Texts the
// code looks up are recorded as they are looked up (the recorder of the
// translation tools) and each must have its German.

#include "WalkCommandTable.h"
#include "WalkGermanReader.h"
#include "WalkHarness.h"

#include "QVTReportMultiPageView.h"
#include "QVTResponder.h"
#include "completion/QVTAutoCompleteTextView.h"
#include "QVTTransactionTemplateEditorView.h"
#include "QVTTransactionTemplateRowTexts.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "localization/QVTApplicationTranslator.h"
#include "localization/QVTMenuMnemonics.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTableView>
#include <QTreeView>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>

using namespace walk;

// Named, not anonymous: the walk's files are compiled as one unit.
namespace walkgerman {

// --- the roads ------------------------------------------------------------------------

// Runs `open`, reads the window it shows (also one with an event loop of
// its own) and closes it. False when none showed.
bool readOpened(GermanReader &reader, const QString &where, const std::function<bool()> &open,
                const std::function<void(QWidget *)> &more = {})
{
    // The reading sits in the callback because a window with an event loop of its own keeps `open`
    // from returning until it is closed. The order matters: the texts and the screenshot are taken
    // first, while the window stands as it opened, and only then may `more` click about in it.
    return lookAtTheWindowOpenedBy(open, [&](QWidget *window) {
        reader.readWindow(where, window);
        window->grab().save(QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(QStringLiteral("walk-de-%1.png").arg(where)));
        if (more)
            more(window);
        // Closing comes last, since `more` still needs the window alive. Cancelling lets the walk
        // look at a command's window without carrying the command out.
        closeAsCancelled(window);
    });
}

// The source-list row a German user sees for an English section title.
bool clickRow(QMainWindow *window, const Catalogue &catalogue, const QString &english)
{
    // One English source can have several Germans, one per context it occurs in, so each is tried
    // in turn. The first one that names a row in the list ends the search.
    for (const QString &german : catalogue.germanOf(english)) {
        if (Walk::clickSourceListRow(window, german))
            return true;
    }
    // An account such as "Car Loan" is named by the household book, not by the catalogue, so its
    // row is found here under the name as given. The result is false when neither a German title
    // nor this one matches.
    return Walk::clickSourceListRow(window, english);
}

} // namespace walkgerman

using namespace walkgerman;

// The German life of the walk: run by the case below in a process of its
// own, started as a German user's session starts it.
TEST(WalkGermanTest, DISABLED_TheWalkInGerman)
{
    // The path comes from the environment that the enclosing case prepares. The application writes
    // its looked-up keys there, and the end of this case reads the same file back.
    const QString recording = qEnvironmentVariable("MIRVO_RECORD_INTERFACE_KEYS");
    ASSERT_FALSE(recording.isEmpty()) << "the case runs with the translation tools' recorder on";
    // Keys left from an earlier run would otherwise be judged along with this run's. The result is
    // not checked, as there is usually no such file to remove.
    QFile::remove(recording);
    // Under another locale the windows would rightly show other texts, and the findings would say
    // nothing about the translation. The case therefore stops before it starts the application.
    ASSERT_EQ(QLocale::system().language(), QLocale::German) << "the case runs in a German locale";
    const Catalogue catalogue;
    // This must hold before anything is judged. With an unread catalogue the set of English
    // sources is empty, `isEnglishText` and `isEnglishWord` answer false for every text, and the
    // case would pass without having tested anything.
    ASSERT_TRUE(catalogue.read());
    // The reader keeps a reference to the catalogue, not a copy, so the catalogue has to be
    // declared before it and outlive it.
    GermanReader reader(catalogue, ownWords());

    Walk walk(QStringLiteral("german"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    // The walk works on a copy under its own home, because the steps below change the document:
    // they make a report and a budget in it.
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    window->resize(1280, 800);
    pause(300);

    // The main window, its menus, and each kind of source-list row.
    reader.readMenus(QStringLiteral("main"), window);

    // By keys alone: F10 opens the menu bar; Alt and each menu's underlined
    // letter open that menu, whose items have letters of their own too.
    {
        // Clicking a row puts the keyboard focus inside the window, which the key presses below
        // need. The assertion after it makes sure that F10 goes to a widget of this window and not
        // to nothing.
        ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
        QMenuBar *bar = window->menuBar();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && window->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_F10);
        QMenu *first = bar->actions().first()->menu();
        EXPECT_TRUE(waitFor([&] { return first->isVisible(); }, 2000)) << "F10 opens the first menu";
        // Two Escapes are needed: the first closes the open menu but leaves the menu bar in its
        // keyboard mode, the second leaves that mode too. Otherwise the Alt keys tried next would
        // meet a bar that is still active.
        QTest::keyClick(first, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        waitFor([&] { return !first->isVisible(); }, 2000);
        // The letters of the whole bar are gathered here across the loop. Two menus sharing a
        // letter would make Alt with that letter ambiguous, so a repeated letter fails the case.
        QSet<QChar> barLetters;
        for (QAction *top : bar->actions()) {
            if (!top->menu() || !top->isVisible())
                continue;
            const QChar letter = QVTMenuMnemonics::mnemonicOf(top->text());
            ASSERT_FALSE(letter.isNull()) << readable(top->text()).toStdString() << " has no underlined letter";
            EXPECT_FALSE(barLetters.contains(letter)) << "Alt+" << QString(letter).toStdString() << " twice in the menu bar";
            barLetters.insert(letter);
            // Qt offers a shortcut to the active window, and the menu closed in the previous round
            // may have left another state behind. The window is therefore activated anew before
            // each Alt key.
            window->activateWindow();
            waitFor([&] { return QApplication::activeWindow() == window; }, 1000);
            // With no focus widget the keys go to the window itself, so that `keySequence` gets a
            // receiver in any case.
            QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            // The key sequence is derived from the title, so the test follows the translation: a
            // title "&Ablage" gives Alt+A, and a translation that moves the '&' moves the key
            // pressed here with it.
            QTest::keySequence(keys, QKeySequence::mnemonic(top->text()));
            QMenu *menu = top->menu();
            // A menu that does not open is reported and passed over rather than ending the case,
            // so that one run shows the state of all the other menus as well.
            if (!waitFor([&] { return menu->isVisible(); }, 2000)) {
                ADD_FAILURE() << "Alt+" << QString(letter).toStdString() << " does not open " << readable(top->text()).toStdString();
                continue;
            }
            // This set is made anew for each menu, since an item's letter has to be unique only
            // among the items shown together with it. The same letter may well serve in two
            // different menus.
            QSet<QChar> letters;
            for (QAction *item : menu->actions()) {
                if (item->isSeparator() || !item->isVisible())
                    continue;
                const QChar itemLetter = QVTMenuMnemonics::mnemonicOf(item->text());
                // A single item may go without a letter, unlike a menu of the bar, which must have
                // one. The check after the loop asks merely that the menu as a whole has some.
                if (itemLetter.isNull())
                    continue;
                EXPECT_FALSE(letters.contains(itemLetter))
                    << QString(itemLetter).toStdString() << " twice in " << readable(top->text()).toStdString();
                letters.insert(itemLetter);
            }
            EXPECT_GT(letters.size(), 0) << readable(top->text()).toStdString() << " has no underlined letters";
            // An open menu holds the keyboard, so it has to be gone before the next round presses
            // its Alt key.
            menu->close();
            pause(30);
        }
        window->activateWindow();
    }
    // The list mixes account names, which stay as the book has them, with section titles, which
    // appear in German. `clickRow` copes with both, and a row that is not found fails the case
    // without keeping the later ones from being read.
    for (const char *row : {"Checking", "Brokerage", "Car Loan", "Categories", "Securities", "Transaction Templates",
                            "Scheduled Transactions", "Import Rules"}) {
        if (!clickRow(window, catalogue, QString::fromUtf8(row))) {
            ADD_FAILURE() << "no source-list row for " << row;
            continue;
        }
        pause(300);
        reader.readWindow(QStringLiteral("row ") + QString::fromUtf8(row), window);
        walk.shot(QString::fromUtf8(row), window);
    }

    // The register's new transaction and its split lines, from the "+" under it.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    pause(200);
    // The callback runs while the editor is on screen, and its argument tells the two stages
    // apart. It serves here to label the findings, so a reported text can be traced to the plain
    // editor or to its split lines.
    if (!lookAtANewTransactionAndItsSplits(window, [&](bool splits) {
            reader.readWindow(QString::fromLatin1(splits ? "checking splits" : "checking editor"), window);
        })) {
        ADD_FAILURE() << "no New Transaction command for Checking";
    }

    // Preferences, each pane.
    ASSERT_TRUE(readOpened(reader, QStringLiteral("preferences"), [&] { return chooseCommand(window, QStringLiteral("openPreferences:")); },
                           [&](QWidget *preferences) {
                               // By now `readOpened` has read the pane that was showing when the
                               // window opened. This part clicks through the toolbar, so the other
                               // panes, whose widgets are not visible until chosen, get their turn
                               // too.
                               auto *toolbar = preferences->findChild<QToolBar *>(QStringLiteral("PreferencesToolbar"));
                               if (!toolbar)
                                   return;
                               for (QAction *pane : toolbar->actions()) {
                                   // A toolbar holds more than buttons: for a separator or a
                                   // spacer the widget is no QToolButton, the cast gives null and
                                   // the entry is skipped.
                                   if (auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(pane))) {
                                       QTest::mouseClick(button, Qt::LeftButton);
                                       pause(150);
                                       reader.readWindow(QStringLiteral("preferences ") + readable(pane->text()), preferences);
                                   }
                               }
                           }));

    // Every window and sheet the command table opens: from the menu bar, the
    // source list's and the register's context menus, found by their German
    // titles. File dialogs and print dialogs are Qt's own, in German too.
    matchMenuItemsAlsoBy([&catalogue](const QString &english) { return catalogue.germanOf(english); });

    // Each row of the table says in `where` how its window is reached: "sourcelist/…" and
    // "register/…" mean a context menu, "toolbar/…" a tool button, anything else a path through
    // the menu bar. Rows that open no window, or are not expected to pass today, are left out
    // first.
    for (const CommandRow &row : commandTable()) {
        const QString where = QString::fromUtf8(row.where);
        if (row.effect != Effect::Window || row.today != Today::Passes || where.contains(QLatin1Char('*')))
            continue;
        // The assistants are read page by page below.
        if (QString::fromUtf8(row.what) == QLatin1String("#QVTAssistantWindow"))
            continue;
        // The state tells what must be selected beforehand. "Brokerage register" means the
        // Brokerage account with a transaction selected, any other state ending in "register"
        // means Checking with one selected, a state without that ending is itself the row to
        // click, and an empty one leaves the selection as it is.
        const QString state = QString::fromUtf8(row.state);
        const bool onRegister = state.endsWith(QLatin1String("register"));
        const QString account = onRegister ? (state.startsWith(QLatin1String("Brokerage")) ? QStringLiteral("Brokerage")
                                                                                            : QStringLiteral("Checking"))
                                           : state;
        if (!account.isEmpty() && !Walk::clickSourceListRow(window, account)) {
            ADD_FAILURE() << "no source-list row " << account.toStdString();
            continue;
        }
        pause(100);
        if (onRegister) {
            // Several register tables may exist under the same object name, one for each account
            // visited, so the name alone does not settle it. The visible one is taken.
            QTableView *table = nullptr;
            for (auto *each : window->findChildren<QTableView *>(QStringLiteral("lineItemTableView")))
                if (each->isVisible())
                    table = each;
            if (!table || !table->model() || table->model()->rowCount() == 0) {
                ADD_FAILURE() << "no register rows for " << row.where;
                continue;
            }
            // The first transaction is selected by a click in its second column. It is scrolled
            // into view first, because the rectangle of a row that is scrolled away lies outside
            // the viewport and the click would miss it. `visualRect` counts in viewport
            // coordinates, which is why the viewport receives the click.
            const QModelIndex first = table->model()->index(0, 1);
            table->scrollTo(first);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
            pause(100);
        }
        const QString name = QStringLiteral("command ") + where;
        bool shown = false;
        if (where.startsWith(QLatin1String("sourcelist/"))) {
            // A path "sourcelist/A/B" gives A as part 1, the row, and B as part 2, the menu item.
            // `value` yields an empty string for a part that is absent, where an index would run
            // past the end.
            const QStringList parts = where.split(QLatin1Char('/'));
            // A section's row reads in German; an account's is its name.
            QString rowShown = parts.value(1);
            // The list of Germans is made once, from the English title, before the loop begins, so
            // replacing `rowShown` inside it does not disturb the iteration. When no German
            // matches a row, `rowShown` keeps the name from the table.
            for (const QString &german : catalogue.germanOf(rowShown))
                if (Walk::clickSourceListRow(window, german))
                    rowShown = german;
            shown = readOpened(reader, name, [&] {
                // Both must come true: the menu has to show, and its item has to be clicked. The
                // menu's entries are read before the click, since the click closes the menu.
                bool clicked = false;
                const bool menu = Walk::withSourceListContextMenu(window, rowShown, [&](QMenu *shownMenu) {
                    for (QAction *action : shownMenu->actions())
                        if (!action->isSeparator())
                            reader.read(name + QStringLiteral(" menu"), action->text());
                    clicked = Walk::clickMenuItem(shownMenu, parts.value(2));
                });
                return menu && clicked;
            });
        } else if (where.startsWith(QLatin1String("register/"))) {
            // The table is looked up here again, as the pointer found above lives only inside its
            // own block. When none is visible, `shown` stays false and the row is reported below.
            QTableView *table = nullptr;
            for (auto *each : window->findChildren<QTableView *>(QStringLiteral("lineItemTableView")))
                if (each->isVisible())
                    table = each;
            // Only the prefix of nine characters is cut off, and the rest is passed on whole.
            // "register/A/B" therefore becomes "A/B", so an item inside a submenu keeps its path.
            const QString item = where.mid(int(std::strlen("register/")));
            shown = table && readOpened(reader, name, [&] {
                bool clicked = false;
                const QPoint at = table->visualRect(table->model()->index(0, 1)).center();
                const bool menu = Walk::withContextMenuAt(table->viewport(), at, [&](QMenu *shownMenu) {
                    for (QAction *action : shownMenu->actions())
                        if (!action->isSeparator())
                            reader.read(name + QStringLiteral(" menu"), action->text());
                    clicked = Walk::clickMenuItem(shownMenu, item);
                });
                return menu && clicked;
            });
        } else if (!where.startsWith(QLatin1String("toolbar/"))) {
            shown = readOpened(reader, name, [&] { return Walk::chooseMenuItem(window, where); });
        } else {
            // Rows of the toolbar leave the loop here, before `shown` is judged. Falling through
            // would report each of them as a command without a window.
            continue;
        }
        if (!shown)
            ADD_FAILURE() << "no window showed for " << row.where;
        // A child window a command opened stays; close it before the next row.
        for (QWidget *other : QApplication::topLevelWidgets())
            if (other != window && other->isVisible() && other->isWindow() && qobject_cast<QMainWindow *>(other))
                other->close();
        // A window closed just now may have left the activation elsewhere. The next row's clicks
        // and menus expect the document window in front.
        window->activateWindow();
        pause(50);
    }

    // The assistants, page by page: a new report of each type's description,
    // then made; a new budget made; a new account up to its balance.
    {
        ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
        ASSERT_TRUE(chooseCommand(window, QStringLiteral("makeNewReport:")));
        QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
        ASSERT_TRUE(assistant);
        pause(200);
        if (auto *types = assistant->findChild<QComboBox *>(QStringLiteral("typePopUpButton"))) {
            // The types are switched one after another on the assistant's first page, since the
            // texts that depend on the type are visible only while it is chosen. No report is made
            // in this loop.
            for (int type = 0; type < types->count(); ++type) {
                types->setCurrentIndex(type);
                pause(50);
                reader.readWindow(QStringLiteral("new report type %1").arg(type), assistant);
            }
            // Back to the first entry, so that the steps below always make the same kind of
            // report, however many types the loop above went through.
            types->setCurrentIndex(0);
        } else {
            ADD_FAILURE() << "the New Report assistant has no type pop-up";
        }
        bool periodChecked = false;
        // Done is tried before Next in every round, and the first click that succeeds ends the
        // loop. "Page 1" in the labels is thus the page reached by the first Next. The bound of
        // eight keeps an assistant that never offers Done from holding up the walk.
        for (int page = 1; page <= 8 && !clickButton(assistant, QStringLiteral("#doneButton")); ++page) {
            if (!clickButtonWhenReady(assistant, QStringLiteral("#nextButton"), 5000)) {
                ADD_FAILURE() << "the New Report assistant stops at page " << page;
                break;
            }
            pause(200);
            reader.readWindow(QStringLiteral("new report page %1").arg(page), assistant);
            walk.shot(QStringLiteral("new-report-%1").arg(page), assistant);
            // The custom period's unit follows its number: "1 Woche", "2 Wochen".
            if (QWidget *dates = assistant->findChild<QWidget *>(QStringLiteral("datePopup")); dates && dates->isVisible()) {
                auto *number = assistant->findChild<QSpinBox *>();
                // The unit pop-up is recognised by its entries: exactly five of them, the data
                // values 4 and 5 among them. The period pop-up itself is excluded by its pointer.
                QComboBox *units = nullptr;
                for (auto *combo : assistant->findChildren<QComboBox *>())
                    if (combo != dates && combo->findData(5) >= 0 && combo->findData(4) >= 0 && combo->count() == 5)
                        units = combo;
                ASSERT_TRUE(number && units) << "the custom period has its number and unit";
                // Entries are found by their data, 0 for the week and 4 for the year, because the
                // text is the very thing under test. It changes with the number: 1 gives "Woche"
                // and "Jahr", 2 gives "Wochen" and "Jahre".
                const int week = units->findData(0);
                number->setValue(1);
                EXPECT_EQ(units->itemText(week), QStringLiteral("Woche"));
                number->setValue(2);
                EXPECT_EQ(units->itemText(week), QStringLiteral("Wochen"));
                EXPECT_EQ(units->itemText(units->findData(4)), QStringLiteral("Jahre"));
                number->setValue(1);
                EXPECT_EQ(units->itemText(units->findData(4)), QStringLiteral("Jahr"));
                periodChecked = true;
            }
        }
        // The period is checked only on a page that shows "datePopup". Without this flag, a page
        // that no longer did so would skip the whole check and the case would still pass.
        EXPECT_TRUE(periodChecked) << "no page of the New Report assistant showed the period";
        pause(800);
        reader.readWindow(QStringLiteral("report"), window);
        reader.readMenus(QStringLiteral("report"), window);
        walk.shot(QStringLiteral("report"), window);
    }
    {
        ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
        ASSERT_TRUE(chooseCommand(window, QStringLiteral("makeNewBudget:")));
        QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
        ASSERT_TRUE(assistant);
        // The assistant's window can show before its first page is filled, so the name field is
        // waited for and not merely looked up.
        ASSERT_TRUE(waitFor([&] { return assistant->findChild<QLineEdit *>(QStringLiteral("budgetName")) != nullptr; }));
        QTest::keyClicks(assistant->findChild<QLineEdit *>(QStringLiteral("budgetName")), QStringLiteral("Haushalt"));
        // Unlike the report's loop, this one reads the page before it tries Done, so the last page
        // is read as well. Next is pressed only where Done could not be clicked.
        for (int page = 1; page <= 9; ++page) {
            pause(200);
            reader.readWindow(QStringLiteral("new budget page %1").arg(page), assistant);
            walk.shot(QStringLiteral("new-budget-%1").arg(page), assistant);
            if (clickButton(assistant, QStringLiteral("#doneButton")))
                break;
            if (!clickButtonWhenReady(assistant, QStringLiteral("#nextButton"), 5000)) {
                ADD_FAILURE() << "the New Budget assistant stops at page " << page;
                break;
            }
        }
        QWidget *budget = nullptr;
        // The condition assigns `budget` anew on each try, because the view need not exist yet
        // when the assistant closes. After success it points at the view that is visible.
        if (waitFor([&] { return (budget = window->findChild<QWidget *>(QStringLiteral("QVTBudgetView"))) && budget->isVisible(); })) {
            if (auto *tabs = budget->findChild<QTabBar *>()) {
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    // Each tab is clicked at its middle, in the tab bar's own coordinates. The
                    // whole window is then read again, as the contents of a tab are visible only
                    // while it is chosen.
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
                    pause(300);
                    reader.readWindow(QStringLiteral("budget tab %1").arg(tab + 1), window);
                    walk.shot(QStringLiteral("budget-%1").arg(tab + 1), window);
                }
            }
        } else {
            ADD_FAILURE() << "the new budget does not show";
        }
    }
    {
        ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
        ASSERT_TRUE(chooseCommand(window, QStringLiteral("makeNewAccount:")));
        QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
        ASSERT_TRUE(assistant);
        QLineEdit *name = nullptr;
        ASSERT_TRUE(waitFor([&] { return (name = assistant->findChild<QLineEdit *>(QStringLiteral("accountName"))) != nullptr; }));
        QTest::keyClicks(name, QStringLiteral("Sparen"));
        // The assistant is followed for three pages and then cancelled, so no account is added to
        // the document. The third page is read and left as it is.
        for (int page = 1; page <= 3; ++page) {
            pause(200);
            reader.readWindow(QStringLiteral("new account page %1").arg(page), assistant);
            if (page == 3)
                break;
            // Past the institution: the button that takes none.
            if (!continueAssistant(assistant, catalogue.germanOf(QStringLiteral("Not at a Financial Institution")))) {
                ADD_FAILURE() << "the New Account assistant stops at page " << page;
                break;
            }
        }
        closeAsCancelled(assistant);
    }

    // Finding no English proves little if hardly anything was read. The floor of 500 texts makes a
    // walk whose windows stayed empty fail instead of passing unnoticed.
    EXPECT_GT(reader.readCount(), 500) << "the walk read too little to judge";
    QStringList english;
    for (const EnglishText &text : reader.found())
        english << QStringLiteral("%1: “%2” (%3)").arg(text.where, text.text, text.why);
    // The same text can be read more than once at one place. Such lines are identical, so the
    // failure message needs each of them just once.
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.size() << " texts shown in English:\n"
                                   << english.join(QLatin1Char('\n')).toStdString();

    // Every text looked up on the way has its German.
    const QStringList untranslated = lookedUpWithoutGerman(recording, catalogue);
    // This check works from the recorder's file and not from the widgets. It also catches a text
    // the code asked for that was in no visible widget when the reader came by.
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " looked-up texts without German:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

TEST(WalkGermanTest, EveryTextOfTheWalksWindowsIsGerman)
{
    // The locale and the recorder's path are taken from the process environment, so they are set
    // for a child process and not for this one. GoogleTest skips a case marked DISABLED_ in an
    // ordinary run, which leaves this case as the one that starts it.
    QProcessEnvironment german = germanSession();
    german.insert(QStringLiteral("MIRVO_RECORD_INTERFACE_KEYS"), QDir(homePath()).filePath(QStringLiteral("looked-up-keys.tsv")));
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkGermanTest.DISABLED_TheWalkInGerman"), german))
        << "the walk in German found English texts (above)";
}

// --- a new document, its report editor and a template with splits, in German ---------

namespace walkgerman {

// The starter categories a new document offers, by their English names (the
// catalogue's keys): home first, then business, each with its children.
const std::vector<std::pair<const char *, std::vector<const char *>>> &starterCategories()
{
    // The words serve as lookup keys, so each has to match its source in the catalogue exactly.
    // "Insurance" stands here twice, on its own and under "Auto"; the two stay apart because the
    // comparison uses full names, "Auto:" being part of the second.
    static const std::vector<std::pair<const char *, std::vector<const char *>>> tree = {
        {"Salary", {}}, {"Interest Income", {}}, {"Dividend Income", {}}, {"Other Income", {}},
        {"Auto", {"Fuel", "Insurance", "Service"}}, {"Bank Charges", {}}, {"Charity", {}}, {"Clothing", {}},
        {"Dining Out", {}}, {"Education", {}}, {"Entertainment", {}}, {"Gifts", {}}, {"Groceries", {}},
        {"Healthcare", {"Doctor", "Pharmacy"}}, {"Home", {"Rent", "Repairs"}}, {"Insurance", {}},
        {"Mortgage Int", {}}, {"Taxes", {"Federal", "State", "Property"}}, {"Travel", {}},
        {"Utilities", {"Electricity", "Telephone", "Water"}},
        {"Business Income", {"Sales", "Services"}}, {"Advertising", {}}, {"Business Travel", {}},
        {"Contract Labor", {}}, {"Legal & Professional", {}}, {"Office Expenses", {"Supplies", "Postage"}},
        {"Rent on Business Property", {}}, {"Wages", {}},
    };
    return tree;
}

// One table of the shipped catalogue: every English source and its German.
QHash<QString, QString> tableOfCatalogue(const QString &table)
{
    QHash<QString, QString> texts;
    QFile file(QStringLiteral(MIRVO_TRANSLATIONS_DIR "/mirvo_de.ts"));
    // An unreadable catalogue gives an empty table. The caller notices, because it requires a
    // German name for every category it looks up.
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    QString context, source;
    // In a .ts file the name of a context comes before its messages, and in a message the source
    // comes before its translation. It is therefore enough to remember the last name and the last
    // source seen; when a translation follows, the two tell where it belongs. Translations in
    // other tables are passed over.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && context == table)
            texts.insert(source, xml.readElementText());
    }
    return texts;
}

// Every row of an outline as its full name ("Parent:Child").
void collectFullNames(const QAbstractItemModel *model, const QModelIndex &parent, const QString &prefix,
                      QStringList *names)
{
    // The walk goes depth first, and the prefix grows with the level: the top row "Auto" is added
    // as it is, then its children are visited with the prefix "Auto:" and give names like
    // "Auto:Fuel". A row without children has a row count of zero, which ends the recursion.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QString name = prefix + index.data(Qt::DisplayRole).toString();
        names->append(name);
        collectFullNames(model, index, name + QLatin1Char(':'), names);
    }
}

// The warnings the application logs while the case runs.
QStringList &loggedWarnings()
{
    // A Qt message handler is a plain function and can carry no state of its own, so the list
    // lives here, where both `recordWarning` and the case can reach it. It is not emptied in
    // between and grows from the first warning on.
    static QStringList warnings;
    return warnings;
}

// Holds the handler that was installed before `recordWarning`. It is needed twice: to pass
// messages on, and to put the old handler back at the end of the case.
QtMessageHandler previousHandler = nullptr;

void recordWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only warnings are kept, but messages of every type are passed on below, so the log of the
    // run reads as it would without this handler.
    if (type == QtWarningMsg)
        loggedWarnings().append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace walkgerman

TEST(WalkGermanTest, DISABLED_ANewDocumentItsReportEditorAndATemplateWithSplitsInGerman)
{
    ASSERT_EQ(QLocale::system().language(), QLocale::German) << "the case runs in a German locale";
    // Installed before the application starts, so that warnings logged during the start and the
    // opening of the document are gathered too.
    previousHandler = qInstallMessageHandler(recordWarning);
    const Catalogue catalogue;
    ASSERT_TRUE(catalogue.read());
    GermanReader reader(catalogue, ownWords());
    // Gives the expected text for an English source. Where the catalogue has several Germans, the
    // first is taken; where it has none, the English itself comes back.
    const auto german = [&catalogue](const char *english) {
        const QStringList all = catalogue.germanOf(QString::fromUtf8(english));
        return all.isEmpty() ? QString::fromUtf8(english) : all.first();
    };
    // From here on the menu helpers also accept an item by its German title. The steps below can
    // therefore keep naming items in English, as with "Edit…" in the report's context menu.
    matchMenuItemsAlsoBy([&catalogue](const QString &english) { return catalogue.germanOf(english); });

    // The known state with a memorized payment split over two categories.
    const QString household = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), household));
    // The template is written into the package before the application opens it. The amounts
    // balance: the payment of -150 is met by lines of 100 and 50, which makes it a split over two
    // categories and not a plain payment.
    const QJsonObject added = askProbe(QJsonObject{
        {QStringLiteral("op"), QStringLiteral("doc.addTemplate")}, {QStringLiteral("path"), household},
        {QStringLiteral("title"), QStringLiteral("City Power")}, {QStringLiteral("type"), QStringLiteral("Check")},
        {QStringLiteral("amount"), QStringLiteral("-150")},
        {QStringLiteral("lines"), QJsonArray{QJsonObject{{QStringLiteral("account"), QStringLiteral("Utilities:Electric")},
                                                          {QStringLiteral("amount"), QStringLiteral("100")}},
                                              QJsonObject{{QStringLiteral("account"), QStringLiteral("Utilities:Water")},
                                                          {QStringLiteral("amount"), QStringLiteral("50")}}}}});
    ASSERT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();

    Walk walk(QStringLiteral("german-new-document"));
    walk.start({household});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    window->resize(1280, 800);
    pause(300);

    // The template list: the split template's category reads as the register's does.
    ASSERT_TRUE(clickRow(window, catalogue, QStringLiteral("Transaction Templates")));
    QVTTransactionTemplateView *templates = shownTemplateView(window);
    ASSERT_TRUE(templates);
    QVTTransactionTemplateTableView &table = templates->table();
    // The position in this list is also the row number in the table, so the index found by title
    // in the loop can be handed to `rowRect` for the click.
    const QList<QVTTransactionTemplate *> &rows = table.rows().arrangedTemplates();
    qsizetype split = -1;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        // The rows are painted: their texts are the ones the cell draws.
        const QVTTransactionTemplateRowTexts texts = QVTTransactionTemplateRowTexts::forTemplate(*rows.at(row), nullptr);
        for (const QString &text : {texts.type, texts.category, texts.account})
            reader.read(QStringLiteral("template row ") + rows.at(row)->title(), text);
        if (rows.at(row)->title() == QStringLiteral("City Power")) {
            split = row;
            // A split template has no single category to show, so the word for splits followed by
            // an ellipsis (U+2026) stands in its place. Comparing standard strings lets a failure
            // print both texts legibly.
            EXPECT_EQ(texts.category.toStdString(), (german("splits") + QChar(0x2026)).toStdString());
            EXPECT_EQ(texts.type.toStdString(), german("Check").toStdString());
        }
    }
    ASSERT_GE(split, 0) << "the split template is listed";
    // The rows are painted and have no widgets of their own. The click is therefore aimed by
    // geometry, at the middle of the row's rectangle on the table's body.
    QTest::mouseClick(table.body(), Qt::LeftButton, {}, table.rowRect(split).center().toPoint());
    QVTTransactionTemplateEditorView *editor = nullptr;
    ASSERT_TRUE(waitFor([&] {
        editor = table.findChild<QVTTransactionTemplateEditorView *>();
        return editor && editor->isVisible();
    }));
    pause(200);
    // The editor has to say the same as the painted row did. The two texts are produced in
    // different places, so each is compared with the expected German on its own.
    EXPECT_EQ(editor->categoryField->text().toStdString(), (german("splits") + QChar(0x2026)).toStdString());
    EXPECT_EQ(editor->transactionTypePopUp->currentText().toStdString(), german("Check").toStdString());
    reader.readWindow(QStringLiteral("template list"), window);
    walk.shot(QStringLiteral("template-list"), window);

    // The smart-account window lists every type by its German name.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    EXPECT_TRUE(readOpened(reader, QStringLiteral("new smart account"),
                           [&] { return chooseCommand(window, QStringLiteral("makeNewSmartAccount:")); }));

    // A new document through the assistant, both category trees chosen.
    window->activateWindow();
    ASSERT_TRUE(chooseCommand(window, QStringLiteral("newDocument:")));
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    ASSERT_TRUE(assistant);
    // Being visible does not yet mean being on screen. The clicks below wait until the window
    // system has actually shown the assistant.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    pause(200);
    reader.readWindow(QStringLiteral("new document start"), assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#option0")));
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    const QString saved = QDir(homePath()).filePath(QStringLiteral("Documents/Neu.mirvo"));
    {
        // The watch has to stand before Continue is clicked: a file dialog may run its own event
        // loop, and then the click would not return until someone has answered the dialog. The
        // block ends the watch as soon as the path has been entered.
        WindowWatch save(german("Save New Document"),
                         [&saved](QWidget *dialog) { typePathAndReturn(qobject_cast<QFileDialog *>(dialog), saved); });
        pause(200);
        reader.readWindow(QStringLiteral("new document save location"), assistant);
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
        ASSERT_TRUE(waitFor([&] { return save.answered(); }));
    }
    pause(200);
    reader.readWindow(QStringLiteral("new document currency"), assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    auto *business = waitForShownChild<QCheckBox>(assistant, QStringLiteral("makeBusinessCategories"));
    ASSERT_TRUE(business);
    auto *home = assistant->findChild<QCheckBox *>(QStringLiteral("makeHomeCategories"));
    ASSERT_TRUE(home && home->isChecked()) << "home categories are proposed";
    // Space switches a focused check box, as a person using the keys would do it. The home
    // categories are left on as proposed, so the document gets both trees and the expected list
    // below contains both.
    business->setFocus();
    QTest::keyClick(business, Qt::Key_Space);
    ASSERT_TRUE(business->isChecked());
    reader.readWindow(QStringLiteral("new document categories"), assistant);
    walk.shot(QStringLiteral("categories-step"), assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    // The document is built; the finished step's Done ends the assistant.
    QWidget *finished = nullptr;
    ASSERT_TRUE(waitFor([&] { return (finished = shownChild(assistant, QStringLiteral("QVTNewDocumentFinishedView"))) != nullptr; },
                        60000));
    pause(200);
    reader.readWindow(QStringLiteral("new document finished"), assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    ASSERT_TRUE(waitFor([&] { return !assistant->isVisible(); }));
    QMainWindow *made = walk.waitForDocumentWindow(QStringLiteral("Neu"));
    ASSERT_TRUE(made);
    made->resize(1280, 800);
    pause(300);

    // Its categories, each the German of its English source.
    ASSERT_TRUE(clickRow(made, catalogue, QStringLiteral("Categories")));
    QTreeView *outline = nullptr;
    ASSERT_TRUE(waitFor([&] {
        QWidget *split = shownChild(made, QStringLiteral("categoriesSplitView"));
        // While the split view is not there yet, the loop runs over an empty list and the wait
        // simply tries again. Afterwards only a visible tree with a model counts as the outline.
        for (QTreeView *each : split ? split->findChildren<QTreeView *>() : QList<QTreeView *>())
            if (each->isVisible() && each->model())
                outline = each;
        return outline != nullptr;
    }));
    QStringList shown;
    collectFullNames(outline->model(), QModelIndex(), QString(), &shown);
    // The names are looked up in the code's own table of the catalogue.
    const QHash<QString, QString> localizable = tableOfCatalogue(QStringLiteral("Localizable"));
    QStringList expected;
    for (const auto &[parent, children] : starterCategories()) {
        const QString parentName = localizable.value(QString::fromUtf8(parent));
        ASSERT_FALSE(parentName.isEmpty()) << parent << " has its German";
        // The names are put together just as `collectFullNames` does it: the parent alone, then
        // for each child the parent, a colon and the child, every part in German.
        expected << parentName;
        for (const char *child : children) {
            const QString childName = localizable.value(QString::fromUtf8(child));
            ASSERT_FALSE(childName.isEmpty()) << child << " has its German";
            expected << parentName + QLatin1Char(':') + childName;
        }
    }
    // Both lists are sorted because the outline's order is not what is tested here. The comparison
    // is still exact: a category that is missing, extra or present twice makes the lists differ.
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected);
    reader.readWindow(QStringLiteral("new document's categories"), made);
    walk.shot(QStringLiteral("categories"), made);

    // A starter report's editor: its pop-over, both criteria lists.
    const QString expenses = german("This Year's Expenses");
    ASSERT_TRUE(Walk::clickSourceListRow(made, expenses)) << "the starter report is named in German";
    pause(300);
    bool clicked = false;
    ASSERT_TRUE(Walk::withSourceListContextMenu(made, expenses, [&](QMenu *menu) {
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                reader.read(QStringLiteral("report row menu"), action->text());
        // The entries have been read by now, and this click closes the menu. `clicked` is checked
        // separately, since the menu may well show and yet lack the item.
        clicked = Walk::clickMenuItem(menu, QString::fromUtf8("Edit…"));
    }));
    ASSERT_TRUE(clicked);
    QWidget *popover = nullptr;
    // The editor opens in a top-level window of its own and is no child of the document window. It
    // is recognised by the content inside it, and `window()` then leads from the content to the
    // pop-over that holds it.
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (QWidget *content = top->isVisible() ? shownChild(top, QStringLiteral("QVTExpenseReportEditorWindow")) : nullptr)
                popover = content->window();
        return popover != nullptr;
    }));
    pause(300);
    const QStringList labels = [&] {
        QStringList texts;
        for (QLabel *label : popover->findChildren<QLabel *>())
            if (label->isVisible())
                texts << label->text();
        return texts;
    }();
    EXPECT_TRUE(labels.contains(german("Accounts:"))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(labels.contains(german("Categories:"))) << labels.join(QLatin1Char('|')).toStdString();
    reader.readWindow(QStringLiteral("report editor"), popover);
    walk.shot(QStringLiteral("report-editor"), popover);
    // Both criteria by rules, chosen by keys: the rule editors read in German too.
    for (const char *byRules : {"Accounts matching rules", "Categories matching rules"}) {
        for (QComboBox *criteria : popover->findChildren<QComboBox *>()) {
            // The pop-ups are told apart by their entries: `findText` gives -1 for one that does
            // not offer this rule, and it is passed over. In the one that does, Down is pressed
            // until the current entry has reached the one wanted.
            const int item = criteria->findText(german(byRules));
            if (item < 0)
                continue;
            criteria->setFocus();
            while (criteria->currentIndex() < item)
                QTest::keyClick(criteria, Qt::Key_Down);
        }
    }
    pause(300);
    reader.readWindow(QStringLiteral("report editor by rules"), popover);
    walk.shot(QStringLiteral("report-editor-rules"), popover);
    // Cancelling leaves the starter report as it was; the choices above were made only to bring
    // the rule editors into view.
    ASSERT_TRUE(clickButtonWhenReady(popover, QStringLiteral("#cancelButton")));
    EXPECT_TRUE(waitFor([&] { return !popover->isVisible(); }));

    QStringList english;
    for (const EnglishText &text : reader.found())
        english << QStringLiteral("%1: “%2” (%3)").arg(text.where, text.text, text.why);
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.size() << " texts shown in English:\n"
                                   << english.join(QLatin1Char('\n')).toStdString();
    // No translated name was taken for a transaction type's id.
    QStringList typeMisses;
    // The handler gathered every warning of the run, and only those about an unknown transaction
    // type count here. Other warnings do not fail the case.
    for (const QString &warning : loggedWarnings())
        if (warning.contains(QStringLiteral("No transaction type with id")))
            typeMisses << warning;
    EXPECT_TRUE(typeMisses.isEmpty()) << typeMisses.join(QLatin1Char('\n')).toStdString();
    // The handler that was there before is put back, so messages after this point are no longer
    // gathered.
    qInstallMessageHandler(previousHandler);
}

TEST(WalkGermanTest, ANewDocumentItsReportEditorAndATemplateWithSplitsReadInGerman)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(
        QStringLiteral("WalkGermanTest.DISABLED_ANewDocumentItsReportEditorAndATemplateWithSplitsInGerman"),
        germanSession()))
        << "the new document, its report editor or the template list showed English (above)";
}

// --- an older document's upgrade and a net-worth report, in German -------------------

namespace walkgerman {

// The lines a report's pages show, as poppler reads them from the pages
// printed to a PDF (the pages are painted: no widget holds their texts).
QStringList printedReportLines(QWidget *window, const QString &name)
{
    // The window may hold the pages of several reports, of which the visible one is wanted. With
    // none visible the result is empty, which the caller's wait treats as not ready yet.
    QVTReportMultiPageView *pages = nullptr;
    for (auto *each : window->findChildren<QVTReportMultiPageView *>())
        if (each->isVisible())
            pages = each;
    if (!pages)
        return {};
    const QString pdf = QDir(homePath()).filePath(name + QStringLiteral(".pdf"));
    {
        // The inner block is needed: the PDF is complete only once the writer has been destroyed.
        // Without it, pdftotext would be started on an unfinished file.
        QPdfWriter writer(pdf);
        mirvo::Error error;
        if (!pages->printToDevice(writer, &error)) {
            ADD_FAILURE() << "the report does not print: " << error.localizedDescription().toStdString();
            return {};
        }
    }
    QProcess poppler;
    // The last argument "-" sends the text to standard output, where it is picked up below. The
    // encoding is asked for explicitly, because the output is decoded as UTF-8 and the umlauts
    // have to survive.
    poppler.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // The wait also fails when the program cannot be started at all. That, a run of more than 20
    // seconds and an error code are all reported in the same way and give no lines.
    if (!poppler.waitForFinished(20000) || poppler.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext did not read " << pdf.toStdString();
        return {};
    }
    QStringList lines;
    // Blank lines are dropped and the rest trimmed. This also removes the indentation from the
    // page's layout and the form feed that pdftotext puts between pages.
    for (const QString &line : QString::fromUtf8(poppler.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// A document of an earlier version: a checking account with a payment and a
// savings account without a currency, which the upgrade gives one (and says so).
bool writeOlderDocument(const QString &path)
{
    // The last argument names an object so that others can refer to it: both line items point to
    // "t0", one to the account "chk" and one to the category "food". Their amounts, -12.50 and
    // 12.50, cancel out. "Sparbuch" refers to no currency, and this is the gap the upgrade has to
    // fill.
    const QJsonArray objects{
        legacyObject("Currency", {{"code", "USD"}, {"name", "US Dollar"}}, {}, "usd"),
        legacyObject("PrimaryAccount", {{"name", "Girokonto"}, {"fullName", "Girokonto"}, {"type", 0}}, {{"currency", "usd"}}, "chk"),
        legacyObject("PrimaryAccount", {{"name", "Sparbuch"}, {"fullName", "Sparbuch"}, {"type", 1}}),
        legacyObject("Category", {{"name", "Lebensmittel"}, {"fullName", "Lebensmittel"}}, {}, "food"),
        legacyObject("Transaction", {{"title", "Markt"}, {"date", "2020-01-02T12:00:00Z"}}, {{"currency", "usd"}}, "t0"),
        legacyObject("LineItem", {{"amount", "-12.50"}}, {{"transaction", "t0"}, {"account", "chk"}}),
        legacyObject("LineItem", {{"amount", "12.50"}}, {{"transaction", "t0"}, {"account", "food"}})};
    const QJsonObject written = askProbe(QJsonObject{{QStringLiteral("op"), QStringLiteral("legacy.writeStore")},
                                                     {QStringLiteral("path"), path}, {QStringLiteral("objects"), objects}});
    // A fatal assertion cannot be used in a function that returns a value. The probe's answer is
    // therefore printed here, and the returned false lets the caller stop the case.
    EXPECT_TRUE(written.value(QStringLiteral("ok")).toBool()) << QJsonDocument(written).toJson().toStdString();
    return written.value(QStringLiteral("ok")).toBool();
}

} // namespace walkgerman

TEST(WalkGermanTest, DISABLED_AnOlderDocumentsUpgradeAndANetWorthReportInGerman)
{
    ASSERT_EQ(QLocale::system().language(), QLocale::German) << "the case runs in a German locale";
    const Catalogue catalogue;
    ASSERT_TRUE(catalogue.read());
    QSet<QString> own = ownWords();
    // These words belong to the test and not to the interface: the names in the older document,
    // the file name it is converted to and the name typed for the report. They must not count as
    // English, whatever the catalogue says of them.
    for (const char *word : {"Girokonto", "Sparbuch", "Lebensmittel", "Markt", "Umgewandelt", "Meine", "Finanzen"})
        own.insert(QString::fromUtf8(word).toLower());
    GermanReader reader(catalogue, own);
    const auto german = [&catalogue](const char *english) {
        const QStringList all = catalogue.germanOf(QString::fromUtf8(english));
        return all.isEmpty() ? QString::fromUtf8(english) : all.first();
    };
    // The texts are returned in their readable form, without markup and mnemonics. An expected
    // text has to go through `readable` as well before the two can be compared, as the checks
    // below do.
    const auto shownLabels = [](QWidget *in) {
        QStringList texts;
        for (QLabel *label : in->findChildren<QLabel *>())
            if (label->isVisible())
                texts << readable(label->text());
        return texts;
    };

    // The older document, opened as a person opens it: it becomes a new one.
    const QString older = QDir(homePath()).filePath(QStringLiteral("Documents/Alt.mirvo"));
    // No package is copied in this case, so nothing else has made the Documents folder by now. The
    // older document needs it to exist.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(older).path()));
    ASSERT_TRUE(writeOlderDocument(older));
    Walk walk(QStringLiteral("german-upgrade"));
    walk.start({older});
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    ASSERT_TRUE(assistant) << "an older document starts the new-document assistant";
    pause(200);
    reader.readWindow(QStringLiteral("upgrade save location"), assistant);
    const QString converted = QDir(homePath()).filePath(QStringLiteral("Documents/Umgewandelt.mirvo"));
    {
        WindowWatch save(german("Save New Document"),
                         [&converted](QWidget *dialog) { typePathAndReturn(qobject_cast<QFileDialog *>(dialog), converted); });
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
        ASSERT_TRUE(waitFor([&] { return save.answered(); }));
    }
    // The converted document takes the untitled one's place: its window, and the sheet, are found again.
    const auto finishedStep = [&assistant] {
        // Besides answering whether the step shows, this search sets `assistant` to the window
        // that now holds it. The pointer from before the conversion may belong to a window that is
        // gone, so everything below works with the new one.
        for (QWidget *shown : visibleWindows())
            if (QWidget *step = shownChild(shown, QStringLiteral("QVTNewDocumentFinishedView"))) {
                assistant = step->window();
                return true;
            }
        return false;
    };
    ASSERT_TRUE(waitFor(finishedStep, 60000)) << "the conversion ends at the finished step";
    pause(200);
    reader.readWindow(QStringLiteral("upgrade finished"), assistant);
    walk.shot(QStringLiteral("upgrade-finished"), assistant);
    // The repairs it lists, each in German.
    auto *listed = assistant->findChild<QPlainTextEdit *>(QStringLiteral("warningItems"));
    ASSERT_TRUE(listed && listed->isVisible()) << "the upgrade lists its repairs";
    // The wording up to the first placeholder is enough to recognise the repair, whichever account
    // and currency are filled in. From the English, that part would be: Account ". The source is
    // written here character for character, because it is the key to the catalogue.
    const QString assigned = german("Account \"%1\" was assigned \"%2\" (%3) as a currency.)");
    EXPECT_TRUE(listed->toPlainText().contains(assigned.left(assigned.indexOf(QLatin1String("%1"))).trimmed()))
        << listed->toPlainText().toStdString();
    // Each repair is a text of its own, so the list is read line by line. A finding then names the
    // one repair concerned and not the whole list.
    for (const QString &line : listed->toPlainText().split(QLatin1Char('\n')))
        reader.read(QStringLiteral("upgrade repairs"), line);

    // View Changes opens the upgrade's window: its list, and the explanation its Explain shows.
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#viewChangesButton")));
    // The window is looked for by its object name first and, failing that, by its German title.
    // Its title is then checked in any case.
    QWidget *warnings = waitForWindow(QStringLiteral("#QVTMigrationWarningsWindow"), 5000);
    if (!warnings)
        warnings = waitForWindow(german("Document Upgrade"), 5000);
    ASSERT_TRUE(warnings) << "View Changes shows the upgrade's window";
    pause(200);
    EXPECT_EQ(warnings->windowTitle().toStdString(), german("Document Upgrade").toStdString());
    EXPECT_TRUE(shownLabels(warnings).contains(readable(german(
        "Mirvo made these changes while it updated your document. Items marked with a warning need your attention."))))
        << shownLabels(warnings).join(QLatin1Char('|')).toStdString();
    reader.readWindow(QStringLiteral("upgrade window"), warnings);
    walk.shot(QStringLiteral("upgrade-window"), warnings);
    {
        QString explanation;
        // The watch is set up before Explain is pressed, as a message box may hold the key press
        // until it is closed. The callback closes whatever window appeared, also one that is not a
        // message box; `explanation` then stays empty and fails the check below.
        WindowWatch explain(german("Document upgrade message log"), [&](QWidget *box) {
            if (auto *message = qobject_cast<QMessageBox *>(box)) {
                explanation = message->text() + QLatin1Char('\n') + message->informativeText();
                reader.readWindow(QStringLiteral("upgrade explanation"), box);
                walk.shot(QStringLiteral("upgrade-explanation"), box);
            }
            closeAsCancelled(box);
        });
        auto *help = warnings->findChild<QAbstractButton *>(QStringLiteral("help"));
        ASSERT_TRUE(help && help->isVisible());
        help->setFocus();
        QTest::keyClick(help, Qt::Key_Space);
        EXPECT_TRUE(waitFor([&] { return explain.answered(); })) << "Explain shows what the marks mean";
        EXPECT_FALSE(explanation.isEmpty());
    }
    // The upgrade's window is closed first and the assistant second, since Done ends the assistant
    // from which that window was opened.
    ASSERT_TRUE(clickButtonWhenReady(warnings, QStringLiteral("#ok")));
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton"))); // Done
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Umgewandelt"));
    ASSERT_TRUE(window);
    window->resize(1280, 800);
    // Done shows the changes once more: the window a person closes with OK.
    if (QWidget *again = waitForWindow(german("Document Upgrade"), 3000))
        clickButtonWhenReady(again, QStringLiteral("#ok"));
    pause(300);

    // A net-worth report through the assistant, chosen by keys; its last step.
    ASSERT_TRUE(chooseCommand(window, QStringLiteral("makeNewReport:")));
    QWidget *reports = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(reports);
    auto *types = waitForShownChild<QComboBox>(reports, QStringLiteral("typePopUpButton"));
    ASSERT_TRUE(types);
    types->setFocus();
    // The entry is recognised by its data value 3, independent of its position and its German
    // name. The number of entries bounds the key presses, so a list without such an entry ends the
    // loop and fails the assertion after it.
    for (int step = 0; step < types->count() && types->currentData().toInt() != 3; ++step)
        QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(types->currentData().toInt(), 3) << "the net-worth report is chosen by keys";
    pause(100);
    reader.readWindow(QStringLiteral("net worth type"), reports);
    QWidget *last = nullptr;
    for (int page = 1; page <= 8 && !last; ++page) {
        ASSERT_TRUE(clickButtonWhenReady(reports, QStringLiteral("#nextButton"), 5000)) << "the assistant stops at page " << page;
        pause(200);
        // The name field appears on just one of the steps, so it is looked for on each. Selecting
        // everything first makes the typed name replace the proposed one instead of being added to
        // it.
        if (auto *name = shownChild(reports, QStringLiteral("reportName"))) {
            auto *field = qobject_cast<QLineEdit *>(name);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Meine Finanzen"));
        }
        reader.readWindow(QStringLiteral("net worth page %1").arg(page), reports);
        // Looked for after the page has been read, so the last step is read like the others before
        // the loop ends.
        last = shownChild(reports, QStringLiteral("QVTNewReportAssistantFinishedView"));
    }
    ASSERT_TRUE(last) << "the assistant reaches its last step";
    walk.shot(QStringLiteral("net-worth-last-step"), reports);
    const QStringList lastTexts = shownLabels(last);
    EXPECT_TRUE(lastTexts.contains(readable(german("Your report is ready")))) << lastTexts.join(QLatin1Char('|')).toStdString();
    // The sentence must contain the name typed above. This shows two things at once: that the
    // sentence is translated, and that its placeholder was filled in.
    EXPECT_TRUE(lastTexts.contains(readable(german("Click Done to see \"%1\".").arg(QStringLiteral("Meine Finanzen")))))
        << lastTexts.join(QLatin1Char('|')).toStdString();
    // The assistant may be deleted once Done is clicked. The guarded pointer then turns null, and
    // the wait counts this as closed instead of touching a window that no longer exists.
    const QPointer<QWidget> sheet(reports);
    ASSERT_TRUE(clickButtonWhenReady(reports, QStringLiteral("#doneButton")));
    ASSERT_TRUE(waitFor([&] { return !sheet || !sheet->isVisible(); }));

    // The report's pages as printed: its narration is German.
    QStringList lines;
    // The report may still be filling its pages, so it is printed anew on each try until both the
    // title and the narration are there, for up to 30 seconds. The lines are joined with spaces
    // because a phrase may be broken across two of them on the page.
    ASSERT_TRUE(waitFor(
        [&] {
            lines = printedReportLines(window, QStringLiteral("net-worth"));
            const QString all = lines.join(QLatin1Char(' '));
            return all.contains(german("Net Worth - Balance Sheet Report")) && all.contains(QStringLiteral("Ihr Reinvermögen"));
        },
        30000))
        << "the net-worth report prints its German narration:\n"
        << lines.join(QLatin1Char('\n')).toStdString();
    walk.shot(QStringLiteral("net-worth-report"), window);
    for (const QString &line : lines)
        reader.read(QStringLiteral("net worth report page"), line);
    // The painted pages were judged from the printed lines. This reads what those lines cannot
    // contain: the texts of the widgets around the pages.
    reader.readWindow(QStringLiteral("net worth report"), window);

    QStringList english;
    for (const EnglishText &text : reader.found())
        english << QStringLiteral("%1: “%2” (%3)").arg(text.where, text.text, text.why);
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.size() << " texts shown in English:\n"
                                   << english.join(QLatin1Char('\n')).toStdString();
}

TEST(WalkGermanTest, AnOlderDocumentsUpgradeAndANetWorthReportReadInGerman)
{
    // The child gets a German session but no recorder file, because this case judges what is shown
    // and does not go through the looked-up keys.
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkGermanTest.DISABLED_AnOlderDocumentsUpgradeAndANetWorthReportInGerman"),
                                          germanSession()))
        << "the upgrade's windows or the net-worth report showed English (above)";
}
