// Undo while typing in the register, as a person presses the keys: an open
// edit owns Edit > Undo and Redo and their keys in every kind of field, a
// cancelled entry leaves no step, Tab through a split line changes none of
// its figures, and the New Category sheet gives the typing back to the
// field that opened it. A post or a skip of the confirmation sheet is one
// step with its schedule's move.

#include "WalkHarness.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace undowalk {

constexpr auto kPayee = "Hardware Corner";

// Checking's register as the saved file holds it: [date, title, amount, balance] rows.
QJsonArray savedCheckingRegister(const QString &package)
{
    const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
    return dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("registers")).toObject()
        .value(QStringLiteral("Checking")).toArray();
}

// The amounts of the rows titled `title`.
QStringList amountsTitled(const QJsonArray &rows, const QString &title)
{
    QStringList amounts;
    for (const QJsonValue &row : rows)
        if (row.toArray().at(1).toString() == title)
            amounts.append(row.toArray().at(2).toString());
    return amounts;
}

class UndoRoad
{
public:
    explicit UndoRoad(const QString &road) : walk(road) { }

    bool open()
    {
        package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
        if (!copyPackage(knownStatePackage(), package))
            return false;
        walk.start({package});
        window = walk.waitForDocumentWindow(QStringLiteral("Household"));
        if (!window || !Walk::clickSourceListRow(window, QStringLiteral("Checking")))
            return false;
        if (!waitFor([&] { return shownRegister(window) != nullptr; }))
            return false;
        // Settled: opening may post scheduled transactions that came due.
        int settled = -1;
        waitFor([&] {
            const int now = rows();
            const bool same = now == settled;
            settled = now;
            pause(300);
            return same;
        }, 10000);
        return true;
    }

    int rows() const { return shownRegister(window)->model()->rowCount(); }
    QLineEdit *field(const char *name) const { return waitForShownChild<QLineEdit>(window, QString::fromLatin1(name)); }

    // The Edit menu opened with a click on the menu bar, as a person does:
    // the title of its Undo (or Redo) item, empty when the item is
    // disabled; Escape closes it again. The menu bar keeps the keyboard
    // then: unless `leaveMenuBar` is false, a click back into the field
    // typed in hands it back.
    QString editItem(const QString &verb, bool leaveMenuBar = true) const
    {
        const QPointer<QWidget> typedIn = QApplication::focusWidget();
        const QString title = editMenuItem(window, verb);
        if (leaveMenuBar && typedIn && QApplication::focusWidget() != typedIn) {
            if (auto *line = qobject_cast<QLineEdit *>(typedIn.data()))
                QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 4, line->height() / 2));
            else
                typedIn->setFocus(Qt::MouseFocusReason); // a click would open a pop-up or a cell
            pause(50);
        }
        return title;
    }

    // Chooses Edit > Undo (or Redo) from the menu bar, whatever it names.
    bool chooseEdit(const QString &verb)
    {
        const QString title = editItem(verb);
        return !title.isEmpty() && Walk::chooseMenuItem(window, QStringLiteral("Edit/") + title);
    }

    // A new transaction by its keys; it opens in its date field, and Tab
    // goes on to the payee.
    bool newTransaction()
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_N,
                        Qt::ControlModifier | Qt::ShiftModifier);
        pause(150);
        QLineEdit *date = field("dateField");
        if (!date || !waitFor([&] { return QApplication::focusWidget() == date && editing(); }, 3000))
            return false;
        return tabTo(field("payeeField"), 3);
    }

    // Keys typed one event-loop pass apart, into whatever has the focus.
    static void type(const QString &text)
    {
        for (const QChar c : text) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            pause(5);
        }
    }
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        pause(80);
    }

    // Tab until `target` has the focus; false when it never gets it.
    static bool tabTo(const QWidget *target, int most = 25)
    {
        for (int i = 0; i < most && QApplication::focusWidget() != target; ++i)
            press(Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    }

    // The first row of the register deleted with its button, confirmed.
    bool deleteARow()
    {
        QTableView *table = shownRegister(window);
        const int before = rows();
        const QRect rect = table->visualRect(table->model()->index(2, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(table->viewport()->width() / 2, rect.center().y()));
        pause(100);
        WindowWatch confirm(QStringLiteral("#deleteTransactionWarning"), [](QWidget *box) {
            if (auto *message = qobject_cast<QMessageBox *>(box))
                for (QAbstractButton *button : message->buttons())
                    if (button->text() == QStringLiteral("Delete"))
                        QTest::mouseClick(button, Qt::LeftButton);
        });
        if (!clickButtonWhenReady(window, QString(QChar(0x2212)), 5000))
            return false;
        const bool gone = waitFor([&] { return rows() == before - 1; }, 5000);
        // The offscreen platform leaves no window active once a sheet went.
        window->activateWindow();
        pause(100);
        return gone;
    }

    bool save()
    {
        const bool chosen = Walk::chooseMenuItem(window, QStringLiteral("File/Save"));
        pause(200);
        return chosen;
    }

    QJsonArray savedRegister() const { return savedCheckingRegister(package); }
    QJsonArray savedTransactions() const
    {
        const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
        return dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("transactions")).toArray();
    }
    QStringList savedAmountsOf(const QString &title) const { return amountsTitled(savedRegister(), title); }
    int savedUntitled() const { return int(savedAmountsOf(QString()).size()); }

    bool editing() const
    {
        auto *revert = shownChild(window, QStringLiteral("revertButton"));
        return revert && revert->isEnabled();
    }

    Walk walk;
    QString package;
    QMainWindow *window = nullptr;
};

int titledColumn(QTableView *table, const QString &title)
{
    for (int c = 0; c < table->model()->columnCount(); ++c)
        if (table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == title)
            return c;
    return -1;
}

QLineEdit *openCell(QTableView *table)
{
    QLineEdit *cell = nullptr;
    waitFor([&] {
        for (auto *each : table->viewport()->findChildren<QLineEdit *>())
            if (each->isVisible())
                cell = each;
        return cell != nullptr;
    }, 2000);
    return cell;
}

// The split table shown and focused by keys: the splits button, then Tab.
QTableView *showSplits(UndoRoad &road)
{
    auto *details = waitForShownChild<QAbstractButton>(road.window, QStringLiteral("detailsButton"));
    if (!details)
        return nullptr;
    QTest::mouseClick(details, Qt::LeftButton);
    pause(150);
    return shownDetailsTable(road.window);
}

} // namespace undowalk

using namespace undowalk;

// A typed entry is one step: one Undo leaves nothing of it, on screen or in
// the saved file; one Redo brings it back whole; Undo again takes it back.
TEST(WalkUndoTest, ATypedEntryIsOneStepForUndoRedoAndUndoAgain)
{
    UndoRoad road(QStringLiteral("undo-entry"));
    ASSERT_TRUE(road.open());
    ASSERT_TRUE(road.save());
    const int rows = road.rows();
    const int untitled = road.savedUntitled();
    const QString undoBefore = road.editItem(QStringLiteral("Undo"));

    ASSERT_TRUE(road.newTransaction());
    UndoRoad::type(QString::fromLatin1(kPayee));
    ASSERT_TRUE(UndoRoad::tabTo(road.field("debitField")));
    UndoRoad::type(QStringLiteral("123.45"));
    UndoRoad::press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !road.editing(); }, 3000));
    road.walk.shot(QStringLiteral("entered"));
    ASSERT_EQ(road.rows(), rows + 1);
    EXPECT_EQ(road.savedAmountsOf(QString::fromLatin1(kPayee)), QStringList{QStringLiteral("-123.45")});

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(road.editItem(QStringLiteral("Undo")).toStdString(), "Undo Transaction Change");
        ASSERT_TRUE(road.chooseEdit(QStringLiteral("Undo")));
        pause(200);
        road.walk.shot(QStringLiteral("undone"));
        EXPECT_EQ(road.rows(), rows) << "one Undo leaves no row of the entry";
        EXPECT_EQ(road.editItem(QStringLiteral("Undo")), undoBefore) << "the step before the entry is next";
        EXPECT_EQ(road.editItem(QStringLiteral("Redo")).toStdString(), "Redo Transaction Change");
        ASSERT_TRUE(road.save());
        EXPECT_TRUE(road.savedAmountsOf(QString::fromLatin1(kPayee)).isEmpty());
        EXPECT_EQ(road.savedUntitled(), untitled) << "no blank transaction is saved";
        if (round == 1)
            break;
        ASSERT_TRUE(road.chooseEdit(QStringLiteral("Redo")));
        pause(200);
        road.walk.shot(QStringLiteral("redone"));
        EXPECT_EQ(road.rows(), rows + 1);
        EXPECT_FALSE(road.editItem(QStringLiteral("Redo")).startsWith(QStringLiteral("Redo")));
        ASSERT_TRUE(road.save());
        EXPECT_EQ(road.savedAmountsOf(QString::fromLatin1(kPayee)), QStringList{QStringLiteral("-123.45")})
            << "Redo brings the entry back whole";
        EXPECT_EQ(road.savedUntitled(), untitled);
    }
}

// While an entry is open, Ctrl+Z and Ctrl+Shift+Z act on its typing in
// whichever kind of field has the focus, and the Edit menu names it; an
// earlier deletion stays deleted until the entry is gone.
TEST(WalkUndoTest, UndoKeysActOnTheOpenEntryInEveryKindOfField)
{
    UndoRoad road(QStringLiteral("undo-keys"));
    ASSERT_TRUE(road.open());
    ASSERT_TRUE(road.deleteARow());
    const int rows = road.rows();
    ASSERT_EQ(road.editItem(QStringLiteral("Undo")).toStdString(), "Undo Delete");

    enum class Kind { LineEdit, PopUp, SplitTable };
    for (const auto &[kind, name] : {std::pair{Kind::LineEdit, "line edit"}, std::pair{Kind::PopUp, "pop-up"},
                                     std::pair{Kind::SplitTable, "split table"}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(road.newTransaction());
        UndoRoad::type(QString::fromLatin1(kPayee));
        QLineEdit *payee = road.field("payeeField");
        QString expectedName = QStringLiteral("Typing");
        if (kind == Kind::PopUp) {
            ASSERT_TRUE(UndoRoad::tabTo(waitForShownChild<QComboBox>(road.window, QStringLiteral("transactionTypePopUp"))));
        } else if (kind == Kind::SplitTable) {
            UndoRoad::press(Qt::Key_Tab);
            QTableView *table = showSplits(road);
            ASSERT_TRUE(table);
            ASSERT_TRUE(UndoRoad::tabTo(table));
        }
        road.walk.shot(QStringLiteral("half-typed"));
        EXPECT_EQ(road.editItem(QStringLiteral("Undo")).toStdString(), ("Undo " + expectedName).toStdString());
        UndoRoad::press(Qt::Key_Z, Qt::ControlModifier);
        pause(100);
        road.walk.shot(QStringLiteral("undone"));
        EXPECT_EQ(payee->text().toStdString(), "") << "Ctrl+Z takes the typing back";
        EXPECT_EQ(road.rows(), rows + 1) << "the earlier deletion is left alone";
        EXPECT_TRUE(road.editing()) << "the entry stays open";
        EXPECT_EQ(road.editItem(QStringLiteral("Redo")).toStdString(), ("Redo " + expectedName).toStdString());
        UndoRoad::press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        pause(100);
        EXPECT_EQ(payee->text().toStdString(), kPayee) << "Ctrl+Shift+Z puts it again";

        // Escape leaves the entry, and no step of it behind.
        for (int i = 0; i < 3 && road.editing(); ++i)
            UndoRoad::press(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return road.rows() == rows; }, 3000));
        EXPECT_EQ(road.editItem(QStringLiteral("Undo")).toStdString(), "Undo Delete");
    }
    ASSERT_TRUE(road.save());
    EXPECT_TRUE(road.savedAmountsOf(QString::fromLatin1(kPayee)).isEmpty());
    EXPECT_EQ(road.savedUntitled(), 0);
    ASSERT_TRUE(road.chooseEdit(QStringLiteral("Undo")));
    EXPECT_TRUE(waitFor([&] { return road.rows() == rows + 1; }, 3000)) << "Undo Delete after the entries";
}

// Edit > Undo and Redo from the menu bar act on the open entry, after an
// earlier deletion, and Return then commits what the menu left.
TEST(WalkUndoTest, TheEditMenuActsOnTheOpenEntryNotAnEarlierDeletion)
{
    UndoRoad road(QStringLiteral("undo-menu"));
    ASSERT_TRUE(road.open());
    ASSERT_TRUE(road.deleteARow());
    const int rows = road.rows();

    ASSERT_TRUE(road.newTransaction());
    EXPECT_EQ(road.editItem(QStringLiteral("Undo")).toStdString(), "") << "nothing typed: nothing to undo";
    QLineEdit *payee = road.field("payeeField");
    EXPECT_EQ(QApplication::focusWidget(), payee) << "the menu gives the focus back";
    UndoRoad::type(QString::fromLatin1(kPayee));

    // With the focus left on the menu bar, Ctrl+Z still acts on the entry,
    // never on the document's steps under it (its insertion, the deletion).
    EXPECT_EQ(road.editItem(QStringLiteral("Undo"), false).toStdString(), "Undo Typing");
    UndoRoad::press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(payee->text().toStdString(), "");
    EXPECT_EQ(road.rows(), rows + 1) << "the entry stays, and so does the deletion";
    EXPECT_TRUE(road.editing());
    UndoRoad::press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(payee->text().toStdString(), kPayee);
    QTest::mouseClick(payee, Qt::LeftButton, {}, QPoint(payee->width() - 4, payee->height() / 2));
    pause(50);

    EXPECT_EQ(road.editItem(QStringLiteral("Undo")).toStdString(), "Undo Typing");
    ASSERT_TRUE(road.chooseEdit(QStringLiteral("Undo")));
    pause(100);
    EXPECT_EQ(road.field("payeeField")->text().toStdString(), "");
    EXPECT_EQ(road.rows(), rows + 1);
    ASSERT_TRUE(road.chooseEdit(QStringLiteral("Redo")));
    pause(100);
    EXPECT_EQ(road.field("payeeField")->text().toStdString(), kPayee);

    // Written into the entry by Tab, the payee is a step of the entry.
    ASSERT_TRUE(UndoRoad::tabTo(road.field("debitField")));
    UndoRoad::type(QStringLiteral("7.50"));
    ASSERT_TRUE(UndoRoad::tabTo(road.field("payeeField")));
    EXPECT_EQ(road.editItem(QStringLiteral("Undo")).toStdString(), "Undo Typing");
    ASSERT_TRUE(road.chooseEdit(QStringLiteral("Undo")));
    pause(100);
    road.walk.shot(QStringLiteral("amount-undone"));
    EXPECT_TRUE(road.field("debitField")->text().isEmpty()) << road.field("debitField")->text().toStdString();
    EXPECT_EQ(road.field("payeeField")->text().toStdString(), kPayee);
    ASSERT_TRUE(road.chooseEdit(QStringLiteral("Redo")));
    pause(100);
    EXPECT_FALSE(road.field("debitField")->text().isEmpty());
    UndoRoad::press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !road.editing(); }, 3000));
    EXPECT_EQ(road.rows(), rows + 1);
    EXPECT_EQ(road.savedAmountsOf(QString::fromLatin1(kPayee)), QStringList{QStringLiteral("-7.5")});
    EXPECT_EQ(road.editItem(QStringLiteral("Undo")).toStdString(), "Undo Transaction Change");
}

// Escape on a new entry, typed or not, leaves no step for Undo: the menu
// names what it named before, and the file holds no blank transaction.
TEST(WalkUndoTest, ACancelledEntryLeavesNoStepBehind)
{
    UndoRoad road(QStringLiteral("undo-escape"));
    ASSERT_TRUE(road.open());
    ASSERT_TRUE(road.deleteARow());
    const int rows = road.rows();
    for (const QString typed : {QString(), QString::fromLatin1(kPayee)}) {
        SCOPED_TRACE(typed.toStdString());
        ASSERT_TRUE(road.newTransaction());
        UndoRoad::type(typed);
        for (int i = 0; i < 3 && road.editing(); ++i)
            UndoRoad::press(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return road.rows() == rows; }, 3000));
        road.walk.shot(QStringLiteral("escaped"));
        EXPECT_EQ(road.editItem(QStringLiteral("Undo")).toStdString(), "Undo Delete");
        EXPECT_EQ(road.editItem(QStringLiteral("Redo")).toStdString(), "");
    }
    ASSERT_TRUE(road.save());
    EXPECT_EQ(road.savedUntitled(), 0);
    EXPECT_TRUE(road.savedAmountsOf(QString::fromLatin1(kPayee)).isEmpty());
}

// Tab and Return move through a split line's cells without changing them:
// an empty deposit cell left by Tab never clears the line's withdrawal.
TEST(WalkUndoTest, TabThroughASplitLineKeepsItsFigures)
{
    UndoRoad road(QStringLiteral("undo-split-tab"));
    ASSERT_TRUE(road.open());
    for (const int leave : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Return");
        const QString payee = leave == Qt::Key_Tab ? QStringLiteral("Split By Tab") : QStringLiteral("Split By Return");
        ASSERT_TRUE(road.newTransaction());
        UndoRoad::type(payee);
        ASSERT_TRUE(UndoRoad::tabTo(road.field("debitField")));
        UndoRoad::type(QStringLiteral("100"));
        UndoRoad::press(Qt::Key_Tab);
        QTableView *table = showSplits(road);
        ASSERT_TRUE(table);
        const int withdrawal = titledColumn(table, QStringLiteral("Withdrawal"));
        const int deposit = titledColumn(table, QStringLiteral("Deposit"));
        ASSERT_GE(withdrawal, 0);
        ASSERT_GE(deposit, 0);
        ASSERT_TRUE(UndoRoad::tabTo(table));
        table->setCurrentIndex(table->model()->index(0, withdrawal));
        UndoRoad::type(QStringLiteral("80"));
        ASSERT_TRUE(openCell(table));
        UndoRoad::press(Qt::Key_Tab);
        UndoRoad::press(Qt::Key_Tab);
        if (leave == Qt::Key_Return)
            UndoRoad::press(Qt::Key_Return);
        pause(100);
        road.walk.shot(QStringLiteral("tabbed"));
        const QString kept = table->model()->index(0, withdrawal).data().toString();
        EXPECT_TRUE(kept.contains(QStringLiteral("80"))) << kept.toStdString();
        for (int i = 0; i < 3 && road.editing(); ++i)
            UndoRoad::press(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !road.editing(); }, 3000));
        // The saved file: the lines are 80 and the remainder 20 of the 100.
        QStringList lines;
        for (const QJsonValue &each : road.savedTransactions()) {
            const QJsonObject transaction = each.toObject();
            if (transaction.value(QStringLiteral("title")).toString() != payee)
                continue;
            for (const QJsonValue &line : transaction.value(QStringLiteral("lines")).toArray())
                lines.append(line.toObject().value(QStringLiteral("amount")).toString());
        }
        lines.sort();
        EXPECT_EQ(lines, (QStringList{QStringLiteral("-100"), QStringLiteral("20"), QStringLiteral("80")}))
            << lines.join(QLatin1Char(' ')).toStdString();
    }
}

// The New Category sheet that a typed category opens gives the focus back
// to the field that opened it, where the typing goes on; from a deposit it
// proposes an income category.
TEST(WalkUndoTest, TheNewCategorySheetGivesTheTypingBackAndKnowsIncome)
{
    UndoRoad road(QStringLiteral("undo-new-category"));
    ASSERT_TRUE(road.open());
    for (const bool inSplits : {false, true}) {
        SCOPED_TRACE(inSplits ? "split line" : "category field");
        const QString category = inSplits ? QStringLiteral("Prize Money") : QStringLiteral("Lottery Win");
        ASSERT_TRUE(road.newTransaction());
        UndoRoad::type(inSplits ? QStringLiteral("Lucky Split") : QStringLiteral("Lucky Draw"));
        // A deposit, chosen by typing its name in the type pop-up.
        auto *type = waitForShownChild<QComboBox>(road.window, QStringLiteral("transactionTypePopUp"));
        ASSERT_TRUE(UndoRoad::tabTo(type));
        UndoRoad::type(QStringLiteral("Deposit"));
        pause(100);
        ASSERT_EQ(type->currentText(), QStringLiteral("Deposit"));
        ASSERT_TRUE(UndoRoad::tabTo(road.field("creditField")));
        UndoRoad::type(QStringLiteral("250"));
        QPointer<QLineEdit> typedInto;
        QTableView *table = nullptr;
        int categoryColumn = -1;
        if (inSplits) {
            UndoRoad::press(Qt::Key_Tab);
            table = showSplits(road);
            ASSERT_TRUE(table);
            ASSERT_TRUE(UndoRoad::tabTo(table));
            categoryColumn = detailsColumn(table, "category");
            table->setCurrentIndex(table->model()->index(0, categoryColumn));
            UndoRoad::type(category);
            typedInto = openCell(table);
        } else {
            ASSERT_TRUE(UndoRoad::tabTo(road.field("categoryField")));
            UndoRoad::type(category);
            typedInto = road.field("categoryField");
        }
        ASSERT_TRUE(typedInto);
        UndoRoad::press(Qt::Key_Tab);
        ASSERT_TRUE(waitFor([] { return newCategorySheet() != nullptr; }, 3000));
        QWidget *sheet = newCategorySheet();
        road.walk.shot(QStringLiteral("sheet"), sheet);
        auto *expense = sheet->findChild<QCheckBox *>(QStringLiteral("debitBox"));
        ASSERT_TRUE(expense);
        EXPECT_FALSE(expense->isChecked()) << "a deposit proposes an income category";
        ASSERT_TRUE(clickButton(sheet, QStringLiteral("Create")));
        ASSERT_TRUE(waitFor([] { return newCategorySheet() == nullptr; }, 3000));
        // The window is active again once its sheet has gone, as a
        // desktop's window manager makes it (the offscreen platform does not).
        road.window->activateWindow();
        pause(300);
        road.walk.shot(QStringLiteral("after-sheet"));
        if (inSplits) {
            // The cell took the name and closed; the table has the focus at it.
            EXPECT_EQ(QApplication::focusWidget(), table) << "the split table has the focus";
            EXPECT_EQ(table->currentIndex().column(), categoryColumn);
            EXPECT_EQ(table->model()->index(0, categoryColumn).data().toString(), category);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), typedInto.data()) << "the field that opened the sheet has the focus";
            EXPECT_EQ(typedInto->text(), category);
        }
        // The typing goes on there: Return commits the entry.
        for (int i = 0; i < 3 && road.editing(); ++i)
            UndoRoad::press(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !road.editing(); }, 3000));
        bool found = false;
        for (const QJsonValue &each : road.savedTransactions()) {
            for (const QJsonValue &line : each.toObject().value(QStringLiteral("lines")).toArray())
                found = found || line.toObject().value(QStringLiteral("account")).toString() == category;
        }
        EXPECT_TRUE(found) << "the new category is saved with the entry";
    }
}

namespace undowalk {

constexpr auto kDue = "Water";

bool closeSheet(QWidget *sheet)
{
    return clickButtonWhenReady(sheet, QStringLiteral("#doneButton")) && waitFor([&] { return !sheet->isVisible(); });
}

} // namespace undowalk

// Post in the confirmation sheet is one step: one Undo takes the payment
// back with the schedule's move, so posting again never pays twice; Redo
// puts both back, Undo again takes both. Skip likewise. The sheet the open
// showed, closed without posting, leaves nothing to undo. Checked on screen
// (the register and Checking's balance) and in the saved document (the
// register with its balances, the schedule's next date) at every step.
TEST(WalkUndoTest, APostOrASkipOfTheConfirmationSheetIsOneStepForUndoRedoAndUndoAgain)
{
    Walk walk(QStringLiteral("undo-post"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QDate today = QDate::currentDate();
    const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1).addDays(today.day() - 1);
    const QJsonObject added = askProbe(
        {{QStringLiteral("op"), QStringLiteral("doc.addTemplate")},
         {QStringLiteral("path"), package},
         {QStringLiteral("title"), QString::fromLatin1(kDue)},
         {QStringLiteral("amount"), QStringLiteral("-45.50")},
         {QStringLiteral("schedules"),
          QJsonArray{QJsonObject{{QStringLiteral("account"), QStringLiteral("Checking")},
                                 {QStringLiteral("nextDate"), today.toString(Qt::ISODate)},
                                 {QStringLiteral("interval"), 2},
                                 {QStringLiteral("multiplier"), 1},
                                 {QStringLiteral("unlimited"), true},
                                 {QStringLiteral("reminder"), true}}}}});
    ASSERT_TRUE(added.value(QStringLiteral("ok")).toBool());
    const QJsonArray registerBefore = savedCheckingRegister(package);
    ASSERT_FALSE(registerBefore.isEmpty());
    const mirvo::Decimal balanceBefore =
        mirvo::Decimal::fromStringExactly(registerBefore.last().toArray().at(3).toString()).value();

    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().documents().value(0);
    ASSERT_TRUE(document);
    QVTPrimaryAccount *checking = document->accountsPackage()->primaryAccountForName(QStringLiteral("Checking"));
    ASSERT_TRUE(checking);
    // The check at open asks about the due payment; closed, it posted nothing.
    QTableView *rows = nullptr;
    QWidget *sheet = confirmationSheetListing(1, &rows);
    ASSERT_TRUE(sheet) << "the open lists the due payment";
    walk.shot(QStringLiteral("asked-at-open"), sheet);
    ASSERT_TRUE(closeSheet(sheet));
    window->activateWindow();
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    EXPECT_EQ(editMenuItem(window, QStringLiteral("Undo")).toStdString(), "") << "nothing was posted: no step to undo";
    const auto shownRows = [&] { return shownRegister(window)->model()->rowCount(); };
    const int shownBefore = shownRows();
    const auto save = [&] {
        Walk::chooseMenuItem(window, QStringLiteral("File/Save")); // disabled when already saved
        pause(200);
    };

    const mirvo::Decimal payment = mirvo::Decimal::fromStringExactly(QStringLiteral("-45.50")).value();
    // What the screen and the saved document show, with the payment posted or not.
    const auto expectPayment = [&](bool posted, const char *step) {
        SCOPED_TRACE(step);
        const mirvo::Decimal balance = posted ? balanceBefore + payment : balanceBefore;
        EXPECT_EQ(shownRows(), shownBefore + (posted ? 1 : 0)) << "the register's rows";
        EXPECT_TRUE(waitFor([&] { return checking->totalBalance() == balance; }))
            << "Checking's balance " << checking->totalBalance().toString().toStdString();
        walk.shot(QString::fromLatin1(step), window);
        save();
        QJsonArray saved;
        EXPECT_TRUE(waitFor([&] {
            saved = savedCheckingRegister(package);
            return saved.size() == registerBefore.size() + (posted ? 1 : 0);
        })) << "saved rows: " << saved.size();
        const QStringList paid = amountsTitled(saved, QString::fromLatin1(kDue));
        EXPECT_EQ(paid.size(), posted ? 1 : 0) << "paid once or not at all";
        for (const QString &amount : paid)
            EXPECT_EQ(mirvo::Decimal::fromStringExactly(amount).value(), payment) << amount.toStdString();
        // Whatever the payment's place, the last running balance holds it.
        if (!saved.isEmpty())
            EXPECT_EQ(mirvo::Decimal::fromStringExactly(saved.last().toArray().at(3).toString()).value(), balance)
                << "the saved balance";
        EXPECT_EQ(savedNextDate(package, QString::fromLatin1(kDue)), posted ? nextMonth : today) << "the schedule";
    };
    expectPayment(false, "before");

    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Transactions/Confirm Scheduled Transactions…")));
    sheet = confirmationSheetListing(1, &rows);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(clickFirstRowThenButton(sheet, rows, "postButton"));
    ASSERT_TRUE(waitFor([&] { return rows->model()->rowCount() == 0; })) << "posted, the row goes";
    ASSERT_TRUE(closeSheet(sheet));
    window->activateWindow();
    expectPayment(true, "posted");

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(editMenuItem(window, QStringLiteral("Undo")).toStdString(), "Undo Enter Transaction");
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Edit/Undo Enter Transaction")));
        pause(200);
        expectPayment(false, round == 0 ? "undone" : "undone-again");
        if (round == 1)
            break;
        ASSERT_EQ(editMenuItem(window, QStringLiteral("Redo")).toStdString(), "Redo Enter Transaction");
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Edit/Redo Enter Transaction")));
        pause(200);
        expectPayment(true, "redone");
    }
    // Skip, from the Scheduled Transactions view: the schedule's move alone,
    // one step too. Undone, the payment is due again and listed once.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Scheduled Transactions")));
    ASSERT_TRUE(shownTemplateView(window));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Transactions/Confirm Scheduled Transactions…")));
    sheet = confirmationSheetListing(1, &rows);
    ASSERT_TRUE(sheet) << "the undone payment is due again";
    ASSERT_TRUE(clickFirstRowThenButton(sheet, rows, "skipButton"));
    ASSERT_TRUE(waitFor([&] { return rows->model()->rowCount() == 0; }));
    ASSERT_TRUE(closeSheet(sheet));
    window->activateWindow();
    const auto expectSkipped = [&](bool skipped, const char *step) {
        SCOPED_TRACE(step);
        walk.shot(QString::fromLatin1(step), window);
        save();
        EXPECT_TRUE(waitFor([&] { return savedNextDate(package, QString::fromLatin1(kDue)) == (skipped ? nextMonth : today); }))
            << savedNextDate(package, QString::fromLatin1(kDue)).toString(Qt::ISODate).toStdString();
        const QJsonArray saved = savedCheckingRegister(package);
        EXPECT_TRUE(amountsTitled(saved, QString::fromLatin1(kDue)).isEmpty()) << "a skip pays nothing";
        EXPECT_EQ(saved.size(), registerBefore.size());
        EXPECT_EQ(checking->totalBalance(), balanceBefore);
    };
    expectSkipped(true, "skipped");
    ASSERT_EQ(editMenuItem(window, QStringLiteral("Undo")).toStdString(), "Undo Skip Transaction");
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Edit/Undo Skip Transaction")));
    pause(200);
    expectSkipped(false, "skip-undone");
    ASSERT_EQ(editMenuItem(window, QStringLiteral("Redo")).toStdString(), "Redo Skip Transaction");
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Edit/Redo Skip Transaction")));
    pause(200);
    expectSkipped(true, "skip-redone");
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Edit/Undo Skip Transaction")));
    pause(200);
    expectSkipped(false, "skip-undone-again");
}
