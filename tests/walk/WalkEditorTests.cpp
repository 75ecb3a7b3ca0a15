// The register's in-place editor as a person uses it: a transaction typed
// and taken back with Edit > Undo, an amount changed and taken back, and
// the document read back on its own to hold exactly what the window shows.

#include "WalkHarness.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>

#include <gtest/gtest.h>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace editorwalk {

QStringList titlesOf(const QJsonArray &transactions)
{
    QStringList titles;
    for (const QJsonValue &each : transactions)
        titles.append(each.toObject().value(QStringLiteral("title")).toString());
    titles.sort();
    return titles;
}

// The Edit menu's item as the menu shows it when opened.
QString editMenuText(QMainWindow *window, const QString &startsWith)
{
    QMenu *edit = nullptr;
    for (QAction *action : window->menuBar()->actions())
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Edit"))
            edit = action->menu();
    if (!edit)
        return {};
    emit edit->aboutToShow();
    for (QAction *action : edit->actions()) {
        const QString text = action->text().remove(QLatin1Char('&'));
        if (text.startsWith(startsWith))
            return action->isEnabled() ? text : QString();
    }
    return {};
}

// Chooses the Edit menu's Undo or Redo item, whatever it names.
bool chooseEditItem(QMainWindow *window, const QString &verb)
{
    const QString text = editMenuText(window, verb);
    return !text.isEmpty() && Walk::chooseMenuItem(window, QStringLiteral("Edit/") + text);
}

struct Register
{
    QMainWindow *window = nullptr;
    QTableView *table = nullptr;
};

class EditorWalk
{
public:
    explicit EditorWalk(const QString &road) : walk(road) { }

    // A copy of `from` (the known state unless given) opened, the account's register shown.
    bool open(const QString &account = QStringLiteral("Checking"), const QString &from = {})
    {
        package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
        if (!copyPackage(from.isEmpty() ? knownStatePackage() : from, package))
            return false;
        walk.start({package});
        window = walk.waitForDocumentWindow(QStringLiteral("Household"));
        if (!window || !Walk::clickSourceListRow(window, account))
            return false;
        return waitFor([&] { return shownRegister(window) != nullptr; });
    }

    QLineEdit *field(const char *name) { return waitForShownChild<QLineEdit>(window, QString::fromLatin1(name)); }

    // Clicks into the field, selects its text and types over it.
    bool typeInto(const char *name, const QString &text)
    {
        QLineEdit *line = field(name);
        if (!line)
            return false;
        QTest::mouseClick(line, Qt::LeftButton);
        pause(30);
        line->selectAll();
        // A person's keys come one event-loop pass apart.
        for (const QChar c : text) {
            QTest::keyClicks(line, QString(c));
            pause(5);
        }
        return true;
    }

    // As typeInto on a saved transaction: the first key may ask before
    // editing begins; "Edit" answers, and the rest is typed after it.
    bool typeIntoSaved(const char *name, const QString &text)
    {
        return typeIntoSavedField(window, QString::fromLatin1(name), text);
    }

    Walk walk;
    QString package;
    QMainWindow *window = nullptr;
};

} // namespace editorwalk

using namespace editorwalk;

namespace editorwalk {

// A new transaction typed and saved with Return is one step for Undo: one
// Undo leaves nothing of it, on screen or in the saved document, one Redo
// brings it back whole, and Undo takes it back again.
void undoATypedNewTransaction(EditorWalk &road)
{
    QMainWindow *window = road.window;
    // Settled first: opening may post scheduled transactions that came due.
    int settled = -1;
    waitFor([&] {
        const int now = shownRegister(window)->model()->rowCount();
        const bool same = now == settled;
        settled = now;
        pause(300);
        return same;
    }, 10000);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    pause(200);
    const QStringList before = titlesOf(savedTransactions(road.package));
    ASSERT_FALSE(before.isEmpty());
    const qsizetype rows = shownRegister(window)->model()->rowCount();
    QStringList after = before;
    after.append(QStringLiteral("Hardware Corner"));
    after.sort();

    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
    pause(100);
    ASSERT_TRUE(road.typeInto("payeeField", QStringLiteral("Hardware Corner")));
    ASSERT_TRUE(road.typeInto("debitField", QStringLiteral("123.45")));
    QTest::keyClick(road.field("debitField"), Qt::Key_Return);
    pause(200);
    road.walk.shot(QStringLiteral("entered"), window);
    EXPECT_EQ(shownRegister(window)->model()->rowCount(), rows + 1);

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(editMenuText(window, QStringLiteral("Undo")).toStdString(), "Undo Transaction Change");
        ASSERT_TRUE(chooseEditItem(window, QStringLiteral("Undo")));
        pause(200);
        road.walk.shot(QStringLiteral("entry-undone"), window);
        EXPECT_EQ(shownRegister(window)->model()->rowCount(), rows) << "no empty row is left";
        EXPECT_EQ(editMenuText(window, QStringLiteral("Redo")).toStdString(), "Redo Transaction Change");
        EXPECT_NE(editMenuText(window, QStringLiteral("Undo")).toStdString(), "Undo New Transaction");
        EXPECT_NE(editMenuText(window, QStringLiteral("Undo")), QStringLiteral("Undo")) << "a bare Undo names no act";
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
        pause(200);
        EXPECT_EQ(titlesOf(savedTransactions(road.package)), before) << "the document holds what it held";
        if (round == 1)
            break;

        // Redo brings the entry back whole, and the saved document has it once.
        ASSERT_TRUE(chooseEditItem(window, QStringLiteral("Redo")));
        pause(200);
        road.walk.shot(QStringLiteral("redone"), window);
        EXPECT_EQ(shownRegister(window)->model()->rowCount(), rows + 1);
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
        pause(200);
        EXPECT_EQ(titlesOf(savedTransactions(road.package)), after);
    }
}

} // namespace editorwalk

TEST(WalkEditorTest, UndoTakesBackATypedNewTransactionAndLeavesNothingInTheDocument)
{
    EditorWalk road(QStringLiteral("editor-undo-new"));
    ASSERT_TRUE(road.open());
    undoATypedNewTransaction(road);
}

// The same in a document the first stored model wrote, upgraded on opening.
TEST(WalkEditorTest, UndoTakesBackATypedNewTransactionInADocumentOfAnEarlierBuild)
{
    EditorWalk road(QStringLiteral("editor-undo-new-earlier"));
    ASSERT_TRUE(road.open(QStringLiteral("Checking"),
                          QStringLiteral(MIRVO_SOURCE_DIR "/testdata/store-versions/MirvoAccounts-73495956512b4321/document.mirvo")));
    undoATypedNewTransaction(road);
}

namespace editorwalk {

// The visible begin-editing warning of the window, or null.
QMessageBox *beginEditingWarning(QWidget *window)
{
    for (QWidget *each : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(each); box && box->isVisible()
            && box->objectName() == QStringLiteral("beginEditingWarning"))
            return box;
    for (auto *box : window->findChildren<QMessageBox *>(QStringLiteral("beginEditingWarning")))
        if (box->isVisible())
            return box;
    return nullptr;
}

// The warning once it shows (it waits for the keys to rest); null when it never does.
QMessageBox *awaitBeginEditingWarning(QWidget *window, int timeoutMs = 2000)
{
    QMessageBox *shown = nullptr;
    waitFor([&] { return (shown = beginEditingWarning(window)) != nullptr; }, timeoutMs);
    return shown;
}

// A withdrawal row of the register, the editor showing it; -1 when none.
int selectWithdrawal(EditorWalk &road, QTableView *table)
{
    for (int row = 2; row < 40 && row < table->model()->rowCount(); ++row) {
        if (!clickRegisterRow(table, row))
            continue;
        QLineEdit *debit = road.field("debitField");
        if (debit && !debit->text().isEmpty())
            return row;
    }
    return -1;
}

} // namespace editorwalk

// An amount changed on a saved transaction comes back with one Undo, and
// the saved document holds the amount the register shows at each step.
TEST(WalkEditorTest, UndoBringsBackAnAmountChangedOnASavedTransaction)
{
    EditorWalk road(QStringLiteral("editor-undo-amount"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    QTableView *table = shownRegister(window);
    const int row = selectWithdrawal(road, table);
    ASSERT_GE(row, 0) << "Checking has a withdrawal";
    const QString shownBefore = road.field("debitField")->text();
    const QString date = road.field("dateField")->text();
    const QStringList before = savedCheckingLines(road.package);
    ASSERT_FALSE(before.isEmpty());

    ASSERT_TRUE(road.typeIntoSaved("debitField", QStringLiteral("99999999999999999")));
    QTest::keyClick(road.field("debitField"), Qt::Key_Return);
    pause(200);
    road.walk.shot(QStringLiteral("changed"), window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    const QStringList changed = savedCheckingLines(road.package);
    EXPECT_EQ(changed.size(), before.size());
    EXPECT_EQ(changed.filter(QStringLiteral(" -99999999999999999")).size(), 1) << "the change is saved";

    EXPECT_EQ(editMenuText(window, QStringLiteral("Undo")).toStdString(), "Undo Transaction Change");
    ASSERT_TRUE(chooseEditItem(window, QStringLiteral("Undo")));
    pause(200);
    road.walk.shot(QStringLiteral("undone"), window);
    EXPECT_EQ(road.field("debitField")->text().toStdString(), shownBefore.toStdString());
    EXPECT_EQ(road.field("dateField")->text(), date);
    EXPECT_EQ(editMenuText(window, QStringLiteral("Redo")).toStdString(), "Redo Transaction Change");
    EXPECT_NE(editMenuText(window, QStringLiteral("Undo")).toStdString(), "Undo") << "a bare Undo names no act";
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    EXPECT_EQ(savedCheckingLines(road.package), before) << "the saved document is as it was";
}

// A deletion is undone under its own name, and its Redo too.
TEST(WalkEditorTest, UndoAndRedoOfADeletionNameIt)
{
    EditorWalk road(QStringLiteral("editor-undo-delete"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    QTableView *table = shownRegister(window);
    const int rows = table->model()->rowCount();
    ASSERT_TRUE(clickRegisterRow(table, 3));
    const QString payee = road.field("payeeField")->text();
    WindowWatch confirm(QStringLiteral("#deleteTransactionWarning"), [](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            answerMessageBox(message, QStringLiteral("Delete"));
    });
    // The register's own minus button under it.
    ASSERT_TRUE(clickButtonWhenReady(window, QString(QChar(0x2212)), 5000));
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == rows - 1; }, 5000));
    // The offscreen platform leaves no window active once the sheet has
    // gone; a person's window is active again.
    window->activateWindow();
    pause(100);
    EXPECT_EQ(editMenuText(window, QStringLiteral("Undo")).toStdString(), "Undo Delete");
    ASSERT_TRUE(chooseEditItem(window, QStringLiteral("Undo")));
    EXPECT_TRUE(waitFor([&] { return table->model()->rowCount() == rows; }, 5000));
    EXPECT_EQ(editMenuText(window, QStringLiteral("Redo")).toStdString(), "Redo Delete");
    EXPECT_NE(editMenuText(window, QStringLiteral("Undo")).toStdString(), "Undo");
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    EXPECT_TRUE(titlesOf(savedTransactions(road.package)).contains(payee));
}

// The warning before editing a cleared transaction comes at the first key,
// not at the click that put the caret in a field; it is a sheet of the
// register's window; after "Edit" the key lands as typed then, replacing
// what was selected, and after "Cancel" the field is as it was.
TEST(WalkEditorTest, TheClearedWarningComesAtTheFirstKeyAndThatKeyLandsAfterEdit)
{
    EditorWalk road(QStringLiteral("editor-cleared-warning"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    QTableView *table = shownRegister(window);
    ASSERT_GE(selectWithdrawal(road, table), 0);
    // The editor's cleared box marks it cleared at once, without a question.
    // Clicked until it shows cleared (the row may be cleared already).
    QAbstractButton *cleared = clickClearedBoxUntilCleared(window);
    ASSERT_TRUE(cleared);
    ASSERT_EQ(cleared->property("imageName").toString(), QStringLiteral("line_item_cleared.png"));
    ASSERT_FALSE(beginEditingWarning(window));

    // A click only puts the caret in the field.
    QLineEdit *debit = road.field("debitField");
    const QString amount = debit->text();
    QTest::mouseClick(debit, Qt::LeftButton);
    pause(150);
    EXPECT_FALSE(beginEditingWarning(window)) << "no question before a key";
    if (QMessageBox *early = beginEditingWarning(window))
        answerMessageBox(early, QStringLiteral("Cancel"));

    // Cancel leaves the field as it was.
    debit->selectAll();
    QTest::keyClick(debit, Qt::Key_5);
    QMessageBox *warning = awaitBeginEditingWarning(window);
    ASSERT_TRUE(warning) << "the first key asks";
    EXPECT_EQ(warning->text(), QStringLiteral("Edit Cleared Transaction"));
    EXPECT_EQ(warning->windowModality(), Qt::WindowModal);
    EXPECT_EQ(warning->parentWidget() ? warning->parentWidget()->window() : nullptr, window) << "a sheet of the register's window";
    EXPECT_TRUE(window->frameGeometry().contains(warning->frameGeometry().center())) << "over that window";
    road.walk.shot(QStringLiteral("warning"), window);
    ASSERT_TRUE(answerMessageBox(warning, QStringLiteral("Cancel")));
    pause(100);
    EXPECT_EQ(road.field("debitField")->text(), amount);

    // Edit: the key replaces the selected amount.
    debit = road.field("debitField");
    QTest::mouseClick(debit, Qt::LeftButton);
    pause(50);
    debit->selectAll();
    QTest::keyClick(debit, Qt::Key_1);
    warning = awaitBeginEditingWarning(window);
    ASSERT_TRUE(warning);
    ASSERT_TRUE(answerMessageBox(warning, QStringLiteral("Edit")));
    pause(150);
    EXPECT_EQ(road.field("debitField")->text().toStdString(), "1");
    QTest::keyClicks(road.field("debitField"), QStringLiteral("2"));
    pause(50);
    EXPECT_EQ(road.field("debitField")->text().toStdString(), "12");
    QTest::keyClick(road.field("debitField"), Qt::Key_Return);
    pause(200);

    // In the payee, the caret at its end: the first letter lands there.
    QLineEdit *payee = road.field("payeeField");
    const QString name = payee->text();
    QTest::mouseClick(payee, Qt::LeftButton);
    pause(50);
    payee->end(false);
    QTest::keyClick(payee, Qt::Key_U);
    warning = awaitBeginEditingWarning(window);
    ASSERT_TRUE(warning) << "a cleared transaction asks again for its next edit";
    ASSERT_TRUE(answerMessageBox(warning, QStringLiteral("Edit")));
    pause(150);
    for (const QChar c : QStringLiteral("nsaved")) {
        QTest::keyClicks(road.field("payeeField"), QString(c));
        pause(5);
    }
    road.walk.shot(QStringLiteral("payee-typed"), window);
    EXPECT_EQ(road.field("payeeField")->text().toStdString(), (name + QStringLiteral("unsaved")).toStdString());
}

namespace editorwalk {

// Counts each time the New Category sheet shows, and answers it with Cancel.
class CategorySheetCanceller : public QObject
{
public:
    CategorySheetCanceller()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *sheet = newCategorySheet();
            if (sheet && !m_seen) {
                ++shown;
                m_seen = true;
                QTimer::singleShot(50, sheet, [sheet] { clickButton(sheet, QStringLiteral("Cancel")); });
            } else if (!sheet) {
                m_seen = false;
            }
        });
        m_timer.start(10);
    }
    int shown = 0;

private:
    QTimer m_timer;
    bool m_seen = false;
};

} // namespace editorwalk

// A category that matches nothing asks once per attempt to leave its field;
// after Cancel the text stays to be corrected, and the question does not
// come back by itself. The editor's Cancel then leaves the entry, and the
// new row goes.
TEST(WalkEditorTest, AnUnknownCategoryAsksOncePerAttemptAndCancelLeavesTheEntry)
{
    EditorWalk road(QStringLiteral("editor-unknown-category"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    const int rows = shownRegister(window)->model()->rowCount();
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
    pause(100);
    ASSERT_TRUE(road.typeInto("payeeField", QStringLiteral("Corner Shop")));
    ASSERT_TRUE(road.typeInto("debitField", QStringLiteral("12.00")));
    ASSERT_TRUE(road.typeInto("categoryField", QStringLiteral("Xyzzy")));
    pause(50);

    CategorySheetCanceller canceller;
    QTest::keyClick(road.field("categoryField"), Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return canceller.shown == 1 && !newCategorySheet(); }, 5000)) << "Tab out asks";
    // The window is active again once its sheet has gone, as a desktop's
    // window manager makes it (the offscreen platform does not).
    window->activateWindow();
    pause(500);
    road.walk.shot(QStringLiteral("after-cancel"), window);
    EXPECT_EQ(canceller.shown, 1) << "the sheet does not come back by itself";
    QLineEdit *category = road.field("categoryField");
    ASSERT_TRUE(category);
    EXPECT_EQ(category->text(), QStringLiteral("Xyzzy")) << "the text stays to be corrected";
    EXPECT_EQ(QApplication::focusWidget(), category);

    // A second attempt to leave asks a second time, once.
    QTest::keyClick(category, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return canceller.shown == 2 && !newCategorySheet(); }, 5000));
    window->activateWindow();
    pause(500);
    EXPECT_EQ(canceller.shown, 2);

    // The editor's Cancel takes the entry back, without asking.
    auto *revert = waitForShownChild<QPushButton>(window, QStringLiteral("revertButton"));
    ASSERT_TRUE(revert);
    EXPECT_EQ(revert->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(revert, Qt::LeftButton);
    pause(500);
    road.walk.shot(QStringLiteral("entry-cancelled"), window);
    EXPECT_EQ(canceller.shown, 2) << "Cancel asks nothing";
    EXPECT_EQ(shownRegister(window)->model()->rowCount(), rows) << "the new row went";

    // Cancel straight after typing an unknown name asks nothing either.
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
    pause(100);
    ASSERT_TRUE(road.typeInto("payeeField", QStringLiteral("Corner Shop")));
    ASSERT_TRUE(road.typeInto("categoryField", QStringLiteral("Qwerty")));
    pause(50);
    revert = waitForShownChild<QPushButton>(window, QStringLiteral("revertButton"));
    ASSERT_TRUE(revert);
    QTest::mouseClick(revert, Qt::LeftButton);
    pause(500);
    EXPECT_EQ(canceller.shown, 2) << "Cancel asks nothing";
    EXPECT_EQ(shownRegister(window)->model()->rowCount(), rows) << "the new row went";
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    EXPECT_FALSE(titlesOf(savedTransactions(road.package)).contains(QStringLiteral("Corner Shop")));
}

namespace editorwalk {

// Opens a split-line cell with a double click and types into it key by key;
// the open cell is answered, or null.
QLineEdit *typeIntoCell(QTableView *table, int row, int column, const QString &text)
{
    const QPoint at = table->visualRect(table->model()->index(row, column)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    pause(50);
    QLineEdit *cell = nullptr;
    waitFor([&] {
        for (auto *each : table->viewport()->findChildren<QLineEdit *>())
            if (each->isVisible())
                cell = each;
        return cell != nullptr;
    }, 3000);
    if (!cell)
        return nullptr;
    cell->selectAll();
    for (const QChar c : text) {
        QTest::keyClicks(cell, QString(c));
        pause(5);
    }
    return cell;
}

} // namespace editorwalk

// A split line's category takes an account whose name has a space, whole;
// one that matches nothing asks once per attempt and keeps its text after
// Cancel; the editor's Cancel then takes the entry back.
TEST(WalkEditorTest, ASplitLinesCategoryKeepsANameWithASpaceAndAsksOnceForAnUnknownOne)
{
    EditorWalk road(QStringLiteral("editor-split-category"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    const int rows = shownRegister(window)->model()->rowCount();
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
    pause(100);
    ASSERT_TRUE(road.typeInto("payeeField", QStringLiteral("Transfer Out")));
    ASSERT_TRUE(road.typeInto("debitField", QStringLiteral("150")));
    auto *details = waitForShownChild<QAbstractButton>(window, QStringLiteral("detailsButton"));
    ASSERT_TRUE(details);
    QTest::mouseClick(details, Qt::LeftButton);
    pause(100);
    QTableView *table = shownDetailsTable(window);
    ASSERT_TRUE(table);
    const int category = detailsColumn(table, "category");
    ASSERT_GE(category, 0);

    // Typed straight into the selected line, the first key opening its cell.
    const QPoint at = table->visualRect(table->model()->index(0, category)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    pause(50);
    for (const QChar c : QStringLiteral("Car Loan")) {
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
        pause(20);
    }
    QLineEdit *cell = nullptr;
    for (auto *each : table->viewport()->findChildren<QLineEdit *>())
        if (each->isVisible())
            cell = each;
    ASSERT_TRUE(cell) << "the cell is open";
    road.walk.shot(QStringLiteral("typed-with-space"), window);
    EXPECT_TRUE(cell->text().contains(QStringLiteral("Car Loan"))) << cell->text().toStdString();
    QTest::keyClick(cell, Qt::Key_Return);
    pause(100);
    EXPECT_TRUE(table->model()->index(0, category).data().toString().contains(QStringLiteral("Car Loan")))
        << table->model()->index(0, category).data().toString().toStdString();

    CategorySheetCanceller canceller;
    cell = typeIntoCell(table, 0, category, QStringLiteral("Xyzzy"));
    ASSERT_TRUE(cell);
    QTest::keyClick(cell, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return canceller.shown == 1 && !newCategorySheet(); }, 5000)) << "Return asks";
    window->activateWindow();
    pause(500);
    EXPECT_EQ(canceller.shown, 1) << "the sheet does not come back by itself";
    road.walk.shot(QStringLiteral("split-after-cancel"), window);
    QLineEdit *open = nullptr;
    for (auto *each : table->viewport()->findChildren<QLineEdit *>())
        if (each->isVisible())
            open = each;
    ASSERT_TRUE(open) << "the cell stays open";
    EXPECT_EQ(open->text(), QStringLiteral("Xyzzy"));

    auto *revert = waitForShownChild<QPushButton>(window, QStringLiteral("revertButton"));
    ASSERT_TRUE(revert);
    QTest::mouseClick(revert, Qt::LeftButton);
    pause(500);
    EXPECT_EQ(canceller.shown, 1) << "Cancel asks nothing";
    EXPECT_EQ(shownRegister(window)->model()->rowCount(), rows) << "the new row went";
}

// Ctrl+A selects the text of the register's field it is pressed in, as in
// every other field: the date typed stays, selected whole.
TEST(WalkEditorTest, CtrlASelectsTheTextOfARegisterField)
{
    EditorWalk road(QStringLiteral("editor-select-all"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
    pause(100);
    const struct
    {
        const char *name;
        const char *text;
    } fields[] = {{"dateField", "1/5/24"}, {"payeeField", "Corner Shop"}, {"debitField", "12"},
                  {"categoryField", "Groceries"}, {"memoField", "bread"}};
    for (const auto &[name, text] : fields) {
        SCOPED_TRACE(name);
        const QString typed = QString::fromLatin1(text);
        ASSERT_TRUE(road.typeInto(name, typed));
        QLineEdit *field = road.field(name);
        field->setCursorPosition(1);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        pause(100);
        field = road.field(name);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text().toStdString(), typed.toStdString());
        EXPECT_EQ(field->selectedText().toStdString(), typed.toStdString());
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
    road.walk.shot(QStringLiteral("selected"), window);

    // On a saved transaction the first key asks first; after "Edit" the
    // date typed over the selection is the date.
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("Cancel"), 5000));
    pause(200);
    QTableView *table = shownRegister(window);
    ASSERT_TRUE(clickRegisterRow(table, 3));
    QLineEdit *date = road.field("dateField");
    QTest::mouseClick(date, Qt::LeftButton);
    pause(50);
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    pause(50);
    EXPECT_EQ(date->selectedText(), date->text());
    QTest::keyClick(date, Qt::Key_1);
    if (QMessageBox *warning = awaitBeginEditingWarning(window, 600))
        ASSERT_TRUE(answerMessageBox(warning, QStringLiteral("Edit")));
    pause(150);
    for (const QChar c : QStringLiteral("/5/24")) {
        QTest::keyClicks(road.field("dateField"), QString(c));
        pause(5);
    }
    EXPECT_EQ(road.field("dateField")->text().toStdString(), "1/5/24");
}

// An amount too long for its place is cut with an ellipsis and shows whole
// in its tool tip, in the register's row and in the editor's field.
TEST(WalkEditorTest, AnAmountTooLongForItsPlaceShowsWholeInItsToolTip)
{
    EditorWalk road(QStringLiteral("editor-long-amount"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    QTableView *table = shownRegister(window);
    const int row = selectWithdrawal(road, table);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(road.typeIntoSaved("debitField", QStringLiteral("99999999999999999")));
    QTest::keyClick(road.field("debitField"), Qt::Key_Return);
    pause(300);
    QLineEdit *debit = road.field("debitField");
    const QString whole = debit->text();
    ASSERT_TRUE(whole.contains(QStringLiteral("999"))) << whole.toStdString();
    road.walk.shot(QStringLiteral("long-amount"), window);

    // The editor's field, shown and not typed in.
    table->setFocus();
    pause(50);
    ASSERT_GT(debit->fontMetrics().horizontalAdvance(whole), debit->width()) << "the amount is too long for its field";
    EXPECT_EQ(shownToolTipAt(debit, debit->rect().center()).toStdString(), whole.toStdString());

    // The register's row, once another row is selected.
    ASSERT_TRUE(clickRegisterRow(table, row + 1));
    const QRect rect = table->visualRect(table->model()->index(row, 1));
    QString shown;
    for (int x = 0; x < table->viewport()->width() && shown.isEmpty(); x += 8)
        shown = shownToolTipAt(table->viewport(), QPoint(x, rect.top() + 10));
    EXPECT_EQ(shown.toStdString(), whole.toStdString()) << "the row's cut amount";
}

namespace editorwalk {

QMessageBox *saveChangesSheet(QWidget *window)
{
    QMessageBox *found = nullptr;
    waitFor([&] {
        for (auto *box : window->findChildren<QMessageBox *>(QStringLiteral("saveChangesAlert")))
            if (box->isVisible())
                found = box;
        return found != nullptr;
    }, 3000);
    return found;
}

} // namespace editorwalk

// File > Close (Ctrl+W) with a transaction being edited asks to save it and leaves the
// window open whatever the answer; the next Ctrl+W, nothing left unsaved,
// closes it.
TEST(WalkEditorTest, CloseWithAnEditAsksAndKeepsTheWindowOpenUntilTheNextClose)
{
    EditorWalk road(QStringLiteral("editor-close-asks"));
    const QString second = QDir(homePath()).filePath(QStringLiteral("Documents/Second.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), second));
    road.package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), road.package));
    // A second document keeps the application up when the first closes.
    road.walk.start({road.package, second});
    QMainWindow *window = road.walk.waitForDocumentWindow(QStringLiteral("Household"));
    road.window = window;
    ASSERT_TRUE(window);
    window->activateWindow();
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));

    const struct
    {
        const char *answer;
        const char *payee;
    } answers[] = {{"Discard", "Thrown Away"}, {"Cancel", "Kept Typing"}, {"Save", "Kept Typing"}};
    for (const auto &each : answers) {
        SCOPED_TRACE(each.answer);
        if (QString::fromLatin1(each.answer) != QStringLiteral("Save")) {
            ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
            pause(100);
            ASSERT_TRUE(road.typeInto("payeeField", QString::fromLatin1(each.payee)));
        }
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Close")));
        QMessageBox *sheet = saveChangesSheet(window);
        ASSERT_TRUE(sheet) << "the close asks";
        road.walk.shot(QStringLiteral("asks-%1").arg(QString::fromLatin1(each.answer)), window);
        ASSERT_TRUE(answerMessageBox(sheet, QString::fromLatin1(each.answer)));
        window->activateWindow();
        pause(300);
        EXPECT_TRUE(window->isVisible()) << "the window stays open";
        EXPECT_EQ(road.walk.documentWindows().size(), 2);
    }
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Close")));
    EXPECT_TRUE(waitFor([&] { return road.walk.documentWindows().size() == 1; }, 5000)) << "the next close closes it";
    const QStringList titles = titlesOf(savedTransactions(road.package));
    EXPECT_TRUE(titles.contains(QStringLiteral("Kept Typing")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Thrown Away")));
}
