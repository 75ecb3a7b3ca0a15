// A person who uses no mouse: the template lists chosen in and deleted from
// by keys, the import window closed by keys (asking while items wait), the
// dates of the file dialogs and of the sheets in the interface's language
// (also in a session without a region), and the report assistant's last
// page that makes no report it then throws away.

#include "WalkCutTexts.h"
#include "WalkGermanReader.h"
#include "WalkHarness.h"

#include "QVTRegisterItemRoles.h"
#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableViewCell.h"
#include "QVTTransactionTemplateEditorController.h"
#include "QVTTransactionTemplateEditorView.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"
#include "review/ImportController.h"

#include "QVTImportReviewController.h"

#include "primary/QVTLineItem.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "windows/QVTWindowTitleRoom.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace keysalone {

QMenu *shownMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The menu-bar item at `path` ("Edit/Delete", English, or the German of a
// German walk) reached as a person reaches it by keys: its menu opened by
// the title's Alt key, the arrows stepped down to the item, Return. False
// when the menu never opens or the arrows never reach the item (disabled).
bool chooseMenuItemByKeys(QMainWindow *window, const QString &path)
{
    const QString menu = path.section(QLatin1Char('/'), 0, 0);
    QAction *title = Walk::menuBarAction(window, menu);
    QAction *item = Walk::menuBarAction(window, path);
    if (!title || !item)
        return false;
    const QKeySequence mnemonic = QKeySequence::mnemonic(title->text());
    if (mnemonic.isEmpty())
        return false;
    pressKey(Qt::Key(mnemonic[0].key()), Qt::AltModifier);
    if (!waitFor([] { return shownMenu() != nullptr; }, 3000))
        return false;
    // Another title may share the letter (German's Bearbeiten, Berichte,
    // Buchungen): the right arrow goes on along the bar to the one meant.
    for (int step = 0; step < window->menuBar()->actions().size() && shownMenu() != title->menu(); ++step) {
        QTest::keyClick(shownMenu(), Qt::Key_Right);
        waitFor([] { return shownMenu() != nullptr; }, 1000);
    }
    QMenu *shown = shownMenu();
    if (shown != title->menu())
        return false;
    for (int step = 0; step < shown->actions().size() + 1; ++step) {
        if (shown->activeAction() == item) {
            QTest::keyClick(shown, Qt::Key_Return);
            pause(50);
            return true;
        }
        QTest::keyClick(shown, Qt::Key_Down);
    }
    QTest::keyClick(shown, Qt::Key_Escape);
    return false;
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Tab until the widget named `name` has the keys; false when it never does.
// The controls passed on the way, for the message.
bool tabTo(QMainWindow *window, const QString &name, QStringList *passed, int tabs = 20)
{
    for (int tab = 0; tab < tabs; ++tab) {
        QWidget *at = window->focusWidget();
        if (at && at->objectName() == name)
            return true;
        passed->append(QString::fromStdString(describeWidget(at)));
        pressKey(Qt::Key_Tab, Qt::NoModifier, 20);
    }
    return window->focusWidget() && window->focusWidget()->objectName() == name;
}

QStringList rowTitles(QVTTransactionTemplateView *templates)
{
    QStringList titles;
    for (const QVTTransactionTemplate *each : templates->table().rows().arrangedTemplates())
        titles.append(each->title());
    return titles;
}

// The saved document's templates by title, each with its count of schedules.
QMap<QString, int> savedTemplates(const QString &package)
{
    QMap<QString, int> templates;
    const QJsonObject listed = askProbe(probeRequest("doc.templates", {{QStringLiteral("path"), package}}));
    for (const QJsonValue &each : listed.value(QStringLiteral("result")).toObject().value(QStringLiteral("templates")).toArray())
        templates.insert(each.toObject().value(QStringLiteral("title")).toString(),
                         int(each.toObject().value(QStringLiteral("schedules")).toArray().size()));
    return templates;
}

} // namespace keysalone

// In both lists of templates the arrow keys choose a row and the editor
// lies over the chosen one; Edit > Delete, opened by keys, deletes that
// template from the saved document, and Undo brings it back.
TEST(WalkKeysAloneTest, TheArrowKeysChooseATemplateThatEditDeleteDeletesAndUndoBringsBack)
{
    using namespace keysalone;
    RegisterRoad road(QStringLiteral("keys-alone-templates"));
    const auto prepare = [](const QString &package) {
        // A second schedule, and a memorized payee without one.
        const QJsonObject gym = askProbe(probeRequest(
            "doc.addTemplate", {{QStringLiteral("path"), package},
                                {QStringLiteral("title"), QStringLiteral("Gym")},
                                {QStringLiteral("amount"), QStringLiteral("-35")},
                                {QStringLiteral("schedules"),
                                 QJsonArray{QJsonObject{{QStringLiteral("account"), QStringLiteral("Checking")},
                                                        {QStringLiteral("nextDate"), QStringLiteral("2031-03-01")},
                                                        {QStringLiteral("interval"), 2},
                                                        {QStringLiteral("multiplier"), 1},
                                                        {QStringLiteral("unlimited"), true}}}}}));
        const QJsonObject water = askProbe(probeRequest(
            "doc.addTemplate", {{QStringLiteral("path"), package},
                                {QStringLiteral("title"), QStringLiteral("Water")},
                                {QStringLiteral("amount"), QStringLiteral("-20")}}));
        return gym.value(QStringLiteral("ok")).toBool() && water.value(QStringLiteral("ok")).toBool();
    };
    ASSERT_TRUE(road.open(QStringLiteral("Checking"), prepare));
    QMainWindow *window = road.window;
    ASSERT_EQ(savedTemplates(road.package).value(QStringLiteral("Gym"), -1), 1);

    struct List
    {
        const char *sourceListRow;
        const char *shot;
    };
    for (const List &list : {List{"Transaction Templates", "templates"}, List{"Scheduled Transactions", "schedules"}}) {
        SCOPED_TRACE(list.sourceListRow);
        ASSERT_TRUE(Walk::clickSourceListRow(window, QString::fromLatin1(list.sourceListRow)));
        QVTTransactionTemplateView *templates = shownTemplateView(window);
        ASSERT_TRUE(templates);
        ASSERT_TRUE(waitFor([&] { return rowTitles(templates).size() >= 2; }));
        QVTTransactionTemplateTableView &table = templates->table();

        // Into the list by one Tab from the source list, then two rows down.
        QStringList passed;
        ASSERT_TRUE(tabTo(window, QStringLiteral("transactionTemplateRows"), &passed, 1))
            << "Tab passed on to " << passed.join(QStringLiteral(", ")).toStdString();
        for (qsizetype row = 0; row < 2; ++row) {
            pressKey(Qt::Key_Down);
            ASSERT_TRUE(waitFor([&] { return table.rows().selectedRows() == QList<qsizetype>{row}; }, 2000))
                << "Down chose row " << row;
            // The choice shows: the editor lies over that row, with its template.
            QVTTransactionTemplateEditorView *editor = table.editor().view();
            ASSERT_TRUE(waitFor([&] { return editor->isVisible(); }, 2000));
            EXPECT_EQ(table.editor().transactionTemplate(), table.rows().arrangedTemplates().at(row));
            EXPECT_TRUE(editor->geometry().intersects(table.rowRect(row).toAlignedRect()));
            EXPECT_EQ(editor->payeeField->text(), table.rows().arrangedTemplates().at(row)->title());
        }
        const QString chosen = rowTitles(templates).at(1);
        const int schedules = savedTemplates(road.package).value(chosen, -1);
        ASSERT_GE(schedules, 0) << chosen.toStdString() << " is saved before it goes";
        road.walk.shot(QStringLiteral("%1-chosen").arg(QLatin1String(list.shot)), window);

        // Edit > Delete by keys, the question answered with Return.
        {
            WindowWatch ask(QStringLiteral("Delete Transaction Template?"), [&](QWidget *box) {
                road.walk.shot(QStringLiteral("%1-question").arg(QLatin1String(list.shot)), box);
                QTest::keyClick(box, Qt::Key_Return);
            });
            ASSERT_TRUE(chooseMenuItemByKeys(window, QStringLiteral("Edit/Delete")))
                << "Edit > Delete is not there to take with the keys";
            ASSERT_TRUE(waitFor([&] { return ask.answered(); }, 5000)) << "the deletion asks first";
        }
        ASSERT_TRUE(waitFor([&] { return !savedTemplates(road.package).contains(chosen); }, 5000))
            << chosen.toStdString() << " is gone from the saved document";
        EXPECT_FALSE(rowTitles(templates).contains(chosen));
        road.walk.shot(QStringLiteral("%1-deleted").arg(QLatin1String(list.shot)), window);

        // Undo by its keys: back in the list and in the document, schedules and all.
        pressKey(Qt::Key_Z, Qt::ControlModifier, 100);
        ASSERT_TRUE(waitFor([&] { return savedTemplates(road.package).value(chosen, -1) == schedules; }, 5000))
            << chosen.toStdString() << " is saved again with its " << schedules << " schedules";
        EXPECT_TRUE(waitFor([&] { return rowTitles(templates).contains(chosen); }, 3000));
        road.walk.shot(QStringLiteral("%1-undone").arg(QLatin1String(list.shot)), window);
    }
}

// --- the import window ------------------------------------------------------------

namespace keysalone {

// The items the import window's reviews hold, as its tabs show them.
qsizetype waitingItems(QWidget *importWindow)
{
    qsizetype waiting = 0;
    if (auto *tabs = importWindow->findChild<QTabWidget *>(QStringLiteral("tabView")))
        for (int tab = 0; tab < tabs->count(); ++tab)
            if (auto *review = qobject_cast<ImportController *>(tabs->widget(tab)->property("importController").value<QObject *>()))
                waiting += review->review().importTransactions().size();
    return waiting;
}

// The question shown now: its texts and buttons as a person reads them.
struct Question
{
    QString text;
    QString informative;
    QStringList buttons;
};

Question readQuestion(QWidget *shown)
{
    Question read;
    if (auto *box = qobject_cast<QMessageBox *>(shown)) {
        read.text = box->text();
        read.informative = box->informativeText();
        for (QAbstractButton *button : box->buttons())
            read.buttons.append(readable(button->text()));
    }
    return read;
}

// The text as the interface shows it: the English, or its German in a German walk.
bool showsText(const QString &shown, const QString &english, const Catalogue *german)
{
    if (!german)
        return shown == english;
    return german->germanOf(english).contains(shown) && shown != english;
}

// Answers the next question of the application with keys: Escape for
// Cancel, or Tab to the button `choose` (its English text) and Space.
class QuestionAnswer
{
public:
    QuestionAnswer(const Catalogue *german, Walk &walk, const QString &shot)
        : m_watch(QStringLiteral("#confirmDestructiveSheet"), [this, german, &walk, shot](QWidget *box) {
              question = readQuestion(box);
              walk.shot(shot, box);
              if (m_choose.isEmpty()) {
                  QTest::keyClick(box, Qt::Key_Escape);
                  return;
              }
              for (int tab = 0; tab < 4; ++tab) {
                  auto *button = qobject_cast<QAbstractButton *>(box->focusWidget());
                  if (button && showsText(readable(button->text()), m_choose, german)) {
                      QTest::keyClick(button, Qt::Key_Space);
                      return;
                  }
                  QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Tab);
              }
              QTest::keyClick(box, Qt::Key_Escape); // no such button: the test sees it in the question
          })
    {
    }
    // Chooses that button instead of cancelling.
    void choose(const QString &english) { m_choose = english; }
    bool answered() const { return m_watch.answered(); }

    Question question;

private:
    QString m_choose;
    WindowWatch m_watch;
};

// Escape, Ctrl+W and Quit with items waiting in the import window, in the
// language of the session (`german` given: German). Cancelling keeps the
// window and its items; Close closes it with nothing imported.
void closeTheImportWindowByKeys(const Catalogue *german)
{
    Walk walk(german ? QStringLiteral("keys-alone-import-german") : QStringLiteral("keys-alone-import"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString package = documents.filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QString qif = documents.filePath(QStringLiteral("statement.qif"));
    ASSERT_TRUE(writeFile(qif, "!Type:Bank\nD03/20/2025\nT-42.00\nPCorner Bakery\n^\nD03/21/2025\nT-17.50\nPBook Nook\n^\n"));
    QMainWindow *window = openOnSmallScreen(walk, package);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    const QStringList linesBefore = savedCheckingLines(package);
    {
        WindowWatch choose(QStringLiteral("#QFileDialog"), [&](QWidget *dialog) {
            if (auto *panel = qobject_cast<QFileDialog *>(dialog))
                typePathAndReturn(panel, qif);
        });
        ASSERT_TRUE(chooseMenuItemByKeys(window, QString::fromUtf8("File/Import…")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
    }
    QWidget *importWindow = waitForWindow(QStringLiteral("#MultiViewImport"), 15000);
    ASSERT_TRUE(importWindow);
    ASSERT_TRUE(waitFor([&] { return waitingItems(importWindow) == 2; }, 15000)) << "the file's two items wait";
    SmallScreen::activate(importWindow);
    walk.shot(QStringLiteral("waiting"), importWindow);

    const QString closeWindow = QStringLiteral("Close the import window?");
    const QString closeDocument = QStringLiteral("Close the document without importing?");
    const QString twoItems = QStringLiteral("%1 items have not been imported yet.");
    const auto expectQuestion = [&](const Question &asked, const QString &text, const QString &destructive) {
        EXPECT_TRUE(showsText(asked.text, text, german)) << asked.text.toStdString();
        const QStringList informative = german ? german->germanOf(twoItems) : QStringList{twoItems};
        EXPECT_TRUE(!informative.isEmpty() && asked.informative == informative.value(0).arg(2)
                    && (!german || asked.informative != twoItems.arg(2)))
            << asked.informative.toStdString();
        EXPECT_EQ(asked.buttons.size(), 2) << asked.buttons.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(std::any_of(asked.buttons.begin(), asked.buttons.end(),
                                [&](const QString &button) { return showsText(button, destructive, german); }))
            << asked.buttons.join(QStringLiteral(", ")).toStdString();
        const QString cancel = german ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel");
        EXPECT_TRUE(asked.buttons.contains(cancel)) << asked.buttons.join(QStringLiteral(", ")).toStdString();
    };

    // Escape, then Ctrl+W: each asks, and Cancel keeps the window and its items.
    struct Closing
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Closing &closing : {Closing{"escape", Qt::Key_Escape, Qt::NoModifier}, Closing{"ctrl-w", Qt::Key_W, Qt::ControlModifier}}) {
        SCOPED_TRACE(closing.name);
        SmallScreen::activate(importWindow);
        QuestionAnswer answer(german, walk, QStringLiteral("%1-asks").arg(QLatin1String(closing.name)));
        pressKey(closing.key, closing.modifiers);
        ASSERT_TRUE(waitFor([&] { return answer.answered(); }, 5000)) << "closing asks first";
        expectQuestion(answer.question, closeWindow, QStringLiteral("Close"));
        pause(200);
        EXPECT_TRUE(importWindow->isVisible()) << "Cancel keeps the window";
        EXPECT_EQ(waitingItems(importWindow), 2) << "and its items";
    }

    // Quit asks too, and Cancel keeps the application, the window and its items.
    {
        SmallScreen::activate(importWindow);
        QuestionAnswer answer(german, walk, QStringLiteral("quit-asks"));
        pressKey(Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return answer.answered(); }, 5000)) << "Quit asks first";
        expectQuestion(answer.question, closeDocument, QStringLiteral("Close Without Importing"));
        pause(300);
        EXPECT_FALSE(walk.hasQuit());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(importWindow->isVisible());
        EXPECT_EQ(waitingItems(importWindow), 2);
    }

    // Escape and Close: the window goes, nothing imported.
    {
        SmallScreen::activate(importWindow);
        QuestionAnswer answer(german, walk, QStringLiteral("close-chosen"));
        answer.choose(QStringLiteral("Close"));
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return answer.answered(); }, 5000));
        EXPECT_TRUE(waitFor([&] { return !importWindow->isVisible(); }, 3000)) << "Close closes the window";
    }
    EXPECT_EQ(savedCheckingLines(package), linesBefore) << "nothing was imported";
    walk.shot(QStringLiteral("closed"), window);
    // The window was closed, not its review: File > Show Import Window brings both back.
    SmallScreen::activate(window);
    ASSERT_TRUE(chooseMenuItemByKeys(window, QStringLiteral("File/Show Import Window")));
    EXPECT_TRUE(waitFor([&] { return importWindow->isVisible(); }, 3000));
    EXPECT_EQ(waitingItems(importWindow), 2);
}

} // namespace keysalone

TEST(WalkKeysAloneTest, TheImportWindowClosesByEscapeAndAsksFirstWhileItemsWait)
{
    keysalone::closeTheImportWindowByKeys(nullptr);
}

// The same in German, run by the case below in a German session.
TEST(WalkKeysAloneTest, DISABLED_TheImportWindowAsksInGerman)
{
    const Catalogue catalogue;
    ASSERT_TRUE(catalogue.read());
    matchMenuItemsAlsoBy([&catalogue](const QString &english) { return catalogue.germanOf(english); });
    keysalone::closeTheImportWindowByKeys(&catalogue);
}

TEST(WalkKeysAloneTest, TheImportWindowAsksInAGermanSession)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkKeysAloneTest.DISABLED_TheImportWindowAsksInGerman"),
                                          germanSession()))
        << "the German question failed (above)";
}

// --- dates and titles ----------------------------------------------------------------

namespace keysalone {

// How a date is written, its numbers left out: "12/26/26" and "1/5/25" are
// both "9/9/9", "26.12.26" is "9.9.9", "1 Dec 2026" is "9 Dec 9".
QString shapeOf(QString date)
{
    static const QRegularExpression numbers(QStringLiteral("\\d+"));
    return date.replace(numbers, QStringLiteral("9")).trimmed();
}

// The date of a file list's date cell, its time left out: the text up to
// the first comma or space after its first number.
QString dateOfCell(const QString &cell)
{
    static const QRegularExpression date(QStringLiteral("^\\D*\\d[^, ]*"));
    const QRegularExpressionMatch found = date.match(cell);
    return found.hasMatch() ? found.captured() : cell;
}

// The date a register row draws, as its cell paints it.
QString registerDateOfRow(QTableView *table, int row)
{
    auto *cell = qobject_cast<QVTTransactionTableViewCell *>(table->itemDelegateForColumn(QVTTransactionTableModel::LineItemColumn));
    const QModelIndex index = table->model()->index(row, QVTTransactionTableModel::LineItemColumn);
    const auto *lineItem = index.data(QVTRegisterItemRoles::LineItemRole).value<QVTLineItem *>();
    if (!cell || !lineItem)
        return {};
    const QVTRegisterRowPlan plan = cell->rowPlan(table->visualRect(index), *lineItem, false);
    const QVTRegisterRowText *date = plan.text(QVTRegisterRowField::Date);
    return date ? date->text : QString();
}

} // namespace keysalone

// Run by the case below in each kind of session: New Statement's dates and
// the file dialog's are written as the register writes its dates, the
// type column shows whole, and the sheet's frame has room for its title.
TEST(WalkKeysAloneTest, DISABLED_DatesOfTheSheetsAndTheFileDialogReadAsTheRegisters)
{
    using namespace keysalone;
    const Catalogue catalogue;
    ASSERT_TRUE(catalogue.read());
    const bool german = QLocale::system().language() == QLocale::German;
    if (german)
        matchMenuItemsAlsoBy([&catalogue](const QString &english) { return catalogue.germanOf(english); });
    RegisterRoad road(QStringLiteral("keys-alone-dates"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    ASSERT_TRUE(waitFor([&] { return road.table->model()->rowCount() > 3; }));
    const QString registerDate = registerDateOfRow(road.table, 1);
    const QString registerShape = shapeOf(registerDate);
    ASSERT_TRUE(registerShape.contains(QLatin1Char('9'))) << registerDate.toStdString();
    EXPECT_EQ(registerShape.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), false)
        << "the register writes its dates in numbers: " << registerDate.toStdString();

    // New Statement, by keys: its two dates, and its title whole in its frame.
    ASSERT_TRUE(clickRegisterRow(road.table, 1));
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(chooseMenuItemByKeys(window, QString::fromUtf8("Transactions/New Statement…")));
    QWidget *sheet = waitForWindow(QStringLiteral("#newStatementSheet"), 5000);
    ASSERT_TRUE(sheet);
    pause(200);
    road.walk.shot(QStringLiteral("new-statement"), sheet);
    for (const char *name : {"startDateControl", "endDateControl"}) {
        auto *date = sheet->findChild<QAbstractSpinBox *>(QString::fromLatin1(name));
        ASSERT_TRUE(date) << name;
        EXPECT_EQ(shapeOf(date->text()).toStdString(), registerShape.toStdString())
            << name << " shows " << date->text().toStdString() << " beside the register's " << registerDate.toStdString();
    }
    EXPECT_GE(sheet->width(), QVTWindowTitleRoom::neededWidth(sheet))
        << "the frame cuts \"" << QVTWindowTitleRoom::shownTitle(sheet).toStdString() << "\"";
    QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }, 3000)) << "Escape cancels the sheet";

    // The file dialog of File > Import…, in a folder holding a folder, a
    // file and a document.
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(documents.mkpath(QStringLiteral("Statements")));
    ASSERT_TRUE(writeFile(documents.filePath(QStringLiteral("bank.qif")), "!Type:Bank\nD03/20/2025\nT-42.00\nPCorner Bakery\n^\n"));
    SmallScreen::activate(window);
    QStringList dates;
    QStringList cut;
    bool listed = false;
    {
        WindowWatch look(QStringLiteral("#QFileDialog"), [&](QWidget *dialog) {
            auto *panel = qobject_cast<QFileDialog *>(dialog);
            if (!panel)
                return;
            typePathAndReturn(panel, documents.absolutePath() + QLatin1Char('/'));
            auto *details = panel->findChild<QTreeView *>(QStringLiteral("treeView"));
            listed = details && waitFor([&] {
                QAbstractItemModel *model = details->model();
                int found = 0;
                for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
                    const QString name = model->index(row, 0, details->rootIndex()).data().toString();
                    found += name == QStringLiteral("Statements") || name == QStringLiteral("bank.qif")
                             || name == QStringLiteral("Household.mirvo");
                }
                return found == 3;
            }, 5000);
            pause(300);
            road.walk.shot(QStringLiteral("file-dialog"), panel);
            if (details) {
                QAbstractItemModel *model = details->model();
                for (int row = 0; row < model->rowCount(details->rootIndex()); ++row)
                    dates.append(model->index(row, 3, details->rootIndex()).data().toString());
            }
            for (const CutText &text : cutTexts(panel))
                if (text.widget.startsWith(QStringLiteral("treeView")))
                    cut.append(text.described());
            QTest::keyClick(panel->focusWidget() ? panel->focusWidget() : panel, Qt::Key_Escape);
        });
        ASSERT_TRUE(chooseMenuItemByKeys(window, QString::fromUtf8("File/Import…")));
        ASSERT_TRUE(waitFor([&] { return look.answered(); }, 15000));
    }
    ASSERT_TRUE(listed) << "the dialog listed the folder";
    ASSERT_GE(dates.size(), 3);
    for (const QString &date : dates) {
        EXPECT_EQ(shapeOf(dateOfCell(date)).toStdString(), registerShape.toStdString())
            << "the file dialog shows " << date.toStdString() << " beside the register's " << registerDate.toStdString();
        if (german)
            EXPECT_FALSE(date.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << date.toStdString();
    }
    EXPECT_TRUE(cut.isEmpty()) << "cut in the file list:\n" << cut.join(QLatin1Char('\n')).toStdString();
}

// A German locale; German as the language of a session that chose no
// formats; and a session without a region at all (C).
TEST(WalkKeysAloneTest, DatesOfTheSheetsAndTheFileDialogReadAsTheRegistersInEverySession)
{
    QProcessEnvironment germanLanguageOnly;
    QProcessEnvironment noRegion;
    for (const char *name : {"LC_ALL", "LANG"}) {
        germanLanguageOnly.insert(QString::fromLatin1(name), QStringLiteral("C.UTF-8"));
        noRegion.insert(QString::fromLatin1(name), QStringLiteral("C.UTF-8"));
    }
    germanLanguageOnly.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
    noRegion.insert(QStringLiteral("LANGUAGE"), QString());
    for (const auto &[session, environment] : {std::pair{"a German locale", germanSession()},
                                               std::pair{"German with no formats chosen", germanLanguageOnly},
                                               std::pair{"no region (C)", noRegion}}) {
        SCOPED_TRACE(session);
        EXPECT_TRUE(runCaseInAProcessOfItsOwn(
            QStringLiteral("WalkKeysAloneTest.DISABLED_DatesOfTheSheetsAndTheFileDialogReadAsTheRegisters"), environment))
            << "a date or a title read wrong (above)";
    }
}

// --- the report assistant's last page -----------------------------------------------

namespace keysalone {

// The names of the saved document's reports.
QStringList savedReportNames(const QString &package)
{
    QStringList names;
    const QJsonObject answer = askProbe(probeRequest("doc.reports", {{QStringLiteral("path"), package}}));
    for (const QJsonValue &report : answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("reports")).toArray())
        names.append(report.toObject().value(QStringLiteral("name")).toString());
    return names;
}

QStringList shownButtons(QWidget *window)
{
    QStringList texts;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->isVisible() && qobject_cast<QPushButton *>(button))
            texts.append(readable(button->text()));
    return texts;
}

} // namespace keysalone

// The report is made when the name's page is left: "Your report is ready"
// offers Done alone, and Escape there ends the assistant as Done does, the
// report kept and shown; no Cancel pretends to make none.
TEST(WalkKeysAloneTest, TheReportAssistantsLastPageOffersOnlyDone)
{
    using namespace keysalone;
    RegisterRoad road(QStringLiteral("keys-alone-report"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    const QString name = QStringLiteral("Keys Report");
    ASSERT_FALSE(savedReportNames(road.package).contains(name));

    ASSERT_TRUE(chooseMenuItemByKeys(window, QString::fromUtf8("Reports/New Report…")));
    QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(assistant);
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == assistant; }, 2000));
    // Return through the pages; the name typed on its own.
    QWidget *finished = nullptr;
    for (int page = 0; page < 8 && !finished; ++page) {
        if (auto *field = waitForShownChild<QLineEdit>(assistant, QStringLiteral("reportName"), 200)) {
            for (int tab = 0; tab < 6 && focused() != field; ++tab)
                pressKey(Qt::Key_Tab);
            ASSERT_EQ(focused(), field) << "Tab reaches the name";
            pressKey(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, name);
        }
        road.walk.shot(QStringLiteral("page-%1").arg(page), assistant);
        pressKey(Qt::Key_Return, Qt::NoModifier, 200);
        finished = waitForShownChild<QWidget>(assistant, QStringLiteral("QVTNewReportAssistantFinishedView"), 1000);
    }
    ASSERT_TRUE(finished) << "Return leads to the last page";
    road.walk.shot(QStringLiteral("ready"), assistant);
    ASSERT_TRUE(waitFor([&] { return savedReportNames(road.package).count(name) == 1; }, 5000))
        << "the report is in the document before the last page";
    const QStringList buttons = shownButtons(assistant);
    EXPECT_EQ(buttons, QStringList{QStringLiteral("Done")}) << buttons.join(QStringLiteral(", ")).toStdString();

    // Escape there is Done: the report stays, and the window shows it.
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !assistant || !assistant->isVisible(); }, 3000)) << "Escape ends the assistant";
    EXPECT_EQ(savedReportNames(road.package).count(name), 1);
    QTreeView *list = Walk::sourceList(window);
    ASSERT_TRUE(list);
    EXPECT_TRUE(waitFor([&] { return list->currentIndex().data().toString() == name; }, 3000))
        << "the new report is shown, not " << list->currentIndex().data().toString().toStdString();
    road.walk.shot(QStringLiteral("shown"), window);
}

// --- the source list ------------------------------------------------------------------

// A source list longer than a small window shows (thirty accounts more than
// the known state): Down from its first row chooses row after row, and each
// is in sight as soon as it is chosen, also those below the part first shown.
namespace keysalone {

void walkTheSourceListDown(const QString &road)
{
    Walk walk(road);
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    QList<QJsonObject> accounts;
    for (int number = 1; number <= 30; ++number)
        accounts.append(probeRequest("doc.addAccount", {{QStringLiteral("path"), package},
                                                        {QStringLiteral("name"), QStringLiteral("Savings %1").arg(number, 2, 10, QLatin1Char('0'))},
                                                        {QStringLiteral("type"), 1},
                                                        {QStringLiteral("currency"), QStringLiteral("USD")}}));
    const QJsonObject added = askProbeAll(accounts);
    ASSERT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();
    QMainWindow *window = openOnSmallScreen(walk, package);
    ASSERT_TRUE(window);
    QTreeView *list = Walk::sourceList(window);
    ASSERT_TRUE(list);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    list->setFocus(Qt::OtherFocusReason);
    pressKey(Qt::Key_Home, Qt::NoModifier, 300);
    pause(500);
    // The rows first out of sight, below the part shown.
    QStringList below;
    for (QModelIndex row = list->model()->index(0, 0); row.isValid(); row = list->indexBelow(row))
        if (list->visualRect(row).top() >= list->viewport()->height())
            below.append(row.data().toString());
    ASSERT_GE(below.size(), 5) << "the list is longer than it shows";
    walk.shot(QStringLiteral("top"), window);

    QStringList reached;
    for (int step = 0; step < 120; ++step) {
        const QModelIndex before = list->currentIndex();
        pressKey(Qt::Key_Down, Qt::NoModifier, 120);
        // What the row shows on the right has come.
        pause(80);
        const QModelIndexList chosen = list->selectionModel()->selectedIndexes();
        if (list->currentIndex() == before)
            break; // the last row
        // A heading takes the keys without being chosen.
        ASSERT_LE(chosen.size(), 1) << "one row chosen";
        if (!chosen.isEmpty())
            EXPECT_EQ(chosen.first(), list->currentIndex()) << "the row the keys are on is the one chosen";
        const QRect shown = list->visualRect(list->currentIndex());
        const QString name = list->currentIndex().data().toString();
        EXPECT_TRUE(list->viewport()->rect().contains(shown))
            << "“" << name.toStdString() << "” chosen out of sight: row at " << shown.top() << ".." << shown.bottom()
            << ", the list shows 0.." << list->viewport()->height() - 1;
        if (below.contains(name))
            reached.append(name);
        if (!list->viewport()->rect().contains(shown)) {
            walk.shot(QStringLiteral("out-of-sight"), window);
            break;
        }
    }
    walk.shot(QStringLiteral("bottom"), window);
    EXPECT_GE(reached.size(), 5) << "Down went on into the rows first out of sight: " << reached.join(QStringLiteral(", ")).toStdString();
}

} // namespace keysalone

TEST(WalkKeysAloneTest, TheSourceListKeepsTheRowTheArrowsChooseInSight)
{
    keysalone::walkTheSourceListDown(QStringLiteral("keys-alone-source-list"));
}

TEST(WalkKeysAloneTest, DISABLED_TheSourceListFollowsTheArrowsInGerman)
{
    keysalone::walkTheSourceListDown(QStringLiteral("keys-alone-source-list-de"));
}

TEST(WalkKeysAloneTest, TheSourceListKeepsTheRowTheArrowsChooseInSightInGerman)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkKeysAloneTest.DISABLED_TheSourceListFollowsTheArrowsInGerman"),
                                          germanSession()));
}

// --- the securities view's price row -------------------------------------------------

namespace keysalone {

// The source-list row of `english` in the session's language.
bool clickRowInTheSessionsLanguage(QMainWindow *window, const char *english, const Catalogue *german)
{
    QStringList names{QString::fromUtf8(english)};
    if (german)
        names = german->germanOf(names.first()) + names;
    return std::any_of(names.cbegin(), names.cend(), [window](const QString &name) {
        return Walk::clickSourceListRow(window, name);
    });
}

// The saved closing prices of every security, as text.
QStringList savedClosingPrices(const QString &package)
{
    QStringList prices;
    const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
    const QJsonObject bySecurity = dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("prices")).toObject();
    for (const QJsonValue &security : bySecurity)
        for (const QJsonValue &price : security.toArray())
            prices.append(price.toObject().value(QStringLiteral("close")).toString());
    return prices;
}

// A security's closing price typed by keys: Tab from the last price field
// reaches Save (not the holdings and the bottom bar first), Shift+Tab goes
// back, and Return in the field saves the price, as Save does. The price
// is read back from the saved document. The view, its sheets and alerts
// read in the session's language, none of their texts cut.
void savePriceByKeys(const Catalogue *german)
{
    Walk walk(german ? QStringLiteral("keys-alone-price-german") : QStringLiteral("keys-alone-price"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString package = documents.filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_FALSE(savedClosingPrices(package).contains(QStringLiteral("123.45")));
    QMainWindow *window = openOnSmallScreen(walk, package);
    ASSERT_TRUE(window);
    ASSERT_TRUE(clickRowInTheSessionsLanguage(window, "Securities", german));
    QTableView *list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        list = window->findChild<QTableView *>(QStringLiteral("securitiesTableView"));
        return list && list->isVisible() && list->model()->rowCount() > 0;
    }));
    list->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Home);
    pause(300);
    walk.shot(QStringLiteral("securities"), window);

    QStringList passed;
    ASSERT_TRUE(tabTo(window, QStringLiteral("closePriceTextField"), &passed, 30))
        << "Tab reaches the closing price: " << passed.join(QStringLiteral(" → ")).toStdString();
    auto *close = qobject_cast<QLineEdit *>(window->focusWidget());
    ASSERT_TRUE(close);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(close, german ? QStringLiteral("123,45") : QStringLiteral("123.45"));
    auto *save = window->findChild<QPushButton *>(QStringLiteral("saveButton"));
    ASSERT_TRUE(save);
    ASSERT_TRUE(waitFor([&] { return save->isVisible(); }, 3000)) << "typing shows Save";
    pause(300);
    walk.shot(QStringLiteral("typed"), window);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), save) << "Save follows the price fields, not "
                                           << describeWidget(window->focusWidget());
    pressKey(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(window->focusWidget(), close) << "Shift+Tab goes back to the price";

    // The view and its bottom bar, in the session's language and whole.
    if (german) {
        GermanReader reader(*german, ownWords());
        reader.readWindow(QStringLiteral("securities view"), window);
        EXPECT_TRUE(reader.found().isEmpty()) << reader.foundLines().join(QLatin1Char('\n')).toStdString();
        QStringList labels;
        for (auto *label : window->findChildren<QLabel *>())
            if (label->isVisible())
                labels.append(label->text());
        EXPECT_TRUE(labels.contains(QString::fromUtf8("Öffnen"))) << labels.join(QStringLiteral(" | ")).toStdString();
    }
    QStringList cut;
    for (const CutText &text : cutTexts(window))
        if (window->findChild<QWidget *>(QStringLiteral("securitiesView"))
            && (text.widget.contains(QStringLiteral("Price")) || text.widget.contains(QStringLiteral("button"), Qt::CaseInsensitive)
                || text.widget.startsWith(QStringLiteral("QLabel"))))
            cut.append(text.described());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    // Each label draws its letters whole, the dots over "Ö" included: their
    // ink lies inside the label where its text is centred.
    for (auto *label : window->findChild<QWidget *>(QStringLiteral("securitiesView"))->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const QFontMetrics metrics = label->fontMetrics();
        const QRect room = label->contentsRect();
        const int baseline = room.top() + (room.height() - metrics.height()) / 2 + metrics.ascent();
        const QRect ink = metrics.boundingRect(label->text());
        EXPECT_GE(baseline + ink.top(), 0) << "the top of \"" << label->text().toStdString() << "\" is cut";
    }

    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !save->isVisible(); }, 3000)) << "Return saves: Save goes";
    walk.shot(QStringLiteral("saved"), window);
    EXPECT_TRUE(chooseMenuItemByKeys(window, QStringLiteral("File/Save")));
    QStringList prices;
    EXPECT_TRUE(waitFor([&] {
        prices = savedClosingPrices(package);
        return prices.contains(QStringLiteral("123.45"));
    })) << "the saved closing prices: " << prices.join(QStringLiteral(", ")).toStdString();

    // The view's sheets and alerts, each opened from its button, read and
    // left by Escape: New Security, a security in use refused deletion,
    // Delete Prices, and the question about unsaved changes.
    QStringList english;
    QStringList cutTitles;
    const auto readAndLeave = [&](const char *where, const char *button, const char *shownName) {
        SCOPED_TRACE(where);
        if (button)
            ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("#") + QString::fromLatin1(button)));
        QWidget *shown = nullptr;
        ASSERT_TRUE(waitFor([&] {
            shown = shownChild(window, QString::fromLatin1(shownName));
            if (!shown)
                shown = findWindow(QStringLiteral("#") + QString::fromLatin1(shownName));
            return shown != nullptr;
        }, 5000)) << "it shows";
        pause(200);
        walk.shot(QString::fromLatin1(shownName), shown);
        if (german) {
            GermanReader reader(*german, ownWords());
            reader.readWindow(QString::fromLatin1(where), shown);
            english += reader.foundLines();
        }
        for (const CutText &text : cutTexts(shown))
            cutTitles.append(QString::fromLatin1(where) + QStringLiteral(": ") + text.described());
        QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !shown->isVisible(); }, 3000)) << "Escape leaves it";
    };
    readAndLeave("New Security", "addSecurityButton", "newSecuritySheet");
    SmallScreen::activate(window);
    readAndLeave("a security in use", "deleteSecurityButton", "securityInUseAlert");
    readAndLeave("Delete Prices", "deletePricesButton", "deletePricesAlert");
    auto *note = window->findChild<QLineEdit *>(QStringLiteral("noteField"));
    ASSERT_TRUE(note);
    QTest::mouseClick(note, Qt::LeftButton);
    QTest::keyClicks(note, QStringLiteral("x"));
    ASSERT_TRUE(waitFor([&] { return save->isVisible(); }, 3000));
    ASSERT_TRUE(clickRowInTheSessionsLanguage(window, "Checking", german));
    readAndLeave("unsaved changes", nullptr, "saveChangesSheet");
    EXPECT_TRUE(english.isEmpty()) << "English in German:\n" << english.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cutTitles.isEmpty()) << "cut:\n" << cutTitles.join(QLatin1Char('\n')).toStdString();
}

} // namespace keysalone

TEST(WalkKeysAloneTest, APriceIsSavedByReturnAndSaveFollowsThePriceFields)
{
    keysalone::savePriceByKeys(nullptr);
}

TEST(WalkKeysAloneTest, DISABLED_APriceIsSavedByKeysInGerman)
{
    const Catalogue catalogue;
    ASSERT_TRUE(catalogue.read());
    matchMenuItemsAlsoBy([&catalogue](const QString &english) { return catalogue.germanOf(english); });
    keysalone::savePriceByKeys(&catalogue);
}

TEST(WalkKeysAloneTest, APriceIsSavedByKeysInAGermanSession)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkKeysAloneTest.DISABLED_APriceIsSavedByKeysInGerman"),
                                          germanSession()))
        << "the German price row failed (above)";
}
