// Keys as a fast typist presses them: keys typed before a sheet could show
// stay with the field they were typed in and never answer the sheet;
// Return presses the button that has the keys; the register's context menu
// opens from the keyboard on the selected row and acts on the row it was
// opened on.

#include "WalkHarness.h"

#include "QVTHelpBook.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace keysahead {

// The lines of `before` that `after` no longer has.
QStringList gone(QStringList before, const QStringList &after)
{
    for (const QString &line : after)
        before.removeOne(line);
    return before;
}

// An amount as digits only, without trailing zeros of its fraction: "45.10" and "-45.1" alike.
QString plainAmount(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// Tab until the control named `name` has the keys; false when it never does.
bool tabTo(QWidget *window, const QString &name, int tabs = 30)
{
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        waitFor([window] { return QApplication::activeWindow() == window; }, 2000);
    }
    // The window's own focus: a window the platform left inactive still keeps it.
    for (int tab = 0; tab < tabs; ++tab) {
        QWidget *at = window->focusWidget();
        if (at && at->objectName() == name)
            return true;
        QTest::keyClick(at ? at : window, Qt::Key_Tab);
        pause(20);
    }
    return window->focusWidget() && window->focusWidget()->objectName() == name;
}

class KeysRoad : public RegisterRoad
{
public:
    using RegisterRoad::RegisterRoad;

    bool clickRow(int row) { return clickRegisterRow(table, row); }

    // A withdrawal row, the editor showing it; -1 when none.
    int selectWithdrawal(int from = 2)
    {
        for (int row = from; row < from + 40 && row < table->model()->rowCount(); ++row) {
            if (!clickRow(row))
                continue;
            QLineEdit *debit = field("debitField");
            if (debit && !debit->text().isEmpty())
                return row;
        }
        return -1;
    }

    int selectedRow() const
    {
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
};

// The visible message box of that object name, or null.
QMessageBox *shownBox(const QString &name)
{
    for (QWidget *each : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(each); box && box->isVisible() && box->objectName() == name)
            return box;
    return nullptr;
}

// How the keys come: all posted at once before the application looks (a
// busy moment), or each to whatever has the keys a few milliseconds apart
// (a fast typist while the sheet is on its way).
enum class Typing { PostedAtOnce, ToTheFocusFast };

void typeFast(QWidget *field, const QList<int> &keys, Typing typing)
{
    for (const int key : keys) {
        if (typing == Typing::PostedAtOnce) {
            // Queued all at once and delivered in one pass, each from the
            // keyboard to whatever has the keys by then, as the window
            // system's queued keys are.
            const QPointer<QWidget> typedIn(field);
            QTimer::singleShot(0, qApp, [typedIn, key] {
                QWidget *target = focused() ? focused() : typedIn.data();
                if (target)
                    QTest::keyClick(target, Qt::Key(key));
            });
        } else {
            QWidget *target = focused() ? focused() : field;
            QTest::keyClick(target, Qt::Key(key), Qt::NoModifier);
            pause(15);
        }
    }
}

// Makes the selected row cleared with the editor's cleared box.
bool makeCleared(QMainWindow *window)
{
    QAbstractButton *cleared = clickClearedBoxUntilCleared(window);
    return cleared && cleared->property("imageName").toString() == QStringLiteral("line_item_cleared.png");
}

} // namespace keysahead

using namespace keysahead;

// "200" typed fast over a cleared amount: the warning shows once the keys
// rest, no key of them answers it (a Return among them neither), Edit
// gives the field all of them, and the Return typed with them saves the
// amount; Cancel leaves the field and the document as they were.
TEST(WalkKeysAheadTest, KeysTypedBeforeTheClearedWarningShowedStayWithTheAmount)
{
    KeysRoad road(QStringLiteral("keys-ahead-cleared"));
    ASSERT_TRUE(road.open());
    const struct
    {
        const char *name;
        Typing typing;
        bool withReturn;
        const char *button;
    } cases[] = {
        {"posted at once, then Edit", Typing::PostedAtOnce, false, "Edit"},
        {"to the focus, fast, then Edit", Typing::ToTheFocusFast, false, "Edit"},
        {"posted at once with Return, then Edit", Typing::PostedAtOnce, true, "Edit"},
        {"to the focus, fast, with Return, then Edit", Typing::ToTheFocusFast, true, "Edit"},
        {"to the focus, fast, with Return, then Cancel", Typing::ToTheFocusFast, true, "Cancel"},
    };
    int from = 2;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const int row = road.selectWithdrawal(from);
        ASSERT_GE(row, 0);
        from = row + 1;
        ASSERT_TRUE(makeCleared(road.window));
        ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("File/Save")));
        const QStringList before = savedCheckingLines(road.package);
        QLineEdit *debit = road.field("debitField");
        const QString amount = debit->text();
        const QString payee = road.field("payeeField")->text();
        QTest::mouseClick(debit, Qt::LeftButton);
        pause(50);
        debit->selectAll();
        QList<int> keys{Qt::Key_2, Qt::Key_0, Qt::Key_0};
        if (each.withReturn)
            keys.append(Qt::Key_Return);
        typeFast(debit, keys, each.typing);
        QMessageBox *warning = nullptr;
        ASSERT_TRUE(waitFor([&] { return (warning = shownBox(QStringLiteral("beginEditingWarning"))) != nullptr; }, 3000))
            << "the warning shows";
        road.walk.shot(QStringLiteral("warning"), road.window);
        pause(300);
        ASSERT_TRUE(shownBox(QStringLiteral("beginEditingWarning"))) << "no key typed before it answered it";
        EXPECT_EQ(warning->clickedButton(), nullptr);
        ASSERT_TRUE(answerMessageBox(warning, QString::fromLatin1(each.button)));
        pause(200);
        const bool edit = QString::fromLatin1(each.button) == QStringLiteral("Edit");
        if (edit && !each.withReturn) {
            EXPECT_EQ(road.field("debitField")->text().toStdString(), "200") << "every key typed lands in the field";
            QTest::keyClick(road.field("debitField"), Qt::Key_Return);
            pause(200);
        }
        if (!edit)
            EXPECT_EQ(road.field("debitField")->text(), amount) << "Cancel leaves the field";
        road.walk.shot(QStringLiteral("answered"), road.window);
        ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("File/Save")));
        const QStringList after = savedCheckingLines(road.package);
        if (!edit) {
            EXPECT_EQ(after, before) << "Cancel changes nothing in the document";
            continue;
        }
        const QStringList removed = gone(before, after);
        const QStringList added = gone(after, before);
        ASSERT_EQ(removed.size(), 1) << removed.join(QStringLiteral(" | ")).toStdString();
        ASSERT_EQ(added.size(), 1) << added.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(removed.first().contains(payee));
        EXPECT_TRUE(added.first().endsWith(QStringLiteral(" -200"))) << added.first().toStdString();
    }
}

// Leaving a security field with a name the document does not know asks for
// the new security; "10" typed fast into the next field stays there and
// never lands in the sheet's Symbol.
TEST(WalkKeysAheadTest, KeysTypedIntoTheNextFieldNeverLandInTheNewSecuritySheet)
{
    KeysRoad road(QStringLiteral("keys-ahead-security"));
    ASSERT_TRUE(road.open(QStringLiteral("Brokerage")));
    ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("Transactions/New Transaction")));
    QLineEdit *security = road.field("securitySymbolField");
    ASSERT_TRUE(security);
    ASSERT_TRUE(waitFor([&] { return focused() != nullptr && road.window->isAncestorOf(focused()); }));
    // To the security field by Tab, as a person goes there.
    ASSERT_TRUE(tabTo(road.window, QStringLiteral("securitySymbolField")));
    for (const QChar c : QStringLiteral("zeta")) {
        QTest::keyClicks(focused(), QString(c));
        pause(5);
    }
    QList<int> keys{Qt::Key_1, Qt::Key_0};
    pressKey(Qt::Key_Tab, Qt::NoModifier, 5);
    QWidget *next = focused();
    ASSERT_TRUE(next && next != security) << "Tab leaves the security field";
    typeFast(next, keys, Typing::ToTheFocusFast);
    QWidget *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *each : visibleWindows())
            if (each != road.window && each->findChild<QLineEdit *>(QStringLiteral("symbolField")))
                sheet = each;
        return sheet != nullptr;
    }, 3000)) << "the new-security sheet shows";
    road.walk.shot(QStringLiteral("sheet"), sheet);
    auto *symbol = sheet->findChild<QLineEdit *>(QStringLiteral("symbolField"));
    EXPECT_EQ(symbol->text().toStdString(), "zeta") << "no key typed before it showed lands in its Symbol";
    auto *nextLine = qobject_cast<QLineEdit *>(next);
    ASSERT_TRUE(nextLine);
    EXPECT_EQ(nextLine->text().toStdString(), "10") << "the keys stay in the field they were typed in";
    closeAsCancelled(sheet);
}

// Return presses the button that has the keys; in a field it is the
// window's default button (an assistant's forward).
TEST(WalkKeysAheadTest, ReturnPressesTheFocusedButton)
{
    KeysRoad road(QStringLiteral("keys-ahead-return"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;

    // The Currencies window's Add… opens the new-currency sheet and leaves the window open.
    {
        ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/Currencies…")));
        QPointer<QWidget> currencies = waitForWindow(QStringLiteral("Currencies"));
        ASSERT_TRUE(currencies);
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == currencies; }, 3000));
        ASSERT_TRUE(tabTo(currencies, QStringLiteral("addButton")));
        const QList<QWidget *> before = visibleWindows();
        pressKey(Qt::Key_Return, Qt::NoModifier, 300);
        road.walk.shot(QStringLiteral("currencies-add"));
        EXPECT_TRUE(currencies && currencies->isVisible()) << "Return on Add… does not close the window";
        QWidget *added = nullptr;
        for (QWidget *each : visibleWindows())
            if (!before.contains(each))
                added = each;
        EXPECT_TRUE(added) << "Return on Add… opens the new-currency sheet";
        if (added)
            closeAsCancelled(added);
        pause(200);
        if (currencies)
            closeAsCancelled(currencies);
        pause(200);
    }

    // The new-account assistant: Return in the name field goes forward; on
    // "Not at a Financial Institution" it takes that road.
    {
        window->activateWindow();
        ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/New Account…")));
        QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
        ASSERT_TRUE(assistant);
        QWidget *name = nullptr;
        ASSERT_TRUE(waitFor([&] { return (name = shownChild(assistant, QStringLiteral("accountName"))) != nullptr; }));
        QTest::mouseClick(name, Qt::LeftButton);
        pause(50);
        QTest::keyClicks(name, QStringLiteral("Keys Savings"));
        road.walk.shot(QStringLiteral("named"), assistant);
        pressKey(Qt::Key_Return, Qt::NoModifier, 300);
        QWidget *notAtFI = nullptr;
        ASSERT_TRUE(waitFor([&] { return (notAtFI = shownChild(assistant, QStringLiteral("notAtFIButton"))) != nullptr; }))
            << "Return in the name field goes forward to the institutions";
        ASSERT_TRUE(tabTo(assistant, QStringLiteral("notAtFIButton")));
        road.walk.shot(QStringLiteral("not-at-fi-focused"), assistant);
        pressKey(Qt::Key_Return, Qt::NoModifier, 300);
        EXPECT_TRUE(waitFor([&] { return !notAtFI->isVisible(); }, 3000))
            << "Return on \"Not at a Financial Institution\" goes past the institutions";
        EXPECT_TRUE(assistant && assistant->isVisible());
        road.walk.shot(QStringLiteral("past-institutions"), assistant);
        if (assistant)
            ASSERT_TRUE(clickButton(assistant, QStringLiteral("#cancelButton")));
        pause(200);
    }
}

// The first start, by keys alone: Down moves to the next way to start,
// and Return goes on with it; on the finished step, Return on "Set Up
// Accounts…" sets up accounts rather than only finishing.
TEST(WalkKeysAheadTest, ReturnOnTheFirstStartGoesOnWithTheChoiceAndSetsUpAccounts)
{
    Walk walk(QStringLiteral("keys-ahead-first-start"));
    walk.start();
    QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    ASSERT_TRUE(assistant);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    assistant->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == assistant; }, 2000));
    auto *empty = assistant->findChild<QRadioButton *>(QStringLiteral("option0"));
    ASSERT_TRUE(empty);
    // Down, Up: the keys come back to the empty document.
    pressKey(Qt::Key_Down);
    walk.shot(QStringLiteral("after-down"), assistant);
    auto *radio = qobject_cast<QRadioButton *>(focused());
    ASSERT_TRUE(radio) << "Down reaches the ways to start";
    if (radio != empty) {
        pressKey(Qt::Key_Up);
        radio = qobject_cast<QRadioButton *>(focused());
    }
    ASSERT_EQ(radio, empty);
    EXPECT_TRUE(empty->isChecked());
    // Its "?" is a Tab stop too; Tab round again to the chosen way.
    ASSERT_TRUE(tabTo(assistant, QStringLiteral("helpButton")));
    ASSERT_TRUE(tabTo(assistant, QStringLiteral("option0")));
    const QString saved = QDir(homePath()).filePath(QStringLiteral("Documents/Keys.mirvo"));
    {
        WindowWatch save(QStringLiteral("Save New Document"), [&saved](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), saved);
        });
        pressKey(Qt::Key_Return, Qt::NoModifier, 300);
        EXPECT_TRUE(waitFor([&] { return !empty->isVisible(); }, 5000)) << "Return goes on with the chosen way";
        // The save-location step: Return there asks where.
        pressKey(Qt::Key_Return, Qt::NoModifier, 300);
        ASSERT_TRUE(waitFor([&] { return save.answered(); }, 10000)) << "to saving the empty document";
    }
    // Return through the steps (their fields and check boxes) to the finished step.
    QPushButton *setUp = nullptr;
    ASSERT_TRUE(waitFor([&] {
        if (!assistant || !assistant->isVisible())
            return false;
        if ((setUp = qobject_cast<QPushButton *>(shownChild(assistant, QStringLiteral("setupAccountsButton")))))
            return true;
        auto *next = qobject_cast<QPushButton *>(shownChild(assistant, QStringLiteral("continueButton")));
        if (!next || !next->isEnabled() || !focused() || focused()->window() != assistant)
            return false;
        // Return in a field, or on the forward button itself; Tab past any other button.
        const bool otherButton = qobject_cast<QPushButton *>(focused()) && focused() != next;
        pressKey(otherButton ? Qt::Key_Tab : Qt::Key_Return, Qt::NoModifier, 200);
        return false;
    }, 40000)) << "the finished step";
    walk.shot(QStringLiteral("finished"), assistant);
    ASSERT_TRUE(tabTo(assistant, QStringLiteral("setupAccountsButton")));
    QTest::keyClick(assistant->focusWidget(), Qt::Key_Return);
    pause(300);
    EXPECT_TRUE(waitFor([&] {
        for (QWidget *each : visibleWindows())
            if (each->objectName() == QStringLiteral("QVTAssistantWindow") && shownChild(each, QStringLiteral("accountName")))
                return true;
        return false;
    }, 10000)) << "Return on \"Set Up Accounts…\" opens the new-account assistant";
    walk.shot(QStringLiteral("set-up-accounts"));
}

// The register's context menu by keys: the Menu key (as the window system
// sends it) and Shift+F10 open it on the selected row, and its Delete
// Transaction deletes that row. A menu opened and closed leaves no row
// behind: Delete after a later selection deletes the selected row.
TEST(WalkKeysAheadTest, TheRegistersContextMenuOpensByKeysOnTheSelectedRow)
{
    KeysRoad road(QStringLiteral("keys-ahead-context-menu"));
    ASSERT_TRUE(road.open());
    QTableView *table = road.table;

    const auto openByKey = [&](const char *how) {
        if (QString::fromLatin1(how) == QStringLiteral("Menu")) {
            // xcb delivers the Menu key as a keyboard context-menu request
            // to the control with the keys (at the pointer), then as a key.
            const QPoint pointer(5, 5);
            QContextMenuEvent request(QContextMenuEvent::Keyboard, pointer, focused()->mapToGlobal(pointer));
            QApplication::sendEvent(focused(), &request);
            QTest::keyClick(focused(), Qt::Key_Menu);
        } else {
            QTest::keyClick(focused(), Qt::Key_F10, Qt::ShiftModifier);
        }
    };
    // Runs `act` on the menu the keys open; false when none opened.
    const auto withMenuByKey = [&](const char *how, const std::function<void(QMenu *)> &act) {
        bool acted = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && !acted) {
                acted = true;
                watch.stop();
                act(menu);
            }
        });
        watch.start();
        openByKey(how);
        waitFor([&] { return acted; }, 2000);
        watch.stop();
        return acted;
    };
    for (const char *how : {"Menu", "Shift+F10"}) {
        SCOPED_TRACE(how);
        const int row = road.selectWithdrawal(3);
        ASSERT_GE(row, 0);
        table->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Down, Qt::NoModifier, 150);
        const int selected = road.selectedRow();
        ASSERT_EQ(selected, row + 1) << "Down selects the next row";
        const QString payee = road.field("payeeField")->text();
        const QString amount = plainAmount(road.field("debitField")->text() + road.field("creditField")->text());
        table->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("File/Save")));
        const QStringList before = savedCheckingLines(road.package);
        WindowWatch confirm(QStringLiteral("#deleteTransactionWarning"),
                            [](QWidget *box) { clickButton(box, QStringLiteral("Delete")); });
        const QRect inView = table->visualRect(table->model()->index(selected, 1));
        const QRect rowRect(table->viewport()->mapToGlobal(inView.topLeft()), inView.size());
        ASSERT_TRUE(withMenuByKey(how, [&](QMenu *menu) {
            // Beside the selected row, not at the pointer.
            EXPECT_LE(std::abs(menu->geometry().top() - rowRect.bottom()), rowRect.height() + 30)
                << menu->geometry().top() << " for a row at " << rowRect.top();
            road.walk.shot(QStringLiteral("menu"), menu);
            EXPECT_TRUE(Walk::clickMenuItem(menu, QStringLiteral("Delete Transaction")));
        })) << "the key opens the register's menu";
        ASSERT_TRUE(waitFor([&] { return confirm.answered(); }, 3000)) << "Delete Transaction asks first";
        pause(300);
        ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("File/Save")));
        const QStringList removed = gone(before, savedCheckingLines(road.package));
        ASSERT_EQ(removed.size(), 1) << removed.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(removed.first().contains(payee)) << removed.first().toStdString() << " is not " << payee.toStdString();
        EXPECT_EQ(plainAmount(removed.first().section(QLatin1Char(' '), -1)).toStdString(), amount.toStdString());
    }

    // A right click's menu closed unused, then another row chosen by keys:
    // Delete deletes the chosen row, not the one the menu was opened on.
    {
        const int first = road.selectWithdrawal(6);
        ASSERT_GE(first, 0);
        const QRect rect = table->visualRect(table->model()->index(first + 3, 1));
        ASSERT_TRUE(Walk::withContextMenuAt(table->viewport(), QPoint(table->viewport()->width() / 2, rect.center().y()),
                                            [](QMenu *menu) { menu->close(); }));
        pause(100);
        table->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Down, Qt::NoModifier, 150);
        const int chosen = road.selectedRow();
        ASSERT_GE(chosen, 0);
        const QString payee = road.field("payeeField")->text();
        table->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("File/Save")));
        const QStringList before = savedCheckingLines(road.package);
        WindowWatch confirm(QStringLiteral("#deleteTransactionWarning"),
                            [](QWidget *box) { clickButton(box, QStringLiteral("Delete")); });
        pressKey(Qt::Key_Delete, Qt::NoModifier, 300);
        waitFor([&] { return confirm.answered(); }, 2000);
        pause(300);
        ASSERT_TRUE(Walk::chooseMenuItem(road.window, QStringLiteral("File/Save")));
        const QStringList removed = gone(before, savedCheckingLines(road.package));
        ASSERT_EQ(removed.size(), 1) << removed.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(removed.first().contains(payee)) << "Delete acts on the selected row, not the menu's earlier one";
    }
}

// Every control has a keyboard road: Ctrl+F (the platform's Find key) puts
// the keys in the toolbar's search field; Tab reaches the toolbar's New
// Account and the report's zoom controls; Back and Forward have the
// browser's keys.
TEST(WalkKeysAheadTest, FindTheToolbarAndTheReportsControlsHaveKeyboardRoads)
{
    KeysRoad road(QStringLiteral("keys-ahead-roads"));
    ASSERT_TRUE(road.open(QStringLiteral("Checking"), [](const QString &package) {
        return askProbeAll({QJsonObject{{QStringLiteral("op"), QStringLiteral("doc.addReport")},
                                        {QStringLiteral("path"), package}, {QStringLiteral("name"), QStringLiteral("Spending")},
                                        {QStringLiteral("type"), 1}, {QStringLiteral("currency"), QStringLiteral("USD")}}})
            .value(QStringLiteral("ok"))
            .toBool();
    }));
    QMainWindow *window = road.window;
    road.table->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_F, Qt::ControlModifier, 100);
    ASSERT_TRUE(focused());
    EXPECT_EQ(focused()->objectName().toStdString(), "searchField") << "Ctrl+F puts the keys in the search field";
    for (const QKeySequence &find : QKeySequence::keyBindings(QKeySequence::Find)) {
        road.table->setFocus(Qt::TabFocusReason);
        QTest::keySequence(road.table, find);
        pause(100);
        EXPECT_EQ(focused() ? focused()->objectName().toStdString() : std::string(), "searchField") << find.toString().toStdString();
    }
    road.walk.shot(QStringLiteral("find"), window);

    // Tab from the source list, once round the window: every stop noted.
    const auto stopsOfTab = [&](int tabs) {
        QStringList stops;
        Walk::sourceList(window)->setFocus(Qt::TabFocusReason);
        for (int tab = 0; tab < tabs; ++tab) {
            pressKey(Qt::Key_Tab, Qt::NoModifier, 15);
            if (QWidget *at = focused()) {
                const QString name = at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                                 : at->objectName();
                stops.append(qobject_cast<QAbstractButton *>(at) && !qobject_cast<QAbstractButton *>(at)->text().isEmpty()
                                 ? name + QLatin1Char('=') + qobject_cast<QAbstractButton *>(at)->text()
                                 : name);
            }
        }
        return stops;
    };
    const QStringList registerStops = stopsOfTab(60);
    EXPECT_TRUE(registerStops.filter(QStringLiteral("=New Account")).size() > 0)
        << "Tab reaches the toolbar's New Account: " << registerStops.join(QStringLiteral(", ")).toStdString();

    // A report: its zoom controls are Tab stops.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Spending")));
    ASSERT_TRUE(waitForShownChild<QWidget>(window, QStringLiteral("zoomIn"), 10000)) << "the report shows";
    const QStringList reportStops = stopsOfTab(40);
    road.walk.shot(QStringLiteral("report"), window);
    // Actual Size is off at actual size (a disabled control is no stop): its key below.
    for (const char *control : {"zoomOut", "zoomIn", "zoomToFit"})
        EXPECT_FALSE(reportStops.filter(QRegularExpression(QStringLiteral("^%1(=|$)").arg(QString::fromLatin1(control)))).isEmpty())
            << control << " is a Tab stop: " << reportStops.join(QStringLiteral(", ")).toStdString();
    QWidget *view = waitForShownChild<QWidget>(window, QStringLiteral("QVTReportView"));
    ASSERT_TRUE(view);
    for (const auto &[name, keys] :
         {std::pair{"backAction", QKeySequence::keyBindings(QKeySequence::Back)},
          std::pair{"forwardAction", QKeySequence::keyBindings(QKeySequence::Forward)},
          std::pair{"actualSizeAction", QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_0)}}}) {
        auto *action = view->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        EXPECT_EQ(action->shortcuts(), keys) << name;
    }
}

// Help > Mirvo Help on a computer without a web browser (in German): one
// sentence says so, in the interface's language.
TEST(WalkKeysAheadTest, DISABLED_HelpWithoutABrowserSaysSo)
{
    KeysRoad road(QStringLiteral("keys-ahead-no-browser"));
    ASSERT_TRUE(road.open());
    // The menu item by its German title, as a German user finds it.
    QAction *help = nullptr;
    for (QAction *menu : road.window->menuBar()->actions())
        if (menu->menu())
            for (QAction *item : menu->menu()->actions())
                if (item->shortcuts().contains(QKeySequence(QKeySequence::HelpContents)))
                    help = item;
    ASSERT_TRUE(help) << "Help > Mirvo Help";
    EXPECT_NE(help->text().remove(QLatin1Char('&')).toStdString(), "Mirvo Help") << "the German run shows German";
    QString said;
    WindowWatch alert(QStringLiteral("#noBrowserAlert"), [&](QWidget *box) {
        road.walk.shot(QStringLiteral("no-browser"), box);
        said = qobject_cast<QMessageBox *>(box)->text();
        closeAsCancelled(box);
    });
    road.window->activateWindow();
    pressKey(Qt::Key_F1, Qt::NoModifier, 100);
    ASSERT_TRUE(waitFor([&] { return alert.answered(); }, 5000)) << "F1 without a browser says so";
    EXPECT_EQ(said, QVTHelpBook::noBrowserSentence());
    EXPECT_NE(said.toStdString(), "Mirvo Help could not be opened because no web browser was found on this computer.");
    EXPECT_EQ(said.count(QLatin1Char('.')), 1) << "one sentence: " << said.toStdString();
}

TEST(WalkKeysAheadTest, HelpWithoutABrowserSaysSoInGerman)
{
    QProcessEnvironment noBrowser = germanSession();
    const QString empty = QDir(homePath()).filePath(QStringLiteral("no-programs"));
    ASSERT_TRUE(QDir().mkpath(empty));
    noBrowser.insert(QStringLiteral("PATH"), empty);
    noBrowser.insert(QStringLiteral("BROWSER"), QString());
    noBrowser.insert(QStringLiteral("DEFAULT_BROWSER"), QString());
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkKeysAheadTest.DISABLED_HelpWithoutABrowserSaysSo"), noBrowser));
}
